// The screen stack with the real pages: a row that pushes a screen ends what the pass does to
// the page that drew it, and an overlay draws the page beneath it without input.
#include <algorithm>

#include "frontend/notify.h"
#include "frontend/screens.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

using StackPagesTest = PageTest;

constexpr int KEY_RETURN = SDL_SCANCODE_RETURN;

}  // namespace

// Display's selection left on the row whose index is Main Menu's "Exit": Enter on "Display
// Settings" pushes Display, and the Main Menu's later rows must not be judged by Display's
// selection (that would quit the program).
TEST_F(StackPagesTest, EnterOnDisplaySettingsDoesNotReachExit) {
  begin(false);
  pass();
  std::vector<std::string> main_rows = labels();
  auto exit = std::find(main_rows.begin(), main_rows.end(), "Exit");
  ASSERT_NE(exit, main_rows.end());
  g_app.screens.selected[FE_SCREEN_DISPLAY] = static_cast<int>(exit - main_rows.begin());
  select("Display Settings");
  pass({KEY_RETURN});
  EXPECT_EQ(g_app.quit, 0);
  EXPECT_EQ(top(), FE_SCREEN_DISPLAY);
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_DISPLAY], static_cast<int>(exit - main_rows.begin()));
}

TEST_F(StackPagesTest, OnlyPagesAreDrawnBeneathAnOverlay) {
  begin(true);
  struct row {
    const char* what;
    std::vector<int> stack;
    std::vector<std::string> drawn, not_drawn;
  } rows[] = {
      {"a question over Paused", {FE_SCREEN_PAUSED, FE_SCREEN_CONFIRM}, {"Paused", "Restart?"}, {}},
      {"a capture over Controls",
       {FE_SCREEN_PAUSED, FE_SCREEN_CONTROLS, FE_SCREEN_KEY_CAPTURE},
       {"Controls"},
       {"Paused"}},
      {"a message over a question",
       {FE_SCREEN_PAUSED, FE_SCREEN_CONFIRM, FE_SCREEN_MESSAGE},
       {"Disk full"},
       {"Restart?", "Paused"}},
      // Alone on the stack, an overlay has the screen of an empty stack beneath it.
      {"a message alone", {FE_SCREEN_MESSAGE}, {"Main Menu", "Disk full"}, {"Paused"}},
  };
  std::snprintf(g_app.confirm.question, sizeof g_app.confirm.question, "Restart?");
  std::snprintf(g_app.message.title, sizeof g_app.message.title, "Disk full");
  for (const row& r : rows) {
    fe_menu_open(r.stack[0]);
    for (std::size_t i = 1; i < r.stack.size(); ++i) fe_screen_push(r.stack[i]);
    pass();
    for (const std::string& t : r.drawn) EXPECT_TRUE(drew(t)) << r.what << ": " << t;
    for (const std::string& t : r.not_drawn) EXPECT_FALSE(drew(t)) << r.what << ": " << t;
  }
}

// Enter closes a message box over the Main Menu; the Main Menu beneath, drawn in the same pass
// with its "Exit" row selected, takes none of it.
TEST_F(StackPagesTest, ThePageBeneathAnOverlayTakesNoInput) {
  begin(false);
  pass();
  select("Exit");
  fe_message_box("Note", "Nothing to worry about.");
  pass({KEY_RETURN});
  EXPECT_EQ(g_app.quit, 0);
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.screens.depth, 1);
}
