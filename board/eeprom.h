// The ER5911 serial EEPROM: 128 bytes driven bit by bit through chip select, clock and data-in,
// read back through data-out and a ready line.
#pragma once

#include <cstdint>

inline constexpr int EEPROM_SIZE = 128;

// Protocol states.
enum : std::uint8_t {
  EEPROM_IDLE = 0,     // deselected, or a command has finished
  EEPROM_START = 1,    // selected, waiting for the start bit
  EEPROM_COMMAND = 2,  // receiving the 11 command bits
  EEPROM_READING = 3,
  EEPROM_WRITING = 4,
  EEPROM_DONE = 5,  // waiting for chip select to fall
};

// Decoded commands, as last_cmd records them.
enum : std::uint8_t {
  EEPROM_CMD_OTHER = 0,
  EEPROM_CMD_READ = 1,
  EEPROM_CMD_WRITE = 2,
  EEPROM_CMD_WRITE_DISABLE = 3,
  EEPROM_CMD_WRITE_ENABLE = 4,
  EEPROM_CMD_ERASE_ALL = 5,
};

// Busy times in 68000 cycles.
inline constexpr std::uint64_t EEPROM_WRITE_BUSY = 28000;
inline constexpr std::uint64_t EEPROM_ERASE_BUSY = 128000;

// Field order and widths are part of the save-state format.
struct eeprom_state {
  std::uint8_t data[EEPROM_SIZE];  // byte k = EEPROM address k
  std::uint8_t state;
  std::uint8_t cs;
  std::uint8_t clk;
  std::uint8_t di;
  std::uint8_t lock;         // 1: erase-all and writes refused
  std::uint8_t last_cmd;     // recorded and saved, never read by the device
  std::uint16_t addr;        // 9-bit address field of the last command
  std::uint32_t count;       // bits received or sent in the current phase
  std::uint32_t cmd;         // command shift register
  std::uint32_t shift;       // data shift register
  std::uint64_t busy_until;  // 68000 cycle count before which the device is busy
  std::uint64_t cs_rise;     // 68000 cycle count of the last chip-select rise
  std::uint32_t dirty;       // 1 when the contents changed since the last get or set
};

// With an image (the ROM load): takes its 128 bytes and clears `dirty`. Without one (the machine
// reset): the contents and `dirty` stay, so a change not yet saved is still saved later. Either
// way the protocol state is cleared and writes are locked.
void eeprom_init(eeprom_state* e, const std::uint8_t* image);

// One write of the three pins (bit 0 of each) at the 68000 cycle count `cycles`.
void eeprom_write_pins(eeprom_state* e, unsigned di, unsigned cs, unsigned clk,
                       std::uint64_t cycles);

// Data-out: bit 31 of the shift register while reading, 1 otherwise.
unsigned eeprom_data_out(const eeprom_state* e);

// 1 when the device is not busy at `cycles`.
unsigned eeprom_ready(const eeprom_state* e, std::uint64_t cycles);
