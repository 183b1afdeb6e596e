// One pass of the main loop with a game running, the wait excluded: events, one game frame
// (input word, run, audio queue, rewind capture every fourth frame, EEPROM check), picture fetch,
// correction and upload, drawing with the software renderer into a 1280 x 720 window, present.
// A fake clock advances one frame period per pass, so every pass runs exactly one frame and none
// sleeps. Also: a ten-minute run's peak resident memory with the rewind history on, and the real
// main loop on the real clock for 1,200 frames of the board test set (as `--no-menu --frames 1200`
// runs it, start-up and shut-down excluded): the frame rate it achieves against the game's own,
// the time it lost, and the passes that came later than the pacing can make up for.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/frontend_bench_home.h"
#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/loop.h"
#include "tests/frontend/fake_adapter.h"
#ifdef GORLUND_ROMSET_ARCHIVE
#include "board/adapter.h"
#endif

namespace {

std::uint64_t ticks = 0;  // microseconds
std::uint64_t fake_clock() { return ticks; }

// Starts the game in a 1280 x 720 window with the rewind history at its default budget.
bool start(const adapter* desc, const std::string& rom) {
  if (!bench_game_start(desc, {"gorlund", "--rom", rom, "--no-menu", "--window", "1280x720"}))
    return false;
  g_app.settings.rewind = 1;
  fe_rewind_reset();
  g_app.clock = fake_clock;
  g_app.perf_freq = 1000000;
  ticks = 1000000;
  g_app.last_tick = g_app.fps_window_start = ticks;
  // Owe just under a period: each pass then runs one frame and has nothing left to wait for.
  g_app.pacing_acc_ms = fe_frame_period_ms() - 1.5;
  return true;
}

std::uint64_t period_us() {
  return static_cast<std::uint64_t>(fe_frame_period_ms() * 1000.0 + 0.5);
}

void one_pass(benchmark::State& state, const adapter* desc, const std::string& rom) {
  if (!start(desc, rom)) {
    state.SkipWithError("start-up failed");
    return;
  }
  std::uint64_t step = period_us();
  std::vector<double> samples;
  for (auto _ : state) {
    ticks += step;
    auto t0 = std::chrono::steady_clock::now();
    fe_loop_pass();
    samples.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::uint64_t frames = g_app.total_frames;
  std::sort(samples.begin(), samples.end());
  state.counters["median_ms"] = samples.empty() ? 0 : samples[samples.size() / 2];
  state.counters["frames_per_pass"] =
      samples.empty() ? 0 : static_cast<double>(frames) / samples.size();
  g_app.quit = 1;
  fe_shutdown();
}

// Ten minutes of play (35,512 frames at the game's rate), paced by the fake clock.
void ten_minutes(benchmark::State& state, const adapter* desc, const std::string& rom) {
  for (auto _ : state) {
    if (!start(desc, rom)) {
      state.SkipWithError("start-up failed");
      return;
    }
    std::uint64_t step = period_us();
    std::uint64_t frames = static_cast<std::uint64_t>(600.0 * desc->refresh_hz);
    std::uint64_t history_peak = 0;
    while (g_app.total_frames < frames && g_app.running) {
      ticks += step;
      fe_loop_pass();
      history_peak = std::max(history_peak, g_app.rewind_ring.bytes);
    }
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
    state.counters["rewind_mb"] = history_peak / 1048576.0;
    state.counters["rewind_budget_mb"] = g_app.rewind_ring.budget / 1048576.0;
    state.counters["rewind_entries"] = g_app.rewind_ring.count;
    state.counters["frames"] = static_cast<double>(g_app.total_frames);
    g_app.quit = 1;
    fe_shutdown();
  }
}

void BM_LoopPassFake(benchmark::State& state) {
  temp_home home;
  std::string rom = home.dir + "/fakegame.zip";
  fake_write_rom(rom);
  one_pass(state, &fake_adapter, rom);
}

#ifdef GORLUND_ROMSET_ARCHIVE
void BM_LoopPassBoard(benchmark::State& state) {
  temp_home home;
  one_pass(state, &adapter_gorlund, GORLUND_ROMSET_ARCHIVE);
}

void BM_TenMinutesBoard(benchmark::State& state) {
  temp_home home;
  ten_minutes(state, &adapter_gorlund, GORLUND_ROMSET_ARCHIVE);
}
#endif

#ifdef GORLUND_ROMSET_ARCHIVE
// The main loop as the program runs it, paced by the real clock with the dummy drivers.
void BM_MainLoopBoard(benchmark::State& state) {
  temp_home home;
  constexpr int FRAMES = 1200;
  for (auto _ : state) {
    if (!bench_game_start(&adapter_gorlund, {"gorlund", "--rom", GORLUND_ROMSET_ARCHIVE,
                                             "--no-menu", "--frames", std::to_string(FRAMES)})) {
      state.SkipWithError("start-up failed");
      break;
    }
    const double period_ms = fe_frame_period_ms();
    // The loop owes its first frame a period after start-up; each pass ends with its sleep.
    auto start = std::chrono::steady_clock::now(), last = start;
    double longest_ms = 0;
    int late_passes = 0;
    while (!g_app.quit) {
      fe_loop_pass();
      auto now = std::chrono::steady_clock::now();
      double pass_ms = std::chrono::duration<double, std::milli>(now - last).count();
      longest_ms = std::max(longest_ms, pass_ms);
      late_passes += pass_ms > 3 * period_ms;  // the owed time may reach the cap
      last = now;
    }
    double run_ms = std::chrono::duration<double, std::milli>(last - start).count();
    state.counters["fps"] = g_app.total_frames * 1000.0 / run_ms;
    state.counters["game_fps"] = 1000.0 / period_ms;
    state.counters["lost_ms"] = run_ms - g_app.total_frames * period_ms;
    state.counters["longest_pass_ms"] = longest_ms;
    state.counters["late_passes"] = late_passes;
    fe_shutdown();
  }
}
#endif

}  // namespace

#ifdef GORLUND_ROMSET_ARCHIVE
BENCHMARK(BM_MainLoopBoard)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_LoopPassBoard)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_TenMinutesBoard)->Unit(benchmark::kSecond)->Iterations(1);
#endif
BENCHMARK(BM_LoopPassFake)->Unit(benchmark::kMillisecond)->Iterations(2000);

BENCHMARK_MAIN();
