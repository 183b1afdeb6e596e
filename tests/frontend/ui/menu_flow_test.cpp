// The in-game menu through real key presses and loop passes: Escape in and out of Paused, and
// the reset hotkey's question.
#include "frontend/app.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

enum : int { KEY_RETURN = 40, KEY_ESCAPE = 41, KEY_F3 = 60, KEY_LEFT = 80 };

using MenuFlowTest = PageTest;

}  // namespace

TEST_F(MenuFlowTest, EscapeOpensPausedAndEscapeResumes) {
  ASSERT_TRUE(start());
  pass({}, 50);
  std::uint64_t frames = g_app.total_frames;
  ASSERT_GT(frames, 0u);
  press(KEY_ESCAPE);
  EXPECT_EQ(top(), FE_SCREEN_PAUSED);
  EXPECT_TRUE(drew("Paused"));
  pass({}, 50);
  EXPECT_EQ(g_app.total_frames, frames);  // the menu holds the game
  press(KEY_ESCAPE);
  EXPECT_EQ(g_app.menu_open, 0);
  pass({}, 50);
  EXPECT_GT(g_app.total_frames, frames);
}

TEST_F(MenuFlowTest, ResetHotkeyAsksWithNoSelected) {
  ASSERT_TRUE(start());
  pass({}, 50);
  int resets = fake.resets;
  press(KEY_F3);
  ASSERT_EQ(top(), FE_SCREEN_CONFIRM);
  pass();
  EXPECT_TRUE(drew("Restart the game? Unsaved progress will be lost."));
  EXPECT_TRUE(drew("Paused"));  // the screen beneath
  press(KEY_RETURN);            // No
  EXPECT_EQ(top(), FE_SCREEN_PAUSED);
  EXPECT_EQ(fake.resets, resets);

  press(KEY_ESCAPE);
  press(KEY_F3);
  press(KEY_LEFT);
  press(KEY_RETURN);  // Yes
  EXPECT_EQ(fake.resets, resets + 1);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.total_frames, 0u);
}
