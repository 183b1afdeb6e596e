// The translated 68000 program of the board test set on the board: whole frames through
// machine_run_frame, and the 68000's share of a frame (270,336 cycles of m68k_run) alone.
// Compare the instructions per second with the dispatch floor of bench_bus.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "board/machine.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"

namespace {

constexpr uint64_t FRAME_CYCLES = 256ull * MACHINE_CYCLES_PER_LINE;  // 270,336

// The test set loaded and run past its reset code and self-test.
machine* loaded_machine() {
  static machine* m = [] {
    machine* r = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    if (!r || !romset_load(r, GORLUND_ROMSET_ARCHIVE) || !m68k_dispatch_build(nullptr, 0))
      std::abort();
    for (int i = 0; i < 10; i++) machine_run_frame(r, 0, nullptr, nullptr);
    return r;
  }();
  return m;
}

void BM_RunFrame(benchmark::State& state) {
  machine* m = loaded_machine();
  int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
  uint64_t first = m->m68k.instructions;
  for (auto _ : state) {
    if (machine_run_frame(m, 0, audio, nullptr) != MACHINE_FRAME_OK) state.SkipWithError("miss");
  }
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["insns/s"] =
      benchmark::Counter(double(m->m68k.instructions - first), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond);

// The 68000's share of one frame: a level 6 request as at line 24, then the run loop to 270,336
// further cycles (the handler runs every form once, then the wait loop spins).
void BM_M68kShareOfFrame(benchmark::State& state) {
  machine* m = loaded_machine();
  machine_current = m;
  m68k_context* c = &m->m68k;
  uint64_t first = c->instructions;
  for (auto _ : state) {
    m->irq_bits |= 0x40;
    c->irq_pending = 1;
    c->irq_level = 6;
    c->irq_vector = 30;
    if (m68k_run(c, c->cycles + FRAME_CYCLES) != 0) state.SkipWithError("miss");
  }
  state.counters["insns/s"] =
      benchmark::Counter(double(c->instructions - first), benchmark::Counter::kIsRate);
  state.counters["insns/frame"] = double(c->instructions - first) / double(state.iterations());
}
BENCHMARK(BM_M68kShareOfFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
