// Operand descriptors: addresses, reads, writes and the resolved destination.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Operand = Runtime;

TEST_F(Operand, ByteStepThroughA7IsTwoAndThroughA0IsOne) {
  A(7) = 0x1000;
  A(0) = 0x2000;
  flatbus_poke8(0x1000, 0xAB);
  // A byte access through A7 steps it by 2, so it stays even. Through A0 the step is 1.
  EXPECT_EQ(m68k_read_operand(&ctx, PostInc(7), 1), 0xABu);
  EXPECT_EQ(A(7), 0x1002u);
  m68k_read_operand(&ctx, PostInc(0), 1);
  EXPECT_EQ(A(0), 0x2001u);

  m68k_write_operand(&ctx, PreDec(7), 1, 0x5A);
  EXPECT_EQ(A(7), 0x1000u);
  EXPECT_EQ(flatbus_peek8(0x1000), 0x5A);
  m68k_write_operand(&ctx, PreDec(0), 1, 0x77);
  EXPECT_EQ(A(0), 0x2000u);
  EXPECT_EQ(flatbus_peek8(0x2000), 0x77);
}

// The step follows the size: a word then a long moves A1 by 6, and the two predecrements undo it
// in reverse order.
TEST_F(Operand, WordAndLongStepBySize) {
  A(1) = 0x3000;
  m68k_write_operand(&ctx, PostInc(1), 2, 0x1234);
  m68k_write_operand(&ctx, PostInc(1), 4, 0x89ABCDEF);
  EXPECT_EQ(A(1), 0x3006u);
  EXPECT_EQ(flatbus_peek16(0x3000), 0x1234);
  EXPECT_EQ(flatbus_peek32(0x3002), 0x89ABCDEFu);
  EXPECT_EQ(m68k_read_operand(&ctx, PreDec(1), 4), 0x89ABCDEFu);
  EXPECT_EQ(m68k_read_operand(&ctx, PreDec(1), 2), 0x1234u);
  EXPECT_EQ(A(1), 0x3000u);
}

TEST_F(Operand, RegisterWritesBySize) {
  D(3) = 0x11223344;
  // Writes to a data register replace only the low word or byte, and a long replaces all 32 bits.
  m68k_write_operand(&ctx, Dn(3), 2, 0xAABBCCDD);
  EXPECT_EQ(D(3), 0x1122CCDDu);
  m68k_write_operand(&ctx, Dn(3), 1, 0xEE);
  EXPECT_EQ(D(3), 0x1122CCEEu);
  m68k_write_operand(&ctx, Dn(3), 4, 0xCAFEF00D);
  EXPECT_EQ(D(3), 0xCAFEF00Du);

  A(3) = 0x11223344;
  m68k_write_operand(&ctx, An(3), 2, 0x5678);
  EXPECT_EQ(A(3), 0x5678u);  // all 32 bits take the value
}

TEST_F(Operand, RegisterAndImmediateReadsAreMasked) {
  D(2) = 0x12345678;
  A(2) = 0x9ABCDEF0;
  // Reads of registers and immediates are masked to the size. A word read of A2 gives 0xDEF0, and
  // Imm(0xFFFF8000) read as a word gives 0x8000.
  EXPECT_EQ(m68k_read_operand(&ctx, Dn(2), 1), 0x78u);
  EXPECT_EQ(m68k_read_operand(&ctx, Dn(2), 2), 0x5678u);
  EXPECT_EQ(m68k_read_operand(&ctx, An(2), 2), 0xDEF0u);
  EXPECT_EQ(m68k_read_operand(&ctx, An(2), 4), 0x9ABCDEF0u);
  EXPECT_EQ(m68k_read_operand(&ctx, Imm(0x1234), 1), 0x34u);
  EXPECT_EQ(m68k_read_operand(&ctx, Imm(0xFFFF8000), 2), 0x8000u);
}

TEST_F(Operand, EffectiveAddresses) {
  struct Row {
    const char* name;
    m68k_operand op;
    uint32_t expected;
  };
  D(1) = 0x0001FFFF;  // as a word index: -1
  A(2) = 0x00100000;
  A(3) = 0xFFFFFFF0;
  // Worked cases: 0xFFFFFFF0 + 0x20 wraps to 0x10. The word index 0xFFFF = -1 gives 0x100000 - 1 +
  // 4 = 0x100003, while the long index 0x1FFFF gives 0x120003. A3's low word 0xFFF0 = -16 gives
  // 0xFFFF0. The PC forms add the same indexes to 0x1C5C. Register and immediate forms return
  // their value, and an undefined mode returns 0.
  const Row rows[] = {
      {"Dn", Dn(1), 0x0001FFFF},
      {"(An)", Ind(2), 0x00100000},
      {"(An)+ without a step", PostInc(2), 0x00100000},
      {"-(An) without a step", PreDec(2), 0x00100000},
      {"(d16,An) negative", Disp(2, -2), 0x000FFFFE},
      {"(d16,An) wraps", Disp(3, 0x20), 0x00000010},
      {"(d8,An,Xn.W) index -1", Index(2, 1, false, 4), 0x00100003},
      {"(d8,An,Xn.L)", Index(2, 1, true, 4), 0x00120003},
      {"(d8,An,An.W)", Index(2, 8 + 3, false, 0), 0x000FFFF0},
      {"absolute", Abs(0x27C000), 0x27C000},
      {"(d8,PC,Xn.W)", PcIndex(0x1C5C, 1, false), 0x1C5B},
      {"(d8,PC,Xn.L)", PcIndex(0x1C5C, 1, true), 0x21C5B},
      {"immediate", Imm(0x44), 0x44},
      {"undefined mode", m68k_operand{10, 0x1234}, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(m68k_ea_address(&ctx, row.op), row.expected) << row.name;
  // Computing addresses never steps A2, even for the (An)+ and -(An) rows.
  EXPECT_EQ(A(2), 0x00100000u);
}

TEST_F(Operand, ResolvedPredecrementMovesOnce) {
  A(2) = 0x4008;
  flatbus_poke32(0x4004, 0x01020304);
  // Resolving lowers A2 once by the size 4 and returns an absolute descriptor for 0x4004. The read
  // and write that follow go through it without moving A2 again.
  const m68k_operand r = m68k_resolve_dst(&ctx, PreDec(2), 4);
  EXPECT_EQ(A(2), 0x4004u);
  EXPECT_EQ(r.ea, uint64_t(M68K_MODE_ABS));
  EXPECT_EQ(r.ext, 0x4004u);
  EXPECT_EQ(m68k_read_operand(&ctx, r, 4), 0x01020304u);
  m68k_write_operand(&ctx, r, 4, 0x0A0B0C0D);
  EXPECT_EQ(A(2), 0x4004u);
  EXPECT_EQ(flatbus_peek32(0x4004), 0x0A0B0C0Du);
}

TEST_F(Operand, ResolveKeepsRegistersAndImmediates) {
  A(1) = 0x500;
  for (m68k_operand op : {Dn(4), An(1), Imm(0x1234)}) {
    const m68k_operand r = m68k_resolve_dst(&ctx, op, 2);
    EXPECT_EQ(r.ea, op.ea);
    EXPECT_EQ(r.ext, op.ext);
  }
  // A resolved postincrement keeps the address before the step, 0x500, and advances A1 by 2 right
  // away.
  const m68k_operand post = m68k_resolve_dst(&ctx, PostInc(1), 2);
  EXPECT_EQ(post.ext, 0x500u);
  EXPECT_EQ(A(1), 0x502u);
  // An undefined mode resolves to absolute address 0.
  const m68k_operand bad = m68k_resolve_dst(&ctx, m68k_operand{12, 0x999}, 2);
  EXPECT_EQ(bad.ea, uint64_t(M68K_MODE_ABS));
  EXPECT_EQ(bad.ext, 0u);
}

TEST_F(Operand, UndefinedModeReadsAndWritesAddressZero) {
  flatbus_poke16(0, 0xBEEF);
  EXPECT_EQ(m68k_read_operand(&ctx, m68k_operand{10, 0x100}, 2), 0xBEEFu);
  m68k_write_operand(&ctx, m68k_operand{200, 0x100}, 2, 0x1234);
  EXPECT_EQ(flatbus_peek16(0), 0x1234);
}

TEST_F(Operand, ImmediateWriteGoesToItsAddressAndRegisterNumbersStayInRange) {
  m68k_write_operand(&ctx, Imm(0x6000), 2, 0x4321);
  EXPECT_EQ(flatbus_peek16(0x6000), 0x4321);
  // Only the low three bits of the register field count.
  D(1) = 0;
  // The register field starts at bit 8, and 0x09 & 7 = 1 with mode 0 selects D1.
  m68k_write_operand(&ctx, m68k_operand{uint64_t(0x09) << 8, 0}, 4, 0x77);
  EXPECT_EQ(D(1), 0x77u);
}

TEST_F(Operand, MemoryAccessesReachTheBusOncePerOperand) {
  A(0) = 0x100;
  flatbus_log_start();
  m68k_read_operand(&ctx, Disp(0, 6), 4);
  // The index is A0 + D0 as a long + 2. D0 is 0 after SetUp, so the byte goes to 0x102.
  m68k_write_operand(&ctx, Index(0, 0, true, 2), 1, 0x12);
  ASSERT_EQ(flatbus_log_count(), 2u);
  EXPECT_EQ(flatbus_log_entry(0).kind, 'r');
  EXPECT_EQ(flatbus_log_entry(0).size, 4);
  EXPECT_EQ(flatbus_log_entry(0).address, 0x106u);
  EXPECT_EQ(flatbus_log_entry(1).kind, 'w');
  EXPECT_EQ(flatbus_log_entry(1).size, 1);
  EXPECT_EQ(flatbus_log_entry(1).address, 0x102u);
}

}  // namespace
