// What every settings page shares: Back writes settings.ini, then the page leaves.
#include <cstdio>
#include <string>

#include "frontend/app.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {
class SettingsPages : public PageTest {};
}  // namespace

TEST_F(SettingsPages, BackWritesTheSettingsAndLeaves) {
  begin(false);
  const int screens[] = {FE_SCREEN_CONTROLS,     FE_SCREEN_HOTKEYS, FE_SCREEN_GAMEPLAY,
                         FE_SCREEN_DISPLAY,      FE_SCREEN_AUDIO,   FE_SCREEN_EXTRAS,
                         FE_SCREEN_ROM_SELECTION};
  // Each page stores a different accent (1, 2, 3, 4, 5, 0, 1 for the seven pages), so the line
  // found after Back can only come from this page's own write.
  int accent = 0;
  for (int screen : screens) {
    SCOPED_TRACE(screen);
    // With the file gone, finding it after Escape proves that this page's Back wrote it.
    std::remove(g_app.settings_path);
    open(screen);
    EXPECT_FALSE(exists(g_app.settings_path));
    g_app.settings.accent = ++accent % 6;
    pass({SDL_SCANCODE_ESCAPE});
    EXPECT_EQ(g_app.screens.depth, 1);
    EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
    EXPECT_NE(read_text(g_app.settings_path).find("accent = " + std::to_string(accent % 6)),
              std::string::npos);
  }
}
