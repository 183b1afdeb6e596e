// Placeholder for the window composition and the key capture until the menus land: the window
// shows the game picture (dimmed behind a menu) on black; the key capture ignores events.
#include "frontend/app.h"
#include "frontend/loop.h"
#include "frontend/picture.h"

void fe_draw_window() {
  SDL_GetRendererOutputSize(g_app.renderer, &g_app.output_w, &g_app.output_h);
  int a = g_app.output_w * 100 / 1280, b = g_app.output_h * 100 / 760;
  g_app.ui_unit = a < b ? a : b;
  if (g_app.ui_unit < 46) g_app.ui_unit = 45;
  SDL_SetRenderDrawColor(g_app.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g_app.renderer);
  if (g_app.running) fe_draw_picture(g_app.output_w, g_app.output_h, g_app.menu_open != 0);
}

void ui_key_capture_event(const SDL_Event&) {}
