// Graphics ROM decoding, the two readback windows and the test set's graphics.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/video/scene.h"
#include "tools/testrom_gen/graphics.h"
#include "video/video.h"

namespace {

// Row 0 takes bytes 0-3 as eight nibbles, high nibble first, so 0x12 gives pens 1 and 2. Bit 7 of
// byte 4 adds 16 to pixel 0, turning pen 1 into 17.
TEST(GraphicsDecode, TileRowTakesNibblesHighFirstAndTheFifthPlaneFromByteFour) {
  const uint8_t group[40] = {0x12, 0x34, 0x56, 0x78, 0x80};
  uint8_t tile[64] = {};
  video_decode_tiles(group, 1, tile);
  const uint8_t expect[8] = {17, 2, 3, 4, 5, 6, 7, 8};
  for (int x = 0; x < 8; x++) EXPECT_EQ(tile[x], expect[x]) << x;
}

// Bytes 0-3 hold the four planes of pixels 0-7, and bytes 4-7 hold those of pixels 8-15, with bit
// 7 leftmost. Bit 7 of byte 0 is plane 0 of pixel 0 (pen 1), and bit 0 of byte 7 is plane 3 of
// pixel 15 (pen 8).
TEST(GraphicsDecode, SpriteRowTakesFourPlanesPerHalf) {
  uint8_t cell[128] = {0x80, 0, 0, 0, 0, 0, 0, 0x01};
  uint8_t out[256] = {};
  video_decode_sprites(cell, 1, out);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[15], 8);
  for (int l = 1; l < 15; l++) EXPECT_EQ(out[l], 0) << l;
}

TEST(GraphicsDecode, TestSetGraphicsDecodeToTheirPens) {
  const video_graphics* g = scene_graphics();
  // The first and last tiles and sprites, plus a few between, must match the generator's pen
  // functions pixel for pixel.
  for (uint32_t t : {0u, 1u, 2u, 3u, 4u, 7u, 8u, 1000u, GRAPHICS_TILES - 1}) {
    for (int y = 0; y < 8; y++) {
      for (int x = 0; x < 8; x++) {
        ASSERT_EQ(g->tiles[64 * t + 8 * y + x], graphics_tile_pen(t, x, y))
            << t << " " << x << "," << y;
      }
    }
  }
  for (uint32_t s : {0u, 9u, 63u, 64u, 127u, 65535u}) {
    for (int y = 0; y < 16; y++) {
      for (int x = 0; x < 16; x++) {
        ASSERT_EQ(g->sprites[256 * s + 16 * y + x], graphics_sprite_pen(s, x, y)) << s;
      }
    }
  }
  EXPECT_EQ(g->tiles[64 * 4 + 8 * 3 + 7], 31);  // the fifth plane
  EXPECT_EQ(g->tiles[64 * GRAPHICS_TILES], 0);  // past the set's tiles: the ROM's zero tail
}

struct RomReadback : ::testing::Test {
  std::unique_ptr<video_state> v = std::make_unique<video_state>();
  std::vector<uint8_t> rom;
  void SetUp() override {
    video_reset(v.get());
    rom.assign(VIDEO_TILE_ROM_SIZE, 0);
    // The pattern changes from byte to byte, so a word read from the wrong offset fails the
    // comparisons.
    for (size_t i = 0; i < rom.size(); i++) rom[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  }
};

TEST_F(RomReadback, TileWindowReadsTwoBytesOfAGroupPerWord) {
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 0), rom[0] << 8 | rom[1]);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 1), rom[2] << 8 | rom[3]);
  // Groups are five bytes long. Word 2 starts group 1 at byte 5, and word 0xFFF reads bytes 2-3 of
  // group 2047.
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 2), rom[5] << 8 | rom[6]);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 0xFFF),
            rom[2047 * 5 + 2] << 8 | rom[2047 * 5 + 3]);
}

TEST_F(RomReadback, TileWindowFifthPlaneGivesTwoBitsPerWord) {
  tessel_write_reg(v.get(), 0, 0, 0xFFFF);
  v->tessel_regsb[2] = 0x0008;
  rom[4] = 0xC0;
  // Here each word takes two bits of byte 4, high pair first: the first bit gives 0x1000 and the
  // second 0x0010. So 0xC0 makes word 0 read 0x1010, and four words cover one group.
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 0), 0x1010);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 1), 0);
  rom[4] = 0x1B;  // 00 01 10 11
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 0), 0x0000);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 1), 0x0010);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 2), 0x1000);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 3), 0x1010);
  rom[9] = 0x80;  // word 4 reads group 1
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 4), 0x1000);
}

TEST_F(RomReadback, TileBankWrapsAtTheEndOfTheRom) {
  tessel_write_reg(v.get(), 26, 767, 0xFFFF);
  EXPECT_EQ(v->tile_rom_bank, 767u);
  // The start is the bank times 10240 bytes, taken modulo the ROM size: 767 x 10240 = 7854080
  // lands at 1562624.
  const size_t start = 7854080 % VIDEO_TILE_ROM_SIZE;
  EXPECT_EQ(start, 1562624u);
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), 0), rom[start] << 8 | rom[start + 1]);
  // The last bank's groups run over the end of the ROM and continue at byte 0.
  tessel_write_reg(v.get(), 26, 614, 0xFFFF);  // 614 x 10240 = 6287360: 4096 bytes before the end
  const unsigned word = 2 * 819 + 1;           // group 819 at 6291455: bytes 2-3 wrap to 1 and 2
  EXPECT_EQ(video_tile_rom_read(v.get(), rom.data(), word), rom[1] << 8 | rom[2]);
}

TEST_F(RomReadback, SpriteWindowShowsWordsBasePlusTwoThenBase) {
  std::vector<uint8_t> sprite_rom(VIDEO_SPRITE_ROM_SIZE);
  for (size_t i = 0; i < sprite_rom.size(); i += 2) {
    // Each word, low byte first, holds the low 16 bits of its own word index, so a read shows
    // which word it came from.
    sprite_rom[i] = static_cast<uint8_t>(i >> 1);
    sprite_rom[i + 1] = static_cast<uint8_t>(i >> 9);
  }
  v->sprigg_regs[4] = 0x07;
  v->sprigg_regs[6] = 0x00;
  v->sprigg_regs[7] = 0x01;
  // Addresses 0-3 show words 0x106-0x109 (the base 0x104 plus two), and addresses 4-7 show
  // 0x104-0x107.
  const uint16_t expect[8] = {0x106, 0x107, 0x108, 0x109, 0x104, 0x105, 0x106, 0x107};
  for (unsigned a = 0; a < 8; a++)
    EXPECT_EQ(video_sprite_rom_read(v.get(), sprite_rom.data(), a), expect[a]) << a;
  v->sprigg_regs[6] = 0x3F;
  v->sprigg_regs[7] = 0xFF;
  v->sprigg_regs[4] = 0xFF;  // base 0x3FFFFC: words 2 and 3 wrap to 0 and 1
  EXPECT_EQ(video_sprite_rom_read(v.get(), sprite_rom.data(), 2), 0x0000);
  EXPECT_EQ(video_sprite_rom_read(v.get(), sprite_rom.data(), 3), 0x0001);
  // Address 1 shows word 0x3FFFFF, the last one before the wrap, whose two bytes are both 0xFF.
  EXPECT_EQ(video_sprite_rom_read(v.get(), sprite_rom.data(), 1), 0xFFFF);
}

}  // namespace
