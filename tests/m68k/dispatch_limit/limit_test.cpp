// The dispatch index at its size limit, in two programs built from this source: over the most
// rows the translator writes (M68K_DISPATCH_LIMIT - 1), where every row is found however many
// share a start slot, and over one row more (TOO_MANY_ROWS set), which the index refuses, saying
// why, rather than leaving rows out.
#include <gtest/gtest.h>

#include <string>

#include "m68k/m68k.h"
#include "tests/m68k/dispatch_limit/limit_table.h"

const uint32_t m68k_dispatch_count = M68K_DISPATCH_LIMIT - 1 + TOO_MANY_ROWS;

namespace {

#if TOO_MANY_ROWS

TEST(DispatchLimit, ATableOfTheLimitIsRefused) {
  char err[160] = "";
  EXPECT_EQ(m68k_dispatch_build(err, sizeof err), 0);
  EXPECT_NE(std::string(err).find(std::to_string(M68K_DISPATCH_LIMIT) + " rows"), std::string::npos)
      << err;
  // Nothing is indexed, and the next call refuses again.
  EXPECT_EQ(m68k_has_code(LIMIT_TABLE_FIRST_PC), 0);
  err[0] = '\0';
  EXPECT_EQ(m68k_dispatch_build(err, sizeof err), 0);
  EXPECT_STRNE(err, "");
}

#else

TEST(DispatchLimit, EveryRowOfTheFullestTableIsFound) {
  char err[160] = "";
  ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
  const uint32_t end = LIMIT_TABLE_FIRST_PC + 2 * m68k_dispatch_count;
  for (uint32_t pc = LIMIT_TABLE_FIRST_PC; pc < end; pc += 2) {
    ASSERT_EQ(m68k_has_code(pc), 1) << std::hex << pc;
    ASSERT_EQ(m68k_has_code(pc + 1), 0) << std::hex << pc + 1;
  }
  EXPECT_EQ(m68k_has_code(LIMIT_TABLE_FIRST_PC - 2), 0);
  EXPECT_EQ(m68k_has_code(end), 0);  // the table's row beyond the count

  // The run loop finds every row in turn and misses after the last.
  m68k_context c{};
  c.pc = LIMIT_TABLE_FIRST_PC;
  testing::internal::CaptureStderr();
  EXPECT_EQ(m68k_run(&c, UINT64_MAX), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(c.pc, end);
  EXPECT_EQ(c.instructions, m68k_dispatch_count);
  EXPECT_EQ(c.cycles, 4u * m68k_dispatch_count);
}

#endif

}  // namespace
