// libFuzzer target of the movie reader (configure with clang and -DGORLUND_FUZZ=ON), on the
// tests' fake game: any bytes are refused or played to their last word. With GORLUND_FUZZ_SEED
// set to a folder, the target first writes a real movie there.
//   movie_fuzz -max_len=4096 -timeout=10 corpus/
// Inputs that fail it belong in regressions/movie/, which test_frontend replays.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/state.h"
#include "tests/frontend/fuzz/fuzz_one.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string folder = (std::filesystem::temp_directory_path() / "movie_fuzz_XXXXXX").string();
  std::vector<char> name(folder.begin(), folder.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) std::abort();
  fuzz_movie_setup(name.data());
  if (const char* seed = std::getenv("GORLUND_FUZZ_SEED")) {
    std::uint64_t length = 0;
    std::uint8_t* container = fe_state_build(&length);
    if (!container) std::abort();
    // The movie as it is, and the same marked for its checksum to be made right.
    for (const char* name : {"/running.femv", "/checksummed.femv"}) {
      std::ofstream out(std::string(seed) + name, std::ios::binary);
      std::uint8_t header[FE_MOVIE_HEADER_SIZE] = {'F', 'E', 'M', 'O', 'V', 'I', 'E', '1'};
      if (name[1] == 'c') header[0] = 'C';
      for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<std::uint8_t>(length >> (8 * i));
      out.write(reinterpret_cast<const char*>(header), sizeof header);
      out.write(reinterpret_cast<const char*>(container), static_cast<std::streamsize>(length));
      for (std::uint32_t word : {0u, 0x10u, 0x1000001u, 0x20000000u})
        out.write(reinterpret_cast<const char*>(&word), 4);
    }
    std::free(container);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string problem = fuzz_movie_one(data, size);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::abort();
  }
  return 0;
}
