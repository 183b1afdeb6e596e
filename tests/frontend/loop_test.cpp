/*
 * Checks the main loop: pacing arithmetic, when display sync applies, sleep lengths, how many
 * frames one pass runs, and the frame limit. It also checks hotkeys, menu input built from SDL
 * events, quit, focus, controller and drop events, rewind, the profiling line, the FPS window and
 * the expansion of 16-bit pictures. The fixture's pass_after advances the fake clock by the given
 * milliseconds and runs one loop pass. push_key and push_button queue events that the next pass
 * handles.
 */
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/loop.h"
#include "frontend/picture.h"
#include "frontend/screens.h"
#include "frontend/startup.h"
#include "frontend/state.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/play_fixture.h"

namespace {

// About 16.896 ms per frame.
constexpr double GAME_PERIOD = 1000.0 / 59.18560606060606;

using LoopTest = PlayTest;

}  // namespace

// Time owed is the two amounts added and capped at four periods. For 0 and 100 the cap applies: 4
// × 16.896 = 67.584. For 3 and 5 the sum is 8, under the cap. For 60 and 60 the sum of 120 is
// capped too.
TEST(LoopRules, ExactPacingOwesAtMostFourPeriods) {
  EXPECT_NEAR(fe_pacing_owed(0, 100, GAME_PERIOD), 67.584, 1e-9);
  EXPECT_NEAR(fe_pacing_owed(3, 5, GAME_PERIOD), 8, 1e-12);
  EXPECT_NEAR(fe_pacing_owed(60, 60, GAME_PERIOD), 4 * GAME_PERIOD, 1e-12);
}

// Display sync applies only when pacing is 1, the present waits, and the refresh rate is 59 to 61
// Hz.
TEST(LoopRules, DisplaySyncNeedsAWaitingPresentAtAbout60Hz) {
  struct row {
    int pacing;
    bool waits;
    int hz;
    bool applies;
  } rows[] = {
      {1, true, 60, true},   {1, true, 59, true},  {1, true, 61, true},
      {1, true, 75, false},  {1, true, 58, false}, {1, true, 0, false},
      {1, false, 60, false}, {0, true, 60, false}, {7, true, 60, false},
  };
  for (const row& r : rows)
    EXPECT_EQ(fe_display_sync_applies(r.pacing, r.waits, r.hz), r.applies)
        << r.pacing << " " << r.waits << " " << r.hz;
}

// With a running game, no menu and a waiting present, the loop doesn't sleep. A menu or no game
// gives 8 ms. Otherwise the sleep is period − owed − 1, truncated: 16.896 − 0 − 1 = 15.896 gives
// 15.
TEST(LoopRules, SleepAfterAPass) {
  struct row {
    bool running, menu, waits;
    double owed;
    int ms;
  } rows[] = {
      {true, false, true, 0, 0},   // the present paces the loop
      {true, true, true, 0, 8},    // a menu is open
      {false, false, true, 0, 8},  // no game
      {false, false, false, 0, 8},
      {true, false, false, 0, 15},    // the rest of the period less 1 ms, truncated
      {true, false, false, 14, 1},    // 1.896 ms
      {true, false, false, 15.5, 0},  // 0.396 ms: no sleep
  };
  for (const row& r : rows)
    EXPECT_EQ(fe_sleep_ms(r.running, r.menu, r.waits, GAME_PERIOD, r.owed), r.ms)
        << r.running << r.menu << r.waits << " " << r.owed;
}

// At 60 Hz the period is 16.667 ms. Two passes of 8.334 ms add to 16.668, enough for one frame.
// 100 ms is capped at 66.67, so four frames and nothing left over. 3 periods + 1 ms runs three
// frames, for eight in all.
TEST_F(LoopTest, ExactPacingRunsAtMostFourFramesAPass) {
  ASSERT_TRUE(start());
  double period = 1000.0 / 60.0;  // the fake game's rate
  pass_after(8.334);
  EXPECT_EQ(g_app.total_frames, 0u);
  pass_after(8.334);
  EXPECT_EQ(g_app.total_frames, 1u);
  pass_after(100);  // a stall: capped at four periods, all run now
  EXPECT_EQ(g_app.total_frames, 5u);
  EXPECT_NEAR(g_app.pacing_acc_ms, 0, 1e-6);
  pass_after(3 * period + 1);
  EXPECT_EQ(g_app.total_frames, 8u);
}

// Six frames: the first pass runs the capped four, the second only the two left, then sets quit;
// fake.counter counts frames the game really ran.
TEST_F(LoopTest, FramesLimitStopsAtExactlyItsCount) {
  ASSERT_TRUE(start({"--no-menu", "--frames", "6"}));
  pass_after(100);
  EXPECT_EQ(g_app.total_frames, 4u);
  EXPECT_EQ(g_app.quit, 0);
  pass_after(100);
  EXPECT_EQ(g_app.total_frames, 6u);
  EXPECT_EQ(fake.counter, 6u);
  EXPECT_EQ(g_app.quit, 1);
}

TEST_F(LoopTest, PassesPauseThroughTheInjectedSleep) {
  ASSERT_TRUE(start({"--no-menu", "--frames", "3"}));
  // The vector is static so the captureless lambda given to g_app.sleep can reach it.
  static std::vector<std::uint32_t> pauses;
  pauses.clear();
  g_app.sleep = [](std::uint32_t ms) { pauses.push_back(ms); };
  fe_menu_open(FE_SCREEN_PAUSED);
  pass_after(0);  // the menu idles
  ASSERT_EQ(pauses, std::vector<std::uint32_t>{8});
  fe_menu_close();
  pass_after(100);  // four frames owed, three run: the bounded run ends without a pause
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_EQ(pauses.size(), 1u);
}

TEST_F(LoopTest, SoftwareRendererNeverPacesThePresent) {
  ASSERT_TRUE(start());
  ASSERT_EQ(g_app.settings.vsync, 1);
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(g_app.renderer, &info), 0);
  EXPECT_TRUE(info.flags & SDL_RENDERER_SOFTWARE);
  // The software renderer may claim vsync, but nothing waits: the loop paces itself.
  EXPECT_FALSE(fe_present_waits());
  g_app.settings.pacing = 1;
  pass_after(0);
  EXPECT_EQ(g_app.total_frames, 0u);  // display sync would have run one
}

// Slots run 1 to 10 and wrap both ways: F6 from 1 gives 10, F7 from 10 gives 1. Each change shows
// a toast.
TEST_F(LoopTest, SlotHotkeysWrap) {
  ASSERT_TRUE(start());
  g_app.current_slot = 1;
  push_key(SDL_SCANCODE_F6);
  pass_after(0);
  EXPECT_EQ(g_app.current_slot, 10);
  EXPECT_STREQ(g_app.toast.text, "Slot 10");
  push_key(SDL_SCANCODE_F7);
  pass_after(0);
  EXPECT_EQ(g_app.current_slot, 1);
  EXPECT_STREQ(g_app.toast.text, "Slot 1");
  push_key(SDL_SCANCODE_F7, true);  // a repeat is no press
  pass_after(0);
  EXPECT_EQ(g_app.current_slot, 1);
}

// With the save-state feature off, F5 writes no slot file and shows no toast.
TEST_F(LoopTest, QuickSaveAndLoadFollowTheFeature) {
  ASSERT_TRUE(start());
  char slot[FE_PATH_SIZE];
  fe_slot_path(1, slot, sizeof slot);
  g_app.feature_on[FE_FEATURE_SAVE_STATES] = 0;
  g_app.toast.text[0] = '\0';
  push_key(SDL_SCANCODE_F5);
  pass_after(0);
  EXPECT_FALSE(exists(slot));
  EXPECT_STREQ(g_app.toast.text, "");
  g_app.feature_on[FE_FEATURE_SAVE_STATES] = 1;
  push_key(SDL_SCANCODE_F5);
  pass_after(0);
  EXPECT_TRUE(exists(slot));
  EXPECT_STREQ(g_app.toast.text, "Saved to slot 1");
}

// Escape opens the Paused screen even after the menu hotkey is rebound to Q, and Q opens it too.
TEST_F(LoopTest, EscapeOpensTheMenuWhateverTheMenuHotkey) {
  ASSERT_TRUE(start());
  g_app.hotkey_bindings[FE_HOTKEY_MENU].key = SDL_SCANCODE_Q;
  push_key(SDL_SCANCODE_ESCAPE);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.depth, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_PAUSED);
  fe_menu_close();
  push_key(SDL_SCANCODE_Q);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
}

// While paused, no frames run however much time passes. Pausing also releases inputs, which zeroes
// the pulse set beforehand.
TEST_F(LoopTest, PauseHoldsTheGameAndReleasesInputs) {
  ASSERT_TRUE(start());
  pass_after(20);
  std::uint64_t frames = g_app.total_frames;
  g_app.input_state.pulse[2] = 3;
  push_key(SDL_SCANCODE_P);  // the pause hotkey's alternate key
  pass_after(100);
  EXPECT_EQ(g_app.paused, 1);
  EXPECT_EQ(g_app.total_frames, frames);
  EXPECT_EQ(g_app.input_state.pulse[2], 0);
  push_key(SDL_SCANCODE_P);
  pass_after(20);
  EXPECT_EQ(g_app.paused, 0);
  EXPECT_GT(g_app.total_frames, frames);
}

// Alt+Return, with either Alt and even as a repeat, toggles full screen but leaves settings.ini as
// it was.
TEST_F(LoopTest, AltReturnTogglesOnEveryRepeatWithoutSaving) {
  ASSERT_TRUE(start());
  std::string before = read_text(pref() + "settings.ini");
  push_key(SDL_SCANCODE_RETURN, false, KMOD_LALT);
  pass_after(0);
  EXPECT_EQ(g_app.settings.fullscreen, 1);
  push_key(SDL_SCANCODE_RETURN, true, KMOD_RALT);
  pass_after(0);
  EXPECT_EQ(g_app.settings.fullscreen, 0);
  EXPECT_EQ(read_text(pref() + "settings.ini"), before);
  // The full-screen hotkey saves at once.
  push_key(SDL_SCANCODE_F11);
  pass_after(0);
  EXPECT_EQ(g_app.settings.fullscreen, 1);
  EXPECT_NE(read_text(pref() + "settings.ini").find("fullscreen = 1\n"), std::string::npos);
}

TEST_F(LoopTest, ToggleFpsFlipsTheGadget) {
  ASSERT_TRUE(start());
  push_key(SDL_SCANCODE_F10);
  pass_after(0);
  EXPECT_EQ(g_app.settings.gadgets[0].enabled, 1);
}

// Reset doesn't act at once: it stacks a confirm screen with the restart action on the Paused
// screen.
TEST_F(LoopTest, ResetAsksOverThePausedScreen) {
  ASSERT_TRUE(start());
  push_key(SDL_SCANCODE_F3);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
  ASSERT_EQ(g_app.screens.depth, 2);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_PAUSED);
  EXPECT_EQ(g_app.screens.screens[1], FE_SCREEN_CONFIRM);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_RESTART);
  EXPECT_STREQ(g_app.confirm.question, "Restart the game? Unsaved progress will be lost.");
}

// Enter, Space and keypad Enter accept, and Escape and Backspace go back, only on a first press.
// The page and arrow keys act on repeats too. Tab gives special 1, Delete special 2. On a
// controller, Y and X give special 1 and 2, and Start doesn't accept.
TEST_F(LoopTest, MenuInputFromKeysButtonsAndMouse) {
  // The Main Menu without a ROM set, kept on its grey first row: no key or button acts there, so
  // each pass's input stays as the events left it.
  std::remove(path("fakegame.zip").c_str());
  ASSERT_TRUE(start({}));
  ASSERT_EQ(g_app.menu_open, 1);
  ASSERT_EQ(g_app.rom_loaded, 0);
  auto first_row = [] { g_app.screens.selected[FE_SCREEN_MAIN_MENU] = 0; };
  struct row {
    int key;
    bool repeat;
    // A pointer to member picks which field of menu_input a row checks.
    std::int32_t fe_menu_input::*field;
    int value;
  } rows[] = {
      {SDL_SCANCODE_RETURN, false, &fe_menu_input::accept, 1},
      {SDL_SCANCODE_RETURN, true, &fe_menu_input::accept, 0},
      {SDL_SCANCODE_SPACE, false, &fe_menu_input::accept, 1},
      {SDL_SCANCODE_KP_ENTER, false, &fe_menu_input::accept, 1},
      {SDL_SCANCODE_ESCAPE, false, &fe_menu_input::back, 1},
      {SDL_SCANCODE_BACKSPACE, false, &fe_menu_input::back, 1},
      {SDL_SCANCODE_ESCAPE, true, &fe_menu_input::back, 0},
      {SDL_SCANCODE_TAB, false, &fe_menu_input::special, 1},
      {SDL_SCANCODE_DELETE, false, &fe_menu_input::special, 2},
      {SDL_SCANCODE_PAGEUP, true, &fe_menu_input::page_up, 1},
      {SDL_SCANCODE_PAGEDOWN, true, &fe_menu_input::page_down, 1},
      {SDL_SCANCODE_RIGHT, true, &fe_menu_input::right, 1},
      {SDL_SCANCODE_LEFT, false, &fe_menu_input::left, 1},
      {SDL_SCANCODE_DOWN, true, &fe_menu_input::down, 1},
      {SDL_SCANCODE_UP, false, &fe_menu_input::up, 1},
  };
  for (const row& r : rows) {
    first_row();
    push_key(r.key, r.repeat);
    pass_after(0);
    EXPECT_EQ(g_app.menu_input.*r.field, r.value) << "key " << r.key << " repeat " << r.repeat;
  }
  struct button_row {
    int button;
    std::int32_t fe_menu_input::*field;
    int value;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, &fe_menu_input::accept, 1},
      {SDL_CONTROLLER_BUTTON_B, &fe_menu_input::back, 1},
      {SDL_CONTROLLER_BUTTON_X, &fe_menu_input::special, 2},
      {SDL_CONTROLLER_BUTTON_Y, &fe_menu_input::special, 1},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, &fe_menu_input::page_up, 1},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &fe_menu_input::page_down, 1},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, &fe_menu_input::up, 1},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, &fe_menu_input::down, 1},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, &fe_menu_input::left, 1},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &fe_menu_input::right, 1},
      {SDL_CONTROLLER_BUTTON_START, &fe_menu_input::accept, 0},
  };
  for (const button_row& b : buttons) {
    first_row();
    push_button(b.button);
    pass_after(0);
    EXPECT_EQ(g_app.menu_input.*b.field, b.value) << "button " << b.button;
  }

  // The first motion only records the position. A later one sets mouse_moved. Wheel steps add
  // within a pass, -2 twice giving -4. A right click goes back rather than clicking.
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 20;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_EQ(g_app.menu_input.mouse_moved, 0);  // the first motion seen
  EXPECT_EQ(g_app.menu_input.mouse_x, 10);
  e.motion.x = 11;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_EQ(g_app.menu_input.mouse_moved, 1);
  EXPECT_EQ(g_app.menu_input.mouse_x, 11);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  SDL_PushEvent(&wheel);
  SDL_PushEvent(&wheel);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 5;
  click.button.y = 6;
  SDL_PushEvent(&click);
  pass_after(0);
  EXPECT_EQ(g_app.menu_input.wheel, -4);
  EXPECT_EQ(g_app.menu_input.back, 1);
  EXPECT_EQ(g_app.menu_input.click, 0);
  EXPECT_EQ(g_app.menu_input.mouse_y, 6);
  // Nothing is kept from one pass to the next.
  pass_after(0);
  EXPECT_EQ(g_app.menu_input.back, 0);
  EXPECT_EQ(g_app.menu_input.wheel, 0);

  // Wheel events at the ends of their range add up without overflowing, each way, and still
  // move the selection to the first or the last row.
  for (int y : {INT_MAX, INT_MIN}) {
    wheel.wheel.y = y;
    for (int i = 0; i < 3; ++i) SDL_PushEvent(&wheel);
    pass_after(0);
    EXPECT_EQ(g_app.menu_input.wheel > 0, y > 0);
    EXPECT_GE(g_app.menu_input.wheel, -(1 << 20));
    EXPECT_LE(g_app.menu_input.wheel, 1 << 20);
    EXPECT_EQ(g_app.screens.selected[fe_screen_current()], y > 0 ? 0 : g_app.layout.item_count - 1);
  }
}

// A quit event stops the game and writes the exit save to slot 0.
TEST_F(LoopTest, QuitStopsTheGameWithTheExitSave) {
  ASSERT_TRUE(start());
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  pass_after(0);
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_EQ(g_app.running, 0);
  char autosave[FE_PATH_SIZE];
  fe_slot_path(0, autosave, sizeof autosave);
  EXPECT_TRUE(exists(autosave));
}

// Losing focus zeroes the input word and opens the Paused screen.
TEST_F(LoopTest, FocusLossReleasesInputsAndPauses) {
  ASSERT_TRUE(start());
  g_app.input_state.word = 0x10;
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_EQ(g_app.input_state.word, 0u);
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_PAUSED);
}

TEST_F(LoopTest, FocusLossNeverPausesARunBoundedByFrames) {
  // Nobody is there to resume it: the run would never reach its count.
  ASSERT_TRUE(start({"--no-menu", "--frames", "600"}));
  ASSERT_EQ(g_app.settings.pause_on_focus_loss, 1);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.running, 1);
  std::uint64_t before = g_app.total_frames;
  pass_after(100);
  EXPECT_GT(g_app.total_frames, before);
}

// Adding or removing a controller shows a toast; the added case also releases inputs, zeroing the
// pulse.
TEST_F(LoopTest, ControllerEventsRescanAndTell) {
  ASSERT_TRUE(start());
  g_app.input_state.pulse[2] = 4;
  SDL_Event e{};
  e.type = SDL_CONTROLLERDEVICEADDED;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_STREQ(g_app.toast.text, "Controller connected");
  EXPECT_EQ(g_app.input_state.pulse[2], 0);
  e.type = SDL_CONTROLLERDEVICEREMOVED;
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_STREQ(g_app.toast.text, "Controller disconnected");
}

// A dropped archive while a game runs opens ROM selection with a confirm screen naming the file.
TEST_F(LoopTest, DroppedArchiveWhileRunningAsksAtRomSelection) {
  ASSERT_TRUE(start());
  fake_write_rom(path("other.zip"), "v2");
  SDL_Event e{};
  e.type = SDL_DROPFILE;
  // The name is allocated with SDL's allocator because the event's handler frees it.
  e.drop.file = SDL_strdup(path("other.zip").c_str());
  SDL_PushEvent(&e);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
  ASSERT_EQ(g_app.screens.depth, 2);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_ROM_SELECTION);
  EXPECT_EQ(g_app.screens.screens[1], FE_SCREEN_CONFIRM);
  EXPECT_STREQ(g_app.confirm.question, "Switch to other.zip? The current game will end.");
}

TEST_F(LoopTest, DroppedTextIsReleased) {
  ASSERT_TRUE(start());
  // SDL hands over the dropped text; whoever takes the event frees it, menu open or not.
  for (int menu : {0, 1}) {
    g_app.menu_open = menu;
    SDL_Event e{};
    e.type = SDL_DROPTEXT;
    e.drop.file = SDL_strdup("dropped words");
    // SDL_GetNumAllocations counts SDL's live allocations, so one fewer after handling shows the
    // string was freed.
    int held = SDL_GetNumAllocations();
    fe_handle_event(e);
    EXPECT_EQ(SDL_GetNumAllocations(), held - 1) << "menu open " << menu;
  }
}

// A snapshot is taken every fourth frame, so twelve frames keep three. Each step with Backspace
// held restores the newest and drops it: 12, then 8. The oldest stays, so further steps hold the
// game at 8. Releasing runs 100 ms, capped at four frames, giving 16.
TEST_F(LoopTest, RewindStepsBackAndHoldsAtTheOldestSnapshot) {
  ASSERT_TRUE(start());
  g_app.settings.rewind = 1;
  fe_rewind_reset();
  for (int i = 0; i < 12; ++i) fe_run_frame();
  ASSERT_EQ(g_app.rewind_ring.count, 3);  // frames 4, 8 and 12
  key_state held;
  held.hold(SDL_SCANCODE_BACKSPACE);
  fe_game_step(held.keys, 100);
  EXPECT_EQ(g_app.rewind_ring.rewinding, 1);
  EXPECT_EQ(g_app.rewind_ring.count, 2);
  EXPECT_EQ(fake.counter, 12u);  // the newest snapshot is where the game was
  fe_game_step(held.keys, 100);
  EXPECT_EQ(fake.counter, 8u);
  EXPECT_EQ(g_app.rewind_ring.count, 1);
  // The oldest is never consumed: holding on keeps the game still.
  fe_game_step(held.keys, 100);
  EXPECT_EQ(fake.counter, 8u);
  EXPECT_EQ(g_app.rewind_ring.count, 1);
  EXPECT_EQ(g_app.total_frames, 12u);
  EXPECT_EQ(g_app.pacing_acc_ms, 0);
  key_state none;
  fe_game_step(none.keys, 100);
  EXPECT_EQ(g_app.rewind_ring.rewinding, 0);
  EXPECT_EQ(g_app.total_frames, 16u);
}

// With rewind off there is no ring, so a held Backspace changes nothing: 20 ms runs one frame.
TEST_F(LoopTest, RewindWithoutAHistoryRunsTheGame) {
  ASSERT_TRUE(start());
  ASSERT_EQ(g_app.rewind_ring.entries, nullptr);  // the rewind setting is off by default
  key_state held;
  held.hold(SDL_SCANCODE_BACKSPACE);
  fe_game_step(held.keys, 20);
  EXPECT_EQ(g_app.rewind_ring.rewinding, 0);
  EXPECT_EQ(g_app.total_frames, 1u);
}

TEST_F(LoopTest, GameStartedFromAStateFileGetsARewindHistory) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 8; ++i) fe_run_frame();
  std::uint64_t length = 0;
  std::uint8_t* container = fe_state_build(&length);
  ASSERT_NE(container, nullptr);
  std::vector<std::uint8_t> saved(container, container + length);
  std::free(container);
  // The first run is shut down and the fixture rebuilt by hand, so the second start reads fresh
  // files: the ROM, settings turning rewind on, and the saved state.
  g_app.quit = 1;
  fe_shutdown();
  started = false;
  FrontendTest::TearDown();
  FrontendTest::SetUp();
  fake_write_rom(path("fakegame.zip"));
  std::filesystem::create_directories(pref());
  write_text(pref() + "settings.ini", "[ui]\nrewind = 1\n");
  write_bytes(path("resume.fest"), saved);

  ASSERT_TRUE(start({"--state", path("resume.fest")}));
  ASSERT_EQ(g_app.running, 1);
  ASSERT_EQ(g_app.settings.rewind, 1);
  pass_after(100);
  EXPECT_NE(g_app.rewind_ring.entries, nullptr);
  // The run from the state gets a ring of its own: 100 ms runs four frames, whose fourth takes the
  // one snapshot.
  EXPECT_EQ(g_app.rewind_ring.count, 1);  // frame 4 of the run
}

// With FE_PROFILE set, the 120th pass logs a line starting "profile: loop " and zeroes the pass
// count and timing sums.
TEST_F(LoopTest, TimingLineEvery120Presents) {
  ASSERT_TRUE(start({}));
  setenv("FE_PROFILE", "1", 1);
  for (int i = 0; i < 119; ++i) fe_loop_pass();
  EXPECT_EQ(g_app.prof_passes, 119);
  fe_loop_pass();
  EXPECT_EQ(g_app.prof_passes, 0);
  EXPECT_EQ(g_app.prof_draw_ms, 0);
  bool logged = false;
  for (const std::string& l : log_lines(log())) logged |= l.rfind("profile: loop ", 0) == 0;
  EXPECT_TRUE(logged);
  unsetenv("FE_PROFILE");
}

// Thirty passes of 16.67 ms run thirty frames in 500 ms. The 500 ms pass is capped at four frames,
// so 34 frames close a one-second window: an FPS near 34.
TEST_F(LoopTest, FpsOverAWindowOfOneSecond) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 30; ++i) pass_after(1000.0 / 60.0);  // 500 ms
  pass_after(500);  // four more frames, then the window closes
  EXPECT_EQ(g_app.fps_window_frames, 0u);
  EXPECT_GT(g_app.fps_value, 30.0);
  EXPECT_LT(g_app.fps_value, 36.0);
}

namespace {
// render16 copies this whole array into the frontend's 16-bit buffer.
std::uint16_t sixteen_bit_pixels[64 * 48];
void render16(std::uint16_t* pixels) {
  std::memcpy(pixels, sixteen_bit_pixels, sizeof sixteen_bit_pixels);
}
}  // namespace

// Each 5-bit channel c becomes c << 3 | c >> 2, with red at bits 10 to 14 and the top bit ignored.
// 1 gives 8 (0x0421 → 0x080808) and 16 gives 132 (0x4210 → 0x848484). Clearing render makes the
// fetch use render16.
TEST_F(LoopTest, PictureFromTheSixteenBitEntryIsExpanded) {
  ASSERT_TRUE(start());
  g_app.desc_copy.render = nullptr;
  g_app.desc_copy.render16 = render16;
  const std::uint16_t in[] = {0x7FFF, 0xFFFF, 0x0000, 0x0421, 0x7C00, 0x03E0, 0x001F, 0x4210};
  const std::uint32_t out[] = {0xFFFFFF, 0xFFFFFF, 0x000000, 0x080808,
                               0xFF0000, 0x00FF00, 0x0000FF, 0x848484};
  for (int i = 0; i < 8; ++i) sixteen_bit_pixels[i] = in[i];
  fe_picture_fetch();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g_app.frame32[i], out[i]) << i;
}

// Without FE_PROFILE the sums still clear every 120 passes, but no line is logged.
TEST_F(LoopTest, TimingSumsClearEvery120PresentsWithoutALine) {
  ASSERT_TRUE(start({}));
  for (int i = 0; i < 120; ++i) fe_loop_pass();
  EXPECT_EQ(g_app.prof_passes, 0);
  EXPECT_EQ(g_app.prof_interval_ms, 0);
  for (const std::string& l : log_lines(log()))
    EXPECT_EQ(l.rfind("profile: loop ", 0), std::string::npos) << l;
}
