// The 68000's memory map: every access of the translated game program and of the coprocessor
// reaches the current machine's ROM, RAM, chip registers, inputs, EEPROM and sound latches
// through these. The byte and long accessors and the interrupt acknowledge are declared with
// the 68000 runtime (m68k/m68k_bus.h).
#pragma once

#include <cstdint>

#include "m68k/m68k_bus.h"

// The word at address (bits 0-23; bit 0 ignored). Reads have no side effects.
uint16_t m68k_map_read16(uint32_t address);

// Writes the word at address under the byte mask: 0xFFFF a word, 0xFF00 the even byte (value
// in bits 8-15), 0x00FF the odd byte (value in bits 0-7).
void m68k_map_write16(uint32_t address, uint32_t value, uint32_t mask);
