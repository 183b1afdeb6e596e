// The filled shapes: plain, rounded and vertical-gradient rectangles, each made of the
// renderer's own solid fills, blended when their colour is translucent.
#include "frontend/ui/ui.h"

namespace {

// An empty rectangle is skipped: SDL's software renderer would paint a row of it.
void fill(SDL_Renderer* r, int x, int y, int w, int h, std::uint32_t colour) {
  if (w <= 0 || h <= 0) return;
  // Colours are 0xAABBGGRR, red in the low byte; opaque ones are drawn without blending.
  Uint8 alpha = static_cast<Uint8>(colour >> 24);
  SDL_SetRenderDrawBlendMode(r, alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(r, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF, alpha);
  SDL_Rect rect{x, y, w, h};
  SDL_RenderFillRect(r, &rect);
}

}  // namespace

void ui_fill_rect(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t colour) {
  fill(renderer, x, y, w, h, colour);
}

void ui_round_rect(SDL_Renderer* renderer, int x, int y, int w, int h, int radius,
                   std::uint32_t colour) {
  // The radius is cut to half the shorter side (100x10 with radius 16 uses r = 5); then a
  // full-height middle band, one-row corner strips, and the side columns between the corners.
  int r = radius;
  if (2 * r > h) r = h / 2;
  if (2 * r > w) r = w / 2;
  fill(renderer, x + r, y, w - 2 * r, h, colour);
  for (int k = 0; k < r; ++k) {
    // d is the row centre's distance from the corner circle's centre, off where the circle crosses
    // that row, rounded: r = 4, row 0 gives d = 3.5, off = 2, strip = 2.
    double d = r - k - 0.5;
    int off = static_cast<int>(r - SDL_sqrt(static_cast<double>(r) * r - d * d) + 0.5);
    int strip = r - off;
    fill(renderer, x + off, y + k, strip, 1, colour);
    fill(renderer, x + w - r, y + k, strip, 1, colour);
    fill(renderer, x + off, y + h - 1 - k, strip, 1, colour);
    fill(renderer, x + w - r, y + h - 1 - k, strip, 1, colour);
  }
  fill(renderer, x, y + r, r, h - 2 * r, colour);
  fill(renderer, x + w - r, y + r, r, h - 2 * r, colour);
}

void ui_gradient(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t top,
                 std::uint32_t bottom) {
  if (h <= 0) return;
  // At most 64 bands, all four channels interpolated; h = 200 gives bands of 3 or 4 rows, and the
  // last band stops (n-1)/n of the way to bottom.
  unsigned n = h < 64 ? static_cast<unsigned>(h) : 64u;
  for (unsigned k = 0; k < n; ++k) {
    unsigned band_top = k * static_cast<unsigned>(h) / n,
             band_next = (k + 1) * static_cast<unsigned>(h) / n;
    std::uint32_t colour = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      int from = static_cast<int>(top >> shift & 0xFF),
          to = static_cast<int>(bottom >> shift & 0xFF);
      int channel = from + static_cast<int>(k) * (to - from) / static_cast<int>(n);
      colour |= static_cast<std::uint32_t>(channel & 0xFF) << shift;
    }
    fill(renderer, x, y + static_cast<int>(band_top), w, static_cast<int>(band_next - band_top),
         colour);
  }
}
