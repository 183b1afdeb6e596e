// What each confirmed action and the slot commands do.
#include "frontend/commands.h"

#include <cstdio>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/picture.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/state.h"

namespace {

void reset_settings() {
  char rom[FE_PATH_SIZE];
  std::snprintf(rom, sizeof rom, "%s", g_app.rom_path);
  fe_settings_defaults();
  fe_bindings_defaults();
  std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", rom);
  g_app.lut_dirty = 1;
  fe_display_apply(FE_DISPLAY_ALL);
  // The history follows the restored switch, or Rewind would read Off while Backspace still
  // rewinds the running game from a history kept under the old budget.
  fe_rewind_follow_setting();
  fe_audio_reopen();
  fe_settings_save();
  fe_toast("All settings restored");
}

void reset_controls() {
  fe_bindings_defaults();
  fe_settings_restore("input");
  fe_settings_save();
  fe_toast("Default controls restored");
}

// The automatic save of a game left by Exit or Return to Main Menu failed: the player reads why
// before the program goes on.
void autosave_failed(const char* reason) {
  fe_message_box("Autosave failed", "%s\n\nProgress since your last save is lost.", reason);
}

}  // namespace

void fe_command_run(int action, int argument) {
  switch (action) {
    case FE_CONFIRM_PLAY_MOVIE:
      if (argument == FE_MOVIE_LATEST && fe_movie_play_latest()) fe_menu_close();
      break;
    case FE_CONFIRM_EXIT: {
      char reason[FE_PATH_SIZE + 96];
      if (fe_game_stop(g_app.settings.autosave_exit, reason, sizeof reason)) {
        g_app.quit = 1;
      } else {
        // The program ends once the player has closed the message.
        g_app.quit_after_message = 1;
        autosave_failed(reason);
      }
      break;
    }
    case FE_CONFIRM_MAIN_MENU: {
      char reason[FE_PATH_SIZE + 96];
      bool saved = fe_game_stop(g_app.settings.autosave_menu, reason, sizeof reason);
      fe_menu_main_only();
      if (!saved) autosave_failed(reason);
      break;
    }
    case FE_CONFIRM_RESTART:
    case FE_CONFIRM_NEW_GAME:
      fe_game_start();
      fe_menu_close();
      break;
    case FE_CONFIRM_LOAD_SLOT: fe_command_slot_load(argument); break;
    case FE_CONFIRM_OVERWRITE_SLOT:
      fe_command_slot_save(argument);
      fe_menu_after_last_screen();
      break;
    case FE_CONFIRM_RESET_SETTINGS: reset_settings(); break;
    case FE_CONFIRM_RESET_CONTROLS: reset_controls(); break;
    case FE_CONFIRM_DELETE_SLOT: fe_slot_delete(argument); break;
    case FE_CONFIRM_SWITCH_ROM: fe_rom_switch_confirmed(); break;
    default: break;
  }
}

void fe_command_slot_save(int slot) {
  fe_state_save_slot(slot);
  g_app.current_slot = slot;
  fe_slots_scan();
  fe_screen_pop();
  // From the in-game menu a save goes straight back to the game.
  if (g_app.menu_open && g_app.screens.depth > 0 && fe_screen_current() == FE_SCREEN_PAUSED)
    fe_menu_close();
}

void fe_command_slot_load(int slot) {
  // On failure the loader has opened its message box.
  if (!fe_state_load_slot(slot)) return;
  if (slot != 0) g_app.current_slot = slot;
  fe_menu_close();
}

void fe_confirm_answer(bool yes) {
  fe_screen_pop();
  if (yes) fe_command_run(g_app.confirm.action, g_app.confirm.argument);
}

void fe_rom_switch_confirmed() {
  char path[FE_PATH_SIZE];
  std::snprintf(path, sizeof path, "%s", g_app.pending_rom);
  fe_game_stop(g_app.settings.autosave_menu);
  if (fe_rom_load(path)) {
    fe_settings_save();
    fe_toast("ROM ready: %s", fe_path_basename(path));
    fe_menu_main_only();
  } else {
    fe_message_box("ROM not usable", "%s", g_app.rom_status);
  }
}
