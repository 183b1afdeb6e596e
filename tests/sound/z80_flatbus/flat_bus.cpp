/*
 * Backs the Z80 bus functions with one 64 KB array that any 16-bit address indexes directly.
 * Writes through z80_write8 are logged in order until z80_flatbus_reset clears both array and log.
 */
#include "tests/sound/z80_flatbus/flat_bus.h"

#include <cstring>

#include "sound/z80_bus.h"

std::uint8_t z80_flatbus_memory[Z80_FLATBUS_SIZE];
std::vector<std::uint16_t> z80_flatbus_writes;

void z80_flatbus_reset() {
  std::memset(z80_flatbus_memory, 0, sizeof z80_flatbus_memory);
  z80_flatbus_writes.clear();
}

// ---- The bus functions of the Z80 runtime ------------------------------------------------------

std::uint8_t z80_read8(std::uint16_t address) { return z80_flatbus_memory[address]; }

void z80_write8(std::uint16_t address, std::uint8_t value) {
  z80_flatbus_memory[address] = value;
  z80_flatbus_writes.push_back(address);
}

std::uint8_t z80_port_in(std::uint16_t) { return 0xFF; }

void z80_port_out(std::uint16_t, std::uint8_t) {}
