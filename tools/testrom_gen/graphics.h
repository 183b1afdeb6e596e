// The board test set's graphics, pixel by pixel, shared by the set's generator and the video
// tests. Every picture is made so that a fault shows:
//
// Tiles (8 x 8, pens 0-31; the set's ROMs carry pens 0-15 only):
//   0 empty; 1 ramp along x (pen x + 1); 2 ramp along y (pen y + 1); 3 an asymmetric mark
//   (pen 4 at the top-left corner, 2 down the left column, 3 along the top row, 1 elsewhere,
//   holes at the three pixels of the bottom-right corner); 4 every pen, (8y + x) AND 31;
//   5 solid pen 1; 6 solid pen 15; 7 a checkerboard of pen 1 and holes; from 8 on, pen
//   1 + ((t + x + 3y) mod 15), no holes.
// Sprite cells (16 x 16, pens 0-15), each carrying its place in its 8 x 8 block of cells:
//   pen 14 at the top-left pixel (the orientation mark); the rest of the top-left quarter pen
//   1 + block column; the bottom-right quarter pen 1 + block row; the top-right quarter pen
//   9 + (block number AND 3); the bottom-left quarter holes with a diagonal of pen 13, or in
//   cells of odd blocks a patch of pen 15 (the shadow pen).
//
// The set's own art, drawn over those patterns (the 68000 program's scenes use these numbers,
// which testrom/m68k/art.inc repeats):
//   GRAPHICS_FONT_TILE + c, for a character c of 0x20-0x5F (space, digits, capitals and a few
//     signs): a 5 x 7 glyph in pen 1 from column 1, row 0, its shadow in pen 2 one pixel down
//     and right, holes elsewhere;
//   GRAPHICS_SOLID_TILE + p: solid pen p (1-15);
//   GRAPHICS_SLOPE_TILE + 8a + b (a, b 0-7): holes above an edge that runs from row a at the
//     left to row b at the right, the edge pixel of each column in pen 2 and pen 1 below it;
//   GRAPHICS_STAR_TILE + p: solid pen p with a star of pen 15 (a pixel and its four neighbours
//     in pen 14);
//   GRAPHICS_PILLAR_TILE + k: a stone pillar three tiles wide, shaded in pens 1-12 like a
//     cylinder lit from the left (k 0-2 the shaft's left, middle and right tile, 3-5 the head's);
//   GRAPHICS_WATER_TILE: ripples in pens 1-4; GRAPHICS_GROUND_TILE + k: grass (k = 0, pens 3
//     and 4) and soil (k = 1, pens 5-7).
// Sprite art: the block of 8 x 8 cells from GRAPHICS_ART_CELL, as one picture of 128 x 128
// pixels (cell column c, row r at pixel 16c, 16r): from the top-left, three 32 x 32 players (a
// ball in pens 1-6 with a pen 7 rim and the digit 1, 2 or 3 in pen 8) and a glowing orb (pens
// 1-12 from the centre out, a pen 13 highlight); below them a 64 x 32 ellipse of pen 1 (for a
// shadow), a ring in pens 1-6 and a diamond in pens 1-5.
#pragma once

#include <cstdint>

inline constexpr uint32_t GRAPHICS_TILES = 131072;  // tiles the set's two tile ROMs hold
inline constexpr uint32_t GRAPHICS_CELLS = 65536;

inline constexpr uint32_t GRAPHICS_FONT_TILE = 0x1000;
inline constexpr uint32_t GRAPHICS_SOLID_TILE = 0x1100;
inline constexpr uint32_t GRAPHICS_PILLAR_TILE = 0x1110;
inline constexpr uint32_t GRAPHICS_WATER_TILE = 0x1118;
inline constexpr uint32_t GRAPHICS_GROUND_TILE = 0x111A;
inline constexpr uint32_t GRAPHICS_STAR_TILE = 0x1120;
inline constexpr uint32_t GRAPHICS_SLOPE_TILE = 0x1140;
inline constexpr uint32_t GRAPHICS_ART_TILES_END = 0x1180;
inline constexpr uint32_t GRAPHICS_ART_CELL = 0xF000;

unsigned graphics_tile_pen(uint32_t tile, int x, int y);
unsigned graphics_sprite_pen(uint32_t cell, int x, int y);

// Tiles in 5-byte row groups as the machine holds them (40 bytes a tile). Without the fifth
// plane every pen is taken AND 15 and byte 4 of each group stays as it is.
void graphics_make_tile_groups(uint8_t* groups, uint32_t tile_count, bool fifth_plane);
// Sprite cells in 8-byte row groups as the machine holds them (128 bytes a cell).
void graphics_make_sprite_groups(uint8_t* groups, uint32_t cell_count);
