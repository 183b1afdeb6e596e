// The Z80 memory map: ROM, the banked ROM window, the sound RAM, both Sonette chips, the
// command latches and the control byte. Works on machine_current.
#include "board/machine.h"
#include "board/scheduler.h"
#include "sound/sonette.h"
#include "sound/z80.h"
#include "sound/z80_bus.h"

std::uint8_t z80_read8(std::uint16_t address) {
  machine* m = machine_current;
  // Addresses 0x8000 to 0xBFFF read a 16 KB bank picked by the control byte's low four bits; for
  // example, control 0x03 and address 0x8010 read z80_rom[3 x 0x4000 + 0x10] = z80_rom[0xC010].
  if (address < 0x8000) return m->z80_rom[address];
  if (address < 0xC000) return m->z80_rom[(m->z80_control & 0x0Fu) * 0x4000u + (address - 0x8000u)];
  if (address < 0xE000) return m->z80_ram[address - 0xC000];
  // Bit 10 picks the chip: 0xE000 to 0xE3FF is chip 0 and 0xE400 to 0xE7FF is chip 1. Offsets
  // below 0x230 reach the chip, and the rest reach a small RAM. For example, 0xE630 gives offset
  // 0x230 on chip 1, which is z80_ram_e630[0].
  if (address < 0xE800) {
    const unsigned offset = address & 0x3FF;
    const int chip = (address >> 10) & 1;
    if (offset < 0x230) return sonette_read(&m->sonette[chip], offset);
    return chip ? m->z80_ram_e630[offset - 0x230] : m->z80_ram_e230[offset - 0x230];
  }
  switch (address) {
    case 0xF002: return m->sound_latch1;
    case 0xF003: return m->sound_latch2;
    // Unmapped addresses read as 0xFF.
    default: return 0xFF;
  }
}

void z80_write8(std::uint16_t address, std::uint8_t value) {
  machine* m = machine_current;
  // ROM and the bank window ignore writes.
  if (address < 0xC000) return;
  if (address < 0xE000) {
    m->z80_ram[address - 0xC000] = value;
    return;
  }
  if (address < 0xE800) {
    const unsigned offset = address & 0x3FF;
    const int chip = (address >> 10) & 1;
    if (offset < 0x230)
      sonette_write(&m->sonette[chip], offset, value);
    else
      (chip ? m->z80_ram_e630 : m->z80_ram_e230)[offset - 0x230] = value;
    return;
  }
  if (address == 0xF000) {
    m->sound_reply = value;
  } else if (address == 0xF800) {
    // A control byte without the NMI enable bit drops the NMI line before the byte is stored, so
    // the bank and the enable change together.
    if (!(value & MACHINE_Z80_NMI_ENABLE)) z80_set_nmi(&m->z80, 0);
    m->z80_control = value;
  }
}

// No I/O ports are mapped: reads give 0xFF and writes are discarded.
std::uint8_t z80_port_in(std::uint16_t) { return 0xFF; }

void z80_port_out(std::uint16_t, std::uint8_t) {}
