// A machine record for the bus and scheduler tests: zero ROM buffers, a reset vector pointing
// at 0x000400 with the stack at 0x20FFF0, reset and current.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "board/machine.h"

struct test_machine {
  machine* m;

  test_machine() {
    m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    m->prog_rom = buffer(MACHINE_PROG_ROM_SIZE);
    m->z80_rom = buffer(MACHINE_Z80_ROM_SIZE);
    m->tile_rom = buffer(VIDEO_TILE_ROM_SIZE);
    m->sprite_rom = buffer(VIDEO_SPRITE_ROM_SIZE);
    m->sound_rom = buffer(MACHINE_SOUND_ROM_SIZE);
    set_rom_long(0, 0x0020FFF0);
    set_rom_long(4, 0x00000400);
    machine_reset(m);
  }
  ~test_machine() {
    machine_free_roms(m);
    std::free(m);
    machine_current = nullptr;
  }
  test_machine(const test_machine&) = delete;
  test_machine& operator=(const test_machine&) = delete;

  static uint8_t* buffer(uint32_t size) { return static_cast<uint8_t*>(std::calloc(1, size)); }

  void set_rom_word(uint32_t address, uint16_t value) {
    m->prog_rom[address] = uint8_t(value >> 8);
    m->prog_rom[address + 1] = uint8_t(value);
  }
  void set_rom_long(uint32_t address, uint32_t value) {
    set_rom_word(address, uint16_t(value >> 16));
    set_rom_word(address + 2, uint16_t(value));
  }
  machine* operator->() const { return m; }
};
