// Saving and loading a state of the board test set after some frames. The frontend saves one
// every fourth frame while rewind is on, so a save must stay far below a frame's time. Read the
// median rows.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench/loaded_set.h"
#include "board/machine.h"
#include "board/romset.h"
#include "board/state.h"

namespace {

machine* loaded_machine() { return bench_loaded_machine(60); }

void BM_StateSave(benchmark::State& state) {
  machine* m = loaded_machine();
  romset_fingerprint(m);  // computed once per set, then cached
  for (auto _ : state) {
    std::size_t size = 0;
    std::uint8_t* blob = state_save(m, &size);
    if (!blob) state.SkipWithError("save failed");
    benchmark::DoNotOptimize(blob);
    std::free(blob);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(STATE_BLOB_SIZE));
}
BENCHMARK(BM_StateSave)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StateLoad(benchmark::State& state) {
  machine* m = loaded_machine();
  std::size_t size = 0;
  std::uint8_t* blob = state_save(m, &size);
  char err[128];
  for (auto _ : state) {
    if (!state_load(m, blob, size, err, sizeof err)) state.SkipWithError(err);
  }
  std::free(blob);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(STATE_BLOB_SIZE));
}
BENCHMARK(BM_StateLoad)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_StateCheck(benchmark::State& state) {
  machine* m = loaded_machine();
  std::size_t size = 0;
  std::uint8_t* blob = state_save(m, &size);
  char err[128];
  for (auto _ : state) {
    if (!state_check(m, blob, size, err, sizeof err)) state.SkipWithError(err);
  }
  std::free(blob);
}
BENCHMARK(BM_StateCheck)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The fingerprint over the whole ROM set, as computed once after every load.
void BM_FingerprintUncached(benchmark::State& state) {
  machine* m = loaded_machine();
  for (auto _ : state) {
    romset_fingerprint_forget();
    benchmark::DoNotOptimize(romset_fingerprint(m));
  }
}
BENCHMARK(BM_FingerprintUncached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
