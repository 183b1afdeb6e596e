// Tessel tile layers: vertical scroll, horizontal scroll per line, per band or per layer,
// pages of the 4 x 4 grid, flips and colours from the cell's attribute byte.
#include <algorithm>

#include "video/render_internal.h"

namespace {

// Subtracted from every horizontal scroll value of the layer.
constexpr uint32_t kLayerOffset[4] = {static_cast<uint32_t>(-1), 1, 3, 4};

void build_attr_table(render_attr_table* t, unsigned split, bool x_enable, bool y_enable) {
  // Bit positions of the x and y flips, per split mode.
  static constexpr unsigned kXFlipBit[4] = {6, 4, 2, 0};
  static constexpr unsigned kYFlipBit[4] = {7, 5, 3, 1};
  for (unsigned a = 0; a < 256; a++) {
    unsigned colour;
    switch (split) {
      case 0: colour = (a >> 2) & 15; break;
      case 1: colour = ((a >> 4) & 0xC) | ((a >> 2) & 3); break;
      default: colour = (a >> 4) & 15; break;
    }
    const uint32_t xflip = x_enable && ((a >> kXFlipBit[split]) & 1);
    const uint32_t yflip = y_enable && ((a >> kYFlipBit[split]) & 1);
    t->packed[a] = 32 * colour | 56 * yflip << 16 | xflip << 24;
  }
}

struct layer_ctx {
  const video_state* v;
  const render_kernels* k;
  render_layer_ctx pixels;
  int layer;
};

bool page_drawn(const video_state* v, int layer, int page) {
  if (!v->page_enable[page]) return false;
  return v->association ? v->page_layer[page] == layer : v->page_layer[page] != -1;
}

void draw_layer(render_work* w, const layer_ctx& c) {
  const video_state* v = c.v;
  const int L = c.layer;
  const int lx = v->layer_x[L] & 3, ly = v->layer_y[L] & 3;
  const int lw = v->layer_w[L] & 3, lh = v->layer_h[L] & 3;
  const uint32_t W = static_cast<uint32_t>(lw + 1) * 512;
  const uint32_t H = static_cast<uint32_t>(lh + 1) * 256;
  const unsigned mode = (v->tessel_regs[5] >> (2 * L)) & 3;
  const uint32_t r24 = v->tessel_regs[24];
  const uint16_t* line_scroll =
      v->vram + ((r24 & 3) | ((r24 >> 1) & 0xC)) * VIDEO_PAGE_WORDS + L * 1024;
  const uint32_t whole_scroll = static_cast<uint32_t>(v->scroll_x[L]) & 0xFFFF;
  const uint32_t band_mask = mode == 2 ? ~7u : ~0u;  // mode 2: one entry per band of 8 rows

  uint32_t y = (static_cast<uint32_t>(v->scroll_y[L]) % H + RENDER_TOP) % H;
  for (int r = RENDER_TOP; r < RENDER_BOTTOM; r++, y = (y + 1 == H) ? 0 : y + 1) {
    uint32_t scroll = whole_scroll;
    if (mode == 0 || mode == 2) {
      // With one page row the entry follows the unreduced scroll, so it can reach
      // entries 256-511; otherwise it follows the layer row.
      const uint32_t row_no =
          lh > 0 ? y : static_cast<uint32_t>(v->scroll_y[L]) + static_cast<uint32_t>(r);
      const uint32_t e = (row_no & band_mask) & 511;
      scroll = static_cast<uint32_t>(line_scroll[2 * e]) << 16 | line_scroll[2 * e + 1];
    }
    const uint32_t u = scroll - kLayerOffset[L];
    const int page_row = static_cast<int>(((static_cast<uint32_t>(ly) + (y >> 8)) & 3) * 4);
    const uint32_t cell_row = ((y & 255) >> 3) * 128;
    const uint32_t py = y & 7;
    uint32_t* row = w->frame[r];

    if (lw == 0) {
      const int page = page_row + lx;
      if (page_drawn(v, L, page)) {
        c.k->layer_span(c.pixels, row, v->vram + page * VIDEO_PAGE_WORDS + cell_row, py, u,
                        RENDER_LEFT, RENDER_RIGHT);
      }
      continue;
    }
    const int32_t X = static_cast<int32_t>(u & (static_cast<uint32_t>(lw) * 512 + 511));
    for (int k = 0; k <= lw; k++) {
      const int32_t S = (k == 0 && X > lw * 512) ? X - static_cast<int32_t>(W) : X;
      if (!(k * 512 - 512 < S && S < k * 512 + 512)) continue;
      const int x0 = std::max({k * 512 - S, 0, RENDER_LEFT});
      const int x1 = std::min({k * 512 - S + 512, 512, RENDER_RIGHT});
      if (x0 >= x1) continue;
      const int page = page_row + ((lx + k) & 3);
      if (!page_drawn(v, L, page)) continue;
      c.k->layer_span(c.pixels, row, v->vram + page * VIDEO_PAGE_WORDS + cell_row, py, u, x0, x1);
    }
  }
}

}  // namespace

void render_layer(render_work* w, const render_kernels* k, const video_state* v,
                  const video_graphics* gfx, int layer, uint32_t alpha) {
  render_attr_table attr;
  const unsigned flips = v->tessel_regs[1] >> (2 * layer);
  build_attr_table(&attr, (v->tessel_regs[3] >> 6) & 3, flips & 1, flips & 2);
  // Colour code cc, pen p (0-31) is colour (bank x 16 + cc) x 16 + p: pens 16-31 reach into
  // the next code's colours.
  uint32_t colours[16 * 32];
  const uint32_t* bank = w->palette + (v->priorel_regs[23 + layer] & 3) * 256;
  for (int cc = 0; cc < 16; cc++) {
    colours[32 * cc] = RENDER_TRANSPARENT;
    for (int pen = 1; pen < 32; pen++) colours[32 * cc + pen] = bank[16 * cc + pen];
  }
  uint32_t line[RENDER_WORK_W];
  render_tile_row decoded[RENDER_TILE_ROWS];
  for (render_tile_row& d : decoded) d.cells = nullptr;
  const layer_ctx c{
      v, k, {gfx->tiles, gfx->tile_count, colours, &attr, alpha, line, decoded}, layer};
  draw_layer(w, c);
}
