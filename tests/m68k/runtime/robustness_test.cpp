// Damaged arguments (undefined modes, register fields out of range, odd sizes, kinds and
// conditions past their tables) must stay inside the context and the 24-bit memory: every
// operation is called with them, and the sanitizer build checks that nothing undefined happens.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Robustness = Runtime;

// Every mode 0-9 and a few undefined ones, each with a register field beyond 7, an index
// register field at its largest and a negative displacement.
std::vector<m68k_operand> damaged_operands() {
  std::vector<m68k_operand> ops;
  for (uint64_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 77, 255}) {
    for (uint64_t reg : {0x0Full, 0xFFull}) {
      // The mode sits in the low byte and the register field from bit 8, as operand_test's 0x09 <<
      // 8 shows. The higher fields are filled with ones up to bit 39, and the top half is
      // 0x80000001, which has its sign bit set.
      const uint64_t ea = mode | reg << 8 | 0xFull << 16 | 1ull << 20 | 0x7FFFFull << 21 |
                          uint64_t(0x80000001u) << 32;
      // The extension word is also at its largest, 0xFFFFFFFF.
      ops.push_back(m68k_operand{ea, 0xFFFFFFFF});
    }
  }
  return ops;
}

TEST_F(Robustness, EveryOperationAcceptsDamagedArguments) {
  // Every register starts as 0xFFFFFFFF, so any address built from a base or index register is as
  // large as it can be.
  for (uint32_t& r : ctx.regs) r = 0xFFFFFFFF;
  // The sizes include 0, 3, a negative value and one far too large. The register numbers run past
  // 7 and 15.
  const int sizes[] = {0, 1, 2, 3, 4, -1, 1000};
  const int numbers[] = {-1, 8, 15, 16, 1000};
  const std::vector<m68k_operand> ops = damaged_operands();
  for (const m68k_operand& a : ops) {
    // The destination is the first operand, the source itself and the last operand in turn, so
    // overlapping source and destination are also exercised.
    for (const m68k_operand& b : {ops.front(), a, ops.back()}) {
      for (int size : sizes) {
        for (int n : numbers) {
          m68k_move(&ctx, a, b, size);
          m68k_movea(&ctx, a, n, size);
          m68k_add(&ctx, a, b, size, n & 1);
          m68k_sub(&ctx, a, b, size, n & 1);
          m68k_addi(&ctx, 0xFFFFFFFF, b, size);
          m68k_subi(&ctx, 0xFFFFFFFF, b, size);
          m68k_addq(&ctx, 8, b, size);
          m68k_subq(&ctx, 8, b, size);
          m68k_addx_reg(&ctx, a, n, size);
          m68k_subx_reg(&ctx, a, n, size);
          m68k_adda(&ctx, a, n, size);
          m68k_suba(&ctx, a, n, size);
          m68k_cmp(&ctx, a, b, size);
          m68k_cmpi(&ctx, 0x80000000, b, size);
          m68k_cmpa(&ctx, a, n, size);
          m68k_and(&ctx, a, b, size);
          m68k_or(&ctx, a, b, size);
          m68k_eor(&ctx, a, b, size);
          m68k_andi(&ctx, 0x12345678, b, size);
          m68k_ori(&ctx, 0x12345678, b, size);
          m68k_eori(&ctx, 0x12345678, b, size);
          m68k_not(&ctx, b, size);
          m68k_clr(&ctx, b, size);
          m68k_tst(&ctx, b, size);
          m68k_neg(&ctx, b, size);
          m68k_negx(&ctx, b, size);
          m68k_swap(&ctx, n);
          m68k_ext(&ctx, n, size);
          m68k_mulu(&ctx, a, n);
          m68k_muls(&ctx, a, n);
          m68k_divu(&ctx, a, n);
          m68k_divs(&ctx, a, n);
          m68k_shift(&ctx, n, uint32_t(n), b, size);
          m68k_bitop(&ctx, n, uint32_t(n), b);
          m68k_movem_store(&ctx, 0xFFFFFFFF, b, size);
          m68k_movem_load(&ctx, 0xFFFFFFFF, a, size);
          m68k_lea(&ctx, a, n);
          m68k_pea(&ctx, a);
          m68k_exg(&ctx, n, -n);
          m68k_movep(&ctx, n, INT32_MIN, n, size, n & 1);
          m68k_abcd(&ctx, a, b);
          m68k_sbcd(&ctx, a, b);
          m68k_nbcd(&ctx, b);
          m68k_link(&ctx, n, INT32_MIN);
          m68k_unlk(&ctx, n);
          m68k_move_to_sr(&ctx, a, size);
          m68k_move_to_ccr(&ctx, a, size);
          m68k_move_from_sr(&ctx, b, size);
          m68k_move_from_ccr(&ctx, b, size);
          // Whatever the arguments, both condition helpers must return 0 or 1.
          EXPECT_EQ(m68k_dbcc(&ctx, n, n) <= 1, true);
          EXPECT_EQ(m68k_test_cond(&ctx, n) <= 1, true);
          // After each call the status register must hold no bit outside M68K_SR_VALID.
          EXPECT_EQ(ctx.sr & ~M68K_SR_VALID, 0);
        }
      }
    }
  }
}

TEST_F(Robustness, ExceptionsWithDamagedNumbers) {
  for (uint8_t level : {0, 7, 8, 200, 255}) {
    ctx.irq_level = level;
    m68k_take_interrupt(&ctx);
    // Each damaged level, taken modulo 8, must leave a nonzero interrupt mask.
    EXPECT_NE(ctx.sr & M68K_SR_MASK, 0);
  }
  m68k_exception(&ctx, 0xFFFFFFFF);
  m68k_trap(&ctx, 0xFFFFFFFF);
  m68k_stop(&ctx, 0xFFFFFFFF);
  // STOP with every bit set must leave exactly the valid bits in sr.
  EXPECT_EQ(ctx.sr, M68K_SR_VALID);
  m68k_rte(&ctx);
  m68k_rtr(&ctx);
  EXPECT_EQ(ctx.sr & ~M68K_SR_VALID, 0);
}

}  // namespace
