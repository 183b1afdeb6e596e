// Every way into the menu over a running game holds it the same way: inputs released, audio
// paused; and a menu left with no screen falls back as the window composition decides.
#include "frontend/game.h"
#include "frontend/screens.h"
#include "tests/frontend/play_fixture.h"

namespace {

using MenuOpenTest = PlayTest;

void push_focus_lost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
}

}  // namespace

TEST_F(MenuOpenTest, EveryPathHoldsTheGame) {
  struct row {
    const char* what;
    void (*act)();
    int top;
  } rows[] = {
      {"Escape", [] { push_key(SDL_SCANCODE_ESCAPE); }, FE_SCREEN_PAUSED},
      {"the reset hotkey", [] { push_key(SDL_SCANCODE_F3); }, FE_SCREEN_CONFIRM},
      {"a focus loss", push_focus_lost, FE_SCREEN_PAUSED},
  };
  ASSERT_TRUE(start());
  g_app.settings.pause_on_focus_loss = 1;
  ASSERT_NE(g_app.audio_out.device, 0u);
  for (const row& r : rows) {
    fe_menu_close();
    pass_after(20);
    ASSERT_EQ(SDL_GetAudioDeviceStatus(g_app.audio_out.device), SDL_AUDIO_PLAYING) << r.what;
    g_app.input_state.word = 0x11;
    r.act();
    pass_after(0);
    EXPECT_EQ(g_app.menu_open, 1) << r.what;
    EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_PAUSED) << r.what;
    EXPECT_EQ(g_app.screens.screens[g_app.screens.depth - 1], r.top) << r.what;
    EXPECT_EQ(g_app.input_state.word, 0u) << r.what;
    EXPECT_EQ(SDL_GetAudioDeviceStatus(g_app.audio_out.device), SDL_AUDIO_PAUSED) << r.what;
  }
}

TEST_F(MenuOpenTest, AnEmptiedStackResumesTheGameOrShowsTheMainMenu) {
  ASSERT_TRUE(start());
  fe_menu_open(FE_SCREEN_PAUSED);
  g_app.screens.depth = 0;  // as a page leaves it after popping its last screen
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(g_app.audio_out.device), SDL_AUDIO_PLAYING);

  fe_game_stop(0);
  fe_menu_open(FE_SCREEN_ROM_SELECTION);
  g_app.screens.depth = 0;
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
  ASSERT_EQ(g_app.screens.depth, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_MAIN_MENU);
}
