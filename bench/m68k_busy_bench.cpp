// Busy 68000 code without a wait loop: the translated program of m68k_busy_gen (every operation
// form the translator accepts, calls, branches and a counted loop) on a flat memory, through the
// run loop. Reports instructions a second: the figure the members' code decides.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/m68k_busy_program.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/m68k/flatbus/flat_bus.h"
#include "tools/shell.h"

namespace {

constexpr uint64_t SLICE_CYCLES = 1000000;

void BM_BusyCode(benchmark::State& state) {
  const std::string image = tool_read_text(M68K_BUSY_IMAGE);
  if (image.empty()) {
    state.SkipWithError("cannot read the busy program's image");
    return;
  }
  flatbus_reset();
  flatbus_load(0, reinterpret_cast<const uint8_t*>(image.data()), image.size());
  char err[128] = "";
  if (!m68k_dispatch_build(err, sizeof err)) {
    state.SkipWithError(err);
    return;
  }
  m68k_context c{};
  c.sr = 0x2700;
  c.regs[15] = BUSY_STACK;
  c.pc = BUSY_START;
  for (auto _ : state) {
    if (m68k_run(&c, c.cycles + SLICE_CYCLES) != 0) {
      state.SkipWithError("miss");
      break;
    }
  }
  state.counters["insns/s"] =
      benchmark::Counter(double(c.instructions), benchmark::Counter::kIsRate);
  state.counters["ns/insn"] = benchmark::Counter(
      double(c.instructions), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["insns/iteration"] = double(c.instructions) / double(state.iterations());
  state.counters["members"] = double(m68k_code_count());
}
BENCHMARK(BM_BusyCode)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
