/*
 * Builds tile and sprite ROM images with the test ROM generator and decodes them into pixel
 * buffers of 64 bytes per tile and 256 per sprite. A function-local static does the decoding once
 * and keeps the buffers alive for every caller.
 */
#include "tests/video/test_graphics.h"

#include <vector>

#include "tools/testrom_gen/graphics.h"

namespace {

struct decoded_graphics {
  std::vector<uint8_t> tiles, sprites;
  video_graphics gfx{};
  decoded_graphics() {
    std::vector<uint8_t> rom(VIDEO_TILE_ROM_SIZE);
    graphics_make_tile_groups(rom.data(), GRAPHICS_TILES, true);
    tiles.resize(size_t{VIDEO_TILE_COUNT} * 64);
    video_decode_tiles(rom.data(), VIDEO_TILE_COUNT, tiles.data());
    // Refills the same buffer at the sprite ROM's size with zeros, so no tile bytes remain under
    // the sprite groups.
    rom.assign(VIDEO_SPRITE_ROM_SIZE, 0);
    graphics_make_sprite_groups(rom.data(), GRAPHICS_CELLS);
    sprites.resize(size_t{VIDEO_SPRITE_COUNT} * 256);
    video_decode_sprites(rom.data(), VIDEO_SPRITE_COUNT, sprites.data());
    // gfx points into tiles and sprites, so it is valid only while this object lives.
    gfx = {tiles.data(), VIDEO_TILE_COUNT, sprites.data(), VIDEO_SPRITE_COUNT};
  }
};

}  // namespace

const video_graphics* test_graphics() {
  static const decoded_graphics g;
  return &g.gfx;
}
