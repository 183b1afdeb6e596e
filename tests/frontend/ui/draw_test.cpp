// The filled shapes read back from the software renderer.
#include "tests/frontend/ui/ui_fixture.h"

using DrawTest = UiTest;

TEST_F(DrawTest, OpaqueColoursReplaceAndTranslucentOnesBlend) {
  clear(0x0000ff);
  ui_fill_rect(renderer, 10, 10, 20, 20, 0xff0000ffu);  // opaque red
  SDL_BlendMode mode;
  SDL_GetRenderDrawBlendMode(renderer, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_NONE);
  EXPECT_EQ(pixel(10, 10), 0xff0000u);
  EXPECT_EQ(pixel(29, 29), 0xff0000u);
  EXPECT_EQ(pixel(30, 30), 0x0000ffu);

  ui_fill_rect(renderer, 40, 10, 20, 20, 0xfe0000ffu);  // red, alpha 254
  SDL_GetRenderDrawBlendMode(renderer, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
  std::uint32_t p = pixel(45, 15);
  EXPECT_NE(p, 0xff0000u);
  EXPECT_GT(p >> 16, 0xf0u);
  EXPECT_GT(p & 0xff, 0u);  // a trace of the blue beneath

  ui_fill_rect(renderer, 70, 10, 20, 20, 0x00000000u);  // fully transparent: nothing changes
  EXPECT_EQ(pixel(75, 15), 0x0000ffu);
}

TEST_F(DrawTest, RoundedCornersOfRadiusTen) {
  ui_round_rect(renderer, 100, 100, 200, 60, 10, 0xffffffffu);
  // Rows counted from the outer edge start this many pixels in, top and bottom alike.
  for (int k = 0; k < 10; ++k) {
    auto top = lit_span(100 + k, 90, 320);
    auto bottom = lit_span(159 - k, 90, 320);
    EXPECT_EQ(top, bottom) << "row " << k;
    EXPECT_EQ(299 - top.second, top.first - 100) << "row " << k << " is symmetric";
    if (k == 0) {
      EXPECT_EQ(top.first, 107);
    } else if (k == 9) {
      EXPECT_EQ(top.first, 100);
    }
  }
  EXPECT_EQ(lit_span(130, 90, 320), std::make_pair(100, 299));
  EXPECT_EQ(lit_span(99, 90, 320).first, -1);
  EXPECT_EQ(lit_span(160, 90, 320).first, -1);
}

TEST_F(DrawTest, TranslucentRoundedRectCoversEveryPixelOnce) {
  ui_round_rect(renderer, 10, 10, 120, 50, 16, 0x80ffffffu);
  std::uint32_t seen = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 140; ++x) {
      std::uint32_t p = pixel(x, y);
      if (!p) continue;
      if (!seen) seen = p;
      ASSERT_EQ(p, seen) << x << "," << y;
    }
  EXPECT_NE(seen, 0u);
}

TEST_F(DrawTest, RadiusIsLimitedByHeightThenWidth) {
  struct row {
    int w, h, radius;
    int first_of_top_row;  // where the outermost row starts, from the left edge
  } rows[] = {
      {100, 20, 50, 7},  // radius 10 (half the height): fully rounded ends
      {12, 40, 30, 4},   // radius 6 (half the width)
      {100, 20, 0, 0},   // radius 0: a plain rectangle
  };
  for (const row& r : rows) {
    clear(0);
    ui_round_rect(renderer, 50, 50, r.w, r.h, r.radius, 0xffffffffu);
    EXPECT_EQ(lit_span(50, 0, 300).first - 50, r.first_of_top_row) << r.w << "x" << r.h;
    EXPECT_EQ(lit_span(50 + r.h / 2, 0, 300), std::make_pair(50, 50 + r.w - 1))
        << r.w << "x" << r.h;
  }
}

TEST_F(DrawTest, GradientBands) {
  struct row {
    int h, bands;
  } rows[] = {{10, 10}, {200, 64}, {64, 64}};
  const std::uint32_t top = 0xff000000u, bottom = 0xff0000ffu;  // black to red, opaque
  for (const row& r : rows) {
    clear(0x00ff00);
    ui_gradient(renderer, 0, 0, 8, r.h, top, bottom);
    for (int k = 0; k < r.bands; ++k) {
      std::uint32_t red = static_cast<std::uint32_t>(k * 255 / r.bands);
      for (int y = k * r.h / r.bands; y < (k + 1) * r.h / r.bands; ++y)
        ASSERT_EQ(pixel(4, y), red << 16) << "height " << r.h << ", band " << k << ", row " << y;
    }
    EXPECT_EQ(pixel(4, r.h), 0x00ff00u);  // nothing below
  }
  clear(0x00ff00);
  ui_gradient(renderer, 0, 0, 8, 0, top, bottom);
  EXPECT_EQ(pixel(0, 0), 0x00ff00u);
  ui_gradient(renderer, 0, 0, 8, 100, 0xff336699u, 0xff336699u);
  EXPECT_EQ(pixel(0, 0), pixel(0, 99));
}

TEST_F(DrawTest, GradientBlendsEachBandByItsOwnAlpha) {
  clear(0x0000ff);
  ui_gradient(renderer, 0, 0, 4, 2, 0xff00ff00u, 0x0000ff00u);  // opaque green, then half-way
  EXPECT_EQ(pixel(0, 0), 0x00ff00u);
  std::uint32_t p = pixel(0, 1);  // alpha 128: half green over blue
  EXPECT_NEAR(static_cast<int>(p >> 8 & 0xff), 127, 2);
  EXPECT_NEAR(static_cast<int>(p & 0xff), 128, 2);
}
