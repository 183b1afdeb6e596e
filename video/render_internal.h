// The renderer's working storage and the pieces its drawing steps share. Private to video/.
#pragma once

#include <cstdint>

#include "video/video.h"

inline constexpr int RENDER_WORK_W = 512;  // working picture, in screen coordinates
inline constexpr int RENDER_WORK_H = 256;
inline constexpr int RENDER_TOP = 16;      // the visible window inside it
inline constexpr int RENDER_BOTTOM = 240;  // exclusive
inline constexpr int RENDER_LEFT = 40;
inline constexpr int RENDER_RIGHT = 424;   // exclusive
inline constexpr int RENDER_MAX_ENTRIES = 518;
inline constexpr int RENDER_ROW_PAD = 16;  // spare entries after a row for 16-pixel steps

// One shadow group's colour table, indexed by a 15-bit colour (5 bits a channel), with the
// key it was built for.
struct shadow_table {
    int32_t red, green, blue;  // deltas clamped to -255..255
    int32_t wrap;              // Blendel register 15 AND 0x20
    int32_t valid;
    uint32_t colour[32768];
};

struct draw_entry {
    uint32_t key;
    int32_t sprite;   // word index of the sprite's word 0, -1 for a layer
    uint32_t code;    // the sprite's word 1, or the layer number
    uint32_t colour;  // palette part in bits 0-15, blend selector in bits 16-17
};

struct render_work {
    uint32_t frame[RENDER_WORK_H][RENDER_WORK_W];
    uint32_t palette[2048];
    shadow_table shadow[3];
    bool shadow_active[3];
    uint8_t sprite_pri[VIDEO_WIDTH * VIDEO_HEIGHT + RENDER_ROW_PAD];
    uint16_t shadow_pri[VIDEO_WIDTH * VIDEO_HEIGHT];
    draw_entry entries[RENDER_MAX_ENTRIES];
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

// dst[i] := colours[i] for every colour that is not RENDER_TRANSPARENT.
void render_store_span(uint32_t* dst, const uint32_t* colours, int n);
// dst[i] := blend of colours[i] over dst[i] at level alpha, for every colour that is not
// RENDER_TRANSPARENT.
void render_blend_span(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha);

// One row of a normal (alpha 255) or blended sprite pass over n pixels: where pens[i] lies in
// pen_low .. pen_low + pen_span and order <= pri[i], pri[i] := order and dst[i] := colours[i]
// (blended over dst[i] below 255). The pens must be followed by 15 zero bytes, and dst and pri
// must have room for 15 more entries, which are stored back unchanged.
void render_sprite_row(uint32_t* dst, uint8_t* pri, const uint8_t* pens, const uint32_t* colours, int n,
                       uint32_t pen_low, uint32_t pen_span, uint32_t order, uint32_t alpha);

// a when `take` holds, else b, without a branch (for pixels whose choice follows no pattern).
inline uint32_t render_select(bool take, uint32_t a, uint32_t b) {
    const uint32_t mask = 0u - static_cast<uint32_t>(take);
    return (a & mask) | (b & ~mask);
}

// The top five bits of each channel, as a shadow-table index.
inline uint32_t render_shadow_index(uint32_t pixel) {
    return ((pixel >> 9) & 0x7C00) | ((pixel >> 6) & 0x03E0) | ((pixel >> 3) & 0x001F);
}

void render_layer(render_work* w, const video_state* v, const video_graphics* gfx, int layer,
                  uint32_t alpha);
void render_sprite_pass(render_work* w, const video_state* v, const video_graphics* gfx,
                        const draw_entry* e);
