// Tile and sprite graphics of the board test set.
#include "tools/testrom_gen/graphics.h"

#include <algorithm>
#include <vector>

#include "tools/testrom_gen/testrom_gen.h"

namespace {

// The glyphs: seven rows of five pixels, bit 4 the leftmost.
struct glyph {
  char c;
  uint8_t rows[7];
};
constexpr glyph glyphs[] = {
    {'!', {0x04, 0x04, 0x04, 0x04, 0x04, 0x00, 0x04}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x14, 0x04, 0x04, 0x04, 0x1F}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x0E, 0x10, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x01, 0x0E}},
    {':', {0x00, 0x04, 0x04, 0x00, 0x04, 0x04, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x0A, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

// Whether pixel (x, y) of character c's 5 x 7 glyph is set; false outside it.
bool glyph_pixel(uint32_t c, int x, int y) {
  // Callers pass shifted or halved coordinates that can fall outside the glyph, so this check
  // keeps rows[y] in bounds and turns those pixels into holes.
  if (x < 0 || x > 4 || y < 0 || y > 6) return false;
  for (const glyph& g : glyphs) {
    // A linear search by character; a character with no entry (space, for one) gives holes
    // everywhere. Bit 4 - x is tested, so for '1' row 0 (0x04), only x = 2 is set.
    if (static_cast<uint32_t>(g.c) == c) return (g.rows[y] >> (4 - x)) & 1;
  }
  return false;
}

// Squared distance of pixel (x, y) from (cx / 2, cy / 2), in quarter pixels.
int dist2(int x, int y, int cx, int cy) {
  // Coordinates are doubled so a pixel's centre is 2x + 1 and cx, cy are doubled centres: with cx
  // = cy = 32, pixel (15, 15) gives dx = dy = -1 and a result of 2.
  const int dx = 2 * x + 1 - cx, dy = 2 * y + 1 - cy;
  return dx * dx + dy * dy;
}

// Floor square root by counting up, cheap for the distances here (a few thousand at most); 900
// gives 30, and 0 or a negative value gives 0.
int isqrt(int v) {
  int r = 0;
  while ((r + 1) * (r + 1) <= v) r++;
  return r;
}

// Tile ranges are tested in ascending order, each branch relying on the bounds of the ones before
// it; only tiles in [GRAPHICS_FONT_TILE, GRAPHICS_ART_TILES_END) reach this.
unsigned art_tile_pen(uint32_t tile, int x, int y) {
  if (tile < GRAPHICS_SOLID_TILE) {  // a glyph and its shadow
    const uint32_t c = tile - GRAPHICS_FONT_TILE;
    // The glyph pixel is tested first, so where glyph and shadow overlap the glyph's pen 1 wins.
    if (glyph_pixel(c, x - 1, y)) return 1;
    return glyph_pixel(c, x - 2, y - 1) ? 2 : 0;
  }
  // tile - GRAPHICS_SOLID_TILE runs 0-15; the first solid tile is all holes.
  if (tile < GRAPHICS_PILLAR_TILE) return tile - GRAPHICS_SOLID_TILE;
  if (tile < GRAPHICS_WATER_TILE) {
    const uint32_t k = tile - GRAPHICS_PILLAR_TILE;
    // k % 3 picks the tile's column of the pillar: tile 1's x = 0 is px = 8.
    const int px = 8 * static_cast<int>(k % 3) + x;   // 0-23 across the pillar
    // Every k of 3 and up takes this branch, including the last two tiles before the water.
    if (k >= 3) return y == 0 ? 12 : y == 7 ? 2 : 9;  // the head: a slab
    // Brightest at px = 7 and falling 2/3 of a pen a pixel: px = 0 gives 12 - 14 / 3 = 8, px = 23
    // gives 12 - 32 / 3 = 2.
    int pen = 12 - (px > 7 ? px - 7 : 7 - px) * 2 / 3;
    // One flute per tile, at px 3, 11 and 19.
    if (px % 8 == 3) pen -= 2;  // flutes
    if (y == 7) pen -= 3;       // joints between the stones
    // The clamp keeps the shaft free of holes however dark it gets.
    return static_cast<unsigned>(pen < 1 ? 1 : pen);
  }
  // Diagonal bands: (0, 0) gives pen 1, (3, 1) gives 1 + (5 / 3 + 1) % 4 = 3.
  if (tile == GRAPHICS_WATER_TILE) return 1 + static_cast<unsigned>((x + 2 * y) / 3 + y) % 4;
  if (tile == GRAPHICS_GROUND_TILE) return y < 2 || (x + 3 * y) % 5 == 0 ? 3 : 4;
  if (tile == GRAPHICS_GROUND_TILE + 1) return 5 + static_cast<unsigned>(x * 3 + y * 5 + x * y) % 3;
  // The tiles from GRAPHICS_GROUND_TILE + 2 up to the stars are empty.
  if (tile < GRAPHICS_STAR_TILE) return 0;
  if (tile < GRAPHICS_SLOPE_TILE) {
    // p runs 0-31 here, since 32 star tiles lie before the slopes.
    const unsigned p = tile - GRAPHICS_STAR_TILE;
    if (x == 4 && y == 3) return 15;
    if ((x == 3 || x == 5) && y == 3) return 14;
    if (x == 4 && (y == 2 || y == 4)) return 14;
    return p;
  }
  const int a = static_cast<int>((tile - GRAPHICS_SLOPE_TILE) / 8),
            b = static_cast<int>((tile - GRAPHICS_SLOPE_TILE) % 8);
  // Integer interpolation: a = 2, b = 6, x = 3 gives 2 + 12 / 7 = 3; a = 6, b = 2 gives 6 - 12 / 7
  // = 5, division truncating toward zero.
  const int edge = a + (b - a) * x / 7;
  return y < edge ? 0 : y == edge ? 2 : 1;
}

// x and y address the 128 x 128 art picture; the top 32 rows hold four 32-pixel pictures side by
// side.
unsigned art_sprite_pen(int x, int y) {
  if (y < 32) {
    const int lx = x % 32, picture = x / 32;
    if (picture < 3) {  // a player
      const int d = dist2(lx, y, 32, 32);
      if (d > 30 * 30) return 0;
      if (d > 27 * 27) return 7;
      // The digit is drawn at double size from (11, 9); the lx and y checks are needed because
      // division truncates toward zero, so lx = 10 would give (10 - 11) / 2 = 0 and land in glyph
      // column 0.
      if (glyph_pixel('1' + static_cast<uint32_t>(picture), (lx - 11) / 2, (y - 9) / 2) &&
          lx >= 11 && y >= 9)
        return 8;
      // Shading counts distance from (10, 10), up and left of the ball's centre, in steps of 4
      // pixels: at (10, 10) isqrt(2) / 8 = 0 gives pen 1, and the min caps it at pen 6.
      return 1 + static_cast<unsigned>(std::min(5, isqrt(dist2(lx, y, 20, 20)) / 8));
    }
    const int d = dist2(lx, y, 32, 32);  // the orb
    if (d > 30 * 30) return 0;
    // The highlight is a disc of radius 3 centred at (11, 11).
    if (dist2(lx, y, 22, 22) <= 6 * 6) return 13;
    // isqrt(d) is at most 30 inside the orb, so the pen runs from 1 at the centre to 30 * 11 / 30
    // + 1 = 12 at the edge.
    return 1 + static_cast<unsigned>(isqrt(d) * 11 / 30);
  }
  const int ly = y - 32;
  if (y < 64 && x < 64) {  // the ellipse: (dx / 31)^2 + (dy / 15)^2 <= 1
    const int dx = 2 * x + 1 - 64, dy = 2 * ly + 1 - 32;
    // Both sides are multiplied by 4 x 31^2 x 15^2 to keep to integers, the 4 from the doubled
    // coordinates; the largest left side, about 1.8 million, fits in an int.
    return 15 * 15 * dx * dx + 31 * 31 * dy * dy <= 4 * 31 * 31 * 15 * 15 ? 1 : 0;
  }
  if (y < 64 && x < 96) {  // the ring
    // r is in half pixels around (16, 16) of the 32 x 32 square from x 64; pen 1 falls on r = 23
    // and rises toward both edges, r = 20 giving pen 4.
    const int r = isqrt(dist2(x - 64, ly, 32, 32));
    return r >= 18 && r <= 29 ? 1 + static_cast<unsigned>((r > 23 ? r - 23 : 23 - r)) : 0;
  }
  if (y < 64) {  // the diamond
    // The diamond's centre lies between columns 111 and 112 and rows 15 and 16; the folding makes
    // dx and dy count 0, 1, ... outward on both sides.
    const int dx = x - 112 < 0 ? 111 - x : x - 112, dy = ly - 16 < 0 ? 15 - ly : ly - 16;
    // Manhattan distance 0-14 gives pens 1 + 0 to 1 + 14 / 3 = 5.
    return dx + dy <= 14 ? 1 + static_cast<unsigned>((dx + dy) / 3) : 0;
  }
  return 0;
}

}  // namespace

unsigned graphics_tile_pen(uint32_t tile, int x, int y) {
  // Art tiles come first; every other number gets a test pattern, tiles past the switch's cases
  // the default ramp.
  if (tile >= GRAPHICS_FONT_TILE && tile < GRAPHICS_ART_TILES_END) return art_tile_pen(tile, x, y);
  switch (tile) {
    case 0: return 0;
    case 1: return static_cast<unsigned>(x + 1);
    case 2: return static_cast<unsigned>(y + 1);
    case 3:
      if (x == 0 && y == 0) return 4;
      // x + y >= 13 only at (6, 7), (7, 6) and (7, 7).
      if (x + y >= 13) return 0;
      if (x == 0) return 2;
      if (y == 0) return 3;
      return 1;
    // Pens 16-31 need the fifth plane.
    case 4: return static_cast<unsigned>(8 * y + x) & 31;
    case 5: return 1;
    case 6: return 15;
    case 7: return ((x ^ y) & 1) ? 1 : 0;
    // Never 0, so these tiles have no holes.
    default: return 1 + (tile + static_cast<uint32_t>(x + 3 * y)) % 15;
  }
}

unsigned graphics_sprite_pen(uint32_t cell, int x, int y) {
  // Column takes cell bits 0, 2 and 4, row bits 1, 3 and 5: cell 0x27 gives column 3, row 5. Bits
  // 6 and up number the block of 64 cells.
  const unsigned column = (cell & 1) | ((cell >> 1) & 2) | ((cell >> 2) & 4);
  const unsigned row = ((cell >> 1) & 1) | ((cell >> 2) & 2) | ((cell >> 3) & 4);
  const unsigned block = cell >> 6;
  // Only the block holding GRAPHICS_ART_CELL draws the art, each cell taking its 16 x 16 window of
  // the picture.
  if (block == GRAPHICS_ART_CELL >> 6)
    return art_sprite_pen(16 * static_cast<int>(column) + x, 16 * static_cast<int>(row) + y);
  if (x == 0 && y == 0) return 14;
  if (x < 8 && y < 8) return 1 + column;
  if (x >= 8 && y >= 8) return 1 + row;
  if (x >= 8) return 9 + (block & 3);
  // A 4 x 4 patch, x 2-5 and y 10-13.
  if (block & 1) return (x >= 2 && x < 6 && y >= 10 && y < 14) ? 15 : 0;
  return x == y - 8 ? 13 : 0;
}

// The buffer must hold 40 bytes per tile, starting with tile 0. Bytes 0-3 of a row group carry two
// pixels each, the left one in the high nibble; each nibble is written while its neighbour is
// kept, so a pixel pair of pens 1 and 2 gives 0x12.
void graphics_make_tile_groups(uint8_t* groups, uint32_t tile_count, bool fifth_plane) {
  for (uint32_t t = 0; t < tile_count; t++) {
    for (int y = 0; y < 8; y++) {
      uint8_t* g = groups + 40 * t + 5 * y;
      uint8_t plane4 = 0;
      for (int x = 0; x < 8; x++) {
        const unsigned pen = graphics_tile_pen(t, x, y);
        const unsigned low = pen & 15;
        if (x & 1)
          g[x / 2] = static_cast<uint8_t>((g[x / 2] & 0xF0) | low);
        else
          g[x / 2] = static_cast<uint8_t>((g[x / 2] & 0x0F) | (low << 4));
        // Bit 4 of the pen goes to byte 4, bit 7 for x = 0.
        if (pen & 16) plane4 |= static_cast<uint8_t>(0x80 >> x);
      }
      if (fifth_plane) g[4] = plane4;
    }
  }
}

// Bytes 0-3 of a row group hold planes 0-3 of the left eight pixels, bytes 4-7 those of the right
// eight, bit 7 the leftmost; the group is cleared first because the bits are ORed in.
void graphics_make_sprite_groups(uint8_t* groups, uint32_t cell_count) {
  for (uint32_t s = 0; s < cell_count; s++) {
    for (int y = 0; y < 16; y++) {
      uint8_t* g = groups + 128 * s + 8 * y;
      for (int i = 0; i < 8; i++) g[i] = 0;
      for (int x = 0; x < 16; x++) {
        const unsigned pen = graphics_sprite_pen(s, x, y);
        const int half = x < 8 ? 0 : 4;
        for (int plane = 0; plane < 4; plane++) {
          if (pen & (1u << plane)) g[half + plane] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
      }
    }
  }
}

void testrom_make_graphics(testrom_set& set) {
  // Tile group k comes from bytes 2k and 2k + 1 of the two tile ROMs, each pair swapped.
  std::vector<uint8_t> tiles(size_t{GRAPHICS_TILES} * 40);
  // Without the fifth plane, tiles 4's pens 16-31 and the high star pens keep only their low four
  // bits.
  graphics_make_tile_groups(tiles.data(), GRAPHICS_TILES, false);
  std::vector<uint8_t>& t0 = set.member[ROMSET_TILE0];
  std::vector<uint8_t>& t1 = set.member[ROMSET_TILE1];
  // One row group per k, eight per tile, so each tile ROM must hold 16 bytes per tile.
  for (size_t k = 0; k < size_t{GRAPHICS_TILES} * 8; k++) {
    const uint8_t* g = &tiles[5 * k];
    t0[2 * k] = g[1];
    t0[2 * k + 1] = g[0];
    t1[2 * k] = g[3];
    t1[2 * k + 1] = g[2];
  }

  // Sprite group m, bytes 2j and 2j + 1, come from bytes 2m and 2m + 1 of sprite ROM j.
  std::vector<uint8_t> cells(size_t{GRAPHICS_CELLS} * 128);
  graphics_make_sprite_groups(cells.data(), GRAPHICS_CELLS);
  for (size_t m = 0; m < size_t{GRAPHICS_CELLS} * 16; m++) {
    for (int j = 0; j < 4; j++) {
      // ROM 0 gets planes 0 and 1 of the left half, ROM 1 planes 2 and 3, ROMs 2 and 3 the same
      // for the right half; each sprite ROM needs 32 bytes per cell.
      set.member[ROMSET_SPRITE0 + j][2 * m] = cells[8 * m + 2 * j];
      set.member[ROMSET_SPRITE0 + j][2 * m + 1] = cells[8 * m + 2 * j + 1];
    }
  }
}
