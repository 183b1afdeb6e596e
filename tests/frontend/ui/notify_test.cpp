// Notifications, the confirmation dialog with what each answer does, and the message box with
// its line breaking.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/notify.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/startup.h"
#include "frontend/state.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

enum : int {
  KEY_RETURN = 40,
  KEY_ESCAPE = 41,
  KEY_RIGHT = 79,
  KEY_LEFT = 80,
  KEY_DOWN = 81,
  KEY_UP = 82
};

using DialogTest = PageTest;

int pct(int percent) { return g_app.ui_unit * percent / 100; }

// The lines of the message box's text as the last pass drew them (between the title and the
// footer), with their tops.
struct drawn_line {
  std::string text;
  int y;
};

}  // namespace

// A notice and a message are cut to their sizes on screen; the log takes them whole.
TEST_F(DialogTest, ToastIsCutLoggedAndShownForTwoSeconds) {
  ASSERT_TRUE(start());
  std::string long_text(300, 'n');
  fe_toast("%s", long_text.c_str());
  EXPECT_EQ(std::strlen(g_app.toast.text), 159u);
  EXPECT_EQ(g_app.toast.expires, fe_now() + 2 * g_app.perf_freq);
  EXPECT_TRUE(log_has(log(), long_text));
  std::string long_message(1000, 'm');
  fe_message_box("Title", "%s", long_message.c_str());
  EXPECT_EQ(std::strlen(g_app.message.text), 699u);
  EXPECT_TRUE(log_has(log(), "Title: " + long_message));
}

TEST_F(DialogTest, ConfirmationAnswers) {
  // Each pass is a string of inputs: L R U D arrows, E Enter, X Escape; y a click on Yes without
  // moving; h the mouse arriving over Yes without a move (the first motion seen); m the mouse moved
  // onto Yes; r a right click.
  struct row {
    std::vector<std::string> passes;
    bool yes;
  } rows[] = {
      {{"E"}, false},      {{"L", "E"}, true},  {{"UE"}, true},  {{"L", "RE"}, false},
      {{"L", "X"}, false}, {{"LEX"}, false},    {{"y"}, true},   {{"hE"}, false},
      {{"mE"}, true},      {{"L", "r"}, false}, {{"DE"}, false}, {{"L", "D", "E"}, false},
  };
  ASSERT_TRUE(start());
  for (const row& r : rows) {
    std::string name;
    for (const std::string& p : r.passes) name += "[" + p + "]";
    SCOPED_TRACE(name);
    fe_menu_open(FE_SCREEN_PAUSED);
    fe_confirm(FE_CONFIRM_RESTART, 0, "Restart the game? Unsaved progress will be lost.");
    g_app.mouse_seen = 0;
    pass();
    ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
    ASSERT_TRUE(drew("Restart the game? Unsaved progress will be lost."));
    const ui_trace_entry* yes = text_entry("Yes");
    ASSERT_NE(yes, nullptr);
    int x = yes->x, y = yes->y + 2;
    int resets = fake.resets;
    for (const std::string& p : r.passes) {
      for (char c : p) {
        switch (c) {
          case 'L': push_key(KEY_LEFT); break;
          case 'R': push_key(KEY_RIGHT); break;
          case 'U': push_key(KEY_UP); break;
          case 'D': push_key(KEY_DOWN); break;
          case 'E': push_key(KEY_RETURN); break;
          case 'X': push_key(KEY_ESCAPE); break;
          case 'y': push_click(x, y); break;
          case 'h': push_mouse_motion(x, y); break;
          case 'm':
            push_mouse_motion(1, 1);
            push_mouse_motion(x, y);
            break;
          case 'r': push_click(x, y, SDL_BUTTON_RIGHT); break;
          default: FAIL() << c;
        }
      }
      pass();
    }
    if (r.yes) {
      EXPECT_EQ(fake.resets, resets + 1);
      EXPECT_EQ(g_app.menu_open, 0);
    } else {
      EXPECT_EQ(fake.resets, resets);
      EXPECT_EQ(top(), FE_SCREEN_PAUSED);
    }
  }
}

TEST_F(DialogTest, ActionsOnYes) {
  struct row {
    const char* name;
    int action, argument;
    std::function<void()> setup, check;
  };
  char slot4[FE_PATH_SIZE], autosave[FE_PATH_SIZE];
  std::uint32_t saved_counter = 0;
  int resets = 0;
  const std::string rom = path("fakegame.zip");
  const row rows[] = {
      {"exit with the autosave", FE_CONFIRM_EXIT, 0, [&] { g_app.settings.autosave_exit = 1; },
       [&] {
         EXPECT_EQ(g_app.quit, 1);
         EXPECT_EQ(g_app.running, 0);
         EXPECT_TRUE(exists(autosave));
       }},
      {"main menu without the autosave", FE_CONFIRM_MAIN_MENU, 0,
       [&] { g_app.settings.autosave_menu = 0; },
       [&] {
         EXPECT_EQ(g_app.running, 0);
         EXPECT_EQ(g_app.screens.depth, 1);
         EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
         EXPECT_FALSE(exists(autosave));
       }},
      {"restart", FE_CONFIRM_RESTART, 0, [&] { resets = fake.resets; },
       [&] {
         EXPECT_EQ(fake.resets, resets + 1);
         EXPECT_EQ(g_app.total_frames, 0u);
         EXPECT_EQ(g_app.menu_open, 0);
       }},
      {"new game", FE_CONFIRM_NEW_GAME, 0, [&] { resets = fake.resets; },
       [&] {
         EXPECT_EQ(fake.resets, resets + 1);
         EXPECT_EQ(g_app.menu_open, 0);
       }},
      {"load slot 2", FE_CONFIRM_LOAD_SLOT, 2,
       [&] {
         g_app.current_slot = 1;
         fe_state_save_slot(2);
         saved_counter = fake.counter;
         for (int i = 0; i < 5; ++i) fe_run_frame();
       },
       [&] {
         EXPECT_EQ(fake.counter, saved_counter);
         EXPECT_EQ(g_app.current_slot, 2);
         EXPECT_EQ(g_app.menu_open, 0);
       }},
      {"load the autosave", FE_CONFIRM_LOAD_SLOT, 0,
       [&] {
         g_app.current_slot = 1;
         fe_state_save_slot(0);
       },
       [&] {
         EXPECT_EQ(g_app.current_slot, 1);
         EXPECT_STREQ(g_app.toast.text, "Continued from autosave");
         EXPECT_EQ(g_app.menu_open, 0);
       }},
      {"delete slot 4", FE_CONFIRM_DELETE_SLOT, 4, [&] { fe_state_save_slot(4); },
       [&] {
         EXPECT_FALSE(exists(slot4));
         EXPECT_EQ(g_app.slots_dirty, 1);
       }},
      {"play the latest movie when there is none", FE_CONFIRM_PLAY_MOVIE, 99, [] {},
       [&] {
         EXPECT_STREQ(g_app.toast.text, "No recorded movies yet");
         EXPECT_EQ(top(), FE_SCREEN_PAUSED);
       }},
      {"play movie with another argument", FE_CONFIRM_PLAY_MOVIE, 5, [] { fe_toast("before"); },
       [&] { EXPECT_STREQ(g_app.toast.text, "before"); }},
      {"reset settings", FE_CONFIRM_RESET_SETTINGS, 0,
       [&] {
         g_app.settings.volume = 5;
         g_app.current_slot = 7;
         g_app.bindings[0].key = 5;
         g_app.hotkey_bindings[FE_HOTKEY_MENU].key = 6;
         g_app.settings.rewind = 1;
         fe_rewind_reset();
       },
       [&] {
         // Rewind is off by default: the running game's history goes with the switch.
         EXPECT_EQ(g_app.settings.rewind, 0);
         EXPECT_EQ(g_app.rewind_ring.entries, nullptr);
         EXPECT_EQ(g_app.settings.volume, 80);
         EXPECT_EQ(g_app.current_slot, 7);
         EXPECT_EQ(g_app.rom_path, rom);
         EXPECT_EQ(g_app.bindings[0].key, fake_adapter.inputs[0].key);
         EXPECT_EQ(g_app.hotkey_bindings[FE_HOTKEY_MENU].key, SDL_SCANCODE_ESCAPE);
         EXPECT_EQ(g_app.lut_dirty, 1);
         EXPECT_STREQ(g_app.toast.text, "All settings restored");
         EXPECT_NE(read_text(g_app.settings_path).find("volume = 80"), std::string::npos);
       }},
      {"reset controls", FE_CONFIRM_RESET_CONTROLS, 0,
       [&] {
         g_app.bindings[1].controller = 7;
         g_app.settings.deadzone = 10;
         g_app.settings.menu_combo = 1;
         g_app.settings.controller[1] = 3;
       },
       [&] {
         EXPECT_EQ(g_app.bindings[1].controller, fake_adapter.inputs[1].button);
         EXPECT_EQ(g_app.settings.deadzone, 30);
         EXPECT_EQ(g_app.settings.menu_combo, 0);
         EXPECT_EQ(g_app.settings.controller[1], 3);
         EXPECT_STREQ(g_app.toast.text, "Default controls restored");
       }},
  };
  ASSERT_TRUE(start());
  fe_slot_path(0, autosave, sizeof autosave);
  fe_slot_path(4, slot4, sizeof slot4);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (!g_app.running) fe_game_start();
    g_app.quit = 0;
    std::remove(autosave);
    fe_run_frame();
    r.setup();
    fe_menu_open(FE_SCREEN_PAUSED);
    fe_confirm(r.action, r.argument, "Sure?");
    pass();
    press(KEY_LEFT);
    press(KEY_RETURN);
    r.check();
  }
}

// The player's progress is lost when the automatic save of an exit, of a return to the Main Menu
// or of a ROM switch fails: a message box alone says why (no notice beside it), and the program
// waits for the player to close it before it ends, shows the Main Menu or tells that the new ROM
// set is ready; the program's exit status says so, and the reason reaches the error stream and
// the log, with the whole path, on a line of its own.
TEST_F(DialogTest, AFailedAutomaticSaveIsShownAndMakesTheExitStatusOne) {
  struct way {
    int action;
    bool window_closed;  // the window is closed while the message waits
    bool quits;
  } ways[] = {
      {FE_CONFIRM_EXIT, false, true},
      {FE_CONFIRM_EXIT, true, true},
      {FE_CONFIRM_MAIN_MENU, false, false},
      {FE_CONFIRM_SWITCH_ROM, false, false},
  };
  for (const way& w : ways) {
    SCOPED_TRACE(std::to_string(w.action) + (w.window_closed ? ", window closed" : ""));
    ASSERT_TRUE(start());
    g_app.settings.autosave_exit = g_app.settings.autosave_menu = 1;
    char autosave[FE_PATH_SIZE];
    fe_slot_path(0, autosave, sizeof autosave);
    ASSERT_TRUE(fe_mkdir_p(autosave));  // a folder in the file's place: the save cannot write it
    fake_write_rom(path("other.zip"), "v2");
    std::snprintf(g_app.pending_rom, sizeof g_app.pending_rom, "%s", path("other.zip").c_str());
    fe_run_frame();
    fe_menu_open(FE_SCREEN_PAUSED);
    fe_confirm(w.action, 0, "Sure?");
    pass();
    testing::internal::CaptureStderr();
    press(KEY_LEFT);
    press(KEY_RETURN);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string reason = "cannot write " + std::string(autosave) + ": not a regular file";
    EXPECT_EQ(g_app.running, 0);
    EXPECT_NE(err.find("] " + reason + "\n"), std::string::npos) << err;
    EXPECT_TRUE(log_has(log(), reason));
    EXPECT_EQ(err.find("Save failed"), std::string::npos) << err;
    EXPECT_STREQ(g_app.toast.text, "");
    // The message waits for the player; the program has not ended meanwhile.
    ASSERT_EQ(top(), FE_SCREEN_MESSAGE);
    EXPECT_STREQ(g_app.message.title, "Autosave failed");
    EXPECT_EQ(std::string(g_app.message.text),
              reason + "\n\nProgress since your last save is lost.");
    pass();
    EXPECT_TRUE(drew("Autosave failed"));
    EXPECT_EQ(g_app.quit, 0);
    if (w.window_closed) {
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
      pass();
      EXPECT_EQ(g_app.quit, 1);  // at once: nobody waits for the message
    } else {
      press(KEY_RETURN);
      EXPECT_EQ(g_app.quit, w.quits ? 1 : 0);
      if (!w.quits) {
        EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
        EXPECT_EQ(g_app.screens.depth, 1);
      }
    }
    // The switch has gone on: its set is loaded, told once the message is closed.
    const bool switched = w.action == FE_CONFIRM_SWITCH_ROM;
    EXPECT_EQ(g_app.rom_path, switched ? path("other.zip") : path("fakegame.zip"));
    EXPECT_STREQ(g_app.toast.text, switched ? "ROM ready: other.zip" : "");
    g_app.quit = 1;
    EXPECT_EQ(fe_shutdown(), 1);
    started = false;
    rmdir(autosave);
  }
}

// A quit whose automatic save succeeds ends at once, with no message to wait for.
TEST_F(DialogTest, AnExitWhoseAutomaticSaveSucceedsEndsAtOnce) {
  ASSERT_TRUE(start());
  g_app.settings.autosave_exit = 1;
  fe_run_frame();
  fe_menu_open(FE_SCREEN_PAUSED);
  fe_confirm(FE_CONFIRM_EXIT, 0, "Sure?");
  pass();
  press(KEY_LEFT);
  press(KEY_RETURN);
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_NE(top(), FE_SCREEN_MESSAGE);
  EXPECT_EQ(fe_shutdown(), 0);
  started = false;
}

TEST_F(DialogTest, ConfirmedRomSwitchLoadsThePendingArchive) {
  // The message box's text is free for any message meanwhile: the switch reads its own field.
  ASSERT_TRUE(start());
  fake_write_rom(path("other.zip"), "v2");
  fe_menu_open(FE_SCREEN_ROM_SELECTION);
  fe_rom_switch(path("other.zip").c_str());
  ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
  pass();
  press(KEY_LEFT);
  fe_message_box("Meanwhile", "%s", path("fakegame.zip").c_str());
  pass();
  press(KEY_RETURN);  // closes the message box
  ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
  press(KEY_RETURN);  // Yes
  EXPECT_EQ(g_app.rom_path, path("other.zip"));
  EXPECT_STREQ(g_app.toast.text, "ROM ready: other.zip");
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.screens.depth, 1);
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
}

TEST_F(DialogTest, FullStackTakesNoDialogButKeepsTheTexts) {
  ASSERT_TRUE(start());
  fe_menu_open(FE_SCREEN_PAUSED);
  for (int i = 1; i < FE_STACK_MAX; ++i) fe_screen_push(FE_SCREEN_DISPLAY);
  ASSERT_EQ(g_app.screens.depth, FE_STACK_MAX);
  fe_confirm(FE_CONFIRM_EXIT, 3, "Question %d", 1);
  fe_message_box("Title", "Text %d", 2);
  EXPECT_EQ(g_app.screens.depth, FE_STACK_MAX);
  EXPECT_EQ(g_app.screens.screens[FE_STACK_MAX - 1], FE_SCREEN_DISPLAY);
  EXPECT_STREQ(g_app.confirm.question, "Question 1");
  EXPECT_EQ(g_app.confirm.argument, 3);
  EXPECT_STREQ(g_app.message.text, "Text 2");
  EXPECT_TRUE(log_has(log(), "Title: Text 2"));
}

TEST_F(DialogTest, MessageBoxLineBreaking) {
  std::string folders = "/home/someone";
  for (int i = 0; folders.size() < 300; ++i) folders += "/folder-number-" + std::to_string(i);
  std::string dots;
  // U+00B7, two bytes and narrow: 199 bytes of them would fit on one line and end inside one.
  for (int i = 0; i < 150; ++i) dots += "\xC2\xB7";
  std::string words;
  for (int i = 0; words.size() < 400; ++i) words += (i ? " word" : "word") + std::to_string(i);
  struct row {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // empty: checked by the rules below
  } rows[] = {
      {"an empty line", "word\n\nother", {"word", "other"}},
      {"300 characters without a space", std::string(300, 'x'), {}},
      {"a long folder chain", folders, {}},
      {"two-byte characters without a space", dots, {}},
      {"words", words, {}},
  };
  ASSERT_TRUE(start({"--window", "1280x720"}));
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fe_message_box("Title", "%s", r.text.c_str());
    pass();
    const ui_trace_entry* title = text_entry("Title");
    ASSERT_NE(title, nullptr);
    std::vector<drawn_line> lines;
    bool in_box = false;
    for (const ui_trace_entry& e : entries()) {
      if (e.kind != ui_trace_entry::TEXT) continue;
      if (std::string(e.text) == "Press Enter / A to continue") break;
      if (in_box) lines.push_back({e.text, e.y});
      if (std::string(e.text) == "Title") in_box = true;
    }
    ASSERT_FALSE(lines.empty());
    int first_y = title->y - pct(28) + pct(84);
    EXPECT_EQ(lines[0].y, first_y);
    int limit = pct(900) - pct(72), size = pct(20);
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string& l = lines[i].text;
      // A line broken at a space leaves the space behind: the next line starts with a word.
      if (r.text == words && i > 0) {
        EXPECT_NE(l[0], ' ') << "line " << i;
        joined += ' ';
      }
      joined += l;
      EXPECT_LE(l.size(), 199u);
      EXPECT_LE(ui_text_width(l.c_str(), size), limit) << l;
      EXPECT_NE(static_cast<unsigned char>(l[0]) & 0xC0, 0x80)
          << "line " << i << " starts inside a character";
      if (r.text == folders && i > 0) {
        EXPECT_EQ(l[0], '/') << "line " << i;
      }
      std::size_t step = r.text == dots ? 2 : 1;
      if (r.lines.empty() && i + 1 < lines.size() && r.text != folders && r.text != words &&
          l.size() + step <= 199) {
        // Nothing more of the text would have fitted.
        std::string longer = l + lines[i + 1].text.substr(0, step);
        EXPECT_GT(ui_text_width(longer.c_str(), size), limit) << "line " << i;
      }
    }
    if (r.lines.empty()) {
      EXPECT_GT(lines.size(), 1u);
      EXPECT_EQ(joined, r.text);
      for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].y, first_y + static_cast<int>(i) * pct(28));
    } else {
      ASSERT_EQ(lines.size(), r.lines.size());
      EXPECT_EQ(lines[0].text, r.lines[0]);
      EXPECT_EQ(lines[1].text, r.lines[1]);
      EXPECT_EQ(lines[1].y, first_y + pct(28) + pct(14));
    }
    press(KEY_RETURN);
  }
}

// In the smallest window every dialog text keeps inside its box, and a question longer than
// the box is broken into lines as the message box breaks its text: a long file name shortened in
// its middle on the last line that has room.
TEST_F(DialogTest, DialogTextsKeepInsideTheirBoxes) {
  const std::string name =
      "/home/player/Arcade collections/2024 verified sets/" + std::string(60, 'g') + ".zip";
  const std::string questions[] = {
      "Restart the game? Unsaved progress will be lost.",
      "Switch to " + std::string(40, 'g') + ".zip? The current game will end.",
      "Switch to " + name + "? The current game will end.",
  };
  for (const char* size : {"1280x720", "320x240"}) {
    ASSERT_TRUE(start({"--window", size}));
    pass();
    int W = g_app.output_w;
    for (const std::string& q : questions) {
      SCOPED_TRACE(std::string(size) + " " + q.substr(0, 30));
      fe_menu_open(FE_SCREEN_PAUSED);
      fe_confirm(FE_CONFIRM_SWITCH_ROM, 0, "%s", q.c_str());
      pass();
      int bw = std::min(pct(760), W - 2 * pct(16)), left = (W - bw) / 2;
      const ui_trace_entry* yes = text_entry("Yes");
      ASSERT_NE(yes, nullptr);
      std::string joined;
      int lines = 0, last_y = -1;
      for (const ui_trace_entry& e : entries()) {
        if (e.kind != ui_trace_entry::TEXT || e.colour != 0xfff0eae8) continue;
        int w = ui_text_width(e.text, e.size);
        EXPECT_EQ(e.x, W / 2);
        EXPECT_GE(e.x - w / 2, left + pct(36) - 1) << e.text;
        EXPECT_LE(e.x - w / 2 + w, left + bw - pct(36) + 1) << e.text;
        EXPECT_GT(e.y, last_y);
        EXPECT_LT(e.y + ui_line_height(e.size), yes->y) << "over the buttons: " << e.text;
        last_y = e.y;
        joined += (lines++ ? " " : "") + std::string(e.text);
      }
      ASSERT_GE(lines, 1);
      // Lines break at spaces (which they drop), before slashes and, in a word too long for a
      // line, anywhere.
      auto letters = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
        return t;
      };
      if (joined.find("...") == std::string::npos)
        EXPECT_EQ(letters(joined), letters(q));
      else
        EXPECT_EQ(joined.substr(joined.size() - 9), "game end.") << joined;
      EXPECT_EQ(joined.rfind(q.substr(0, 6), 0), 0u) << joined;
      press(KEY_ESCAPE);
    }
    // The second question needs two lines at the larger size already.
    fe_menu_open(FE_SCREEN_PAUSED);
    fe_confirm(FE_CONFIRM_SWITCH_ROM, 0, "%s", questions[1].c_str());
    pass();
    int lines = 0;
    for (const ui_trace_entry& e : entries())
      if (e.kind == ui_trace_entry::TEXT && e.colour == 0xfff0eae8) ++lines;
    EXPECT_GE(lines, 2);
    press(KEY_ESCAPE);

    // The message box's lines and footer.
    fe_message_box("ROM not usable", "Cannot open %s: the archive lacks gl1.u12", name.c_str());
    pass();
    int mw = std::min(pct(900), W - 2 * pct(16)), mleft = (W - mw) / 2;
    for (const ui_trace_entry& e : entries()) {
      if (e.kind != ui_trace_entry::TEXT) continue;
      if (e.colour != 0xffded6d2 && e.colour != 0xfffaf6f4 && e.colour != 0xffa0928c) continue;
      int w = ui_text_width(e.text, e.size);
      int x = e.align == 2 ? e.x - w : e.x;
      EXPECT_GE(x, mleft) << e.text;
      EXPECT_LE(x + w, mleft + mw) << e.text;
    }
    press(KEY_RETURN);
    g_app.quit = 1;
    fe_shutdown();
    started = false;
  }
}

TEST_F(DialogTest, MessageBoxClosesBackToWhereItWasOpened) {
  struct row {
    const char* name;
    bool running, over_paused;
    char input;  // E Enter, X Escape, c a click anywhere
    int top;     // -1: the menu closed
  } rows[] = {
      {"game running, Enter", true, false, 'E', -1},
      {"game running, click", true, false, 'c', -1},
      {"no game, Escape", false, false, 'X', FE_SCREEN_MAIN_MENU},
      {"over Paused, Enter", true, true, 'E', FE_SCREEN_PAUSED},
  };
  ASSERT_TRUE(start());
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.running && !g_app.running) fe_game_start();
    if (!r.running) g_app.running = 0;
    if (r.over_paused)
      fe_menu_open(FE_SCREEN_PAUSED);
    else
      fe_menu_close();
    fe_message_box("Cannot load state", "Slot 4 could not be loaded.");
    ASSERT_EQ(top(), FE_SCREEN_MESSAGE);
    pass();
    EXPECT_TRUE(drew("Cannot load state"));
    EXPECT_TRUE(drew("Slot 4 could not be loaded."));
    EXPECT_TRUE(drew("Press Enter / A to continue"));
    if (r.input == 'c')
      push_click(3, 3);
    else
      push_key(r.input == 'E' ? KEY_RETURN : KEY_ESCAPE);
    pass();
    EXPECT_EQ(top(), r.top);
    if (r.top >= 0) {
      EXPECT_EQ(g_app.screens.depth, 1);
    }
  }
}
