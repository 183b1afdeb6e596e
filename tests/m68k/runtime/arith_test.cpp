// Moves, additions, subtractions, comparisons, logical and single-operand operations.
#include "tests/m68k/runtime/fixture.h"

namespace {

using Arith = Runtime;

// One entry per operation that the register table drives. run maps each entry to its runtime call.
enum class Op {
  move,
  add,
  sub,
  addi,
  subi,
  addq,
  subq,
  addx,
  subx,
  cmp,
  cmpi,
  and_,
  or_,
  eor,
  andi,
  ori,
  eori,
  not_,
  clr,
  tst,
  neg,
  negx
};

// Runs op with source value s (in D0, or as the immediate) on destination D1.
void run(m68k_context* ctx, Op op, uint32_t s, int size) {
  // The operand forms always read D0 and write D1. The immediate and quick forms take s directly,
  // yet D0 is loaded for every op.
  const m68k_operand src = Dn(0), dst = Dn(1);
  ctx->regs[0] = s;
  switch (op) {
    case Op::move: m68k_move(ctx, src, dst, size); break;
    // Every ADD and SUB row passes 0 here. ExtendedMemoryFormStepsSourceFirst passes 1.
    case Op::add: m68k_add(ctx, src, dst, size, 0); break;
    case Op::sub: m68k_sub(ctx, src, dst, size, 0); break;
    case Op::addi: m68k_addi(ctx, s, dst, size); break;
    case Op::subi: m68k_subi(ctx, s, dst, size); break;
    case Op::addq: m68k_addq(ctx, s, dst, size); break;
    case Op::subq: m68k_subq(ctx, s, dst, size); break;
    // The register forms of ADDX and SUBX take the destination as register number 1 rather than as
    // an operand.
    case Op::addx: m68k_addx_reg(ctx, src, 1, size); break;
    case Op::subx: m68k_subx_reg(ctx, src, 1, size); break;
    case Op::cmp: m68k_cmp(ctx, src, dst, size); break;
    case Op::cmpi: m68k_cmpi(ctx, s, dst, size); break;
    case Op::and_: m68k_and(ctx, src, dst, size); break;
    case Op::or_: m68k_or(ctx, src, dst, size); break;
    case Op::eor: m68k_eor(ctx, src, dst, size); break;
    case Op::andi: m68k_andi(ctx, s, dst, size); break;
    case Op::ori: m68k_ori(ctx, s, dst, size); break;
    case Op::eori: m68k_eori(ctx, s, dst, size); break;
    case Op::not_: m68k_not(ctx, dst, size); break;
    case Op::clr: m68k_clr(ctx, dst, size); break;
    case Op::tst: m68k_tst(ctx, dst, size); break;
    case Op::neg: m68k_neg(ctx, dst, size); break;
    case Op::negx: m68k_negx(ctx, dst, size); break;
  }
}

struct Row {
  const char* name;
  Op op;
  int size;
  uint32_t s, d;  // source value, D1 before
  // The flags set before the call. ccr_out is the whole expected condition code byte, so any flag
  // missing from it must come out clear.
  uint16_t ccr_in;
  uint32_t result;  // D1 after
  uint16_t ccr_out;
};

const Row rows[] = {
    // Additions: X = C, V from the signs.
    {"ADD.B 1 to 0xFF keeps the upper bits", Op::add, 1, 1, 0xABCDEFFF, 0, 0xABCDEF00, X | Z | C},
    {"ADD.W 1 to 0x7FFF overflows", Op::add, 2, 1, 0x00007FFF, 0, 0x00008000, N | V},
    {"ADD.L carry out of bit 31", Op::add, 4, 0x80000000, 0x80000000, 0, 0, X | Z | V | C},
    {"ADD.L no flags", Op::add, 4, 0x1234, 0x1111, X | N | Z | V | C, 0x2345, 0},
    {"ADD.B two negatives without overflow", Op::add, 1, 0xFF, 0xFF, 0, 0xFE, X | N | C},
    {"ADDI.W uses the size's bits of the immediate", Op::addi, 2, 0xFFFFFFFF, 0x00010001, 0,
     0x00010000, X | Z | C},
    {"ADDQ.L 8", Op::addq, 4, 8, 0xFFFFFFF8, 0, 0, X | Z | C},
    // Subtractions.
    {"SUB.L 1 from 0", Op::sub, 4, 1, 0, 0, 0xFFFFFFFF, X | N | C},
    {"SUB.B changes X", Op::sub, 1, 1, 0x05, X, 0x04, 0},
    {"SUB.W overflow", Op::sub, 2, 1, 0x8000, 0, 0x7FFF, V},
    {"SUB.L borrow with overflow", Op::sub, 4, 0x80000000, 0x7FFFFFFF, 0, 0xFFFFFFFF,
     X | N | V | C},
    {"SUBI.B with a sign-extended immediate", Op::subi, 1, 0xFFFFFF89, 0x89, 0, 0, Z},
    {"SUBQ.W 1 from 0", Op::subq, 2, 1, 0x12340000, 0, 0x1234FFFF, X | N | C},
    // Extended register forms: Z is only ever cleared.
    {"ADDX.B zero result keeps Z set", Op::addx, 1, 0xFF, 0x00, X | Z, 0x00, X | Z | C},
    {"ADDX.B zero result keeps Z clear", Op::addx, 1, 0xFF, 0x00, X, 0x00, X | C},
    {"ADDX.B non-zero result clears Z", Op::addx, 1, 0x01, 0x01, Z, 0x02, 0},
    {"ADDX.W adds X", Op::addx, 2, 0x7FFF, 0xFFFF0000, X, 0xFFFF8000, N | V},
    {"ADDX.L carry", Op::addx, 4, 0xFFFFFFFF, 0x00000001, Z, 0x00000000, X | Z | C},
    {"SUBX.B subtracts X", Op::subx, 1, 0x00, 0x00, X | Z, 0xFF, X | N | C},
    {"SUBX.L zero result keeps Z", Op::subx, 4, 0x0F, 0x10, X | Z, 0, Z},
    // Comparisons leave X and the destination.
    {"CMP.B equal keeps X", Op::cmp, 1, 0x42, 0x42, X, 0x42, X | Z},
    {"CMP.W borrow", Op::cmp, 2, 2, 1, 0, 1, N | C},
    {"CMP.L overflow", Op::cmp, 4, 1, 0x80000000, 0, 0x80000000, V},
    {"CMPI.B with a sign-extended immediate sets Z", Op::cmpi, 1, 0xFFFFFF89, 0x89, 0, 0x89, Z},
    {"CMPI.W keeps X", Op::cmpi, 2, 0x0001, 0x0000, X, 0, X | N | C},
    // Logical operations: V = C = 0, X kept.
    {"AND.B", Op::and_, 1, 0xF0, 0xFFFFFF8F, X | V | C, 0xFFFFFF80, X | N},
    {"OR.W zero", Op::or_, 2, 0, 0xFFFF0000, C, 0xFFFF0000, Z},
    {"EOR.L", Op::eor, 4, 0xFFFFFFFF, 0x0000FFFF, 0, 0xFFFF0000, N},
    {"ANDI.B zero-extended immediate", Op::andi, 1, 0xFB, 0x1234, 0, 0x1230, 0},
    {"ORI.B 0 to 0 sets Z", Op::ori, 1, 0, 0xFFFFFF00, N, 0xFFFFFF00, Z},
    {"EORI.W flags look at the word", Op::eori, 2, 0x00018000, 0x0000, 0, 0x8000, N},
    {"NOT.B", Op::not_, 1, 0, 0x123456FF, V | C, 0x12345600, Z},
    {"NOT.L", Op::not_, 4, 0, 0x0000FFFF, 0, 0xFFFF0000, N},
    // Single-operand operations.
    {"CLR.W keeps X and the high word", Op::clr, 2, 0, 0xDEADBEEF, X | N | V | C, 0xDEAD0000,
     X | Z},
    {"TST.B negative keeps X", Op::tst, 1, 0, 0x80, X | V | C, 0x80, X | N},
    {"TST.L zero", Op::tst, 4, 0, 0, N, 0, Z},
    {"NEG.B 0x80", Op::neg, 1, 0, 0x80, 0, 0x80, X | N | V | C},
    {"NEG.W 0", Op::neg, 2, 0, 0xFFFF0000, X | C | V, 0xFFFF0000, Z},
    {"NEG.L 1", Op::neg, 4, 0, 1, 0, 0xFFFFFFFF, X | N | C},
    {"NEGX.B 0 with X clear keeps Z", Op::negx, 1, 0, 0, Z, 0, Z},
    {"NEGX.B 0 with X set", Op::negx, 1, 0, 0, X | Z, 0xFF, X | N | C},
    {"NEGX.W 0x8000", Op::negx, 2, 0, 0x8000, 0, 0x8000, X | N | V | C},
    {"NEGX.L 1 with X", Op::negx, 4, 0, 1, X, 0xFFFFFFFE, X | N | C},
    // MOVE: NZ, V = C = 0, X kept.
    {"MOVE.B", Op::move, 1, 0x180, 0xFFFFFFFF, X | V | C, 0xFFFFFF80, X | N},
    {"MOVE.W zero", Op::move, 2, 0x10000, 0x12345678, 0, 0x12340000, Z},
};

// SetUp runs again for each row, since all rows share one test. Each row checks D1, the flags,
// that SR's upper byte stays 0x27, and that the register forms charge no cycles.
TEST_F(Arith, RegisterTable) {
  for (const Row& row : rows) {
    SetUp();
    D(1) = row.d;
    set_ccr(row.ccr_in);
    run(&ctx, row.op, row.s, row.size);
    EXPECT_EQ(D(1), row.result) << row.name;
    EXPECT_EQ(ccr(), row.ccr_out) << row.name;
    EXPECT_EQ(ctx.sr & 0xFF00, 0x2700) << row.name;
    EXPECT_EQ(ctx.cycles, 0u) << row.name;
  }
}

// The -(A0) word operand first moves A0 from 0x1000 to 0x0FFE. It is then read once and written
// once at that address, and 0x7FFF + 1 = 0x8000 sets negative and overflow.
TEST_F(Arith, ReadModifyWriteTouchesOneAddressOnce) {
  A(0) = 0x1000;
  flatbus_poke16(0x0FFE, 0x7FFF);
  D(0) = 1;
  flatbus_log_start();
  m68k_add(&ctx, Dn(0), PreDec(0), 2, 0);
  EXPECT_EQ(A(0), 0x0FFEu);
  EXPECT_EQ(flatbus_peek16(0x0FFE), 0x8000);
  ASSERT_EQ(flatbus_log_count(), 2u);
  EXPECT_EQ(flatbus_log_entry(0).kind, 'r');
  EXPECT_EQ(flatbus_log_entry(1).kind, 'w');
  EXPECT_EQ(flatbus_log_entry(1).address, 0x0FFEu);
  EXPECT_EQ(ccr(), N | V);
}

TEST_F(Arith, ExtendedMemoryFormStepsSourceFirst) {
  // ADDX.W -(A0),-(A1) over a two-word number: 0x0001FFFF + 0x00000001.
  A(0) = 0x104;
  A(1) = 0x204;
  flatbus_poke32(0x100, 0x00000001);
  flatbus_poke32(0x200, 0x0001FFFF);
  set_ccr(Z);
  // With the last argument 1 each call steps both registers down a word. The first call adds the
  // low words, 0xFFFF + 0x0001 = 0x0000 with carry. The second adds the high words with that
  // carry, 0x0001 + 0x0000 + 1 = 0x0002.
  m68k_add(&ctx, PreDec(0), PreDec(1), 2, 1);
  m68k_add(&ctx, PreDec(0), PreDec(1), 2, 1);
  EXPECT_EQ(flatbus_peek32(0x200), 0x00020000u);
  EXPECT_EQ(A(0), 0x100u);
  EXPECT_EQ(A(1), 0x200u);
  EXPECT_EQ(ccr(), 0);  // the high word is not 0: Z cleared

  // SUBX.B -(A0),-(A1): 0x00 - 0x00 - X leaves Z as it was when the result is 0.
  A(0) = 0x301;
  A(1) = 0x401;
  set_ccr(Z);
  m68k_sub(&ctx, PreDec(0), PreDec(1), 1, 1);
  EXPECT_EQ(ccr(), Z);
}

// The word-sized quick add still carries into bit 16: 0xFFFF + 1 = 0x10000. Subtracting 8 then
// gives 0xFFF8, and the flags set beforehand come out unchanged.
TEST_F(Arith, QuickToAnAddressRegisterUsesAll32BitsAndNoFlags) {
  A(0) = 0x0000FFFF;
  set_ccr(X | N | V);
  m68k_addq(&ctx, 1, An(0), 2);
  EXPECT_EQ(A(0), 0x00010000u);
  m68k_subq(&ctx, 8, An(0), 2);
  EXPECT_EQ(A(0), 0x0000FFF8u);
  EXPECT_EQ(ccr(), X | N | V);
}

// Word sources are sign-extended before the 32-bit operation: 0x8000 loads as 0xFFFF8000. Adding
// 0xFFFE (-2) takes 0x1000 to 0x0FFE, and subtracting 0xFFFF (-1) gives 0x0FFF. The long forms use
// the whole value, and 0x10FFF - 0x20000 wraps to 0xFFFF0FFF.
TEST_F(Arith, AddressArithmetic) {
  flatbus_poke16(0x100, 0x8000);
  A(3) = 0x10;
  m68k_movea(&ctx, Abs(0x100), 3, 2);
  EXPECT_EQ(A(3), 0xFFFF8000u);
  m68k_movea(&ctx, Imm(0x12345678), 3, 4);
  EXPECT_EQ(A(3), 0x12345678u);

  A(0) = 0x1000;
  m68k_adda(&ctx, Imm(0xFFFE), 0, 2);
  EXPECT_EQ(A(0), 0x0FFEu);
  m68k_suba(&ctx, Imm(0xFFFF), 0, 2);
  EXPECT_EQ(A(0), 0x0FFFu);
  m68k_adda(&ctx, Imm(0x10000), 0, 4);
  EXPECT_EQ(A(0), 0x10FFFu);
  m68k_suba(&ctx, Imm(0x20000), 0, 4);
  EXPECT_EQ(A(0), 0xFFFF0FFFu);
  EXPECT_EQ(ccr(), 0);
}

TEST_F(Arith, Cmpa) {
  struct CmpaRow {
    const char* name;
    uint32_t an, s;
    int size;
    uint16_t ccr_out;
  };
  // The word source is sign-extended before it is compared with all 32 bits of the register. So
  // 0x8000 becomes 0xFFFF8000, and 0 - 0xFFFF8000 borrows without overflow.
  const CmpaRow cmpa_rows[] = {
      {"word source 0xFFFF is 0xFFFFFFFF", 0xFFFFFFFF, 0xFFFF, 2, Z},
      {"word source 0x8000 is below", 0x00000000, 0x8000, 2, C},
      {"long greater", 0x00000002, 0x00000001, 4, 0},
      {"long borrow with overflow", 0x80000000, 0x00000001, 4, V},
      {"long negative result", 0x00000001, 0x00000002, 4, N | C},
  };
  for (const CmpaRow& row : cmpa_rows) {
    SetUp();
    // The extend flag is set before each row and expected after it, so the comparison must leave
    // it alone.
    set_ccr(X);
    A(2) = row.an;
    m68k_cmpa(&ctx, Imm(row.s), 2, row.size);
    EXPECT_EQ(ccr(), X | row.ccr_out) << row.name;
    EXPECT_EQ(A(2), row.an) << row.name;
  }
}

TEST_F(Arith, CmpmStepsBothRegisters) {
  A(0) = 0x100;
  A(1) = 0x200;
  flatbus_poke8(0x100, 0x05);
  flatbus_poke8(0x200, 0x05);
  // Comparing two post-increment operands advances each register by one byte. The equal bytes set
  // zero.
  m68k_cmp(&ctx, PostInc(0), PostInc(1), 1);
  EXPECT_EQ(A(0), 0x101u);
  EXPECT_EQ(A(1), 0x201u);
  EXPECT_EQ(ccr(), Z);
}

// Clearing memory writes without reading first: the log shows a single word write, and the
// post-increment advances the register by 2.
TEST_F(Arith, ClrMakesNoReadAndSteps) {
  A(0) = 0x100;
  flatbus_poke16(0x100, 0xFFFF);
  flatbus_log_start();
  m68k_clr(&ctx, PostInc(0), 2);
  ASSERT_EQ(flatbus_log_count(), 1u);
  EXPECT_EQ(flatbus_log_entry(0).kind, 'w');
  EXPECT_EQ(flatbus_log_entry(0).size, 2);
  EXPECT_EQ(A(0), 0x102u);
  EXPECT_EQ(flatbus_peek16(0x100), 0);
}

TEST_F(Arith, MoveqSwapExt) {
  set_ccr(X | V | C);
  // Takes the already sign-extended 32-bit value and sets its flags from the whole long. Overflow
  // and carry are cleared, and extend is kept.
  m68k_moveq(&ctx, 0xFFFFFF80, 4);
  EXPECT_EQ(D(4), 0xFFFFFF80u);
  EXPECT_EQ(ccr(), X | N);
  m68k_moveq(&ctx, 0, 4);
  EXPECT_EQ(ccr(), X | Z);

  D(5) = 0x00008000;
  // Exchanging the halves of 0x00008000 puts bit 15 into bit 31, which sets negative.
  m68k_swap(&ctx, 5);
  EXPECT_EQ(D(5), 0x80000000u);
  EXPECT_EQ(ccr(), X | N);

  D(6) = 0x123456F0;
  // The word form sign-extends byte 0xF0 into the low word and leaves the high word 0x1234
  // untouched.
  m68k_ext(&ctx, 6, 2);
  EXPECT_EQ(D(6), 0x1234FFF0u);
  EXPECT_EQ(ccr(), X | N);
  D(6) = 0xFFFF0000;
  m68k_ext(&ctx, 6, 2);
  EXPECT_EQ(D(6), 0xFFFF0000u);
  EXPECT_EQ(ccr(), X | Z);
  D(6) = 0x00007FFF;
  m68k_ext(&ctx, 6, 4);
  EXPECT_EQ(D(6), 0x00007FFFu);
  EXPECT_EQ(ccr(), X);
  D(6) = 0x12348000;
  // The long form sign-extends the low word 0x8000 over the high word, giving 0xFFFF8000.
  m68k_ext(&ctx, 6, 4);
  EXPECT_EQ(D(6), 0xFFFF8000u);
  EXPECT_EQ(ccr(), X | N);
}

TEST_F(Arith, MoveBetweenMemoryOperands) {
  A(0) = 0x100;
  A(1) = 0x200;
  flatbus_poke32(0x100, 0x80000001);
  // The source is read at 0x100 and A0 moves on by 4, while A1 drops to 0x1FC before the write.
  // The long's top bit sets negative.
  m68k_move(&ctx, PostInc(0), PreDec(1), 4);
  EXPECT_EQ(flatbus_peek32(0x1FC), 0x80000001u);
  EXPECT_EQ(A(0), 0x104u);
  EXPECT_EQ(A(1), 0x1FCu);
  EXPECT_EQ(ccr(), N);
}

}  // namespace
