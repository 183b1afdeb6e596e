// The sound side of one frame on the board test set, in the scheduler's own steps: 256 lines of
// the Z80 in per-sample slices (timer tick and NMI edge) and both Sonette chips for the frame's
// 811 or 812 samples, with all 16 channels playing looped samples and reverb sends on.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/loaded_set.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "sound/sonette.h"
#include "sound/z80.h"
#include "tools/testrom_gen/samples.h"

namespace {

// Every channel of both chips on a looping sample, with a reverb send.
void play_all_channels(machine* m) {
  struct sample {
    std::uint32_t start, loop;
    std::uint8_t mode;
  };
  const sample samples[4] = {
      {TESTROM_SND_SINE16, TESTROM_SND_SINE16_LOOP, 0x04},
      {TESTROM_SND_SINE8, TESTROM_SND_SINE8_LOOP, 0x00},
      {TESTROM_SND_DPCM_LOOP, TESTROM_SND_DPCM_LOOP_LOOP, 0x08},
      {TESTROM_SND_LOOP8, TESTROM_SND_LOOP8_LOOP, 0x00},
  };
  for (sonette_state& chip : m->sonette) {
    sonette_write(&chip, 0x22F, 0x00);  // write the start addresses directly
    for (std::uint32_t c = 0; c < 8; c++) {
      const sample& s = samples[c % 4];
      const std::uint32_t base = 0x20 * c;
      const std::uint32_t pitch = 0xC000 + 0x2000 * c;
      for (std::uint32_t k = 0; k < 3; k++) {
        sonette_write(&chip, base + k, static_cast<std::uint8_t>(pitch >> (8 * k)));
        sonette_write(&chip, base + 0x08 + k, static_cast<std::uint8_t>(s.loop >> (8 * k)));
        sonette_write(&chip, base + 0x0C + k, static_cast<std::uint8_t>(s.start >> (8 * k)));
      }
      sonette_write(&chip, base + 0x03, static_cast<std::uint8_t>(8 * c));  // volume
      sonette_write(&chip, base + 0x04, 0x10);                              // reverb send
      sonette_write(&chip, base + 0x05, static_cast<std::uint8_t>(0x81 + 2 * c));
      sonette_write(&chip, base + 0x06, static_cast<std::uint8_t>(0x40 * (c + 1)));
      sonette_write(&chip, base + 0x07, static_cast<std::uint8_t>(c));
      sonette_write(&chip, 0x200 + 2 * c, s.mode);
      sonette_write(&chip, 0x201 + 2 * c, 1);
    }
    sonette_write(&chip, 0x214, 0xFF);
  }
  sonette_write(&m->sonette[0], 0x22F, 0x31);
  sonette_write(&m->sonette[1], 0x22F, 0x11);
}

// The test set loaded, its sound program past reset, all channels playing. With `busy` the
// program runs its self-test without a pause instead of waiting in HALT.
machine* sound_machine(bool busy) {
  machine* m = bench_test_set(2);
  play_all_channels(m);
  if (busy) {
    m->sound_latch1 = 13;  // busy: 256 self-tests a command
    m->sound_latch2 = 0;
    z80_set_irq(&m->z80, 1);
  }
  return m;
}

// One frame's sound side, as the scheduler interleaves it (without the 68000).
void sound_frame(machine* m, std::int32_t* right, std::int32_t* left, bool busy) {
  std::uint32_t taken = 0;
  for (std::uint32_t lines = 0; lines < MACHINE_LINES_PER_FRAME; lines++) {
    machine_begin_line(m);
    if (machine_line_sound(m, MACHINE_FRAME_OK, right, left, &taken) != MACHINE_FRAME_OK)
      std::abort();
    if (machine_end_line(m)) break;
  }
  if (busy && m->z80.halted) {  // the command finished: give it the next one
    m->sound_latch1 = 13;
    z80_set_irq(&m->z80, 1);
  }
}

void run(benchmark::State& state, bool busy) {
  machine* m = sound_machine(busy);
  machine_make_current(m);
  static std::int32_t right[MACHINE_MAX_AUDIO_FRAMES], left[MACHINE_MAX_AUDIO_FRAMES];
  const std::uint64_t instructions = m->z80.instructions;
  for (auto _ : state) {
    sound_frame(m, right, left, busy);
    benchmark::DoNotOptimize(right[0]);
  }
  state.counters["z80 insns/frame"] =
      double(m->z80.instructions - instructions) / double(state.iterations());
  machine_free_roms(m);
  std::free(m);
}

// The Z80 waits in HALT between NMIs, as the game's sound program does most of the time.
void BM_SoundFrameIdleProgram(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_SoundFrameIdleProgram)->Unit(benchmark::kMicrosecond);

// The Z80 executes instructions for the whole frame.
void BM_SoundFrameBusyProgram(benchmark::State& state) { run(state, true); }
BENCHMARK(BM_SoundFrameBusyProgram)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
