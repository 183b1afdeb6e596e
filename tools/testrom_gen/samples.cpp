// Sound samples of the board test set: runs, ramps, loops, sines and DPCM with known values,
// and a recognisable pattern at every bank boundary (see samples.h for the map).
#include "tools/testrom_gen/samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "tools/testrom_gen/testrom_gen.h"

namespace {

constexpr std::uint8_t MARKER8 = 0x80;
constexpr std::uint16_t MARKER16 = 0x8000;
constexpr std::uint8_t MARKER_DPCM = 0x88;

static_assert(TESTROM_SND_RAMP8_END == TESTROM_SND_RAMP8 + 1 + 255);
static_assert(TESTROM_SND_LOOP8_END == TESTROM_SND_LOOP8_LOOP + 15);
static_assert(TESTROM_SND_RAMP16_END == TESTROM_SND_RAMP16 + 2 + 2 * 511);
static_assert(TESTROM_SND_SINE16_END == TESTROM_SND_SINE16_LOOP + 2 * TESTROM_SND_SINE16_PERIOD);
static_assert(TESTROM_SND_SINE8_END == TESTROM_SND_SINE8_LOOP + TESTROM_SND_SINE8_PERIOD);
static_assert(TESTROM_SND_DPCM_SAT_END == TESTROM_SND_DPCM_SAT + 1 + 3 * 32);
static_assert(TESTROM_SND_DPCM_LOOP_END == TESTROM_SND_DPCM_LOOP_LOOP + 8);

void put16(std::uint8_t* rom, std::uint32_t address, std::uint16_t value) {
  rom[address] = std::uint8_t(value);
  rom[address + 1] = std::uint8_t(value >> 8);
}

void fill(std::uint8_t* rom, std::uint32_t address, std::uint32_t count, std::uint8_t value) {
  std::memset(rom + address, value, count);
}

void write_banks(std::uint8_t* rom) {
  for (int bank = 0; bank < TESTROM_SND_BANKS; ++bank) {
    std::uint32_t first = bank * TESTROM_SND_BANK_SIZE;
    std::uint32_t last = first + TESTROM_SND_BANK_SIZE - 4;
    for (int k = 0; k < 4; ++k) {
      rom[first + k] = testrom_bank_head(bank, k);
      rom[last + k] = testrom_bank_tail(bank, k);
    }
  }
}

void write_pcm8(std::uint8_t* rom) {
  // Constant run.
  rom[TESTROM_SND_CONST8] = 0x00;
  fill(rom, TESTROM_SND_CONST8 + 1, TESTROM_SND_CONST8_LENGTH, TESTROM_SND_CONST8_VALUE);
  rom[TESTROM_SND_CONST8_END] = MARKER8;

  // Ramp with a marker at each end.
  std::uint32_t a = TESTROM_SND_RAMP8;
  rom[a++] = MARKER8;
  for (int v = -127; v <= 127; ++v) rom[a++] = std::uint8_t(v);
  rom[a] = MARKER8;  // TESTROM_SND_RAMP8_END

  // Loop.
  a = TESTROM_SND_LOOP8;
  rom[a++] = 0x00;
  for (int k = 1; k <= 15; ++k) rom[a++] = std::uint8_t(8 * k);
  rom[a] = MARKER8;  // TESTROM_SND_LOOP8_END

  // Sine, looping over one period.
  a = TESTROM_SND_SINE8;
  rom[a++] = 0x00;
  for (int k = 0; k < TESTROM_SND_SINE8_PERIOD; ++k) {
    double v =
        TESTROM_SND_SINE8_AMPLITUDE * std::sin(2 * std::numbers::pi * k / TESTROM_SND_SINE8_PERIOD);
    rom[a++] = std::uint8_t(std::int8_t(std::lround(v)));
  }
  rom[a] = MARKER8;  // TESTROM_SND_SINE8_END

  // Constant high in the ROM.
  rom[TESTROM_SND_HIGH8] = 0x00;
  fill(rom, TESTROM_SND_HIGH8 + 1, TESTROM_SND_HIGH8_END - TESTROM_SND_HIGH8 - 1,
       TESTROM_SND_HIGH8_VALUE);
  rom[TESTROM_SND_HIGH8_END] = MARKER8;
}

void write_pcm16(std::uint8_t* rom) {
  std::uint32_t a = TESTROM_SND_RAMP16;
  put16(rom, a, MARKER16);
  for (int k = -255; k <= 255; ++k) put16(rom, a += 2, std::uint16_t(128 * k));
  put16(rom, a + 2, MARKER16);  // TESTROM_SND_RAMP16_END

  a = TESTROM_SND_SINE16;
  put16(rom, a, 0);
  for (int k = 0; k < TESTROM_SND_SINE16_PERIOD; ++k) {
    double v = TESTROM_SND_SINE16_AMPLITUDE *
               std::sin(2 * std::numbers::pi * k / TESTROM_SND_SINE16_PERIOD);
    put16(rom, a += 2, std::uint16_t(std::int16_t(std::lround(v))));
  }
  put16(rom, a + 2, MARKER16);  // TESTROM_SND_SINE16_END
}

void write_dpcm(std::uint8_t* rom) {
  std::uint32_t a = TESTROM_SND_DPCM_SAT;
  rom[a++] = 0x00;
  for (std::uint8_t code : {0x77, 0x99, 0x11}) {
    fill(rom, a, 32, code);
    a += 32;
  }
  rom[a] = MARKER_DPCM;  // TESTROM_SND_DPCM_SAT_END

  a = TESTROM_SND_DPCM_LOOP;
  rom[a++] = 0x00;
  for (std::uint8_t code : {0x66, 0xAA}) {
    fill(rom, a, 4, code);
    a += 4;
  }
  rom[a] = MARKER_DPCM;  // TESTROM_SND_DPCM_LOOP_END
}

}  // namespace

void testrom_write_sound_rom(std::uint8_t* rom, std::uint32_t size) {
  if (size < TESTROM_SND_BANKS * TESTROM_SND_BANK_SIZE) return;
  write_banks(rom);
  write_pcm8(rom);
  write_pcm16(rom);
  write_dpcm(rom);
}

void testrom_make_samples(testrom_set& set) {
  std::vector<std::uint8_t>& low = set.member[ROMSET_SOUND0];
  std::vector<std::uint8_t>& high = set.member[ROMSET_SOUND1];
  std::vector<std::uint8_t> rom(low.size() + high.size(), 0);
  testrom_write_sound_rom(rom.data(), std::uint32_t(rom.size()));
  std::copy(rom.begin(), rom.begin() + low.size(), low.begin());
  std::copy(rom.begin() + low.size(), rom.end(), high.begin());
}
