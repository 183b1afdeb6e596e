// The device queue over a long run of the board test set at a given pace: frames run on the wall
// clock at `rate` frames a second (59.19: the game's own rate, as exact pacing runs it; 60 or 61:
// display-sync pacing on such a display) into whatever audio driver SDL_AUDIODRIVER names (the
// disk driver by default, writing to /dev/null). Reports the underrun and drop counters and the
// queue's lowest and highest fill after the first second, and prints the fill every ten seconds
// to show any drift. Also reports the frame rate achieved and the resampling ratio against its
// base (the pacing's own, as the main loop sets it) in cents after the first second: its range,
// its spread (standard deviation) and its largest step from one frame to the next. A listener
// hears neither a few cents' offset nor a tenth of a cent's step. GORLUND_AUDIO_SECONDS sets the
// length of a run (30 s by default), GORLUND_AUDIO_LATENCY the latency target in milliseconds
// (the default setting's otherwise).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/frontend_bench_home.h"
#include "board/adapter.h"
#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/frame.h"

namespace {

void BM_AudioQueueAtAPace(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0)) / 1000.0;
  const char* length = std::getenv("GORLUND_AUDIO_SECONDS");
  const double seconds = length ? std::atof(length) : 30.0;
  const char* chosen = std::getenv("SDL_AUDIODRIVER");
  const std::string driver = chosen ? chosen : "disk";
  temp_home home;
  setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  for (auto _ : state) {
    if (!bench_game_start(&adapter_gorlund,
                          {"gorlund", "--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"})) {
      state.SkipWithError("start-up failed");
      break;
    }
    if (const char* latency = std::getenv("GORLUND_AUDIO_LATENCY")) {
      g_app.settings.latency_ms = std::atoi(latency);
      fe_audio_open();
    }
    fe_audio_state& a = g_app.audio_out;
    // 59.19: exact pacing; otherwise display sync on a display of that rate.
    const double base = std::fabs(rate - adapter_gorlund.refresh_hz) < 0.01
                            ? 1.0
                            : adapter_gorlund.refresh_hz / rate;
    fe_audio_set_base(base);
    double cents_low = 1e9, cents_high = -1e9, cents_sum = 0, cents_squares = 0, step_max = 0,
           last_ratio = 0;
    long measured = 0;
    const double bytes_per_ms = a.obtained.freq * a.obtained.channels * 2 / 1000.0;
    const std::uint64_t freq = SDL_GetPerformanceFrequency(), start = SDL_GetPerformanceCounter();
    std::uint64_t schedule = start;
    double low = 1e9, high = 0, last_ms = 0, last_queued_ms = 0;
    const long frames = static_cast<long>(seconds * rate);
    for (long f = 0; f < frames && g_app.running; ++f) {
      // Wait for this frame's moment on the wall clock, as a paced loop would; like exact
      // pacing, owe at most four periods after a stall.
      std::uint64_t due = schedule + static_cast<std::uint64_t>(f / rate * freq);
      const std::uint64_t cap = static_cast<std::uint64_t>(4 / rate * freq);
      if (SDL_GetPerformanceCounter() > due + cap) {
        schedule += SDL_GetPerformanceCounter() - due - cap;
        due = schedule + static_cast<std::uint64_t>(f / rate * freq);
      }
      for (std::uint64_t now = SDL_GetPerformanceCounter(); now < due;
           now = SDL_GetPerformanceCounter())
        SDL_Delay(1);
      const double queued_ms = SDL_GetQueuedAudioSize(a.device) / bytes_per_ms;
      if (f > rate) {
        low = std::min(low, queued_ms);
        high = std::max(high, queued_ms);
      }
      if (f % static_cast<long>(10 * rate) == 0)
        std::printf("  %4.0f s: %6.1f ms queued, %d underruns, %d drops\n", f / rate, queued_ms,
                    a.underruns, a.drops);
      const int underruns = a.underruns, drops = a.drops;
      fe_run_frame();
      if (f > rate && a.ratio > 0) {
        const double cents = 1200 * std::log2(a.ratio / base);
        cents_low = std::min(cents_low, cents);
        cents_high = std::max(cents_high, cents);
        cents_sum += cents;
        cents_squares += cents * cents;
        ++measured;
        if (last_ratio > 0)
          step_max = std::max(step_max, std::fabs(1200 * std::log2(a.ratio / last_ratio)));
      }
      last_ratio = a.ratio;
      // Each underrun or drop with what preceded it: how long since the previous frame's sound
      // went in, and what the queue held then (an underrun after a gap longer than that is a
      // stall of this thread; a drop on a full queue is the device's thread falling behind).
      const double now_ms = (SDL_GetPerformanceCounter() - start) * 1000.0 / freq;
      if (a.underruns != underruns || a.drops != drops)
        std::printf("  %6.1f s: %s after %.1f ms, %.1f ms queued before\n", now_ms / 1000,
                    a.underruns != underruns ? "underrun" : "drop", now_ms - last_ms,
                    last_queued_ms);
      last_ms = now_ms;
      last_queued_ms = SDL_GetQueuedAudioSize(a.device) / bytes_per_ms;
    }
    const double run_s = (SDL_GetPerformanceCounter() - start) / static_cast<double>(freq);
    const double mean = measured ? cents_sum / measured : 0;
    state.counters["fps"] = g_app.total_frames / run_s;
    state.counters["cents_low"] = measured ? cents_low : 0;
    state.counters["cents_high"] = measured ? cents_high : 0;
    state.counters["cents_spread"] =
        measured ? std::sqrt(std::max(0.0, cents_squares / measured - mean * mean)) : 0;
    state.counters["cents_step_max"] = step_max;
    state.counters["underruns"] = a.underruns;
    state.counters["drops"] = a.drops;
    state.counters["queue_low_ms"] = low;
    state.counters["queue_high_ms"] = high;
    g_app.quit = 1;
    fe_shutdown();
  }
}

}  // namespace

BENCHMARK(BM_AudioQueueAtAPace)
    ->Arg(59186)
    ->Arg(60000)
    ->Arg(61000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
