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
#pragma once

#include <cstdint>

inline constexpr uint32_t GRAPHICS_TILES = 131072;  // tiles the set's two tile ROMs hold
inline constexpr uint32_t GRAPHICS_CELLS = 65536;

unsigned graphics_tile_pen(uint32_t tile, int x, int y);
unsigned graphics_sprite_pen(uint32_t cell, int x, int y);

// Tiles in 5-byte row groups as the machine holds them (40 bytes a tile). Without the fifth
// plane every pen is taken AND 15 and byte 4 of each group stays as it is.
void graphics_make_tile_groups(uint8_t* groups, uint32_t tile_count, bool fifth_plane);
// Sprite cells in 8-byte row groups as the machine holds them (128 bytes a cell).
void graphics_make_sprite_groups(uint8_t* groups, uint32_t cell_count);
