// MOVEM, MOVEP, LEA, PEA, EXG, LINK, UNLK and decimal arithmetic.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Block = Runtime;

// The mask 0x8001 selects D0 and A7, and two longs lower A7 by 8. A7 goes to the higher address,
// 0x0FFC. The value stored for it is 0x0FFC: the address it is written to, not the starting 0x1000
// or the final 0x0FF8.
TEST_F(Block, MovemStorePredecrementWritesLoweredA7) {
  A(7) = 0x1000;
  D(0) = 0x11111111;
  m68k_movem_store(&ctx, 0x8001, PreDec(7), 4);
  EXPECT_EQ(A(7), 0x0FF8u);
  EXPECT_EQ(flatbus_peek32(0x0FFC), 0x0FFCu);  // A7 as already lowered
  EXPECT_EQ(flatbus_peek32(0x0FF8), 0x11111111u);
}

TEST_F(Block, MovemStoreAllButA7WordsAndLongs) {
  // Each register i gets 0x10000 * i + i (regs[3] is 0x00030003), so every stored long differs and
  // a misplaced slot fails the check.
  for (int i = 0; i < 15; i++) ctx.regs[i] = 0x10000 * uint32_t(i) + uint32_t(i);
  A(7) = 0x2000;
  // Bit i of the mask selects regs[i], so 0x7FFF covers regs 0 through 14. Fifteen longs take 60
  // bytes, with regs[0] expected at the lowest address, 0x2000 - 60, and regs[14] at 0x2000 - 4.
  m68k_movem_store(&ctx, 0x7FFF, PreDec(7), 4);
  EXPECT_EQ(A(7), 0x2000u - 60);
  for (int i = 0; i < 15; i++)
    EXPECT_EQ(flatbus_peek32(0x2000 - 60 + 4 * uint32_t(i)), ctx.regs[i]) << i;

  A(1) = 0x3000;
  // With an absolute destination the list is written upward from 0x3000, and size 2 keeps only the
  // low words: D1 = 0x00010001 gives 0x0001.
  m68k_movem_store(&ctx, 0x0006, Abs(0x3000), 2);  // D1, D2 as words
  EXPECT_EQ(flatbus_peek16(0x3000), 0x0001);
  EXPECT_EQ(flatbus_peek16(0x3002), 0x0002);
  EXPECT_EQ(A(1), 0x3000u);
}

TEST_F(Block, MovemLoadPostincrement) {
  A(0) = 0x100;
  flatbus_poke16(0x100, 0x8001);
  flatbus_poke16(0x102, 0x7FFF);
  // The mask 0x0202 selects D1 and A1. Word loads are sign-extended into both kinds of register:
  // 0x8001 becomes 0xFFFF8001, while 0x7FFF stays positive. Two words advance A0 by 4.
  m68k_movem_load(&ctx, 0x0202, PostInc(0), 2);  // D1 and A1
  EXPECT_EQ(D(1), 0xFFFF8001u);
  EXPECT_EQ(A(1), 0x00007FFFu);
  EXPECT_EQ(A(0), 0x104u);

  // With A0 itself in the list, A0 ends at the final address, not the loaded word.
  A(0) = 0x100;
  m68k_movem_load(&ctx, 0x0101, PostInc(0), 2);  // D0 and A0
  EXPECT_EQ(D(0), 0xFFFF8001u);
  EXPECT_EQ(A(0), 0x104u);

  A(7) = 0x200;
  for (uint32_t i = 0; i < 15; i++) flatbus_poke32(0x200 + 4 * i, 0xA0000000 + i);
  // Fifteen longs come in through A7: D0 takes 0xA0000000 from 0x200 and A6 takes 0xA000000E from
  // 0x238. A7 ends at 0x23C.
  m68k_movem_load(&ctx, 0x7FFF, PostInc(7), 4);
  EXPECT_EQ(A(7), 0x200u + 60);
  EXPECT_EQ(D(0), 0xA0000000u);
  EXPECT_EQ(A(6), 0xA000000Eu);

  // The displacement -4 from A7 = 0x23C gives 0x238, the last long loaded above, so D0 receives
  // 0xA000000E.
  m68k_movem_load(&ctx, 0x0001, Disp(7, -4), 4);  // from (d16,An): An unchanged
  EXPECT_EQ(D(0), 0xA000000Eu);
  EXPECT_EQ(A(7), 0x200u + 60);
}

TEST_F(Block, Movep) {
  A(1) = 0x1000;
  D(2) = 0x11223344;
  // With A1 = 0x1000 and displacement 1, the long in D2 goes out high byte first to every other
  // address, 0x1001 through 0x1007. The bytes between them stay zero.
  m68k_movep(&ctx, 1, 1, 2, 4, 1);
  EXPECT_EQ(flatbus_peek8(0x1001), 0x11);
  EXPECT_EQ(flatbus_peek8(0x1003), 0x22);
  EXPECT_EQ(flatbus_peek8(0x1005), 0x33);
  EXPECT_EQ(flatbus_peek8(0x1007), 0x44);
  EXPECT_EQ(flatbus_peek8(0x1002), 0x00);

  // The displacement -0x1000 makes the base address 0. A word transfer writes only the low word's
  // bytes, 0x33 and 0x44, two addresses apart.
  m68k_movep(&ctx, 1, -0x1000, 2, 2, 1);
  EXPECT_EQ(flatbus_peek8(0x0000), 0x33);
  EXPECT_EQ(flatbus_peek8(0x0002), 0x44);

  D(3) = 0xAAAAAAAA;
  // Reading a word replaces only the low half of D3 with 0x22 and 0x33 and keeps the upper 0xAAAA.
  m68k_movep(&ctx, 1, 3, 3, 2, 0);  // reads 0x1003 and 0x1005
  EXPECT_EQ(D(3), 0xAAAA2233u);
  m68k_movep(&ctx, 1, 1, 3, 4, 0);
  EXPECT_EQ(D(3), 0x11223344u);
  // The fixture starts with every condition code clear, and none of the transfers above may set
  // one.
  EXPECT_EQ(ccr(), 0);
}

TEST_F(Block, LeaPeaExg) {
  A(2) = 0x1000;
  D(1) = 0xFFFE;
  // D1 taken as a word index is 0xFFFE = -2, so the address is 0x1000 - 2 + 0x10 = 0x100E.
  m68k_lea(&ctx, Index(2, 1, false, 0x10), 3);
  EXPECT_EQ(A(3), 0x100Eu);

  A(7) = 0x800;
  m68k_pea(&ctx, Disp(7, 4));  // the address uses A7 before the push
  // The push lowers A7 by 4 and stores 0x800 + 4, the address computed before A7 moved.
  EXPECT_EQ(A(7), 0x7FCu);
  EXPECT_EQ(flatbus_peek32(0x7FC), 0x804u);

  D(3) = 0x33333333;
  A(3) = 0xAAAAAAAA;
  // Register number 8 + 3 names A3, since ctx.regs holds D0-D7 in slots 0-7 and A0-A7 in slots
  // 8-15. The exchange leaves the flags untouched.
  m68k_exg(&ctx, 3, 8 + 3);
  EXPECT_EQ(D(3), 0xAAAAAAAAu);
  EXPECT_EQ(A(3), 0x33333333u);
  EXPECT_EQ(ccr(), 0);
}

TEST_F(Block, LinkAndUnlk) {
  A(7) = 0x1000;
  A(6) = 0x12345678;
  // A6 is pushed at 0xFFC, A6 then takes that stack address, and the displacement -8 moves A7 on
  // to 0xFF4.
  m68k_link(&ctx, 6, -8);
  EXPECT_EQ(flatbus_peek32(0xFFC), 0x12345678u);
  EXPECT_EQ(A(6), 0xFFCu);
  EXPECT_EQ(A(7), 0xFF4u);

  // UNLK sets A7 from A6 (0xFFC) and pops the saved long back into A6, which leaves A7 at 0x1000.
  m68k_unlk(&ctx, 6);
  EXPECT_EQ(A(7), 0x1000u);
  EXPECT_EQ(A(6), 0x12345678u);

  // LINK A7: the value saved is A7 before the push.
  m68k_link(&ctx, 7, 0);
  EXPECT_EQ(flatbus_peek32(0xFFC), 0x1000u);
  EXPECT_EQ(A(7), 0xFFCu);
}

enum class Dec { abcd, sbcd, nbcd };

// One decimal case: s and d are the BCD bytes placed in D0 and D1, ccr_in is loaded before the
// call, and result and ccr_out are the expected low byte of D1 and the whole condition code byte.
struct DecRow {
  const char* name;
  Dec op;
  uint8_t s, d;
  uint16_t ccr_in;
  uint8_t result;
  uint16_t ccr_out;
};

// In the first row, 45 + 38 = 83, giving 0x83. In the "keeps Z" rows a zero result leaves Z as it
// was and sets X and C from the decimal carry. SBCD 0x00 - 0x01 borrows to 0x99. The X rows show X
// added into ABCD and subtracted by SBCD.
const DecRow dec_rows[] = {
    {"ABCD 0x45 + 0x38", Dec::abcd, 0x45, 0x38, 0, 0x83, N | V},
    {"ABCD 0x99 + 0x01 keeps Z", Dec::abcd, 0x01, 0x99, Z, 0x00, X | Z | C},
    {"ABCD 0x99 + 0x01 keeps Z clear", Dec::abcd, 0x01, 0x99, 0, 0x00, X | C},
    {"ABCD adds X", Dec::abcd, 0x19, 0x20, X | Z, 0x40, 0},
    {"ABCD 0x50 + 0x50", Dec::abcd, 0x50, 0x50, 0, 0x00, X | C},
    {"SBCD 0x10 - 0x01", Dec::sbcd, 0x01, 0x10, 0, 0x09, 0},
    {"SBCD 0x00 - 0x01", Dec::sbcd, 0x01, 0x00, Z, 0x99, X | N | C},
    {"SBCD 0x42 - 0x42 keeps Z", Dec::sbcd, 0x42, 0x42, Z, 0x00, Z},
    {"SBCD subtracts X", Dec::sbcd, 0x00, 0x10, X, 0x09, 0},
    {"NBCD 0x01", Dec::nbcd, 0, 0x01, Z, 0x99, X | N | C},
    {"NBCD 0x10", Dec::nbcd, 0, 0x10, 0, 0x90, X | N | C},
    {"NBCD 0 with X clear writes nothing", Dec::nbcd, 0, 0x00, Z | C | V, 0x00, N | Z},
    {"NBCD 0 with X set", Dec::nbcd, 0, 0x00, X, 0x99, X | N | C},
};

TEST_F(Block, DecimalTable) {
  for (const DecRow& row : dec_rows) {
    // SetUp runs again for every row, so each case starts from a fresh context and memory with sr
    // 0x2700 before its flags are loaded.
    SetUp();
    set_ccr(row.ccr_in);
    // The upper 24 bits are filled with ones so that the check below shows only the low byte was
    // written.
    D(0) = 0xFFFFFF00 | row.s;
    D(1) = 0xFFFFFF00 | row.d;
    switch (row.op) {
      case Dec::abcd: m68k_abcd(&ctx, Dn(0), Dn(1)); break;
      case Dec::sbcd: m68k_sbcd(&ctx, Dn(0), Dn(1)); break;
      case Dec::nbcd: m68k_nbcd(&ctx, Dn(1)); break;
    }
    EXPECT_EQ(D(1), 0xFFFFFF00u | row.result) << row.name;
    EXPECT_EQ(ccr(), row.ccr_out) << row.name;
    EXPECT_EQ(ctx.cycles, 0u) << row.name;
  }
}

TEST_F(Block, DecimalMemoryFormStepsSourceFirst) {
  A(6) = 0x101;
  A(0) = 0x201;
  flatbus_poke8(0x100, 0x45);
  flatbus_poke8(0x200, 0x38);
  flatbus_log_start();
  // Predecrement to predecrement: A6 drops to 0x100 and the source is read, then A0 drops to 0x200
  // and the destination is read. The sum 0x83 is written once, giving three bus accesses in that
  // order.
  m68k_abcd(&ctx, PreDec(6), PreDec(0));
  EXPECT_EQ(flatbus_peek8(0x200), 0x83);
  EXPECT_EQ(A(6), 0x100u);
  EXPECT_EQ(A(0), 0x200u);
  ASSERT_EQ(flatbus_log_count(), 3u);
  EXPECT_EQ(flatbus_log_entry(0).address, 0x100u);
  EXPECT_EQ(flatbus_log_entry(1).address, 0x200u);
  EXPECT_EQ(flatbus_log_entry(2).kind, 'w');

  A(7) = 0x302;
  flatbus_poke8(0x300, 0x00);
  flatbus_log_start();
  m68k_nbcd(&ctx, PreDec(7));  // byte through A7 steps by 2; a zero result writes nothing
  EXPECT_EQ(A(7), 0x300u);
  // Only the read reaches the bus.
  EXPECT_EQ(flatbus_log_count(), 1u);
}

}  // namespace
