// The Main Menu and Paused screens: their rows under every condition that changes them, the
// questions they ask, the panel beside the Main Menu and Back.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/game.h"
#include "frontend/screens.h"
#include "frontend/startup.h"
#include "frontend/state.h"
#include "frontend/files.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

enum : int { KEY_RETURN = 40, KEY_ESCAPE = 41, KEY_LEFT = 80 };

using MainMenuTest = PageTest;

// The rows below ROM Selection never change.
std::vector<page_row> settings_rows() {
  return {
      {"Display Settings", "", "Scaling, filtering, CRT effects, colour and borders.", 1},
      {"Audio Settings", "", "Volume, output device and latency.", 1},
      {"Controller Settings", "", "Keyboard and controller mappings for both players.", 1},
      {"Gameplay Settings", "", "Cabinet DIP switches: difficulty, lives, coinage.", 1},
      {"Gadgets", "", "On-screen panels: score, FPS, frame time, input display.", 1},
      {"Extras", "", "Rewind, input movies, screenshots and folders.", 1},
      {"About", "", "Version, credits and licences.", 1},
      {"Exit", "", "Quit to the desktop.", 1},
  };
}

const char* const CONTINUE_HELP = "Resume from the automatic save made when you last left a game.";
const char* const START_HELP = "Power on the board and start from the beginning.";

}  // namespace

TEST_F(MainMenuTest, RowsFollowTheRomTheGameAndTheSaveStates) {
  const std::string rom = path("fakegame.zip");
  struct row {
    const char* name;
    bool rom, running, states, autosave;
    std::vector<page_row> head;  // the rows above the settings rows
  } rows[] = {
      {"no ROM",
       false,
       false,
       true,
       false,
       {{"Start Game", "", "Select a ROM set first.", 0},
        {"Continue", "none", CONTINUE_HELP, 0},
        {"Load State", "", "Pick one of the save-state slots.", 0},
        {"ROM Selection", "not set", "Choose the ROM archive to play.", 1}}},
      {"ROM loaded, no game",
       true,
       false,
       true,
       false,
       {{"Start Game", "", START_HELP, 1},
        {"Continue", "none", CONTINUE_HELP, 0},
        {"Load State", "", "Pick one of the save-state slots.", 1},
        {"ROM Selection", "fakegame.zip", rom, 1}}},
      {"an autosave to continue from",
       true,
       false,
       true,
       true,
       {{"Start Game", "", START_HELP, 1},
        {"Continue", "Autosave", CONTINUE_HELP, 1},
        {"Load State", "", "Pick one of the save-state slots.", 1},
        {"ROM Selection", "fakegame.zip", rom, 1}}},
      // (saved while the previous row's set was loaded)
      {"no ROM, an autosave",
       false,
       false,
       true,
       true,
       {{"Start Game", "", "Select a ROM set first.", 0},
        {"Continue", "Autosave", CONTINUE_HELP, 0},
        {"Load State", "", "Pick one of the save-state slots.", 0},
        {"ROM Selection", "not set", "Choose the ROM archive to play.", 1}}},
      {"a game running",
       true,
       true,
       true,
       true,
       {{"Resume", "", "Return to the game in progress.", 1},
        {"Start New Game", "", START_HELP, 1},
        {"Continue", "Autosave", CONTINUE_HELP, 1},
        {"Load State", "", "Pick one of the save-state slots.", 1},
        {"Save State", "", "Save the current game to a slot.", 1},
        {"ROM Selection", "fakegame.zip", rom, 1}}},
      {"save states off",
       true,
       true,
       false,
       true,
       {{"Resume", "", "Return to the game in progress.", 1},
        {"Start New Game", "", START_HELP, 1},
        {"ROM Selection", "fakegame.zip", rom, 1}}},
  };
  ASSERT_TRUE(start({}));
  char autosave[FE_PATH_SIZE];
  fe_slot_path(0, autosave, sizeof autosave);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.autosave)
      fe_state_save_slot(0);
    else
      std::remove(autosave);
    g_app.rom_loaded = r.rom;
    g_app.running = r.running;
    g_app.feature_on[FE_FEATURE_SAVE_STATES] = r.states;
    fe_menu_open(FE_SCREEN_MAIN_MENU);
    g_app.slots_dirty = 1;
    pass();
    std::vector<page_row> expected = r.head;
    for (const page_row& m : settings_rows()) expected.push_back(m);
    EXPECT_EQ(this->rows(), expected);
  }
}

TEST_F(MainMenuTest, PanelAndRomStatusBesideTheList) {
  // A ROM loaded and no game: the "Ready" card with the archive's name; Back stays.
  ASSERT_TRUE(start({"--window", "1280x720"}));
  pass();
  EXPECT_TRUE(drew("Ready"));
  EXPECT_TRUE(drew("fakegame.zip"));
  EXPECT_FALSE(drew("ROM not ready"));
  press(KEY_ESCAPE);
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);

  // A game running: the live picture instead of the card, and Back resumes.
  fe_game_start();
  fe_menu_open(FE_SCREEN_MAIN_MENU);
  pass();
  EXPECT_FALSE(drew("Ready"));
  press(KEY_ESCAPE);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.running, 1);
}

TEST_F(MainMenuTest, FailedRomLoadAtStartShowsTheReason) {
  write_text(path("fakegame.zip"), "not a ROM set");
  ASSERT_TRUE(start({"--window", "1280x720"}));
  ASSERT_EQ(g_app.rom_loaded, 0);
  ASSERT_NE(g_app.rom_status[0], '\0');
  pass();
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_TRUE(drew("ROM not ready"));
  EXPECT_TRUE(drew(g_app.rom_status));
  EXPECT_FALSE(drew("Ready"));
  // Enter on the grey "Start Game" does nothing.
  press(KEY_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.running, 0);
}

// A narrow window has no room for the panel beside the list: it is left out rather than drawn
// over the rows' values.
TEST_F(MainMenuTest, PanelLeftOutWhereItWouldCoverTheList) {
  const struct {
    const char* size;
    bool panel;
  } rows[] = {{"1280x720", true},
              {"640x480", true},
              {"476x400", false},
              {"400x300", false},
              {"320x240", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.size);
    ASSERT_TRUE(start({"--window", r.size}));
    pass();
    EXPECT_EQ(drew("Ready"), r.panel);
    g_app.quit = 1;
    fe_shutdown();
    started = false;
  }
}

// Why a set was refused stays inside the window whatever its length: broken into lines right
// of the list, the last line taking the rest of a long path shortened in its middle.
TEST_F(MainMenuTest, RomStatusIsBrokenIntoTheRoomItHas) {
  const std::string folder = "/home/player/Arcade collections/2024 verified sets/";
  const std::string reasons[] = {
      "Cannot open " + folder + "gorlund.zip: the archive lacks gl1.u12 and gl2.u13",
      "Cannot open " + folder + std::string(300, 'x') + ".zip",
  };
  for (const char* size : {"1280x720", "320x240"}) {
    ASSERT_TRUE(start({"--window", size}));
    for (const std::string& reason : reasons) {
      SCOPED_TRACE(std::string(size) + " " + reason.substr(0, 40));
      g_app.rom_loaded = 0;
      std::snprintf(g_app.rom_status, sizeof g_app.rom_status, "%s", reason.c_str());
      pass();
      ASSERT_TRUE(drew("ROM not ready"));
      std::string joined;
      int lines = 0;
      for (const ui_trace_entry& e : entries()) {
        if (e.kind != ui_trace_entry::TEXT || e.colour != 0xFFD2C8C8) continue;
        ++lines;
        EXPECT_LE(e.x + ui_text_width(e.text, e.size), g_app.output_w) << e.text;
        joined += e.text;
      }
      EXPECT_GE(lines, 2);
      // Its beginning and its end can be read.
      EXPECT_EQ(joined.rfind("Cannot", 0), 0u) << joined;
      std::string tail = reason.substr(reason.size() - 6);
      EXPECT_EQ(joined.substr(joined.size() - tail.size()), tail) << joined;
    }
    g_app.quit = 1;
    fe_shutdown();
    started = false;
  }
}

TEST_F(MainMenuTest, PausedRowsFollowTheSettings) {
  struct row {
    const char* name;
    bool states, autosave_menu;
    const char* status;
    std::vector<page_row> expected;
    const char* subtitle;
  } rows[] = {
      {"save states on, autosave on leaving",
       true,
       true,
       "",
       {{"Resume", "", "Return to the game.", 1},
        {"Restart Game", "", "Reset the board. Unsaved progress is lost.", 1},
        {"Save State", "Slot 4", "Choose a slot to save to.", 1},
        {"Load State", "Slot 4", "Choose a slot to load.", 1},
        {"Display Settings", "", "", 1},
        {"Audio Settings", "", "", 1},
        {"Controller Configuration", "", "", 1},
        {"Gadgets", "", "", 1},
        {"Extras", "", "Rewind, input movie recording, screenshots.", 1},
        {"Return to Main Menu", "", "Leaves the game; it is autosaved first.", 1},
        {"Exit", "", "", 1}},
       nullptr},
      {"save states off, no autosave, a movie playing",
       false,
       false,
       "PLAYBACK",
       {{"Resume", "", "Return to the game.", 1},
        {"Restart Game", "", "Reset the board. Unsaved progress is lost.", 1},
        {"Display Settings", "", "", 1},
        {"Audio Settings", "", "", 1},
        {"Controller Configuration", "", "", 1},
        {"Gadgets", "", "", 1},
        {"Extras", "", "Rewind, input movie recording, screenshots.", 1},
        {"Return to Main Menu", "", "Leaves the game without saving.", 1},
        {"Exit", "", "", 1}},
       "PLAYBACK"},
  };
  ASSERT_TRUE(start());
  g_app.current_slot = 4;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    g_app.feature_on[FE_FEATURE_SAVE_STATES] = r.states;
    g_app.settings.autosave_menu = r.autosave_menu;
    std::snprintf(g_app.status_line, sizeof g_app.status_line, "%s", r.status);
    fe_menu_open(FE_SCREEN_PAUSED);
    pass();
    EXPECT_EQ(this->rows(), r.expected);
    if (r.subtitle) {
      EXPECT_TRUE(drew(r.subtitle));
    }
  }
}

TEST_F(MainMenuTest, QuestionsFollowTheAutosaveSettings) {
  struct row {
    int screen;
    const char* label;
    bool autosave;  // autosave_exit and autosave_menu
    int action;
    const char* question;
  } rows[] = {
      {FE_SCREEN_MAIN_MENU, "Start New Game", true, FE_CONFIRM_NEW_GAME,
       "Start a new game? Unsaved progress in the current game will be lost."},
      {FE_SCREEN_MAIN_MENU, "Continue", true, FE_CONFIRM_LOAD_SLOT,
       "Continue from the autosave? Unsaved progress will be lost."},
      {FE_SCREEN_MAIN_MENU, "Exit", true, FE_CONFIRM_EXIT,
       "Exit the game? Progress will be autosaved."},
      {FE_SCREEN_MAIN_MENU, "Exit", false, FE_CONFIRM_EXIT,
       "Exit the game? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Restart Game", true, FE_CONFIRM_RESTART,
       "Restart the game? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Return to Main Menu", true, FE_CONFIRM_MAIN_MENU,
       "Return to the main menu? The game will be autosaved."},
      {FE_SCREEN_PAUSED, "Return to Main Menu", false, FE_CONFIRM_MAIN_MENU,
       "Return to the main menu? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Exit", true, FE_CONFIRM_EXIT,
       "Exit to the desktop? The game will be autosaved."},
      {FE_SCREEN_PAUSED, "Exit", false, FE_CONFIRM_EXIT,
       "Exit to the desktop? Unsaved progress will be lost."},
  };
  ASSERT_TRUE(start());
  fe_state_save_slot(0);  // so that Continue can be chosen
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.label) + (r.autosave ? ", autosave on" : ", autosave off"));
    g_app.settings.autosave_exit = g_app.settings.autosave_menu = r.autosave;
    fe_menu_open(r.screen);
    g_app.slots_dirty = 1;
    pass();
    select(r.label);
    pass();
    press(KEY_RETURN);
    ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
    EXPECT_EQ(g_app.confirm.action, r.action);
    EXPECT_EQ(g_app.confirm.argument, 0);
    EXPECT_STREQ(g_app.confirm.question, r.question);
    EXPECT_EQ(g_app.screens.selected[FE_SCREEN_CONFIRM], 1);  // No
    press(KEY_ESCAPE);
    EXPECT_EQ(top(), r.screen);
    EXPECT_EQ(g_app.running, 1);
  }
}

TEST_F(MainMenuTest, RowsThatActAtOnce) {
  struct row {
    const char* name;
    bool running;
    int screen;
    const char* label;
    std::function<void()> check;
  } rows[] = {
      {"Start Game", false, FE_SCREEN_MAIN_MENU, "Start Game",
       [] {
         EXPECT_EQ(g_app.running, 1);
         EXPECT_EQ(g_app.menu_open, 0);
       }},
      {"Exit without a game", false, FE_SCREEN_MAIN_MENU, "Exit", [] { EXPECT_EQ(g_app.quit, 1); }},
      {"Load State", false, FE_SCREEN_MAIN_MENU, "Load State",
       [] { EXPECT_EQ(top(), FE_SCREEN_LOAD_STATE); }},
      {"Display Settings", false, FE_SCREEN_MAIN_MENU, "Display Settings",
       [] { EXPECT_EQ(top(), FE_SCREEN_DISPLAY); }},
      {"Resume", true, FE_SCREEN_MAIN_MENU, "Resume", [] { EXPECT_EQ(g_app.menu_open, 0); }},
      {"Save State", true, FE_SCREEN_MAIN_MENU, "Save State",
       [] { EXPECT_EQ(top(), FE_SCREEN_SAVE_STATE); }},
      {"Paused Resume", true, FE_SCREEN_PAUSED, "Resume", [] { EXPECT_EQ(g_app.menu_open, 0); }},
      {"Paused Load State", true, FE_SCREEN_PAUSED, "Load State",
       [] { EXPECT_EQ(top(), FE_SCREEN_LOAD_STATE); }},
      {"Paused Extras", true, FE_SCREEN_PAUSED, "Extras",
       [] { EXPECT_EQ(top(), FE_SCREEN_EXTRAS); }},
  };
  ASSERT_TRUE(start({}));
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    g_app.quit = 0;
    g_app.running = r.running;
    fe_menu_open(r.screen);
    pass();
    select(r.label);
    pass();
    // Enter and Escape in the same pass: the row acts, and Back is not taken on top of it.
    push_key(KEY_RETURN);
    press(KEY_ESCAPE);
    r.check();
  }
}

// While another instance, a process of its own, holds the data folder, leaving the game saves
// nothing: the Exit and Return to Main Menu rows and questions say that progress is lost, whatever
// the autosave settings are.
TEST_F(MainMenuTest, WhileAnotherInstanceHoldsTheFolderNoAutosaveIsPromised) {
  helper_process first;
  ASSERT_TRUE(helper_start(
      &first, [&] { return start(); },
      [] {
        g_app.quit = 1;
        return fe_shutdown();
      }));
  ASSERT_TRUE(start());
  ASSERT_EQ(g_app.data_folder_busy, 1);
  g_app.settings.autosave_exit = g_app.settings.autosave_menu = 1;
  struct row {
    int screen;
    const char* label;
    const char* help;
    const char* question;
  } cases[] = {
      {FE_SCREEN_MAIN_MENU, "Exit", "Quit to the desktop.",
       "Exit the game? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Return to Main Menu", "Leaves the game without saving.",
       "Return to the main menu? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Exit", "", "Exit to the desktop? Unsaved progress will be lost."},
  };
  for (const row& r : cases) {
    SCOPED_TRACE(r.label);
    fe_menu_open(r.screen);
    pass();
    for (const page_row& drawn : rows()) {
      if (drawn.label == r.label) {
        EXPECT_EQ(drawn.help, r.help);
      }
    }
    press(r.label, KEY_RETURN);
    ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
    EXPECT_STREQ(g_app.confirm.question, r.question);
    press(KEY_ESCAPE);
  }
  EXPECT_EQ(helper_stop(&first), 0);
}

// Leaving the game promises an automatic save only where one will be attempted, into a folder
// this instance can write: not where it could not lock the data folder, not in a read-only folder,
// not with save states off. Where none will be, the Exit and Return to Main Menu rows and
// questions say that progress is lost, and Yes on Exit ends the program having saved nothing, with
// no failure told; where one is promised, it is made.
TEST_F(MainMenuTest, AnAutosaveIsPromisedOnlyWhereOneWillBeMade) {
  struct ask {
    int screen;
    const char* label;
    const char* help_saved;
    const char* help_lost;
    const char* saved;
    const char* lost;
  } asks[] = {
      {FE_SCREEN_MAIN_MENU, "Exit", "Quit to the desktop.", "Quit to the desktop.",
       "Exit the game? Progress will be autosaved.",
       "Exit the game? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Return to Main Menu", "Leaves the game; it is autosaved first.",
       "Leaves the game without saving.", "Return to the main menu? The game will be autosaved.",
       "Return to the main menu? Unsaved progress will be lost."},
      {FE_SCREEN_PAUSED, "Exit", "", "", "Exit to the desktop? The game will be autosaved.",
       "Exit to the desktop? Unsaved progress will be lost."},
  };
  // The game started with these further arguments, every row in view; the questions, then Yes
  // on Exit.
  auto leave = [&](std::vector<std::string> args, bool promised) {
    args.insert(args.begin(), {"--no-menu", "--window", "1280x1400"});
    ASSERT_TRUE(start(args));
    g_app.settings.autosave_exit = g_app.settings.autosave_menu = 1;
    fe_run_frame();
    for (const ask& a : asks) {
      SCOPED_TRACE(a.label);
      fe_menu_open(a.screen);
      pass();
      const page_row* drawn = row(a.label);
      ASSERT_NE(drawn, nullptr);
      EXPECT_EQ(drawn->help, promised ? a.help_saved : a.help_lost);
      press(a.label, KEY_RETURN);
      ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
      EXPECT_STREQ(g_app.confirm.question, promised ? a.saved : a.lost);
      press(KEY_ESCAPE);
    }
    char autosave[FE_PATH_SIZE];
    fe_slot_path(0, autosave, sizeof autosave);
    press("Exit", KEY_RETURN);
    press(KEY_LEFT);
    press(KEY_RETURN);
    EXPECT_EQ(g_app.quit, 1);
    EXPECT_NE(top(), FE_SCREEN_MESSAGE);
    EXPECT_EQ(exists(autosave), promised);
    EXPECT_EQ(fe_shutdown(), 0);
    started = false;
  };
  const std::string folder = pref().substr(0, pref().size() - 1);
  const std::string profile = path("no-states.json");
  write_text(profile, R"({"features": {"save_states": false}})");
  struct condition {
    const char* name;
    std::function<bool()> make;  // in a process of its own; false: it cannot be made here
    std::vector<std::string> args;
    bool promised;
  } conditions[] = {
      {"a folder of its own that takes files", [] { return true; }, {}, true},
      {"a file in the folder's place: no lock",
       [&] {
         std::filesystem::remove_all(folder);
         write_text(folder, "a file");
         return true;
       },
       {},
       false},
      {"a read-only folder", [&] { return make_read_only(pref()); }, {}, false},
      {"save states off by the profile", [] { return true; }, {"--profile", profile}, false},
  };
  enum { KEPT = 0, BROKEN = 1, NOT_MADE = 2 };
  for (const condition& c : conditions) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
    // A process of its own, as a read-only folder needs a mount namespace of its own.
    pid_t child = fork();
    if (child == 0) {
      int outcome = NOT_MADE;
      if (c.make()) {
        leave(c.args, c.promised);
        outcome = HasFailure() ? BROKEN : KEPT;
      }
      std::fflush(stdout);
      _exit(outcome);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NOT_MADE) {
      std::printf("skipped: %s cannot be made here\n", c.name);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(status), KEPT);
  }
}
