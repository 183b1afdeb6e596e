// Sonette sound chip: tables, reset, register file, data port and timer.
#include "sound/sonette.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Shared by every chip and filled once by sonette_build_tables.
double sonette_volume_table[256];
double sonette_pan_table[15];
uint8_t sonette_tables_built = 0;
const uint8_t* sonette_rom = nullptr;
uint32_t sonette_rom_size = 0;

void sonette_build_tables() {
  if (sonette_tables_built) {
    return;
  }
  for (int i = 0; i < 256; i++) {
    // Each step adds 0.5625 dB of attenuation starting from 0.25: entry 64 is 36 dB down, 0.25 x
    // 10^-1.8, about 0.004.
    sonette_volume_table[i] = std::pow(10.0, -(36.0 / 64.0) * i / 20.0) / 4.0;
  }
  for (int k = 0; k < 15; k++) {
    // The squared values for k and 14 - k sum to 1; the centre, 7, gives sqrt(0.5) on each side.
    sonette_pan_table[k] = std::sqrt(k / 14.0);
  }
  sonette_tables_built = 1;
}

void sonette_reset(sonette_state* chip) {
  sonette_build_tables();
  float gain[SONETTE_CHANNELS];
  // Gains survive the reset; when gain 0 is zero, every gain becomes 1.0.
  std::memcpy(gain, chip->gain, sizeof gain);
  if (gain[0] == 0.0f) {
    for (float& g : gain) {
      g = 1.0f;
    }
  }
  // Everything else is zeroed before options and port size are set, so the chip starts disabled
  // with the timer off.
  std::memset(chip, 0, sizeof *chip);
  std::memcpy(chip->gain, gain, sizeof gain);
  chip->options = SONETTE_OPTION_LATCH;
  chip->port_size = SONETTE_PORT_ROM_BANK_SIZE;
}

void sonette_set_rom(const uint8_t* data, uint32_t size) {
  sonette_rom = data;
  // Without data the size is 0, which port_fetch treats as no ROM.
  sonette_rom_size = data ? size : 0;
}

namespace {

// Start addresses are held in the shadow until key-on while option bit 2 and chip enable are set.
bool latching_armed(const sonette_state* chip) {
  return (chip->options & SONETTE_OPTION_LATCH) &&
         (chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_ENABLE);
}

bool frozen(const sonette_state* chip) {
  return chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_FREEZE;
}

uint8_t* ram_bytes(sonette_state* chip) { return reinterpret_cast<uint8_t*>(chip->ram); }

void port_advance(sonette_state* chip) {
  chip->port_pos++;
  // Wraps at port_size: 0x4000 RAM bytes or one 0x20000-byte ROM bank.
  if (chip->port_pos >= chip->port_size) {
    chip->port_pos = 0;
  }
}

uint8_t port_fetch(sonette_state* chip) {
  if (chip->port_bank == SONETTE_PORT_BANK_RAM) {
    return ram_bytes(chip)[chip->port_pos % SONETTE_RAM_BYTES];
  }
  if (!sonette_rom || sonette_rom_size == 0) {
    return 0;
  }
  // Bank n starts at n x 0x20000, and an index past the end wraps: a ROM of 0x30000 bytes, bank 1
  // and position 0x18000 give 0x38000, which is read at 0x8000.
  uint64_t index = uint64_t{chip->port_bank} * SONETTE_PORT_ROM_BANK_SIZE + chip->port_pos;
  if (index >= sonette_rom_size) {
    index %= sonette_rom_size;
  }
  return sonette_rom[index];
}

}  // namespace

void sonette_write(sonette_state* chip, uint32_t reg, uint8_t value) {
  if (reg >= SONETTE_REGISTER_COUNT) {
    return;
  }
  uint32_t offset = reg & 0x1F;
  // reg < 0x100 covers the eight channel blocks. While latching is armed, start-address writes
  // reach only the shadow and skip the register store, so the render keeps the old address until
  // key-on.
  if (reg < 0x100 && offset >= SONETTE_CH_START && offset <= SONETTE_CH_START + 2 &&
      latching_armed(chip)) {
    chip->start_shadow[reg / 0x20][offset - SONETTE_CH_START] = value;
    return;
  }
  switch (reg) {
    case SONETTE_REG_KEY_ON: {
      // For each bit set, the latched start is copied in before the channel joins the active set,
      // unless the chip is frozen.
      bool latch = latching_armed(chip);
      for (int c = 0; c < SONETTE_CHANNELS; c++) {
        if (!(value & (1u << c))) {
          continue;
        }
        if (latch) {
          std::memcpy(&chip->registers[0x20 * c + SONETTE_CH_START], chip->start_shadow[c], 3);
        }
        if (!frozen(chip)) {
          chip->registers[SONETTE_REG_ACTIVE] |= uint8_t(1u << c);
        }
      }
      break;
    }
    case SONETTE_REG_KEY_OFF:
      if (!frozen(chip)) {
        chip->registers[SONETTE_REG_ACTIVE] &= uint8_t(~value);
      }
      break;
    case SONETTE_REG_TIMER:
      // Writing the rate restarts the timer from zero with the output low; rates run from 38 to
      // 293.
      chip->timer_rate = value + SONETTE_TIMER_RATE_BASE;
      chip->timer_count = 0;
      chip->timer_out = 0;
      chip->timer_on = 1;
      break;
    case SONETTE_REG_PORT:
      // Port writes land only in chip RAM; on a ROM bank they are dropped, but the position still
      // advances.
      if (chip->port_bank == SONETTE_PORT_BANK_RAM) {
        ram_bytes(chip)[chip->port_pos % SONETTE_RAM_BYTES] = value;
      }
      port_advance(chip);
      break;
    case SONETTE_REG_PORT_BANK:
      chip->port_bank = value;
      chip->port_size =
          value == SONETTE_PORT_BANK_RAM ? SONETTE_RAM_BYTES : SONETTE_PORT_ROM_BANK_SIZE;
      // Any bank write restarts the port at position 0.
      chip->port_pos = 0;
      break;
    case SONETTE_REG_CONTROL:
      // Clearing the timer enable drops the output to 0 at once.
      if (!(value & SONETTE_CONTROL_TIMER)) {
        chip->timer_out = 0;
      }
      break;
    default: break;
  }
  // Every decoded write, key-on and key-off included, also lands in the register file.
  chip->registers[reg] = value;
}

uint8_t sonette_read(sonette_state* chip, uint32_t reg) {
  if (reg >= SONETTE_REGISTER_COUNT) {
    return 0;
  }
  if (reg != SONETTE_REG_PORT) {
    return chip->registers[reg];
  }
  // With port reads off, the port reads 0 and its position stays put.
  if (!(chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_PORT_READ)) {
    return 0;
  }
  uint8_t byte = port_fetch(chip);
  port_advance(chip);
  return byte;
}

uint8_t sonette_timer_tick(sonette_state* chip, int32_t n) {
  // An unwritten timer, a zero rate or a count below 1 changes nothing.
  if (!chip->timer_on || chip->timer_rate == 0 || n <= 0) {
    return chip->timer_out;
  }
  // n ticks at once: the accumulator passes the period once per wrap, and each wrap inverts the
  // output while the timer output is enabled.
  uint64_t total = uint64_t{chip->timer_count} + uint64_t{chip->timer_rate} * uint32_t(n);
  // Only the parity of the wraps matters. Count 7000, rate 100 and n 3 give a total of 7300: one
  // wrap, count 100, and the output flips if it is enabled.
  uint64_t wraps = total / SONETTE_TIMER_PERIOD;
  chip->timer_count = uint32_t(total % SONETTE_TIMER_PERIOD);
  if ((wraps & 1) && (chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_TIMER)) {
    chip->timer_out ^= 1;
  }
  return chip->timer_out;
}

namespace {

// Writes the reason when a buffer is given, and returns 0 for the caller to return.
int refuse(char* msg, size_t msg_size, const char* what) {
  if (msg && msg_size) {
    std::snprintf(msg, msg_size, "The sound chip state is invalid: %s.", what);
  }
  return 0;
}

}  // namespace

int sonette_check_state(const sonette_state* chip, char* msg, size_t msg_size) {
  if (chip->reverb_pos >= SONETTE_RAM_WORDS) {
    return refuse(msg, msg_size, "the reverb position is out of range");
  }
  if (chip->port_bank > 0xFF) {
    return refuse(msg, msg_size, "the data-port bank is out of range");
  }
  uint32_t size =
      chip->port_bank == SONETTE_PORT_BANK_RAM ? SONETTE_RAM_BYTES : SONETTE_PORT_ROM_BANK_SIZE;
  if (chip->port_size != size) {
    return refuse(msg, msg_size, "the data-port size does not match its bank");
  }
  if (chip->port_pos >= chip->port_size) {
    return refuse(msg, msg_size, "the data-port position is out of range");
  }
  for (float g : chip->gain) {
    if (!std::isfinite(g) || g < 0.0f || g > 16.0f) {
      return refuse(msg, msg_size, "a channel gain is out of range");
    }
  }
  if (chip->timer_out > 1 || chip->timer_on > 1) {
    return refuse(msg, msg_size, "the timer flags are out of range");
  }
  // 0 is the reset rate; any other rate must be one the timer register can yield, 38 to 293.
  if (chip->timer_rate != 0 && (chip->timer_rate < SONETTE_TIMER_RATE_BASE ||
                                chip->timer_rate > SONETTE_TIMER_RATE_BASE + 0xFF)) {
    return refuse(msg, msg_size, "the timer rate is out of range");
  }
  if (chip->timer_count >= SONETTE_TIMER_PERIOD) {
    return refuse(msg, msg_size, "the timer count is out of range");
  }
  for (const sonette_channel& ch : chip->channels) {
    // A whole unit of phase or more is left only by a stop at an end marker, which silences the
    // channel.
    if (ch.fraction >= SONETTE_PHASE_ONE && ch.last != 0) {
      return refuse(msg, msg_size, "a channel phase is out of range");
    }
    // Both samples must fit in 16 bits, as the render produces them.
    if (ch.last < INT16_MIN || ch.last > INT16_MAX || ch.previous < INT16_MIN ||
        ch.previous > INT16_MAX) {
      return refuse(msg, msg_size, "a channel sample is out of range");
    }
  }
  return 1;
}
