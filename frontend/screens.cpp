// The menu's screen stack and the menu over the game.
#include "frontend/screens.h"

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/input.h"

// Replaces the whole stack with this one screen. Inputs are released and queued audio flushed
// before the audio device, if any, is paused.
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
  // Input is released and marked to be ignored until released, and the pacing clock is restarted,
  // so time spent in the menu does not count as elapsed game time.
  g_app.input_state.ignore_until_released = 1;
  fe_inputs_release();
  g_app.pacing_acc_ms = 0;
  g_app.last_tick = fe_now();
  fe_audio_resume();
  fe_menu_input_consume();
}

void fe_screen_push(int screen) {
  fe_screen_stack& s = g_app.screens;
  // When the stack is full (FE_STACK_MAX, 16), the screen is dropped, but the timestamp, highlight
  // and input are still reset.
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

// An empty stack reads as the Main Menu.
int fe_screen_current() {
  const fe_screen_stack& s = g_app.screens;
  return s.depth > 0 ? s.screens[s.depth - 1] : FE_SCREEN_MAIN_MENU;
}

void fe_menu_input_consume() {
  fe_menu_input& in = g_app.menu_input;
  in = fe_menu_input{};
  // -1 for the mouse means no position, so nothing is hovered.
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
  // Does nothing while a screen is still open.
  if (g_app.screens.depth > 0) return;
  if (g_app.running)
    fe_menu_close();
  else
    fe_menu_main_only();
}
