// The inner loops that touch the most pixels: a span of a tile layer and a cell of a sprite
// pass, in the plain form (the reference) and with SSE2 (every x86-64), which works on four
// or sixteen pixels at a time. A blend widens each channel to 16 bits, where
// alpha x new + (256 - alpha) x old stays below 65,536 and so is exact.
#include <algorithm>

#include "video/render_internal.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// ---- Row loops ---------------------------------------------------------------------------

void render_store_span_plain(uint32_t* dst, const uint32_t* colours, int n) {
  for (int i = 0; i < n; i++)
    dst[i] = render_select(colours[i] != RENDER_TRANSPARENT, colours[i], dst[i]);
}

// Bit 31 is cleared before blending, but only colours without it reach the blend result that is
// kept.
void render_blend_span_plain(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha) {
  for (int i = 0; i < n; i++) {
    const uint32_t c = colours[i];
    dst[i] =
        render_select(c != RENDER_TRANSPARENT, render_blend(c & 0x00FFFFFF, dst[i], alpha), dst[i]);
  }
}

void render_sprite_row_plain(uint32_t* dst, uint8_t* pri, const uint8_t* pens,
                             const uint32_t* colours, int n, uint32_t pen_low, uint32_t pen_span,
                             uint32_t order, uint32_t alpha) {
  for (int i = 0; i < n; i++) {
    // The subtraction is unsigned: with pen_low 1 and pen_span 14, pens 1-15 are drawn, and pen 0
    // wraps to 0xFFFFFFFF and is not drawn.
    const bool write = (pens[i] - pen_low <= pen_span) & (order <= pri[i]);
    pri[i] = static_cast<uint8_t>(render_select(write, order, pri[i]));
    // The blend is worked out for every pixel and dropped where nothing is written, so the loop
    // has no per-pixel branch.
    const uint32_t colour = alpha < 255 ? render_blend(colours[i], dst[i], alpha) : colours[i];
    dst[i] = render_select(write, colour, dst[i]);
  }
}

#if defined(__SSE2__)
namespace {

// Each channel widens to 16 bits, and alpha x new + inv x old stays at most 65280, so a low
// multiply and a logical shift are exact. The alpha byte is masked off at the end.
__m128i blend4(__m128i fresh, __m128i old, __m128i a, __m128i inv) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(fresh, zero), a),
                                   _mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), inv)),
                     8);
  const __m128i hi =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(fresh, zero), a),
                                   _mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), inv)),
                     8);
  return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// take ? a : b, lane by lane (take all ones or all zeros).
__m128i select(__m128i take, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, b));
}

}  // namespace

void render_store_span_sse2(uint32_t* dst, const uint32_t* colours, int n) {
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     select(_mm_srai_epi32(fresh, 31), old, fresh));
  }
  // The plain loop finishes the last 0-3 pixels.
  render_store_span_plain(dst + i, colours + i, n - i);
}

void render_blend_span_sse2(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha) {
  int i = 0;
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  // For alpha 0, 256 still fits a 16-bit lane.
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - alpha));
  for (; i + 4 <= n; i += 4) {
    const __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    const __m128i transparent = _mm_srai_epi32(fresh, 31);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                     select(transparent, old, blend4(fresh, old, a, inv)));
  }
  render_blend_span_plain(dst + i, colours + i, n - i, alpha);
}

void render_sprite_row_sse2(uint32_t* dst, uint8_t* pri, const uint8_t* pens,
                            const uint32_t* colours, int n, uint32_t pen_low, uint32_t pen_span,
                            uint32_t order, uint32_t alpha) {
  // Lanes past n hold pen 0, which is never drawn, so they store back what they read.
  const __m128i low = _mm_set1_epi8(static_cast<char>(pen_low));
  // Pens are compared as bytes: (pen - low) mod 256 <= span holds exactly when min(p, span) equals
  // p.
  const __m128i span = _mm_set1_epi8(static_cast<char>(pen_span));
  const __m128i ord = _mm_set1_epi8(static_cast<char>(order));
  const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
  const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - alpha));
  // Steps of 16 can run up to 15 lanes past n, which is why the padding rules in the declaration
  // apply.
  for (int i = 0; i < n; i += 16) {
    const __m128i p =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pens + i)), low);
    const __m128i drawn = _mm_cmpeq_epi8(_mm_min_epu8(p, span), p);  // pen - low <= span, unsigned
    const __m128i marks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pri + i));
    const __m128i nearer = _mm_cmpeq_epi8(_mm_min_epu8(ord, marks), ord);  // order <= mark
    const __m128i write = _mm_and_si128(drawn, nearer);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pri + i), select(write, ord, marks));
    // Unpacking each byte mask with itself twice widens it to 32-bit masks; q picks pixels 4q to
    // 4q + 3.
    const __m128i w16[2] = {_mm_unpacklo_epi8(write, write), _mm_unpackhi_epi8(write, write)};
    for (int q = 0; q < 4; q++) {
      const __m128i w32 = (q & 1) ? _mm_unpackhi_epi16(w16[q >> 1], w16[q >> 1])
                                  : _mm_unpacklo_epi16(w16[q >> 1], w16[q >> 1]);
      __m128i* out = reinterpret_cast<__m128i*>(dst + i + 4 * q);
      const __m128i old = _mm_loadu_si128(out);
      __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i + 4 * q));
      // All four lanes are blended, and the mask then keeps only the written ones.
      if (alpha < 255) fresh = blend4(fresh, old, a, inv);
      _mm_storeu_si128(out, select(w32, fresh, old));
    }
  }
}
#endif

// ---- Kernels built on the row loops --------------------------------------------------------

namespace {

// The kernel templates take their row loops from one of these sets, so each build of the kernels
// shares the same outer logic.
struct plain_rows {
  static constexpr auto store_span = render_store_span_plain;
  static constexpr auto blend_span = render_blend_span_plain;
  static constexpr auto sprite_row = render_sprite_row_plain;
};

#if defined(__SSE2__)
struct sse2_rows {
  static constexpr auto store_span = render_store_span_sse2;
  static constexpr auto blend_span = render_blend_span_sse2;
  static constexpr auto sprite_row = render_sprite_row_sse2;
};
#endif

// The span's colours are resolved tile by tile into the line buffer (RENDER_TRANSPARENT for
// pen 0), then stored or blended over the row in one pass.
template <typename Rows>
void layer_span(const render_layer_ctx& ctx, uint32_t* row, const uint16_t* cells, uint32_t py,
                uint32_t u, int x0, int x1) {
  const render_layer_ctx c = ctx;  // a local copy: the stores below cannot alias it
  int x = x0;
  while (x < x1) {
    // The column wraps in 32 bits, and only bits 3-8 pick the tile, so each page row of 64 cells
    // (512 pixels) repeats.
    const uint32_t col = u + static_cast<uint32_t>(x);
    const uint32_t tc = (col >> 3) & 63;
    const uint32_t px = col & 7;
    // Each step runs to the end of the tile or of the span: with u 0 and x0 40, tile 5 gives 8
    // pixels.
    const int n = std::min(static_cast<int>(8 - px), x1 - x);
    // Each cell is two words: the attribute in the low byte of the first, and the tile number in
    // the second.
    const uint32_t info = c.attr->packed[cells[2 * tc] & 0xFF];
    uint32_t tile = cells[2 * tc + 1];
    // The modulo cannot divide by zero, because video_render_frame returns early when tile_count
    // is 0.
    if (tile >= c.tile_count) tile %= c.tile_count;
    // Tiles are 64 bytes each; XORing 56 into 8 * py swaps row 0 with 7 and row 1 with 6.
    const uint8_t* src = c.tiles + 64 * tile + ((8 * py) ^ ((info >> 16) & 0xFF));
    // An xf of 7 reverses the columns through (px + i) ^ 7.
    const uint32_t xf = 7 * (info >> 24);
    // The offset is colour code x 32; render_layer sets pen 0 of each code to RENDER_TRANSPARENT.
    const uint32_t* colours = c.colours + (info & 0x1FF);
    uint32_t* out = c.line + x;
    for (int i = 0; i < n; i++) out[i] = colours[src[(px + static_cast<uint32_t>(i)) ^ xf]];
    x += n;
  }
  if (c.alpha >= 255)
    Rows::store_span(row + x0, c.line + x0, x1 - x0);
  else
    Rows::blend_span(row + x0, c.line + x0, x1 - x0, c.alpha);
}

template <typename Rows, render_op Op>
void sprite_cell(render_work* w, const render_pass_ctx& ctx, const render_cell& cell) {
  const render_pass_ctx c = ctx;  // a local copy: the byte stores below cannot alias it
  const uint8_t* src_cols = cell.src_cols;
  const int n = cell.x1 - cell.x0;
  // The buffers are sized for the widest row plus RENDER_ROW_PAD, which the vector sprite row
  // reads past n.
  uint8_t pens[RENDER_WORK_W + RENDER_ROW_PAD];
  uint32_t colours[RENDER_WORK_W + RENDER_ROW_PAD];
  if constexpr (Op != render_op::shadow) {
    // The padding is cleared so that the vector loop reads pen 0, which is never drawn, and no
    // unwritten colours; the shadow loop is scalar and does not use these buffers.
    std::fill(pens + n, pens + n + RENDER_ROW_PAD, uint8_t{0});
    std::fill(colours + n, colours + n + RENDER_ROW_PAD, 0u);
  }
  uint32_t acc_y = cell.acc_y;
  for (int y = cell.y0; y < cell.y1; y++, acc_y += static_cast<uint32_t>(cell.step_y)) {
    // The source row is acc_y >> 19: a step_y of 1 << 19 advances one row per screen row, and 1 <<
    // 18 shows each row twice.
    const uint8_t* src = cell.pens + 16 * (acc_y >> 19);
    uint32_t* dst = &w->frame[y][cell.x0];
    // The priority buffers cover only the visible window, so rows count from RENDER_TOP and
    // columns from RENDER_LEFT.
    const int pri_base = (y - RENDER_TOP) * VIDEO_WIDTH + (cell.x0 - RENDER_LEFT);
    if constexpr (Op == render_op::shadow) {
      uint16_t* shpri = w->shadow_pri + pri_base;
      for (int i = 0; i < n; i++) {
        const uint32_t pen = src[src_cols[i]];
        const uint32_t mark = shpri[i];
        // Shadow pens are few; the table is large, so it is read only where it applies.
        if (pen - c.pen_low > c.pen_span || c.order > (mark & 0xFF) ||
            c.shadow_mark >> 8 >= mark >> 8)
          continue;
        // For example, against the initial 0xFFFF a mark of 0x1C05 is written; any later pass
        // whose priority is 0x1C or more then skips this pixel.
        shpri[i] = static_cast<uint16_t>(c.shadow_mark);
        // The pixel's top five bits per channel are replaced by the group's table colour.
        dst[i] = c.shadow->colour[render_shadow_index(dst[i])];
      }
    } else {
      for (int i = 0; i < n; i++) {
        const uint32_t pen = src[src_cols[i]];
        pens[i] = static_cast<uint8_t>(pen);
        // Colours are looked up for every pen; sprite_row discards those outside the pen range.
        colours[i] = c.palette[pen];
      }
      // Opaque cells pass 255, so only blend cells blend.
      Rows::sprite_row(dst, w->sprite_pri + pri_base, pens, colours, n, c.pen_low, c.pen_span,
                       c.order, Op == render_op::blend ? c.alpha : 255);
    }
  }
}

template <typename Rows>
constexpr render_kernels kernels_of() {
  // The cells are listed in render_op order, so sprite_cell[op] indexes them; shadow_colours is
  // true, so update_shadow_tables builds the colour tables for these kernels.
  return {layer_span<Rows>,
          {sprite_cell<Rows, render_op::opaque>, sprite_cell<Rows, render_op::blend>,
           sprite_cell<Rows, render_op::shadow>},
          true};
}

constexpr render_kernels kPlain = kernels_of<plain_rows>();
#if defined(__SSE2__)
constexpr render_kernels kSse2 = kernels_of<sse2_rows>();
#endif

}  // namespace

const render_kernels* render_kernels_of(render_path path) {
  switch (path) {
    // Plain always exists; without SSE2 in the build, sse2 falls to the default and gives nullptr.
    case render_path::plain: return &kPlain;
#if defined(__SSE2__)
    case render_path::sse2: return &kSse2;
#endif
    case render_path::avx2: return render_kernels_avx2();
    default: return nullptr;
  }
}
