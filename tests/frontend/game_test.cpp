/*
 * Tests of game start and stop, the in-game menu and the screen stack, all on the fake adapter.
 * GameTest builds on use_fake_app, adds a 64×48 frame of 32-bit pixels and a DIP switch value, and
 * writes the fake ROM set into the temporary folder. Tests that need a running game load that set
 * with fe_rom_load before fe_game_start. The fake's fields (resets, counter, dips, inputs) show
 * what start and stop did to the machine.
 */
#include <cstdlib>
#include <string>

#include "frontend/game.h"
#include "frontend/files.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/state.h"
#include "tests/frontend/frontend_test.h"

namespace {

class GameTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    use_fake_app();
    g_app.frame32 = static_cast<std::uint32_t*>(std::calloc(64 * 48, 4));
    // A value the start test later finds in fake.dips, which shows that start hands
    // settings.dsw[0] to the machine.
    g_app.settings.dsw[0] = 0xFF6F;
    fake_write_rom(path("fakegame.zip"));
  }
  void TearDown() override {
    // This is freed before the base TearDown zeroes g_app, which would otherwise lose the pointer.
    std::free(g_app.frame32);
    g_app.frame32 = nullptr;
    FrontendTest::TearDown();
  }
  std::string autosave() {
    char p[FE_PATH_SIZE];
    // Slot 0 holds the automatic save; StopWithAutosave loads it back through
    // fe_state_load_slot(0).
    fe_slot_path(0, p, sizeof p);
    return p;
  }
};

}  // namespace

TEST_F(GameTest, StartingWithoutASetChangesNothing) {
  // No ROM set is loaded here, so start must leave running, resets and the toast as they were.
  fe_game_start();
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(fake.resets, 0);
  EXPECT_STREQ(g_app.toast.text, "");
}

TEST_F(GameTest, StartResetsTheMachineAndEverythingAroundIt) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  // Every field is set to a nonzero value first, so the checks below show that start clears each
  // one.
  g_app.paused = 1;
  g_app.total_frames = 50;
  g_app.pacing_acc_ms = 9;
  g_app.input_state.pulse[2] = 3;
  fake.inputs = 0xFF;
  fake.counter = 12;
  fe_game_start();
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.paused, 0);
  EXPECT_EQ(g_app.total_frames, 0u);
  EXPECT_EQ(g_app.pacing_acc_ms, 0);
  EXPECT_EQ(fake.counter, 0u);
  EXPECT_EQ(fake.dips, 0xFF6F);
  EXPECT_EQ(fake.inputs, 0u);
  EXPECT_EQ(g_app.input_state.pulse[2], 0);
  EXPECT_EQ(g_app.input_state.prev[0], 1);
  EXPECT_EQ(g_app.input_state.ignore_until_released, 1);
  EXPECT_EQ(g_app.menu_open, 0);
}

TEST_F(GameTest, StartingWhileRecordingClosesTheMovieFirst) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  // A real open file, so that closing the recording on start has something to write.
  g_app.movie.recording = std::fopen(path("m.femv").c_str(), "wb");
  std::snprintf(g_app.status_line, sizeof g_app.status_line, "REC m.femv");
  fe_game_start();
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_STREQ(g_app.status_line, "");
  EXPECT_TRUE(log_has(g_app.log_path, "Recording saved"));
}

TEST_F(GameTest, StopWithAutosave) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  fe_game_start();
  // 31 marks the state at stop; the counter is cleared below, and loading slot 0 must bring back
  // 31.
  fake.counter = 31;
  fe_game_stop(1);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_TRUE(exists(autosave()));
  EXPECT_TRUE(log_has(g_app.log_path, "autosaved to " + autosave()));
  char nv[FE_PATH_SIZE];
  fe_nvram_path(nv, sizeof nv);
  EXPECT_TRUE(exists(nv));  // the EEPROM file is saved on every stop

  // The automatic save resumes the game where it stopped.
  fake.counter = 0;
  ASSERT_EQ(fe_state_load_slot(0), 1);
  EXPECT_EQ(fake.counter, 31u);
}

TEST_F(GameTest, StopWithoutAGameOrFeatureWritesNoAutosave) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  // Three ways stop must skip the autosave, in turn: no game running, the feature off, and stop
  // asked not to save.
  fe_game_stop(1);  // no game running
  EXPECT_FALSE(exists(autosave()));
  fe_game_start();
  g_app.feature_on[FE_FEATURE_SAVE_STATES] = 0;
  fe_game_stop(1);
  EXPECT_FALSE(exists(autosave()));
  fe_game_start();
  g_app.feature_on[FE_FEATURE_SAVE_STATES] = 1;
  fe_game_stop(0);
  EXPECT_FALSE(exists(autosave()));
}

TEST_F(GameTest, MenuOpenAndClose) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  fe_game_start();
  // Cleared so the checks show that opening the menu leaves it clear while closing sets it.
  g_app.input_state.ignore_until_released = 0;
  g_app.slots_dirty = 0;
  // Preset to 4 to show that opening the screen keeps the earlier selection.
  g_app.screens.selected[FE_SCREEN_LOAD_STATE] = 4;
  fe_menu_open(FE_SCREEN_LOAD_STATE);
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.depth, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_LOAD_STATE);
  EXPECT_LT(g_app.screens.highlight, 0);
  EXPECT_EQ(g_app.slots_dirty, 1);  // the Load State screen always rescans
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_LOAD_STATE], 4);  // selection kept
  EXPECT_EQ(g_app.input_state.ignore_until_released, 0);
  EXPECT_EQ(g_app.running, 1);

  // Nonzero so the close is seen to reset the pacing.
  g_app.pacing_acc_ms = 30;
  fe_menu_close();
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.screens.depth, 0);
  EXPECT_EQ(g_app.input_state.ignore_until_released, 1);
  EXPECT_EQ(g_app.pacing_acc_ms, 0);
  EXPECT_GT(g_app.last_tick, 0u);
}

// The screen stack: a push onto a full stack is dropped but restarts the header's fade and the
// highlight; pushing a slot screen marks the slots for a rescan; pops stop at the bottom.
TEST_F(GameTest, StackPushPopAndAFullStack) {
  g_app.perf_freq = 1000;
  std::uint64_t now = 5000;
  // The clock is fixed at 5000, so the fade restart must store exactly that value in opened.
  g_app.clock = [] { return std::uint64_t{5000}; };
  g_app.menu_open = 1;
  fe_screen_stack& s = g_app.screens;
  s.depth = 0;
  for (int i = 0; i < FE_STACK_MAX; ++i) fe_screen_push(FE_SCREEN_DISPLAY);
  // opened and highlight are moved off their values, so the dropped push is seen to reset them.
  g_app.screens.opened = 0;
  g_app.screens.highlight = 100;
  fe_screen_push(FE_SCREEN_AUDIO);
  EXPECT_EQ(g_app.screens.depth, FE_STACK_MAX);
  EXPECT_EQ(fe_screen_current(), FE_SCREEN_DISPLAY);
  EXPECT_EQ(g_app.screens.opened, now);
  EXPECT_LT(g_app.screens.highlight, 0);

  s.depth = 0;
  // The stack is built directly to depth 1; after the push makes it 2, the third pop finds it
  // empty and depth stays 0, with the current screen falling back to the main menu.
  s.screens[s.depth++] = FE_SCREEN_PAUSED;
  g_app.slots_dirty = 0;
  fe_screen_push(FE_SCREEN_SAVE_STATE);
  EXPECT_EQ(g_app.slots_dirty, 1);
  fe_screen_pop();
  fe_screen_pop();
  fe_screen_pop();
  EXPECT_EQ(g_app.screens.depth, 0);
  EXPECT_EQ(fe_screen_current(), FE_SCREEN_MAIN_MENU);
}
