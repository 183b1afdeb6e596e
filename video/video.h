// The board's video block: video RAM, the Tessel tilemap chip, the Sprigg sprite chip, the
// Priorel and Blendel mixers, sprite RAM, the coprocessor's registers and palette RAM, plus
// the functions that the 68000 memory map, the ROM loader and the adapter call on it. The
// video chips know the board only through this block and the graphics ROMs they are given.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int VIDEO_PAGE_WORDS = 4096;  // one 8 KB VRAM page
inline constexpr int VIDEO_PAGES = 17;         // 16 tilemap pages and the line-RAM page
inline constexpr int VIDEO_LINE_RAM_PAGE = 16;
inline constexpr int VIDEO_WIDTH = 384;  // the picture
inline constexpr int VIDEO_HEIGHT = 224;
inline constexpr uint32_t VIDEO_TILE_ROM_SIZE = 0x600000;               // the tile ROM buffer
inline constexpr uint32_t VIDEO_SPRITE_ROM_SIZE = 0x800000;             // the sprite ROM buffer
inline constexpr uint32_t VIDEO_TILE_COUNT = VIDEO_TILE_ROM_SIZE / 40;  // whole 40-byte tiles
inline constexpr uint32_t VIDEO_SPRITE_COUNT = VIDEO_SPRITE_ROM_SIZE / 128;  // 128-byte cells
inline constexpr uint32_t VIDEO_TILE_BANKS = 768;

// Every 16-bit field holds the 68000's word as a number. The save state writes the fields in
// this order with these widths, the derived layout (vram_page to tile_rom_bank) included.
struct video_state {
  uint16_t vram[VIDEO_PAGES * VIDEO_PAGE_WORDS];
  uint16_t tessel_regs[32];
  uint16_t tessel_regsb[4];
  // Layout derived from the Tessel registers by tessel_write_reg.
  uint32_t vram_page;        // page the 68000's VRAM window shows, 0-16
  int32_t layer_x[4];        // first page column of the layer in the 4 x 4 grid, 0-3
  int32_t layer_y[4];        // first page row, 0-3
  int32_t layer_w[4];        // page columns minus one, 0-3
  int32_t layer_h[4];        // page rows minus one, 0-3
  int32_t scroll_x[4];       // registers 20-23, sign-extended
  int32_t scroll_y[4];       // registers 16-19, sign-extended
  uint32_t active_layer;     // layer whose layout register changed last, 0-3
  uint32_t association;      // 1: pages belong to the layer covering them; 0: to active_layer
  int32_t page_layer[16];    // owner layer of each page, -1 for none
  uint32_t layer_enable[4];  // register 4 AND (1 << n): 0 or the bit itself
  uint32_t page_enable[16];  // the owner's layer_enable; kept when the page loses its owner
  uint32_t tile_rom_bank;    // tile ROM readback bank, 0-767
  uint8_t sprigg_regs[8];    // byte n at 68000 0x240000 + n
  uint16_t sprigg_wregs[8];
  uint16_t sprite_ram[2048];  // 256 sprites of 8 words
  uint8_t priorel_regs[128];  // register n in the 68000 word at 0x258000 + 2n
  uint16_t blendel_regs[16];
  uint16_t coproc_regs[32];
  uint16_t palette[4096];  // 2048 colours of two words
};

static_assert(sizeof(video_state) == 152128, "the save state stores video_state field by field");

// ---- Tessel registers and the derived layout --------------------------------------------

void video_reset(video_state* v);
void tessel_write_reg(video_state* v, unsigned reg, uint16_t value, uint16_t mask);
void tessel_update_page_layout(video_state* v);
void tessel_update_page_enables(video_state* v);

// 1 when every derived field lies in the range that the renderer and the VRAM window can
// index safely; otherwise 0 with a one-line reason in msg. A loaded save state restores
// these fields as stored, so the state parser checks them before the state is used.
int video_check_state(const video_state* v, char* msg, size_t msg_size);

// ---- Graphics ROM readback and decoding --------------------------------------------------

uint16_t video_tile_rom_read(const video_state* v, const uint8_t* tile_rom, unsigned index);
uint16_t video_sprite_rom_read(const video_state* v, const uint8_t* sprite_rom, unsigned index);

// The decoders: tile_count tiles of 64 bytes (0-31) from 40-byte tiles, and cell_count cells
// of 256 bytes (0-15) from 128-byte cells.
void video_decode_tiles(const uint8_t* tile_rom, uint32_t tile_count, uint8_t* tiles);
void video_decode_sprites(const uint8_t* sprite_rom, uint32_t cell_count, uint8_t* sprites);

// ---- Renderer ----------------------------------------------------------------------------

// The decoded graphics a picture is drawn from.
struct video_graphics {
  const uint8_t* tiles;
  uint32_t tile_count;
  const uint8_t* sprites;
  uint32_t sprite_count;
};

// Composes the 384 x 224 picture (0x00RRGGBB, row by row) into pixels. Without decoded
// graphics the picture is black. Uses process-wide working storage: one call at a time.
void video_render_frame(const video_state* v, const video_graphics* gfx, uint32_t* pixels);

// ---- Diagnostics -------------------------------------------------------------------------

// The register dump that GR_VDUMP switches on, as text; returns its length (a buffer of
// VIDEO_DUMP_SIZE bytes always holds it whole).
inline constexpr size_t VIDEO_DUMP_SIZE = 1024;
size_t video_format_dump(const video_state* v, char* buf, size_t size);
// Level 0-255 of a 6-bit blend code: 0 is not drawn, 255 is opaque.
uint32_t video_blend_level(uint32_t code);
