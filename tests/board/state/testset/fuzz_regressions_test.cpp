// Inputs of the state-check fuzz target replayed under the normal build: any input that ever
// crashed it, and a sample of its corpus (patched states that pass the checks and run a frame).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/scheduler.h"
#include "tests/board/state/testset/fuzz_one.h"
#include "tests/board/state/testset/loaded_set.h"

namespace {

class FuzzRegressions : public LoadedSet {};

TEST_F(FuzzRegressions, ReplayWithoutHarm) {
  const char* source = std::getenv("GORLUND_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "GORLUND_SOURCE_DIR is not set (run through ctest)";
  const std::filesystem::path folder =
      std::filesystem::path(source) / "tests/board/state/testset/fuzz/regressions";
  for (int i = 0; i < 30; ++i) machine_run_frame(m, 0, nullptr, nullptr);
  auto pristine = std::make_unique<machine>();
  auto scratch = std::make_unique<machine>();
  std::memcpy(pristine.get(), m, sizeof(machine));
  const state_fuzz_machines machines{m, pristine.get(), scratch.get(), save()};
  int replayed = 0, ran = 0;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    if (entry.path().extension() != ".bin") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const state_bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const state_fuzz_outcome outcome = state_fuzz_one(machines, input.data(), input.size());
    EXPECT_NE(outcome, STATE_FUZZ_LIVE_CHANGED) << entry.path();
    ++replayed;
    if (outcome == STATE_FUZZ_RAN) ++ran;
  }
  if (replayed == 0) GTEST_SKIP() << "no regression inputs in " << folder;
  EXPECT_GT(ran, 0) << "no input passed the checks and ran a frame";
}

}  // namespace
