// The 68000 memory map (word reads and writes of ROM and RAM, sequential and scattered) and the
// floor of the dispatch design: the run loop over members that only add cycles and return the
// next address, so that a real frame can be compared with it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "board/memory_map.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/board/bus/test_machine.h"

namespace {

constexpr uint32_t ACCESS_COUNT = 4096;

// Word addresses in [base, base + size), in order or scattered by a fixed generator.
std::vector<uint32_t> addresses(uint32_t base, uint32_t size, bool scattered) {
  std::vector<uint32_t> out(ACCESS_COUNT);
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < ACCESS_COUNT; i++) {
    uint32_t offset = 2 * i;
    if (scattered) {
      seed = seed * 1103515245u + 12345u;
      offset = seed >> 8;
    }
    out[i] = base + (offset % size & ~1u);
  }
  return out;
}

void per_access(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * ACCESS_COUNT);
  state.counters["ns_per_access"] =
      benchmark::Counter(double(state.iterations()) * ACCESS_COUNT,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Sums Read over the addresses for as long as the benchmark runs.
template <typename Read>
void read_all(benchmark::State& state, const std::vector<uint32_t>& list, Read read) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t a : list) sum += read(a);
    benchmark::DoNotOptimize(sum);
  }
  per_access(state);
}

// Keeps RAM addresses to the two RAM blocks (sprite RAM between them is a device).
std::vector<uint32_t> ram_addresses(bool scattered) {
  std::vector<uint32_t> list = addresses(0x200000, 0x20000, scattered);
  for (uint32_t& a : list)
    if (a >= 0x210000 && a < 0x211000) a += 0x1000;
  return list;
}

// Word reads: range(0) 0 = program ROM, 1 = main and work RAM; range(1) 1 = scattered.
void BM_WordRead(benchmark::State& state) {
  test_machine tm;
  bool scattered = state.range(1) != 0;
  read_all(state,
           state.range(0) == 0 ? addresses(0, 0x200000, scattered) : ram_addresses(scattered),
           [](uint32_t a) { return m68k_read16(a); });
}
BENCHMARK(BM_WordRead)
    ->ArgNames({"ram", "scattered"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1});

void BM_WordWrite(benchmark::State& state) {
  test_machine tm;
  std::vector<uint32_t> list = ram_addresses(state.range(0) != 0);
  uint16_t v = 0;
  for (auto _ : state) {
    for (uint32_t a : list) m68k_write16(a, v++);
    benchmark::ClobberMemory();
  }
  per_access(state);
}
BENCHMARK(BM_WordWrite)->ArgNames({"scattered"})->Arg(0)->Arg(1);

void BM_LongReadRam(benchmark::State& state) {
  test_machine tm;
  read_all(state, addresses(0x200000, 0xFFFC, state.range(0) != 0),
           [](uint32_t a) { return m68k_read32(a); });
}
BENCHMARK(BM_LongReadRam)->ArgNames({"scattered"})->Arg(0)->Arg(1);

void BM_ByteReadRam(benchmark::State& state) {
  test_machine tm;
  read_all(state, addresses(0x200000, 0x10000, state.range(0) != 0),
           [](uint32_t a) { return m68k_read8(a | 1); });
}
BENCHMARK(BM_ByteReadRam)->ArgNames({"scattered"})->Arg(0)->Arg(1);

// ---- Dispatch floor -----------------------------------------------------------------------

// 1024 distinct members, so that the indirect call is not one predictable target; each adds 4
// cycles and returns the next instruction address.
constexpr uint32_t DISTINCT_MEMBERS = 1024;
constexpr uint32_t FLOOR_ENTRIES = 81920;  // about the size of a full program's table
constexpr uint32_t FLOOR_BASE = 0x000400;

// The end of the instruction range the floor loops over.
uint32_t loop_end;

template <uint32_t I>
uint32_t member(m68k_context* c) {
  c->cycles += 4;
  uint32_t next = c->pc + 2;
  return next < loop_end ? next : FLOOR_BASE;
}

template <uint32_t... I>
constexpr std::array<m68k_member, sizeof...(I)> member_list(std::integer_sequence<uint32_t, I...>) {
  return {member<I>...};
}

constexpr auto members = member_list(std::make_integer_sequence<uint32_t, DISTINCT_MEMBERS>{});

constexpr m68k_dispatch_entry floor_entry(uint32_t i) {
  return {FLOOR_BASE + 2 * i, members[(i * 37) % DISTINCT_MEMBERS]};
}

}  // namespace

// The floor's table: one row per even address from 0x000400, as constant data like the
// generated table.
#define FLOOR_X4(i) floor_entry(i), floor_entry((i) + 1), floor_entry((i) + 2), floor_entry((i) + 3)
#define FLOOR_X16(i) FLOOR_X4(i), FLOOR_X4((i) + 4), FLOOR_X4((i) + 8), FLOOR_X4((i) + 12)
#define FLOOR_X64(i) FLOOR_X16(i), FLOOR_X16((i) + 16), FLOOR_X16((i) + 32), FLOOR_X16((i) + 48)
#define FLOOR_X256(i) FLOOR_X64(i), FLOOR_X64((i) + 64), FLOOR_X64((i) + 128), FLOOR_X64((i) + 192)
#define FLOOR_X1024(i) \
  FLOOR_X256(i), FLOOR_X256((i) + 256), FLOOR_X256((i) + 512), FLOOR_X256((i) + 768)
#define FLOOR_X4096(i) \
  FLOOR_X1024(i), FLOOR_X1024((i) + 1024), FLOOR_X1024((i) + 2048), FLOOR_X1024((i) + 3072)
#define FLOOR_X16384(i) \
  FLOOR_X4096(i), FLOOR_X4096((i) + 4096), FLOOR_X4096((i) + 8192), FLOOR_X4096((i) + 12288)
const m68k_dispatch_entry m68k_dispatch_table[] = {
    FLOOR_X16384(0),     FLOOR_X16384(16384), FLOOR_X16384(32768),
    FLOOR_X16384(49152), FLOOR_X16384(65536),
};
const uint32_t m68k_dispatch_count = sizeof m68k_dispatch_table / sizeof m68k_dispatch_table[0];
static_assert(sizeof m68k_dispatch_table / sizeof m68k_dispatch_table[0] == FLOOR_ENTRIES);

namespace {

void frame_counters(benchmark::State& state, uint64_t executed) {
  state.counters["ns_per_instruction"] = benchmark::Counter(
      double(executed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frame_share_us"] = benchmark::Counter(
      double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(int64_t(executed));
}

// A machine at the start of the floor's program, which loops over its first range(0)
// instructions.
struct floor_machine {
  test_machine tm;
  m68k_context* c = &tm->m68k;

  explicit floor_machine(const benchmark::State& state) {
    if (!m68k_dispatch_build(nullptr, 0)) std::abort();
    c->pc = FLOOR_BASE;
    loop_end = FLOOR_BASE + 2 * uint32_t(state.range(0));
  }
};

// One frame's 68000 share (256 lines of 1056 cycles) through the run loop.
void BM_DispatchFloor(benchmark::State& state) {
  floor_machine fm(state);
  m68k_context* c = fm.c;
  uint64_t instructions = c->instructions;
  for (auto _ : state) {
    for (uint32_t line = 0; line < MACHINE_LINES_PER_FRAME; line++)
      m68k_run(c, c->cycles - c->cycles % MACHINE_CYCLES_PER_LINE + MACHINE_CYCLES_PER_LINE);
  }
  frame_counters(state, c->instructions - instructions);
}
BENCHMARK(BM_DispatchFloor)
    ->ArgName("working_set")
    ->Arg(256)
    ->Arg(4096)
    ->Arg(32768)
    ->Arg(FLOOR_ENTRIES)
    ->Unit(benchmark::kMicrosecond);

// The same members through the lookup and call alone, without the run loop's ring, interrupt,
// stop and miss tests: what the run loop adds is the difference to the floor above.
void BM_DispatchBare(benchmark::State& state) {
  floor_machine fm(state);
  m68k_context* c = fm.c;
  uint64_t executed = 0;
  for (auto _ : state) {
    const uint64_t target = c->cycles + MACHINE_CYCLES_PER_FRAME;
    while (c->cycles < target) {
      c->pc = m68k_dispatch(c, c->pc);
      executed++;
    }
  }
  frame_counters(state, executed);
}
BENCHMARK(BM_DispatchBare)
    ->ArgName("working_set")
    ->Arg(256)
    ->Arg(4096)
    ->Arg(32768)
    ->Arg(FLOOR_ENTRIES)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
