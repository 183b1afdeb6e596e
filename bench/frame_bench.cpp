// Whole frames on the board test set's stress scene (both starts held at power-on: every layer
// scrolled line by line and blended, 256 zooming sprites with shadows, all 16 sound channels with
// their reverb sends): adapter_run_frame plus adapter_render, as the frontend calls them, frame
// after frame. This is the figure to quote for the cost of a frame. The same for the
// demonstration a plain start shows.
//
// The time of a row is the whole frame (run_frame + render). The counters split it, in
// microseconds per frame: run_frame and render as timed; m68k and sound are the 68000's share
// and the Z80 and sound chips' share of the same frame, each run alone on a copy of the machine
// taken before the frame, as the scheduler interleaves them (line by line with the vertical
// interrupts; per audio sample the timer, the Z80 slice and both chips). What run_frame costs
// beyond the two shares is the scheduler and the final mix.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "testrom/defs.h"
#include "m68k/dispatch.h"
#include "video/video.h"

namespace {

// The scene the test set's 68000 program runs, in its results block, and the sound program's
// tune, in z80_ram.
constexpr std::uint32_t R_SCENE = TESTROM_M68K_R_SCENE;
constexpr std::uint8_t SCENE_DEMO = TESTROM_M68K_SCENE_DEMO,
                       SCENE_STRESS = TESTROM_M68K_SCENE_STRESS;
constexpr std::uint16_t Z80_MUSIC_ON = TESTROM_Z80_MUSIC_ON - TESTROM_Z80_RAM;
constexpr int FRAMES = 1200;  // twenty seconds of the scene

using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point from, clock_type::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// The set loaded through the adapter and run until its scene plays: the stress scene, with both
// starts held as the program starts, until every channel plays; the demonstration until its tune
// plays. False when it does not come.
bool start_scene(std::uint8_t scene) {
  char err[256] = "";
  if (!adapter_load_rom(GORLUND_ROMSET_ARCHIVE, err, sizeof err)) return false;
  std::vector<std::int16_t> audio(2 * MACHINE_MAX_AUDIO_FRAMES);
  for (int i = 0; i < 200; i++) {
    adapter_set_inputs(i < 40 && scene == SCENE_STRESS ? (ADAPTER_IN_START | ADAPTER_IN_START << 8)
                                                       : 0);
    std::int32_t frames = 0;
    if (adapter_run_frame(audio.data(), &frames, err, sizeof err) != 0) return false;
    const machine* m = adapter_machine;
    if (m->main_ram[R_SCENE + 3] != scene) continue;
    if (scene == SCENE_STRESS
            ? m->sonette[0].registers[0x22C] == 0xFF && m->sonette[1].registers[0x22C] == 0xFF
            : m->z80_ram[Z80_MUSIC_ON] != 0)
      return true;
  }
  return false;
}

// The 68000's share of one frame: each line's interrupts and cycles, in the scheduler's steps.
void m68k_share(machine* m) {
  machine_current = m;
  for (std::uint32_t lines = 0; lines < MACHINE_LINES_PER_FRAME; lines++) {
    machine_begin_line(m);
    machine_line_m68k(m, MACHINE_CYCLES_PER_LINE);
    if (machine_end_line(m)) break;
  }
}

// The Z80 and sound chips' share of one frame: each line's samples, with the timer's NMI edge,
// the Z80 slice and both chips, in the scheduler's steps.
void sound_share(machine* m) {
  static std::int32_t right[MACHINE_MAX_AUDIO_FRAMES], left[MACHINE_MAX_AUDIO_FRAMES];
  machine_make_current(m);
  std::uint32_t taken = 0;
  for (std::uint32_t lines = 0; lines < MACHINE_LINES_PER_FRAME; lines++) {
    machine_begin_line(m);
    machine_line_sound(m, MACHINE_FRAME_OK, right, left, &taken);
    if (machine_end_line(m)) break;
  }
  benchmark::DoNotOptimize(right[0]);
}

void whole_frames(benchmark::State& state, std::uint8_t scene) {
  if (!start_scene(scene)) {
    state.SkipWithError("the scene did not start");
    return;
  }
  machine* m = adapter_machine;
  machine* copy = static_cast<machine*>(std::malloc(sizeof(machine)));
  std::vector<std::int16_t> audio(2 * MACHINE_MAX_AUDIO_FRAMES);
  std::vector<std::uint32_t> pixels(VIDEO_WIDTH * VIDEO_HEIGHT);
  double m68k = 0, sound = 0, run = 0, render = 0;
  const std::uint64_t m68k_instructions = m->m68k.instructions,
                      z80_instructions = m->z80.instructions;
  char err[256] = "";
  for (auto _ : state) {
    std::memcpy(copy, m, sizeof(machine));
    const auto c0 = clock_type::now();
    m68k_share(copy);
    const auto c1 = clock_type::now();
    std::memcpy(copy, m, sizeof(machine));
    const auto c2 = clock_type::now();
    sound_share(copy);
    const auto c3 = clock_type::now();
    std::int32_t frames = 0;
    const int status = adapter_run_frame(audio.data(), &frames, err, sizeof err);
    const auto c4 = clock_type::now();
    adapter_render(pixels.data());
    const auto c5 = clock_type::now();
    if (status != 0) state.SkipWithError(err);
    benchmark::DoNotOptimize(pixels[0]);
    m68k += seconds(c0, c1);
    sound += seconds(c2, c3);
    run += seconds(c3, c4);
    render += seconds(c4, c5);
    state.SetIterationTime(seconds(c3, c5));
  }
  const double per_frame = 1e6 / static_cast<double>(state.iterations());
  state.counters["total_us"] = (run + render) * per_frame;
  state.counters["run_frame_us"] = run * per_frame;
  state.counters["m68k_us"] = m68k * per_frame;
  state.counters["sound_us"] = sound * per_frame;
  state.counters["render_us"] = render * per_frame;
  state.counters["m68k_insns"] = static_cast<double>(m->m68k.instructions - m68k_instructions) /
                                 static_cast<double>(state.iterations());
  state.counters["z80_insns"] = static_cast<double>(m->z80.instructions - z80_instructions) /
                                static_cast<double>(state.iterations());
  std::free(copy);
  adapter_release_machine();
}
void BM_WholeFrameStressScene(benchmark::State& state) { whole_frames(state, SCENE_STRESS); }
BENCHMARK(BM_WholeFrameStressScene)
    ->UseManualTime()
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMicrosecond);

// The demonstration, what a plain start shows, for comparison.
void BM_WholeFrameDemoScene(benchmark::State& state) { whole_frames(state, SCENE_DEMO); }
BENCHMARK(BM_WholeFrameDemoScene)
    ->UseManualTime()
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
