// Behaviour that depends on the process-wide index, ring and miss count. Each test here runs
// in a process of its own (see tests/CMakeLists.txt), so it starts from a fresh process.
#include <gtest/gtest.h>

#include <string>

#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/board/bus/test_machine.h"
#include "tests/m68k/dispatch/stderr_capture.h"
#include "tests/m68k/dispatch/test_table.h"

namespace {

std::string registers_line(const m68k_context* c) {
  char line[256];
  std::snprintf(
      line, sizeof line,
      "registers: D0=%08X D1=%08X D2=%08X D3=%08X A0=%08X A1=%08X A2=%08X A3=%08X A4=%08X A5=%08X "
      "A6=%08X A7=%08X\n",
      c->regs[0], c->regs[1], c->regs[2], c->regs[3], c->regs[8], c->regs[9], c->regs[10],
      c->regs[11], c->regs[12], c->regs[13], c->regs[14], c->regs[15]);
  return line;
}

TEST(FreshProcess, HasCodeBuildsTheIndex) {
  EXPECT_EQ(m68k_has_code(0x000400), 1);
  EXPECT_EQ(m68k_has_code(0x000000), 0);
  test_machine tm;
  m68k_context* c = &tm->m68k;
  c->pc = 0x000402;
  EXPECT_EQ(m68k_dispatch(c, c->pc), 0x000404u);  // dispatch may now be used
}

TEST(FreshProcess, ReportText) {
  test_machine tm;
  m68k_context* c = &tm->m68k;
  for (int r = 0; r < 16; r++) c->regs[r] = 0x11111111u * uint32_t(r & 7) + uint32_t(r);
  char err[128] = "";
  ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;

  // Three members, then the miss: the ring has four PCs, the other twenty slots print zeros.
  c->pc = 0x000400;
  stderr_capture capture;
  EXPECT_EQ(m68k_run(c, 1000), -1);
  std::string text = capture.finish();
  std::string expected =
      "missing translated code at 000406 (after 3 instructions)\n"
      "last PCs: 000406 000404 000402 000400";
  for (int k = 0; k < 20; k++) expected += " 000000";
  expected += "\n" + registers_line(c);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(registers_line(c),
            "registers: D0=00000000 D1=11111112 D2=22222224 D3=33333336 A0=00000008 A1=1111111A "
            "A2=2222222C A3=3333333E A4=44444450 A5=55555562 A6=66666674 A7=77777786\n");

  // An interrupt taken in the iteration before a miss: both the interrupted PC and the
  // handler's first PC are in the ring.
  tm.set_rom_long(31 * 4, 0x000800);
  c->regs[15] = 0x20FFF0;
  c->pc = LOOP_PC;
  c->instructions = 100;
  c->irq_pending = 1;
  c->irq_level = 7;
  tm->irq_bits = 0x80;
  stderr_capture second;
  EXPECT_EQ(m68k_run(c, c->cycles + 1000), -1);
  text = second.finish();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "missing translated code at 000800 (after 101 instructions)\n");
  EXPECT_NE(text.find("last PCs: 000800 000500 000406 000404 000402 000400 000000"),
            std::string::npos)
      << text;
}

TEST(FreshProcess, ReportHandlesPcsAbove24Bits) {
  test_machine tm;
  m68k_context* c = &tm->m68k;
  char err[128] = "";
  ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
  c->pc = 0x000600;  // returns 0xFFFFFFFF
  stderr_capture capture;
  EXPECT_EQ(m68k_run(c, 1000), -1);
  std::string text = capture.finish();
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "missing translated code at FFFFFFFF (after 1 instructions)\n");
  EXPECT_NE(text.find("last PCs: FFFFFFFF 000600 000000"), std::string::npos) << text;
}

TEST(FreshProcess, ThirtyThirdMissPrintsNothing) {
  test_machine tm;
  m68k_context* c = &tm->m68k;
  char err[128] = "";
  ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
  for (int i = 1; i <= 32; i++) {
    c->pc = 0x000404;
    stderr_capture capture;
    EXPECT_EQ(m68k_run(c, c->cycles + 1000), -1);
    std::string text = capture.finish();
    EXPECT_EQ(text.rfind("missing translated code at 000406 (after ", 0), 0u) << i;
  }
  EXPECT_EQ(m68k_miss_count(), 32u);

  c->pc = 0x000402;
  stderr_capture capture;
  EXPECT_EQ(m68k_run(c, c->cycles + 1000), -1);
  EXPECT_EQ(capture.finish(), "");
  EXPECT_EQ(m68k_miss_count(), 33u);
  EXPECT_EQ(m68k_missing_pc(), 0x000406u);

  c->pc = 0x000700;  // no member
  stderr_capture later;
  EXPECT_EQ(m68k_run(c, c->cycles + 1000), -1);
  EXPECT_EQ(later.finish(), "");
  EXPECT_EQ(m68k_missing_pc(), 0x000700u);
  EXPECT_EQ(m68k_miss_count(), 34u);
}

}  // namespace
