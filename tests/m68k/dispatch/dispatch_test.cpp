// The dispatch index and the run loop. Tests whose outcome depends on the process-wide miss
// count or ring (FreshProcess.*) run each in a process of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/board/bus/test_machine.h"
#include "tests/m68k/dispatch/test_table.h"

namespace {

class Dispatch : public ::testing::Test {
 protected:
  test_machine tm;
  m68k_context* c = &tm.m->m68k;

  void SetUp() override {
    char err[128] = "";
    ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
    calls_of_0x400 = 0;
    tm.set_rom_long(31 * 4, 0x000800);  // level 7 autovector
    tm.set_rom_long(30 * 4, LOOP_PC);   // level 6 autovector
  }
};

// The start slot lies within the index (twice the slots of the largest table) and depends on the
// bits an address of a member has (bit 0 and the bits above 23 ignored).
TEST(PcHash, StartSlot) {
  EXPECT_EQ(m68k_pc_hash(0x000401), m68k_pc_hash(0x000400));    // bit 0 ignored
  EXPECT_EQ(m68k_pc_hash(0xFF000400), m68k_pc_hash(0x000400));  // bits above 23 ignored
  for (uint32_t pc = 0; pc < 0x1000000; pc += 0x1F3)
    ASSERT_LT(m68k_pc_hash(pc), 2 * M68K_DISPATCH_LIMIT) << pc;
  // The stand-in table's colliding members do share a start slot with the absent address.
  for (uint32_t pc : colliding_pcs) EXPECT_EQ(m68k_pc_hash(pc), m68k_pc_hash(COLLIDING_ABSENT_PC));
}

// Programs as large as a table can be, their instructions packed or spread over the whole address
// space, start in distinct slots for the most part (about four in five, as random slots would)
// and never many in one slot: the searches stay short.
TEST(PcHash, SpreadsEveryLayout) {
  struct layout {
    const char* what;
    uint32_t first, stride;
  };
  const layout layouts[] = {
      {"2-byte instructions", 0x400, 2},
      {"6-byte instructions", 0x400, 6},
      {"10-byte instructions", 0x400, 10},
      {"one in 128 bytes of the 16 MB space", 0x80, 0x1000000 / M68K_DISPATCH_LIMIT},
  };
  const uint32_t count = M68K_DISPATCH_LIMIT - 1;
  for (const layout& l : layouts) {
    std::vector<uint8_t> starts(2 * M68K_DISPATCH_LIMIT);
    uint32_t distinct = 0, most = 0;
    for (uint32_t i = 0; i < count; i++) {
      const uint32_t n = ++starts[m68k_pc_hash(l.first + i * l.stride)];
      distinct += n == 1;
      most = std::max(most, n);
    }
    EXPECT_GE(distinct, count / 10 * 7) << l.what;
    EXPECT_LE(most, 8u) << l.what;
  }
}

TEST_F(Dispatch, FindsEveryMember) {
  EXPECT_EQ(m68k_code_count(), 9u);
  for (uint32_t pc : {0x000400u, 0x000402u, 0x000404u, LOOP_PC, WAIT_PC, 0x000600u})
    EXPECT_EQ(m68k_has_code(pc), 1) << std::hex << pc;
  for (uint32_t pc : colliding_pcs) EXPECT_EQ(m68k_has_code(pc), 1) << std::hex << pc;

  c->cycles = 0;
  EXPECT_EQ(m68k_dispatch(c, 0x000402), 0x000404u);
  EXPECT_EQ(c->cycles, 4u);
  EXPECT_EQ(m68k_dispatch(c, 0x187550), 0x187552u);
  EXPECT_EQ(m68k_dispatch(c, 0x41AB64), 0x41AB66u);
  EXPECT_EQ(c->cycles, 24u);
  EXPECT_EQ(m68k_dispatch(c, 0x000600), 0xFFFFFFFFu);  // a member's own result, passed on
  EXPECT_EQ(c->cycles, 40u);
}

TEST_F(Dispatch, AddressesWithoutAMember) {
  struct row {
    const char* what;
    uint32_t pc;
  };
  const row rows[] = {
      {"address 0, the empty key", 0x000000},
      {"odd address", 0x000401},
      {"bit above 23", 0x01000400},
      {"bit 31", 0x80000400},
      {"untranslated even address", 0x000406},
      {"shares a slot with three members", COLLIDING_ABSENT_PC},
      {"all ones", 0xFFFFFFFF},
  };
  for (const row& r : rows) {
    c->cycles = 0;
    EXPECT_EQ(m68k_dispatch(c, r.pc), M68K_NO_MEMBER) << r.what;
    EXPECT_EQ(m68k_has_code(r.pc), 0) << r.what;
    EXPECT_EQ(c->cycles, 0u) << r.what;
    // The run loop's own search agrees.
    c->pc = r.pc;
    EXPECT_EQ(m68k_run(c, 1000), -1) << r.what;
    EXPECT_EQ(c->pc, r.pc) << r.what;
    EXPECT_EQ(c->cycles, 0u) << r.what;
  }
  EXPECT_EQ(calls_of_0x400, 0);  // the first row of the table was never called
}

TEST_F(Dispatch, RunStopsAtTheTarget) {
  c->pc = LOOP_PC;
  c->cycles = 3;
  c->instructions = 0;
  EXPECT_EQ(m68k_run(c, 100), 0);
  EXPECT_EQ(c->cycles, 103u);  // ten loops of 10 from 3: the last one overruns
  EXPECT_EQ(c->instructions, 10u);
  EXPECT_EQ(c->pc, LOOP_PC);

  // Already at the target: nothing happens.
  EXPECT_EQ(m68k_run(c, 103), 0);
  EXPECT_EQ(m68k_run(c, 50), 0);
  EXPECT_EQ(c->cycles, 103u);
  EXPECT_EQ(c->instructions, 10u);
}

TEST_F(Dispatch, MissLeavesTheContextAtTheAddress) {
  c->pc = 0x000400;
  c->cycles = 0;
  c->instructions = 0;
  uint64_t misses = m68k_miss_count();
  EXPECT_EQ(m68k_run(c, 1000), -1);
  EXPECT_EQ(c->pc, 0x000406u);
  EXPECT_EQ(c->cycles, 12u);
  EXPECT_EQ(c->instructions, 3u);
  EXPECT_EQ(m68k_missing_pc(), 0x000406u);
  EXPECT_EQ(m68k_miss_count(), misses + 1);
  EXPECT_EQ(calls_of_0x400, 1);

  // Nothing is skipped: the next run misses at the same address.
  EXPECT_EQ(m68k_run(c, 1000), -1);
  EXPECT_EQ(c->pc, 0x000406u);
  EXPECT_EQ(c->cycles, 12u);
  EXPECT_EQ(m68k_miss_count(), misses + 2);
}

TEST_F(Dispatch, ReturnedAllOnesIsAnAddressLikeAnyOther) {
  // The member runs and is counted; the miss is then reported at the address it returned.
  c->pc = 0x000600;
  c->cycles = 0;
  c->instructions = 0;
  EXPECT_EQ(m68k_run(c, 1000), -1);
  EXPECT_EQ(c->pc, 0xFFFFFFFFu);
  EXPECT_EQ(c->cycles, 16u);
  EXPECT_EQ(c->instructions, 1u);
  EXPECT_EQ(m68k_missing_pc(), 0xFFFFFFFFu);
}

TEST_F(Dispatch, InterruptNeedsAMaskBelowItsLevel) {
  // Level 5 under mask 5 waits; the loop runs on.
  c->pc = LOOP_PC;
  c->sr = 0x2500;
  c->irq_pending = 1;
  c->irq_level = 5;
  tm->irq_bits = 0x20;
  EXPECT_EQ(m68k_run(c, c->cycles + 100), 0);
  EXPECT_EQ(c->irq_pending, 1);
  EXPECT_EQ(c->exceptions, 0u);
  EXPECT_EQ(c->pc, LOOP_PC);

  // Level 6 under mask 5 is taken (vector 30 leads back to the loop at LOOP_PC).
  c->irq_level = 6;
  tm->irq_bits = 0x40;
  uint64_t instructions = c->instructions;
  uint64_t cycles = c->cycles;
  EXPECT_EQ(m68k_run(c, c->cycles + 1), 0);
  EXPECT_EQ(c->exceptions, 1u);
  EXPECT_EQ(c->irq_pending, 0);
  EXPECT_EQ(c->sr, 0x2600);
  EXPECT_EQ(c->instructions, instructions + 1);  // the entry counts as one
  EXPECT_EQ(c->cycles, cycles + 44);             // and ends the slice by its own cost
}

TEST_F(Dispatch, Level7IsTakenUnderMask7) {
  c->pc = LOOP_PC;
  c->sr = 0x2700;
  c->irq_pending = 1;
  c->irq_level = 7;
  tm->irq_bits = 0x80;
  EXPECT_EQ(m68k_run(c, c->cycles + 1000), -1);  // the handler at 0x000800 has no member
  EXPECT_EQ(c->exceptions, 1u);
  EXPECT_EQ(c->pc, 0x000800u);
  EXPECT_EQ(m68k_missing_pc(), 0x000800u);
}

TEST_F(Dispatch, StoppedBurnsTheSlice) {
  c->pc = LOOP_PC;
  c->stopped = 1;
  c->cycles = 10;
  c->instructions = 0;
  EXPECT_EQ(m68k_run(c, 5000), 0);
  EXPECT_EQ(c->cycles, 5000u);
  EXPECT_EQ(c->instructions, 0u);
  EXPECT_EQ(c->stopped, 1);

  // A masked request leaves it stopped.
  c->irq_pending = 1;
  c->irq_level = 3;
  c->sr = 0x2700;
  tm->irq_bits = 0x08;
  EXPECT_EQ(m68k_run(c, 6000), 0);
  EXPECT_EQ(c->cycles, 6000u);
  EXPECT_EQ(c->stopped, 1);

  // An accepted request is taken first, which ends the stop; the program then runs.
  c->irq_level = 6;
  c->sr = 0x2500;
  tm->irq_bits = 0x40;
  EXPECT_EQ(m68k_run(c, 7000), 0);
  EXPECT_EQ(c->stopped, 0);
  EXPECT_EQ(c->exceptions, 1u);
  EXPECT_EQ(c->pc, LOOP_PC);
  EXPECT_GE(c->cycles, 7000u);
  EXPECT_GT(c->instructions, 1u);
}

}  // namespace
