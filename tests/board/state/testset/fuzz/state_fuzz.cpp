// libFuzzer target of the state check (configure with clang and -DGORLUND_FUZZ=ON). Start it from
// a real state and a patch input: with GORLUND_FUZZ_SEED set to a folder, the target writes both
// there first.
//   state_fuzz -max_len=400000 -timeout=10 corpus/
// Inputs that crash it belong in regressions/ (beside a sample of the corpus), which
// test_board_savestate replays.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/romset.h"
#include "m68k/dispatch.h"
#include "tests/board/state/testset/fuzz_one.h"

namespace {

state_fuzz_machines machines;

machine* new_machine() {
  auto* m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
  if (!m) std::abort();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  machines.live = new_machine();
  if (!romset_load(machines.live, GORLUND_ROMSET_ARCHIVE)) {
    std::fprintf(stderr, "%s\n", machines.live->error_text);
    std::abort();
  }
  char err[128] = "";
  if (!m68k_dispatch_build(err, sizeof err)) {
    std::fprintf(stderr, "%s\n", err);
    std::abort();
  }
  for (int i = 0; i < 30; ++i) machine_run_frame(machines.live, 0, nullptr, nullptr);
  romset_fingerprint(machines.live);
  machines.pristine = new_machine();
  std::memcpy(machines.pristine, machines.live, sizeof(machine));
  machines.scratch = new_machine();
  std::size_t size = 0;
  std::uint8_t* blob = state_save(machines.live, &size);
  if (!blob) std::abort();
  machines.seed.assign(blob, blob + size);
  std::free(blob);

  // Seeds: the state itself, and one patch input (a 'P' and a record setting MISC's line).
  if (const char* folder = std::getenv("GORLUND_FUZZ_SEED")) {
    const std::string base(folder);
    if (std::FILE* out = std::fopen((base + "/running.state").c_str(), "wb")) {
      std::fwrite(machines.seed.data(), 1, machines.seed.size(), out);
      std::fclose(out);
    }
    const std::uint8_t patch[] = {'P', 0xC9, 0x2D, 0x05, 0x01, 0x10, 0x00, 0x00, 0x00};
    if (std::FILE* out = std::fopen((base + "/patch.state").c_str(), "wb")) {
      std::fwrite(patch, 1, sizeof patch, out);
      std::fclose(out);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (state_fuzz_one(machines, data, size) == STATE_FUZZ_LIVE_CHANGED) {
    std::fprintf(stderr, "the state check changed the live machine\n");
    std::abort();
  }
  return 0;
}
