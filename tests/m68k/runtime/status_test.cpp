// Stack, status register, condition codes, conditions and DBcc.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Status = Runtime;

// Tries all 32 values of the five low flag bits and checks all 16 conditions in each case.
TEST_F(Status, ConditionTableOverEveryFlagCombination) {
  for (uint32_t f = 0; f < 32; f++) {
    const bool c = f & C, v = f & V, z = f & Z, n = f & N;
    // The expected results are indexed by condition number in the 68000's order: T, F, HI, LS, CC,
    // CS, NE, EQ, VC, VS, PL, MI, GE, LT, GT, LE. For example, with Z and C set (f = 5), HI is
    // false and LS is true.
    const bool expected[16] = {true,   false,  !c && !z,     c || z,     !c, c, !z, z, !v, v, !n, n,
                               n == v, n != v, !z && n == v, z || n != v};
    // 0x2700 keeps supervisor mode and interrupt mask 7 above the flags under test.
    ctx.sr = uint16_t(0x2700 | f);
    for (int cc = 0; cc < 16; cc++) {
      EXPECT_EQ(m68k_test_cond(&ctx, cc), expected[cc] ? 1 : 0) << "cc " << cc << " flags " << f;
      // Only the low four bits of the condition count, so cc + 16 must give the same answer as cc.
      EXPECT_EQ(m68k_test_cond(&ctx, cc + 16), expected[cc] ? 1 : 0) << "cc taken modulo 16";
    }
    // Testing a condition must leave SR unchanged.
    EXPECT_EQ(ctx.sr, 0x2700 | f);
  }
}

TEST_F(Status, Dbcc) {
  struct Row {
    const char* name;
    int cc;
    uint16_t flags;
    uint32_t d_in, d_out;
    int taken;
    uint64_t cycles;
  };
  // Only the low word of the register counts. From 1 it reaches 0 and the branch is taken in 10
  // cycles. From 0 it wraps to 0xFFFF, the upper word is kept, and the loop exits in 14 cycles. A
  // true condition leaves the register untouched and takes 12 cycles.
  const Row rows[] = {
      {"DBF, counter 1: taken", 1, 0, 0xABCD0001, 0xABCD0000, 1, 10},
      {"DBF, counter 0: runs out", 1, 0, 0xABCD0000, 0xABCDFFFF, 0, 14},
      {"DBF, counter 5", 1, 0, 0x00000005, 0x00000004, 1, 10},
      {"DBEQ with Z set: condition true", 7, Z, 0x12345678, 0x12345678, 0, 12},
      {"DBEQ with Z clear", 7, 0, 0x00010000, 0x0001FFFF, 0, 14},
      {"DBT never counts", 0, 0, 0x00000000, 0x00000000, 0, 12},
  };
  for (const Row& row : rows) {
    // Resets the context before each row, since the cycle count is checked as a total.
    SetUp();
    set_ccr(row.flags);
    D(1) = row.d_in;
    EXPECT_EQ(m68k_dbcc(&ctx, 1, row.cc), row.taken) << row.name;
    EXPECT_EQ(D(1), row.d_out) << row.name;
    EXPECT_EQ(ctx.cycles, row.cycles) << row.name;
    EXPECT_EQ(ctx.sr, 0x2700 | row.flags) << row.name;
  }
}

TEST_F(Status, SetSrMasksAndExchangesStacksWhenSChanges) {
  A(7) = 0x1000;          // supervisor stack
  ctx.other_sp = 0x2000;  // user stack
  // 0xFFFF keeps only T, S, the mask and the five flags (0xA71F). S was already set, so A7 stays.
  m68k_set_sr(&ctx, 0xFFFF);
  EXPECT_EQ(ctx.sr, 0xA71F);
  EXPECT_EQ(A(7), 0x1000u);

  // Clearing S exchanges A7 with other_sp.
  m68k_set_sr(&ctx, 0x0700);
  EXPECT_EQ(ctx.sr, 0x0700);
  EXPECT_EQ(A(7), 0x2000u);
  EXPECT_EQ(ctx.other_sp, 0x1000u);

  // Setting S again swaps the stack pointers back.
  m68k_set_sr(&ctx, 0x2700);
  EXPECT_EQ(A(7), 0x1000u);
  EXPECT_EQ(ctx.other_sp, 0x2000u);
}

TEST_F(Status, MoveToAndFromSrAndCcr) {
  flatbus_poke16(0x100, 0x0015);
  A(7) = 0x1000;
  ctx.other_sp = 0x2000;
  // The loaded word 0x0015 has S clear, so the user stack becomes A7.
  m68k_move_to_sr(&ctx, Abs(0x100), 2);
  EXPECT_EQ(ctx.sr, 0x0015);
  EXPECT_EQ(A(7), 0x2000u);

  ctx.sr = 0x2703;
  // Only the low five bits of 0xFFEC (0x0C) replace the flags, and the upper SR bits are kept.
  m68k_move_to_ccr(&ctx, Imm(0xFFEC), 2);
  EXPECT_EQ(ctx.sr, 0x270C);
  m68k_set_ccr(&ctx, 0x1F);
  EXPECT_EQ(ctx.sr, 0x271F);

  D(0) = 0xFFFFFFFF;
  m68k_move_from_sr(&ctx, Dn(0), 2);
  EXPECT_EQ(D(0), 0xFFFF271Fu);
  m68k_move_from_sr(&ctx, Dn(0), 1);
  EXPECT_EQ(D(0), 0xFFFF271Fu);
  D(1) = 0xFFFFFFFF;
  // CCR is read as a word with its upper byte zero.
  m68k_move_from_ccr(&ctx, Dn(1), 2);
  EXPECT_EQ(D(1), 0xFFFF001Fu);
  A(0) = 0x300;
  m68k_move_from_sr(&ctx, PreDec(0), 2);
  EXPECT_EQ(A(0), 0x2FEu);
  EXPECT_EQ(flatbus_peek16(0x2FE), 0x271F);
}

TEST_F(Status, CcrImmediatesTouchOnlyTheFiveFlags) {
  ctx.sr = 0xA71F;
  // The CCR immediates change only the low five bits. ANDI with 0xFB clears Z, giving 0x1F & 0xFB
  // = 0x1A.
  m68k_andi_ccr(&ctx, 0);
  EXPECT_EQ(ctx.sr, 0xA700);
  m68k_ori_ccr(&ctx, 0xFF);
  EXPECT_EQ(ctx.sr, 0xA71F);
  m68k_eori_ccr(&ctx, 0x01);
  EXPECT_EQ(ctx.sr, 0xA71E);
  m68k_andi_ccr(&ctx, 0xFB);
  EXPECT_EQ(ctx.sr, 0xA71A);
}

TEST_F(Status, UserStackPointer) {
  A(7) = 0x1000;
  ctx.other_sp = 0x2000;
  // In supervisor mode the user stack pointer is the inactive one, held in other_sp.
  m68k_set_usp(&ctx, 0x3000);  // supervisor: the inactive pointer
  EXPECT_EQ(ctx.other_sp, 0x3000u);
  EXPECT_EQ(A(7), 0x1000u);
  EXPECT_EQ(m68k_get_usp(&ctx), 0x3000u);

  ctx.sr = 0x0000;
  m68k_set_usp(&ctx, 0x4000);  // user mode: A7 is the user stack pointer
  EXPECT_EQ(A(7), 0x4000u);
  EXPECT_EQ(m68k_get_usp(&ctx), 0x4000u);
}

TEST_F(Status, PushAndPop) {
  A(7) = 0x1000;
  m68k_push32(&ctx, 0xFF123456);
  EXPECT_EQ(A(7), 0xFFCu);
  EXPECT_EQ(flatbus_peek16(0xFFC), 0xFF12);  // high word at the lower address
  // Only the low 16 bits of 0x1ABCD are pushed.
  m68k_push16(&ctx, 0x1ABCD);
  EXPECT_EQ(A(7), 0xFFAu);
  EXPECT_EQ(flatbus_peek16(0xFFA), 0xABCD);
  EXPECT_EQ(m68k_pop16(&ctx), 0xABCD);
  EXPECT_EQ(m68k_pop32(&ctx), 0xFF123456u);  // nothing masked above bit 23
  EXPECT_EQ(A(7), 0x1000u);
}

}  // namespace
