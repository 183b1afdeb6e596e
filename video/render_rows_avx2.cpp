// The kernels of render_rows.cpp with AVX2, for processors that have it (checked at run time;
// the rest of the program keeps the build's default instruction set, so every function here
// carries the target itself and calls nothing outside this file but intrinsics).
//
// A layer span is worked tile by tile: the tile row's eight pens are read as one 64-bit word
// (byte-swapped for an x flip), the columns outside the span are cleared to pen 0, and a tile
// row without a pen is skipped before any colour is looked up. A sprite cell row takes its
// pens from the cell's 16-pen source row with one byte shuffle per 32 columns, and 32 columns
// whose pens or priorities rule out every pixel are skipped after one test.
#include <algorithm>
#include <cstring>

#include "video/render_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define RENDER_AVX2 __attribute__((target("avx2")))

namespace {

// alpha x new + (256 - alpha) x old per channel for eight pixels, each channel widened to 16
// bits, where the sum stays below 65,536.
RENDER_AVX2 inline __m256i blend8(__m256i fresh, __m256i old, __m256i a, __m256i inv) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo =
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(fresh, zero), a),
                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(old, zero), inv)),
                        8);
  const __m256i hi =
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(fresh, zero), a),
                                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(old, zero), inv)),
                        8);
  return _mm256_packus_epi16(lo, hi);  // bits 24-31 of a kept pixel are 0 in both
}

RENDER_AVX2 inline __m256i load(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
RENDER_AVX2 inline void store(void* p, __m256i x) {
  _mm256_storeu_si256(static_cast<__m256i*>(p), x);
}

// Eight columns of a tile row from screen column xt: the tile row's pens, those outside the
// span cleared by `keep`.
template <bool Blended>
RENDER_AVX2 inline void layer_tile(const render_layer_ctx& c, const render_tile_row* d, uint32_t tc,
                                   uint32_t row_offset, uint32_t* out, uint64_t keep, __m256i a,
                                   __m256i inv) {
  const uint32_t info = d->info[tc];
  uint64_t pens;
  std::memcpy(&pens, d->tile[tc] + (row_offset ^ ((info >> 16) & 0xFF)), 8);
  if (info >> 24) pens = __builtin_bswap64(pens);  // pixel column j shows pen 7 - j
  pens &= keep;
  if (!pens) return;
  const __m256i p = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(pens)));
  __m256i fresh =
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(c.colours + (info & 0x1FF)), p, 4);
  const __m256i old = load(out);
  if (Blended) fresh = blend8(fresh, old, a, inv);
  store(out, _mm256_blendv_epi8(old, fresh, _mm256_cmpgt_epi32(p, _mm256_setzero_si256())));
}

template <bool Blended>
RENDER_AVX2 void layer_span_at(const render_layer_ctx& ctx, uint32_t* row, const uint16_t* cells,
                               uint32_t py, uint32_t u, int x0, int x1) {
  const render_layer_ctx c = ctx;  // a local copy: the stores below cannot alias it
  const __m256i a = _mm256_set1_epi16(static_cast<short>(c.alpha));
  const __m256i inv = _mm256_set1_epi16(static_cast<short>(256 - c.alpha));
  // The tile row, decoded when its first screen row is drawn: pages of one screen row lie
  // 8 KB apart and so take different slots.
  render_tile_row* d =
      &c.decoded[(reinterpret_cast<uintptr_t>(cells) >> 13) & (RENDER_TILE_ROWS - 1)];
  if (d->cells != cells) {
    d->cells = cells;
    for (int i = 0; i < 64; i++) {
      uint32_t tile = cells[2 * i + 1];
      if (tile >= c.tile_count) tile %= c.tile_count;
      d->tile[i] = c.tiles + 64 * tile;
      d->info[i] = c.attr->packed[cells[2 * i] & 0xFF];
    }
  }
  const uint32_t row_offset = 8 * py;
  const uint32_t first = u + static_cast<uint32_t>(x0);
  uint32_t tc = (first >> 3) & 63;
  // xt: the screen column of the tile's pixel column 0, from 7 left of x0 up to x1 - 1; the
  // eight columns from it lie inside the working picture's row. The first and the last tile
  // may show only part of their columns.
  int xt = x0 - static_cast<int>(first & 7);
  const uint64_t all = ~uint64_t{0};
  auto right = [&](int from) { return x1 - from < 8 ? ~(all << (8 * (x1 - from))) : all; };
  layer_tile<Blended>(c, d, tc, row_offset, row + xt, (all << (8 * (x0 - xt))) & right(xt), a, inv);
  for (xt += 8, tc = (tc + 1) & 63; xt + 8 <= x1; xt += 8, tc = (tc + 1) & 63) {
    layer_tile<Blended>(c, d, tc, row_offset, row + xt, all, a, inv);
  }
  if (xt < x1) layer_tile<Blended>(c, d, tc, row_offset, row + xt, right(xt), a, inv);
}

RENDER_AVX2 void layer_span(const render_layer_ctx& c, uint32_t* row, const uint16_t* cells,
                            uint32_t py, uint32_t u, int x0, int x1) {
  if (c.alpha < 255)
    layer_span_at<true>(c, row, cells, py, u, x0, x1);
  else
    layer_span_at<false>(c, row, cells, py, u, x0, x1);
}

// The 16 pens of a cell's source row in both halves.
RENDER_AVX2 inline __m256i source_row(const uint8_t* pens, uint32_t acc_y) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(pens + 16 * (acc_y >> 19))));
}

// Eight pixels of a sprite row from the low eight bytes of their pens and write marks, with
// the sprite's 16 colours in pal_lo and pal_hi.
template <bool Blended>
RENDER_AVX2 inline void put8(uint32_t* out, __m128i pens8, __m128i write8, __m256i pal_lo,
                             __m256i pal_hi, __m256i a, __m256i inv) {
  const __m256i p32 = _mm256_cvtepu8_epi32(pens8);
  __m256i fresh = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(pal_lo, p32),
                                     _mm256_permutevar8x32_epi32(pal_hi, p32),
                                     _mm256_cmpgt_epi32(p32, _mm256_set1_epi32(7)));
  const __m256i old = load(out);
  if (Blended) fresh = blend8(fresh, old, a, inv);
  store(out, _mm256_blendv_epi8(old, fresh, _mm256_cvtepi8_epi32(write8)));
}

// Normal and blended sprite passes.
template <bool Blended>
RENDER_AVX2 void sprite_cell(render_work* w, const render_pass_ctx& ctx, const render_cell& where) {
  const render_pass_ctx c = ctx;  // local copies: the stores below cannot alias them
  const render_cell cell = where;
  const int chunks = (cell.x1 - cell.x0 + 31) / 32;
  const __m256i low = _mm256_set1_epi8(static_cast<char>(c.pen_low));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(c.pen_span));
  const __m256i order = _mm256_set1_epi8(static_cast<char>(c.order));
  const __m256i a = _mm256_set1_epi16(static_cast<short>(c.alpha));
  const __m256i inv = _mm256_set1_epi16(static_cast<short>(256 - c.alpha));
  const __m256i pal_lo = load(c.palette), pal_hi = load(c.palette + 8);
  uint32_t acc_y = cell.acc_y;
  for (int y = cell.y0; y < cell.y1; y++, acc_y += static_cast<uint32_t>(cell.step_y)) {
    const __m256i src = source_row(cell.pens, acc_y);
    uint32_t* dst = &w->frame[y][cell.x0];
    uint8_t* pri = w->sprite_pri + (y - RENDER_TOP) * VIDEO_WIDTH + (cell.x0 - RENDER_LEFT);
    for (int k = 0; k < chunks; k++) {
      // Columns past the cell's width take pen 0 (source column 0x80), which is never drawn.
      const __m256i pens = _mm256_shuffle_epi8(src, load(cell.src_cols + 32 * k));
      const __m256i p = _mm256_sub_epi8(pens, low);
      const __m256i drawn = _mm256_cmpeq_epi8(_mm256_min_epu8(p, span), p);  // pen - low <= span
      const __m256i marks = load(pri + 32 * k);
      const __m256i nearer =
          _mm256_cmpeq_epi8(_mm256_min_epu8(order, marks), order);  // order <= mark
      const __m256i write = _mm256_and_si256(drawn, nearer);
      const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(write));
      if (!bits) continue;
      store(pri + 32 * k, _mm256_blendv_epi8(marks, order, write));
      const __m128i p0 = _mm256_castsi256_si128(pens), p1 = _mm256_extracti128_si256(pens, 1);
      const __m128i w0 = _mm256_castsi256_si128(write), w1 = _mm256_extracti128_si256(write, 1);
      uint32_t* out = dst + 32 * k;
      if (bits & 0x000000FF) put8<Blended>(out, p0, w0, pal_lo, pal_hi, a, inv);
      if (bits & 0x0000FF00)
        put8<Blended>(out + 8, _mm_srli_si128(p0, 8), _mm_srli_si128(w0, 8), pal_lo, pal_hi, a,
                      inv);
      if (bits & 0x00FF0000) put8<Blended>(out + 16, p1, w1, pal_lo, pal_hi, a, inv);
      if (bits & 0xFF000000)
        put8<Blended>(out + 24, _mm_srli_si128(p1, 8), _mm_srli_si128(w1, 8), pal_lo, pal_hi, a,
                      inv);
    }
  }
}

// Per channel byte (blue, green, red, none), as a shadow sum adds or subtracts.
RENDER_AVX2 inline __m256i channels(int32_t r, int32_t g, int32_t b) {
  return _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(r) & 0xFF) << 16 |
                                            (static_cast<uint32_t>(g) & 0xFF) << 8 |
                                            (static_cast<uint32_t>(b) & 0xFF)));
}

// Shades eight pixels where write32 is set: each channel's top five bits widened to eight,
// plus `add` wrapped, or plus `add` minus `sub` clamped to 0-255.
RENDER_AVX2 inline void shade8(uint32_t* out, __m256i write32, __m256i add, __m256i sub,
                               bool wrap) {
  const __m256i old = load(out);
  const __m256i top = _mm256_and_si256(old, _mm256_set1_epi32(0x00F8F8F8));
  const __m256i wide = _mm256_or_si256(
      top, _mm256_and_si256(_mm256_srli_epi32(top, 5), _mm256_set1_epi32(0x00070707)));
  const __m256i shaded =
      wrap ? _mm256_add_epi8(wide, add) : _mm256_subs_epu8(_mm256_adds_epu8(wide, add), sub);
  store(out,
        _mm256_blendv_epi8(old, _mm256_and_si256(shaded, _mm256_set1_epi32(0x00FFFFFF)), write32));
}

// Shadow passes: 16-bit marks. The shadow table of a group is the same per-channel sum for
// every entry (the channel's top five bits widened to eight, plus the delta, clamped or
// wrapped), so it is computed here rather than looked up.
RENDER_AVX2 void shadow_cell(render_work* w, const render_pass_ctx& ctx, const render_cell& where) {
  const render_pass_ctx c = ctx;  // local copies: the stores below cannot alias them
  const render_cell cell = where;
  const int chunks = (cell.x1 - cell.x0 + 31) / 32;
  const __m256i low = _mm256_set1_epi8(static_cast<char>(c.pen_low));
  const __m256i span = _mm256_set1_epi8(static_cast<char>(c.pen_span));
  const __m256i order = _mm256_set1_epi16(static_cast<short>(c.order));
  const __m256i priority = _mm256_set1_epi16(static_cast<short>(c.shadow_mark >> 8));
  const __m256i mark = _mm256_set1_epi16(static_cast<short>(c.shadow_mark));
  const __m256i low_byte = _mm256_set1_epi16(0xFF);
  const render_shadow_table* t = c.shadow;
  const bool wrap = t->wrap != 0;
  const __m256i add =
      wrap ? channels(t->red, t->green, t->blue)
           : channels(std::max(t->red, 0), std::max(t->green, 0), std::max(t->blue, 0));
  const __m256i sub = channels(std::max(-t->red, 0), std::max(-t->green, 0), std::max(-t->blue, 0));
  uint32_t acc_y = cell.acc_y;
  for (int y = cell.y0; y < cell.y1; y++, acc_y += static_cast<uint32_t>(cell.step_y)) {
    const __m256i src = source_row(cell.pens, acc_y);
    uint32_t* dst = &w->frame[y][cell.x0];
    uint16_t* shpri = w->shadow_pri + (y - RENDER_TOP) * VIDEO_WIDTH + (cell.x0 - RENDER_LEFT);
    for (int k = 0; k < chunks; k++) {
      const __m256i pens = _mm256_shuffle_epi8(src, load(cell.src_cols + 32 * k));
      const __m256i p = _mm256_sub_epi8(pens, low);
      const __m256i drawn = _mm256_cmpeq_epi8(_mm256_min_epu8(p, span), p);
      if (!_mm256_movemask_epi8(drawn)) continue;
      for (int h = 0; h < 2; h++) {
        const __m256i d16 = _mm256_cvtepi8_epi16(h ? _mm256_extracti128_si256(drawn, 1)
                                                   : _mm256_castsi256_si128(drawn));
        uint16_t* marks_at = shpri + 32 * k + 16 * h;
        const __m256i marks = load(marks_at);
        // order <= the mark's order byte, priority < its priority byte
        const __m256i later =
            _mm256_cmpeq_epi16(_mm256_min_epu16(order, _mm256_and_si256(marks, low_byte)), order);
        const __m256i above = _mm256_cmpgt_epi16(_mm256_srli_epi16(marks, 8), priority);
        const __m256i write = _mm256_and_si256(d16, _mm256_and_si256(later, above));
        const uint32_t bits = static_cast<uint32_t>(_mm256_movemask_epi8(write));
        if (!bits) continue;
        store(marks_at, _mm256_blendv_epi8(marks, mark, write));
        uint32_t* out = dst + 32 * k + 16 * h;
        if (bits & 0xFFFF)
          shade8(out, _mm256_cvtepi16_epi32(_mm256_castsi256_si128(write)), add, sub, wrap);
        if (bits >> 16)
          shade8(out + 8, _mm256_cvtepi16_epi32(_mm256_extracti128_si256(write, 1)), add, sub,
                 wrap);
      }
    }
  }
}

constexpr render_kernels kAvx2 = {
    layer_span, {sprite_cell<false>, sprite_cell<true>, shadow_cell}, false};

}  // namespace

const render_kernels* render_kernels_avx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? &kAvx2 : nullptr;
}

#else

const render_kernels* render_kernels_avx2() { return nullptr; }

#endif
