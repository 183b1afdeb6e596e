// The graphics ROMs: raw readback through the two chips' windows, and the one-off decoding
// into one byte per pixel that the renderer draws from.
#include "video/video.h"

// The index keeps 12 bits, and each bank is 10240 bytes: 2048 five-byte groups, each holding two
// big-endian words in bytes 0-3 and a fifth byte of extra bits.
uint16_t video_tile_rom_read(const video_state* v, const uint8_t* tile_rom, unsigned index) {
  const uint32_t a = index & 0xFFF;
  const uint32_t base = v->tile_rom_bank * 10240u;  // 2048 groups of 5 bytes per bank
  if (v->tessel_regsb[2] & 8) {
    // Fifth plane: two bits of byte 4 of group a / 4, at result bits 12 and 4.
    const uint32_t b = tile_rom[(base + (a / 4) * 5 + 4) % VIDEO_TILE_ROM_SIZE];
    // Four indexes share byte 4 of a group, highest bit pair first: index 5 reads group 1 with
    // shift 4 (bits 5-4), and index 7 reads bits 1-0.
    const unsigned shift = 6 - 2 * (a & 3);
    const uint32_t pair = (b >> shift) & 3;
    return static_cast<uint16_t>(((pair >> 1) << 12) | ((pair & 1) << 4));
  }
  // Index 3 reads group 1, bytes 2 and 3, the first byte as the high half; every offset wraps at
  // the ROM size.
  const uint32_t off = base + (a / 2) * 5 + (a & 1) * 2;
  return static_cast<uint16_t>(tile_rom[off % VIDEO_TILE_ROM_SIZE] * 256u +
                               tile_rom[(off + 1) % VIDEO_TILE_ROM_SIZE]);
}

uint16_t video_sprite_rom_read(const video_state* v, const uint8_t* sprite_rom, unsigned index) {
  const uint32_t a = index & 7;
  const uint8_t* r = v->sprigg_regs;
  const uint32_t base = r[6] * 65536u + r[7] * 256u + (r[4] & 0xFCu);
  // Indexes 0-3 read words base+2 to base+5, and 4-7 read base to base+3; the low two bits of
  // Sprigg register 4 are cleared in the base. Each word is little-endian at byte 2i.
  const uint32_t i = (a < 4 ? base + 2 + a : base + (a - 4)) & 0x3FFFFF;
  return static_cast<uint16_t>(sprite_rom[2 * i] + 256u * sprite_rom[2 * i + 1]);
}

// Each 8-pixel row comes from five bytes: bytes 0-3 give the low four bits, high nibble first, and
// byte 4 gives bit 4, its top bit going to pixel 0. The ROM needs 40 bytes per tile and the output
// 64; pixel 3 is b[1] & 15 plus bit 4 of b[4].
void video_decode_tiles(const uint8_t* tile_rom, uint32_t tile_count, uint8_t* tiles) {
  const uint32_t rows = tile_count * 8;
  for (uint32_t g = 0; g < rows; g++) {
    const uint8_t* b = tile_rom + 5 * g;
    uint8_t* out = tiles + 8 * g;
    for (int x = 0; x < 8; x++) {
      const unsigned nibble = (x & 1) ? (b[x >> 1] & 15) : (b[x >> 1] >> 4);
      out[x] = static_cast<uint8_t>(nibble | (((b[4] >> (7 - x)) & 1) << 4));
    }
  }
}

// Each 16-pixel row is eight bytes: four bit planes for pixels 0-7, then four for pixels 8-15. The
// most significant bit is leftmost and byte 0 is the lowest pen bit, giving pens 0-15 and 256
// output bytes per cell.
void video_decode_sprites(const uint8_t* sprite_rom, uint32_t cell_count, uint8_t* sprites) {
  const uint32_t rows = cell_count * 16;
  for (uint32_t k = 0; k < rows; k++) {
    const uint8_t* r = sprite_rom + 8 * k;
    uint8_t* out = sprites + 16 * k;
    for (int l = 0; l < 16; l++) {
      const uint8_t* planes = r + (l < 8 ? 0 : 4);
      const unsigned bit = 7 - (l & 7);
      out[l] =
          static_cast<uint8_t>(((planes[0] >> bit) & 1) | (((planes[1] >> bit) & 1) << 1) |
                               (((planes[2] >> bit) & 1) << 2) | (((planes[3] >> bit) & 1) << 3));
    }
  }
}
