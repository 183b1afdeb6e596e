// The board's coprocessor: memory fill, collision test over a list of objects and vector
// angle, run to completion inside the 68000's write of its command register.
#pragma once

#include <cstdint>

struct machine;

// Largest number of memory writes one command makes; a command that would make more stops
// there.
inline constexpr uint64_t COPROC_WRITE_LIMIT = 1u << 24;

// Runs the operation in the high byte of register 0 (0x97 and 0x9F fill, 0xA0 collision,
// 0xC0 angle; any other does nothing). Its memory accesses go through the 68000 memory map.
// A write that the command itself makes to register 0 only stores.
void coproc_command(machine* m);
