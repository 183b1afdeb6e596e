/*
 * Keeps a 16 MiB flat memory behind the 68000 runtime's bus functions and gives tests peek and
 * poke access to it. Every write marks its 4 KiB page dirty, so flatbus_reset zeroes only those
 * pages instead of the whole array. The runtime's read and write functions also append to an
 * access log while logging is on, and m68k_bus_open offers the runtime a direct window only while
 * logging is off. Acknowledging an interrupt retires the level taken and raises the highest level
 * still requested.
 */
#include "tests/m68k/flatbus/flat_bus.h"

#include <cstring>

#include "m68k/m68k.h"

uint8_t flatbus_irq_bits;

namespace {

uint8_t memory[FLATBUS_SIZE];
// Pages written since the last reset, so that a reset clears only those.
constexpr uint32_t PAGE_BITS = 12;
bool dirty[FLATBUS_SIZE >> PAGE_BITS];
flatbus_access log_entries[FLATBUS_LOG_MAX];
size_t log_count;
bool logging;

constexpr uint32_t MASK24 = FLATBUS_SIZE - 1;

// Entries past FLATBUS_LOG_MAX are dropped, and the count stays at the limit.
void record(char kind, int size, uint32_t address, uint32_t value) {
  if (logging && log_count < FLATBUS_LOG_MAX)
    log_entries[log_count++] = flatbus_access{kind, size, address, value};
}

void touch(uint32_t address) { dirty[(address & MASK24) >> PAGE_BITS] = true; }

uint16_t word_at(uint32_t address) {
  // Wraps first and then clears bit 0, so 0x1000001 reads the word at 0x000000. b + 1 therefore
  // never passes the end of the array.
  const uint32_t b = address & MASK24 & ~1u;
  return uint16_t((memory[b] << 8) | memory[b + 1]);
}

void store_word(uint32_t address, uint16_t value) {
  const uint32_t b = address & MASK24 & ~1u;
  touch(b);
  memory[b] = uint8_t(value >> 8);
  memory[b + 1] = uint8_t(value);
}

}  // namespace

void flatbus_reset() {
  // The cost grows with the number of pages written, not with the size of the memory.
  for (uint32_t page = 0; page < (FLATBUS_SIZE >> PAGE_BITS); page++) {
    if (dirty[page]) {
      std::memset(memory + (page << PAGE_BITS), 0, size_t(1) << PAGE_BITS);
      dirty[page] = false;
    }
  }
  log_count = 0;
  logging = false;
  flatbus_irq_bits = 0;
}

void flatbus_load(uint32_t address, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i++) flatbus_poke8(address + uint32_t(i), data[i]);
}

void flatbus_poke8(uint32_t address, uint8_t value) {
  touch(address);
  memory[address & MASK24] = value;
}
void flatbus_poke16(uint32_t address, uint16_t value) { store_word(address, value); }
void flatbus_poke32(uint32_t address, uint32_t value) {
  // High word first, so 0x12345678 lands as 12 34 56 78. store_word wraps address + 2 at 24 bits.
  store_word(address, uint16_t(value >> 16));
  store_word(address + 2, uint16_t(value));
}
uint8_t flatbus_peek8(uint32_t address) { return memory[address & MASK24]; }
uint16_t flatbus_peek16(uint32_t address) { return word_at(address); }
uint32_t flatbus_peek32(uint32_t address) {
  return (uint32_t(word_at(address)) << 16) | word_at(address + 2);
}

// The whole memory, read and written directly while nothing is logged. Every page counts as
// written, since direct writes do not mark their pages.
void m68k_bus_open(m68k_bus_windows* windows) {
  if (logging) return;
  for (bool& d : dirty) d = true;
  windows->ram = {memory, 0, FLATBUS_SIZE, 0};
}

void flatbus_log_start() {
  log_count = 0;
  logging = true;
}
void flatbus_log_stop() { logging = false; }
size_t flatbus_log_count() { return log_count; }
// An index at or past the count returns entry 0 rather than reading beyond the recorded entries.
// With an empty log, that entry holds whatever was last there.
const flatbus_access& flatbus_log_entry(size_t i) { return log_entries[i < log_count ? i : 0]; }

// ---- The bus functions of the 68000 runtime ----------------------------------------------------

uint8_t m68k_read8(uint32_t address) {
  const uint8_t v = memory[address & MASK24];
  record('r', 1, address, v);
  return v;
}

uint16_t m68k_read16(uint32_t address) {
  const uint16_t v = word_at(address);
  record('r', 2, address, v);
  return v;
}

uint32_t m68k_read32(uint32_t address) {
  const uint32_t v = flatbus_peek32(address);
  record('r', 4, address, v);
  return v;
}

void m68k_write8(uint32_t address, uint8_t value) {
  touch(address);
  memory[address & MASK24] = value;
  record('w', 1, address, value);
}

void m68k_write16(uint32_t address, uint16_t value) {
  store_word(address, value);
  record('w', 2, address, value);
}

void m68k_write32(uint32_t address, uint32_t value) {
  flatbus_poke32(address, value);
  record('w', 4, address, value);
}

uint8_t m68k_irq_ack(m68k_context* ctx) {
  // Masked to 0..7 so that the shift stays within the byte's bits.
  const uint32_t level = ctx->irq_level & 7u;
  // Clears the bit of the level taken, then scans from 7 down to 1. For example, bits 0x88 (levels
  // 7 and 3) with level 7 taken leave 0x08, so level 3 is pending with vector 0x1B.
  flatbus_irq_bits = uint8_t(flatbus_irq_bits & ~(1u << level));
  uint32_t highest = 0;
  for (uint32_t n = 7; n >= 1; n--) {
    if (flatbus_irq_bits & (1u << n)) {
      highest = n;
      break;
    }
  }
  ctx->irq_pending = highest != 0;
  ctx->irq_level = uint8_t(highest);
  ctx->irq_vector = uint8_t(highest | 0x18);
  // Returns 24 + the level taken, so level 7 gives 31. This is true even when no request remains
  // and the context's vector falls back to 0x18.
  return uint8_t(24 + level);
}
