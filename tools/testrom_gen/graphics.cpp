// Tile and sprite graphics of the board test set.
#include "tools/testrom_gen/graphics.h"

#include <vector>

#include "tools/testrom_gen/testrom_gen.h"

unsigned graphics_tile_pen(uint32_t tile, int x, int y) {
    switch (tile) {
    case 0: return 0;
    case 1: return static_cast<unsigned>(x + 1);
    case 2: return static_cast<unsigned>(y + 1);
    case 3:
        if (x == 0 && y == 0) return 4;
        if (x + y >= 13) return 0;
        if (x == 0) return 2;
        if (y == 0) return 3;
        return 1;
    case 4: return static_cast<unsigned>(8 * y + x) & 31;
    case 5: return 1;
    case 6: return 15;
    case 7: return ((x ^ y) & 1) ? 1 : 0;
    default: return 1 + (tile + static_cast<uint32_t>(x + 3 * y)) % 15;
    }
}

unsigned graphics_sprite_pen(uint32_t cell, int x, int y) {
    const unsigned column = (cell & 1) | ((cell >> 1) & 2) | ((cell >> 2) & 4);
    const unsigned row = ((cell >> 1) & 1) | ((cell >> 2) & 2) | ((cell >> 3) & 4);
    const unsigned block = cell >> 6;
    if (x == 0 && y == 0) return 14;
    if (x < 8 && y < 8) return 1 + column;
    if (x >= 8 && y >= 8) return 1 + row;
    if (x >= 8) return 9 + (block & 3);
    if (block & 1) return (x >= 2 && x < 6 && y >= 10 && y < 14) ? 15 : 0;
    return x == y - 8 ? 13 : 0;
}

void graphics_make_tile_groups(uint8_t* groups, uint32_t tile_count, bool fifth_plane) {
    for (uint32_t t = 0; t < tile_count; t++) {
        for (int y = 0; y < 8; y++) {
            uint8_t* g = groups + 40 * t + 5 * y;
            uint8_t plane4 = 0;
            for (int x = 0; x < 8; x++) {
                const unsigned pen = graphics_tile_pen(t, x, y);
                const unsigned low = pen & 15;
                if (x & 1) g[x / 2] = static_cast<uint8_t>((g[x / 2] & 0xF0) | low);
                else g[x / 2] = static_cast<uint8_t>((g[x / 2] & 0x0F) | (low << 4));
                if (pen & 16) plane4 |= static_cast<uint8_t>(0x80 >> x);
            }
            if (fifth_plane) g[4] = plane4;
        }
    }
}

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
    graphics_make_tile_groups(tiles.data(), GRAPHICS_TILES, false);
    std::vector<uint8_t>& t0 = set.member[ROMSET_TILE0];
    std::vector<uint8_t>& t1 = set.member[ROMSET_TILE1];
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
            set.member[ROMSET_SPRITE0 + j][2 * m] = cells[8 * m + 2 * j];
            set.member[ROMSET_SPRITE0 + j][2 * m + 1] = cells[8 * m + 2 * j + 1];
        }
    }
}
