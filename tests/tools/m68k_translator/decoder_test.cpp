// The decoder and emitter against the worked examples of the member contract: each row is an
// instruction at its address and the lines its member must hold.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/m68k/conformance/plan_runner.h"
#include "tools/m68k_translator/decoder.h"
#include "tools/m68k_translator/emitter.h"

namespace {

struct example {
  uint32_t pc;
  std::vector<uint16_t> words;
  std::vector<const char*> lines;  // each must appear in the emitted member
};

std::string emit_at(uint32_t pc, const std::vector<uint16_t>& words, int* ok) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w >> 8));
    bytes.push_back(static_cast<uint8_t>(w));
  }
  xlat_code code{bytes.data(), pc, static_cast<uint32_t>(bytes.size())};
  xlat_plan plan;
  *ok = xlat_decode(code, pc, &plan);
  std::string out;
  if (*ok) xlat_emit_member(plan, xlat_member_name(pc).c_str(), &out);
  return out;
}

const example k_examples[] = {
    {0x000400, {0x46FC, 0x2700}, {"c->cycles += 16;", "m68k_set_sr(c, 0x2700);", "return 0x404u;"}},
    {0x000404,
     {0x13FC, 0x0008, 0x0027, 0xC000},
     {"c->cycles += 20;",
      "m68k_move(c, m68k_operand{0x9ull, 0x8u}, m68k_operand{0x7ull, 0x27C000u}, 1);",
      "return 0x40Cu;"}},
    {0x00041C,
     {0x41F8, 0x0000},
     {"c->cycles += 8;", "m68k_lea(c, m68k_operand{0x7ull, 0x0u}, 0);", "return 0x420u;"}},
    {0x00044A,
     {0x0440, 0x0001},
     {"c->cycles += 8;", "m68k_subi(c, 1, m68k_operand{0x0ull, 0x0u}, 2);", "return 0x44Eu;"}},
    {0x00044E,
     {0x66FA},
     {"const int t = m68k_test_cond(c, 6);", "c->cycles += t ? 10 : 8;",
      "return t ? 0x44Au : 0x450u;"}},
    {0x000474, {0x4E60}, {"c->cycles += 4;", "m68k_set_usp(c, c->regs[8]);", "return 0x476u;"}},
    {0x000A52,
     {0x027C, 0xF0FF},
     {"c->cycles += 20;", "m68k_set_sr(c, c->sr & 0xF0FF);", "return 0xA56u;"}},
    {0x000A8E,
     {0x2271, 0x6000},
     {"c->cycles += 18;", "m68k_movea(c, m68k_operand{0x60106ull, 0x0u}, 1, 4);",
      "return 0xA92u;"}},
    {0x000B9E,
     {0x0C00, 0x0089},
     {"c->cycles += 8;", "m68k_cmpi(c, -119, m68k_operand{0x0ull, 0x0u}, 1);", "return 0xBA2u;"}},
    {0x0019FC,
     {0x48E7, 0xFFFE},
     {"c->cycles += 128;", "m68k_movem_store(c, 0x7FFF, m68k_operand{0x704ull, 0x0u}, 4);",
      "return 0x1A00u;"}},
    {0x001A88,
     {0x4CDF, 0x7FFF},
     {"c->cycles += 132;", "m68k_movem_load(c, 0x7FFF, m68k_operand{0x703ull, 0x0u}, 4);",
      "return 0x1A8Cu;"}},
    {0x001C3C,
     {0x103B, 0x001E},
     {"c->cycles += 14;",
      "m68k_move(c, m68k_operand{0x8ull, 0x1C5Cu}, m68k_operand{0x0ull, 0x0u}, 1);",
      "return 0x1C40u;"}},
    {0x002628,
     {0x297C, 0x0010, 0x0001, 0xFFFC},
     {"c->cycles += 24;",
      "m68k_move(c, m68k_operand{0x9ull, 0x100001u}, m68k_operand{0xFFFFFFFC00000405ull, 0x0u}, "
      "4);",
      "return 0x2630u;"}},
    {0x0038BA,
     {0xC10E},
     {"c->cycles += 18;", "m68k_abcd(c, m68k_operand{0x604ull, 0x0u}, m68k_operand{0x4ull, 0x0u});",
      "return 0x38BCu;"}},
    {0x0075A8,
     {0x96EB, 0x0002},
     {"c->cycles += 16;", "m68k_suba(c, m68k_operand{0x200000305ull, 0x0u}, 3, 2);",
      "return 0x75ACu;"}},
    {0x0079F8,
     {0xC0FC, 0x0060},
     {"c->cycles += 4;", "m68k_mulu(c, m68k_operand{0x9ull, 0x60u}, 0);", "return 0x79FCu;"}},
    {0x00A538,
     {0xD100},
     {"c->cycles += 4;", "m68k_addx_reg(c, m68k_operand{0x0ull, 0x0u}, 0, 1);", "return 0xA53Au;"}},
    {0x013C44, {0x0A3C, 0x0001}, {"c->cycles += 20;", "m68k_eori_ccr(c, 1);", "return 0x13C48u;"}},
    {0x0283C8,
     {0x81D6},
     {"c->cycles += 4;", "m68k_divs(c, m68k_operand{0x602ull, 0x0u}, 0);", "return 0x283CAu;"}},
    {0x0283E8,
     {0x86F6, 0x0040},
     {"c->cycles += 10;", "m68k_divu(c, m68k_operand{0x4000000606ull, 0x0u}, 3);",
      "return 0x283ECu;"}},
    {0x02EDAE,
     {0x4000},
     {"c->cycles += 4;", "m68k_negx(c, m68k_operand{0x0ull, 0x0u}, 1);", "return 0x2EDB0u;"}},
    {0x03DA12,
     {0x05C1},
     {"c->cycles += 8;", "m68k_bitop(c, 3, c->regs[2], m68k_operand{0x100ull, 0x0u});",
      "return 0x3DA14u;"}},
    {0x03E56E,
     {0xE57C},
     {"const uint32_t n = c->regs[2] & 63;", "c->cycles += 6 + 2 * n;",
      "m68k_shift(c, 4, n, m68k_operand{0x400ull, 0x0u}, 2);", "return 0x3E570u;"}},
    // Control-flow shapes.
    {0x001B86,
     {0x4E96},
     {"c->cycles += 16;", "m68k_push32(c, 0x1B88u);",
      "return m68k_ea_address(c, m68k_operand{0x602ull, 0x0u});"}},
    {0x0166C6, {0x60FE}, {"c->cycles += 10;", "return 0x166C6u;"}},
    {0x001000, {0x51CE, 0xFFFE}, {"return m68k_dbcc(c, 6, 1) ? 0x1000u : 0x1004u;"}},
    {0x001000, {0x6700, 0x0010}, {"c->cycles += t ? 10 : 12;", "return t ? 0x1012u : 0x1004u;"}},
    {0x001000,
     {0x4EB9, 0x0001, 0x2344},
     {"c->cycles += 20;", "m68k_push32(c, 0x1006u);", "return 0x12344u;"}},
    {0x001000, {0x4EF9, 0x0001, 0x2344}, {"c->cycles += 12;", "return 0x12344u;"}},
    {0x001000,
     {0x6100, 0x0100},
     {"c->cycles += 18;", "m68k_push32(c, 0x1004u);", "return 0x1102u;"}},
    {0x001000,
     {0x4EBB, 0x0004},
     {"c->cycles += 22;", "m68k_push32(c, 0x1004u);",
      "return m68k_ea_address(c, m68k_operand{0x8ull, 0x1006u});"}},
    {0x001000,
     {0x4EFB, 0x1002},
     {"c->cycles += 14;", "return m68k_ea_address(c, m68k_operand{0x10008ull, 0x1004u});"}},
    {0x001000,
     {0x4ED0},
     {"c->cycles += 8;", "return m68k_ea_address(c, m68k_operand{0x2ull, 0x0u});"}},
    {0x001000, {0x4E75}, {"c->cycles += 16;", "return m68k_pop32(c);"}},
    {0x001000, {0x4E73}, {"c->cycles += 20;", "m68k_rte(c);", "return c->pc;"}},
    {0x001000, {0x4E71}, {"c->cycles += 4;", "return 0x1002u;"}},
    {0x001000,
     {0x093C, 0x0044},
     {"c->cycles += 8;", "m68k_bitop(c, 0, c->regs[4], m68k_operand{0x9ull, 0x44u});",
      "return 0x1004u;"}},
};

TEST(Decoder, WorkedExamplesEmitTheirMembers) {
  for (const example& e : k_examples) {
    int ok = 0;
    std::string text = emit_at(e.pc, e.words, &ok);
    ASSERT_TRUE(ok) << std::hex << e.pc;
    // In the member's order: the cost before any call that can reach the bus, a branch's test
    // before its cost, the return last.
    size_t at = 0;
    for (const char* line : e.lines) {
      size_t found = text.find(line, at);
      EXPECT_NE(found, std::string::npos) << text << "missing or out of order: " << line;
      if (found != std::string::npos) at = found + strlen(line);
    }
  }
}

// Cycle constants of the edge cases: the member adds exactly these.
TEST(Decoder, CostsOfTheEdgeCases) {
  struct row {
    std::vector<uint16_t> words;
    uint32_t cycles;
  };
  const row rows[] = {
      {{0x48E0, 0xF000}, 40},  // MOVEM.L D0-D3,-(A0): mask 0x000F
      {{0x2F0E}, 12},          // MOVE.L A6,-(A7)
      {{0x2020}, 14},          // MOVE.L -(A0),D0
      {{0xD081}, 8},           // ADD.L D1,D0
      {{0xB081}, 6},           // CMP.L D1,D0
      {{0xD0BC, 0, 1}, 16},    // ADD.L #1,D0
      {{0xD1C1}, 8},           // ADDA.L D1,A0
      {{0xD0C1}, 8},           // ADDA.W D1,A0
      {{0xB1C9}, 6},           // CMPA.L A1,A0
      {{0x093C, 0x0044}, 8},   // BTST D4,#$44
      {{0xC4C3}, 0},           // MULU.W D3,D2
      {{0x0280, 0, 1}, 14},    // ANDI.L #1,D0
      {{0x0C80, 0, 1}, 14},    // CMPI.L #1,D0
      {{0x0080, 0, 1}, 16},    // ORI.L #1,D0
      {{0x5288}, 8},           // ADDQ.L #1,A0
      {{0x5248}, 8},           // ADDQ.W #1,A0
      {{0x4280}, 6},           // CLR.L D0
      {{0x4290}, 20},          // CLR.L (A0)
      {{0xE5BC}, 8},           // ROL.L D2,D4: the base; 2 per count added at run time
  };
  for (const row& r : rows) {
    std::vector<uint8_t> bytes;
    for (uint16_t w : r.words) {
      bytes.push_back(static_cast<uint8_t>(w >> 8));
      bytes.push_back(static_cast<uint8_t>(w));
    }
    xlat_code code{bytes.data(), 0x1000, static_cast<uint32_t>(bytes.size())};
    xlat_plan plan;
    ASSERT_TRUE(xlat_decode(code, 0x1000, &plan)) << std::hex << r.words[0];
    EXPECT_EQ(plan.cycles, r.cycles) << plan.text;
  }
}

// A shift by a register count costs its base plus 2 per step of the count's low 6 bits.
TEST(Decoder, RegisterCountShiftCosts) {
  struct row {
    uint16_t word;
    uint32_t count, cycles;
  };
  const row rows[] = {
      {0xE57C, 0, 6}, {0xE57C, 63, 132}, {0xE57C, 64, 6},  // ROL.W D2,D4
      {0xE5BC, 0, 8}, {0xE5BC, 63, 134}, {0xE5BC, 64, 8},  // ROL.L D2,D4
  };
  for (const row& r : rows) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(r.word >> 8), static_cast<uint8_t>(r.word)};
    xlat_code code{bytes, 0x1000, sizeof bytes};
    xlat_plan plan;
    ASSERT_TRUE(xlat_decode(code, 0x1000, &plan));
    m68k_context c{};
    c.regs[2] = r.count;
    EXPECT_EQ(xlat_run_plan(&c, plan), 0x1002u);
    EXPECT_EQ(c.cycles, r.cycles) << plan.text << " by " << r.count;
  }
}

// Words outside the supported forms have no member.
TEST(Decoder, RefusesUnsupportedForms) {
  const uint16_t refused[] = {
      0x57C8,  // DBEQ D0
      0x56C0,  // SNE D0
      0x4AC0,  // TAS D0
      0x4180,  // CHK D0,D0
      0x4E40,  // TRAP #0
      0x4E56,  // LINK A6
      0x4E5E,  // UNLK A6
      0x4850,  // PEA (A0)
      0x4E72,  // STOP
      0x4E70,  // RESET
      0x4E77,  // RTR
      0x4E76,  // TRAPV
      0x4800,  // NBCD D0
      0x4AFC,  // ILLEGAL
      0xA000,  // line A
      0xF000,  // line F
      0x40C0,  // MOVE from SR
      0x44C0,  // MOVE to CCR
      0x46C0,  // MOVE D0,SR
      0x4E68,  // MOVE USP,A0
      0x0A7C,  // EORI to SR
      0xC188,  // EXG D0,A0
      0x4890,  // MOVEM.W to (A0)
      0x4C90,  // MOVEM.W from (A0)
      0x4EE8,  // JMP (d16,A0)
      0x1008,  // MOVE.B A0,D0
      0x7100,  // MOVEQ with bit 8 set
      0x5008,  // ADDQ.B #8,A0
      0xE8C0,  // shift memory with a data register operand
      0x0E00,  // MOVES
      0xC0C8,  // MULU A0,D0
      0x4A48,  // TST.W A0
  };
  for (uint16_t w : refused) {
    uint8_t bytes[10] = {
        static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 0, 0x10, 0, 0, 0, 0, 0, 0};
    xlat_code code{bytes, 0x1000, sizeof bytes};
    xlat_plan plan;
    EXPECT_EQ(xlat_decode(code, 0x1000, &plan), 0) << std::hex << w << " " << plan.text;
  }
}

TEST(Decoder, RefusesWordsPastTheWindow) {
  const uint8_t bytes[] = {0x4E, 0xB9, 0x00, 0x01};  // JSR abs.L without its low word
  xlat_code code{bytes, 0x2000, sizeof bytes};
  xlat_plan plan;
  EXPECT_EQ(xlat_decode(code, 0x2000, &plan), 0);
  EXPECT_EQ(xlat_decode(code, 0x1FFE, &plan), 0);
}

}  // namespace
