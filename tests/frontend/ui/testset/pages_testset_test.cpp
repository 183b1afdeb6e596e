// The pages with the real adapter on the board test set: choosing the set in ROM Selection,
// this game's switches on the Gameplay page, and a movie recorded and replayed through Extras.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/adapter.h"
#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/screenshot.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

const std::string archive = GORLUND_ROMSET_ARCHIVE;

class TestSetPages : public PageTest {
 protected:
  void TearDown() override {
    PageTest::TearDown();
    adapter_release_machine();
  }
};

}  // namespace

TEST_F(TestSetPages, ChoosingTheSetLoadsItAndReturnsToTheMainMenu) {
  ASSERT_TRUE(fe_mkdir_p(path("sets").c_str()));
  write_bytes(path("sets/gorlundz.zip"), read_bytes(archive));
  begin_on(&adapter_gorlund, "", false);
  std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", path("sets").c_str());
  open(FE_SCREEN_ROM_SELECTION);
  ASSERT_NE(row("gorlundz.zip"), nullptr);
  EXPECT_EQ(row("gorlundz.zip")->value, "expected name");
  EXPECT_EQ(row("Use this folder's ROM")->value, "gorlundz.zip");
  press("gorlundz.zip", SDL_SCANCODE_RETURN);
  EXPECT_STREQ(g_app.toast.text, "ROM ready: gorlundz.zip");
  EXPECT_EQ(g_app.rom_loaded, 1);
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.screens.depth, 1);
}

TEST_F(TestSetPages, GameplayShowsThisGamesSwitches) {
  begin_on(&adapter_gorlund, archive, false);
  open(FE_SCREEN_GAMEPLAY);
  const std::vector<std::string> want = {"Sound Output", "Flip Screen", "Coin Mechanism",
                                         "Number of Players", "Restore Defaults"};
  EXPECT_EQ(labels(), want);
  EXPECT_EQ(row("Sound Output")->value, "Stereo");
  EXPECT_EQ(row("Flip Screen")->value, "Off");
  EXPECT_EQ(step("Flip Screen", SDL_SCANCODE_RIGHT), "On (not drawn flipped yet)");
  EXPECT_EQ(row("Coin Mechanism")->value, "Common");
  EXPECT_EQ(step("Number of Players", SDL_SCANCODE_LEFT), "3");
  for (std::uint16_t from : {std::uint16_t{0x0000}, std::uint16_t{0xFF1F}}) {
    g_app.settings.dsw[0] = from;
    press("Restore Defaults", SDL_SCANCODE_RETURN);
    EXPECT_EQ(g_app.settings.dsw[0], from == 0 ? 0x00E0 : 0xFFEF) << from;
  }
}

// Recording starts and stops through the page; Play Latest Movie loads its starting point and
// replays its inputs to the very picture and state the recording ended with.
TEST_F(TestSetPages, ExtrasRecordsAndReplaysAMovie) {
  begin_on(&adapter_gorlund, archive, true);
  PlayTest::attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(g_app.pad_count, 1);
  for (int f = 0; f < 30; ++f) fe_run_frame();
  open(FE_SCREEN_EXTRAS);
  press("Record Input Movie", SDL_SCANCODE_RETURN);
  ASSERT_NE(g_app.movie.recording, nullptr);
  ASSERT_EQ(g_app.menu_open, 0);
  for (int f = 0; f < 120; ++f) {
    PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_A, f % 7 < 3);
    PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, f > 50);
    fe_run_frame();
    ASSERT_EQ(g_app.running, 1);
  }
  PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_A, false);
  PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
  // The pad's presses are queued as events too: the menu must not take them as its input.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  play_moment recorded = play_moment_take();
  open(FE_SCREEN_EXTRAS);
  press("Stop Recording", SDL_SCANCODE_RETURN);
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
  for (int f = 0; f < 50; ++f) fe_run_frame();  // the game moves on

  fe_game_stop(0);
  open(FE_SCREEN_EXTRAS);
  press("Play Latest Movie", SDL_SCANCODE_RETURN);
  ASSERT_NE(g_app.movie.playback, nullptr);
  EXPECT_EQ(g_app.menu_open, 0);
  for (int f = 0; f < 120; ++f) fe_run_frame();
  play_moment replayed = play_moment_take();
  expect_same_moment(recorded, replayed);
}
