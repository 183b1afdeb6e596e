// The flow analysis and the output: instruction starts from the vectors, descent, jump tables,
// the sweep, strict mode, hints and the table limits, on small hand-made program images.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "m68k/dispatch.h"
#include "tools/m68k_translator/flow.h"
#include "tools/m68k_translator/output.h"

namespace {

// A program image: vectors at 0 (the reset vector pointing at 0x400), 0xFF from 0x400 on (the
// words of an erased ROM, which do not decode), words placed by address.
struct image {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(0x2000, 0xFF);
  image() {
    std::fill(bytes.begin(), bytes.begin() + 0x400, 0);
    put32(4, 0x400);
  }
  void put16(uint32_t a, uint16_t w) {
    bytes[a] = static_cast<uint8_t>(w >> 8);
    bytes[a + 1] = static_cast<uint8_t>(w);
  }
  void put32(uint32_t a, uint32_t v) {
    put16(a, static_cast<uint16_t>(v >> 16));
    put16(a + 2, static_cast<uint16_t>(v));
  }
  void words(uint32_t a, std::initializer_list<uint16_t> ws) {
    for (uint16_t w : ws) {
      put16(a, w);
      a += 2;
    }
  }
  void put(const struct placed& p);
};

// Words to place at an address.
struct placed {
  uint32_t at;
  std::vector<uint16_t> words;
};

void image::put(const placed& p) {
  for (size_t i = 0; i < p.words.size(); i++)
    put16(p.at + 2 * static_cast<uint32_t>(i), p.words[i]);
}

struct outcome {
  int ok;
  std::string msg;
  xlat_program program;
  bool has(uint32_t pc) const {
    return std::any_of(program.members.begin(), program.members.end(),
                       [pc](const xlat_plan& p) { return p.pc == pc; });
  }
};

outcome analyse(const image& img, bool strict, const char* hints_text = "", bool tracking = true) {
  outcome o;
  xlat_hints hints;
  char msg[256] = "";
  EXPECT_TRUE(xlat_parse_hints(hints_text, &hints, msg, sizeof msg)) << msg;
  o.ok = xlat_analyse(img.bytes.data(), static_cast<uint32_t>(img.bytes.size()), hints, strict,
                      tracking, &o.program, msg, sizeof msg);
  o.msg = msg;
  return o;
}

constexpr uint16_t OP_NOP = 0x4E71, OP_RTS = 0x4E75, OP_ILLEGAL = 0x4AFC;

TEST(Flow, DescendsFromTheVectorsThroughBranchesAndCalls) {
  image img;
  img.put32(30 * 4, 0x600);            // level 6 autovector
  img.words(0x400, {0x6100, 0x0006,    // 400 BSR.W 408
                    0x60FE,            // 404 BRA.S 404
                    OP_ILLEGAL,        // 406 never reached
                    OP_NOP, OP_RTS});  // 408
  img.words(0x600, {0x4E73});          // 600 RTE
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  for (uint32_t pc : {0x400u, 0x404u, 0x408u, 0x40Au, 0x600u})
    EXPECT_TRUE(o.has(pc)) << std::hex << pc;
  EXPECT_FALSE(o.has(0x406));
  EXPECT_EQ(o.program.stats.count(xlat_stat::rte), 1u);
  EXPECT_EQ(o.program.members.front().pc, 0x400u);
  EXPECT_TRUE(std::is_sorted(o.program.members.begin(), o.program.members.end(),
                             [](const xlat_plan& a, const xlat_plan& b) { return a.pc < b.pc; }));
}

TEST(Flow, StrictModeFailsOnAFlowIntoAWordThatDoesNotDecode) {
  image img;
  img.words(0x400, {0x6702, OP_RTS, OP_ILLEGAL});  // BEQ.S 404: the target is ILLEGAL
  outcome o = analyse(img, true);
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.msg.find("000404"), std::string::npos) << o.msg;
  EXPECT_TRUE(analyse(img, false).ok);
  EXPECT_TRUE(analyse(img, true, "miss 404  # on purpose\n").ok);
}

// The message names what led the flow to the address it rejects. Each case's code is at 0x400,
// an RTS at 0x700 ends the program, and everything else is erased ROM.
TEST(Flow, StrictModeNamesWhatLedThere) {
  struct source_case {
    std::vector<uint16_t> code;
    const char* hints;
    const char* named;
  };
  const source_case cases[] = {
      {{0x6702, OP_RTS}, "", "000404, a word that does not decode: it is the target of BEQ.S"},
      {{0x7001}, "", "it is where MOVEQ #1,D0 at 000400 goes on"},
      {{0x6100, 0x0004, OP_ILLEGAL, OP_RTS}, "", "it is the return address of BSR.W $406 at"},
      {{0x303B, 0x0006, 0x4EFB, 0x0002, 0x01F8},
       "",  // an offset at 0x408 to 0x600
       "it is entry 0 of the jump table of JMP ($408,PC,D0.W) at 000404"},
      {{0x41F8, 0x0600, 0x4E90, OP_RTS},
       "",
       "it is the constant that LEA $600.W,A0 at 000400 loaded, taken by JSR (A0) at 000404"},
      {{OP_ILLEGAL}, "", "it is the address in vector 1 (at 000004)"},
      {{OP_RTS}, "entry 600\n", "000600, a word that does not decode: it is a start that the"},
  };
  for (const source_case& c : cases) {
    image img;
    img.put({0x400, c.code});
    img.put({0x700, {OP_RTS}});
    outcome o = analyse(img, true, c.hints);
    EXPECT_FALSE(o.ok) << c.named;
    EXPECT_NE(o.msg.find(c.named), std::string::npos) << o.msg;
  }
}

TEST(Flow, StrictModeFailsOnAJumpOutsideTheProgramUnlessNamedAMiss) {
  image img;
  img.words(0x400, {0x4EF9, 0x000F, 0xF000});  // JMP $0FF000.L
  EXPECT_FALSE(analyse(img, true).ok);
  outcome o = analyse(img, true, "miss 0FF000\n");
  ASSERT_TRUE(o.ok) << o.msg;
  EXPECT_EQ(o.program.stats.jump_target_missing, 1u);
}

TEST(Flow, OverlappingDecodingsAreKept) {
  image img;
  img.words(0x400, {0x6100, 0x0004,          // 400 BSR.W 406: inside the MOVE below
                    0x203C, 0x4E71, OP_RTS,  // 404 MOVE.L #$4E714E75,D0
                    OP_RTS});                // 40A
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  EXPECT_TRUE(o.has(0x404));
  EXPECT_TRUE(o.has(0x406));
  EXPECT_TRUE(o.has(0x408));
  EXPECT_GE(o.program.stats.overlapping, 2u);
}

TEST(Flow, FollowsTheThreeJumpTableIdioms) {
  image img;
  // Word offsets read by MOVE.W (d8,PC,D0.W),D0 and used by JSR (d8,PC,D0.W); table at 0x40A.
  img.words(0x400, {0x303B, 0x0008,    // 400 MOVE.W ($40A,PC,D0.W),D0
                    0x4EBB, 0x0004,    // 404 JSR ($40A,PC,D0.W)
                    OP_RTS,            // 408
                    0x0008, 0x000A,    // 40A offsets: 412, 414
                    OP_NOP, OP_NOP,    // 40E
                    OP_RTS, OP_RTS});  // 412, 414
  // BRA list entered by JMP (d8,PC,D1.W) at 0x500; list at 0x504.
  img.words(0x500, {0x4EFB, 0x1002,  // 500 JMP ($504,PC,D1.W)
                    0x6000, 0x00FA,  // 504 BRA.W 600
                    0x6000, 0x00F8,  // 508 BRA.W 602
                    OP_ILLEGAL});
  img.words(0x600, {OP_RTS, OP_RTS});
  // Long addresses loaded by MOVEA.L (0,A0,D0.W),A1 after LEA $700.W,A0, called by JSR (A1).
  img.put32(0x40, 0x680);            // an exception vector leads there
  img.words(0x680, {0x41F8, 0x0700,  // 680 LEA $700.W,A0
                    0x2270, 0x0000,  // 684 MOVEA.L (0,A0,D0.W),A1
                    0x4E91,          // 688 JSR (A1)
                    OP_RTS});
  img.put32(0x700, 0x720);
  img.put32(0x704, 0x724);
  img.put32(0x708, 0);  // the table ends
  img.words(0x720, {OP_RTS, OP_NOP, OP_RTS});
  img.put32(0x44, 0x500);
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  for (uint32_t pc : {0x412u, 0x414u, 0x504u, 0x508u, 0x600u, 0x602u, 0x720u, 0x724u})
    EXPECT_TRUE(o.has(pc)) << std::hex << pc;
  EXPECT_EQ(o.program.stats.jump_tables, 3u);
}

// JMP (d8,PC,D0.W) over a list of BRA.W at 0x40E: the recogniser follows D0 back to the
// instruction that last wrote it, and takes the offset table that a MOVE.W read into D0 only
// when that is it and the table has entries; otherwise it takes the BRA list. The cases at
// 0x500, 0x510 and 0x520 each sit behind a word the sweep reads as JSR abs.L.
TEST(Flow, FollowsAJumpTableThroughTheRegisterTheJumpUses) {
  constexpr uint16_t k_jsr_abs_l = 0x4EB9, MOVE_L_4_D0 = 0x203C;
  struct table_case {
    const char* what;
    std::vector<uint16_t> code;  // at 0x400, six words
  };
  const table_case cases[] = {
      {"an offset read into D0 before D0 is written otherwise",  // MOVE.W ($420,PC,D0.W),D0
       {0x303B, 0x001E, MOVE_L_4_D0, 0x0000, 0x0004}},
      {"an offset read into D1", {0x323B, 0x001E, MOVE_L_4_D0, 0x0000, 0x0004}},
      {"an offset read whose table has no entries", {0x303B, 0x001E, OP_NOP, OP_NOP, OP_NOP}},
  };
  for (const table_case& c : cases) {
    image img;
    img.words(0x400, std::initializer_list<uint16_t>{});
    for (size_t i = 0; i < c.code.size(); i++) img.put16(0x400 + 2 * i, c.code[i]);
    img.words(0x40A, {0x4EFB, 0x0002,  // 40A JMP ($40E,PC,D0.W)
                      0x6000, 0x00F0,  // 40E BRA.W 500
                      0x6000, 0x00FC,  // 412 BRA.W 510
                      0x6000, 0x0108,  // 416 BRA.W 520
                      OP_ILLEGAL});
    img.put16(0x420, 0x0001);  // an offset to an odd address
    for (uint32_t a : {0x4FEu, 0x50Eu, 0x51Eu}) img.words(a, {k_jsr_abs_l, OP_NOP, OP_RTS, OP_RTS});
    outcome o = analyse(img, true);
    ASSERT_TRUE(o.ok) << c.what << ": " << o.msg;
    for (uint32_t pc : {0x500u, 0x510u, 0x520u})
      EXPECT_TRUE(o.has(pc)) << c.what << " " << std::hex << pc;
    EXPECT_EQ(o.program.stats.jump_tables, 1u) << c.what;
    EXPECT_EQ(o.program.stats.table_entries, 3u) << c.what;
  }
}

// A table of long addresses at 0x420 (one entry, 0x430) read by MOVEA.L into A0 before
// JSR (A0): the read must be what last wrote A0, and a base in A1 must come from a LEA that last
// wrote A1; any other write between makes the jump no table's.
TEST(Flow, TakesALongTableFromTheLastWritersOfItsRegisters) {
  constexpr uint16_t READ_PC = 0x207B, FROM_420 = 0x001E;  // MOVEA.L ($420,PC,D0.W),A0
  constexpr uint16_t LEA_A1 = 0x43F8, READ_A1 = 0x2071, JSR_A0 = 0x4E90;  // (0,A1,D0.W),A0
  struct long_case {
    const char* what;
    std::vector<uint16_t> code;  // at 0x400
    bool table;
  };
  const long_case cases[] = {
      {"read through PC", {READ_PC, FROM_420, JSR_A0, OP_RTS}, true},
      {"another register written between", {READ_PC, FROM_420, 0x7201, JSR_A0, OP_RTS}, true},
      {"ADDQ.L #2,A0 between", {READ_PC, FROM_420, 0x5488, JSR_A0, OP_RTS}, false},
      {"read through A1", {LEA_A1, 0x0420, READ_A1, 0x0000, JSR_A0, OP_RTS}, true},
      {"ADDQ.L #4,A1 between the LEA and the read",
       {LEA_A1, 0x0420, 0x5889, READ_A1, 0x0000, JSR_A0, OP_RTS},
       false},
  };
  for (const long_case& c : cases) {
    image img;
    img.put({0x400, c.code});
    img.put({0x420, {0x0000, 0x0430, 0x0000, 0x0000}});
    img.put({0x430, {OP_RTS}});
    outcome o = analyse(img, true);
    ASSERT_TRUE(o.ok) << c.what << ": " << o.msg;
    EXPECT_EQ(o.program.stats.jump_tables, c.table ? 1u : 0u) << c.what;
  }
}

// LEA of a constant address into An, then JSR (An) or JMP (An): the address is a start, unless
// An changes in between. Each target sits behind a word the sweep reads as JSR abs.L, which
// swallows the target's first two words, so that only the LEA leads there.
TEST(Flow, FollowsAnLeaIntoAnIndirectCallOrJump) {
  constexpr uint16_t k_jsr_abs_l = 0x4EB9;
  image img;
  img.words(0x400, {0x41F8,      0x0422,          // 400 LEA $422.W,A0
                    0x4E90,                       // 404 JSR (A0)
                    0x43FA,      0x0012,          // 406 LEA ($41A,PC),A1
                    0x5489,                       // 40A ADDQ.L #2,A1: A1 changes
                    0x4E91,                       // 40C JSR (A1): not followed
                    0x45F9,      0x0000, 0x0428,  // 40E LEA $428.L,A2
                    0x4ED2,                       // 414 JMP (A2)
                    k_jsr_abs_l, OP_RTS,          // 416 the sweep's JSR abs.L swallows 418 and 41A
                    OP_NOP,      OP_RTS,          // 41A
                    OP_ILLEGAL,                   // 41E
                    k_jsr_abs_l,                  // 420 swallows 422 and 424
                    OP_NOP,      OP_RTS,          // 422
                    k_jsr_abs_l,                  // 426 swallows 428 and 42A
                    OP_RTS,      OP_NOP, OP_RTS});  // 428
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  for (uint32_t pc : {0x422u, 0x424u, 0x428u}) EXPECT_TRUE(o.has(pc)) << std::hex << pc;
  EXPECT_FALSE(o.has(0x41A));
  EXPECT_EQ(o.program.stats.tracked_targets, 2u);
}

// The tracking of constant addresses in A0-A7, one routine per case at 0x400 (with a subroutine
// at 0x440 where the case calls one). The two targets 0x480 and 0x490 each sit right after a
// word the sweep reads as JSR abs.L, which swallows the target's first two words, so that only
// a tracked constant leads there.
TEST(Flow, TracksConstantAddressesThroughARoutine) {
  constexpr uint16_t k_jsr_abs_l = 0x4EB9, LEA_A0 = 0x41F8, LEA_A1 = 0x43F8, JSR_A0 = 0x4E90;
  constexpr uint16_t MOVEA_L_A0 = 0x207C, BSR_W_440_FROM_404 = 0x6100;
  enum : unsigned { none = 0, first = 1, second = 2 };  // which targets become members
  struct tracking_case {
    const char* what;
    std::vector<uint16_t> code;  // at 0x400
    std::vector<uint16_t> sub;   // at 0x440
    unsigned found;
  };
  std::vector<uint16_t> twenty_with_a_loop = {0x45F8, 0x0480,   // 400 LEA $480.W,A2
                                              0x7203,           // 404 MOVEQ #3,D1
                                              OP_NOP,           // 406
                                              0x51C9, 0xFFFC};  // 408 DBF D1,406
  for (int i = 0; i < 16; i++) twenty_with_a_loop.push_back(OP_NOP);
  twenty_with_a_loop.insert(twenty_with_a_loop.end(), {0x4E92, OP_RTS});  // JSR (A2)
  const tracking_case cases[] = {
      {"LEA abs.W, JSR (An)", {LEA_A0, 0x0480, JSR_A0, OP_RTS}, {}, first},
      {"LEA abs.L, JMP (An)", {0x41F9, 0x0000, 0x0480, 0x4ED0}, {}, first},
      {"LEA (d16,PC)", {0x41FA, 0x007E, JSR_A0, OP_RTS}, {}, first},
      {"MOVEA.L #, JMP (An)", {MOVEA_L_A0, 0x0000, 0x0480, 0x4ED0}, {}, first},
      {"MOVEA.W # sign-extends", {0x307C, 0x0480, 0x4ED0}, {}, first},
      {"20 instructions and a loop between", twenty_with_a_loop, {}, first},
      {"BRA.S over data", {LEA_A0, 0x0480, 0x6004, 0xFFFF, 0xFFFF, JSR_A0, OP_RTS}, {}, first},
      {"two paths that agree",  // BEQ.S 408; LEA; BRA.S 40E; 408 MOVEA.L #; 40E JSR (A0)
       {0x6706, LEA_A0, 0x0480, 0x6006, MOVEA_L_A0, 0x0000, 0x0480, JSR_A0, OP_RTS},
       {},
       first},
      {"two paths that differ",
       {0x6706, LEA_A0, 0x0480, 0x6006, MOVEA_L_A0, 0x0000, 0x0490, JSR_A0, OP_RTS},
       {},
       none},
      {"a path that loads nothing", {0x6704, LEA_A0, 0x0480, JSR_A0, OP_RTS}, {}, none},
      {"a loop that loads again",  // 406 is entered with 480 and with 490; after it, 490
       {LEA_A0, 0x0480, 0x7201, 0x3011, LEA_A0, 0x0490, 0x51C9, 0xFFF8, JSR_A0, OP_RTS},
       {},
       second},
      {"ADDQ to An", {LEA_A0, 0x0480, 0x5488, JSR_A0, OP_RTS}, {}, none},
      {"(An)+", {LEA_A0, 0x0480, 0x3018, JSR_A0, OP_RTS}, {}, none},
      {"-(An)", {LEA_A0, 0x0480, 0x3020, JSR_A0, OP_RTS}, {}, none},
      {"MOVEM to registers", {LEA_A0, 0x0480, 0x4CDF, 0x0100, JSR_A0, OP_RTS}, {}, none},
      {"EXG", {LEA_A0, 0x0480, 0xC149, JSR_A0, OP_RTS}, {}, none},
      {"MOVEA from memory", {LEA_A0, 0x0480, 0x2050, JSR_A0, OP_RTS}, {}, none},
      {"writes to another register",  // LEA $490.W,A1; ADDQ.L #2,A1; JSR (A0)
       {LEA_A0, 0x0480, LEA_A1, 0x0490, 0x5489, JSR_A0, OP_RTS},
       {},
       first},
      {"a call whose callee writes An",
       {LEA_A0, 0x0480, BSR_W_440_FROM_404, 0x003A, JSR_A0, OP_RTS},
       {0x2049, OP_RTS},  // MOVEA.L A1,A0
       none},
      {"a call whose callee leaves An alone",
       {LEA_A0, 0x0480, BSR_W_440_FROM_404, 0x003A, JSR_A0, OP_RTS},
       {0x7001, OP_RTS},  // MOVEQ #1,D0
       first},
      {"a call whose callee calls one that writes An",
       {LEA_A0, 0x0480, BSR_W_440_FROM_404, 0x003A, JSR_A0, OP_RTS},
       {0x6102, OP_RTS, 0x2049, OP_RTS},  // BSR.S 446; RTS; 446 MOVEA.L A1,A0
       none},
      {"a callee that recurses",
       {LEA_A0, 0x0480, BSR_W_440_FROM_404, 0x003A, JSR_A0, OP_RTS},
       {0x6706, 0x7001, 0x6100, 0xFFFA, OP_RTS},  // BEQ.S 448; MOVEQ; BSR.W 440; RTS
       none},
      {"a call through a register whose callee writes An",  // LEA $440.W,A1; JSR (A1)
       {LEA_A0, 0x0480, LEA_A1, 0x0440, 0x4E91, JSR_A0, OP_RTS},
       {0x2049, OP_RTS},
       none},
      {"a loop calling a callee that saves and restores An",  // BSR.W 440; DBF D1,406
       {LEA_A0, 0x0480, 0x7201, 0x6100, 0x0038, 0x51C9, 0xFFFA, JSR_A0, OP_RTS},
       {0x48E7, 0x4080, LEA_A0, 0x0490, 0x4CDF, 0x0102, OP_RTS},  // MOVEM.L A0/D1 out and back
       first},
      {"a callee that takes An from the stack without saving it",
       {LEA_A0, 0x0480, 0x7201, 0x6100, 0x0038, 0x51C9, 0xFFFA, JSR_A0, OP_RTS},
       {0x48E7, 0x4000, 0x4CDF, 0x0100, OP_RTS},  // MOVEM.L D1,-(A7); MOVEM.L (A7)+,A0
       none},
      {"a callee that restores An with MOVEM.W",
       {LEA_A0, 0x0480, 0x7201, 0x6100, 0x0038, 0x51C9, 0xFFFA, JSR_A0, OP_RTS},
       {0x48A7, 0x0080, 0x4C9F, 0x0100, OP_RTS},  // MOVEM.W A0 out and back: sign-extended
       none},
      {"a loop calling through a register whose callee leaves An alone",
       {LEA_A0, 0x0480, LEA_A1, 0x0440, 0x7201, 0x4E91, 0x51C9, 0xFFFC, JSR_A0, OP_RTS},
       {0x7001, OP_RTS},  // 40A JSR (A1); DBF D1,40A; JSR (A0)
       first},
  };
  for (const tracking_case& c : cases) {
    image img;
    img.words(0x400, std::initializer_list<uint16_t>{});
    for (size_t i = 0; i < c.code.size(); i++) img.put16(0x400 + 2 * i, c.code[i]);
    for (size_t i = 0; i < c.sub.size(); i++) img.put16(0x440 + 2 * i, c.sub[i]);
    img.words(0x47E, {k_jsr_abs_l, OP_NOP, OP_RTS, OP_RTS});  // 480: the first target
    img.words(0x48E, {k_jsr_abs_l, OP_NOP, OP_RTS, OP_RTS});  // 490: the second target
    for (bool tracking : {true, false}) {
      outcome o = analyse(img, true, "", tracking);
      ASSERT_TRUE(o.ok) << c.what << ": " << o.msg;  // an untracked jump is no error
      unsigned expected = tracking ? c.found : none;
      EXPECT_EQ(o.has(0x480), (expected & first) != 0) << c.what << ", tracking " << tracking;
      EXPECT_EQ(o.has(0x490), (expected & second) != 0) << c.what << ", tracking " << tracking;
    }
  }
}

// A callee leaves its caller's constant in A4 only when every path to its returns takes A4 back
// from the stack slot it saved it in, with A7 back where it was and the return address as the
// call left it, and when the interrupt handlers give A4 back as well. The caller at 0x400 loads
// 0x480 into A4 (and 0x490 into A3), calls the callee at 0x440 and jumps through A4. In the rows
// where the callee gives A4 back, 0x480 holds code behind a word the sweep reads as JSR abs.L, so
// only the tracked constant leads there. In the others the callee may return with 0x490 in A4,
// and 0x480 is erased ROM: following the stale constant there would fail the strict analysis.
// A jump table counts as every way its jump can go only when its index is shown to select one
// of its entries; a path ends where no instruction can be (the program stops there).
TEST(Flow, KeepsAConstantAcrossACallOnlyWhenTheCalleeGivesTheRegisterBack) {
  constexpr uint16_t k_jsr_abs_l = 0x4EB9, TST_W_D0 = 0x4A40, SUBQ_W_1_D0 = 0x5340;
  constexpr uint16_t SAVE_A4 = 0x48E7, A4_OUT = 0x0008;      // MOVEM.L A4,-(A7)
  constexpr uint16_t RESTORE_A4 = 0x4CDF, A4_BACK = 0x1000;  // MOVEM.L (A7)+,A4
  constexpr uint16_t LEA_A4 = 0x49F8, REAL = 0x0490;         // LEA $490.W,A4
  constexpr uint16_t PUSH_A4 = 0x2F0C, POP_A4 = 0x285F;      // MOVE.L A4,-(A7); MOVEA.L (A7)+,A4
  constexpr uint16_t LEA_4_A7_A0 = 0x41EF, MOVE_L_IMM_TO_A0 = 0x20BC;  // LEA (4,A7),A0; (A0)
  constexpr uint16_t OP_RTE = 0x4E73, MOVEQ_2_D0 = 0x7002, MOVEQ_8_D0 = 0x7008;
  constexpr uint16_t JMP_PC_D0 = 0x4EFB, MOVE_W_PC_D0_D0 = 0x303B;  // (d8,PC,D0.W) forms
  constexpr uint16_t MOVEA_L_PC_D0_A0 = 0x207B;                     // MOVEA.L (d8,PC,D0.W),A0
  // The vector of the level 6 interrupt, pointing at a handler at 0x4A0.
  const placed level6_at_4a0 = {4 * (24 + 6), {0x0000, 0x04A0}};
  // At 0x460: RTS, then at 0x462 code that loads 0x490 into A4 and returns.
  const placed case_462 = {0x460, {OP_RTS, LEA_A4, REAL, OP_RTS}};
  // At 0x450: two word offsets from 0x450, to the RTS at 0x454 and 0x456 once adjusted.
  auto offsets_450 = [&](uint16_t first, uint16_t second) {
    return placed{0x450, {first, second, OP_RTS, OP_RTS}};
  };
  // A callee's words with, at 0x460, code that loads 0x490 into A4 and returns.
  auto then_460 = [&](std::vector<uint16_t> words) {
    words.resize(0x10, 0xFFFF);
    words.insert(words.end(), {LEA_A4, REAL, OP_RTS});
    return words;
  };
  struct callee_case {
    const char* what;
    std::vector<uint16_t> callee;  // at 0x440
    bool kept;
    std::vector<placed> elsewhere = {};  // further words: tables, cases, a handler
    unsigned tracked = 0;                // targets that the callee's own tracked constants lead to
    bool strict = true;  // false: the flow reaches an address without code on purpose
  };
  const callee_case cases[] = {
      {"A4 written after its restore",
       {SAVE_A4, A4_OUT, RESTORE_A4, A4_BACK, LEA_A4, REAL, OP_RTS},
       false},
      {"an early exit writing A4 without the save",  // 442 BEQ.S 44A
       {TST_W_D0, 0x6706, LEA_A4, REAL, OP_RTS,      //
        SAVE_A4, A4_OUT, LEA_A4, REAL, RESTORE_A4, A4_BACK, OP_RTS},
       false},
      {"the saved slot overwritten before the restore",  // MOVE.L #$490,(A7)
       {SAVE_A4, A4_OUT, 0x2EBC, 0x0000, REAL, RESTORE_A4, A4_BACK, OP_RTS},
       false},
      {"two registers restored crosswise",  // MOVEM.L A3/A4,-(A7); A4 from A3's slot, A3 from A4's
       {SAVE_A4, 0x0018, RESTORE_A4, A4_BACK, RESTORE_A4, 0x0800, OP_RTS},
       false},
      {"one path dropping the slot with ADDQ #4,A7",  // 44A BEQ.S 450; ADDQ.L #4,A7; RTS
       {SAVE_A4, A4_OUT, LEA_A4, REAL, TST_W_D0, 0x6704, 0x588F, OP_RTS, RESTORE_A4, A4_BACK,
        OP_RTS},
       false},
      {"the saved slot overwritten by a routine it calls",     // 444 BSR.S 44C
       {SAVE_A4, A4_OUT, 0x6106, RESTORE_A4, A4_BACK, OP_RTS,  //
        0x2F7C, 0x0000, REAL, 0x0004, OP_RTS},                 // 44C MOVE.L #$490,(4,A7)
       false},
      {"a recursion overwriting the slot of the call it returns to",        // 448 BSR.S 440
       {SAVE_A4, A4_OUT, SUBQ_W_1_D0, 0x6702, 0x61F6, RESTORE_A4, A4_BACK,  //
        0x2F7C, 0x0000, REAL, 0x0004, OP_RTS},
       false},
      {"the slot written through a copy of A7 made by LEA (A7),A0",  // MOVE.L A4,(A0)
       {SAVE_A4, A4_OUT, LEA_A4, REAL, 0x41D7, 0x208C, RESTORE_A4, A4_BACK, OP_RTS},
       false},
      {"the slot written by a routine it calls through LEA (4,A7),A0",  // 444 BSR.S 44C
       {SAVE_A4, A4_OUT, 0x6106, RESTORE_A4, A4_BACK, OP_RTS,           //
        LEA_4_A7_A0, 0x0004, MOVE_L_IMM_TO_A0, 0x0000, REAL, OP_RTS},
       false},
      {"the slot written by a routine it calls through LEA (4,A7),A1 and MOVEM",  // D2,-(A1)
       {SAVE_A4, A4_OUT, 0x6106, RESTORE_A4, A4_BACK, OP_RTS,                     //
        0x43EF, 0x0004, 0x48E1, 0x2000, OP_RTS},
       false},
      {"a return into code that loads A4, pushed by MOVE.L #,-(A7)",
       then_460({0x2F3C, 0x0000, 0x0460, OP_RTS}), false},
      {"the return address replaced by MOVE.L #,(A7)", then_460({0x2EBC, 0x0000, 0x0460, OP_RTS}),
       false},
      {"the return address replaced by a routine it calls",  // BSR.S 444; RTS; MOVE.L #,(4,A7)
       then_460({0x6102, OP_RTS, 0x2F7C, 0x0000, 0x0460, 0x0004, OP_RTS}), false},
      {"a return into code that loads A4, pushed from A0",  // LEA $460.W,A0; MOVE.L A0,-(A7)
       then_460({0x41F8, 0x0460, 0x2F08, OP_RTS}), false},
      {"the supervisor state left between save and restore",  // ANDI #$DFFF,SR: another A7
       {PUSH_A4, 0x027C, 0xDFFF, LEA_A4, REAL, POP_A4, OP_RTS},
       false},
      {"saved at the entry and restored before every RTS",  // 44A BEQ.S 452
       {SAVE_A4, A4_OUT, LEA_A4, REAL, TST_W_D0, 0x6706, RESTORE_A4, A4_BACK, OP_RTS, RESTORE_A4,
        A4_BACK, OP_RTS},
       true},
      {"saved and restored with MOVE.L", {PUSH_A4, LEA_A4, REAL, POP_A4, OP_RTS}, true},
      {"taken back by displacement, the slots dropped after",            // MOVEM.L D0/A4,-(A7)
       {SAVE_A4, 0x8008, LEA_A4, REAL, 0x286F, 0x0004, 0x508F, OP_RTS},  // (4,A7),A4; ADDQ.L #8
       true},
      {"nested: a saving routine called with A4 saved and after its restore",  // BSR.S 44E twice
       {SAVE_A4, A4_OUT, 0x6108, RESTORE_A4, A4_BACK, 0x6102, OP_RTS,          //
        PUSH_A4, LEA_A4, REAL, POP_A4, OP_RTS},
       true},
      {"recursive",  // 44C BSR.S 440 while A4 is saved
       {SAVE_A4, A4_OUT, LEA_A4, REAL, SUBQ_W_1_D0, 0x6702, 0x61F2, RESTORE_A4, A4_BACK, OP_RTS},
       true},
      {"restored before a tail call",  // 44C BRA.S 450; 450 MOVEQ #1,D0; RTS
       {SAVE_A4, A4_OUT, LEA_A4, REAL, RESTORE_A4, A4_BACK, 0x6002, 0xFFFF, 0x7001, OP_RTS},
       true},
      {"a loop that pushes and pops",  // MOVEQ #1,D1; 442 ...; DBF D1,442
       {0x7201, PUSH_A4, LEA_A4, REAL, POP_A4, 0x51C9, 0xFFF6, OP_RTS},
       true},
      {"stack arguments read through A7 and the status register's mask changed",
       {PUSH_A4, 0x202F, 0x0008, 0x027C, 0xF0FF, LEA_A4, REAL, POP_A4, OP_RTS},  // ANDI #,SR
       true},
      // A return by a jump: ADDQ.L #4,A7 drops the return address, then on to the caller's
      // JMP (A4) at 0x40C, which never returns.
      {"a return by JMP (A0) into the caller, which never returns",  // LEA $40C.W,A0
       {0x588F, LEA_A4, REAL, 0x41F8, 0x040C, 0x4ED0},
       false,
       {},
       1},
      // Jump tables.
      {"a long table's address adjusted after its read",  // 442 ($450,PC,D0.W); ADDQ.L #2,A0
       {0x7000, MOVEA_L_PC_D0_A0, 0x000C, 0x5488, 0x4E90, OP_RTS},  // JSR (A0)
       false,
       {{0x450, {0x0000, 0x0460}}, case_462}},
      {"an inline last case after a BRA.W list",  // JMP ($446,PC,D0.W) with D0 = 8
       {MOVEQ_8_D0, JMP_PC_D0, 0x0002, 0x6000, 0x0018, 0x6000, 0x0014, LEA_A4, REAL, OP_RTS},
       false,
       {{0x460, {OP_RTS}}}},
      {"a BRA.S list that stops at an RTS entry",  // D0 = 4: 44A BRA.S 452 after 448 RTS
       {0x7004, JMP_PC_D0, 0x0002, 0x6008, OP_RTS, 0x6006, 0xFFFF, 0xFFFF, OP_RTS, LEA_A4, REAL,
        OP_RTS},
       false},
      {"a long table with a null entry before the one used, called by JSR (A0)",  // D0 = 8
       {MOVEQ_8_D0, MOVEA_L_PC_D0_A0, 0x000C, 0x4E90, OP_RTS},
       false,
       {{0x450, {0x0000, 0x0460, 0x0000, 0x0000, 0x0000, 0x0462}}, case_462}},
      {"a long table with a null entry before the one used, taken by JMP (A0)",
       {MOVEQ_8_D0, MOVEA_L_PC_D0_A0, 0x000C, 0x4ED0},
       false,
       {{0x450, {0x0000, 0x0460, 0x0000, 0x0000, 0x0000, 0x0462}}, case_462}},
      {"a word table with an odd entry before the one used",  // D0 = 4; ($450,PC,D0.W)
       {0x7004, MOVE_W_PC_D0_D0, 0x000C, JMP_PC_D0, 0x0008},
       false,
       {{0x450, {0x0010, 0x0001, 0x0012}}, case_462}},
      {"a level 6 handler dispatching through a BRA.W list with an inline last case",
       {OP_RTS},
       false,
       {level6_at_4a0,
        {0x4A0,
         {MOVEQ_8_D0, JMP_PC_D0, 0x0002, 0x6000, 0x0018, 0x6000, 0x0014, LEA_A4, REAL, OP_RTE}},
        {0x4C0, {OP_RTE}}}},
      {"a level 6 handler that writes the index between its bound and the jump",  // D0 = 0
       {0x7000, JMP_PC_D0, 0x0002, 0x6000, 0x0018, 0x6000, 0x0014, LEA_A4, REAL, OP_RTS},
       false,
       {{0x460, {OP_RTS}}, level6_at_4a0, {0x4A0, {MOVEQ_8_D0, OP_RTE}}}},
      // 440 LEA $460.W,A0; MOVEQ #0,D0; 446 JMP ($44A,PC,D0.W): a BRA.W to 454 JMP (A0), then
      // an inline case at 44E. The code at 460, which the summary comes to through the constant
      // in A0 after the jump, sets D0 to 4 and branches back to the jump.
      {"a branch back to a table's jump from code the summary finds after it",
       {0x41F8, 0x0460, 0x7000, JMP_PC_D0, 0x0002, 0x6000, 0x0008, LEA_A4, REAL, OP_RTS, 0x4ED0},
       false,
       {{0x460, {0x7004, 0x60E2}}}},  // MOVEQ #4,D0; BRA.S 446
      {"a bound on the index whose branch enters between it and the jump",  // CMPI.W #0,D0;
       {0x0C40, 0x0000, 0x6204, 0xD040, OP_NOP, MOVE_W_PC_D0_D0, 0x0014, JMP_PC_D0, 0x0010},
       false,  // 444 BHI.S 44A past ADD.W D0,D0 to the read of ($460,PC,D0.W)
       {{0x460, {0x0010, 0x0001, 0x0012}}, {0x470, {OP_RTS, LEA_A4, REAL, OP_RTS}}}},
      {"a word table bounded by CMPI and BHI and scaled by ADD",  // CMPI.W #1,D0; BHI.S 450
       {0x0C40, 0x0001, 0x620A, 0xD040, MOVE_W_PC_D0_D0, 0x0016, JMP_PC_D0, 0x0012, OP_RTS},
       true,
       {{0x460, {0x0004, 0x0006, OP_RTS, OP_RTS}}}},
      {"word offsets masked by ANDI.W #$FFFE",  // D0 = 2: the offset 7 becomes 6
       {MOVEQ_2_D0, MOVE_W_PC_D0_D0, 0x000C, 0x0240, 0xFFFE, JMP_PC_D0, 0x0004},
       true,
       {offsets_450(0x0004, 0x0007)}},
      {"word offsets extended by EXT.L for a long index",  // JMP ($450,PC,D0.L)
       {MOVEQ_2_D0, MOVE_W_PC_D0_D0, 0x000C, 0x48C0, JMP_PC_D0, 0x0806},
       true,
       {offsets_450(0x0004, 0x0006)}},
      {"word offsets scaled by LSL.W #1",  // the offsets 2 and 3 become 4 and 6
       {MOVEQ_2_D0, MOVE_W_PC_D0_D0, 0x000C, 0xE348, JMP_PC_D0, 0x0006},
       true,
       {offsets_450(0x0002, 0x0003)}},
      // Paths that end where the program stops.
      {"a path into erased ROM",  // 442 BEQ.S 446
       {TST_W_D0, 0x6702, OP_RTS},
       true,
       {},
       0,
       false},
      {"a level 6 handler with a path into RAM",  // 4A2 BEQ.S 4AA; JMP $FF0000.L; RTE
       {OP_RTS},
       true,
       {level6_at_4a0, {0x4A0, {TST_W_D0, 0x6706, 0x4EF9, 0x00FF, 0x0000, OP_RTE}}},
       0,
       false},
  };
  for (const callee_case& c : cases) {
    image img;
    img.words(0x400, {0x47F8, 0x0490,            // 400 LEA $490.W,A3
                      LEA_A4, 0x0480,            // 404 LEA $480.W,A4
                      0x6100, 0x0036, 0x4ED4});  // 408 BSR.W 440; 40C JMP (A4)
    for (size_t i = 0; i < c.callee.size(); i++) img.put16(0x440 + 2 * i, c.callee[i]);
    for (const placed& p : c.elsewhere) img.put(p);
    if (c.kept) img.words(0x47E, {k_jsr_abs_l, OP_NOP, OP_RTS, OP_RTS});
    img.words(0x490, {0x60FE});  // 490 BRA.S 490
    for (bool tracking : {true, false}) {
      outcome o = analyse(img, c.strict, "", tracking);
      ASSERT_TRUE(o.ok) << c.what << ", tracking " << tracking << ": " << o.msg;
      bool followed = tracking && c.kept;
      EXPECT_EQ(o.has(0x480), followed) << c.what << ", tracking " << tracking;
      EXPECT_EQ(o.program.stats.tracked_targets, (followed ? 1u : 0u) + (tracking ? c.tracked : 0))
          << c.what;
    }
  }
}

// An interrupt may come between any two instructions: a register that some handler the board's
// interrupts lead to (levels 5 and 6) does not give back keeps no constant. The code at 0x400
// loads 0x480 into A4 and jumps through it; 0x480 holds code behind a word the sweep reads as
// JSR abs.L when the rows keep A4, and is erased ROM when they do not.
TEST(Flow, KeepsNoConstantInARegisterThatAnInterruptHandlerWrites) {
  constexpr uint16_t k_jsr_abs_l = 0x4EB9, OP_RTE = 0x4E73, LEA_A4 = 0x49F8, REAL = 0x0490;
  constexpr uint16_t SAVE_ALL = 0x48E7, ALL_OUT = 0xFFFE, RESTORE_ALL = 0x4CDF, ALL_BACK = 0x7FFF;
  struct handler_case {
    const char* what;
    unsigned level;
    std::vector<uint16_t> handler;  // at 0x4A0
    bool kept;
  };
  const handler_case cases[] = {
      {"a level 6 handler that loads A4", 6, {LEA_A4, REAL, OP_RTE}, false},
      {"a level 5 handler that loads A4", 5, {LEA_A4, REAL, OP_RTE}, false},
      {"a handler ending in RTS", 6, {OP_RTS}, false},
      {"a handler calling through a register it did not load", 6, {0x4E90, OP_RTE}, false},
      {"a handler that leaves A4 alone", 6, {0x7001, OP_RTE}, true},
      {"a handler saving every register around a call",  // BSR.S 4AE; RTE; 4AE
       6,
       {SAVE_ALL, ALL_OUT, 0x6108, RESTORE_ALL, ALL_BACK, OP_RTE, 0xFFFF, LEA_A4, REAL, OP_RTS},
       true},
      {"a handler saving every register around a call through a constant",  // LEA $4B4.W,A6
       5,
       {SAVE_ALL, ALL_OUT, 0x4DF8, 0x04B4, 0x4E96, RESTORE_ALL, ALL_BACK, OP_RTE, 0xFFFF, 0xFFFF,
        LEA_A4, REAL, OP_RTS},
       true},
  };
  for (const handler_case& c : cases) {
    image img;
    img.words(0x400, {LEA_A4, 0x0480, 0x4ED4});  // LEA $480.W,A4; JMP (A4)
    img.put32(4 * (24 + c.level), 0x4A0);
    for (size_t i = 0; i < c.handler.size(); i++) img.put16(0x4A0 + 2 * i, c.handler[i]);
    if (c.kept) img.words(0x47E, {k_jsr_abs_l, OP_NOP, OP_RTS, OP_RTS});
    img.words(0x490, {0x60FE});  // 490 BRA.S 490
    outcome o = analyse(img, true);
    ASSERT_TRUE(o.ok) << c.what << ": " << o.msg;
    EXPECT_EQ(o.has(0x480), c.kept) << c.what;
  }
}

// A tracked target of the flow is the flow's: in strict mode it must hold code. One found in
// code that only the sweep decoded is followed too, but is no error when it holds none.
TEST(Flow, TrackedTargetsKeepTheirOrigin) {
  image img;
  img.words(0x400, {0x41F8, 0x0600, 0x4E90, OP_RTS});  // LEA $600.W,A0; JSR (A0): erased ROM
  outcome flow = analyse(img, true);
  EXPECT_FALSE(flow.ok);
  EXPECT_NE(flow.msg.find("000600"), std::string::npos) << flow.msg;
  EXPECT_TRUE(analyse(img, true, "", false).ok);
  image swept;
  swept.words(0x400, {OP_RTS, OP_ILLEGAL,                // 402: the sweep starts after it
                      0x41F8, 0x0600, 0x4ED0,            // 404 LEA $600.W,A0; JMP (A0): erased
                      0x43F8, 0x0700, 0x4ED1});          // 40A LEA $700.W,A1; JMP (A1)
  swept.words(0x6FE, {0x4EB9, OP_NOP, OP_RTS, OP_RTS});  // 700 behind a JSR abs.L word
  outcome o = analyse(swept, true);
  ASSERT_TRUE(o.ok) << o.msg;
  EXPECT_TRUE(o.has(0x700));
  EXPECT_EQ(o.program.stats.tracked_targets, 2u);
  EXPECT_NE(xlat_format_stats(o.program).find("targets from tracked constants: 2"),
            std::string::npos);
}

TEST(Flow, SweepsTheGapsAndTrimsThePadding) {
  image img;
  img.words(0x400, {OP_RTS, OP_ILLEGAL, 0x7001, OP_RTS});  // 402 ILLEGAL; 404 MOVEQ #1,D0, 406 RTS
  std::fill(img.bytes.begin() + 0x408, img.bytes.begin() + 0x1000, 0);  // zero padding, then 0xFF
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  EXPECT_TRUE(o.has(0x404));
  EXPECT_TRUE(o.has(0x406));
  EXPECT_FALSE(o.has(0x402));
  EXPECT_EQ(o.program.region_end, 0x408u);
  EXPECT_EQ(o.program.stats.swept_starts, 2u);  // the sweep decodes on after each start
}

// The runtime's index takes a table of fewer rows than the limit: the translator writes the most
// it takes and refuses one member more.
TEST(Flow, RefusesATableOfTwoToTheSeventeenEntries) {
  for (uint32_t members : {M68K_DISPATCH_LIMIT - 1, M68K_DISPATCH_LIMIT}) {
    image img;
    img.bytes.assign(0x400 + 4 * (members - 1) + 2, 0);  // zero words decode as ORI.B #0,D0
    img.put32(4, 0x400);
    img.put16(static_cast<uint32_t>(img.bytes.size() - 2), OP_RTS);
    outcome o = analyse(img, false);
    if (members < M68K_DISPATCH_LIMIT) {
      ASSERT_TRUE(o.ok) << o.msg;
      EXPECT_EQ(o.program.members.size(), members);
    } else {
      EXPECT_FALSE(o.ok);
      EXPECT_NE(o.msg.find(std::to_string(M68K_DISPATCH_LIMIT)), std::string::npos) << o.msg;
    }
  }
}

TEST(Flow, HintsFileSyntax) {
  xlat_hints h;
  char msg[128];
  EXPECT_TRUE(
      xlat_parse_hints("# comment\n\nentry 0x1000\nmiss FF000  # why\n", &h, msg, sizeof msg));
  EXPECT_EQ(h.starts, std::vector<uint32_t>{0x1000});
  EXPECT_EQ(h.misses, std::vector<uint32_t>{0xFF000});
  for (const char* bad : {"entry 3FF\n", "entry 1001\n", "jump 1000\n", "entry\n",
                          "entry 1000 2000\n", "miss 1000000\n"}) {
    xlat_hints k;
    EXPECT_FALSE(xlat_parse_hints(bad, &k, msg, sizeof msg)) << bad;
    EXPECT_NE(std::string(msg).find("line 1"), std::string::npos);
  }
}

TEST(Output, UnitsAndTableAreAscendingAndDeterministic) {
  image img;
  img.words(0x400, {0x6000, 0x2000 - 2});  // BRA.W 2400: the next 8 KB block
  img.bytes.resize(0x3000, 0xFF);
  img.words(0x2400, {OP_NOP, 0x60FC});  // 2400 NOP; 2402 BRA.S 2400
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  EXPECT_EQ(o.program.stats.units, 2u);
  std::string unit1 = xlat_render_unit(o.program, 1);
  EXPECT_LT(unit1.find("m68k_insn_002400"), unit1.find("m68k_insn_002402"));
  EXPECT_EQ(xlat_render_unit(o.program, 0).find("m68k_insn_002400"), std::string::npos);
  std::string table = xlat_render_table(o.program);
  EXPECT_NE(table.find("{0x000400, m68k_insn_000400},\n    {0x002400, m68k_insn_002400},\n    "
                       "{0x002402, m68k_insn_002402},"),
            std::string::npos)
      << table;
  EXPECT_NE(table.find("m68k_dispatch_count = 3;"), std::string::npos);
  outcome again = analyse(img, true);
  EXPECT_EQ(xlat_render_table(again.program), table);
  EXPECT_EQ(xlat_render_unit(again.program, 1), unit1);
  EXPECT_EQ(xlat_unit_name(0x3E), "m68k_block_3E.cpp");
}

}  // namespace

namespace {

TEST(Flow, HintedStartsAreFollowedLikeTheVectors) {
  image img;
  img.words(0x400, {0x4ED0});                      // JMP (A0): nothing says where
  img.words(0x600, {0x6002, OP_ILLEGAL, OP_RTS});  // 600 BRA.S 604; 602 ILLEGAL; 604 RTS
  outcome plain = analyse(img, true);
  ASSERT_TRUE(plain.ok) << plain.msg;
  EXPECT_TRUE(plain.has(0x600));  // found by the sweep all the same
  EXPECT_TRUE(plain.has(0x604));
  img.words(0x600, {0x6000, 0x0010});  // 600 BRA.W 612: 612 is erased ROM
  EXPECT_TRUE(analyse(img, true).ok);  // the sweep's own targets are not the flow's
  outcome hinted = analyse(img, true, "entry 600\n");
  EXPECT_FALSE(hinted.ok);  // as flow, the hinted start must lead to code
  EXPECT_NE(hinted.msg.find("000612"), std::string::npos) << hinted.msg;
}

TEST(Flow, StatisticsNameTheirCategories) {
  image img;
  img.words(0x400, {0x7001, 0x6100, 0x0004, 0x60FA, OP_RTS});  // MOVEQ; BSR.W 408; BRA.S 400; RTS
  outcome o = analyse(img, true);
  ASSERT_TRUE(o.ok) << o.msg;
  std::string text = xlat_format_stats(o.program);
  for (const char* part : {"members: 4, from 000400 to 000408, in 1 units", "operation: 1",
                           "RTS: 1", "BSR and JSR to a constant target: 1 (0 BSR.S, 1 of 4 bytes",
                           "BRA, JMP to a constant target, NOP: 1 (1 at 10 cycles",
                           "operations: MOVEQ 1;", "overlapping starts: 0", "odd targets: 0"})
    EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

}  // namespace
