// Sonette sound chip: sample generation and reverb.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "sound/sonette.h"

const int16_t sonette_dpcm_steps[16] = {0, 256,    512,   1024,  2048,  4096,  8192, 16384,
                                        0, -16384, -8192, -4096, -2048, -1024, -512, -256};

namespace {

constexpr uint32_t ADDRESS_MASK = 0xFFFFFF;  // sample addresses are 24-bit
constexpr uint32_t NIBBLE_MASK = 0x1FFFFFF;  // DPCM nibble addresses: one bit more
constexpr uint32_t PHASE_ONE = SONETTE_PHASE_ONE;
constexpr double MAX_FACTOR = 1.8;
constexpr uint8_t MARKER_8 = 0x80;
constexpr int32_t MARKER_16 = -0x8000;
constexpr uint8_t MARKER_DPCM = 0x88;

// Truncates towards zero; out-of-range values saturate and NaN gives 0.
int32_t to_int32(double v) {
  if (std::isnan(v)) {
    return 0;
  }
  if (v >= 2147483647.0) {
    return INT32_MAX;
  }
  if (v <= -2147483648.0) {
    return INT32_MIN;
  }
  return int32_t(v);
}

int32_t add_saturated(int32_t a, int32_t b) {
  return int32_t(std::clamp<int64_t>(int64_t{a} + b, INT32_MIN, INT32_MAX));
}

enum : uint8_t { TYPE_PCM8 = 0, TYPE_PCM16 = 1, TYPE_DPCM = 2, TYPE_HOLD = 3 };

// Pan register value to position 0 (full left) - 14 (full right); anything else is the centre.
constexpr std::array<uint8_t, 256> PAN_POSITION = [] {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; v++) {
    table[v] = 7;
    if (v >= 0x81 && v <= 0x8F) {
      table[v] = uint8_t(v - 0x81);
    } else if (v >= 0x11 && v <= 0x1F) {
      table[v] = uint8_t(v - 0x11);
    }
  }
  return table;
}();

// The sound ROM as the fetches see it: every index is taken modulo its size.
struct sample_rom {
  const uint8_t* data;
  uint32_t size;
  uint32_t mask;  // size - 1 when size is a power of two, else 0

  uint8_t byte(uint32_t index) const { return data[mask ? index & mask : index % size]; }
};

sample_rom make_rom(const uint8_t* data, uint32_t size) {
  static const uint8_t silence = 0;
  if (!data || size == 0) {
    return {&silence, 1, 0};
  }
  bool pow2 = (size & (size - 1)) == 0;
  return {data, size, pow2 && size > 1 ? size - 1 : 0};
}

uint32_t read24(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// The registers of one channel that the render reads each sample.
struct channel_setup {
  uint32_t start;  // E: current address
  uint32_t pitch;
  uint32_t loop_address;
  uint8_t type;
  bool reverse;
  bool loop;
};

channel_setup read_setup(const sonette_state* chip, int c) {
  const uint8_t* regs = chip->registers + 0x20 * c;
  uint8_t mode = chip->registers[SONETTE_REG_MODE + 2 * c];
  return {read24(regs + SONETTE_CH_START),
          read24(regs + SONETTE_CH_PITCH),
          read24(regs + SONETTE_CH_LOOP),
          uint8_t((mode >> 2) & 3),
          (mode & 0x20) != 0,
          (chip->registers[SONETTE_REG_LOOP_ENABLE + 2 * c] & 1) != 0};
}

// Reads one PCM unit at address; returns false on the end marker.
bool read_pcm(const sample_rom& rom, uint8_t type, uint32_t address, int32_t* value) {
  if (type == TYPE_PCM8) {
    uint8_t b = rom.byte(address);
    *value = int32_t(int8_t(b)) * 256;
    return b != MARKER_8;
  }
  int32_t v = int16_t(uint16_t(rom.byte(address) | rom.byte((address + 1) & ADDRESS_MASK) << 8));
  *value = v;
  return v != MARKER_16;
}

// The channel reached an end marker with nothing to loop to: it goes silent for this sample and,
// unless the chip is frozen, leaves the active set.
void stop_channel(sonette_state* chip, int c, int32_t* last) {
  *last = 0;
  if (!(chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_FREEZE)) {
    chip->registers[SONETTE_REG_ACTIVE] &= uint8_t(~(1u << c));
  }
}

// 8-bit and 16-bit PCM: fetch while the phase has whole units to pass. Returns the new phase.
uint32_t advance_pcm(sonette_state* chip, int c, const channel_setup& s, const sample_rom& rom,
                     sonette_channel* ch, uint32_t* address) {
  uint32_t unit = s.type == TYPE_PCM16 ? 2 : 1;
  uint32_t step = s.reverse ? uint32_t(0) - unit : unit;
  uint32_t phase_step = s.reverse ? PHASE_ONE : uint32_t(0) - PHASE_ONE;
  uint32_t j = s.reverse ? ch->fraction - s.pitch : ch->fraction + s.pitch;
  uint32_t a = *address;
  while (j >= PHASE_ONE) {
    ch->previous = ch->last;
    a = (a + step) & ADDRESS_MASK;
    int32_t value;
    bool ok = read_pcm(rom, s.type, a, &value);
    if (!ok && s.loop) {
      a = s.loop_address;
      ok = read_pcm(rom, s.type, a, &value);
    }
    if (!ok) {
      stop_channel(chip, c, &ch->last);
      j += phase_step;  // the marker's unit passes too
      break;
    }
    ch->last = value;
    j += phase_step;
  }
  *address = a;
  return j;
}

// 4-bit DPCM: the phase counts nibbles; the fraction's bit 15 says which nibble of the byte at the
// address was fetched last. Returns the new fraction.
uint32_t advance_dpcm(sonette_state* chip, int c, const channel_setup& s, const sample_rom& rom,
                      sonette_channel* ch, uint32_t* address) {
  uint32_t n = (2 * *address + ((ch->fraction >> 15) & 1)) & NIBBLE_MASK;
  uint32_t j = 2 * (ch->fraction & 0x7FFF);
  j = s.reverse ? j - s.pitch : j + s.pitch;
  uint32_t step = s.reverse ? NIBBLE_MASK : 1;  // -1 or +1 modulo the nibble space
  uint32_t phase_step = s.reverse ? PHASE_ONE : uint32_t(0) - PHASE_ONE;
  while (j >= PHASE_ONE) {
    ch->previous = ch->last;
    n = (n + step) & NIBBLE_MASK;
    uint8_t b = rom.byte(n >> 1);
    if (b == MARKER_DPCM && s.loop) {
      n = 2 * s.loop_address;
      b = rom.byte(s.loop_address);
    }
    if (b == MARKER_DPCM) {
      stop_channel(chip, c, &ch->last);
      j += phase_step;  // the marker's unit passes too
      break;
    }
    uint8_t code = (n & 1) ? b >> 4 : b & 0x0F;
    ch->last =
        int32_t(std::clamp<int64_t>(int64_t{ch->last} + sonette_dpcm_steps[code], -32768, 32767));
    j += phase_step;
  }
  *address = n >> 1;
  return (n & 1) * 0x8000 + j / 2;
}

// Advances channel c by one output sample and adds its share to the two sums and the reverb ring.
void render_channel(sonette_state* chip, int c, const sample_rom& rom, uint32_t tap,
                    double* left_sum, double* right_sum) {
  const channel_setup s = read_setup(chip, c);
  sonette_channel ch = chip->channels[c];
  if (uint32_t(ch.position) != s.start) {
    ch = {int32_t(s.start), 0, 0, 0};  // a new start
  }
  uint32_t address = s.start;
  if (s.type == TYPE_DPCM) {
    ch.fraction = advance_dpcm(chip, c, s, rom, &ch, &address);
  } else if (s.type != TYPE_HOLD) {
    ch.fraction = advance_pcm(chip, c, s, rom, &ch, &address);
  }
  ch.position = int32_t(address);
  chip->channels[c] = ch;

  const uint8_t* regs = chip->registers + 0x20 * c;
  uint8_t volume = regs[SONETTE_CH_VOLUME];
  uint8_t pan = PAN_POSITION[regs[SONETTE_CH_PAN]];
  double sample = ch.last;
  double gain = chip->gain[c];
  double level = gain * sonette_volume_table[volume];
  *left_sum += sample * std::min(MAX_FACTOR, level * sonette_pan_table[14 - pan]);
  *right_sum += sample * std::min(MAX_FACTOR, level * sonette_pan_table[pan]);

  uint32_t send_volume = std::min<uint32_t>(volume + regs[SONETTE_CH_REVERB_VOLUME], 255);
  double send_factor = std::min(MAX_FACTOR, sonette_volume_table[send_volume] * gain * 0.5);
  int32_t send = to_int32(sample * send_factor);
  uint32_t delay =
      (regs[SONETTE_CH_REVERB_DELAY] | uint32_t(regs[SONETTE_CH_REVERB_DELAY + 1]) << 8) / 8;
  int16_t* word = &chip->ram[(tap + delay) & (SONETTE_RAM_WORDS - 1)];
  *word = int16_t(uint16_t(uint32_t(uint16_t(*word)) + uint32_t(send)));

  // The sound program reads the current address back from the start registers.
  if (!(chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_FREEZE)) {
    uint8_t* start = chip->registers + 0x20 * c + SONETTE_CH_START;
    start[0] = uint8_t(address);
    start[1] = uint8_t(address >> 8);
    start[2] = uint8_t(address >> 16);
  }
}

}  // namespace

void sonette_render(sonette_state* chip, const uint8_t* rom_data, uint32_t rom_size, int32_t* right,
                    int32_t* left, int32_t count) {
  if (!(chip->registers[SONETTE_REG_CONTROL] & SONETTE_CONTROL_ENABLE) || count < 1) {
    return;
  }
  if (!sonette_tables_built) sonette_build_tables();
  const sample_rom rom = make_rom(rom_data, rom_size);
  for (int32_t i = 0; i < count; i++) {
    // The tap is read and cleared before the channels send into the ring.
    uint32_t tap = chip->reverb_pos & (SONETTE_RAM_WORDS - 1);
    double left_sum = chip->ram[tap];
    double right_sum = left_sum;
    chip->ram[tap] = 0;
    for (int c = 0; c < SONETTE_CHANNELS; c++) {
      // Read again for each channel: a channel that ends clears its own bit.
      if (chip->registers[SONETTE_REG_ACTIVE] & (1u << c)) {
        render_channel(chip, c, rom, tap, &left_sum, &right_sum);
      }
    }
    chip->reverb_pos = (tap + 1) & (SONETTE_RAM_WORDS - 1);
    right[i] = add_saturated(right[i], to_int32(right_sum));
    left[i] = add_saturated(left[i], to_int32(left_sum));
  }
}
