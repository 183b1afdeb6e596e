// The inner loops that touch the most pixels: a span of a tile layer and a row of a normal or
// blended sprite pass. Where the processor has SSE2 (every x86-64 does) they work
// on four or sixteen pixels at a time; a blend widens each channel to 16 bits, where
// alpha x new + (256 - alpha) x old stays below 65,536 and so is exact. VIDEO_SCALAR_ROWS
// builds the plain loops instead (the tests compare the two).
#include "video/render_internal.h"

#if defined(__SSE2__) && !defined(VIDEO_SCALAR_ROWS)
#include <emmintrin.h>

namespace {

__m128i blend4(__m128i fresh, __m128i old, __m128i a, __m128i inv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(fresh, zero), a),
                                                    _mm_mullo_epi16(_mm_unpacklo_epi8(old, zero), inv)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(fresh, zero), a),
                                                    _mm_mullo_epi16(_mm_unpackhi_epi8(old, zero), inv)), 8);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
}

// take ? a : b, lane by lane (take all ones or all zeros).
__m128i select(__m128i take, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(take, a), _mm_andnot_si128(take, b));
}

}  // namespace
#endif

void render_store_span(uint32_t* dst, const uint32_t* colours, int n) {
    int i = 0;
#if defined(__SSE2__) && !defined(VIDEO_SCALAR_ROWS)
    for (; i + 4 <= n; i += 4) {
        const __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), select(_mm_srai_epi32(fresh, 31), old, fresh));
    }
#endif
    for (; i < n; i++) dst[i] = render_select(colours[i] != RENDER_TRANSPARENT, colours[i], dst[i]);
}

void render_blend_span(uint32_t* dst, const uint32_t* colours, int n, uint32_t alpha) {
    int i = 0;
#if defined(__SSE2__) && !defined(VIDEO_SCALAR_ROWS)
    const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - alpha));
    for (; i + 4 <= n; i += 4) {
        const __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i transparent = _mm_srai_epi32(fresh, 31);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), select(transparent, old, blend4(fresh, old, a, inv)));
    }
#endif
    for (; i < n; i++) {
        const uint32_t c = colours[i];
        dst[i] = render_select(c != RENDER_TRANSPARENT, render_blend(c & 0x00FFFFFF, dst[i], alpha), dst[i]);
    }
}

void render_sprite_row(uint32_t* dst, uint8_t* pri, const uint8_t* pens, const uint32_t* colours, int n,
                       uint32_t pen_low, uint32_t pen_span, uint32_t order, uint32_t alpha) {
#if defined(__SSE2__) && !defined(VIDEO_SCALAR_ROWS)
    // Lanes past n hold pen 0, which is never drawn, so they store back what they read.
    const __m128i low = _mm_set1_epi8(static_cast<char>(pen_low));
    const __m128i span = _mm_set1_epi8(static_cast<char>(pen_span));
    const __m128i ord = _mm_set1_epi8(static_cast<char>(order));
    const __m128i a = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i inv = _mm_set1_epi16(static_cast<short>(256 - alpha));
    for (int i = 0; i < n; i += 16) {
        const __m128i p = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pens + i)), low);
        const __m128i drawn = _mm_cmpeq_epi8(_mm_min_epu8(p, span), p);  // pen - low <= span, unsigned
        const __m128i marks = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pri + i));
        const __m128i nearer = _mm_cmpeq_epi8(_mm_min_epu8(ord, marks), ord);  // order <= mark
        const __m128i write = _mm_and_si128(drawn, nearer);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pri + i), select(write, ord, marks));
        const __m128i w16[2] = {_mm_unpacklo_epi8(write, write), _mm_unpackhi_epi8(write, write)};
        for (int q = 0; q < 4; q++) {
            const __m128i w32 = (q & 1) ? _mm_unpackhi_epi16(w16[q >> 1], w16[q >> 1])
                                        : _mm_unpacklo_epi16(w16[q >> 1], w16[q >> 1]);
            __m128i* out = reinterpret_cast<__m128i*>(dst + i + 4 * q);
            const __m128i old = _mm_loadu_si128(out);
            __m128i fresh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i + 4 * q));
            if (alpha < 255) fresh = blend4(fresh, old, a, inv);
            _mm_storeu_si128(out, select(w32, fresh, old));
        }
    }
#else
    for (int i = 0; i < n; i++) {
        const bool write = (pens[i] - pen_low <= pen_span) & (order <= pri[i]);
        pri[i] = static_cast<uint8_t>(render_select(write, order, pri[i]));
        const uint32_t colour = alpha < 255 ? render_blend(colours[i], dst[i], alpha) : colours[i];
        dst[i] = render_select(write, colour, dst[i]);
    }
#endif
}
