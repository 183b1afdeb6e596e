// The two hub screens: the Main Menu (no game, or the way back into one) with the live picture
// or a "Ready" card beside the list, and Paused, the in-game menu.
#include <cstddef>
#include <cstdio>

#include "frontend/app.h"
#include "frontend/commands.h"
#include "frontend/files.h"
#include "frontend/game.h"
#include "frontend/notify.h"
#include "frontend/screens.h"
#include "frontend/state.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

bool save_states_on() { return g_app.feature_on[FE_FEATURE_SAVE_STATES] != 0; }

// A row that opens another screen.
struct screen_link {
  const char* label;
  const char* help;
  int screen;
};

// One row per link.
template <std::size_t N>
void link_rows(const screen_link (&links)[N]) {
  for (const screen_link& l : links) {
    if (ui_item(l.label, nullptr, 1, nullptr, l.help)) fe_screen_push(l.screen);
  }
}

// The picture of the loaded game beside the list: live while a game runs, else a "Ready" card.
void main_menu_panel() {
  SDL_Renderer* r = g_app.renderer;
  int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  int half = W / 2;
  int pw = W - half - ui_pct(48), ph = H - ui_pct(110) - ui_pct(140);
  if (pw < ui_pct(2) || ph < ui_pct(150) || !(g_app.rom_loaded || g_app.running)) return;
  int w = 0, h = 0;
  ui_fit_aspect(pw, ph, &w, &h);
  int x = half + (pw - w) / 2, y = ui_pct(140) + (ph - h) / 2;
  // In a narrow window the panel would cover the rows' values: it is left out.
  if (x - ui_pct(6) < ui_list_right()) return;
  ui_round_rect(r, x - ui_pct(6), y - ui_pct(6), w + ui_pct(12), h + ui_pct(12), u / 10,
                ui_style.picture_frame);
  if (g_app.running) {
    SDL_Rect rect = {x, y, w, h};
    if (g_app.game_texture) {
      SDL_SetTextureColorMod(g_app.game_texture, 255, 255, 255);
      SDL_RenderCopy(r, g_app.game_texture, nullptr, &rect);
    }
    return;
  }
  ui_fill_rect(r, x, y, w, h, ui_style.picture_empty);
  ui_draw_text(r, "Ready", x + w / 2, y + h / 2 - u / 5, ui_pct(30), ui_style.ready_text,
               UI_ALIGN_CENTRE);
  ui_draw_text(r, fe_path_basename(g_app.rom_path), x + w / 2, y + h / 2 + u / 5, ui_pct(18),
               ui_style.ready_detail, UI_ALIGN_CENTRE);
}

// Why the last ROM set was refused, right of the list where the panel would be: broken into
// lines as wide as the panel, the last line that has room taking the rest (a long path shortened
// in its middle).
void rom_not_ready() {
  SDL_Renderer* r = g_app.renderer;
  int W = g_app.output_w, H = g_app.output_h;
  int x = W / 2, width = W - x - ui_pct(48), bottom = H - ui_pct(110);
  ui_draw_text(r, "ROM not ready", x, ui_pct(150), ui_pct(26), ui_style.failure, UI_ALIGN_LEFT);
  ui_draw_lines(r, g_app.rom_status, sizeof g_app.rom_status, x, ui_pct(190), bottom, ui_pct(18),
                width, ui_style.failure_detail, UI_ALIGN_LEFT);
}

}  // namespace

void fe_menu_main() {
  const fe_menu_input& in = g_app.menu_input;
  const fe_settings& s = g_app.settings;
  bool running = g_app.running != 0, rom = g_app.rom_loaded != 0;
  ui_header("Main Menu", g_app.desc->subtitle);
  if (g_app.slots_dirty) fe_slots_scan();

  if (running && ui_item("Resume", nullptr, 1, nullptr, "Return to the game in progress."))
    fe_menu_close();
  if (ui_item(
          running ? "Start New Game" : "Start Game", nullptr, rom, nullptr,
          rom ? "Power on the board and start from the beginning." : "Select a ROM set first.")) {
    if (running) {
      fe_confirm(FE_CONFIRM_NEW_GAME, 0,
                 "Start a new game? Unsaved progress in the current game will be lost.");
    } else {
      fe_game_start();
      fe_menu_close();
    }
  }
  if (save_states_on()) {
    bool autosave = g_app.slots[0].valid != 0;
    if (ui_item("Continue", autosave ? "Autosave" : "none", autosave && rom, nullptr,
                "Resume from the automatic save made when you last left a game.")) {
      if (running)
        fe_confirm(FE_CONFIRM_LOAD_SLOT, 0,
                   "Continue from the autosave? Unsaved progress will be lost.");
      else
        fe_command_slot_load(0);
    }
    if (ui_item("Load State", nullptr, rom, nullptr, "Pick one of the save-state slots."))
      fe_screen_push(FE_SCREEN_LOAD_STATE);
    if (running && ui_item("Save State", nullptr, 1, nullptr, "Save the current game to a slot."))
      fe_screen_push(FE_SCREEN_SAVE_STATE);
  }
  if (ui_item("ROM Selection", rom ? fe_path_basename(g_app.rom_path) : "not set", 1, nullptr,
              rom ? g_app.rom_path : "Choose the ROM archive to play."))
    fe_screen_push(FE_SCREEN_ROM_SELECTION);
  static const screen_link links[] = {
      {"Display Settings", "Scaling, filtering, CRT effects, colour and borders.",
       FE_SCREEN_DISPLAY},
      {"Audio Settings", "Volume, output device and latency.", FE_SCREEN_AUDIO},
      {"Controller Settings", "Keyboard and controller mappings for both players.",
       FE_SCREEN_CONTROLS},
      {"Gameplay Settings", "Cabinet DIP switches: difficulty, lives, coinage.",
       FE_SCREEN_GAMEPLAY},
      {"Gadgets", "On-screen panels: score, FPS, frame time, input display.", FE_SCREEN_GADGETS},
      {"Extras", "Rewind, input movies, screenshots and folders.", FE_SCREEN_EXTRAS},
      {"About", "Version, credits and licences.", FE_SCREEN_ABOUT},
  };
  link_rows(links);
  if (ui_item("Exit", nullptr, 1, nullptr, "Quit to the desktop.")) {
    if (!running)
      g_app.quit = 1;
    else if (fe_autosave_promised(s.autosave_exit))
      fe_confirm(FE_CONFIRM_EXIT, 0, "Exit the game? Progress will be autosaved.");
    else
      fe_confirm(FE_CONFIRM_EXIT, 0, "Exit the game? Unsaved progress will be lost.");
  }
  ui_footer();

  main_menu_panel();
  if (!rom && g_app.rom_status[0]) rom_not_ready();

  // The Main Menu is the root: Back only leaves it for a running game. (A row that acted has
  // used this pass's input.)
  if (in.back && running) fe_menu_close();
}

void fe_menu_paused() {
  const fe_menu_input& in = g_app.menu_input;
  const fe_settings& s = g_app.settings;
  ui_header("Paused", g_app.status_line[0] ? g_app.status_line : nullptr);

  char slot[16];
  std::snprintf(slot, sizeof slot, "Slot %d", g_app.current_slot);
  if (ui_item("Resume", nullptr, 1, nullptr, "Return to the game.")) fe_menu_close();
  if (ui_item("Restart Game", nullptr, 1, nullptr, "Reset the board. Unsaved progress is lost."))
    fe_confirm(FE_CONFIRM_RESTART, 0, "Restart the game? Unsaved progress will be lost.");
  if (save_states_on()) {
    if (ui_item("Save State", slot, 1, nullptr, "Choose a slot to save to."))
      fe_screen_push(FE_SCREEN_SAVE_STATE);
    if (ui_item("Load State", slot, 1, nullptr, "Choose a slot to load."))
      fe_screen_push(FE_SCREEN_LOAD_STATE);
  }
  static const screen_link links[] = {
      {"Display Settings", nullptr, FE_SCREEN_DISPLAY},
      {"Audio Settings", nullptr, FE_SCREEN_AUDIO},
      {"Controller Configuration", nullptr, FE_SCREEN_CONTROLS},
      {"Gadgets", nullptr, FE_SCREEN_GADGETS},
      {"Extras", "Rewind, input movie recording, screenshots.", FE_SCREEN_EXTRAS},
  };
  link_rows(links);
  // Where leaving would attempt no automatic save (fe_autosave_promised), the texts say so.
  const bool save_on_menu = fe_autosave_promised(s.autosave_menu);
  if (ui_item("Return to Main Menu", nullptr, 1, nullptr,
              save_on_menu ? "Leaves the game; it is autosaved first."
                           : "Leaves the game without saving.")) {
    if (save_on_menu)
      fe_confirm(FE_CONFIRM_MAIN_MENU, 0, "Return to the main menu? The game will be autosaved.");
    else
      fe_confirm(FE_CONFIRM_MAIN_MENU, 0,
                 "Return to the main menu? Unsaved progress will be lost.");
  }
  if (ui_item("Exit", nullptr, 1, nullptr, nullptr)) {
    if (fe_autosave_promised(s.autosave_exit))
      fe_confirm(FE_CONFIRM_EXIT, 0, "Exit to the desktop? The game will be autosaved.");
    else
      fe_confirm(FE_CONFIRM_EXIT, 0, "Exit to the desktop? Unsaved progress will be lost.");
  }
  ui_footer();

  // (A row that acted has used this pass's input.)
  if (in.back) fe_menu_close();
}
