// The 68000 memory map of the board, on machine_current.
//
// Program ROM and the two RAM blocks answer first, each after one range test, with a direct
// access to their big-endian bytes; every other device sits behind a switch on the 16 KB block
// of the address.
#include "board/memory_map.h"

#include <bit>

#include "board/coprocessor.h"
#include "board/eeprom.h"
#include "board/machine.h"
#include "board/machine_video.h"
#include "sound/z80.h"
#include "video/video.h"

namespace {

constexpr uint32_t MAIN_RAM_BASE = 0x200000;
constexpr uint32_t MAIN_RAM_SIZE = 0x10000;
constexpr uint32_t WORK_RAM_BASE = 0x211000;
constexpr uint32_t WORK_RAM_SIZE = 0xF000;

inline uint16_t load_be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

inline uint32_t load_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

inline void store_be32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Big-endian byte block: each byte lane the mask covers takes its byte of the value.
inline void store_lanes(uint8_t* p, uint32_t value, uint32_t mask) {
  if (mask & 0xFF00) p[0] = uint8_t(value >> 8);
  if (mask & 0x00FF) p[1] = uint8_t(value);
}

// Word block: the bits under the mask take the value's.
inline void merge(uint16_t* w, uint32_t value, uint32_t mask) {
  *w = uint16_t((value & mask) | (*w & ~mask));
}

// The word of the VRAM window at b, or null while the window's page is out of range (only a
// damaged record holds such a page).
inline uint16_t* vram_word(video_state& v, uint32_t b) {
  if (v.vram_page >= uint32_t(VIDEO_PAGES)) return nullptr;
  return &v.vram[v.vram_page * VIDEO_PAGE_WORDS + ((b >> 1) & 0xFFF)];
}

// A player's input byte in port form: left, right, up, down, then the buttons and start.
inline uint32_t player_port(uint32_t input_word, int player) {
  uint32_t p = (input_word >> (8 * (player - 1))) & 0xFF;
  return ((p >> 2) & 3) | ((p << 2) & 0xC) | (p & 0xF0);
}

uint16_t read_coins(const machine* m) {
  uint32_t in = m->input_word;
  uint32_t low = 0xC8;               // bit 3 and bits 6-7 read 1
  low |= ~(in >> 24) & 0x07;         // coins 1-3, active low
  low |= (~(in >> 27) & 0x03) << 4;  // service coins 1-2, active low
  return uint16_t(0xFF00 | low);
}

uint16_t read_system(const machine* m) {
  uint32_t low = eeprom_data_out(&m->eeprom) & 1;
  low |= (eeprom_ready(&m->eeprom, m->m68k.cycles) & 1) << 1;
  low |= (~(m->input_word >> 29) & 1) << 3;  // test, active low
  low |= m->dip_byte & 0xF0;
  return uint16_t(low);
}

// Everything but program ROM and RAM; b is even and below 0x1000000.
[[gnu::noinline]] uint16_t read_device(machine* m, uint32_t b) {
  video_state& v = m->video;
  switch (b >> 14) {
    case 0x210000 >> 14:
      if (b < 0x211000) return v.sprite_ram[(b - 0x210000) >> 1];
      break;
    case 0x244000 >> 14:
      if (b < 0x244010) return sprigg_rom_read(m, (b - 0x244000) >> 1);
      break;
    case 0x24C000 >> 14: return load_be16(m->scanlet_ram + (b - 0x24C000));
    case 0x250000 >> 14:
      if (b < 0x250010) return load_be16(m->scanlet_regs + (b - 0x250000));
      break;
    case 0x25C000 >> 14:
      if (b < 0x25C040) return v.coproc_regs[(b - 0x25C000) >> 1];
      break;
    case 0x260000 >> 14:
      if (b < 0x260020) return uint16_t(0xFF00 | m->tickel_regs[(b - 0x260000) >> 1]);
      break;
    case 0x268000 >> 14:
      if (b == 0x268010) return 0xFF00;
      if (b == 0x268014) return uint16_t(0xFF00 | m->sound_reply);
      break;
    case 0x274000 >> 14:
      if (b == 0x274000)
        return uint16_t(~(player_port(m->input_word, 3) << 8 | player_port(m->input_word, 1)));
      if (b == 0x274002) return uint16_t(0xFF00 | ~player_port(m->input_word, 2));
      break;
    case 0x278000 >> 14:
      if (b == 0x278000) return read_coins(m);
      if (b == 0x278002) return read_system(m);
      break;
    case 0x300000 >> 14:
    case 0x304000 >> 14:
      if (const uint16_t* w = vram_word(v, b)) return *w;
      break;
    case 0x310000 >> 14:
      if (b < 0x312000) return tessel_rom_read(m, (b - 0x310000) >> 1);
      break;
    case 0x330000 >> 14:
      if (b < 0x332000) return v.palette[(b - 0x330000) >> 1];
      break;
    default: break;
  }
  return 0xFFFF;
}

// The sound registers at 0x268000-0x26801F; v is the low byte of the write.
void write_sound(machine* m, uint32_t n, uint8_t v) {
  switch (n) {
    case 0: m->sound_control = v; break;
    case 2: m->master_volume = 0; break;
    case 3:
      if (v != 0 && m->master_volume < 64) m->master_volume++;
      break;
    case 6: m->sound_latch1 = v; break;
    case 7: m->sound_latch2 = v; break;
    default: break;
  }
}

// Everything but RAM; b is even and below 0x1000000, mask at most 0xFFFF.
[[gnu::noinline]] void write_device(machine* m, uint32_t b, uint32_t value, uint32_t mask) {
  video_state& v = m->video;
  const bool low_lane = (mask & 0x00FF) != 0;
  switch (b >> 14) {
    case 0x210000 >> 14:
      if (b < 0x211000) merge(&v.sprite_ram[(b - 0x210000) >> 1], value, mask);
      break;
    case 0x240000 >> 14:
      if (b < 0x240008) store_lanes(v.sprigg_regs + (b - 0x240000), value, mask);
      break;
    case 0x244000 >> 14:
      if (b >= 0x244010 && b < 0x244020) merge(&v.sprigg_wregs[(b - 0x244010) >> 1], value, mask);
      break;
    case 0x24C000 >> 14: store_lanes(m->scanlet_ram + (b - 0x24C000), value, mask); break;
    case 0x250000 >> 14:
      if (b < 0x250010) store_lanes(m->scanlet_regs + (b - 0x250000), value, mask);
      break;
    case 0x254000 >> 14:
      if (b < 0x254020) merge(&v.blendel_regs[(b - 0x254000) >> 1], value, mask);
      break;
    case 0x258000 >> 14:
      if (b < 0x258100)
        v.priorel_regs[(b - 0x258000) >> 1] = uint8_t(mask == 0x00FF ? value : value >> 8);
      break;
    case 0x25C000 >> 14:
      if (b < 0x25C040) {
        merge(&v.coproc_regs[(b - 0x25C000) >> 1], value, mask);
        if (b == 0x25C000 && (mask & 0xFF00)) coproc_command(m);
      }
      break;
    case 0x260000 >> 14:
      if (b < 0x260020 && low_lane) m->tickel_regs[(b - 0x260000) >> 1] = uint8_t(value);
      break;
    case 0x264000 >> 14:
      if (b == 0x264000) z80_set_irq(&m->z80, 1);
      break;
    case 0x268000 >> 14:
      if (b < 0x268020 && low_lane) write_sound(m, (b - 0x268000) >> 1, uint8_t(value));
      break;
    case 0x26C000 >> 14:
      if (b < 0x26C008) merge(&v.tessel_regsb[(b - 0x26C000) >> 1], value, mask);
      break;
    case 0x270000 >> 14:
      if (b < 0x270040) tessel_write_reg(&v, (b - 0x270000) >> 1, uint16_t(value), uint16_t(mask));
      break;
    case 0x27C000 >> 14:
      if (b == 0x27C000 && low_lane)
        eeprom_write_pins(&m->eeprom, value & 1, (value >> 1) & 1, (value >> 2) & 1,
                          m->m68k.cycles);
      break;
    case 0x300000 >> 14:
    case 0x304000 >> 14:
      if (uint16_t* w = vram_word(v, b)) merge(w, value, mask);
      break;
    case 0x330000 >> 14:
      if (b < 0x332000) merge(&v.palette[(b - 0x330000) >> 1], value, mask);
      break;
    default: break;
  }
}

// The RAM byte at 24-bit address a, or null outside the two RAM blocks.
inline uint8_t* ram_byte(machine* m, uint32_t a) {
  if (a - MAIN_RAM_BASE < MAIN_RAM_SIZE) return m->main_ram + (a - MAIN_RAM_BASE);
  if (a - WORK_RAM_BASE < WORK_RAM_SIZE) return m->work_ram + (a - WORK_RAM_BASE);
  return nullptr;
}

// The first of four RAM bytes at even 24-bit address b that lie in one block, or null.
inline uint8_t* ram_long(machine* m, uint32_t b) {
  if (b - MAIN_RAM_BASE < MAIN_RAM_SIZE - 2) return m->main_ram + (b - MAIN_RAM_BASE);
  if (b - WORK_RAM_BASE < WORK_RAM_SIZE - 2) return m->work_ram + (b - WORK_RAM_BASE);
  return nullptr;
}

}  // namespace

uint16_t m68k_map_read16(uint32_t address) {
  machine* m = machine_current;
  uint32_t b = address & 0xFFFFFE;
  if (b < MACHINE_PROG_ROM_SIZE) return load_be16(m->prog_rom + b);
  if (b - MAIN_RAM_BASE < MAIN_RAM_SIZE) return load_be16(m->main_ram + (b - MAIN_RAM_BASE));
  if (b - WORK_RAM_BASE < WORK_RAM_SIZE) return load_be16(m->work_ram + (b - WORK_RAM_BASE));
  return read_device(m, b);
}

void m68k_map_write16(uint32_t address, uint32_t value, uint32_t mask) {
  machine* m = machine_current;
  uint32_t b = address & 0xFFFFFE;
  mask &= 0xFFFF;
  if (uint8_t* p = ram_byte(m, b)) {
    store_lanes(p, value, mask);
    return;
  }
  if (b >= MACHINE_PROG_ROM_SIZE) write_device(m, b, value, mask);
}

uint16_t m68k_read16(uint32_t address) { return m68k_map_read16(address); }

uint8_t m68k_read8(uint32_t address) {
  machine* m = machine_current;
  uint32_t a = address & 0xFFFFFF;
  if (a < MACHINE_PROG_ROM_SIZE) return m->prog_rom[a];
  if (const uint8_t* p = ram_byte(m, a)) return *p;
  uint16_t word = read_device(m, a & 0xFFFFFE);
  return uint8_t(a & 1 ? word : word >> 8);
}

uint32_t m68k_read32(uint32_t address) {
  machine* m = machine_current;
  uint32_t b = address & 0xFFFFFE;
  if (b < MACHINE_PROG_ROM_SIZE - 2) return load_be32(m->prog_rom + b);
  if (const uint8_t* p = ram_long(m, b)) return load_be32(p);
  uint32_t high = m68k_map_read16(address);
  return high << 16 | m68k_map_read16(address + 2);
}

void m68k_write8(uint32_t address, uint8_t value) {
  machine* m = machine_current;
  uint32_t a = address & 0xFFFFFF;
  if (uint8_t* p = ram_byte(m, a)) {
    *p = value;
    return;
  }
  if (a & 1)
    m68k_map_write16(a, value, 0x00FF);
  else
    m68k_map_write16(a, uint32_t(value) << 8, 0xFF00);
}

void m68k_write16(uint32_t address, uint16_t value) { m68k_map_write16(address, value, 0xFFFF); }

void m68k_write32(uint32_t address, uint32_t value) {
  machine* m = machine_current;
  if (uint8_t* p = ram_long(m, address & 0xFFFFFE)) {
    store_be32(p, value);
    return;
  }
  m68k_map_write16(address, value >> 16, 0xFFFF);
  m68k_map_write16(address + 2, value & 0xFFFF, 0xFFFF);
}

// Program ROM for reading and main RAM for reading and writing: big-endian blocks whose
// accesses have no side effect.
void m68k_bus_open(m68k_bus_windows* windows) {
  machine* m = machine_current;
  if (!m) return;
  windows->rom = {m->prog_rom, 0, MACHINE_PROG_ROM_SIZE, 0};
  windows->ram = {m->main_ram, MAIN_RAM_BASE, MAIN_RAM_SIZE, 0};
}

uint8_t m68k_irq_ack(m68k_context* context) {
  machine* m = machine_current;
  // Only levels 0-7 exist; a damaged level must not shift past the byte.
  uint32_t level = context->irq_level & 7;
  m->irq_bits = uint8_t(m->irq_bits & ~(1u << level));
  uint32_t waiting = m->irq_bits & 0xFE;  // bit 0 is never a request
  m68k_context& c = m->m68k;
  c.irq_pending = waiting != 0;
  c.irq_level = uint8_t(waiting ? std::bit_width(waiting) - 1 : 0);
  c.irq_vector = uint8_t(c.irq_level | 0x18);
  return uint8_t(24 + level);
}
