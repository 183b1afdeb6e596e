// The settings store loading settings.ini files of many keys: random keys, and keys made so that
// their FNV-1a hashes agree in the low 20 bits (what an index on such a hash would chain into
// one run). Reports the time of a load and the memory the store then holds per byte of the file.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/ini.h"

namespace {

constexpr std::uint32_t FNV_PRIME = 16777619u, LOW_BITS = (1u << 20) - 1;
const char ALPHABET[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int LETTERS = sizeof ALPHABET - 1;

std::uint32_t fnv(std::uint32_t h, const char* text, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * FNV_PRIME;
  return h;
}

// 2^levels keys of 3 x levels letters whose hashes, after the section's, agree in the low 20
// bits: at every level two blocks of three letters lead from the same low bits to the same low
// bits, and the low bits of the hash never depend on its high bits.
std::vector<std::string> colliding_keys(const char* section, int levels) {
  constexpr int BLOCKS = LETTERS * LETTERS * LETTERS;
  auto block_of = [](int b) {
    return std::string{ALPHABET[b / (LETTERS * LETTERS)], ALPHABET[b / LETTERS % LETTERS],
                       ALPHABET[b % LETTERS]};
  };
  std::uint32_t h = (fnv(2166136261u, section, std::strlen(section)) ^ 0x1Fu) * FNV_PRIME;
  std::vector<std::string> keys{""};
  std::vector<int> seen(LOW_BITS + 1);
  for (int level = 0; level < levels; ++level) {
    std::fill(seen.begin(), seen.end(), -1);
    std::string pair[2];
    for (int b = 0; b < BLOCKS && pair[1].empty(); ++b) {
      std::string block = block_of(b);
      std::uint32_t low = fnv(h, block.data(), 3) & LOW_BITS;
      if (seen[low] >= 0) {
        pair[0] = block_of(seen[low]);
        pair[1] = block;
      } else {
        seen[low] = b;
      }
    }
    if (pair[1].empty()) return {};
    h = fnv(h, pair[0].data(), 3);
    std::vector<std::string> longer;
    for (const std::string& k : keys)
      for (const std::string& p : pair) longer.push_back(k + p);
    keys.swap(longer);
  }
  return keys;
}

std::vector<std::string> random_keys(std::size_t count) {
  std::vector<std::string> keys;
  std::uint64_t x = 88172645463325252ull;
  for (std::size_t i = 0; i < count; ++i) {
    std::string k;
    for (int j = 0; j < 8; ++j) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      k += ALPHABET[x % LETTERS];
    }
    keys.push_back(k);
  }
  return keys;
}

std::string write_file(const std::vector<std::string>& keys) {
  std::string path = (std::filesystem::temp_directory_path() / "fe_ini_bench.ini").string();
  std::ofstream out(path, std::ios::binary);
  out << "[s]\n";
  for (const std::string& k : keys) out << k << "=1\n";
  return path;
}

std::size_t heap_in_use() {
  struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void load(benchmark::State& state, const std::vector<std::string>& keys) {
  if (keys.empty()) {
    state.SkipWithError("no colliding keys found");
    return;
  }
  std::string path = write_file(keys);
  double file_bytes = static_cast<double>(std::filesystem::file_size(path));
  double held = 0;
  for (auto _ : state) {
    fe_ini ini{};
    std::size_t before = heap_in_use();
    if (fe_ini_load(&ini, path.c_str()) != 1) state.SkipWithError("the file did not load");
    held = static_cast<double>(heap_in_use() - before);
    benchmark::DoNotOptimize(ini.count);
    fe_ini_free(&ini);
  }
  std::remove(path.c_str());
  state.counters["keys"] = static_cast<double>(keys.size());
  state.counters["file_bytes"] = file_bytes;
  state.counters["held_per_file_byte"] = held / file_bytes;
}

void BM_IniLoadCollidingKeys(benchmark::State& state) {
  load(state, colliding_keys("s", static_cast<int>(state.range(0))));
}
BENCHMARK(BM_IniLoadCollidingKeys)->Arg(12)->Arg(14)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_IniLoadRandomKeys(benchmark::State& state) {
  load(state, random_keys(std::size_t{1} << state.range(0)));
}
BENCHMARK(BM_IniLoadRandomKeys)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

// The largest file the reader takes, of the shortest lines: what the store holds of it.
void BM_IniLoadShortLines(benchmark::State& state) {
  std::vector<std::string> keys = random_keys(FE_TEXT_FILE_MAX / 11);
  load(state, keys);
}
BENCHMARK(BM_IniLoadShortLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
