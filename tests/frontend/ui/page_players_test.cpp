// The Player Controllers screen through the real loop: its rows, the steps and limits of every
// row, and leaving it.
#include <climits>
#include <string>

#include "frontend/app.h"
#include "frontend/input.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class PlayerControllersPage : public PageTest {};

const char* const CONTROLLER_HELP = "Coin, service and test accept every controller.";

}  // namespace

TEST_F(PlayerControllersPage, RowsWithoutControllers) {
  begin(false);
  g_app.settings.controller[0] = -1;
  open(FE_SCREEN_PLAYER_CONTROLLERS);
  EXPECT_TRUE(drew("Player Controllers"));
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[0].label, "Player 1");
  EXPECT_EQ(rows()[0].value, "Automatic");
  EXPECT_EQ(rows()[0].help, CONTROLLER_HELP);
  EXPECT_EQ(rows()[0].has_delta, 1);
  EXPECT_EQ(rows()[1].label, "Player 2");
  EXPECT_EQ(rows()[1].value, "Controller 2 (not connected)");
  EXPECT_EQ(rows()[2].label, "No controllers connected");
  EXPECT_EQ(rows()[2].value, "");
  EXPECT_EQ(rows()[2].has_delta, 0);
  EXPECT_EQ(rows()[2].enabled, 0);
  EXPECT_EQ(rows()[2].help, "Plug one in at any time; it is detected automatically.");
}

TEST_F(PlayerControllersPage, StepsWalkTheChoicesAndStopAtTheEnds) {
  begin(false);
  attach_pad();
  attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(g_app.pad_count, 2);
  std::int32_t& c = g_app.settings.controller[1];
  c = 4;
  open(FE_SCREEN_PLAYER_CONTROLLERS);
  EXPECT_EQ(row("Player 2")->value, "Controller 5 (not connected)");
  EXPECT_EQ(row("Connected 1")->value, "Virtual Pad");
  // The open controllers are listed, not chosen: their rows are greyed.
  EXPECT_EQ(row("Connected 1")->enabled, 0);
  EXPECT_EQ(row("Connected 2")->enabled, 0);
  EXPECT_EQ(row("Connected 2")->has_delta, 0);
  EXPECT_EQ(row("No controllers connected"), nullptr);
  const char* const lefts[] = {"Controller 4 (not connected)",
                               "Controller 3 (not connected)",
                               "2: Virtual Pad",
                               "1: Virtual Pad",
                               "Automatic",
                               "Automatic"};
  for (const char* want : lefts) EXPECT_EQ(step("Player 2", SDL_SCANCODE_LEFT), want);
  EXPECT_EQ(c, -1);

  struct from_case {
    std::int32_t stored;
    int key;
    std::string shown, after;
    std::int32_t result;
  };
  const from_case cases[] = {
      {7, SDL_SCANCODE_RETURN, "Controller 8 (not connected)", "Controller 8 (not connected)", 7},
      {7, SDL_SCANCODE_RIGHT, "Controller 8 (not connected)", "Controller 8 (not connected)", 7},
      {-1, SDL_SCANCODE_RETURN, "Automatic", "1: Virtual Pad", 0},
      // Values settings.ini may hold: shown as they act; a step adds to the stored value, then
      // the result is kept within -1 .. 7.
      {-5, SDL_SCANCODE_RIGHT, "Automatic", "Automatic", -1},
      {-2, SDL_SCANCODE_RETURN, "Automatic", "Automatic", -1},
      {INT_MAX, SDL_SCANCODE_RIGHT, "Controller 2147483648 (not connected)",
       "Controller 8 (not connected)", 7},
      {INT_MAX, SDL_SCANCODE_LEFT, "Controller 2147483648 (not connected)",
       "Controller 8 (not connected)", 7},
      {INT_MIN, SDL_SCANCODE_LEFT, "Automatic", "Automatic", -1},
  };
  for (const from_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.stored) + " key " + std::to_string(k.key));
    c = k.stored;
    pass();
    EXPECT_EQ(row("Player 2")->value, k.shown);
    EXPECT_EQ(step("Player 2", k.key), k.after);
    EXPECT_EQ(c, k.result);
  }
}

// A controller without a name is shown as "Controller".
TEST_F(PlayerControllersPage, UnnamedControllerIsShownAsController) {
  begin(false);
  attach_pad();
  g_app.settings.controller[0] = 0;
  open(FE_SCREEN_PLAYER_CONTROLLERS);  // the controller arrives
  ASSERT_EQ(g_app.pad_count, 1);
  SDL_GameController* pad = g_app.pads[0];
  g_app.pads[0] = nullptr;  // SDL gives no name for it
  pass();
  g_app.pads[0] = pad;
  EXPECT_EQ(row("Player 1")->value, "1: Controller");
  EXPECT_EQ(row("Connected 1")->value, "Controller");
}

// Leaving a settings screen with Back writes settings.ini and returns to the screen below;
// About writes nothing and also leaves on Enter.
TEST_F(PlayerControllersPage, BackWritesTheSettingsAndLeaves) {
  begin(false);
  struct leave_case {
    int screen;
    int key;
    bool saves;
  };
  const leave_case cases[] = {
      {FE_SCREEN_PLAYER_CONTROLLERS, SDL_SCANCODE_ESCAPE, true},
      {FE_SCREEN_GADGETS, SDL_SCANCODE_ESCAPE, true},
      {FE_SCREEN_GADGET_EDIT, SDL_SCANCODE_BACKSPACE, true},
      {FE_SCREEN_ABOUT, SDL_SCANCODE_ESCAPE, false},
      {FE_SCREEN_ABOUT, SDL_SCANCODE_RETURN, false},
  };
  for (const leave_case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::remove(g_app.settings_path);
    g_app.gadget_edit = 0;
    open(c.screen);
    ASSERT_EQ(top(), c.screen);
    pass({c.key});
    EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
    EXPECT_EQ(exists(g_app.settings_path), c.saves);
  }
}
