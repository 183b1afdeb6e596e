// libFuzzer target of the ROM archive check (configure with clang and -DGORLUND_FUZZ=ON). Start
// it from the set the build checks against; with GORLUND_FUZZ_SEED set to a folder, the target
// copies it there first.
//   archive_fuzz -max_len=200000 -timeout=10 corpus/
// Inputs that crash it belong in regressions/, which test_board replays.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/board/fuzz/archive_fuzz_one.h"

namespace {

fuzz_memory_file file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("GORLUND_FUZZ_SEED")) {
    std::ifstream in(GORLUND_ROMSET_ARCHIVE, std::ios::binary);
    std::string set((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(std::string(folder) + "/set.zip", std::ios::binary) << set;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = archive_fuzz_one(file, data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
