// The span and row loops of the renderer: the SSE2 forms against the plain loops.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/render_internal.h"

#if defined(__SSE2__)

namespace {

// The fixed seed makes every run draw the same data. Each buffer has RENDER_ROW_PAD spare entries
// past n, so wide loops may touch the tail.
struct rows_fixture {
  std::mt19937 rng{12345};
  uint32_t colour() { return rng() & 0x00FFFFFF; }
  std::vector<uint32_t> colours(int n, bool with_holes) {
    std::vector<uint32_t> c(n + RENDER_ROW_PAD);
    // With holes, about one colour in three is RENDER_TRANSPARENT.
    for (uint32_t& x : c) x = with_holes && rng() % 3 == 0 ? RENDER_TRANSPARENT : colour();
    return c;
  }
};

// The lengths sit around multiples of 4 and 16, plus the empty span, so leftover tails and n = 0
// are both covered. The blend runs on the outputs of the store, so the two calls chain.
TEST(RenderRows, SpansMatchThePlainLoops) {
  rows_fixture f;
  for (int n : {0, 1, 3, 4, 5, 16, 17, 384}) {
    for (uint32_t alpha : {1u, 123u, 132u, 254u}) {
      const std::vector<uint32_t> colours = f.colours(n, true);
      std::vector<uint32_t> a = f.colours(n, false), b = a;
      render_store_span_sse2(a.data(), colours.data(), n);
      render_store_span_plain(b.data(), colours.data(), n);
      EXPECT_EQ(a, b) << n;
      render_blend_span_sse2(a.data(), colours.data(), n, alpha);
      render_blend_span_plain(b.data(), colours.data(), n, alpha);
      EXPECT_EQ(a, b) << n << " " << alpha;
    }
  }
}

// Span widths 13 and 14 from pen 1 test both ends of the pen window. About a third of the priority
// bytes are 0xFF.
TEST(RenderRows, SpriteRowsMatchThePlainLoops) {
  rows_fixture f;
  for (int n : {1, 7, 15, 16, 17, 33, 384}) {
    for (uint32_t alpha : {255u, 132u}) {
      for (const auto& [low, span] : {std::pair{1u, 14u}, std::pair{1u, 13u}}) {
        std::vector<uint8_t> pens(n + RENDER_ROW_PAD, 0), pri_a(n + RENDER_ROW_PAD);
        // Only the first n pens are random; the padding stays pen 0.
        for (int i = 0; i < n; i++) pens[i] = static_cast<uint8_t>(f.rng() % 16);
        for (uint8_t& p : pri_a) p = static_cast<uint8_t>(f.rng() % 3 == 0 ? 0xFF : f.rng());
        std::vector<uint8_t> pri_b = pri_a;
        const std::vector<uint32_t> colours = f.colours(n, false);
        std::vector<uint32_t> a = f.colours(n, false), b = a;
        const uint32_t order = f.rng() & 0xFF;
        render_sprite_row_sse2(a.data(), pri_a.data(), pens.data(), colours.data(), n, low, span,
                               order, alpha);
        render_sprite_row_plain(b.data(), pri_b.data(), pens.data(), colours.data(), n, low, span,
                                order, alpha);
        EXPECT_EQ(a, b) << n << " " << alpha;
        // The row loops also write priority bytes, so the two priority buffers must match as well.
        EXPECT_EQ(pri_a, pri_b) << n << " " << alpha;
      }
    }
  }
}

}  // namespace

#endif
