// The machine record: the whole board in one block of memory (both processor contexts, the ROM
// buffers, every RAM, the chips, the EEPROM, the inputs and the scheduler's counters), and the
// small functions that reset it, release its buffers and make it current.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/eeprom.h"
#include "m68k/m68k.h"
#include "sound/sonette.h"
#include "sound/z80.h"
#include "video/video.h"

// ROM buffer sizes. The graphics ROMs' are the video chips' own: VIDEO_TILE_ROM_SIZE and
// VIDEO_SPRITE_ROM_SIZE (video/video.h).
inline constexpr std::uint32_t MACHINE_PROG_ROM_SIZE = 0x200000;
inline constexpr std::uint32_t MACHINE_Z80_ROM_SIZE = 0x40000;
inline constexpr std::uint32_t MACHINE_SOUND_ROM_SIZE = 0x400000;

inline constexpr int MACHINE_ROM_PATH_SIZE = 1024;
inline constexpr int MACHINE_ERROR_TEXT_SIZE = 512;

// The scanline at which a frame ends, and so the length of the first frame after a reset.
inline constexpr std::uint16_t MACHINE_END_LINE = 240;

struct machine {
  m68k_context m68k;  // first: the record and its 68000 context share one address
  z80_context z80;

  std::uint8_t* prog_rom;  // 68000 byte order; the upper 1 MB stays zero
  std::uint8_t* z80_rom;   // the 128 KB program at 0 and again at 0x20000
  std::uint8_t* tile_rom;  // 5-byte groups, then 1 MB of zeros
  std::uint8_t* tiles;     // decoded tiles
  std::uint32_t tile_count;
  std::uint8_t* sprite_rom;  // 8-byte groups
  std::uint8_t* sprites;     // decoded sprite cells
  std::uint32_t sprite_count;
  std::uint8_t* sound_rom;
  std::uint8_t default_eeprom[EEPROM_SIZE];

  // 68000 RAM and chip memories, cleared by the reset as one block (main_ram to tickel_regs).
  std::uint8_t main_ram[0x10000];    // 0x200000-0x20FFFF
  std::uint8_t work_ram[0xF000];     // 0x211000-0x21FFFF
  std::uint8_t scanlet_ram[0x4000];  // 0x24C000-0x24FFFF
  std::uint8_t scanlet_regs[16];     // 0x250000-0x25000F
  std::uint8_t tickel_regs[16];      // one per 68000 word at 0x260000-0x26001F

  video_state video;
  eeprom_state eeprom;

  // Z80 memories and sound latches, cleared by the reset as one block (z80_ram to sound_control).
  std::uint8_t z80_ram[0x2000];      // 0xC000-0xDFFF
  std::uint8_t z80_ram_e230[0x1D0];  // 0xE230-0xE3FF
  std::uint8_t z80_ram_e630[0x1D0];  // 0xE630-0xE7FF
  std::uint8_t sound_latch1;         // 68000 to Z80
  std::uint8_t sound_latch2;         // 68000 to Z80
  std::uint8_t sound_reply;          // Z80 to 68000
  std::uint8_t z80_control;          // bits 0-3 ROM bank, bit 4 NMI enable
  std::uint8_t timer_prev;           // previous timer output of the first Sonette chip
  std::uint8_t master_volume;        // 0-64
  std::uint8_t sound_control;        // bit 0 right channel on, bit 1 left channel on

  sonette_state sonette[2];

  std::uint32_t input_word;
  std::uint8_t dip_byte;  // bits 4-7
  std::uint8_t irq_bits;  // pending 68000 interrupt levels, bit n = level n
  std::uint32_t rng_seed;
  std::uint64_t frame_count;
  std::uint64_t line_count;
  std::uint16_t line;          // current scanline 0-255
  std::uint16_t end_line;      // scanline at which a frame ends
  std::uint32_t sample_phase;  // audio-sample remainder in thousandths, 0-999
  std::uint32_t reset_flag;    // 1 after a reset
  char rom_path[MACHINE_ROM_PATH_SIZE];
  char error_text[MACHINE_ERROR_TEXT_SIZE];
};

static_assert(sizeof(machine) == 341088, "the machine record's layout");
static_assert(offsetof(machine, m68k) == 0, "the record and its 68000 context share one address");

// The record that the bus functions of both processors, the interrupt acknowledge and the
// coprocessor work on.
extern machine* machine_current;

// The board's power-on reset. Keeps the inputs, the DIP byte, the ROM buffers, the default
// EEPROM image, the EEPROM contents, the ROM path and the error text.
void machine_reset(machine* m);

// Frees the ROM and decoded-graphics buffers and clears their pointers (the counts stay); clears
// machine_current when it names this record. Harmless on a record without buffers.
void machine_free_roms(machine* m);

// Makes the record current and points the sound chips' data ports at its sound ROM.
void machine_make_current(machine* m);

void machine_set_inputs(machine* m, std::uint32_t word);
void machine_set_dips(machine* m, std::uint8_t value);
