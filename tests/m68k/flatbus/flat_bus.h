// A flat 24-bit memory behind the 68000 bus functions, for running the 68000 runtime without the
// board. Words are big-endian; word accesses ignore bit 0 and every address wraps at 24 bits, as
// on the board. Every call of a bus function can be recorded in an access log.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t FLATBUS_SIZE = 0x1000000;

// One call of a bus function: 'r' or 'w', the size in bytes, the address as passed, the value.
struct flatbus_access {
  char kind;
  int size;
  uint32_t address;
  uint32_t value;
};

inline constexpr size_t FLATBUS_LOG_MAX = 256;

// Clears the memory, the log and the interrupt requests; logging off.
void flatbus_reset();
// Copies bytes into the memory from address on (wrapping at 24 bits), bypassing the log.
void flatbus_load(uint32_t address, const uint8_t* data, size_t size);

// Direct access that bypasses the log.
void flatbus_poke8(uint32_t address, uint8_t value);
void flatbus_poke16(uint32_t address, uint16_t value);
void flatbus_poke32(uint32_t address, uint32_t value);
uint8_t flatbus_peek8(uint32_t address);
uint16_t flatbus_peek16(uint32_t address);
uint32_t flatbus_peek32(uint32_t address);

// Access log: starts empty and records the calls that follow, up to FLATBUS_LOG_MAX of them.
void flatbus_log_start();
void flatbus_log_stop();
size_t flatbus_log_count();
const flatbus_access& flatbus_log_entry(size_t i);

// Interrupt requests as the board keeps them: bit n requests level n (bit 0 is never a request).
// m68k_irq_ack retires the level taken and requests the highest remaining one.
extern uint8_t flatbus_irq_bits;
