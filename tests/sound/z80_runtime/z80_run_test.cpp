// The Z80's interrupt lines and run loop.
#include <gtest/gtest.h>

#include "tests/sound/z80_runtime/z80_fixture.h"

namespace {

// With SP at 0xE000, the first push lands at 0xDFFE–0xDFFF, and pushed() reads that word low byte
// first.
class Z80RunTest : public Z80Test {
 protected:
  void SetUp() override {
    Z80Test::SetUp();
    z().SP = 0xE000;
  }
  std::uint16_t pushed() const {
    return static_cast<std::uint16_t>(z80_flatbus_memory[0xDFFE] | z80_flatbus_memory[0xDFFF] << 8);
  }
};

TEST_F(Z80RunTest, InterruptAfterEiWaitsForOneInstruction) {
  // 0100 EI, 0101 NOP, 0102 DI; the handler at 0038 starts with a NOP.
  install(0x0100, z80_test_ei);
  install(0x0101, z80_test_nop);
  install(0x0102, z80_test_di);
  install(0x0038, z80_test_nop);
  z().pc = 0x0100;
  z().IM = 1;
  z80_set_irq(&z(), 1);
  EXPECT_EQ(z80_run(&z(), 4), 0);  // EI only
  EXPECT_EQ(z().pc, 0x0101);
  EXPECT_EQ(z().ei_delay, 1);
  EXPECT_EQ(z80_run(&z(), 8), 0);  // the NOP runs, the request waits
  EXPECT_EQ(z().pc, 0x0102);
  EXPECT_EQ(z().irq_request, 1);
  EXPECT_EQ(z80_run(&z(), 9), 0);  // taken before the DI, then the handler's first instruction
  EXPECT_EQ(pushed(), 0x0102);
  EXPECT_EQ(z().pc, 0x0039);
  EXPECT_EQ(z().wz, 0x0038);
  EXPECT_EQ(z().IFF1, 0);
  EXPECT_EQ(z().IFF2, 0);
  EXPECT_EQ(z().irq_request, 0);
  // The total is 8 for EI and NOP, 13 for the IM 1 acknowledge and 4 for the handler's NOP. The
  // run passes target 9 because it finishes whole steps. The acknowledge itself is not counted as
  // an instruction.
  EXPECT_EQ(z().cycles, 8u + 13u + 4u);
  EXPECT_EQ(z().instructions, 3u);
}

TEST_F(Z80RunTest, HaltBurnsTheSliceInFourStateSteps) {
  struct Case {
    std::uint64_t gap;
    std::uint64_t burned;
    std::uint8_t r_before, r_after;
  };
  // A halt burns whole 4-state steps until the target is met, adding 1 to R's low 7 bits per step
  // and keeping bit 7. A gap of 5 needs 2 steps; a gap of 1 still takes one step, wrapping R from
  // 0xFF to 0x80. A gap of 400 is 100 steps, giving 0x80 | 100 = 0xE4.
  const Case cases[] = {
      {5, 8, 0x00, 0x02}, {4, 4, 0x00, 0x01}, {1, 4, 0xFF, 0x80}, {400, 400, 0x80, 0xE4}};
  // The cases share one context, so each gap is measured from the cycle count the previous case
  // left.
  for (const Case& c : cases) {
    z().halted = 1;
    z().pc = 0x0200;
    z().R = c.r_before;
    const std::uint64_t start = z().cycles;
    EXPECT_EQ(z80_run(&z(), start + c.gap), 0);
    EXPECT_EQ(z().cycles - start, c.burned) << c.gap;
    EXPECT_EQ(z().R, c.r_after) << c.gap;
    EXPECT_EQ(z().pc, 0x0200);
    EXPECT_EQ(z().instructions, 0u);
  }
}

TEST_F(Z80RunTest, HaltInstructionStaysAndWaits) {
  install(0x0300, z80_test_halt);
  z().pc = 0x0300;
  EXPECT_EQ(z80_run(&z(), 100), 0);
  // pc stays on the HALT itself, which is why the interrupt tests below expect 0x0301 pushed for a
  // halt at 0x0300.
  EXPECT_EQ(z().pc, 0x0300);
  EXPECT_EQ(z().halted, 1);
  EXPECT_EQ(z().instructions, 1u);
  EXPECT_EQ(z().cycles, 100u);  // 4 for the HALT, then 96 burned
}

TEST_F(Z80RunTest, NmiWhileHaltedReturnsPastTheHalt) {
  install(0x0066, z80_test_retn);
  z().pc = 0x0300;
  z().halted = 1;
  z().IFF1 = z().IFF2 = 1;
  z80_set_nmi(&z(), 1);
  EXPECT_EQ(z().nmi_pending, 1);
  EXPECT_EQ(z80_run(&z(), 1), 0);
  EXPECT_EQ(pushed(), 0x0301);
  EXPECT_EQ(z().halted, 0);
  EXPECT_EQ(z().nmi_pending, 0);
  // The handler's RETN ran at once and restored IFF1 from IFF2.
  EXPECT_EQ(z().pc, 0x0301);
  EXPECT_EQ(z().IFF1, 1);
  // That is 11 for the NMI acknowledge and 14 for RETN.
  EXPECT_EQ(z().cycles, 11u + 14u);
  // The acknowledge adds 1 to R and the prefixed RETN adds 2.
  EXPECT_EQ(z().R, 1 + 2);
}

TEST_F(Z80RunTest, MaskableInterruptWhileHaltedReturnsPastTheHalt) {
  install(0x0038, z80_test_nop);
  z().pc = 0x0300;
  z().halted = 1;
  z().IM = 1;
  z().IFF1 = z().IFF2 = 1;
  z80_set_irq(&z(), 1);
  EXPECT_EQ(z80_run(&z(), 1), 0);
  EXPECT_EQ(pushed(), 0x0301);
  EXPECT_EQ(z().halted, 0);
  EXPECT_EQ(z().pc, 0x0039);
  EXPECT_EQ(z().cycles, 13u + 4u);
}

TEST_F(Z80RunTest, EiDelayNeverBlocksAnNmi) {
  install(0x0100, z80_test_ei);
  install(0x0066, z80_test_nop);
  z().pc = 0x0100;
  EXPECT_EQ(z80_run(&z(), 4), 0);
  EXPECT_EQ(z().ei_delay, 1);
  z80_set_nmi(&z(), 1);
  // At this point ei_delay is 1, yet the NMI is taken at cycle 4 without first running the NOP at
  // 0x0101.
  EXPECT_EQ(z80_run(&z(), 5), 0);  // taken at once, before the instruction after the EI
  EXPECT_EQ(pushed(), 0x0101);
  EXPECT_EQ(z().pc, 0x0067);
  // The NMI clears IFF1 but keeps IFF2, which is 1 from the EI.
  EXPECT_EQ(z().IFF1, 0);
  EXPECT_EQ(z().IFF2, 1);
  EXPECT_EQ(z().ei_delay, 0);
}

TEST_F(Z80RunTest, NmiLineRaisesOnlyOnARisingEdge) {
  z80_set_nmi(&z(), 1);
  z().nmi_pending = 0;
  // The line is already high, so raising it again sets no new pending NMI; only a low-to-high
  // change does.
  z80_set_nmi(&z(), 1);
  EXPECT_EQ(z().nmi_pending, 0);
  z80_set_nmi(&z(), 0);
  EXPECT_EQ(z().nmi_line, 0);
  // Any nonzero level counts as high and is stored as 1.
  z80_set_nmi(&z(), 5);
  EXPECT_EQ(z().nmi_pending, 1);
  EXPECT_EQ(z().nmi_line, 1);
}

TEST_F(Z80RunTest, NmiBeforeMaskableAndTheRequestStays) {
  install(0x0066, z80_test_nop);
  install(0x0067, z80_test_nop);
  z().pc = 0x0100;
  z().IFF1 = z().IFF2 = 1;
  z().IM = 1;
  z80_set_irq(&z(), 1);
  z80_set_nmi(&z(), 1);
  EXPECT_EQ(z80_run(&z(), 1), 0);
  EXPECT_EQ(pushed(), 0x0100);
  EXPECT_EQ(z().pc, 0x0067);
  EXPECT_EQ(z().IFF1, 0);
  EXPECT_EQ(z().IFF2, 1);
  // The maskable request is a level that stays set, ready for when IFF1 is restored.
  EXPECT_EQ(z().irq_request, 1);  // waits: IFF1 is now clear
  // One more step runs the NOP at 0x0067, and the request is still not taken.
  EXPECT_EQ(z80_run(&z(), z().cycles + 1), 0);
  EXPECT_EQ(z().pc, 0x0068);
  EXPECT_EQ(z().irq_request, 1);
}

TEST_F(Z80RunTest, Mode2ReadsTheVectorThroughTheBus) {
  struct Case {
    std::uint8_t i;
    std::uint16_t low, high;  // where the vector's bytes come from
    std::uint16_t vector;
  };
  z80_flatbus_memory[0x12FF] = 0x34;
  z80_flatbus_memory[0x1300] = 0x02;
  z80_flatbus_memory[0x0000] = 0x05;
  z80_flatbus_memory[0xFFFF] = 0xFF;  // as the board's unmapped top address reads
  // The vector is read from I*256 + 0xFF and the address after it. With I 0x12, the bytes at
  // 0x12FF and 0x1300 give 0x0234. With I 0xFF, the high byte's address wraps from 0xFFFF to
  // 0x0000, giving 0x05FF.
  const Case cases[] = {{0x12, 0x12FF, 0x1300, 0x0234}, {0xFF, 0xFFFF, 0x0000, 0x05FF}};
  for (const Case& c : cases) {
    install(c.vector, z80_test_nop);
    z().pc = 0x0100;
    z().SP = 0xE000;
    z().IM = 2;
    z().I = c.i;
    z().IFF1 = z().IFF2 = 1;
    z80_set_irq(&z(), 1);
    const std::uint64_t start = z().cycles;
    EXPECT_EQ(z80_run(&z(), start + 1), 0);
    EXPECT_EQ(z().wz, c.vector);
    EXPECT_EQ(z().pc, c.vector + 1);
    // The mode 2 acknowledge costs 19 and the handler's NOP costs 4, measured from start because
    // cycles accumulate across cases.
    EXPECT_EQ(z().cycles - start, 19u + 4u);
    // This removes the member so one case leaves no code behind for the next.
    clear(c.vector);
  }
}

TEST_F(Z80RunTest, NothingHappensWhenTheTargetIsReached) {
  z().cycles = 50;
  z().pc = 0x0100;
  z80_set_irq(&z(), 1);
  z80_set_nmi(&z(), 1);
  z().IFF1 = 1;
  // A target equal to the current count returns at once: no instruction runs and neither pending
  // interrupt is taken.
  EXPECT_EQ(z80_run(&z(), 50), 0);
  EXPECT_EQ(z().pc, 0x0100);
  EXPECT_EQ(z().nmi_pending, 1);
  EXPECT_EQ(z().irq_request, 1);
  EXPECT_EQ(z().cycles, 50u);
}

TEST_F(Z80RunTest, InterruptTakenBetweenLdirSteps) {
  install(0x0200, z80_test_ldir);
  install(0x0038, z80_test_nop);
  z().pc = 0x0200;
  z().IM = 1;
  z().IFF1 = z().IFF2 = 1;
  z().H = 0x00, z().L = 0x10;  // from ROM 0x0010
  z().D = 0xC1, z().E = 0x00;  // to RAM 0xC100
  // BC is 3, so one step copies a byte, leaves BC at 2 and repeats by keeping pc on the LDIR.
  z().B = 0x00, z().C = 0x03;
  z80_flatbus_memory[0x10] = 0xAB;
  EXPECT_EQ(z80_run(&z(), 21), 0);  // one step, repeating
  EXPECT_EQ(z().pc, 0x0200);
  EXPECT_EQ(z80_flatbus_memory[0xC100], 0xAB);
  z80_set_irq(&z(), 1);
  EXPECT_EQ(z80_run(&z(), 22), 0);
  EXPECT_EQ(pushed(), 0x0200);  // the LDIR resumes after the handler
  // C is still 2: the interrupt came before a second step, and the pushed 0x0200 re-enters the
  // LDIR after the handler.
  EXPECT_EQ(z().C, 2);
  EXPECT_EQ(z().pc, 0x0039);
}

TEST_F(Z80RunTest, MissStopsAtTheAddressAndReportsIt) {
  clear(0x4321);
  z().pc = 0x4321;
  z().cycles = 7;
  z().instructions = 3;
  testing::internal::CaptureStderr();
  // A miss returns -1 and names the pc in four uppercase hex digits. pc, cycles and instructions
  // stay as they were.
  EXPECT_EQ(z80_run(&z(), 100), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Z80: missing translated code at 4321\n");
  EXPECT_EQ(z80_missing_pc(), 0x4321);
  EXPECT_EQ(z().pc, 0x4321);
  EXPECT_EQ(z().cycles, 7u);
  EXPECT_EQ(z().instructions, 3u);
  // 0x8000 also misses without a clear, as the dispatch test shows for the table as built.
  z().pc = 0x8000;
  testing::internal::CaptureStderr();
  EXPECT_EQ(z80_run(&z(), 100), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Z80: missing translated code at 8000\n");
  EXPECT_EQ(z80_missing_pc(), 0x8000);
}

}  // namespace
