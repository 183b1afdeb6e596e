// The translated 68000 program of the board test set on the board: whole frames through
// machine_run_frame, and the 68000's share of a frame (270,336 cycles of m68k_run) alone.
// Compare the instructions per second with the dispatch floor of bench_bus.
#include <benchmark/benchmark.h>

#include "bench/loaded_set.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "m68k/m68k.h"

namespace {

// The test set run past its reset code and self-test.
machine* loaded_machine() { return bench_loaded_machine(10); }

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
    machine_request_interrupt(m, MACHINE_LEVEL6);
    if (m68k_run(c, c->cycles + MACHINE_CYCLES_PER_FRAME) != 0) state.SkipWithError("miss");
  }
  state.counters["insns/s"] =
      benchmark::Counter(double(c->instructions - first), benchmark::Counter::kIsRate);
  state.counters["insns/frame"] = double(c->instructions - first) / double(state.iterations());
}
BENCHMARK(BM_M68kShareOfFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
