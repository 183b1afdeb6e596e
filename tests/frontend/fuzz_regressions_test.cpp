// Inputs of the frontend's fuzz targets replayed under the normal build: any input that ever
// failed one, and a sample of each corpus.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/frontend/frontend_test.h"
#include "tests/frontend/fuzz/fuzz_one.h"

namespace {

// The inputs kept for one target; skips the test when there are none.
std::vector<std::vector<std::uint8_t>> inputs(const char* target) {
  std::vector<std::vector<std::uint8_t>> found;
  const char* source = std::getenv("GORLUND_SOURCE_DIR");
  if (!source) return found;
  std::error_code missing;
  auto folder = std::filesystem::path(source) / "tests/frontend/fuzz/regressions" / target;
  for (const auto& entry : std::filesystem::directory_iterator(folder, missing)) {
    std::ifstream in(entry.path(), std::ios::binary);
    found.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return found;
}

using FuzzRegressions = FrontendTest;

TEST_F(FuzzRegressions, SettingsStore) {
  auto all = inputs("ini");
  if (all.empty()) GTEST_SKIP() << "no settings inputs kept (or GORLUND_SOURCE_DIR unset)";
  fuzz_memory_file file;
  for (const auto& input : all) EXPECT_EQ(fuzz_ini_one(file, input.data(), input.size()), "");
}

TEST_F(FuzzRegressions, ProfileReader) {
  auto all = inputs("profile");
  if (all.empty()) GTEST_SKIP() << "no profile inputs kept (or GORLUND_SOURCE_DIR unset)";
  for (const auto& input : all) EXPECT_EQ(fuzz_profile_one(input.data(), input.size()), "");
}

TEST_F(FuzzRegressions, MovieReader) {
  auto all = inputs("movie");
  if (all.empty()) GTEST_SKIP() << "no movie inputs kept (or GORLUND_SOURCE_DIR unset)";
  fuzz_movie_setup(dir);
  for (const auto& input : all) EXPECT_EQ(fuzz_movie_one(input.data(), input.size()), "");
}

}  // namespace
