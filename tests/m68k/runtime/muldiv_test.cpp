// Multiply and divide: results, flags and data-dependent cycle costs.
#include "tests/m68k/runtime/fixture.h"

namespace {

using MulDiv = Runtime;

enum class Op { mulu, muls, divu, divs };

struct Row {
  const char* name;
  Op op;
  uint32_t d;        // Dn before
  uint16_t s;        // source word
  uint32_t result;   // Dn after
  uint16_t ccr_out;  // X was set before and must stay
  // The total cycle count the single call is expected to add.
  uint64_t cycles;
};

constexpr uint16_t FAIL = N | V;  // division by zero or overflow

// Worked cases: 0xFFFF * 0xFFFF = 0xFFFE0001 with N from bit 31. 100 / 7 gives quotient 14 and
// remainder 2, packed as 0x0002000E. For DIVS the remainder takes the dividend's sign: -7 / 2
// gives -3 remainder -1, and 7 / -2 gives -3 remainder 1. A failed division leaves Dn unchanged,
// and an overflow found early costs only 10 or 18.
const Row rows[] = {
    {"MULU by 0", Op::mulu, 0xFFFF1234, 0x0000, 0, Z, 38},
    {"MULU by 0xFFFF", Op::mulu, 0x0000FFFF, 0xFFFF, 0xFFFE0001, N, 70},
    {"MULU uses the low word of Dn", Op::mulu, 0x12340003, 0x0005, 15, 0, 42},
    {"MULS by -1", Op::muls, 0x00000005, 0xFFFF, 0xFFFFFFFB, N, 40},
    {"MULS by 0x5555", Op::muls, 0x00000001, 0x5555, 0x5555, 0, 70},
    {"MULS -32768 squared", Op::muls, 0x00008000, 0x8000, 0x40000000, 0, 40},
    {"MULS by 0", Op::muls, 0x7FFF, 0, 0, Z, 38},
    {"DIVU by 0", Op::divu, 0x12345678, 0, 0x12345678, FAIL, 38},
    {"DIVU 0x10000 by 1 overflows", Op::divu, 0x00010000, 1, 0x00010000, FAIL, 10},
    {"DIVU 0 by 1", Op::divu, 0, 1, 0, Z, 136},
    {"DIVU 100 by 7", Op::divu, 100, 7, 0x0002000E, 0, 130},
    {"DIVU quotient with bit 15", Op::divu, 0x00FFFFFF, 0x0100, 0x00FFFFFF, N, 106},
    {"DIVU 0xFFFF0000 by 0xFFFF+ overflow", Op::divu, 0xFFFF0000, 0xFFFF, 0xFFFF0000, FAIL, 10},
    {"DIVU large quotient", Op::divu, 0x7FFF8000, 0x8000, 0x0000FFFF, N, 106},
    {"DIVS by 0", Op::divs, 0x80000000, 0, 0x80000000, FAIL, 38},
    {"DIVS 0x80000000 by -1", Op::divs, 0x80000000, 0xFFFF, 0x80000000, FAIL, 18},
    {"DIVS overflow of a positive dividend", Op::divs, 0x00010000, 1, 0x00010000, FAIL, 16},
    {"DIVS -65536 by 2", Op::divs, 0xFFFF0000, 2, 0x00008000, N, 154},
    {"DIVS 0x10000 by 2: quotient does not fit", Op::divs, 0x00010000, 2, 0x00010000, FAIL, 148},
    {"DIVS -7 by 2", Op::divs, 0xFFFFFFF9, 2, 0xFFFFFFFD, N, 154},
    {"DIVS 7 by -2", Op::divs, 7, 0xFFFE, 0x0001FFFD, N, 150},
    {"DIVS 0 by -5", Op::divs, 0, 0xFFFB, 0, Z, 152},
};

TEST_F(MulDiv, Table) {
  for (const Row& row : rows) {
    SetUp();
    // X, Z and C are all set before each call. The check expects X to survive and Z and C to be
    // replaced by the row's result flags.
    set_ccr(X | Z | C);
    D(2) = row.d;
    switch (row.op) {
      case Op::mulu: m68k_mulu(&ctx, Imm(row.s), 2); break;
      case Op::muls: m68k_muls(&ctx, Imm(row.s), 2); break;
      case Op::divu: m68k_divu(&ctx, Imm(row.s), 2); break;
      case Op::divs: m68k_divs(&ctx, Imm(row.s), 2); break;
    }
    EXPECT_EQ(D(2), row.result) << row.name;
    EXPECT_EQ(ccr(), X | row.ccr_out) << row.name;
    EXPECT_EQ(ctx.cycles, row.cycles) << row.name;
  }
}

TEST_F(MulDiv, KnownDivisionCosts) {
  // A few hand-worked totals: a quotient of 0 from a positive dividend has 15 zero bits.
  D(0) = 1;
  m68k_divs(&ctx, Imm(2), 0);
  // A positive dividend and divisor cost 60, plus 15 zero bits in quotient 0, all doubled: 150.
  EXPECT_EQ(ctx.cycles, 2u * (60 + 15));
  ctx.cycles = 0;
  D(0) = 0xFFFFFFFF;  // -1 / 2
  m68k_divs(&ctx, Imm(2), 0);
  // A negative dividend raises the base to 63.
  EXPECT_EQ(ctx.cycles, 2u * (63 + 15));
  EXPECT_EQ(D(0), 0xFFFF0000u);  // quotient 0, remainder -1
  EXPECT_EQ(ccr(), Z);
  ctx.cycles = 0;
  D(0) = 0x7FFF;  // quotient 0x7FFF: bits 15..1 hold one zero (bit 15)
  m68k_divs(&ctx, Imm(0xFFFF), 0);
  EXPECT_EQ(D(0), 0x00008001u);
  // The dividend 0x7FFF divided by -1 gives -32767 = 0x8001 with remainder 0. The negative divisor
  // sets the base to 61.
  EXPECT_EQ(ctx.cycles, 2u * (61 + 1));
}

TEST_F(MulDiv, MemorySourceReadsOneWord) {
  A(6) = 0x1000;
  flatbus_poke16(0x1000, 0x0003);
  D(0) = 0x10;
  flatbus_log_start();
  // The source (A6)+ reads a single word and advances A6 by 2. 0x10 / 3 gives quotient 5 and
  // remainder 1, so D0 becomes 0x00010005.
  m68k_divu(&ctx, PostInc(6), 0);
  ASSERT_EQ(flatbus_log_count(), 1u);
  EXPECT_EQ(flatbus_log_entry(0).size, 2);
  EXPECT_EQ(A(6), 0x1002u);
  EXPECT_EQ(D(0), 0x00010005u);
}

TEST_F(MulDiv, SignedDivisionOverSampledOperandsMatchesHostArithmetic) {
  const int32_t dividends[] = {0,
                               1,
                               -1,
                               7,
                               -7,
                               32767,
                               -32768,
                               65535,
                               -65536,
                               1000000,
                               -1000000,
                               0x7FFFFFFF,
                               int32_t(0x80000000),
                               0x12345678};
  const int16_t divisors[] = {1, -1, 2, -2, 3, 7, -7, 255, 32767, -32768, 1000};
  for (int32_t a : dividends) {
    for (int16_t b : divisors) {
      SetUp();
      D(1) = uint32_t(a);
      m68k_divs(&ctx, Imm(uint16_t(b)), 1);
      // The quotient is computed in 64 bits so that INT32_MIN / -1 cannot overflow on the host.
      // The test expects DIVS to truncate toward zero and give the remainder the dividend's sign,
      // like C++ division.
      const int64_t q = int64_t(a) / b, r = int64_t(a) % b;
      // A quotient outside the signed 16-bit range must leave D1 unchanged and set exactly N and
      // V.
      if (q >= -32768 && q <= 32767) {
        EXPECT_EQ(D(1), (uint32_t(r) << 16) | (uint32_t(q) & 0xFFFF)) << a << " / " << b;
        EXPECT_EQ(ccr() & V, 0) << a << " / " << b;
      } else {
        EXPECT_EQ(D(1), uint32_t(a)) << a << " / " << b;
        EXPECT_EQ(ccr(), N | V) << a << " / " << b;
      }
    }
  }
}

}  // namespace
