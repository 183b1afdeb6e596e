// Tile layers: split modes and flips, page layouts and ownership, scrolling in every mode,
// pen 0, the fifth plane and blending.
#include <gtest/gtest.h>

#include "tests/video/scene.h"
#include "tools/testrom_gen/graphics.h"

namespace {

// Horizontal offsets of the four layers, subtracted from every scroll value.
constexpr int kOffset[4] = {-1, 1, 3, 4};

void set_scroll_mode(scene& s, int layer, unsigned mode) {
  s.reg(5, static_cast<uint16_t>((s.v->tessel_regs[5] & ~(3u << (2 * layer))) |
                                 (mode << (2 * layer))));
}

// Whole-layer scroll (mode 1) that puts layer pixel (lx, ly) at picture pixel (0, 0).
void place(scene& s, int layer, int lx, int ly) {
  set_scroll_mode(s, layer, 1);
  s.reg(20 + layer, static_cast<uint16_t>(lx - 40 + kOffset[layer]));
  s.reg(16 + layer, static_cast<uint16_t>(ly - 16));
}

// Split mode 2 (register 3 = 0x80) keeps the colour code in attribute bits 4-7.
constexpr uint16_t attr2(int colour) { return static_cast<uint16_t>(colour << 4); }

// Each layer L on its own page L (page row 0), drawn alone.
void one_page_per_layer(scene& s) {
  s.reg(3, 0x80);
  for (int l = 0; l < 4; l++) s.layout(l, l, 0, 1, 1);
}

// Ramp pages: cell colour code = tile column (or row) AND 15 and tile 1 (or 2), so a pixel
// gives its layer column (or row) modulo 128 (see ramp_position).
void ramp_page(scene& s, int page, bool along_x) {
  for (int r = 0; r < 32; r++) {
    for (int c = 0; c < 64; c++) s.cell(page, r, c, attr2((along_x ? c : r) & 15), along_x ? 1 : 2);
  }
}
int ramp_position(const scene& s, int x, int y) {
  const int i = s.index_at(x, y);
  if (i < 0) return -1;
  return ((i >> 4) & 15) * 8 + (i & 15) - 1;
}

TEST(LayerScene, SplitModesAndFlipEnables) {
  // Colour code 5 with both flip bits set, in each split mode's places; high byte ignored.
  constexpr uint16_t kAttr[4] = {0xFFD4, 0xFF74, 0xFF5C, 0xFF53};
  for (unsigned mode = 0; mode < 4; mode++) {
    for (unsigned enables = 0; enables < 4; enables++) {
      scene s;
      s.reg(3, static_cast<uint16_t>(mode << 6 | 0x3F));
      s.layout(1, 1, 0, 1, 1);
      s.fill_page(1, kAttr[mode], 3);
      s.reg(1, static_cast<uint16_t>(enables << 2 | 0xF3));  // other layers' enables set
      s.prl(24, 0xFE);                                       // palette bank 2
      s.prl(45, 0x02);
      place(s, 1, 0, 0);
      s.render();
      const bool fx = enables & 1, fy = enables & 2;
      for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
          const unsigned pen = graphics_tile_pen(3, fx ? 7 - x : x, fy ? 7 - y : y);
          const int expect = pen ? static_cast<int>(512 + 5 * 16 + pen) : -1;
          ASSERT_EQ(s.index_at(x, y), expect)
              << "mode " << mode << " enables " << enables << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(LayerScene, FifthPlanePensReachTheNextColourCodeAndPenZeroIsAHole) {
  scene s;
  s.background(0x123456);
  one_page_per_layer(s);
  s.fill_page(3, attr2(15), 4);  // every pen 0-31
  s.prl(26, 3);                  // palette bank 3
  s.prl(45, 0x08);
  place(s, 3, 0, 0);
  s.render();
  for (int y = 0; y < 4; y++) {
    for (int x = 0; x < 8; x++) {
      const int pen = 8 * y + x;
      if (pen == 0)
        EXPECT_EQ(s.at(x, y), 0x123456u);
      else
        EXPECT_EQ(s.index_at(x, y), 1008 + pen) << pen;
    }
  }
}

TEST(LayerScene, PageLayoutsOwnersAndWrapping) {
  struct Case {
    int x, y, w, h;
    int corner_x, corner_y;  // layer pixel at the centre of the probes
    int pages[4];            // page seen above-left, above-right, below-left, below-right; -1 hole
    int last;                // layer whose layout is written last (the active layer)
  };
  const Case cases[] = {
      {0, 0, 1, 1, 0, 0, {0, 0, 0, 0}, 2},
      {1, 1, 2, 2, 512, 256, {5, 6, 9, 10}, 2},
      {2, 1, 2, 1, 512, 0, {6, 7, 6, 7}, 2},
      {3, 2, 2, 2, 512, 256, {11, 8, -1, 12}, 2},    // page 15 is layer 3's
      {1, 3, 4, 4, 1536, 768, {7, 4, 11, 8}, 2},     // wraps both ways, association kept
      {0, 0, 4, 4, 1536, 768, {10, 11, 14, 15}, 2},  // covers the grid: every page is active's
      {0, 0, 4, 4, 1536, 768, {10, 11, 14, 15}, 3},  // the active layer is another one
      {0, 0, 1, 2, 256, 256, {0, 0, 4, 4}, 2},
      {2, 2, 1, 4, 0, 512, {14, 14, 2, 2}, 2},  // rows 2, 3, 0, 1, over layers 0 and 1
  };
  for (const Case& c : cases) {
    scene s;
    s.background(0x000001);
    s.reg(3, 0x80);
    for (int p = 0; p < 16; p++) s.fill_page(p, attr2(p), 5);  // solid pen 1, colour code p
    s.layout(0, 2, 1, 1, 1);                                   // page 6
    s.layout(1, 2, 0, 1, 1);                                   // page 2
    if (c.last == 2) s.layout(3, 3, 3, 1, 1);
    s.layout(2, c.x, c.y, c.w, c.h);
    if (c.last == 3) s.layout(3, 3, 3, 1, 1);
    s.prl(45, 0x04);
    place(s, 2, c.corner_x - 100, c.corner_y - 50);
    s.render();
    const int probes[4][2] = {{99, 49}, {100, 49}, {99, 50}, {100, 50}};
    for (int q = 0; q < 4; q++) {
      const int seen = s.at(probes[q][0], probes[q][1]) == 1
                           ? -1
                           : (s.index_at(probes[q][0], probes[q][1]) >> 4);
      EXPECT_EQ(seen, c.pages[q]) << c.x << "," << c.y << " " << c.w << "x" << c.h << " quadrant "
                                  << q;
    }
  }
}

TEST(LayerScene, ThreePageColumnsClearBitNineOfTheScroll) {
  scene s;
  s.background(0x000001);
  s.reg(3, 0x80);
  for (int p = 0; p < 4; p++) s.fill_page(p, attr2(p), 5);
  s.layout(3, 3, 3, 1, 1);
  s.layout(2, 0, 0, 3, 1);
  s.prl(45, 0x04);
  set_scroll_mode(s, 2, 1);
  s.reg(22, 700 + 3);  // u = 700: X = 188
  s.render();
  EXPECT_EQ(s.index_at(0, 0) >> 4, 0);
  EXPECT_EQ(s.index_at(283, 0) >> 4, 0);  // screen column 323
  EXPECT_EQ(s.index_at(284, 0) >> 4, 1);  // screen column 324
  EXPECT_EQ(s.index_at(383, 223) >> 4, 1);
}

TEST(LayerScene, DisabledLayersAndPagesLeaveHoles) {
  scene s;
  s.background(0x000001);
  s.reg(3, 0x80);
  for (int p = 0; p < 16; p++) s.fill_page(p, attr2(p), 5);
  s.layout(0, 0, 0, 1, 1);
  s.layout(1, 0, 1, 1, 1);
  s.layout(3, 3, 3, 1, 1);
  s.layout(2, 0, 0, 4, 4);  // covers the grid: association 0, every page layer 2's
  s.prl(45, 0x01);          // layer 0 draws its page 0, which layer 2 owns
  place(s, 0, 0, 0);
  s.render();
  EXPECT_EQ(s.index_at(0, 0) >> 4, 0);
  EXPECT_EQ(s.v->page_layer[0], 2);
  s.reg(4, 0x0F);
  s.reg(4, 0x0B);  // layer 2 off: every page it owns is disabled, for layer 0 too
  s.render();
  EXPECT_EQ(s.at(0, 0), 1u);
  EXPECT_EQ(s.at(383, 223), 1u);
  s.reg(4, 0x0F);
  s.reg(4, 0x0E);  // layer 0 off, layer 2 on: the pages draw again, layer 0 is not asked
  s.render();
  EXPECT_EQ(s.index_at(0, 0) >> 4, 0);
}

// A page whose page_enable is 0 leaves a 512 x 256 hole in its layer through which the layer
// behind shows: layer 0 (two by two pages, in front) with its page 5 disabled over layer 1.
// The hole's near corner, then its far corner, on the picture.
TEST(LayerScene, DisabledPageIsAHoleOverTheLayerBehind) {
  struct Case {
    int lx, ly;
    int x, y;
    bool before;
  };  // layer 0 pixel at picture (0, 0); corner
  for (const Case& c : {Case{412, 206, 100, 50, false}, Case{912, 456, 112, 56, true}}) {
    scene s;
    s.background(0x000001);
    s.reg(3, 0x80);
    s.layout(0, 0, 0, 2, 2);  // pages 0, 1, 4, 5
    s.layout(1, 2, 2, 2, 2);  // pages 10, 11, 14, 15
    s.layout(2, 2, 0, 1, 1);
    s.layout(3, 2, 0, 1, 1);
    for (int p : {0, 1, 4, 5}) s.fill_page(p, attr2(1), 5);
    for (int p : {10, 11, 14, 15}) s.fill_page(p, attr2(2), 5);
    s.prl(45, 0x03);
    s.prl(7, 0x10);
    s.prl(10, 0x20);
    place(s, 0, c.lx, c.ly);
    place(s, 1, 0, 0);
    s.v->page_enable[5] = 0;
    s.render();
    for (int y = 0; y < VIDEO_HEIGHT; y++) {
      for (int x = 0; x < VIDEO_WIDTH; x++) {
        const bool hole = c.before ? (x < c.x && y < c.y) : (x >= c.x && y >= c.y);
        ASSERT_EQ(s.index_at(x, y) >> 4, hole ? 2 : 1)
            << "corner " << c.x << "," << c.y << " pixel " << x << "," << y;
      }
    }
  }
}

TEST(LayerScene, WholeLayerScrollWithTheLayerOffsets) {
  for (int layer = 0; layer < 4; layer++) {
    for (int scroll : {5, -8, 0x7FFF}) {
      for (unsigned mode : {1u, 3u}) {
        scene s;
        one_page_per_layer(s);
        ramp_page(s, layer, true);
        s.prl(45, static_cast<uint8_t>(1 << layer));
        set_scroll_mode(s, layer, mode);
        s.reg(20 + layer, static_cast<uint16_t>(scroll));
        s.render();
        // Screen column 40 shows layer column 40 + (scroll AND 0xFFFF) - offset.
        const int column = (40 + (scroll & 0xFFFF) - kOffset[layer]) & 127;
        EXPECT_EQ(ramp_position(s, 0, 100), column) << layer << " " << scroll;
        EXPECT_EQ(ramp_position(s, 383, 0), (column + 383) & 127) << layer << " " << scroll;
      }
    }
  }
  scene s;
  one_page_per_layer(s);
  ramp_page(s, 0, true);
  s.prl(45, 0x01);
  place(s, 0, 0, 0);
  s.reg(20, 5);
  s.render();
  EXPECT_EQ(ramp_position(s, 0, 0), 46);  // u = 6
}

TEST(LayerScene, VerticalScrollIsTakenModuloTheLayerHeight) {
  struct Case {
    int h;
    int scroll;
    int first_row;
  };  // layer row at picture row 0
  const Case cases[] = {
      {1, -1, 255 + 16},
      {3, -1, 255 + 16},
      {1, 0, 16},
      {2, 300, 316},
      {4, -16, 1024 - 16 + 16},
      {3, 0x7FFF, (0x7FFF + 16) % 768},
      {1, -32768, (65536 - 32768 + 16) % 256},
  };
  for (const Case& c : cases) {
    scene s;
    s.reg(3, 0x80);
    s.layout(0, 0, 0, 1, c.h);
    s.layout(3, 3, 3, 1, 1);
    s.layout(1, 3, 3, 1, 1);
    s.layout(2, 3, 3, 1, 1);
    for (int o = 0; o < c.h; o++) ramp_page(s, 4 * o, false);
    s.prl(45, 0x01);
    set_scroll_mode(s, 0, 1);
    s.reg(16, static_cast<uint16_t>(c.scroll));
    s.render();
    const int row = c.first_row % (256 * c.h);
    EXPECT_EQ(ramp_position(s, 0, 0), row & 127) << c.h << " " << c.scroll;
    EXPECT_EQ(ramp_position(s, 0, 223), (row + 223) % (256 * c.h) & 127) << c.h << " " << c.scroll;
  }
}

TEST(LayerScene, LineScrollPerRowAndPerBand) {
  struct Case {
    int layer, h, mode, scroll_y;
  };
  const Case cases[] = {
      {0, 1, 0, -100},  {1, 2, 0, -100}, {2, 1, 2, 3},    {3, 3, 2, -1},
      {0, 1, 2, 0x1F5}, {2, 4, 0, 1000}, {0, 1, 2, -100},
  };
  // The scroll of entry e: 3e, plus 64 from entry 256 on, so that entries 256 apart differ in
  // the ramp's 128 columns too.
  auto entry_scroll = [](uint32_t e) { return 3 * e + ((e & 256) ? 64 : 0); };
  for (const Case& c : cases) {
    scene s;
    s.reg(3, 0x80);
    for (int l = 0; l < 4; l++) s.layout(l, 3, 3, 1, 1);
    s.layout(c.layer, 0, 0, 1, c.h);
    for (int o = 0; o < c.h; o++) ramp_page(s, 4 * o, true);
    s.reg(24, 0x0D);  // line-scroll table in page 5
    uint16_t* table = &s.v->vram[5 * 4096 + c.layer * 1024];
    for (int e = 0; e < 512; e++) {
      table[2 * e] = static_cast<uint16_t>(0x1234 + e);  // the high word plays no part here
      table[2 * e + 1] = static_cast<uint16_t>(entry_scroll(static_cast<uint32_t>(e)));
    }
    s.prl(45, static_cast<uint8_t>(1 << c.layer));
    set_scroll_mode(s, c.layer, static_cast<unsigned>(c.mode));
    s.reg(16 + c.layer, static_cast<uint16_t>(c.scroll_y));
    s.reg(20 + c.layer, 0x0100);  // whole-layer scroll, unused in these modes
    s.render();
    const uint32_t H = 256u * c.h;
    for (int i = 0; i < VIDEO_HEIGHT; i++) {
      const int r = i + 16;
      const uint32_t y = (static_cast<uint32_t>(c.scroll_y) % H + r) % H;
      uint32_t e = c.h > 1 ? y : static_cast<uint32_t>(c.scroll_y + r);
      if (c.mode == 2) e &= ~7u;
      e &= 511;
      const int column = static_cast<int>(40 + entry_scroll(e) - kOffset[c.layer]) & 127;
      ASSERT_EQ(ramp_position(s, 0, i), column) << "layer " << c.layer << " row " << r;
    }
  }
  // Hand-worked rows: one page row, scroll -100: row 16 uses entry 428 in mode 0 and 424 in
  // mode 2 (not 172 and 168, the layer row's); three page rows, scroll -1 (Y = 255): row 16 is
  // layer row 271, entry 271.
  EXPECT_EQ((static_cast<uint32_t>(-100 + 16)) & 511, 428u);
  EXPECT_EQ((static_cast<uint32_t>(-100 + 16) & ~7u) & 511, 424u);
  EXPECT_EQ((0xFFFFFFFFu % 768 + 16) & 511, 271u);
}

// A restored state can hold any 32-bit scroll; the entry of a one-page-row layer then wraps
// in two's complement like any other: scroll 0x7FFFFFFF reaches entry (0x7FFFFFFF + r) AND 511.
TEST(LayerScene, LineScrollEntryOfAStoredScrollAtTheTopOfTheRange) {
  for (const int mode : {0, 2}) {
    scene s;
    s.reg(3, 0x80);
    for (int l = 1; l < 4; l++) s.layout(l, 3, 3, 1, 1);
    s.layout(0, 0, 0, 1, 1);
    ramp_page(s, 0, true);
    s.reg(24, 0x0D);  // line-scroll table in page 5
    uint16_t* entries = &s.v->vram[5 * 4096];
    for (int e = 0; e < 512; e++) entries[2 * e + 1] = static_cast<uint16_t>(3 * e);
    s.prl(45, 0x01);
    set_scroll_mode(s, 0, static_cast<unsigned>(mode));
    s.v->scroll_y[0] = 0x7FFFFFFF;
    s.render();
    for (int i = 0; i < VIDEO_HEIGHT; i++) {
      uint32_t e = 0x7FFFFFFFu + static_cast<uint32_t>(i + 16);
      if (mode == 2) e &= ~7u;
      e &= 511;
      const int column = static_cast<int>(40 + 3 * e - kOffset[0]) & 127;
      ASSERT_EQ(ramp_position(s, 0, i), column) << "mode " << mode << " row " << i + 16;
    }
  }
}

TEST(LayerScene, LayerBlendLevels) {
  struct Case {
    uint8_t r33;
    uint16_t b13, b14;
    int level;
  };
  const Case cases[] = {
      {0x04, 0x10, 0, 123}, {0x08, 0, 0x2500, 132},    {0x0C, 0, 0x0020, 255},
      {0x0C, 0, 0x001F, 0}, {0xFF, 0x10, 0x1010, 255}, {0xF0, 0x10, 0, 255},
  };
  for (const Case& c : cases) {
    scene s;
    one_page_per_layer(s);
    s.fill_page(0, attr2(2), 5);  // under: colour 33
    s.fill_page(1, attr2(7), 6);  // over: colour 127, pen 15
    s.prl(7, 0x20);
    s.prl(10, 0x10);
    s.prl(33, c.r33);
    s.blnd(13, c.b13);
    s.blnd(14, c.b14);
    place(s, 0, 0, 0);
    place(s, 1, 0, 0);
    s.render();
    const uint32_t under = scene_colour(33), over = scene_colour(127);
    uint32_t expect = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t n = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
      expect |= ((c.level * n + (256 - c.level) * b) >> 8) << shift;
    }
    if (c.level == 255) expect = over;  // opaque: stored, not blended
    if (c.level == 0) expect = under;   // not drawn
    EXPECT_EQ(s.at(10, 10), expect) << static_cast<int>(c.r33);
  }
}

// Four layers in every scroll mode, each in its own colours: layer 3 (a blended band of
// marks, whole-layer scroll) in front, then layer 2 (ramps in bands of 8 lines), layer 1
// (marks on a per-line wave) and layer 0 (a checkerboard, scrolled by a negative amount).
TEST(LayerScene, PictureOfFourScrolledLayers) {
  scene s;
  s.background(0x202020);
  s.reg(3, 0x80);
  s.reg(1, 0xFF);
  s.layout(0, 0, 0, 1, 1);
  s.layout(1, 1, 0, 2, 1);
  s.layout(2, 3, 0, 1, 2);
  s.layout(3, 0, 3, 4, 1);
  for (int r = 0; r < 32; r++) {
    for (int c = 0; c < 64; c++) {
      s.cell(0, r, c, attr2(3), 7);
      for (int p : {1, 2})
        s.cell(p, r, c, attr2(8 + (c & 3)) | ((r + c) & 0x0C), (r + c) % 4 == 0 ? 3 : 0);
      for (int p : {3, 7}) s.cell(p, r, c, attr2(p == 3 ? 12 : 13), r % 3 == 0 ? 1 : 0);
      for (int p : {12, 13, 14, 15})
        s.cell(p, r, c, attr2(p - 12), (r >= 10 && r < 16) ? 3 + (c & 1) : 0);
    }
  }
  for (int l = 0; l < 4; l++) s.prl(23 + l, static_cast<uint8_t>(l));
  s.reg(5, 0x0061);  // layer 0 mode 1, layer 1 mode 0, layer 2 mode 2, layer 3 mode 1
  s.reg(24, 0x1B);   // line-scroll tables in page 15
  for (int e = 0; e < 512; e++) {
    const int wave = (e % 64 < 32) ? e % 64 : 64 - e % 64;
    s.v->vram[15 * 4096 + 1024 + 2 * e + 1] = static_cast<uint16_t>(wave);   // layer 1
    s.v->vram[15 * 4096 + 2048 + 2 * e + 1] = static_cast<uint16_t>(e * 2);  // layer 2
  }
  s.reg(16, static_cast<uint16_t>(-5));
  s.reg(20, static_cast<uint16_t>(-3));
  s.reg(18, 40);
  s.reg(19, 3 * 256 - 100);
  s.reg(23, 1000);
  s.prl(7, 0x30);
  s.prl(10, 0x20);
  s.prl(13, 0x10);
  s.prl(14, 0x00);
  s.prl(33, 0x40);  // layer 3 blended with selector 1
  s.blnd(13, 0x10);
  s.render();
  s.save_png("four_layers");
  EXPECT_EQ(s.crc(), 0x04C92722u);
}

}  // namespace
