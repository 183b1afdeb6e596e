// Sprites: placement, sizes and zoom, cell order, flips and mirrors, coordinate ranges,
// halving, clipping, the order byte, blending and shadows.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/video/scene.h"
#include "tools/testrom_gen/graphics.h"

namespace {

constexpr uint32_t BACKGROUND = 0x000001;
constexpr int PALETTE_PART = 2;  // palette part of the sprites below: colours 32-47

// Sprite words for a centre at picture pixel (x, y) (screen x + 40, y + 16) with the Sprigg
// offsets at 0 and the 1024 range.
uint16_t word_x(int x) { return static_cast<uint16_t>((x + 40 - 962) & 0x3FF); }
uint16_t word_y(int y) { return static_cast<uint16_t>((1001 - (y + 16)) & 0x3FF); }

struct sprite_def {
  int number;
  int x, y;         // centre, picture coordinates
  uint16_t w0 = 0;  // flags, size and order byte (bit 15 added)
  uint16_t w1 = 0;  // cells
  uint16_t zy = 64, zx = 64;
  uint16_t w6 = PALETTE_PART;
};

void put(scene& s, const sprite_def& d) {
  s.sprite(d.number, {static_cast<uint16_t>(0x8000 | d.w0), d.w1, word_y(d.y), word_x(d.x), d.zy,
                      d.zx, d.w6});
}

scene sprite_scene() {
  scene s;
  s.background(BACKGROUND);
  s.prl(45, 0x10);
  return s;
}

// The pen of a picture pixel drawn with palette part PALETTE_PART, -1 for the background.
int pen_at(const scene& s, int x, int y) {
  if (s.at(x, y) == BACKGROUND) return -1;
  return s.index_at(x, y) - 16 * PALETTE_PART;
}

// Reads a 16 x 16 cell drawn at zoom 64 with its top-left at picture (x0, y0): the block
// column and row it shows, and whether it is mirrored in x or y (from the orientation mark).
struct seen_cell {
  int column, row;
  bool fx, fy;
};
seen_cell read_cell(const scene& s, int x0, int y0) {
  seen_cell c{-1, -1, false, false};
  for (int corner = 0; corner < 4; corner++) {
    const bool right = corner & 1, bottom = corner & 2;
    if (pen_at(s, x0 + (right ? 15 : 0), y0 + (bottom ? 15 : 0)) == 14) {
      c.fx = right;
      c.fy = bottom;
    }
  }
  // The quarter holding the mark carries 1 + column; the opposite one 1 + row.
  c.column = pen_at(s, x0 + (c.fx ? 14 : 1), y0 + (c.fy ? 14 : 1)) - 1;
  c.row = pen_at(s, x0 + (c.fx ? 1 : 14), y0 + (c.fy ? 1 : 14)) - 1;
  return c;
}

TEST(SpriteScene, ZoomSixtyFourDrawsCellsOfSixteenAroundTheCentre) {
  scene s = sprite_scene();
  put(s, {0, 100, 80, 0, 0x0009});  // cell 9: block column 1, row 2
  s.render();
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) {
      const unsigned pen = graphics_sprite_pen(9, x, y);
      EXPECT_EQ(pen_at(s, 92 + x, 72 + y), pen ? static_cast<int>(pen) : -1) << x << "," << y;
    }
  }
  EXPECT_EQ(pen_at(s, 91, 72), -1);
  EXPECT_EQ(pen_at(s, 108, 72), -1);
  EXPECT_EQ(pen_at(s, 92, 71), -1);
  EXPECT_EQ(pen_at(s, 107, 88), -1);
}

TEST(SpriteScene, ZoomSetsTheCellSize) {
  struct Case {
    uint16_t w0, zy, zx;
    int width, height, left, top;
  };  // left/top from the centre
  const Case cases[] = {
      {0, 64, 64, 16, 16, -8, -8},    {0, 128, 128, 8, 8, -4, -4},
      {0, 32, 32, 32, 32, -16, -16},  {0, 96, 64, 16, 11, -8, -5},
      {0, 1023, 1023, 1, 1, 0, 0},    {0x4000, 32, 128, 32, 32, -16, -16},
      {0, 64, 0, 384, 16, -1024, -8}, {0x0500, 64, 128, 16, 32, -8, -16},
  };
  for (const Case& c : cases) {
    scene s = sprite_scene();
    put(s, {0, 200, 100, c.w0, 0x0000, c.zy, c.zx});
    s.render();
    // The top row and the right column of a cell are pens throughout.
    int width = 0, height = 0, first = -1;
    for (int x = 0; x < VIDEO_WIDTH; x++) {
      if (pen_at(s, x, 100 + c.top) >= 0) {
        width++;
        if (first < 0) first = x;
      }
    }
    for (int y = 0; y < VIDEO_HEIGHT; y++) height += pen_at(s, first + width - 1, y) >= 0;
    EXPECT_EQ(width, c.width) << c.zy << " " << c.zx;
    EXPECT_EQ(height, c.height) << c.zy << " " << c.zx;
    if (c.width < 384) {
      EXPECT_EQ(first, 200 + c.left) << c.zy << " " << c.zx;
    }
  }
}

TEST(SpriteScene, ZoomZeroGivesCellsTwoThousandPixelsWide) {
  scene s = sprite_scene();
  put(s, {0, 200, 100, 0, 0x0000, 64, 0});
  s.render();
  // left = 240 - 1024 = -784 on screen; screen column x reads source column (x + 784) / 128.
  EXPECT_EQ(pen_at(s, 0, 93), 1);    // screen 40: source column 6, the top-left quarter
  EXPECT_EQ(pen_at(s, 199, 93), 1);  // screen 239: column 7
  EXPECT_EQ(pen_at(s, 200, 93), 9);  // screen 240: column 8, the top-right quarter
  EXPECT_EQ(pen_at(s, 383, 93), 9);
}

TEST(SpriteScene, CellOrderFlipsAndMirrors) {
  struct Case {
    const char* what;
    uint16_t w0, w1, w6;  // flags beyond the 4 x 4 size
    uint8_t global;       // Sprigg byte register 5 bits 0-1
    int columns[4];
    bool xflips[4];
    int rows[4];
    bool yflips[4];
  };
  constexpr bool F = false, T = true;
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, {0, 1, 2, 3}, {F, F, F, F}, {0, 1, 2, 3}, {F, F, F, F}},
      {"x flip", 0x1000, 0, 0, 0, {3, 2, 1, 0}, {T, T, T, T}, {0, 1, 2, 3}, {F, F, F, F}},
      {"y flip", 0x2000, 0, 0, 0, {0, 1, 2, 3}, {F, F, F, F}, {3, 2, 1, 0}, {T, T, T, T}},
      {"x mirror", 0, 0, 0x4000, 0, {0, 1, 1, 0}, {F, F, T, T}, {0, 1, 2, 3}, {F, F, F, F}},
      {"x mirror, x flip",
       0x1000,
       0,
       0x4000,
       0,
       {0, 1, 1, 0},
       {F, F, T, T},
       {0, 1, 2, 3},
       {F, F, F, F}},
      {"y mirror", 0, 0, 0x8000, 0, {0, 1, 2, 3}, {F, F, F, F}, {3, 2, 2, 3}, {T, T, F, F}},
      {"y mirror, y flip",
       0x2000,
       0,
       0x8000,
       0,
       {0, 1, 2, 3},
       {F, F, F, F},
       {0, 1, 1, 0},
       {F, F, T, T}},
      {"global x", 0, 0, 0, 1, {3, 2, 1, 0}, {T, T, T, T}, {0, 1, 2, 3}, {F, F, F, F}},
      {"global x, x flip", 0x1000, 0, 0, 1, {0, 1, 2, 3}, {F, F, F, F}, {0, 1, 2, 3}, {F, F, F, F}},
      {"global x, x mirror",
       0x1000,
       0,
       0x4000,
       1,
       {0, 1, 1, 0},
       {F, F, T, T},
       {0, 1, 2, 3},
       {F, F, F, F}},
      {"global y", 0, 0, 0, 2, {0, 1, 2, 3}, {F, F, F, F}, {3, 2, 1, 0}, {T, T, T, T}},
      {"global y, y flip", 0x2000, 0, 0, 2, {0, 1, 2, 3}, {F, F, F, F}, {0, 1, 2, 3}, {F, F, F, F}},
      {"global y, y mirror",
       0,
       0,
       0x8000,
       2,
       {0, 1, 2, 3},
       {F, F, F, F},
       {3, 2, 2, 3},
       {T, T, F, F}},
      {"global y, y mirror, y flip",
       0x2000,
       0,
       0x8000,
       2,
       {0, 1, 2, 3},
       {F, F, F, F},
       {0, 1, 1, 0},
       {F, F, T, T}},
      {"both global", 0, 0, 0, 3, {3, 2, 1, 0}, {T, T, T, T}, {3, 2, 1, 0}, {T, T, T, T}},
      {"start column 5", 0, 0x0011, 0, 0, {5, 6, 7, 0}, {F, F, F, F}, {0, 1, 2, 3}, {F, F, F, F}},
      {"start row 6", 0, 0x0028, 0, 0, {0, 1, 2, 3}, {F, F, F, F}, {6, 7, 0, 1}, {F, F, F, F}},
      {"start 7, 7, flipped",
       0x3000,
       0x003F,
       0,
       0,
       {2, 1, 0, 7},
       {T, T, T, T},
       {2, 1, 0, 7},
       {T, T, T, T}},
  };
  for (const Case& c : cases) {
    scene s = sprite_scene();
    s.v->sprigg_regs[5] = c.global;
    // Centre at screen (232, 128): the words differ when the global flips negate them.
    const uint16_t x_word = (c.global & 1) ? (962 - 232) & 0x3FF : (232 - 962) & 0x3FF;
    const uint16_t y_word = (c.global & 2) ? (128 - 1001) & 0x3FF : (1001 - 128) & 0x3FF;
    s.sprite(0, {static_cast<uint16_t>(0x8A00 | c.w0), static_cast<uint16_t>(0x0040 | c.w1), y_word,
                 x_word, 64, 64, static_cast<uint16_t>(PALETTE_PART | c.w6)});
    s.render();
    for (int r = 0; r < 4; r++) {
      for (int col = 0; col < 4; col++) {
        const seen_cell seen = read_cell(s, 160 + 16 * col, 80 + 16 * r);
        EXPECT_EQ(seen.column, c.columns[col]) << c.what << " cell " << col << "," << r;
        EXPECT_EQ(seen.fx, c.xflips[col]) << c.what << " cell " << col << "," << r;
        EXPECT_EQ(seen.row, c.rows[r]) << c.what << " cell " << col << "," << r;
        EXPECT_EQ(seen.fy, c.yflips[r]) << c.what << " cell " << col << "," << r;
        // Block 1 (word 1 bits 6-15): the top-right quarter, wherever it went, is pen 10.
        EXPECT_EQ(pen_at(s, 160 + 16 * col + (seen.fx ? 1 : 14), 80 + 16 * r + (seen.fy ? 14 : 1)),
                  10)
            << c.what;
      }
    }
  }
}

TEST(SpriteScene, ClippingAtEachEdgeReadsTheRightSourcePixels) {
  struct Case {
    int left, top;
  };  // screen coordinates of the cell's top-left corner
  const Case cases[] = {
      {200, 100}, {30, 100}, {25, 100},  {24, 100},  {415, 100}, {423, 100}, {424, 100}, {200, 10},
      {200, 1},   {200, 0},  {200, 233}, {200, 239}, {200, 240}, {30, 10},   {420, 236}, {-10, -20},
  };
  for (const int zoom : {64, 32}) {
    const int n = 16 * 64 / zoom;
    for (const int flips : {0, 1, 2, 3}) {
      for (const Case& c : cases) {
        scene s = sprite_scene();
        const int cx = c.left + n / 2, cy = c.top + n / 2;
        s.sprite(0, {static_cast<uint16_t>(0x8000 | flips << 12), 0x0049,
                     static_cast<uint16_t>((1001 - cy) & 0x3FF),
                     static_cast<uint16_t>((cx - 962) & 0x3FF), static_cast<uint16_t>(zoom),
                     static_cast<uint16_t>(zoom), PALETTE_PART});
        s.render();
        for (int y = 16; y < 240; y++) {
          for (int x = 40; x < 424; x++) {
            const int dx = x - c.left, dy = y - c.top;
            int expect = -1;
            if (dx >= 0 && dx < n && dy >= 0 && dy < n) {
              const int sx = (flips & 1) ? 15 - dx * 16 / n : dx * 16 / n;
              const int sy = (flips & 2) ? 15 - dy * 16 / n : dy * 16 / n;
              const unsigned pen = graphics_sprite_pen(0x49, sx, sy);
              if (pen) expect = static_cast<int>(pen);
            }
            ASSERT_EQ(pen_at(s, x - 40, y - 16), expect)
                << "zoom " << zoom << " flips " << flips << " cell at " << c.left << "," << c.top
                << " pixel " << x << "," << y;
          }
        }
      }
    }
  }
}

// A cell read right to left (x flip, or the right half of a horizontal mirror) whose zoomed
// width is no multiple of 16, cut at screen column 40: its first visible source column is
// (0x7FFFFF - sx x cut) >> 19 with sx = 0x800000 / width, then each column steps back by sx.
TEST(SpriteScene, LeftwardCellOfAnOddWidthCutAtTheLeftEdge) {
  struct Case {
    const char* what;
    uint16_t w0, w6;
    uint32_t zoom;
    int cells;
  };
  const Case cases[] = {
      {"x flip, zoom 96", 0x1000, 0, 96, 1},
      {"x flip, zoom 48", 0x1000, 0, 48, 1},
      {"mirror, zoom 96", 0x0100, 0x4000, 96, 2},
      {"mirror, zoom 48", 0x0100, 0x4000, 48, 2},
  };
  for (const Case& c : cases) {
    const uint32_t step = (4194304 + c.zoom / 2) / c.zoom;
    const int wl = c.cells == 2 ? 1 : 0, last = c.cells - 1;
    auto edge = [step](int k) { return static_cast<int>((k * step + 2048) >> 12); };
    // The last cell (the one read leftward) starts 5 columns left of screen column 40.
    const int x0 = 35, left = x0 - edge(last), width = edge(last + 1) - edge(last);
    const int cx = left + static_cast<int>((step << wl) >> 13);
    scene s = sprite_scene();
    s.sprite(0, {static_cast<uint16_t>(0x8000 | c.w0), 0, word_y(100),
                 static_cast<uint16_t>((cx - 962) & 0x3FF), 64, static_cast<uint16_t>(c.zoom),
                 static_cast<uint16_t>(PALETTE_PART | c.w6)});
    s.render();
    const uint32_t sx = 0x800000u / static_cast<uint32_t>(width);
    uint32_t acc = 0x7FFFFF - sx * static_cast<uint32_t>(40 - x0);
    for (int x = 40; x < x0 + width; x++, acc -= sx) {
      for (int row = 0; row < 16; row++) {
        const unsigned pen = graphics_sprite_pen(0, static_cast<int>(acc >> 19), row);
        ASSERT_EQ(pen_at(s, x - 40, 92 + row), pen ? static_cast<int>(pen) : -1)
            << c.what << " screen column " << x << " row " << row;
      }
    }
  }
}

TEST(SpriteScene, CoordinateRangesAndOffsets) {
  {  // 1024 range: a centre of 700 wraps to -324 (seen through a cell 2048 pixels wide)
    scene s = sprite_scene();
    s.sprite(0, {0x8000, 0, word_y(100), (700 - 962) & 0x3FF, 64, 0, PALETTE_PART});
    s.render();
    EXPECT_EQ(pen_at(s, 0, 93), 9);  // screen 40: source column (40 + 1348) / 128 = 10
  }
  {  // 1024 range, y: a centre of 600 wraps to -424; row 16 reads source row (16 + 1448) / 128 = 11
    scene s = sprite_scene();
    s.sprite(0, {0x8000, 0, (1001 - 600) & 0x3FF, word_x(100), 0, 64, PALETTE_PART});
    s.render();
    EXPECT_EQ(pen_at(s, 100, 0), 1);  // bottom-right quarter (1 + row 0); unwrapped: row 3, pen 9
  }
  struct Case {
    uint16_t x_word;
    bool small;
    uint8_t offset_hi, offset_lo;
    int centre;
  };
  const Case cases[] = {
      {522, false, 0, 0, 460},
      {522, true, 0, 0, -52},
      {(447 - 962) & 0x1FF, true, 0, 0, 447},
      {(448 - 962) & 0x1FF, true, 0, 0, -64},
      {(639 - 962) & 0x3FF, false, 0, 0, 639},
      {(640 - 962) & 0x3FF, false, 0, 0, -384},
      {(300 + 288 - 962) & 0x3FF, false, 1, 0x20, 300},
  };
  for (const Case& c : cases) {
    scene s = sprite_scene();
    if (c.small) s.v->sprigg_wregs[6] = 0x40;
    s.v->sprigg_regs[0] = c.offset_hi;
    s.v->sprigg_regs[1] = c.offset_lo;
    // Eight cells at zoom 32: 256 pixels wide, so even far centres reach the screen.
    s.sprite(0, {0x8300, 0, word_y(100), c.x_word, 64, 32, PALETTE_PART});
    s.render();
    const int left = c.centre - 128;  // screen
    int first = -1;
    for (int x = 0; x < VIDEO_WIDTH && first < 0; x++) {
      if (pen_at(s, x, 93) >= 0) first = x + 40;
    }
    EXPECT_EQ(first, std::max(left, 40) < 424 && left + 256 > 40 ? std::max(left, 40) : -1)
        << c.centre;
  }
  {  // the y offset moves sprites up
    scene s = sprite_scene();
    s.v->sprigg_regs[2] = 0;
    s.v->sprigg_regs[3] = 20;
    put(s, {0, 100, 100});
    s.render();
    EXPECT_EQ(pen_at(s, 92, 72), 14);
  }
}

// Centres in y wrap from 384 on in the 512 range (word register 6 bit 6) and from 512 on in the
// 1024 range. Seen through one cell 2048 pixels tall (zoom 0): its top is the centre - 1024, so
// screen row 16 reads source row (16 - top) x 4096 >> 19.
TEST(SpriteScene, YThresholdsOfBothRanges) {
  struct Case {
    bool small;
    int centre, wrapped;
  };
  const Case cases[] = {
      {true, 383, 383}, {true, 384, 384 - 512}, {false, 511, 511}, {false, 512, 512 - 1024}};
  for (const Case& c : cases) {
    scene s = sprite_scene();
    if (c.small) s.v->sprigg_wregs[6] = 0x40;
    const uint16_t y_word = static_cast<uint16_t>((1001 - c.centre) & (c.small ? 0x1FF : 0x3FF));
    s.sprite(0, {0x8000, 0, y_word, word_x(100), 0, 64, PALETTE_PART});
    s.render();
    const int row = ((16 - (c.wrapped - 1024)) * 4096) >> 19;
    EXPECT_EQ(pen_at(s, 92 + 12, 0), static_cast<int>(graphics_sprite_pen(0, 12, row))) << c.centre;
  }
}

TEST(SpriteScene, HalvingHalvesPositionsAndWidths) {
  for (const uint8_t global : {0, 1}) {
    scene s = sprite_scene();
    s.v->sprigg_regs[5] = static_cast<uint8_t>(0x08 | global);
    s.sprite(0, {0x8000, 0, word_y(100), 600, 64, 64, PALETTE_PART});
    s.render();
    // X = 600 / 2 + 1 (+ 512 under the global flip, then negated); cells are 8 wide.
    const int cx = global ? ((-(300 + 512 + 1) + 962) & 0x3FF) : ((300 + 1 + 962) & 0x3FF);
    const int left = cx - 4 - 40;
    for (int i = 0; i < 8; i++) {
      const int sx = global ? 15 - 2 * i : 2 * i;
      EXPECT_EQ(pen_at(s, left + i, 100 - 8 + 1), static_cast<int>(graphics_sprite_pen(0, sx, 1)))
          << i;
    }
    EXPECT_EQ(pen_at(s, left - 1, 93), -1);
    EXPECT_EQ(pen_at(s, left + 8, 93), -1);
  }
}

TEST(SpriteScene, OrderByteDecidesBetweenSprites) {
  scene s = sprite_scene();
  // Sprite 1 (order 0x40) has the nearer priority and is painted last, yet sprite 0 (order
  // 0x10) keeps its pixels; sprite 2 (order 0x10, cell 1) painted after sprite 0 replaces it.
  put(s, {0, 100, 100, 0x0010, 0x0000, 64, 64, PALETTE_PART | 0x20});
  put(s, {1, 104, 100, 0x0040, 0x0004, 64, 64, PALETTE_PART});
  put(s, {3, 200, 100, 0x0010, 0x0000, 64, 64, PALETTE_PART | 0x20});
  put(s, {2, 204, 100, 0x0010, 0x0001, 64, 64, PALETTE_PART});
  s.render();
  EXPECT_EQ(pen_at(s, 97, 94), 1);   // sprite 0 (column 0), not sprite 1 (column 2: pen 3)
  EXPECT_EQ(pen_at(s, 109, 94), 9);  // outside sprite 0: sprite 1's top-right quarter
  EXPECT_EQ(pen_at(s, 197, 94), 2);  // sprite 2 over sprite 3: cell 1 is column 1
  // Inverting the order bytes turns the first case round.
  s.v->sprigg_wregs[6] = 0x10;
  s.render();
  EXPECT_EQ(pen_at(s, 97, 94), 3);
}

TEST(SpriteScene, BlendedSprites) {
  struct Case {
    uint16_t b14;
    int level;
  };
  for (const Case c : {Case{0x0025, 132}, Case{0x0020, 255}, Case{0x001F, 0}, Case{0x0010, 123}}) {
    scene s = sprite_scene();
    s.background(0x406080);
    put(s, {0, 100, 100, 0, 0x0000, 64, 64, PALETTE_PART | 0x0300});
    s.blnd(14, c.b14);
    s.render();
    const uint32_t n = scene_colour(16 * PALETTE_PART + 1), b = 0x406080;
    uint32_t expect = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      expect |= ((c.level * ((n >> shift) & 0xFF) + (256 - c.level) * ((b >> shift) & 0xFF)) >> 8)
                << shift;
    }
    if (c.level == 255) expect = n;
    EXPECT_EQ(s.at(94, 94), expect) << c.level;
  }
}

// The palette base is (palette part OR Priorel register 27 << 4) AND 0x7F, times 16.
TEST(SpriteScene, PriorelRegister27JoinsThePalettePart) {
  struct Case {
    uint8_t r27;
    uint16_t part;
    int base;
  };
  for (const Case& c : {Case{0, 0x13, 0x13}, Case{5, 0x13, 0x53}, Case{0x0F, 0x1F, 0x7F}}) {
    scene s = sprite_scene();
    s.prl(27, c.r27);
    put(s, {0, 100, 100, 0, 0, 64, 64, c.part});
    s.render();
    EXPECT_EQ(s.index_at(94, 94), c.base * 16 + 1) << int{c.r27} << " " << c.part;  // pen 1
  }
}

// Layer 0 alone, solid colour 65 over the whole picture, at priority byte `byte`.
void solid_layer(scene& s, uint8_t byte) {
  s.reg(3, 0x80);
  for (int l = 0; l < 4; l++) s.layout(l, l, 0, 1, 1);
  s.fill_page(0, 4 << 4, 5);
  s.prl(7, byte);
  s.prl(45, 0x11);
}

// A blended sprite sorts at priority byte 28 whatever its priority bits: behind a layer at 20,
// in front of one at 40.
TEST(SpriteScene, BlendedSpriteSortsAtPriority28) {
  for (const uint16_t bits : {0x00, 0xE0}) {  // priority bytes 0 and 56 were it not blended
    for (const uint8_t layer_byte : {20, 40}) {
      scene s = sprite_scene();
      solid_layer(s, layer_byte);
      s.blnd(14, 0x0000);  // selector 3: level 255, drawn opaque
      put(s, {0, 100, 100, 0, 0, 64, 64, static_cast<uint16_t>(PALETTE_PART | 0x0300 | bits)});
      s.render();
      EXPECT_EQ(s.index_at(94, 94), layer_byte > 28 ? 16 * PALETTE_PART + 1 : 65)
          << bits << " " << int{layer_byte};
    }
  }
}

// The shadow table entry for a pixel: each channel's top five bits widened again, plus delta.
uint32_t shade(uint32_t pixel, int dr, int dg, int db, bool wrap) {
  const int d[3] = {dr, dg, db};
  uint32_t out = 0;
  for (int c = 0; c < 3; c++) {
    const int shift = 16 - 8 * c;
    const int c5 = static_cast<int>((pixel >> (shift + 3)) & 31);
    int v = ((c5 << 3) | (c5 >> 2)) + d[c];
    v = wrap ? (v & 0xFF) : std::clamp(v, 0, 255);
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

TEST(SpriteScene, ShadowsOfEachCode) {
  constexpr uint32_t kUnder = 0x7090F8;
  struct Case {
    uint16_t code;
    bool bit5;
    bool whole;
    int group;
  };
  const Case cases[] = {
      {1, false, true, 0}, {2, false, false, 1}, {3, false, false, 2}, {1, true, false, 0}};
  for (const Case& c : cases) {
    for (const bool wrap : {false, true}) {
      scene s = sprite_scene();
      s.background(kUnder);
      if (c.bit5) s.v->sprigg_regs[5] = 0x20;
      const int deltas[3][3] = {{-0x40, 0x10, 0x20}, {0x30, -0x100, 8}, {0xFF, 0, -8}};
      for (int g = 0; g < 3; g++) {
        for (int k = 0; k < 3; k++)
          s.blnd(2 + 3 * g + k, static_cast<uint16_t>(deltas[g][k] & 0x1FF) | 0xFE00);
      }
      s.blnd(15, wrap ? 0x21 : 0x01);
      put(s, {0, 100, 100, 0, 0x0040, 64, 64,
              static_cast<uint16_t>(PALETTE_PART | c.code << 10)});  // cell 64: a pen 15 patch
      s.render();
      const int* d = deltas[c.group];
      const uint32_t shaded =
          shade(kUnder, std::max(d[0], -255), d[1] < -255 ? -255 : d[1], d[2], wrap);
      // Pen 15 patch: bottom-left quarter, x 2-5, y 10-13.
      EXPECT_EQ(s.at(92 + 3, 92 + 11), shaded) << c.code << " " << wrap;
      // Pen 1 (top-left quarter): normal pass for codes 2 and 3, shaded for code 1.
      EXPECT_EQ(s.at(92 + 3, 92 + 3), c.whole ? shaded : scene_colour(16 * PALETTE_PART + 1))
          << c.code;
      // Pen 0 (a hole in the bottom-left quarter) never shades.
      EXPECT_EQ(s.at(92 + 6, 92 + 12), kUnder) << c.code;
    }
  }
}

// Hand-worked entries: white (entry 0x7FFF) with deltas 16, 0, -255 (registers 0x010, 0,
// 0x101) clamps to 0xFFFF00 and wraps to 0x0FFF00. A delta register of 0x100 reads -256, which
// the table's key clamps to -255, so white's blue becomes 0 even when wrapping; 0x1FF reads
// -1, 0x200 reads 0 (bits 9-15 play no part).
TEST(SpriteScene, ShadowTableEntriesOfWhite) {
  struct Case {
    uint16_t red, green, blue, b15;
    uint32_t expect;
  };
  const Case cases[] = {
      {0x010, 0, 0x101, 0x01, 0xFFFF00},
      {0x010, 0, 0x101, 0x21, 0x0FFF00},
      {0xFE10, 0x200, 0x100, 0x01, 0xFFFF00},
      {0, 0x1FF, 0x100, 0x21, 0xFFFE00},
  };
  for (const Case& c : cases) {
    scene s = sprite_scene();
    s.background(0xFFFFFF);
    s.blnd(2, c.red);
    s.blnd(3, c.green);
    s.blnd(4, c.blue);
    s.blnd(15, c.b15);
    put(s, {0, 100, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400});  // code 1: group 0 over every pen
    s.render();
    EXPECT_EQ(s.at(95, 95), c.expect)
        << std::hex << c.red << " " << c.green << " " << c.blue << " " << c.b15;
  }
}

TEST(SpriteScene, ShadowPriorities) {
  constexpr uint32_t kUnder = 0x808080;
  auto setup = [](scene& s) {
    s.background(kUnder);
    s.blnd(2, 0x1F0);  // group 0: red -16
  };
  {  // priority 255 never shades
    scene s = sprite_scene();
    setup(s);
    s.prl(37, 0xFF);
    put(s, {0, 100, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400});
    s.render();
    EXPECT_EQ(s.at(95, 95), kUnder);
  }
  const uint32_t once = shade(kUnder, -16, 0, 0, false), twice = shade(once, -16, 0, 0, false);
  {  // two shadow passes at one priority shade a pixel once
    scene s = sprite_scene();
    setup(s);
    s.prl(37, 0x10);
    put(s, {0, 100, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400});
    put(s, {1, 104, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400});
    s.render();
    EXPECT_EQ(s.at(95, 95), once);
    EXPECT_EQ(s.at(101, 95), once);
  }
  {  // with their own priorities (word register 6 bit 5) a nearer shadow shades again
    scene s = sprite_scene();
    setup(s);
    s.v->sprigg_wregs[6] = 0x20;
    put(s, {0, 100, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400 | 0x40});
    put(s, {1, 104, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400 | 0x20});
    s.render();
    EXPECT_EQ(s.at(95, 95), once);
    EXPECT_EQ(s.at(101, 95), twice);
  }
}

// Shadow groups 1 and 2 (shadow codes 2 and 3) take their priority bytes from Priorel registers
// 38 and 39 while word register 6 bit 5 is clear. Against a layer at 0x10 between the two
// bytes: at 0x08 the pen 15 patch shades the layer, at 0x20 the layer covers the shadow. Group
// 0's register 37 and the other group's register hold the other byte each time.
TEST(SpriteScene, ShadowGroupsOneAndTwoTakeRegisters38And39) {
  for (const int group : {1, 2}) {
    for (const bool in_front : {true, false}) {
      scene s = sprite_scene();
      solid_layer(s, 0x10);
      const uint8_t mine = in_front ? 0x08 : 0x20, other = in_front ? 0x20 : 0x08;
      s.prl(37, other);
      s.prl(38, group == 1 ? mine : other);
      s.prl(39, group == 2 ? mine : other);
      s.blnd(static_cast<unsigned>(2 + 3 * group), 0x1C0);  // red -64
      put(s, {0, 100, 100, 0, 0x0040, 64, 64,
              static_cast<uint16_t>(PALETTE_PART | (group + 1) << 10)});
      s.render();
      const uint32_t layer = scene_colour(65);
      EXPECT_EQ(s.at(92 + 3, 92 + 11), in_front ? shade(layer, -64, 0, 0, false) : layer)
          << "group " << group << (in_front ? " in front" : " behind");
    }
  }
}

TEST(SpriteScene, ShadowTablesFollowTheirRegistersFromCallToCall) {
  constexpr uint32_t kUnder = 0x08F008;
  scene s = sprite_scene();
  s.background(kUnder);
  s.blnd(2, 0x010);  // group 0: red +16
  s.blnd(3, 0x020);  // green +32
  put(s, {0, 100, 100, 0, 0, 64, 64, PALETTE_PART | 0x0400});
  struct Step {
    uint16_t b15, b2;
    uint32_t expect;
  };
  const Step steps[] = {
      {0x01, 0x010, shade(kUnder, 16, 32, 0, false)},  // built
      {0x01, 0x010, shade(kUnder, 16, 32, 0, false)},  // kept
      {0x21, 0x010, shade(kUnder, 16, 32, 0, true)},   // the wrap bit alone changes
      {0x21, 0x1F0, shade(kUnder, -16, 32, 0, true)},  // a delta changes
      {0x01, 0x1F0, shade(kUnder, -16, 32, 0, false)},
      {0x01, 0x300, shade(kUnder, -256 + 1, 32, 0, false)},  // 0x100 reads -256, clamped to -255
  };
  for (const Step& st : steps) {
    s.blnd(15, st.b15);
    s.blnd(2, st.b2);
    s.render();
    EXPECT_EQ(s.at(95, 95), st.expect) << std::hex << st.b15 << " " << st.b2;
  }
}

// A picture of sprites over a striped layer: plain, flipped, mirrored, zoomed in and out,
// wrapped, blended and shadowed, so that the cell order and orientation can be read off it.
TEST(SpriteScene, PictureOfSprites) {
  scene s = sprite_scene();
  s.prl(45, 0x11);
  s.reg(3, 0x80);
  for (int l = 1; l < 4; l++) s.layout(l, 3, 3, 1, 1);
  s.layout(0, 0, 0, 1, 1);
  s.reg(16, static_cast<uint16_t>(-16));
  for (int r = 0; r < 32; r++) {
    for (int c = 0; c < 64; c++) s.cell(0, r, c, static_cast<uint16_t>(((r / 2) & 15) << 4), 5);
  }
  s.prl(23, 3);
  s.prl(7, 0x30);
  s.blnd(2, 0x1C0);                                // group 0: red -64
  s.blnd(3, 0x1C0);                                // green -64
  s.blnd(7, 0x040);                                // group 1: blue +64
  s.blnd(14, 0x0025);                              // blended sprites at level 132
  put(s, {0, 40, 40, 0x0500, 0x0040});             // 2 x 2, block 1
  put(s, {1, 110, 40, 0x1500, 0x0040});            // x flipped
  put(s, {2, 180, 40, 0x2500, 0x0040});            // y flipped
  put(s, {3, 250, 40, 0x0A00, 0x0011, 128, 128});  // 4 x 4 at half size, wrapped columns
  put(s,
      {4, 330, 50, 0x0900, 0x0000, 32, 32, PALETTE_PART | 0x4000});  // 2 x 4, x mirror, double size
  put(s, {5, 40, 130, 0x0600, 0x0028, 48, 80, PALETTE_PART | 0x8000});   // 4 x 2, y mirror, zoomed
  put(s, {6, 150, 140, 0x0500, 0x0080, 64, 64, PALETTE_PART | 0x0300});  // blended
  put(s, {7, 220, 140, 0x0500, 0x0040, 64, 64, PALETTE_PART | 0x0400});  // shadow code 1
  put(s, {8, 290, 140, 0x0500, 0x00C0, 64, 64,
          PALETTE_PART | 0x0800});  // shadow code 2: pen 15 tinted
  put(s, {9, 370, 200, 0x0F00, 0x0000, 64, 64,
          PALETTE_PART | 0x0020});  // 8 x 8 off the right and bottom
  s.render();
  s.save_png("sprites");
  EXPECT_EQ(s.crc(), 0xF90B94B8u);
}

}  // namespace
