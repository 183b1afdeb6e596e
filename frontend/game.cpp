#include "frontend/game.h"

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/frame.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/rom.h"
#include "frontend/state.h"

void fe_game_start() {
  if (!g_app.rom_loaded) return;
  const adapter* d = g_app.desc;
  fe_movie_stop();
  if (d->set_dips) d->set_dips(g_app.settings.dsw);
  if (d->reset) d->reset();
  g_app.running = 1;
  g_app.paused = 0;
  g_app.total_frames = 0;
  fe_inputs_release();
  g_app.input_state.ignore_until_released = 1;
  fe_audio_flush();
  fe_rewind_reset();
  g_app.pacing_acc_ms = 0;
}

int fe_game_stop(int autosave, char* reason, std::size_t reason_size) {
  fe_nvram_save();
  // An automatic save that fails loses the player's progress: the exit status says so (the
  // save's message is already in the log and on the error stream).
  bool saved = !(autosave && g_app.running && g_app.feature_on[FE_FEATURE_SAVE_STATES]) ||
               fe_state_save_slot(0, reason, reason_size);
  if (!saved) g_app.exit_status = 1;
  fe_movie_stop();
  g_app.running = 0;
  fe_inputs_release();
  fe_audio_flush();
  return saved ? 1 : 0;
}

int fe_autosave_promised(int setting) { return setting && !g_app.data_folder_busy; }

void fe_menu_open(int screen) {
  fe_screen_stack& s = g_app.screens;
  g_app.menu_open = 1;
  s.screens[0] = screen;
  s.depth = 1;
  s.opened = fe_now();
  s.highlight = -1;
  if (screen == FE_SCREEN_SAVE_STATE || screen == FE_SCREEN_LOAD_STATE) g_app.slots_dirty = 1;
  fe_inputs_release();
  fe_audio_flush();
  if (g_app.audio_out.device) SDL_PauseAudioDevice(g_app.audio_out.device, 1);
  fe_menu_input_consume();
}

void fe_menu_close() {
  g_app.menu_open = 0;
  g_app.screens.depth = 0;
  g_app.input_state.ignore_until_released = 1;
  fe_inputs_release();
  g_app.pacing_acc_ms = 0;
  g_app.last_tick = fe_now();
  fe_audio_resume();
  fe_menu_input_consume();
}

// ---------------------------------------------------------------------------------------------
// Screen stack

void fe_screen_push(int screen) {
  fe_screen_stack& s = g_app.screens;
  if (s.depth < FE_STACK_MAX) s.screens[s.depth++] = screen;
  s.opened = fe_now();
  s.highlight = -1;
  if (screen == FE_SCREEN_SAVE_STATE || screen == FE_SCREEN_LOAD_STATE) g_app.slots_dirty = 1;
  fe_menu_input_consume();
}

void fe_screen_pop() {
  fe_screen_stack& s = g_app.screens;
  if (s.depth > 0) --s.depth;
  s.opened = fe_now();
  s.highlight = -1;
  fe_menu_input_consume();
}

int fe_screen_current() {
  const fe_screen_stack& s = g_app.screens;
  return s.depth > 0 ? s.screens[s.depth - 1] : FE_SCREEN_MAIN_MENU;
}

void fe_menu_input_consume() {
  fe_menu_input& in = g_app.menu_input;
  in = fe_menu_input{};
  in.mouse_x = in.mouse_y = -1;
}

void fe_menu_main_only() {
  fe_screen_stack& s = g_app.screens;
  s.screens[0] = FE_SCREEN_MAIN_MENU;
  s.depth = 1;
  s.opened = fe_now();
  s.highlight = -1;
}

void fe_menu_after_last_screen() {
  if (g_app.screens.depth > 0) return;
  if (g_app.running)
    fe_menu_close();
  else
    fe_menu_main_only();
}
