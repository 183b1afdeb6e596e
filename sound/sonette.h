// The Sonette sound chip: eight sample channels with pitch, volume, pan, looping, reverse play
// and a reverb send into a delay ring in the chip's own RAM, plus a periodic timer and a
// byte-wide data port. The board carries two of them inside the machine record.
#pragma once

#include <cstddef>
#include <cstdint>

// Register file size: registers 0x000-0x22F; higher register numbers are not decoded.
inline constexpr uint32_t SONETTE_REGISTER_COUNT = 0x230;
inline constexpr int SONETTE_CHANNELS = 8;
inline constexpr uint32_t SONETTE_RAM_WORDS = 0x2000;  // 16 KB
inline constexpr uint32_t SONETTE_RAM_BYTES = SONETTE_RAM_WORDS * 2;

// Channel registers at 0x20 x channel + offset.
inline constexpr uint32_t SONETTE_CH_PITCH = 0x00;          // 24-bit LE, 16.16 units per sample
inline constexpr uint32_t SONETTE_CH_VOLUME = 0x03;         // attenuation 0-255, 0 loudest
inline constexpr uint32_t SONETTE_CH_REVERB_VOLUME = 0x04;  // extra attenuation of the send
inline constexpr uint32_t SONETTE_CH_PAN = 0x05;
inline constexpr uint32_t SONETTE_CH_REVERB_DELAY = 0x06;  // 16-bit LE, words = delay / 8
inline constexpr uint32_t SONETTE_CH_LOOP = 0x08;          // 24-bit LE loop address
inline constexpr uint32_t SONETTE_CH_START = 0x0C;         // 24-bit LE start / current address

// Global registers.
inline constexpr uint32_t SONETTE_REG_MODE = 0x200;  // + 2 x channel: type bits 2-3, reverse bit 5
inline constexpr uint32_t SONETTE_REG_LOOP_ENABLE = 0x201;  // + 2 x channel: bit 0 loop
inline constexpr uint32_t SONETTE_REG_KEY_ON = 0x214;
inline constexpr uint32_t SONETTE_REG_KEY_OFF = 0x215;
inline constexpr uint32_t SONETTE_REG_TIMER = 0x227;
inline constexpr uint32_t SONETTE_REG_ACTIVE = 0x22C;
inline constexpr uint32_t SONETTE_REG_PORT = 0x22D;
inline constexpr uint32_t SONETTE_REG_PORT_BANK = 0x22E;
inline constexpr uint32_t SONETTE_REG_CONTROL = 0x22F;

// Control register bits.
inline constexpr uint8_t SONETTE_CONTROL_ENABLE = 0x01;
inline constexpr uint8_t SONETTE_CONTROL_PORT_READ = 0x10;
inline constexpr uint8_t SONETTE_CONTROL_TIMER = 0x20;
inline constexpr uint8_t SONETTE_CONTROL_FREEZE = 0x80;

inline constexpr uint8_t SONETTE_OPTION_LATCH = 0x04;  // start addresses latched until key-on
inline constexpr uint32_t SONETTE_PORT_BANK_RAM = 0x80;
inline constexpr uint32_t SONETTE_PORT_ROM_BANK_SIZE = 0x20000;
inline constexpr uint32_t SONETTE_TIMER_PERIOD = 7200;
inline constexpr uint32_t SONETTE_TIMER_RATE_BASE = 38;
inline constexpr uint32_t SONETTE_PHASE_ONE = 0x10000;  // one sample unit of phase (16.16)

// Where one channel is in its sample.
struct sonette_channel {
  int32_t position;  // address of the unit fetched last (24-bit, kept modulo 2^24)
  // Phase towards the next fetch, 16.16 (DPCM: the nibble fetched last in bit 15, half the phase
  // below it). Below SONETTE_PHASE_ONE between samples, except after a stop at an end marker,
  // which keeps the phase that passed the marker: a channel made active again over markers stops
  // again and again and so can hold any value, always with `last` 0.
  uint32_t fraction;
  int32_t last;      // current output sample
  int32_t previous;  // the sample before it
};

// One chip. Field order and widths are part of the save-state format.
struct sonette_state {
  uint8_t registers[SONETTE_REGISTER_COUNT];
  uint8_t start_shadow[SONETTE_CHANNELS][3];  // latched start address: low, middle, high
  int16_t ram[SONETTE_RAM_WORDS];             // reverb ring (words) and data-port target (bytes)
  sonette_channel channels[SONETTE_CHANNELS];
  uint32_t reverb_pos;  // word index 0-0x1FFF of the reverb tap
  uint32_t port_pos;    // data-port byte position, below port_size
  uint32_t port_size;   // 0x4000 when port_bank is 0x80, else 0x20000
  uint32_t port_bank;   // 0x80: chip RAM; otherwise a 128 KB sound ROM bank
  float gain[SONETTE_CHANNELS];
  uint8_t options;       // bit 2: start addresses latched until key-on
  uint8_t timer_out;     // 0 or 1
  uint8_t timer_on;      // 1 once the timer register has been written
  uint32_t timer_rate;   // increment per sample: register value + 38
  uint32_t timer_count;  // accumulator 0-7199
};

// Process-wide tables and the sound ROM the data ports read; never saved.
extern double sonette_volume_table[256];  // 0.5625 dB per step, entry 0 = 0.25
extern double sonette_pan_table[15];      // sqrt(k / 14)
extern uint8_t sonette_tables_built;
extern const int16_t sonette_dpcm_steps[16];
extern const uint8_t* sonette_rom;
extern uint32_t sonette_rom_size;

// Builds the volume and pan tables once; later calls return at once.
void sonette_build_tables();

// Clears the chip except its gains (all set to 1.0 when gain 0 is zero); options 4, port size
// 0x20000.
void sonette_reset(sonette_state* chip);

// Sound ROM seen by the data ports of both chips.
void sonette_set_rom(const uint8_t* data, uint32_t size);

// Register access from the sound program; registers 0x230 and above are ignored (read as 0).
// Reading the data port (0x22D) advances it when port reads are enabled.
void sonette_write(sonette_state* chip, uint32_t reg, uint8_t value);
uint8_t sonette_read(sonette_state* chip, uint32_t reg);

// Advances the timer by n samples; returns the timer output level (0 or 1).
uint8_t sonette_timer_tick(sonette_state* chip, int32_t n);

// Adds count samples of the chip's output to the right and left accumulators.
void sonette_render(sonette_state* chip, const uint8_t* rom, uint32_t rom_size, int32_t* right,
                    int32_t* left, int32_t count);

// Checks a chip restored from outside (a save state) for values no running chip holds and that
// would otherwise index outside its tables. Returns 1 when valid, else 0 with a reason in msg.
int sonette_check_state(const sonette_state* chip, char* msg, size_t msg_size);
