// Placeholder for the picture fetch and upload until the real ones land: no brightness or
// gamma correction.
#include "frontend/app.h"

void fe_picture_fetch() {
  const adapter* d = g_app.desc;
  if (d->render) d->render(g_app.frame32);
}

void fe_video_upload() {
  if (g_app.game_texture) SDL_UpdateTexture(g_app.game_texture, nullptr, g_app.frame32, g_app.desc->width * 4);
}
