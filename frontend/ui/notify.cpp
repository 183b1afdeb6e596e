// Telling the user something: the notification at the bottom of the window, the Yes/No
// confirmation that guards every destructive or game-ending action (and what each confirmed
// action does), and the message box for errors that need reading.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/movie.h"
#include "frontend/picture.h"
#include "frontend/rom.h"
#include "frontend/settings.h"
#include "frontend/state.h"
#include "frontend/ui/notify.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

// Answers are button indices: Yes is the left button (0) and No the right (1). NONE means nothing
// was decided this frame, so the dialog stays up.
enum : int { ANSWER_YES = 0, ANSWER_NO = 1, ANSWER_NONE = -1 };

// A message line is cut to this many bytes before it is fitted to the box.
constexpr std::size_t MESSAGE_PIECE_MAX = 199;

// Drops every stacked screen and leaves the Main Menu as the only one. It also restamps the open
// time and sets the highlight to -1.
void only_main_menu() {
  fe_screen_stack& s = g_app.screens;
  s.screens[0] = FE_SCREEN_MAIN_MENU;
  s.depth = 1;
  s.opened = fe_now();
  s.highlight = -1;
}

// After a dialog left the stack empty: back to the running game, or to the Main Menu.
void after_last_screen() {
  // A screen still under the dialog stays in charge; only an emptied stack needs somewhere to go.
  if (g_app.screens.depth > 0) return;
  if (g_app.running)
    fe_menu_close();
  else
    only_main_menu();
}

// The ROM path is copied out before the defaults load and written back after, so a full reset
// keeps the chosen game's path while every setting and binding returns to its default.
void reset_settings() {
  char rom[FE_PATH_SIZE];
  std::snprintf(rom, sizeof rom, "%s", g_app.rom_path);
  fe_settings_defaults();
  fe_bindings_defaults();
  std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", rom);
  // The colour table is marked for rebuilding so that the restored brightness and gamma show, then
  // every display aspect is applied again.
  g_app.lut_dirty = 1;
  fe_display_apply(FE_DISPLAY_ALL);
  // The history follows the restored switch, or Rewind would read Off while Backspace still
  // rewinds the running game from a history kept under the old budget.
  fe_rewind_follow_setting();
  // Audio reopens with the restored device and latency. If the menu is showing, the new device is
  // paused at once so it stays silent under the menu.
  fe_audio_open();
  if (g_app.menu_open && g_app.audio_out.device) SDL_PauseAudioDevice(g_app.audio_out.device, 1);
  // Written only after everything is applied, so settings.ini holds exactly the defaults now in
  // effect.
  fe_settings_save();
  fe_toast("All settings restored");
}

// Only the bindings and the input group return to defaults; display, audio and every other group
// are kept.
void reset_controls() {
  fe_bindings_defaults();
  fe_settings_restore("input");
  fe_settings_save();
  fe_toast("Default controls restored");
}

// Carries out a confirmed action. The argument is the slot number for slot actions and the movie
// choice for playing a movie.
void run_action(int action, int argument) {
  switch (action) {
    case FE_CONFIRM_PLAY_MOVIE:
      // The menu closes only when playback actually started; a failed start leaves the menu
      // showing.
      if (argument == UI_MOVIE_LATEST && fe_movie_play_latest()) fe_menu_close();
      break;
    case FE_CONFIRM_EXIT:
      // The exit autosave switch is handed to fe_game_stop, and quit is raised only after the game
      // has been stopped.
      fe_game_stop(g_app.settings.autosave_exit);
      g_app.quit = 1;
      break;
    case FE_CONFIRM_MAIN_MENU:
      // Same as exit, but with the Main Menu autosave switch, and the stack becomes the Main Menu
      // alone instead of quitting.
      fe_game_stop(g_app.settings.autosave_menu);
      only_main_menu();
      break;
    case FE_CONFIRM_RESTART:
    // Restart and New Game share one path: the game starts afresh and the menu closes onto it.
    case FE_CONFIRM_NEW_GAME:
      fe_game_start();
      fe_menu_close();
      break;
    case FE_CONFIRM_LOAD_SLOT: ui_slot_load(argument); break;
    case FE_CONFIRM_OVERWRITE_SLOT:
      ui_slot_save(argument);
      // The confirm dialog was popped before this runs. If it was the only screen, the stack is
      // now empty and needs a destination.
      after_last_screen();
      break;
    case FE_CONFIRM_RESET_SETTINGS: reset_settings(); break;
    case FE_CONFIRM_RESET_CONTROLS: reset_controls(); break;
    case FE_CONFIRM_DELETE_SLOT: fe_slot_delete(argument); break;
    case FE_CONFIRM_SWITCH_ROM: fe_rom_switch_confirmed(); break;
    default: break;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry points

void fe_toast(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_app.toast.text, sizeof g_app.toast.text, format, args);
  va_end(args);
  // The notice lasts two seconds: perf_freq ticks are added twice to fe_now, which is read in the
  // same ticks.
  g_app.toast.expires = fe_now() + 2 * g_app.perf_freq;
  fe_log("%s", g_app.toast.text);
}

void fe_confirm(int action, int argument, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_app.confirm.question, sizeof g_app.confirm.question, format, args);
  va_end(args);
  // Kept for run_action to read on Yes; a second fe_confirm before the answer replaces them.
  g_app.confirm.action = action;
  g_app.confirm.argument = argument;
  // Every question opens with No highlighted, so a stray Enter declines the action.
  g_app.screens.selected[FE_SCREEN_CONFIRM] = ANSWER_NO;
  ui_push(FE_SCREEN_CONFIRM);
}

void fe_message_box(const char* title, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(g_app.message.text, sizeof g_app.message.text, format, args);
  va_end(args);
  std::snprintf(g_app.message.title, sizeof g_app.message.title, "%s", title);
  fe_log("%s: %s", g_app.message.title, g_app.message.text);
  // From the game the menu opens straight onto the message. Inside the menu it stacks above the
  // current screen, so dismissing it returns there.
  if (!g_app.menu_open)
    fe_menu_open(FE_SCREEN_MESSAGE);
  else
    ui_push(FE_SCREEN_MESSAGE);
}

// ---------------------------------------------------------------------------------------------
// The two dialog screens

void fe_menu_confirm() {
  SDL_Renderer* r = g_app.renderer;
  const fe_menu_input& in = g_app.menu_input;
  int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  ui_fill_rect(r, 0, 0, W, H, ui_style.confirm_shade);
  // The box is 760 by 250 in ui_pct units, its width limited by ui_dialog_width, and centred in
  // the output.
  int bw = ui_dialog_width(ui_pct(760)), bh = ui_pct(250);
  int x = (W - bw) / 2, y = (H - bh) / 2;
  ui_round_rect(r, x, y, bw, bh, ui_pct(16), ui_style.dialog_box);
  ui_fill_rect(r, x, y, bw, ui_pct(4), ui_accent());

  int button_h = ui_pct(56);
  // The buttons end 36 above the box's bottom; top also bounds how far down the question may run.
  int bottom = y + bh - ui_pct(36), top = bottom - button_h;
  // The question broken into lines as wide as the box allows, down to the buttons; the last
  // line that has room takes the rest, shortened in its middle.
  ui_draw_lines(r, g_app.confirm.question, sizeof g_app.confirm.question, W / 2, y + ui_pct(56),
                top, ui_pct(22), bw - ui_pct(72), ui_style.question, UI_ALIGN_CENTRE);

  std::int32_t& selected = g_app.screens.selected[FE_SCREEN_CONFIRM];
  // If both directions are held in one frame, No wins because it is assigned second.
  if (in.up || in.left) selected = ANSWER_YES;
  if (in.down || in.right) selected = ANSWER_NO;

  // Each button is 2u wide and the gap between them is 2u/5, centred on W/2. For W=1000 and u=100,
  // Yes spans 280..480 and No spans 520..720.
  const int left[2] = {W / 2 - u / 5 - 2 * u, W / 2 + u / 5};
  const char* label[2] = {"Yes", "No"};
  bool over[2];
  for (int b = 0; b < 2; ++b) {
    over[b] = in.mouse_x >= left[b] && in.mouse_x < left[b] + 2 * u && in.mouse_y >= top &&
              in.mouse_y < bottom;
    // Hover selects only when the mouse moved this frame, so a resting pointer never overrides a
    // keyboard choice.
    if (over[b] && in.mouse_moved) selected = b;
  }
  int text_size = ui_pct(24);
  for (int b = 0; b < 2; ++b) {
    bool on = selected == b;
    ui_round_rect(r, left[b], top, 2 * u, button_h, ui_pct(10),
                  on ? ui_accent() : ui_style.button_off);
    ui_draw_text(r, label[b], left[b] + u, top + (button_h - ui_line_height(text_size)) / 2,
                 text_size, on ? ui_style.button_text_on : ui_style.button_text_off,
                 UI_ALIGN_CENTRE);
  }

  int answer = ANSWER_NONE;
  for (int b = 0; b < 2; ++b) {
    if (over[b] && in.click) answer = b;
  }
  // Precedence is click, then accept, then back; back overrides both and always answers No.
  if (in.accept) answer = selected;
  if (in.back) answer = ANSWER_NO;
  if (answer == ANSWER_NONE) return;
  // Popped before the action runs, so an action that pushes or resets screens works on the stack
  // beneath the dialog.
  ui_pop();
  if (answer == ANSWER_YES) run_action(g_app.confirm.action, g_app.confirm.argument);
}

void fe_menu_message() {
  SDL_Renderer* r = g_app.renderer;
  const fe_menu_input& in = g_app.menu_input;
  int W = g_app.output_w, H = g_app.output_h;
  ui_fill_rect(r, 0, 0, W, H, ui_style.dialog_shade);
  int bw = ui_dialog_width(ui_pct(900)), bh = ui_pct(380);
  int x = (W - bw) / 2, y = (H - bh) / 2;
  ui_round_rect(r, x, y, bw, bh, ui_pct(16), ui_style.dialog_box);
  ui_fill_rect(r, x, y, bw, ui_pct(4), ui_style.message_bar);
  ui_draw_text(r, g_app.message.title, x + ui_pct(36), y + ui_pct(28), ui_pct(30),
               ui_style.message_title, UI_ALIGN_LEFT);

  int size = ui_pct(20), limit = bw - ui_pct(72);
  int line_y = y + ui_pct(84);
  const char* p = g_app.message.text;
  // Lines stop 80 short of the box's bottom or at the end of the text; anything further is not
  // drawn.
  while (line_y < y + bh - ui_pct(80) && *p) {
    char line[MESSAGE_PIECE_MAX + 1];
    // Returns the position after the consumed text. An empty line advances only 14 instead of 28,
    // giving a short gap between paragraphs.
    p = ui_next_line(p, MESSAGE_PIECE_MAX, size, limit, false, line, sizeof line);
    if (!line[0]) {
      line_y += ui_pct(14);
      continue;
    }
    ui_draw_text(r, line, x + ui_pct(36), line_y, size, ui_style.message_text, UI_ALIGN_LEFT);
    line_y += ui_pct(28);
  }
  ui_draw_text(r, "Press Enter / A to continue", x + bw - ui_pct(36), y + bh - ui_pct(52),
               ui_pct(18), ui_style.dialog_hint, UI_ALIGN_RIGHT);

  if (!in.accept && !in.back && !in.click) return;
  ui_pop();
  // A message opened from the game may be the only screen; after the pop, this returns to the game
  // or the Main Menu.
  after_last_screen();
}
