// Sprigg sprites: one pass of the draw list (normal, blended or shadow) for one sprite,
// placed by its centre, zoomed by fixed-point stepping, flipped or mirrored, cell by cell.
#include <algorithm>

#include "video/render_internal.h"

namespace {

// Cell-number bits of a block column and row (bits 0, 2, 4 and 1, 3, 5).
constexpr uint32_t kColumnBits[8] = {0, 1, 4, 5, 16, 17, 20, 21};
// A cell number interleaves the block column and row: column bits 0, 1, 2 land on cell bits 0, 2,
// 4 and row bits 0, 1, 2 on cell bits 1, 3, 5, so column 3, row 2 gives 5 + 8 = 13.
constexpr uint32_t kRowBits[8] = {0, 2, 8, 10, 32, 34, 40, 42};

// Cell size in 1/4096 pixel, 0x400000 / z rounded to nearest: z = 64 gives 65536, a 16-pixel cell,
// and larger z gives smaller cells; z = 0 takes the widest step instead of dividing.
uint32_t zoom_step(uint32_t z) { return z == 0 ? 0x800000u : (4194304u + z / 2) / z; }

// Works out the sprite's centre, zoom and flips from its words and the Sprigg registers, then
// clips each cell of the wc x hc grid to the render area and hands draw_cell its source pens,
// visible rectangle, vertical accumulator and per-column source indices.
void draw_sprite(render_work* w, const video_state* v, const render_pass_ctx& c,
                 void (*draw_cell)(render_work*, const render_pass_ctx&, const render_cell&),
                 const uint16_t* spr) {
  const uint8_t* sr = v->sprigg_regs;
  const uint32_t w0 = spr[0], w1 = spr[1], w6 = spr[6];
  const bool hmirror = w6 & 0x4000, vmirror = w6 & 0x8000;
  const uint32_t wl = (w0 >> 8) & 3, hl = (w0 >> 10) & 3;
  const int wc = 1 << wl, hc = 1 << hl;
  const uint32_t zy = spr[4] & 0x3FF;
  // With w0 bit 14 set, both axes use the vertical zoom.
  const uint32_t zx = (w0 & 0x4000) ? zy : spr[5] & 0x3FFu;
  uint32_t step_x = zoom_step(zx);
  const uint32_t step_y = zoom_step(zy);
  bool fx = (w0 & 0x1000) && !hmirror;
  bool fy = w0 & 0x2000;
  int32_t X = spr[3] & 0x3FF;
  int32_t Y = spr[2];
  if (sr[5] & 8) {  // halved horizontal positions and sizes
    step_x >>= 1;
    X = (X >> 1) + 512 * (sr[5] & 1) + 1;
  }
  // Screen flip: the position is negated and the sense of the x flip inverted, except under
  // mirroring.
  if (sr[5] & 1) {
    X = -X;
    fx = !(w0 & 0x1000) && !hmirror;
  }
  if (sr[5] & 2) {
    Y = -Y;
    if (!vmirror) fy = !(w0 & 0x2000);
  }
  const bool small_range = v->sprigg_wregs[6] & 0x40;
  const int32_t mask = small_range ? 0x1FF : 0x3FF;
  const int32_t wrap = small_range ? 512 : 1024;
  int32_t cx = (X - (sr[0] * 256 + sr[1]) + 962) & mask;
  int32_t cy = (1001 - Y - (sr[2] * 256 + sr[3])) & mask;
  // Positions wrap within 512 or 1024; values at or past the visible limit become negative, so 500
  // in the small range becomes -12 and the sprite can hang off the left edge.
  if (cx >= (small_range ? 448 : 640)) cx -= wrap;
  if (cy >= (small_range ? 384 : 512)) cy -= wrap;
  // cx is the centre: (step_x << wl) is the whole width in 1/4096 pixel and >> 13 halves it, so
  // two 16-pixel cells (step 65536, wl = 1) give left = cx - 16.
  const int32_t left = cx - static_cast<int32_t>((step_x << wl) >> 13);
  const int32_t top = cy - static_cast<int32_t>((step_y << hl) >> 13);

  // The cell-number bits of w1 split into a column (bits 0, 2, 4), a row (bits 1, 3, 5) and a
  // block (bits 6-15), rejoined per cell through the tables after the grid offset is added.
  const uint32_t xs = (w1 & 1) | ((w1 >> 1) & 2) | ((w1 >> 2) & 4);
  const uint32_t ys = ((w1 >> 1) & 1) | ((w1 >> 2) & 2) | ((w1 >> 3) & 4);
  const uint32_t block = w1 & 0xFFC0;
  uint8_t src_cols[RENDER_WORK_W + RENDER_ROW_PAD];

  for (int r = 0; r < hc; r++) {
    // Each edge is rounded on its own, so neighbouring cells meet without gaps; a cell that rounds
    // to zero height is skipped.
    const int y0 = top + static_cast<int32_t>((r * step_y + 2048) >> 12);
    const int height = top + static_cast<int32_t>(((r + 1) * step_y + 2048) >> 12) - y0;
    if (height <= 0 || y0 >= RENDER_BOTTOM || y0 + height <= RENDER_TOP) continue;
    // Source row and its direction.
    uint32_t row;
    bool up;
    // Mirroring shows one half of the source rows twice: with hc = 4 and no flip, rows r = 0-3
    // take source rows 3, 2, 2, 3, the upper two drawn upward.
    if (!vmirror) {
      row = fy ? ys + (hc - 1 - r) : ys + r;
      up = fy;
    } else if (!fy) {
      const bool upper = 2 * r < hc;
      row = upper ? ys + hc - 1 - r : ys + r;
      up = upper;
    } else {
      const bool upper = 2 * r < hc;
      row = upper ? ys + r : ys + hc - 1 - r;
      up = !upper;
    }
    const int vy0 = std::max(y0, RENDER_TOP), vy1 = std::min(y0 + height, RENDER_BOTTOM);
    // The accumulator spans the cell in 2^23 units, and >> 19 yields source row 0-15; height 16
    // gives sy = 0x80000, one source row per screen row. cut_y skips the rows clipped above.
    const int32_t sy = 0x800000 / height;
    const uint32_t cut_y = static_cast<uint32_t>(sy) * static_cast<uint32_t>(vy0 - y0);
    const uint32_t acc_y = up ? 0x7FFFFF - cut_y : cut_y;

    for (int col = 0; col < wc; col++) {
      const int x0 = left + static_cast<int32_t>((col * step_x + 2048) >> 12);
      const int width = left + static_cast<int32_t>(((col + 1) * step_x + 2048) >> 12) - x0;
      if (width <= 0 || x0 >= RENDER_RIGHT || x0 + width <= RENDER_LEFT) continue;
      uint32_t column;
      bool leftward;
      if (!hmirror) {
        column = fx ? xs + (wc - 1 - col) : xs + col;
        leftward = fx;
      } else if (2 * col < wc) {
        column = xs + col;
        leftward = false;
      } else {
        column = xs + wc - 1 - col;
        leftward = true;
      }
      uint32_t cell = block + kColumnBits[column & 7] + kRowBits[row & 7];
      if (cell >= c.sprite_count) cell %= c.sprite_count;

      const int vx0 = std::max(x0, RENDER_LEFT), vx1 = std::min(x0 + width, RENDER_RIGHT);
      const int32_t sx = 0x800000 / width;
      const uint32_t cut_x = static_cast<uint32_t>(sx) * static_cast<uint32_t>(vx0 - x0);
      uint32_t acc_x = leftward ? 0x7FFFFF - cut_x : cut_x;
      // A negative step as unsigned; the accumulator wraps back down through the cell.
      const uint32_t dx = leftward ? static_cast<uint32_t>(-sx) : static_cast<uint32_t>(sx);
      const int n = vx1 - vx0;
      for (int i = 0; i < n; i++, acc_x += dx) src_cols[i] = static_cast<uint8_t>(acc_x >> 19);
      // Bytes with the top bit set make the byte shuffle yield 0, pen 0, which no pass draws, so
      // the 32-column chunks read past n stay harmless.
      std::fill(src_cols + n, src_cols + n + RENDER_ROW_PAD, uint8_t{0x80});

      // A decoded cell is 256 bytes: 16 rows of 16 pens.
      draw_cell(w, c, {c.sprites + 256 * cell, vy0, vy1, vx0, vx1, acc_y, up ? -sy : sy, src_cols});
    }
  }
}

}  // namespace

// The draw key holds the mode in bits 4-7, the order in bits 16-23, the priority in bits 24-31
// and, for shadows, the group in bits 0-3.
void render_sprite_pass(render_work* w, const render_kernels* k, const video_state* v,
                        const video_graphics* gfx, const render_draw_entry* e) {
  uint32_t mode = (e->key >> 4) & 15;
  const uint32_t order = (e->key >> 16) & 0xFF;
  const uint32_t pri = e->key >> 24;
  const uint32_t group = (mode == 4 || mode == 5) ? (e->key & 15) : 0;
  // Kernels draw a pen when pen - pen_low, unsigned, is at most the span: mode 4 draws pen 15
  // only, mode 5 becomes mode 4 with pens 1-15, modes 1 and 3 leave out pen 15.
  uint32_t pen_low = 1, pen_high = 15;
  if (mode == 5) {
    mode = 4;
    pen_low = 1;
  } else if (mode == 4) {
    pen_low = 15;
  } else if (mode == 1 || mode == 3) {
    pen_high = 14;
  }
  uint32_t alpha = 255;
  if (mode == 2 || mode == 3) {
    alpha = render_blend_level(v, (e->colour >> 16) & 3);
    if (alpha == 0) return;
    // A full level demotes the blended mode to its opaque one with the same pen range.
    if (alpha == 255) mode -= 2;
  }
  // Sixteen colours per sprite from colour bits 0-6; shadow groups past 2 use table 0; the last
  // field is the 16-bit mark a shadow pass stores.
  const render_pass_ctx c{gfx->sprites,
                          gfx->sprite_count,
                          w->palette + (e->colour & 0x7F) * 16,
                          &w->shadow[group < 3 ? group : 0],
                          alpha,
                          pen_low,
                          pen_high - pen_low,
                          order,
                          pri << 8 | order};
  const uint16_t* spr = &v->sprite_ram[e->sprite];
  switch (mode) {
    case 0:
    case 1: draw_sprite(w, v, c, k->sprite_cell[static_cast<int>(render_op::opaque)], spr); break;
    case 2:
    case 3: draw_sprite(w, v, c, k->sprite_cell[static_cast<int>(render_op::blend)], spr); break;
    case 4: draw_sprite(w, v, c, k->sprite_cell[static_cast<int>(render_op::shadow)], spr); break;
    // Modes 6-15 draw nothing.
    default: break;
  }
}
