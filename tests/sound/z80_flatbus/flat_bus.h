// A flat 64 KB memory behind the Z80 bus functions, for running the Z80 runtime and translated
// members without the board. Every address reads and writes the memory; port reads give 0xFF and
// port writes are dropped, as on the board. The addresses written through the bus are logged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t Z80_FLATBUS_SIZE = 0x10000;

// The memory, for tests to set up and inspect directly (bypassing the log).
extern std::uint8_t z80_flatbus_memory[Z80_FLATBUS_SIZE];
// Every address written through z80_write8 since the last reset, in order.
extern std::vector<std::uint16_t> z80_flatbus_writes;

// Clears the memory and the log.
void z80_flatbus_reset();
