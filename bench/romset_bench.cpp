// Loading the ROM set the build translates: verify the directory, extract every member, place it
// in the machine's buffers, decode the graphics and reset the machine.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "board/machine.h"
#include "board/romset.h"

static void BM_RomsetLoad(benchmark::State& state) {
  auto* m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
  for (auto _ : state) {
    if (!romset_load(m, GORLUND_ROMSET_ARCHIVE)) {
      state.SkipWithError(m->error_text);
      break;
    }
    benchmark::DoNotOptimize(m->prog_rom);
    state.PauseTiming();
    machine_free_roms(m);
    state.ResumeTiming();
  }
  machine_free_roms(m);
  std::free(m);
}
BENCHMARK(BM_RomsetLoad)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);

static void BM_RomsetCheck(benchmark::State& state) {
  char err[512];
  for (auto _ : state)
    benchmark::DoNotOptimize(romset_check_archive(GORLUND_ROMSET_ARCHIVE, err, sizeof err));
}
BENCHMARK(BM_RomsetCheck)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
