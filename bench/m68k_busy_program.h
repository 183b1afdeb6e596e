// The layout of the busy-code program that m68k_busy_gen writes and bench_m68k_busy runs.
#pragma once

#include <cstdint>

inline constexpr uint32_t BUSY_START = 0x400;     // the first instruction (the reset vector's)
inline constexpr uint32_t BUSY_DATA = 0x200000;   // the data the body reads and writes
inline constexpr uint32_t BUSY_STACK = 0x210000;  // the initial stack pointer
inline constexpr int BUSY_COPIES = 8;             // copies of the body in the benchmark's loop
