// The two sound chips' share of one frame: 811 samples of both chips with all 16 channels
// playing looped samples of every type at assorted pitches, reverb sends on, taken one sample
// at a time as the frame scheduler takes them.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "board/machine.h"
#include "sound/sonette.h"
#include "tools/testrom_gen/samples.h"

namespace {

constexpr uint32_t ROM_SIZE = MACHINE_SOUND_ROM_SIZE;
constexpr int FRAME_SAMPLES = 811;

void write_n(sonette_state* chip, uint32_t reg, uint32_t value, int bytes) {
  for (int k = 0; k < bytes; k++) sonette_write(chip, reg + k, uint8_t(value >> (8 * k)));
}

struct looped {
  uint32_t start, loop;
  uint8_t mode;
};

// Sets both chips playing: every channel a looping sample, a different pitch, pan, volume and
// reverb delay.
void start_chips(sonette_state chips[2]) {
  const looped samples[] = {
      {TESTROM_SND_SINE16, TESTROM_SND_SINE16_LOOP, 0x04},
      {TESTROM_SND_SINE8, TESTROM_SND_SINE8_LOOP, 0x00},
      {TESTROM_SND_DPCM_LOOP, TESTROM_SND_DPCM_LOOP_LOOP, 0x08},
      {TESTROM_SND_LOOP8, TESTROM_SND_LOOP8_LOOP, 0x00},
  };
  for (int n = 0; n < 2; n++) {
    sonette_state* chip = &chips[n];
    sonette_reset(chip);
    sonette_write(chip, SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE | SONETTE_CONTROL_TIMER);
    sonette_write(chip, SONETTE_REG_TIMER, 0x80);
    for (int c = 0; c < SONETTE_CHANNELS; c++) {
      const looped& s = samples[(c + n) % 4];
      uint32_t base = 0x20 * c;
      write_n(chip, base + SONETTE_CH_PITCH, 0x6000 + 0x5000 * c + 0x1000 * n, 3);
      sonette_write(chip, base + SONETTE_CH_VOLUME, uint8_t(4 * c));
      sonette_write(chip, base + SONETTE_CH_REVERB_VOLUME, 12);
      sonette_write(chip, base + SONETTE_CH_PAN, uint8_t(0x81 + 2 * c));
      write_n(chip, base + SONETTE_CH_REVERB_DELAY, 0x400 + 0x800 * c, 2);
      write_n(chip, base + SONETTE_CH_LOOP, s.loop, 3);
      write_n(chip, base + SONETTE_CH_START, s.start, 3);
      sonette_write(chip, SONETTE_REG_MODE + 2 * c, s.mode);
      sonette_write(chip, SONETTE_REG_LOOP_ENABLE + 2 * c, 1);
    }
    sonette_write(chip, SONETTE_REG_KEY_ON, 0xFF);
  }
  for (int c = 4; c < 8; c++) chips[0].gain[c] = 2.0f;
}

void BM_SonetteFrame(benchmark::State& state) {
  std::vector<uint8_t> rom(ROM_SIZE, 0);
  testrom_write_sound_rom(rom.data(), ROM_SIZE);
  sonette_set_rom(rom.data(), ROM_SIZE);
  static sonette_state chips[2];
  start_chips(chips);
  static int32_t right[1024], left[1024];
  for (auto _ : state) {
    for (int i = 0; i < FRAME_SAMPLES; i++) {
      benchmark::DoNotOptimize(sonette_timer_tick(&chips[0], 1));
      sonette_render(&chips[0], rom.data(), ROM_SIZE, right + i, left + i, 1);
      sonette_render(&chips[1], rom.data(), ROM_SIZE, right + i, left + i, 1);
    }
    benchmark::ClobberMemory();
  }
  if (chips[0].registers[SONETTE_REG_ACTIVE] != 0xFF ||
      chips[1].registers[SONETTE_REG_ACTIVE] != 0xFF) {
    state.SkipWithError("a channel stopped");
  }
  state.SetItemsProcessed(state.iterations() * FRAME_SAMPLES * 2);
  sonette_set_rom(nullptr, 0);
}
BENCHMARK(BM_SonetteFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
