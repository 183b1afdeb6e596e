/*
 * Defines the one frontend record and routes clock reads, sleeps and failure exits through its
 * injectable hooks.
 */
#include "frontend/app.h"

fe_app g_app;

std::uint64_t fe_now() { return g_app.clock ? g_app.clock() : SDL_GetPerformanceCounter(); }

void fe_sleep(std::uint32_t ms) {
  if (g_app.sleep)
    g_app.sleep(ms);
  else
    SDL_Delay(ms);
}

void fe_exit_failure(const char* reason) {
  fe_log("exiting with status 1: %s", reason);
  g_app.exit_status = 1;
  g_app.quit = 1;
}
