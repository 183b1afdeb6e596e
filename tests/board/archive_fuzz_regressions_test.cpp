// Inputs of the ROM archive fuzz target replayed under the normal build: any input that ever
// failed it, and a sample of its corpus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/board/fuzz/archive_fuzz_one.h"

TEST(ArchiveFuzzRegressions, ReplayWithoutHarm) {
  const char* source = std::getenv("GORLUND_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "GORLUND_SOURCE_DIR is not set (run through ctest)";
  auto folder = std::filesystem::path(source) / "tests/board/fuzz/regressions";
  fuzz_memory_file file;
  int replayed = 0;
  std::error_code missing;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<std::uint8_t> input((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    EXPECT_EQ(archive_fuzz_one(file, input.data(), input.size()), "") << entry.path();
    ++replayed;
  }
  if (replayed == 0) GTEST_SKIP() << "no inputs kept in " << folder;
}
