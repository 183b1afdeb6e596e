// The 68000 side of the bus: every memory access of the 68000 runtime goes through these.
// The board's memory map implements them on the current machine; the runtime's tests link a
// flat 24-bit memory in their place. Addresses are 32-bit values of which bits 0-23 count.
#pragma once

#include <cstdint>

struct m68k_context;

// Reads. A word read ignores bit 0 of the address; a long read is two word reads, the high
// word first, the second at address + 2 (computed in 32 bits, reduced to 24 by the map).
uint8_t m68k_read8(uint32_t address);
uint16_t m68k_read16(uint32_t address);
uint32_t m68k_read32(uint32_t address);

// Writes. A byte write stores into the byte lane of its address; a long write is two word
// writes, the high word first.
void m68k_write8(uint32_t address, uint8_t value);
void m68k_write16(uint32_t address, uint16_t value);
void m68k_write32(uint32_t address, uint32_t value);

// ---- Direct windows ----------------------------------------------------------------------------
// Plain memory that the runtime may reach without calling the functions above: big-endian bytes
// whose reads and writes have no side effect and give what the functions would give. The bus
// opens them when the run loop starts (m68k_bus_open) and the run loop closes them when it
// returns, so that they always describe the memory the bus currently maps; a closed window
// (size 0) sends every access to the functions.
struct m68k_bus_window {
  uint8_t* base;        // the byte at address start
  uint32_t start;       // 24-bit address of the first byte, even
  uint32_t size;        // bytes, even; 0 when closed
  uint32_t long_limit;  // offsets below this hold a whole long (set by the runtime)
};

struct m68k_bus_windows {
  m68k_bus_window rom;  // read only: writes there take the functions
  m68k_bus_window ram;  // read and write
};

// Open while m68k_run runs, closed otherwise.
extern m68k_bus_windows m68k_bus_direct;

// Fills base, start and size of both windows from the memory the bus maps now (a window it
// leaves untouched stays closed).
void m68k_bus_open(m68k_bus_windows* windows);

// Opens m68k_bus_direct through m68k_bus_open, and closes it. The run loop calls these on entry
// and exit; nothing else needs to.
void m68k_bus_windows_open();
void m68k_bus_windows_close();

// Interrupt acknowledge: retires the request of the level being taken (ctx->irq_level AND 7),
// recomputes ctx->irq_pending, irq_level and irq_vector from the requests that remain and
// returns the vector number of the level taken (24 + level).
uint8_t m68k_irq_ack(m68k_context* ctx);
