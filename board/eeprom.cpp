/*
 * Emulates the serial EEPROM's pin protocol as a state machine that eeprom_write_pins drives. A
 * chip-select rise arms it to wait for a start bit. Clock rises then shift in 11 command bits, and
 * decode_command moves on to reading, writing or a one-shot command. Writes and erase-all set
 * `dirty` and a busy deadline that eeprom_ready compares with the 68000 cycle count. A chip-select
 * fall returns any state to idle.
 */
#include "board/eeprom.h"

#include <cstring>

void eeprom_init(eeprom_state* e, const std::uint8_t* image) {
  std::uint32_t dirty = e->dirty;
  if (image) {
    std::memcpy(e->data, image, EEPROM_SIZE);
    dirty = 0;
  }
  e->state = EEPROM_IDLE;
  e->cs = 0;
  e->clk = 0;
  e->di = 0;
  e->lock = 1;
  e->last_cmd = EEPROM_CMD_OTHER;
  e->addr = 0;
  e->count = 0;
  e->cmd = 0;
  e->shift = 0;
  e->busy_until = 0;
  e->cs_rise = 0;
  e->dirty = dirty;
}

unsigned eeprom_ready(const eeprom_state* e, std::uint64_t cycles) {
  return cycles >= e->busy_until ? 1 : 0;
}

unsigned eeprom_data_out(const eeprom_state* e) {
  return e->state == EEPROM_READING ? e->shift >> 31 : 1;
}

// The 11 command bits are in: two operation bits, then the 9-bit address field.
static void decode_command(eeprom_state* e, std::uint64_t cycles) {
  // Bits 10-9 are the operation and bits 8-0 the address; for example cmd 0x405 gives op 2 (read)
  // at address 5.
  unsigned op = (e->cmd >> 9) & 3;
  e->addr = static_cast<std::uint16_t>(e->cmd & 0x1FF);
  e->last_cmd = EEPROM_CMD_OTHER;
  if (op != 0) {
    e->last_cmd = op == 2 ? EEPROM_CMD_READ : EEPROM_CMD_WRITE;  // 01 and 11 both write
    e->count = 0;
    e->shift = 0;
    e->state = op == 2 ? EEPROM_READING : EEPROM_WRITING;
    return;
  }
  // With op 0, address bits 8-7 pick the sub-command; for example cmd 0x180 gives sub 3, write
  // enable.
  unsigned sub = (e->addr >> 7) & 3;
  e->addr = 0;
  e->count = 0;
  e->state = EEPROM_IDLE;
  switch (sub) {
    case 0:
      e->lock = 1;
      e->last_cmd = EEPROM_CMD_WRITE_DISABLE;
      break;
    case 2:
      e->last_cmd = EEPROM_CMD_ERASE_ALL;
      // A locked or busy device ignores erase-all and stays idle.
      if (!e->lock && eeprom_ready(e, cycles)) {
        std::memset(e->data, 0xFF, EEPROM_SIZE);
        e->dirty = 1;
        e->busy_until = cycles + EEPROM_ERASE_BUSY;
        e->state = EEPROM_DONE;
      }
      break;
    case 3:
      e->lock = 0;
      e->last_cmd = EEPROM_CMD_WRITE_ENABLE;
      break;
    default:  // 00 01: no command
      break;
  }
}

static void clock_rise(eeprom_state* e, std::uint64_t cycles) {
  switch (e->state) {
    case EEPROM_START:
      // The start bit only counts on a clock rise in a later cycle than the chip-select rise, and
      // only while not busy.
      if (e->di && eeprom_ready(e, cycles) && cycles > e->cs_rise) {
        e->count = 0;
        e->cmd = 0;
        e->state = EEPROM_COMMAND;
      }
      break;
    case EEPROM_COMMAND:
      // Bits arrive most significant first.
      e->cmd = e->cmd * 2 + e->di;
      if (++e->count == 11) decode_command(e, cycles);
      break;
    case EEPROM_READING:
      // The first rise loads the addressed byte into bits 24-31. Later rises shift left and fill
      // with 1s, so data-out gives bits 7 to 0 and then 1s.
      if (e->count == 0)
        e->shift = static_cast<std::uint32_t>(e->data[e->addr & 0x7F]) << 24;
      else
        e->shift = e->shift * 2 + 1;
      ++e->count;
      break;
    case EEPROM_WRITING:
      e->shift = e->shift * 2 + e->di;
      if (++e->count == 8) {
        // When the device is locked or busy, the eight received bits are dropped.
        if (e->lock || cycles < e->busy_until) {
          e->state = EEPROM_IDLE;
        } else {
          e->data[e->addr & 0x7F] = static_cast<std::uint8_t>(e->shift & 0xFF);
          e->dirty = 1;
          e->busy_until = cycles + EEPROM_WRITE_BUSY;
          e->state = EEPROM_DONE;
        }
      }
      break;
    default:  // idle, done
      break;
  }
}

void eeprom_write_pins(eeprom_state* e, unsigned di, unsigned cs, unsigned clk,
                       std::uint64_t cycles) {
  di &= 1;
  cs &= 1;
  clk &= 1;
  e->di = static_cast<std::uint8_t>(di);
  // Chip select is handled before the clock. A write that raises both at once therefore records
  // cs_rise at the same cycle, so the clock rise in START is not taken as a start bit.
  if (cs != e->cs) {
    e->cs = static_cast<std::uint8_t>(cs);
    if (!cs) {
      e->state = EEPROM_IDLE;
    } else {
      e->cs_rise = cycles;
      if (e->state == EEPROM_IDLE) e->state = EEPROM_START;
    }
  }
  if (clk != e->clk) {
    e->clk = static_cast<std::uint8_t>(clk);
    if (clk) clock_rise(e, cycles);
  }
}
