// Interrupt and exception entry, RTE, RTR and STOP.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Exception = Runtime;

TEST_F(Exception, InterruptFromUserModeLevel6) {
  flatbus_poke32(30 * 4, 0x001A8E);
  // With S clear the context starts in user mode, so A7 holds the user stack and other_sp the
  // supervisor stack.
  ctx.sr = 0x0004;
  A(7) = 0x8000;            // user stack
  ctx.other_sp = 0x210000;  // supervisor stack
  ctx.pc = 0x0166C6;
  ctx.irq_pending = 1;
  ctx.irq_level = 6;
  ctx.irq_vector = 30;
  flatbus_irq_bits = 0x40;
  ctx.stopped = 1;

  // Taking level 6 sets S and mask 6 (0x2604) and swaps A7 with other_sp. It pushes a 6-byte frame
  // at 0x210000 - 6, with the old status word first and the PC above it, then jumps through vector
  // 30.
  m68k_take_interrupt(&ctx);

  EXPECT_EQ(ctx.sr, 0x2604);
  EXPECT_EQ(ctx.other_sp, 0x8000u);
  EXPECT_EQ(A(7), 0x210000u - 6);
  EXPECT_EQ(flatbus_peek16(A(7)), 0x0004);
  EXPECT_EQ(flatbus_peek32(A(7) + 2), 0x0166C6u);
  EXPECT_EQ(ctx.pc, 0x001A8Eu);
  EXPECT_EQ(ctx.cycles, 44u);
  EXPECT_EQ(ctx.exceptions, 1u);
  EXPECT_EQ(ctx.instructions, 0u);  // the run loop counts it
  EXPECT_EQ(ctx.stopped, 0);
  // The request bit 0x40 is cleared, and with no other bit left nothing stays pending. The level
  // drops to 0 and the vector goes back to 24.
  EXPECT_EQ(ctx.irq_pending, 0);
  EXPECT_EQ(ctx.irq_level, 0);
  EXPECT_EQ(ctx.irq_vector, 24);
  EXPECT_EQ(flatbus_irq_bits, 0);
}

TEST_F(Exception, InterruptLeavesLowerLevelRequested) {
  flatbus_poke32(30 * 4, 0x2000);
  A(7) = 0x1000;
  ctx.sr = 0x2000 | N;
  ctx.irq_pending = 1;
  ctx.irq_level = 6;
  // Bits 0x40 and 0x20 request levels 6 and 5.
  flatbus_irq_bits = 0x60;
  m68k_take_interrupt(&ctx);
  EXPECT_EQ(ctx.sr, 0x2600 | N);  // stacks are not exchanged: S was set
  EXPECT_EQ(A(7), 0x1000u - 6);
  EXPECT_EQ(ctx.irq_pending, 1);
  // After level 6 is taken, the remaining bit 0x20 leaves level 5 pending with vector 24 + 5 = 29.
  EXPECT_EQ(ctx.irq_level, 5);
  EXPECT_EQ(ctx.irq_vector, 29);
  EXPECT_EQ(flatbus_irq_bits, 0x20);
}

TEST_F(Exception, InterruptLevelZeroRaisesTheMaskToOne) {
  // The level-0 acknowledge uses vector 24, at address 96. The mask becomes 1 rather than 0.
  flatbus_poke32(24 * 4, 0x3000);  // what the acknowledge returns for level 0
  A(7) = 0x1000;
  ctx.irq_pending = 1;
  ctx.irq_level = 0;
  m68k_take_interrupt(&ctx);
  EXPECT_EQ(ctx.sr & 0x0700, 0x0100);
  EXPECT_EQ(ctx.pc, 0x3000u);
}

TEST_F(Exception, DamagedInterruptLevelIsTakenModulo8) {
  flatbus_poke32(26 * 4, 0x4000);
  A(7) = 0x1000;
  ctx.irq_pending = 1;
  // 0xFA & 7 = 2, so the vector is 24 + 2 = 26 at address 104, and the bit 0x04 for level 2 is
  // cleared.
  ctx.irq_level = 0xFA;  // from a damaged state: level 2
  flatbus_irq_bits = 0x04;
  m68k_take_interrupt(&ctx);
  EXPECT_EQ(ctx.sr, 0x2200);
  EXPECT_EQ(ctx.pc, 0x4000u);
  EXPECT_EQ(flatbus_irq_bits, 0);

  ctx.irq_level = 8;  // low bits 0: taken as 1
  m68k_take_interrupt(&ctx);
  EXPECT_EQ(ctx.sr & 0x0700, 0x0100);
}

TEST_F(Exception, RteBackToUserMode) {
  A(7) = 0x1000;  // supervisor stack
  ctx.other_sp = 0x8000;
  flatbus_poke16(0x1000, 0x0000);
  flatbus_poke32(0x1002, 0x00123456);
  // RTE pops status 0x0000 and the PC from the supervisor stack. Because S is now clear, the
  // stacks swap: A7 takes the user 0x8000 and other_sp keeps the popped supervisor pointer 0x1006.
  m68k_rte(&ctx);
  EXPECT_EQ(ctx.pc, 0x00123456u);
  EXPECT_EQ(ctx.sr, 0x0000);
  EXPECT_EQ(A(7), 0x8000u);
  EXPECT_EQ(ctx.other_sp, 0x1006u);
}

TEST_F(Exception, RteMasksTheStatusWord) {
  A(7) = 0x1000;
  flatbus_poke16(0x1000, 0xFFFF);
  flatbus_poke32(0x1002, 0xFF000400);
  m68k_rte(&ctx);
  // The status word 0xFFFF is cut to 0xA71F, the value the robustness test names M68K_SR_VALID. S
  // stays set, so A7 only moves past the 6-byte frame.
  EXPECT_EQ(ctx.sr, 0xA71F);
  EXPECT_EQ(ctx.pc, 0xFF000400u);  // nothing masked
  EXPECT_EQ(A(7), 0x1006u);
}

TEST_F(Exception, InterruptThenRteRestoresEverything) {
  flatbus_poke32(27 * 4, 0x5000);
  ctx.sr = 0x0013;
  A(7) = 0x7000;
  ctx.other_sp = 0x9000;
  ctx.pc = 0x1234;
  ctx.irq_level = 3;
  ctx.irq_pending = 1;
  // The interrupt from user mode swaps to the supervisor stack and pushes a frame. RTE pops that
  // frame and swaps back, so every value returns to its starting state.
  m68k_take_interrupt(&ctx);
  m68k_rte(&ctx);
  EXPECT_EQ(ctx.sr, 0x0013);
  EXPECT_EQ(ctx.pc, 0x1234u);
  EXPECT_EQ(A(7), 0x7000u);
  EXPECT_EQ(ctx.other_sp, 0x9000u);
}

TEST_F(Exception, TrapAndException) {
  flatbus_poke32((32 + 5) * 4, 0x6000);
  ctx.sr = 0x8315;  // trace set, user mode, mask 3
  A(7) = 0x7000;
  ctx.other_sp = 0x9000;
  ctx.pc = 0x2222;
  ctx.stopped = 1;
  // 0x15 & 15 = 5 selects vector 32 + 5 at address 148. The new status sets S, clears trace and
  // keeps mask 3, while the stacked word keeps the old 0x8315. The trap costs 34 cycles.
  m68k_trap(&ctx, 0x15);  // n taken modulo 16
  EXPECT_EQ(ctx.sr, 0x2315);
  EXPECT_EQ(A(7), 0x9000u - 6);
  EXPECT_EQ(ctx.other_sp, 0x7000u);
  EXPECT_EQ(flatbus_peek16(A(7)), 0x8315);
  EXPECT_EQ(flatbus_peek32(A(7) + 2), 0x2222u);
  EXPECT_EQ(ctx.pc, 0x6000u);
  EXPECT_EQ(ctx.cycles, 34u);
  EXPECT_EQ(ctx.exceptions, 1u);
  EXPECT_EQ(ctx.stopped, 0);

  flatbus_poke32(4 * 4, 0x6100);
  // S is now set, so vector 4 needs no stack swap and its frame lands 6 bytes below the trap's.
  m68k_exception(&ctx, 4);
  EXPECT_EQ(ctx.pc, 0x6100u);
  EXPECT_EQ(A(7), 0x9000u - 12);
  EXPECT_EQ(ctx.exceptions, 2u);
}

TEST_F(Exception, RtrChangesOnlyTheConditionCodes) {
  A(7) = 0x1000;
  ctx.other_sp = 0x5000;
  flatbus_poke16(0x1000, 0x00FF);
  flatbus_poke32(0x1002, 0x3000);
  // From the popped word 0x00FF only the five condition bits 0x1F reach sr. The upper byte 0x27
  // set by the fixture stays, and the stacks are not swapped.
  m68k_rtr(&ctx);
  EXPECT_EQ(ctx.sr, 0x271F);
  EXPECT_EQ(ctx.pc, 0x3000u);
  EXPECT_EQ(A(7), 0x1006u);
  EXPECT_EQ(ctx.other_sp, 0x5000u);
}

TEST_F(Exception, Stop) {
  A(7) = 0x1000;
  ctx.other_sp = 0x5000;
  // STOP loads the operand cut to 0xA71F and sets the stopped flag.
  m68k_stop(&ctx, 0xFFFF);
  EXPECT_EQ(ctx.sr, 0xA71F);
  EXPECT_EQ(ctx.stopped, 1);
  // Loading 0x0000 clears S, which swaps the stacks: 0x5000 becomes A7 and 0x1000 moves to
  // other_sp.
  m68k_stop(&ctx, 0x0000);
  EXPECT_EQ(A(7), 0x5000u);
  EXPECT_EQ(ctx.other_sp, 0x1000u);
}

}  // namespace
