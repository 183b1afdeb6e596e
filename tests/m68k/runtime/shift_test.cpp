// Shifts, rotates and bit operations.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Shift = Runtime;

struct Row {
  const char* name;
  // One of the M68K_* shift kinds; size is in bytes and the count is used as given.
  int kind;
  int size;
  uint32_t count;
  uint32_t d;  // D3 before
  uint16_t ccr_in;
  uint32_t result;  // D3 after
  uint16_t ccr_out;
};

// Worked cases: ASL.B 1 of 0x40 gives 0x80, with V because the sign bit changed and C and X clear
// since a 0 moved out. ASL.B 2 of 0x40 moves a 1 out last, setting X and C. LSL.W 17 pushes every
// bit through, so C ends clear. Rotates set C from the last bit moved but keep X. ROXL.B 9 rotates
// nine bits through X and returns to the start.
const Row rows[] = {
    {"ASL.B 1 of 0x40", M68K_ASL, 1, 1, 0x40, 0, 0x80, N | V},
    {"ASL.B 2 of 0x40: sign back to 0", M68K_ASL, 1, 2, 0x40, 0, 0x00, X | Z | C},
    {"ASL.B 2 of 0xC0", M68K_ASL, 1, 2, 0xC0, 0, 0x00, X | Z | V | C},
    {"ASL.W 16", M68K_ASL, 2, 16, 0x0001, 0, 0x0000, X | Z | C},
    {"ASL.L 33", M68K_ASL, 4, 33, 0xFFFFFFFF, 0, 0, Z | V},
    {"LSL.W 16: C from bit 0", M68K_LSL, 2, 16, 0xFFFF0001, 0, 0xFFFF0000, X | Z | C},
    {"LSL.W 17: C clear", M68K_LSL, 2, 17, 0xFFFF0001, X, 0xFFFF0000, Z},
    {"LSL.L 1", M68K_LSL, 4, 1, 0x80000001, 0, 0x00000002, X | C},
    {"LSL.B keeps the upper bits", M68K_LSL, 1, 4, 0x123456F1, 0, 0x12345610, X | C},
    {"LSR.L 32: C from bit 31", M68K_LSR, 4, 32, 0x80000000, 0, 0, X | Z | C},
    {"LSR.L 40", M68K_LSR, 4, 40, 0xFFFFFFFF, X, 0, Z},
    {"LSR.W 1", M68K_LSR, 2, 1, 0x8001, 0, 0x4000, X | C},
    {"LSR.B 8", M68K_LSR, 1, 8, 0x80, 0, 0, X | Z | C},
    {"ASR.L 40 negative", M68K_ASR, 4, 40, 0x80000000, 0, 0xFFFFFFFF, X | N | C},
    {"ASR.L 40 positive", M68K_ASR, 4, 40, 0x7FFFFFFF, X, 0, Z},
    {"ASR.B 1 negative", M68K_ASR, 1, 1, 0x81, 0, 0xC0, X | N | C},
    {"ASR.W 4", M68K_ASR, 2, 4, 0x8070, 0, 0xF807, N},
    {"ASR.L 31", M68K_ASR, 4, 31, 0x40000000, 0, 0, X | Z | C},
    {"ROL.B 8: unchanged, C = bit 0, X kept", M68K_ROL, 1, 8, 0x81, X, 0x81, X | N | C},
    {"ROL.W 1", M68K_ROL, 2, 1, 0x8000, 0, 0x0001, C},
    {"ROL.L 4", M68K_ROL, 4, 4, 0x12345678, 0, 0x23456781, C},
    {"ROR.W 17 = ROR.W 1", M68K_ROR, 2, 17, 0x0001, 0, 0x8000, N | C},
    {"ROR.B 3", M68K_ROR, 1, 3, 0x01, X, 0x20, X},
    {"ROR.L 32", M68K_ROR, 4, 32, 0x80000000, 0, 0x80000000, N | C},
    {"ROXL.B 9 with X restores", M68K_ROXL, 1, 9, 0x5A, X, 0x5A, X | C},
    {"ROXL.B 1 of 0x80", M68K_ROXL, 1, 1, 0x80, 0, 0x00, X | Z | C},
    {"ROXL.W 1 takes X in", M68K_ROXL, 2, 1, 0x0000, X, 0x0001, 0},
    {"ROXL.L 33 restores", M68K_ROXL, 4, 33, 0x12345678, 0, 0x12345678, 0},
    {"ROXL.L 63", M68K_ROXL, 4, 63, 0x00000001, 0, 0x40000000, 0},
    {"ROXR.B 1 takes X in", M68K_ROXR, 1, 1, 0x01, X, 0x80, X | N | C},
    {"ROXR.W 2", M68K_ROXR, 2, 2, 0x0003, 0, 0x8000, X | N | C},
    {"ROXR.L 1", M68K_ROXR, 4, 1, 0x00000002, 0, 0x00000001, 0},
    // A count of 0 (64 taken modulo 64): N and Z only, V = C = 0, X unchanged, no write.
    {"LSL.W 64 is 0", M68K_LSL, 2, 64, 0x00008000, X | V | C, 0x00008000, X | N},
    {"ROXL.B 0 clears C", M68K_ROXL, 1, 0, 0x00, X | C, 0x00, X | Z},
    {"ROXR.L 0", M68K_ROXR, 4, 0, 0x1, C, 0x1, 0},
};

TEST_F(Shift, RegisterTable) {
  for (const Row& row : rows) {
    SetUp();
    D(3) = row.d;
    set_ccr(row.ccr_in);
    // Register rows shift D3. Byte and word sizes must leave the upper bits of D3 alone.
    m68k_shift(&ctx, row.kind, row.count, Dn(3), row.size);
    EXPECT_EQ(D(3), row.result) << row.name;
    EXPECT_EQ(ccr(), row.ccr_out) << row.name;
    // The system byte 0x27 set by the fixture must survive every shift.
    EXPECT_EQ(ctx.sr & 0xFF00, 0x2700) << row.name;
    EXPECT_EQ(ctx.cycles, 0u) << row.name;  // the translated instruction adds the whole cost
  }
}

TEST_F(Shift, MemoryWordShiftResolvesOnce) {
  A(2) = 0x102;
  flatbus_poke16(0x100, 0x8001);
  flatbus_log_start();
  // ROR.W 1 of 0x8001 gives 0xC000, with bit 0 moving to bit 15 and into C. The -(A2) operand is
  // resolved once, so the read and the write both use 0x100.
  m68k_shift(&ctx, M68K_ROR, 1, PreDec(2), 2);
  EXPECT_EQ(A(2), 0x100u);
  EXPECT_EQ(flatbus_peek16(0x100), 0xC000);
  EXPECT_EQ(ccr(), N | C);
  ASSERT_EQ(flatbus_log_count(), 2u);
  EXPECT_EQ(flatbus_log_entry(1).address, 0x100u);
}

// A zero count still reads the operand and sets flags, but writes nothing back.
TEST_F(Shift, ZeroCountWritesNothing) {
  flatbus_poke16(0x200, 0x1234);
  flatbus_log_start();
  m68k_shift(&ctx, M68K_ASL, 0, Abs(0x200), 2);
  EXPECT_EQ(flatbus_log_count(), 1u);  // the read only
}

struct BitRow {
  const char* name;
  int kind;
  uint32_t bit;
  uint32_t d;
  uint32_t result;
  bool z;
};

// Register bit numbers wrap modulo 32, so 33 and 0x21 both act on bit 1. Z is set when the tested
// bit was 0 before the operation.
const BitRow bit_rows[] = {
    {"BTST #9 on a register tests bit 9", M68K_BTST, 9, 0x00000200, 0x00000200, false},
    {"BTST #31", M68K_BTST, 31, 0x7FFFFFFF, 0x7FFFFFFF, true},
    {"BCHG modulo 32", M68K_BCHG, 33, 0x00000002, 0x00000000, false},
    {"BSET 0x21 sets bit 1", M68K_BSET, 0x21, 0x00000000, 0x00000002, true},
    {"BCLR writes all 32 bits", M68K_BCLR, 31, 0xFFFFFFFF, 0x7FFFFFFF, false},
};

TEST_F(Shift, BitOperationsOnRegisters) {
  for (const BitRow& row : bit_rows) {
    SetUp();
    // Every other flag starts set and Z starts opposite to the expected value, so the check shows
    // that only Z changes.
    set_ccr(X | N | V | C | (row.z ? 0 : Z));
    D(1) = row.d;
    m68k_bitop(&ctx, row.kind, row.bit, Dn(1));
    EXPECT_EQ(D(1), row.result) << row.name;
    EXPECT_EQ(ccr(), X | N | V | C | (row.z ? Z : 0)) << row.name;
  }
}

// On memory the bit number wraps modulo 8: 9 selects bit 1 and 15 selects bit 7. BSET of bit 7 in
// 0x00 sets Z because the bit was clear.
TEST_F(Shift, BitOperationsOnMemoryUseBitModulo8) {
  flatbus_poke8(0x300, 0x02);
  m68k_bitop(&ctx, M68K_BTST, 9, Abs(0x300));
  EXPECT_EQ(ccr(), 0);  // bit 1 is set
  m68k_bitop(&ctx, M68K_BCHG, 9, Abs(0x300));
  EXPECT_EQ(flatbus_peek8(0x300), 0x00);
  m68k_bitop(&ctx, M68K_BSET, 7, Abs(0x300));
  EXPECT_EQ(flatbus_peek8(0x300), 0x80);
  EXPECT_EQ(ccr(), Z);
  m68k_bitop(&ctx, M68K_BCLR, 15, Abs(0x300));
  EXPECT_EQ(flatbus_peek8(0x300), 0x00);
  EXPECT_EQ(ccr(), 0);
}

TEST_F(Shift, BsetThroughA7PostincrementMovesOnce) {
  A(7) = 0x400;
  flatbus_poke8(0x400, 0x01);
  flatbus_log_start();
  // A byte through A7 postincrement steps it by 2. The read and the write both go to 0x400, so the
  // operand is resolved only once.
  m68k_bitop(&ctx, M68K_BSET, 3, PostInc(7));
  EXPECT_EQ(A(7), 0x402u);
  EXPECT_EQ(flatbus_peek8(0x400), 0x09);
  ASSERT_EQ(flatbus_log_count(), 2u);
  EXPECT_EQ(flatbus_log_entry(0).address, 0x400u);
  EXPECT_EQ(flatbus_log_entry(1).address, 0x400u);
  EXPECT_EQ(flatbus_log_entry(1).size, 1);
}

TEST_F(Shift, BtstOnImmediateReadsNoBus) {
  flatbus_log_start();
  // 0x44 has bit 2 set, so Z is clear. Bit 11 wraps to bit 3, which is clear, so Z is set. Neither
  // test touches the bus.
  m68k_bitop(&ctx, M68K_BTST, 2, Imm(0x44));
  EXPECT_EQ(ccr(), 0);
  m68k_bitop(&ctx, M68K_BTST, 11, Imm(0x44));  // bit 3
  EXPECT_EQ(ccr(), Z);
  EXPECT_EQ(flatbus_log_count(), 0u);
}

}  // namespace
