// The arithmetic, flag, cost and control rules of the member helpers, decoded from bytes and
// run through the runner on the flat bus.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/sound/z80_conformance/vectors.h"
#include "tools/z80_translator/runner.h"

namespace {

struct regs {
  // SP starts at 0xE000. In `out`, wz = -1 expects the latch unchanged. load ignores `in.wz`.
  int A = 0, F = 0, BC = 0, DE = 0, HL = 0, SP = 0xE000, wz = -1, R = 0;
};

struct op_case {
  const char* name;
  std::vector<std::uint8_t> bytes;
  std::uint16_t pc;
  regs in, out;  // out.wz = -1: the latch keeps its value
  // T-states counted from zero, since load clears the cycle counter.
  unsigned cycles;
  std::uint32_t next;
};

void load(z80_context* z, const regs& r) {
  // Everything is zeroed, including cycles, IX and IY. Expected cycle counts are therefore the
  // instruction's own cost, and the (IX+d) and (IY+d) cases address from 0.
  std::memset(z, 0, sizeof *z);
  z->A = static_cast<std::uint8_t>(r.A);
  z->F = static_cast<std::uint8_t>(r.F);
  z->B = static_cast<std::uint8_t>(r.BC >> 8), z->C = static_cast<std::uint8_t>(r.BC);
  z->D = static_cast<std::uint8_t>(r.DE >> 8), z->E = static_cast<std::uint8_t>(r.DE);
  z->H = static_cast<std::uint8_t>(r.HL >> 8), z->L = static_cast<std::uint8_t>(r.HL);
  z->SP = static_cast<std::uint16_t>(r.SP);
  // A fixed sentinel in the latch, so check can tell whether the instruction wrote it.
  z->wz = 0x5A5A;
  z->R = static_cast<std::uint8_t>(r.R);
}

std::uint32_t run(z80_context* z, const std::vector<std::uint8_t>& bytes, std::uint16_t pc) {
  // The decoder reads 4 bytes, so shorter instructions are padded with zeros.
  std::uint8_t code[4] = {};
  std::memcpy(code, bytes.data(), bytes.size());
  xlat_z80_plan plan;
  char why[160];
  EXPECT_EQ(xlat_z80_decode(code, pc, &plan, why, sizeof why), 1) << why;
  // The case's bytes must be exactly one instruction.
  EXPECT_EQ(plan.length, bytes.size());
  return xlat_z80_run_plan(z, plan);
}

void check(const op_case& c) {
  SCOPED_TRACE(c.name);
  z80_build_flag_tables();
  z80_context z;
  load(&z, c.in);
  const std::uint32_t next = run(&z, c.bytes, c.pc);
  EXPECT_EQ(z.A, c.out.A);
  EXPECT_EQ(z.F, c.out.F);
  EXPECT_EQ(z.B << 8 | z.C, c.out.BC);
  EXPECT_EQ(z.D << 8 | z.E, c.out.DE);
  EXPECT_EQ(z.H << 8 | z.L, c.out.HL);
  EXPECT_EQ(z.SP, c.out.SP);
  // wz = -1 expects the sentinel from load.
  EXPECT_EQ(z.wz, c.out.wz < 0 ? 0x5A5A : c.out.wz);
  EXPECT_EQ(z.cycles, c.cycles);
  EXPECT_EQ(next, c.next);
}

TEST(Z80Ops, ArithmeticAndFlagRules) {
  const op_case cases[] = {
      {"ADD A,B 7F+01",
       {0x80},
       0x100,
       {.A = 0x7F, .BC = 0x0100},
       {.A = 0x80, .F = 0x94, .BC = 0x0100},
       4,
       0x101},
      {"SUB B 00-01",
       {0x90},
       0x100,
       {.A = 0x00, .BC = 0x0100},
       {.A = 0xFF, .F = 0xBB, .BC = 0x0100},
       4,
       0x101},
      {"CP 28 with A 28", {0xFE, 0x28}, 0x100, {.A = 0x28}, {.A = 0x28, .F = 0x6A}, 7, 0x102},
      {"CP A", {0xBF}, 0x100, {.A = 0x28, .F = 0x01}, {.A = 0x28, .F = 0x6A}, 4, 0x101},
      {"NEG 80", {0xED, 0x44}, 0x100, {.A = 0x80}, {.A = 0x80, .F = 0x87, .R = 2}, 8, 0x102},
      {"NEG 00", {0xED, 0x44}, 0x100, {.A = 0x00}, {.A = 0x00, .F = 0x42}, 8, 0x102},
      {"DAA after 15+27", {0x27}, 0x100, {.A = 0x3C}, {.A = 0x42, .F = 0x14}, 4, 0x101},
      {"INC A of FF, C set",
       {0x3C},
       0x100,
       {.A = 0xFF, .F = 0x01},
       {.A = 0x00, .F = 0x51},
       4,
       0x101},
      {"DEC A of 00, C set",
       {0x3D},
       0x100,
       {.A = 0x00, .F = 0x01},
       {.A = 0xFF, .F = 0xBB},
       4,
       0x101},
      {"BIT 7,A of 80, C set",
       {0xCB, 0x7F},
       0x100,
       {.A = 0x80, .F = 0x01},
       {.A = 0x80, .F = 0x91},
       8,
       0x102},
      {"BIT 0,A of 28", {0xCB, 0x47}, 0x100, {.A = 0x28}, {.A = 0x28, .F = 0x7C}, 8, 0x102},
      {"ADD HL,DE 8000+8000",
       {0x19},
       0x100,
       {.F = 0x40, .DE = 0x8000, .HL = 0x8000},
       {.F = 0x41, .DE = 0x8000, .HL = 0x0000, .wz = 0x8001},
       11,
       0x101},
      {"SBC HL,DE equal",
       {0xED, 0x52},
       0x100,
       {.DE = 0x1234, .HL = 0x1234},
       {.F = 0x42, .DE = 0x1234, .HL = 0x0000, .wz = 0x1235},
       15,
       0x102},
      // A borrow out of bit 15 must give the full flag set, not the truncated division's.
      {"SBC HL,DE 0-1",
       {0xED, 0x52},
       0x100,
       {.DE = 0x0001, .HL = 0x0000},
       {.F = 0xBB, .DE = 0x0001, .HL = 0xFFFF, .wz = 0x0001},
       15,
       0x102},
      {"SBC HL,BC 0-FFFF-1",
       {0xED, 0x42},
       0x100,
       {.F = 0x01, .BC = 0xFFFF, .HL = 0x0000},
       {.F = 0x53, .BC = 0xFFFF, .HL = 0x0000, .wz = 0x0001},
       15,
       0x102},
      {"ADC HL,DE FFFF+0+1",
       {0xED, 0x5A},
       0x100,
       {.F = 0x01, .DE = 0x0000, .HL = 0xFFFF},
       {.F = 0x51, .DE = 0x0000, .HL = 0x0000, .wz = 0x0000},
       15,
       0x102},
      {"ADC HL,HL 4000+4000",
       {0xED, 0x6A},
       0x100,
       {.HL = 0x4000},
       {.F = 0x84, .HL = 0x8000, .wz = 0x4001},
       15,
       0x102},
      {"SCF", {0x37}, 0x100, {.A = 0x28, .F = 0xD2}, {.A = 0x28, .F = 0xE9}, 4, 0x101},
      {"CCF", {0x3F}, 0x100, {.A = 0x00, .F = 0x01}, {.A = 0x00, .F = 0x10}, 4, 0x101},
      {"CPL", {0x2F}, 0x100, {.A = 0x0F, .F = 0x01}, {.A = 0xF0, .F = 0x33}, 4, 0x101},
      {"RLA", {0x17}, 0x100, {.A = 0x80, .F = 0xC4}, {.A = 0x00, .F = 0xC5}, 4, 0x101},
      {"SRA B", {0xCB, 0x28}, 0x100, {.BC = 0x8100}, {.F = 0x85, .BC = 0xC000}, 8, 0x102},
      {"AND 0F", {0xE6, 0x0F}, 0x100, {.A = 0xF3}, {.A = 0x03, .F = 0x14}, 7, 0x102},
      {"XOR A", {0xAF}, 0x100, {.A = 0x77, .F = 0xFF}, {.A = 0x00, .F = 0x44}, 4, 0x101},
  };
  for (const op_case& c : cases) check(c);
}

TEST(Z80Ops, CostsPathsAndLatch) {
  const op_case cases[] = {
      {"JR NZ to the next instruction, taken", {0x20, 0x00}, 0x100, {}, {.wz = 0x102}, 12, 0x102},
      {"JR NZ to the next instruction, not taken",
       {0x20, 0x00},
       0x100,
       {.F = 0x40},
       {.F = 0x40},
       7,
       0x102},
      {"JP NZ not taken", {0xC2, 0x34, 0x12}, 0x100, {.F = 0x40}, {.F = 0x40}, 10, 0x103},
      {"JP PE taken",
       {0xEA, 0x34, 0x12},
       0x100,
       {.F = 0x04},
       {.F = 0x04, .wz = 0x1234},
       10,
       0x1234},
      {"CALL 1234 from 009D",
       {0xCD, 0x34, 0x12},
       0x009D,
       {.SP = 0xE000},
       {.SP = 0xDFFE, .wz = 0x1234},
       17,
       0x1234},
      {"CALL M not taken", {0xFC, 0x34, 0x12}, 0x100, {}, {}, 10, 0x103},
      {"RET NC taken", {0xD0}, 0x100, {.SP = 0xC010}, {.SP = 0xC012, .wz = 0x4321}, 11, 0x4321},
      {"RET C not taken", {0xD8}, 0x100, {.SP = 0xC010}, {.SP = 0xC010}, 5, 0x101},
      {"RST 38", {0xFF}, 0x100, {.SP = 0xE000}, {.SP = 0xDFFE, .wz = 0x38}, 11, 0x38},
      {"DJNZ with B 1", {0x10, 0xFE}, 0x100, {.BC = 0x0100}, {.BC = 0x0000}, 8, 0x102},
      {"DJNZ with B 0",
       {0x10, 0xFE},
       0x100,
       {.BC = 0x0000},
       {.BC = 0xFF00, .wz = 0x100},
       13,
       0x100},
      {"LDIR with BC 1",
       {0xED, 0xB0},
       0x200,
       {.A = 0x00, .BC = 0x0001, .DE = 0xC100, .HL = 0xC000},
       {.F = 0x20, .BC = 0x0000, .DE = 0xC101, .HL = 0xC001},
       16,
       0x202},
      {"LDIR with BC 0 repeats",
       {0xED, 0xB0},
       0x200,
       {.A = 0x00, .BC = 0x0000, .DE = 0xC100, .HL = 0xC000},
       {.F = 0x24, .BC = 0xFFFF, .DE = 0xC101, .HL = 0xC001, .wz = 0x201},
       21,
       0x200},
      {"HALT", {0x76}, 0x300, {}, {}, 4, 0x300},
      {"LD HL,(nn)", {0x2A, 0x10, 0xC0}, 0x100, {}, {.HL = 0x4321, .wz = 0xC011}, 16, 0x103},
      {"LD DE,(nn), ED form",
       {0xED, 0x5B, 0x10, 0xC0},
       0x100,
       {},
       {.DE = 0x4321, .wz = 0xC011},
       20,
       0x104},
      {"EX (SP),HL",
       {0xE3},
       0x100,
       {.HL = 0x1111, .SP = 0xC010},
       {.HL = 0x4321, .SP = 0xC010, .wz = 0x4321},
       19,
       0x101},
      {"LD A,(nn) leaves the latch", {0x3A, 0x10, 0xC0}, 0x100, {}, {.A = 0x21}, 13, 0x103},
      {"JP (HL)", {0xE9}, 0x100, {.HL = 0x2345}, {.HL = 0x2345}, 4, 0x2345},
  };
  for (const op_case& c : cases) {
    // Each case starts from fresh memory with 0x12 at 0xC000 and 0x4321 stored little-endian at
    // 0xC010, for the loads, LDIR, RET and EX (SP),HL cases.
    z80_flatbus_reset();
    z80_flatbus_memory[0xC000] = 0x12;
    z80_flatbus_memory[0xC010] = 0x21;
    z80_flatbus_memory[0xC011] = 0x43;
    check(c);
  }
  // The CALL's return address, low byte first.
  z80_flatbus_reset();
  z80_context z;
  load(&z, {.SP = 0xE000});
  run(&z, {0xCD, 0x34, 0x12}, 0x009D);
  // 0x009D + 3 = 0x00A0, low byte at the lower address.
  EXPECT_EQ(z80_flatbus_memory[0xDFFE], 0xA0);
  EXPECT_EQ(z80_flatbus_memory[0xDFFF], 0x00);
}

// LDIR with BC = 0 on entry makes 65,536 transfers, one execution each: 65,535 that repeat at
// 21 T-states and a last one at 16. Copying from HL to HL + 1 spreads the first byte over the
// whole memory only when every transfer runs.
TEST(Z80Ops, LdirWithBcZeroRunsAllTransfers) {
  z80_build_flag_tables();
  // A varied pattern: only a complete run of transfers makes every byte equal to the one at
  // 0x4000.
  for (int i = 0; i < 0x10000; i++) z80_flatbus_memory[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // The write log is cleared before the run and again afterwards, so its 65,536 entries do not
  // reach later tests.
  z80_flatbus_writes.clear();
  const std::uint8_t first = z80_flatbus_memory[0x4000];
  z80_context z;
  load(&z, {.BC = 0x0000, .DE = 0x4001, .HL = 0x4000});
  std::uint8_t code[4] = {0xED, 0xB0};
  xlat_z80_plan plan;
  char why[160];
  ASSERT_EQ(xlat_z80_decode(code, 0x0200, &plan, why, sizeof why), 1) << why;
  std::uint32_t executions = 0, next;
  do {
    next = xlat_z80_run_plan(&z, plan);
    executions++;
  } while (next == 0x0200 && executions <= 0x10000);
  EXPECT_EQ(executions, 0x10000u);
  EXPECT_EQ(next, 0x0202u);
  // 65,535 repeating executions at 21 plus a final one at 16: 1,376,251 T-states.
  EXPECT_EQ(z.cycles, 65535u * 21 + 16);
  EXPECT_EQ(z.B << 8 | z.C, 0x0000);
  // After 65,536 increments, HL and DE have wrapped back to their start values.
  EXPECT_EQ(z.H << 8 | z.L, 0x4000);
  EXPECT_EQ(z.D << 8 | z.E, 0x4001);
  EXPECT_EQ(z.F & 0x04, 0);  // P/V: BC reached 0
  EXPECT_EQ(std::count(z80_flatbus_memory, z80_flatbus_memory + 0x10000, first), 0x10000);
  z80_flatbus_writes.clear();
}

// Where the conformance vectors are compared with a field left out, the rules of this system
// are pinned here: SCF and CCF take bits 5 and 3 from A alone, the listed loads, (IX+d) forms and
// OUT leave the latch alone, and pushes write the low byte first.
TEST(Z80Ops, RulesTheVectorsLeaveOut) {
  const op_case cases[] = {
      {"SCF with bits 5 and 3 set in F only",
       {0x37},
       0x100,
       {.A = 0x00, .F = 0x28},
       {.F = 0x01},
       4,
       0x101},
      {"CCF with bits 5 and 3 set in F only",
       {0x3F},
       0x100,
       {.A = 0x00, .F = 0x29},
       {.F = 0x10},
       4,
       0x101},
      {"SCF with bits 5 and 3 set in A only",
       {0x37},
       0x100,
       {.A = 0x28},
       {.A = 0x28, .F = 0x29},
       4,
       0x101},
      {"LD (nn),A leaves the latch",
       {0x32, 0x10, 0xC0},
       0x100,
       {.A = 0x77},
       {.A = 0x77},
       13,
       0x103},
      {"LD A,(BC) leaves the latch",
       {0x0A},
       0x100,
       {.BC = 0xC010},
       {.A = 0x21, .BC = 0xC010},
       7,
       0x101},
      {"LD (DE),A leaves the latch",
       {0x12},
       0x100,
       {.A = 0x05, .DE = 0xC020},
       {.A = 0x05, .DE = 0xC020},
       7,
       0x101},
      {"LD A,(IX+d) leaves the latch", {0xDD, 0x7E, 0x10}, 0x100, {}, {.A = 0x12}, 19, 0x103},
      {"LD (IY+d),n leaves the latch", {0xFD, 0x36, 0x05, 0x99}, 0x100, {}, {}, 19, 0x104},
      {"CP (IX+d) leaves the latch",
       {0xDD, 0xBE, 0x10},
       0x100,
       {.A = 0x12},
       {.A = 0x12, .F = 0x42},
       19,
       0x103},
      {"INC (IX+d) leaves the latch", {0xDD, 0x34, 0x10}, 0x100, {}, {.F = 0x00}, 23, 0x103},
      {"SET 0,(IX+d) leaves the latch", {0xDD, 0xCB, 0x10, 0xC6}, 0x100, {}, {}, 23, 0x104},
      {"OUT (n),A leaves the latch", {0xD3, 0x10}, 0x100, {.A = 0x01}, {.A = 0x01}, 11, 0x102},
  };
  for (const op_case& c : cases) {
    z80_flatbus_reset();
    // (IX+0x10) with IX = 0 reads 0x12 here. LD (nn) and LD A,(BC) read 0x21 at 0xC010.
    z80_flatbus_memory[0x0010] = 0x12;  // IX = 0 in these cases
    z80_flatbus_memory[0xC010] = 0x21;
    check(c);
  }

  struct order_case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint16_t> writes;
  };
  // Addresses are listed in write order: each push writes SP - 2, the low byte, before SP - 1. EX
  // (SP),HL and the LD (nn) stores also write the lower address first.
  const order_case orders[] = {
      {"PUSH BC", {0xC5}, {0xDFFE, 0xDFFF}},
      {"PUSH IX", {0xDD, 0xE5}, {0xDFFE, 0xDFFF}},
      {"CALL", {0xCD, 0x34, 0x12}, {0xDFFE, 0xDFFF}},
      {"RST 08", {0xCF}, {0xDFFE, 0xDFFF}},
      {"EX (SP),HL", {0xE3}, {0xE000, 0xE001}},
      {"LD (nn),HL", {0x22, 0x00, 0xC0}, {0xC000, 0xC001}},
      {"LD (nn),DE, ED form", {0xED, 0x53, 0x00, 0xC0}, {0xC000, 0xC001}},
  };
  for (const order_case& c : orders) {
    SCOPED_TRACE(c.name);
    z80_flatbus_reset();
    z80_context z;
    load(&z, {.SP = 0xE000});
    run(&z, c.bytes, 0x100);
    EXPECT_EQ(z80_flatbus_writes, c.writes);
  }
}

TEST(Z80Ops, RefreshCounterKeepsBit7) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint8_t before, after;
  };
  // R advances once per opcode fetch, prefixes included, and only its low 7 bits wrap. For
  // example, 7F advanced twice becomes 01, and FF advanced once keeps bit 7 and becomes 80. FD CB
  // d op counts two fetches (7E to 00), and LDIR with BC = 2 counts two for one execution.
  const Case cases[] = {{{0xCB, 0x47}, 0x7F, 0x01},
                        {{0x00}, 0xFF, 0x80},
                        {{0xDD, 0x21, 0, 0}, 0x80, 0x82},
                        {{0xFD, 0xCB, 0x01, 0x46}, 0x7E, 0x00},
                        {{0xED, 0xB0}, 0x00, 0x02}};
  for (const Case& c : cases) {
    z80_context z;
    // BC = 2 lets the LDIR case run once without ending.
    load(&z, {.BC = 2, .R = c.before});
    run(&z, c.bytes, 0x100);
    EXPECT_EQ(z.R, c.after);
  }
}

TEST(Z80Ops, ReadModifyWriteStoresFlagsBeforeTheWrite) {
  // INC (IX+d) with a negative displacement: one read, one write at IX - 2.
  z80_flatbus_reset();
  z80_flatbus_memory[0xC0FE] = 0x7F;
  z80_context z;
  load(&z, {});
  // IX is set after load, because load clears it.
  z.IX = 0xC100;
  // Displacement 0xFE is -2, so the target is 0xC0FE. 0x7F + 1 overflows to 0x80, giving S | H |
  // P/V = 0x94 in 23 T-states.
  run(&z, {0xDD, 0x34, 0xFE}, 0x100);
  EXPECT_EQ(z80_flatbus_memory[0xC0FE], 0x80);
  EXPECT_EQ(z.F, 0x94);
  EXPECT_EQ(z.cycles, 23u);
  // One read-modify-write leaves exactly one logged write.
  ASSERT_EQ(z80_flatbus_writes.size(), 1u);
  EXPECT_EQ(z80_flatbus_writes[0], 0xC0FE);
}

}  // namespace
