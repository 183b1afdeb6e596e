// The renderer's working storage and the pieces its drawing steps share. Private to video/.
#pragma once

#include <cstdint>

#include "video/video.h"

inline constexpr int RENDER_WORK_W = 512;  // working picture, in screen coordinates
inline constexpr int RENDER_WORK_H = 256;
// The visible window inside it: the picture, its bottom and right edges exclusive.
inline constexpr int RENDER_TOP = 16;
inline constexpr int RENDER_BOTTOM = RENDER_TOP + VIDEO_HEIGHT;
inline constexpr int RENDER_LEFT = 40;
inline constexpr int RENDER_RIGHT = RENDER_LEFT + VIDEO_WIDTH;
inline constexpr int RENDER_MAX_ENTRIES = 518;
inline constexpr int RENDER_ROW_PAD =
    32;  // spare entries after a row for vector steps of up to 32 pixels

// One shadow group's colour table, indexed by a 15-bit colour (5 bits a channel), with the
// key it was built for. Kernels that work the sum out per channel read the key alone, and for
// them the colours are not built (valid stays 0 until kernels that read them run).
struct render_shadow_table {
  int32_t red, green, blue;  // deltas clamped to -255..255
  int32_t wrap;              // Blendel register 15 AND 0x20
  int32_t valid;
  uint32_t colour[32768];
};

struct render_draw_entry {
  uint32_t key;
  int32_t sprite;   // word index of the sprite's word 0, -1 for a layer
  uint32_t code;    // the sprite's word 1, or the layer number
  uint32_t colour;  // palette part in bits 0-15, blend selector in bits 16-17
};

struct render_work {
  uint32_t frame[RENDER_WORK_H][RENDER_WORK_W];
  uint32_t palette[2048];
  render_shadow_table shadow[3];
  bool shadow_active[3];
  uint8_t sprite_pri[VIDEO_WIDTH * VIDEO_HEIGHT + RENDER_ROW_PAD];
  uint16_t shadow_pri[VIDEO_WIDTH * VIDEO_HEIGHT + RENDER_ROW_PAD];
  render_draw_entry entries[RENDER_MAX_ENTRIES];
  uint64_t order[RENDER_MAX_ENTRIES];  // key << 32 | entry number, sorted descending
  int count;
};

// Level 0-255 of a blend selector (0 = no blending: 255).
uint32_t render_blend_level(const video_state* v, unsigned selector);

// alpha x new + (256 - alpha) x old per channel, >> 8. Red and blue share one multiply: each
// product stays below 2^16, so no carry crosses into the neighbouring channel.
inline uint32_t render_blend(uint32_t fresh, uint32_t old, uint32_t alpha) {
  const uint32_t inv = 256 - alpha;
  const uint32_t rb = (((fresh & 0xFF00FF) * alpha + (old & 0xFF00FF) * inv) >> 8) & 0xFF00FF;
  const uint32_t g = (((fresh & 0x00FF00) * alpha + (old & 0x00FF00) * inv) >> 8) & 0x00FF00;
  return rb | g;
}

// Marks a pixel that a span leaves alone (bit 31 never occurs in a colour).
inline constexpr uint32_t RENDER_TRANSPARENT = 0x80000000u;

// The row loops in two builds: the plain loops, and SSE2 (every x86-64; where the build has no
// SSE2 the plain loops stand in).
// dst[i] := colours[i] for every colour that is not RENDER_TRANSPARENT.
void render_store_span_plain(uint32_t* dst, const uint32_t* colours, int n);
void render_store_span_sse2(uint32_t* dst, const uint32_t* colours, int n);
// dst[i] := blend of colours[i] over dst[i] at level alpha, for every colour that is not
// RENDER_TRANSPARENT.
void render_blend_span_plain(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha);
void render_blend_span_sse2(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha);
// One row of a normal (alpha 255) or blended sprite pass over n pixels: where pens[i] lies in
// pen_low .. pen_low + pen_span and order <= pri[i], pri[i] := order and dst[i] := colours[i]
// (blended over dst[i] below 255). The vector form works 16 pixels at a time: the pens must be
// followed by RENDER_ROW_PAD - 1 zero bytes and the colours by RENDER_ROW_PAD - 1 entries
// (read and discarded; the caller clears them, so that nothing unwritten is read), and dst
// and pri must have room for RENDER_ROW_PAD - 1 more entries, which are stored back unchanged.
void render_sprite_row_plain(uint32_t* dst, uint8_t* pri, const uint8_t* pens,
                             const uint32_t* colours, int n, uint32_t pen_low, uint32_t pen_span,
                             uint32_t order, uint32_t alpha);
void render_sprite_row_sse2(uint32_t* dst, uint8_t* pri, const uint8_t* pens,
                            const uint32_t* colours, int n, uint32_t pen_low, uint32_t pen_span,
                            uint32_t order, uint32_t alpha);

// a when `take` holds, else b, without a branch (for pixels whose choice follows no pattern).
inline uint32_t render_select(bool take, uint32_t a, uint32_t b) {
  const uint32_t mask = 0u - static_cast<uint32_t>(take);
  return (a & mask) | (b & ~mask);
}

// The top five bits of each channel, as a shadow-table index.
inline uint32_t render_shadow_index(uint32_t pixel) {
  return ((pixel >> 9) & 0x7C00) | ((pixel >> 6) & 0x03E0) | ((pixel >> 3) & 0x001F);
}

// The attribute byte decoded for one split mode and one layer's flip enables, in one word:
// colour code x 32 in bits 0-8, the y flip x 8 (0 or 56, XORed into the tile row's byte
// offset) in bits 16-21, the x flip (0 or 1) in bit 24.
struct render_attr_table {
  uint32_t packed[256];
};

// The 64 cells of one page's tile row, decoded once for the eight screen rows that show it:
// the tile's pens and the packed attribute of each cell.
struct render_tile_row {
  const uint16_t* cells;  // the cells decoded, nullptr for none
  const uint8_t* tile[64];
  uint32_t info[64];
};
inline constexpr int RENDER_TILE_ROWS = 4;  // tile rows kept, one a page of the screen row

// What the pixels of one layer entry are drawn with.
struct render_layer_ctx {
  const uint8_t* tiles;
  uint32_t tile_count;
  const uint32_t* colours;  // by colour code x 32 + pen: the layer's colours, pen 0 transparent
  const render_attr_table* attr;
  uint32_t alpha;
  uint32_t* line;            // room for the colours of one row, by screen column
  render_tile_row* decoded;  // RENDER_TILE_ROWS tile rows, empty at the start of the entry
};

// What the pixels of one sprite pass are drawn with.
struct render_pass_ctx {
  const uint8_t* sprites;
  uint32_t sprite_count;
  const uint32_t* palette;            // palette base of the sprite
  const render_shadow_table* shadow;  // shadow table of the pass's group
  uint32_t alpha;
  uint32_t pen_low, pen_span;  // pens drawn: pen_low .. pen_low + pen_span
  uint32_t order;              // order byte
  uint32_t shadow_mark;        // priority x 256 + order, for shadow_pri
};

// The visible rectangle of one sprite cell, columns x0..x1-1 and rows y0..y1-1 of the
// screen. src_cols holds the source column (0-15) of each visible column and is followed by
// RENDER_ROW_PAD bytes of 0x80 (no column: pen 0).
struct render_cell {
  const uint8_t* pens;  // the cell's 16 x 16 pens
  int y0, y1, x0, x1;
  uint32_t acc_y;  // source row of y0, 19 fraction bits
  int32_t step_y;
  const uint8_t* src_cols;
};

enum class render_op { opaque, blend, shadow };

// The per-pixel work, one set per build of the inner loops: the plain loops (the reference
// the others are tested against), SSE2, and AVX2 where the processor has it.
struct render_kernels {
  // Screen columns x0..x1-1 of one row from one page: the cells of tile row `cells`, pixel
  // row py, the band's scroll u.
  void (*layer_span)(const render_layer_ctx& c, uint32_t* row, const uint16_t* cells, uint32_t py,
                     uint32_t u, int x0, int x1);
  // One cell of a sprite pass, by render_op.
  void (*sprite_cell[3])(render_work* w, const render_pass_ctx& c, const render_cell& cell);
  // The shadow cells read render_shadow_table::colour; otherwise only the table's key.
  bool shadow_colours;
};

enum class render_path { plain, sse2, avx2 };

// The kernels of a path, or nullptr where this build or this processor has none.
const render_kernels* render_kernels_of(render_path path);
const render_kernels* render_kernels_avx2();
// The widest path the processor has, the one video_render draws with unless told otherwise.
render_path render_widest_path();
// Makes video_render draw with the given path from now on; false, and no change, where that
// path is missing.
bool render_use_path(render_path path);

void render_layer(render_work* w, const render_kernels* k, const video_state* v,
                  const video_graphics* gfx, int layer, uint32_t alpha);
void render_sprite_pass(render_work* w, const render_kernels* k, const video_state* v,
                        const video_graphics* gfx, const render_draw_entry* e);
