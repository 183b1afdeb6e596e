// libFuzzer target of the game profile reader (configure with clang and -DGORLUND_FUZZ=ON): any
// bytes are accepted within the profile's limits or refused with a reason, and the reader never
// reads past the text it is given.
//   profile_fuzz -max_len=4096 -timeout=10 corpus/
// Inputs that fail it belong in regressions/profile/, which test_frontend replays.
#include <cstdio>
#include <cstdlib>

#include "tests/frontend/fuzz/fuzz_one.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = fuzz_profile_one(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
