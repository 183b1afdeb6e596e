// Start-up to the first game frame under SDL's dummy drivers: command line, data folder, log,
// settings, profile search, window, renderer, buffers, ROM load with its EEPROM file, game start
// and the first game frame with its picture. Shut-down runs outside the timed part.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/frontend_bench_home.h"
#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/picture.h"
#include "frontend/startup.h"
#include "tests/frontend/fake_adapter.h"
#ifdef GORLUND_ROMSET_ARCHIVE
#include "board/adapter.h"
#endif

namespace {

void startup_to_first_frame(benchmark::State& state, const adapter* desc, const std::string& rom) {
  std::vector<std::string> args = {"gorlund", "--rom", rom, "--no-menu"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  for (auto _ : state) {
    int status = 0;
    if (!fe_startup(desc, static_cast<int>(argv.size()), argv.data(), &status) || !g_app.running) {
      state.SkipWithError("start-up failed");
      break;
    }
    // The first game frame with its picture, without waiting for the pacing to call for it.
    fe_run_frame();
    fe_picture_fetch();
    fe_video_upload();
    if (g_app.total_frames != 1) {
      state.SkipWithError("no frame ran");
      break;
    }
    state.PauseTiming();
    g_app.quit = 1;
    fe_shutdown();
    state.ResumeTiming();
  }
}

void BM_StartupToFirstFrameFake(benchmark::State& state) {
  temp_home home;
  std::string rom = home.dir + "/fakegame.zip";
  fake_write_rom(rom);
  startup_to_first_frame(state, &fake_adapter, rom);
}

// The same with a settings.ini of 60,000 keys (what a settings file grown by a script might hold):
// the store reads, looks up and writes back every key in linear time.
void BM_StartupToFirstFrameFake60000Keys(benchmark::State& state) {
  temp_home home;
  std::string rom = home.dir + "/fakegame.zip";
  fake_write_rom(rom);
  std::string folder = home.dir + "/xdg/Quorvane/Fake Game";
  std::filesystem::create_directories(folder);
  std::string text = "[display]\nwindow_scale = 2\n";
  for (int i = 0; i < 60000; ++i)
    text += "[extra" + std::to_string(i % 7) + "]\nkey" + std::to_string(i) + " = " +
            std::to_string(i * 7) + "\n";
  std::ofstream(folder + "/settings.ini", std::ios::binary) << text;
  startup_to_first_frame(state, &fake_adapter, rom);
}

#ifdef GORLUND_ROMSET_ARCHIVE
// The real adapter on the ROM set the build translates: ROM checks, graphics decoding and the
// first translated frame.
void BM_StartupToFirstFrameBoard(benchmark::State& state) {
  temp_home home;
  startup_to_first_frame(state, &adapter_gorlund, GORLUND_ROMSET_ARCHIVE);
}
#endif

}  // namespace

#ifdef GORLUND_ROMSET_ARCHIVE
BENCHMARK(BM_StartupToFirstFrameBoard)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
#endif
BENCHMARK(BM_StartupToFirstFrameFake)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartupToFirstFrameFake60000Keys)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
