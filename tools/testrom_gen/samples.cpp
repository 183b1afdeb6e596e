// Sound samples of the board test set: runs, ramps, loops, sines and DPCM with known values,
// and a recognisable pattern at every bank boundary (see samples.h for the map).
#include "tools/testrom_gen/samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#include "board/scheduler.h"
#include "tools/testrom_gen/testrom_gen.h"

namespace {

// A marker ends each sample; the 8-bit writers keep their values within -127 to 127 so that no
// sample byte equals MARKER8.
constexpr std::uint8_t MARKER8 = 0x80;
constexpr std::uint16_t MARKER16 = 0x8000;
constexpr std::uint8_t MARKER_DPCM = 0x88;

// The header's addresses are checked against what the writers below lay down: the ramp's start
// marker plus 255 values puts its end marker at 0x400 + 256 = 0x500.
static_assert(TESTROM_SND_RAMP8_END == TESTROM_SND_RAMP8 + 1 + 255);
static_assert(TESTROM_SND_LOOP8_END == TESTROM_SND_LOOP8_LOOP + 15);
static_assert(TESTROM_SND_RAMP16_END == TESTROM_SND_RAMP16 + 2 + 2 * 511);
static_assert(TESTROM_SND_SINE16_END == TESTROM_SND_SINE16_LOOP + 2 * TESTROM_SND_SINE16_PERIOD);
static_assert(TESTROM_SND_SINE8_END == TESTROM_SND_SINE8_LOOP + TESTROM_SND_SINE8_PERIOD);
static_assert(TESTROM_SND_DPCM_SAT_END == TESTROM_SND_DPCM_SAT + 1 + 3 * 32);
static_assert(TESTROM_SND_DPCM_LOOP_END == TESTROM_SND_DPCM_LOOP_LOOP + 8);

// Low byte first.
void put16(std::uint8_t* rom, std::uint32_t address, std::uint16_t value) {
  rom[address] = std::uint8_t(value);
  rom[address + 1] = std::uint8_t(value >> 8);
}

void fill(std::uint8_t* rom, std::uint32_t address, std::uint32_t count, std::uint8_t value) {
  std::memset(rom + address, value, count);
}

// 32 banks of 0x20000 bytes make the 4 MB image; the sample writers place nothing in the first or
// last four bytes of a bank.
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
  // uint8_t(-127) is 0x81, so the values run 0x81 to 0x7F, skipping 0x80.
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
    // Rounded and stored as two's complement: k = 16 gives 100 (0x64), k = 48 gives -100 (0x9C).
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
  // a advances before each write, so the first value lands at TESTROM_SND_RAMP16 + 2; k = -255
  // gives -32640 (0x8080), never the marker 0x8000.
  for (int k = -255; k <= 255; ++k) put16(rom, a += 2, std::uint16_t(128 * k));
  // After 511 words a is TESTROM_SND_RAMP16 + 1022, so the marker lands at + 1024, 0x1400.
  put16(rom, a + 2, MARKER16);  // TESTROM_SND_RAMP16_END

  a = TESTROM_SND_SINE16;
  put16(rom, a, 0);
  for (int k = 0; k < TESTROM_SND_SINE16_PERIOD; ++k) {
    double v = TESTROM_SND_SINE16_AMPLITUDE *
               std::sin(2 * std::numbers::pi * k / TESTROM_SND_SINE16_PERIOD);
    // k = 12 gives 16384 (0x4000).
    put16(rom, a += 2, std::uint16_t(std::int16_t(std::lround(v))));
  }
  put16(rom, a + 2, MARKER16);  // TESTROM_SND_SINE16_END
}

void write_dpcm(std::uint8_t* rom) {
  std::uint32_t a = TESTROM_SND_DPCM_SAT;
  rom[a++] = 0x00;
  // Three runs of 32 bytes after the start byte put the marker at + 97, 0x2061.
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

// The one-shots in address order, each from its start byte to its marker clear of the next and
// of the bank patterns at both ends of its 128 KB bank.
constexpr testrom_shot shots[] = {TESTROM_SND_KICK, TESTROM_SND_SNARE, TESTROM_SND_HAT,
                                  TESTROM_SND_ZAP,  TESTROM_SND_BELL,  TESTROM_SND_BOOM,
                                  TESTROM_SND_COIN, TESTROM_SND_START};
// Checked at compile time: each shot's start byte and marker lie in the same bank, clear of its
// four head and four tail bytes, and the marker comes before the next shot's start, which needs
// the shots listed in ascending order. BOOM, for one, ends at 0x020100 + 1 + 28800 = 0x027181.
constexpr bool shots_fit() {
  for (std::size_t k = 0; k < std::size(shots); ++k) {
    const std::uint32_t end = shots[k].start + 1 + shots[k].length;  // the marker
    if (shots[k].start % TESTROM_SND_BANK_SIZE < 4 ||
        end % TESTROM_SND_BANK_SIZE >= TESTROM_SND_BANK_SIZE - 4 ||
        shots[k].start / TESTROM_SND_BANK_SIZE != end / TESTROM_SND_BANK_SIZE)
      return false;
    if (k + 1 < std::size(shots) && end >= shots[k + 1].start) return false;
  }
  return true;
}
static_assert(shots_fit());
// Each wave takes 66 bytes (start byte, 64 values, marker), so the waves lie between the 8-bit
// sine and the kick without overlap.
static_assert(TESTROM_SND_SQUARE64 > TESTROM_SND_SINE8_END &&
              TESTROM_SND_SAW64 > TESTROM_SND_SQUARE64 + 65 &&
              TESTROM_SND_PULSE64 > TESTROM_SND_SAW64 + 65 &&
              TESTROM_SND_PULSE64 + 65 < TESTROM_SND_KICK.start);

// One period of a music wave after its start byte, then the marker.
void write_wave(std::uint8_t* rom, std::uint32_t start, int (*value)(int k)) {
  rom[start] = 0x00;
  for (int k = 0; k < TESTROM_SND_WAVE_PERIOD; ++k) rom[start + 1 + k] = std::uint8_t(value(k));
  rom[start + 1 + TESTROM_SND_WAVE_PERIOD] = MARKER8;
}

// The noise of the one-shot sounds: a 16-bit maximal-length shift register, -1 .. 1.
struct noise {
  // The state must not be 0, which the shift would never leave.
  std::uint16_t state = 0xACE1;
  double next() {
    const unsigned bit = (state ^ (state >> 2) ^ (state >> 3) ^ (state >> 5)) & 1;
    state = std::uint16_t((state >> 1) | (bit << 15));
    // Maps 0 to -1.0 and 65535 to 1.0.
    return state / 32767.5 - 1.0;
  }
};

// A one-shot sound: its start byte, the samples of value(t) (t in seconds at the board's audio
// rate, clamped to -127 .. 127 so that no sample is the marker), the marker.
template <typename F>
void write_shot(std::uint8_t* rom, const testrom_shot& shot, F value) {
  rom[shot.start] = 0x00;
  for (std::uint32_t n = 0; n < shot.length; ++n) {
    // The clamp keeps v off -128, whose byte 0x80 is the marker.
    const double v = std::clamp(value(n / MACHINE_AUDIO_RATE), -127.0, 127.0);
    rom[shot.start + 1 + n] = std::uint8_t(std::int8_t(std::lround(v)));
  }
  rom[shot.start + 1 + shot.length] = MARKER8;
}

// Uses the fractional part of the phase, so negative phases work too.
double square(double phase) { return phase - std::floor(phase) < 0.5 ? 1.0 : -1.0; }

void write_music(std::uint8_t* rom) {
  const double two_pi = 2 * std::numbers::pi;
  write_wave(rom, TESTROM_SND_SQUARE64, [](int k) { return k < 32 ? 80 : -80; });
  // k = 0 gives -80, k = 63 gives 80, k = 32 gives -80 + 5120 / 63 = 1.
  write_wave(rom, TESTROM_SND_SAW64, [](int k) { return -80 + 160 * k / 63; });
  write_wave(rom, TESTROM_SND_PULSE64, [](int k) { return k < 16 ? 72 : -24; });

  double phase = 0;  // the kick's falling sine
  write_shot(rom, TESTROM_SND_KICK, [&](double t) {
    // The phase accumulates the momentary frequency sample by sample, so the pitch falls from 150
    // Hz toward 40 Hz without jumps in the waveform.
    phase += (40 + 110 * std::exp(-t / 0.03)) / MACHINE_AUDIO_RATE;
    return 120 * std::exp(-t / 0.06) * std::sin(two_pi * phase);
  });
  // SNARE, HAT and BOOM draw from this one generator in turn, so the order of these calls fixes
  // each shot's bytes.
  noise hiss;
  write_shot(rom, TESTROM_SND_SNARE, [&](double t) {
    return 90 * std::exp(-t / 0.04) * hiss.next() +
           40 * std::exp(-t / 0.03) * std::sin(two_pi * 185 * t);
  });
  double last = 0;
  write_shot(rom, TESTROM_SND_HAT, [&](double t) {
    // The difference of successive noise values is a simple high-pass; halving keeps it within -1
    // to 1.
    const double x = hiss.next(), high = (x - last) / 2;
    last = x;
    return 160 * std::exp(-t / 0.012) * high;
  });
  phase = 0;
  write_shot(rom, TESTROM_SND_ZAP, [&](double t) {
    // The frequency falls exponentially from 1400 Hz at t = 0 to 180 Hz at t = 0.25 while the
    // level falls linearly to 0.
    phase += 1400 * std::pow(180.0 / 1400.0, t / 0.25) / MACHINE_AUDIO_RATE;
    return 90 * (1 - t / 0.25) * square(phase);
  });
  write_shot(rom, TESTROM_SND_BELL, [&](double t) {
    return 110 * std::exp(-t / 0.15) *
           (0.6 * std::sin(two_pi * 880 * t) + 0.4 * std::sin(two_pi * 2376 * t));
  });
  double dark = 0;
  write_shot(rom, TESTROM_SND_BOOM, [&](double t) {
    // A one-pole low-pass of coefficient 0.05 darkens the noise; the large gain makes up for its
    // small swing, and write_shot's clamp catches the peaks.
    dark += (hiss.next() - dark) * 0.05;
    return 400 * std::exp(-t / 0.2) * dark + 50 * std::exp(-t / 0.1) * std::sin(two_pi * 50 * t);
  });
  write_shot(rom, TESTROM_SND_COIN, [&](double t) {
    // 988 Hz for the first 70 ms, then a decaying 1319 Hz.
    if (t < 0.07) return 70 * square(988 * t);
    return 70 * std::exp(-(t - 0.07) / 0.12) * square(1319 * t);
  });
  write_shot(rom, TESTROM_SND_START, [&](double t) {
    const double notes[4] = {1047, 1319, 1568, 2093};
    // The note steps every 60 ms and holds the fourth after 180 ms.
    const int k = std::min(3, int(t / 0.06));
    return 70 * std::exp(-t / 0.15) * square(notes[k] * t);
  });
}

}  // namespace

void testrom_write_sound_rom(std::uint8_t* rom, std::uint32_t size) {
  // A smaller image is left untouched.
  if (size < TESTROM_SND_BANKS * TESTROM_SND_BANK_SIZE) return;
  write_banks(rom);
  write_pcm8(rom);
  write_pcm16(rom);
  write_dpcm(rom);
  write_music(rom);
}

void testrom_make_samples(testrom_set& set) {
  std::vector<std::uint8_t>& low = set.member[ROMSET_SOUND0];
  std::vector<std::uint8_t>& high = set.member[ROMSET_SOUND1];
  // SOUND0 and SOUND1 are treated as one zeroed image, low member first; if their sizes add to
  // less than 4 MB nothing is written and both members are copied back as zeros.
  std::vector<std::uint8_t> rom(low.size() + high.size(), 0);
  testrom_write_sound_rom(rom.data(), std::uint32_t(rom.size()));
  std::copy(rom.begin(), rom.begin() + low.size(), low.begin());
  std::copy(rom.begin() + low.size(), rom.end(), high.begin());
}
