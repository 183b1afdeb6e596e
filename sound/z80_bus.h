// The Z80 side of the bus: every memory and port access of the Z80 runtime and of the translated
// sound program goes through these. The board's Z80 memory map implements them on the current
// machine; the runtime's tests link a flat 64 KB memory in their place (tests/sound/z80_flatbus).
#pragma once

#include <cstdint>

std::uint8_t z80_read8(std::uint16_t address);
void z80_write8(std::uint16_t address, std::uint8_t value);
std::uint8_t z80_port_in(std::uint16_t port);
void z80_port_out(std::uint16_t port, std::uint8_t value);
