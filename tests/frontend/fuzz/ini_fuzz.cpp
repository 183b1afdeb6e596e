// libFuzzer target of the settings store (configure with clang and -DGORLUND_FUZZ=ON): any bytes
// load as settings.ini, and what the store writes of them loads back to the same text.
//   ini_fuzz -max_len=8192 -timeout=10 corpus/
// Inputs that fail it belong in regressions/ini/, which test_frontend replays.
#include <cstdio>
#include <cstdlib>

#include "tests/frontend/fuzz/fuzz_one.h"

namespace {

fuzz_memory_file file;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = fuzz_ini_one(file, data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
