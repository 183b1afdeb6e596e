// Placeholder for the main loop pass until the real one lands: handles the quit request, runs
// one game frame per pass while nothing holds the game, presents, and honours --frames.
#include "frontend/app.h"
#include "frontend/game.h"

void fe_loop_pass() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      if (g_app.running) fe_game_stop(g_app.settings.autosave_exit);
      g_app.quit = 1;
    }
  }
  g_app.last_tick = fe_now();
  if (g_app.running && !g_app.menu_open && !g_app.paused) {
    fe_run_frame();
    if (g_app.running) {
      fe_picture_fetch();
      fe_video_upload();
    }
  }
  SDL_SetRenderDrawColor(g_app.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_app.renderer);
  if (g_app.running) SDL_RenderCopy(g_app.renderer, g_app.game_texture, nullptr, nullptr);
  SDL_RenderPresent(g_app.renderer);
  if (g_app.exit_after_frames != 0 &&
      g_app.total_frames >= static_cast<std::uint64_t>(static_cast<std::int64_t>(g_app.exit_after_frames)))
    g_app.quit = 1;
}
