// The translator: which instructions it accepts, the flow analysis, the hints, the emitted text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "tools/z80_translator/translate.h"

namespace {

int decode(std::vector<std::uint8_t> bytes, xlat_z80_plan* plan) {
  bytes.resize(4, 0);
  char why[160];
  return xlat_z80_decode(bytes.data(), 0x100, plan, why, sizeof why);
}

TEST(Z80Decoder, RefusesWhatTheSoundProgramNeverUses) {
  const std::vector<std::vector<std::uint8_t>> refused = {
      {0xDB, 0x10},              // IN A,(n)
      {0xED, 0x78},              // IN A,(C)
      {0xED, 0x79},              // OUT (C),A
      {0xED, 0xA0},              // LDI
      {0xED, 0xA8},              // LDD
      {0xED, 0xB8},              // LDDR
      {0xED, 0xB1},              // CPIR
      {0xED, 0xA2},              // INI
      {0xED, 0xB3},              // OTIR
      {0xED, 0x57},              // LD A,I
      {0xED, 0x5F},              // LD A,R
      {0xED, 0x47},              // LD I,A
      {0xED, 0x4F},              // LD R,A
      {0xED, 0x46},              // IM 0
      {0xED, 0x5E},              // IM 2
      {0xED, 0x6F},              // RLD
      {0xED, 0x67},              // RRD
      {0xED, 0x4C},              // NEG, undocumented copy
      {0xED, 0x00},              // undefined
      {0xCB, 0x08},              // RRC B
      {0xCB, 0x30},              // SLL B
      {0xCB, 0x06},              // RLC (HL)
      {0xCB, 0x3E},              // SRL (HL)
      {0xDD, 0x24},              // INC IXH
      {0xDD, 0x7C},              // LD A,IXH
      {0xFD, 0x65},              // LD IYH,IYL
      {0xDD, 0x84},              // ADD A,IXH
      {0xDD, 0x23},              // INC IX
      {0xFD, 0x2B},              // DEC IY
      {0xDD, 0x2A, 0x00, 0xC0},  // LD IX,(nn)
      {0xDD, 0x22, 0x00, 0xC0},  // LD (nn),IX
      {0xDD, 0xE9},              // JP (IX)
      {0xDD, 0xF9},              // LD SP,IX
      {0xDD, 0xE3},              // EX (SP),IX
      {0xDD, 0x00},              // a prefix on an instruction without (HL)
      {0xDD, 0xCB, 0x01, 0x06},  // RLC (IX+d)
      {0xFD, 0xCB, 0x01, 0x40},  // BIT 0,(IY+d), undocumented copy
      {0xDD, 0xCB, 0x01, 0xC0},  // SET 0,(IX+d),B
  };
  for (const auto& bytes : refused) {
    xlat_z80_plan plan;
    EXPECT_EQ(decode(bytes, &plan), 0) << std::hex << int(bytes[0]) << " " << int(bytes[1]);
  }
}

TEST(Z80Decoder, AcceptsEveryShapeWithItsLength) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    xlat_z80_shape shape;
  };
  const Case cases[] = {
      {{0x00}, xlat_z80_shape::nop},
      {{0x3A, 0x00, 0xC0}, xlat_z80_shape::ld_a_mem},
      {{0x36, 0x12}, xlat_z80_shape::ld_hl_n},
      {{0xD3, 0x10}, xlat_z80_shape::out_n_a},
      {{0xCB, 0x00}, xlat_z80_shape::rot_r},
      {{0xCB, 0x3F}, xlat_z80_shape::rot_r},
      {{0xCB, 0x46}, xlat_z80_shape::bit_hl},
      {{0xCB, 0xFE}, xlat_z80_shape::set_hl},
      {{0xED, 0x44}, xlat_z80_shape::neg},
      {{0xED, 0x56}, xlat_z80_shape::im1},
      {{0xED, 0x45}, xlat_z80_shape::retn},
      {{0xED, 0x4D}, xlat_z80_shape::retn},
      {{0xED, 0xB0}, xlat_z80_shape::ldir},
      {{0xED, 0x72}, xlat_z80_shape::sbc_hl_rr},
      {{0xED, 0x7A}, xlat_z80_shape::adc_hl_rr},
      {{0xED, 0x73, 0x00, 0xC0}, xlat_z80_shape::ld_mem_rr},
      {{0xED, 0x6B, 0x00, 0xC0}, xlat_z80_shape::ld_rr_mem},
      {{0xDD, 0x21, 0x00, 0xC0}, xlat_z80_shape::ld_ix_nn},
      {{0xFD, 0xE5}, xlat_z80_shape::push_ix},
      {{0xDD, 0x29}, xlat_z80_shape::add_ix_rr},
      {{0xDD, 0x66, 0x05}, xlat_z80_shape::ld_r_ixd},
      {{0xFD, 0x74, 0x05}, xlat_z80_shape::ld_ixd_r},
      {{0xDD, 0x36, 0x05, 0x12}, xlat_z80_shape::ld_ixd_n},
      {{0xFD, 0xBE, 0xFB}, xlat_z80_shape::alu_ixd},
      {{0xDD, 0xCB, 0x05, 0x7E}, xlat_z80_shape::bit_ixd},
      {{0xFD, 0xCB, 0x05, 0xC6}, xlat_z80_shape::set_ixd},
      {{0xDD, 0xCB, 0x05, 0x86}, xlat_z80_shape::res_ixd},
      {{0x76}, xlat_z80_shape::halt},
      {{0xE9}, xlat_z80_shape::jp_hl},
      {{0x08}, xlat_z80_shape::ex_af},
      {{0xD9}, xlat_z80_shape::exx},
  };
  for (const Case& c : cases) {
    xlat_z80_plan plan;
    ASSERT_EQ(decode(c.bytes, &plan), 1) << xlat_z80_shape_name(c.shape);
    EXPECT_EQ(plan.shape, c.shape);
    EXPECT_EQ(plan.length, c.bytes.size()) << xlat_z80_shape_name(c.shape);
  }
}

// A small program: flow from the three entry points, a proven JP (HL), a hinted table, a gap,
// data, a deliberate miss, a jump into the banked window and an instruction across 0x8000.
struct program {
  std::vector<std::uint8_t> rom = std::vector<std::uint8_t>(0x8000, 0x00);
  void put(std::uint16_t at, std::vector<std::uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), rom.begin() + at);
  }
};

program sample_program() {
  program p;
  std::fill(p.rom.begin() + 0x1000, p.rom.end(), 0xFF);
  p.put(0x0000, {0xC3, 0x00, 0x01});        // JP 0100
  p.put(0x0038, {0xED, 0x4D});              // RETI
  p.put(0x0066, {0xED, 0x45});              // RETN
  p.put(0x0100, {0xCD, 0x00, 0x02});        // CALL 0200
  p.put(0x0103, {0x21, 0x00, 0x03, 0xE9});  // LD HL,0300; JP (HL)
  p.put(0x0200, {0x20, 0x01, 0xC9});        // JR NZ,0203; RET
  p.put(0x0203, {0xDB, 0x00});              // IN A,(00): refused, reached
  p.put(0x0300, {0x2A, 0x00, 0x04, 0xE9});  // LD HL,(0400); JP (HL)
  p.put(0x0400, {0x00, 0x05, 0x10, 0x05});  // table: 0500, 0510
  p.put(0x0500, {0xC3, 0x00, 0x80});        // JP 8000
  p.put(0x0510, {0x76, 0x18, 0xFD});        // HALT; JR 0510
  p.put(0x0600, {0x3E});                    // LD A,n, its operand is 0x3E too
  p.put(0x0601, {0x3E, 0x00});
  p.put(0x7FFE, {0x21, 0x00});  // LD HL,nn across 0x8000 (gap)
  return p;
}

xlat_z80_hints sample_hints() {
  xlat_z80_hints h;
  char msg[128];
  EXPECT_EQ(xlat_z80_parse_hints("# sample\ntable 0x0400 2\nmiss 0x0203  # on purpose\n"
                                 "data 0x1000 0x7FFD\ndata 0x0700 0x0FFF\n",
                                 &h, msg, sizeof msg),
            1)
      << msg;
  return h;
}

const xlat_z80_member_plan* find(const xlat_z80_translation& t, std::uint16_t address) {
  for (const xlat_z80_member_plan& m : t.members)
    if (m.plan.address == address) return &m;
  return nullptr;
}

// Whether an address has a member, and how that member was found.
struct member_case {
  std::uint16_t address;
  bool member;
  xlat_z80_origin origin;
};

void expect_members(const xlat_z80_translation& t, std::initializer_list<member_case> cases) {
  for (const member_case& c : cases) {
    const xlat_z80_member_plan* m = find(t, c.address);
    EXPECT_EQ(m != nullptr, c.member) << std::hex << c.address;
    if (m && c.member) {
      EXPECT_EQ(m->origin, c.origin) << std::hex << c.address;
    }
  }
}

TEST(Z80Translator, FlowTablesGapsAndMisses) {
  const program p = sample_program();
  xlat_z80_translation t;
  xlat_z80_translate(p.rom.data(), p.rom.size(), sample_hints(), true, &t);
  expect_members(t,
                 {
                     {0x0000, true, xlat_z80_origin::flow},  {0x0038, true, xlat_z80_origin::flow},
                     {0x0066, true, xlat_z80_origin::flow},  {0x0100, true, xlat_z80_origin::flow},
                     {0x0200, true, xlat_z80_origin::flow},  {0x0202, true, xlat_z80_origin::flow},
                     {0x0103, true, xlat_z80_origin::flow},  {0x0106, true, xlat_z80_origin::flow},
                     {0x0300, true, xlat_z80_origin::table}, {0x0500, true, xlat_z80_origin::table},
                     {0x0510, true, xlat_z80_origin::table}, {0x0511, true, xlat_z80_origin::flow},
                     {0x0600, true, xlat_z80_origin::gap},   {0x0602, true, xlat_z80_origin::gap},
                     {0x0203, false, xlat_z80_origin::flow}, {0x0700, false, xlat_z80_origin::flow},
                     {0x1000, false, xlat_z80_origin::flow}, {0x7FFE, false, xlat_z80_origin::flow},
                     {0x0003, true, xlat_z80_origin::gap},
                 });
  ASSERT_EQ(t.refused.size(), 1u);
  EXPECT_EQ(t.refused[0].address, 0x0203);
  EXPECT_TRUE(t.refused[0].deliberate);
  EXPECT_EQ(t.tracked_targets, 1u);
  EXPECT_EQ(t.targets_outside, 1u);
  for (const xlat_z80_member_plan& m : t.members) EXPECT_LT(m.plan.address + m.plan.length, 0x8001);
  EXPECT_TRUE(std::is_sorted(t.members.begin(), t.members.end(),
                             [](const xlat_z80_member_plan& a, const xlat_z80_member_plan& b) {
                               return a.plan.address < b.plan.address;
                             }));
}

// What code found in the gaps reaches is followed until nothing new turns up: a jump into the
// operand of a flow-decoded instruction, a JP (HL) proven there, each at an address the linear
// decoding runs past. A refusal reached that way is no error, and data and the banked window
// stay undecoded and uncounted.
TEST(Z80Translator, FollowsTheFlowOfGapDecodedCode) {
  program p;
  std::fill(p.rom.begin() + 0x1000, p.rom.end(), 0xFF);
  p.put(0x0000, {0x2A, 0x00, 0x10, 0xE9});        // LD HL,(1000); JP (HL): not provable
  p.put(0x0010, {0x3E, 0xC9, 0xC9});              // LD A,C9; RET (called from 0038)
  p.put(0x0020, {0xC3, 0x11, 0x00});              // JP 0011, into the LD's operand
  p.put(0x0023, {0xC3, 0x00, 0x20});              // JP 2000, data
  p.put(0x0026, {0xC3, 0x00, 0x90});              // JP 9000, the banked window
  p.put(0x0029, {0xDB, 0x00});                    // IN A,(00): refused
  p.put(0x002B, {0xC3, 0x29, 0x00});              // JP 0029
  p.put(0x0030, {0x21, 0x36, 0x00, 0xE9});        // LD HL,0036; JP (HL)
  p.put(0x0034, {0x01, 0x00, 0x3C, 0xC9});        // LD BC,3C00 to the linear decoding; 0036 INC A
  p.put(0x0038, {0xCD, 0x10, 0x00, 0xED, 0x4D});  // CALL 0010; RETI
  p.put(0x0066, {0xED, 0x45});                    // RETN
  xlat_z80_hints h;
  h.data.push_back({0x1000, 0x7FFF});
  xlat_z80_translation t;
  xlat_z80_translate(p.rom.data(), p.rom.size(), h, true, &t);
  expect_members(t, {
                        {0x0010, true, xlat_z80_origin::flow},
                        {0x0020, true, xlat_z80_origin::gap},
                        {0x0011, true, xlat_z80_origin::gap_flow},
                        {0x0030, true, xlat_z80_origin::gap},
                        {0x0034, true, xlat_z80_origin::gap},
                        {0x0036, true, xlat_z80_origin::gap_flow},
                        {0x0029, false, xlat_z80_origin::gap},
                        {0x2000, false, xlat_z80_origin::gap},
                    });
  EXPECT_TRUE(t.refused.empty());
  EXPECT_EQ(t.tracked_targets, 1u);
  EXPECT_EQ(t.targets_outside, 0u);
  EXPECT_EQ(t.targets_missing, 2u);  // JP 2000 and JP 0029
}

// LD HL,0081 at the reset address, the instructions of a case, then JP (HL). The target 0081
// sits inside the operand of an LD BC,nn that the linear decoding reads at 0080, so that only
// the constant followed from the load gives it a member.
TEST(Z80Translator, FollowsTheConstantOfLdHlToJpHl) {
  struct tracking_case {
    const char* what;
    std::vector<std::uint8_t> between;
    bool followed;
  };
  const tracking_case cases[] = {
      {"nothing between", {}, true},
      {"instructions that keep HL",  // LD A,H; LD B,L; PUSH HL; POP DE; LD (C000),HL; INC A;
                                     // LD A,(HL); LD (HL),A; BIT 0,H; SET 0,B
       {0x7C, 0x45, 0xE5, 0xD1, 0x22, 0x00, 0xC0, 0x3C, 0x7E, 0x77, 0xCB, 0x44, 0xCB, 0xC0},
       true},
      {"LD DE,nn", {0x11, 0x34, 0x12}, true},
      {"JR over data", {0x18, 0x02, 0xFF, 0xFF}, true},
      {"JP over data", {0xC3, 0x08, 0x00, 0xFF, 0xFF}, true},
      {"INC HL", {0x23}, false},
      {"LD L,A", {0x6F}, false},
      {"LD H,n", {0x26, 0x00}, false},
      {"EX DE,HL", {0xEB}, false},
      {"EXX", {0xD9}, false},
      {"POP HL", {0xE1}, false},
      {"ADD HL,DE", {0x19}, false},
      {"LD HL,(nn)", {0x2A, 0x00, 0xC0}, false},
      {"SET 0,L", {0xCB, 0xC5}, false},
      {"a call", {0xCD, 0x83, 0x00}, false},
      {"a conditional branch", {0x20, 0x00}, false},
  };
  for (const tracking_case& c : cases) {
    program p;
    std::fill(p.rom.begin() + 0x1000, p.rom.end(), 0xFF);
    std::vector<std::uint8_t> code = {0x21, 0x81, 0x00};  // LD HL,0081
    code.insert(code.end(), c.between.begin(), c.between.end());
    code.push_back(0xE9);  // JP (HL)
    p.put(0x0000, code);
    p.put(0x0038, {0xED, 0x4D});              // RETI
    p.put(0x0066, {0xED, 0x45});              // RETN
    p.put(0x0080, {0x01, 0x3C, 0xC9, 0xC9});  // LD BC,C93C to the linear decoding; 0081 INC A
    xlat_z80_hints h;
    h.data.push_back({0x1000, 0x7FFF});
    for (bool tracking : {true, false}) {
      xlat_z80_translation t;
      xlat_z80_translate(p.rom.data(), p.rom.size(), h, tracking, &t);
      const bool expected = tracking && c.followed;
      const xlat_z80_member_plan* m = find(t, 0x0081);
      EXPECT_EQ(m != nullptr, expected) << c.what << ", tracking " << tracking;
      if (m && expected) {
        EXPECT_EQ(m->origin, xlat_z80_origin::table) << c.what;
      }
      EXPECT_EQ(t.tracked_targets, expected ? 1u : 0u) << c.what;
      EXPECT_TRUE(t.refused.empty()) << c.what;
    }
  }
}

// The same LD HL,0081 ... JP (HL) at the reset address, with handlers that an interrupt taken
// on the way runs: the constant is followed only when each interrupt that may come there gives
// HL back, the NMI before any instruction and the maskable interrupt where IFF1 may be set
// (clear from the reset until an EI). The handlers' own value is C000.
TEST(Z80Translator, FollowsTheConstantOnlyWhereInterruptsGiveHlBack) {
  using bytes = std::vector<std::uint8_t>;
  struct interrupt_case {
    const char* what;
    bytes before;   // at 0000, before the load
    bytes between;  // between the load and the jump
    bytes irq;      // at 0038
    bytes nmi;      // at 0066
    bytes routine;  // at 0090: called, or found only in the gaps
    bool followed;
  };
  const bytes ei = {0xFB}, ei_di = {0xFB, 0xF3}, call = {0xCD, 0x90, 0x00}, ret = {0xC9};
  const bytes ei_ret = {0xFB, 0xC9}, nop_ret = {0x00, 0xC9};
  // LD DE,0098; PUSH DE; RET: it goes on at 0098, EI; RET, and returns from there
  const bytes push_ret = {0x11, 0x98, 0x00, 0xD5, 0xC9, 0x00, 0x00, 0x00, 0xFB, 0xC9};
  const bytes ei_jp_load = {0xFB, 0xC3, 0x00, 0x00};         // EI; JP 0000
  const bytes loop = {0x18, 0xFE};                           // JR to itself
  const bytes loads = {0x21, 0x00, 0xC0, 0xC9};              // LD HL,C000; RET
  const bytes saves = {0xE5, 0x21, 0x00, 0xC0, 0xE1, 0xC9};  // PUSH HL; LD HL,C000; POP HL; RET
  // The handlers at 0038, each ending in EI; RETI.
  const bytes irq_keeps = {0xFB, 0xED, 0x4D};
  const bytes irq_loads = {0x21, 0x00, 0xC0, 0xFB, 0xED, 0x4D};
  const bytes irq_saves = {0xE5, 0x21, 0x00, 0xC0, 0xE1, 0xFB, 0xED, 0x4D};
  const bytes irq_exx = {0xD9, 0x21, 0x00, 0xC0, 0xD9, 0xFB, 0xED, 0x4D};  // EXX; LD HL; EXX
  // PUSH HL; LD HL,C000; EX (SP),HL; POP DE
  const bytes irq_ex_sp = {0xE5, 0x21, 0x00, 0xC0, 0xE3, 0xD1, 0xFB, 0xED, 0x4D};
  const bytes irq_ex_de = {0xEB, 0xFB, 0xED, 0x4D};
  const bytes irq_calls = {0xCD, 0x90, 0x00, 0xFB, 0xED, 0x4D};  // CALL 0090
  const bytes irq_table = {0x2A, 0x00, 0xC0, 0xE9};              // LD HL,(C000); JP (HL)
  // POP DE; LD HL,C000; JP 0090: the return address dropped
  const bytes irq_jumps = {0xD1, 0x21, 0x00, 0xC0, 0xC3, 0x90, 0x00};
  // The handlers at 0066, each ending in RETN.
  const bytes nmi_keeps = {0xED, 0x45};
  const bytes nmi_loads = {0x21, 0x00, 0xC0, 0xED, 0x45};
  const bytes nmi_saves = {0xE5, 0x21, 0x00, 0xC0, 0xE1, 0xED, 0x45};
  const interrupt_case cases[] = {
      {"IFF1 clear from the reset", {}, {}, irq_loads, nmi_keeps, ret, true},
      {"EI before the load", ei, {}, irq_loads, nmi_keeps, ret, false},
      {"EI on the way", {}, ei, irq_loads, nmi_keeps, ret, false},
      {"EI, then DI before the load", ei_di, {}, irq_loads, nmi_keeps, ret, true},
      {"a call that may enable", call, {}, irq_loads, nmi_keeps, ei_ret, false},
      {"a call that does not", call, {}, irq_loads, nmi_keeps, nop_ret, true},
      {"a call that returns to a pushed address", call, {}, irq_loads, nmi_keeps, push_ret, false},
      {"EI in gap code, then JP to the load", {}, {}, irq_loads, nmi_keeps, ei_jp_load, false},
      {"a handler that never writes HL", ei, {}, irq_keeps, nmi_keeps, ret, true},
      {"a handler that saves and restores HL", ei, {}, irq_saves, nmi_keeps, ret, true},
      {"a handler that works on the alternates", ei, {}, irq_exx, nmi_keeps, ret, true},
      {"a handler that takes HL back by EX (SP),HL", ei, {}, irq_ex_sp, nmi_keeps, ret, true},
      {"a handler that leaves DE in HL", ei, {}, irq_ex_de, nmi_keeps, ret, false},
      {"a handler calling a routine that saves HL", ei, {}, irq_calls, nmi_keeps, saves, true},
      {"a handler calling a routine that loads HL", ei, {}, irq_calls, nmi_keeps, loads, false},
      {"a handler dispatching through a table", ei, {}, irq_table, nmi_keeps, ret, false},
      {"a handler that pops its return and jumps", ei, {}, irq_jumps, nmi_keeps, loop, false},
      {"a handler that never returns", ei, {}, loop, nmi_keeps, ret, true},
      {"an NMI handler that loads HL", {}, {}, irq_keeps, nmi_loads, ret, false},
      {"an NMI handler that saves and restores HL", {}, {}, irq_loads, nmi_saves, ret, true},
  };
  for (const interrupt_case& c : cases) {
    program p;
    std::fill(p.rom.begin() + 0x1000, p.rom.end(), 0xFF);
    bytes code = c.before;
    code.insert(code.end(), {0x21, 0x81, 0x00});  // LD HL,0081
    code.insert(code.end(), c.between.begin(), c.between.end());
    code.push_back(0xE9);  // JP (HL)
    p.put(0x0000, code);
    p.put(0x0038, c.irq);
    p.put(0x0066, c.nmi);
    p.put(0x0080, {0x01, 0x3C, 0xC9, 0xC9});  // LD BC,C93C to the linear decoding; 0081 INC A
    p.put(0x0090, c.routine);
    xlat_z80_hints h;
    h.data.push_back({0x1000, 0x7FFF});
    xlat_z80_translation t;
    xlat_z80_translate(p.rom.data(), p.rom.size(), h, true, &t);
    EXPECT_EQ(find(t, 0x0081) != nullptr, c.followed) << c.what;
    EXPECT_EQ(t.tracked_targets, c.followed ? 1u : 0u) << c.what;
    EXPECT_TRUE(t.refused.empty()) << c.what;
  }
}

TEST(Z80Translator, OverlappingDecodingsAreKept) {
  program p;
  std::fill(p.rom.begin(), p.rom.end(), 0xFF);
  p.put(0x0000, {0x18, 0x01});        // JR 0003
  p.put(0x0003, {0x3E, 0x18, 0x76});  // LD A,18 ... HALT; 0004 also starts JR
  p.put(0x0038, {0xC9});
  p.put(0x0066, {0xC9});
  p.put(0x0010, {0xC3, 0x04, 0x00});  // JP 0004, into the LD's operand
  xlat_z80_hints h;
  h.entries.push_back(0x0010);
  h.data.push_back({0x0006, 0x7FFF});
  xlat_z80_translation t;
  xlat_z80_translate(p.rom.data(), p.rom.size(), h, true, &t);
  ASSERT_NE(find(t, 0x0003), nullptr);
  ASSERT_NE(find(t, 0x0004), nullptr);
  EXPECT_EQ(find(t, 0x0004)->plan.shape, xlat_z80_shape::jr);
  EXPECT_GE(t.overlapping, 1u);
}

TEST(Z80Translator, OutputIsDeterministic) {
  const program p = sample_program();
  xlat_z80_translation a, b;
  xlat_z80_translate(p.rom.data(), p.rom.size(), sample_hints(), true, &a);
  xlat_z80_translate(p.rom.data(), p.rom.size(), sample_hints(), true, &b);
  EXPECT_EQ(xlat_z80_emit_program(a), xlat_z80_emit_program(b));
  EXPECT_EQ(xlat_z80_format_stats(a), xlat_z80_format_stats(b));
  const std::vector<std::string> files = xlat_z80_emit_program(a);
  ASSERT_EQ(files.size(), static_cast<size_t>(XLAT_Z80_UNIT_COUNT + 1));
  EXPECT_NE(files.back().find("z80_program_entry_count = " + std::to_string(a.members.size())),
            std::string::npos);
  const std::string stats = xlat_z80_format_stats(a);
  for (const char* category : {"members", "unconditional JP and JR", "JP (HL)", "LDIR", "DI", "EI",
                               "IM 1", "HALT", "OUT (n),A", "RETN or RETI"})
    EXPECT_NE(stats.find(category), std::string::npos) << category;
}

TEST(Z80Translator, EmittedMemberText) {
  xlat_z80_plan plan;
  ASSERT_EQ(decode({0xDD, 0x77, 0xFE}, &plan), 1);
  EXPECT_EQ(xlat_z80_emit_member(plan, "z80_op_0100"),
            "// 0100  DD77FE    LD (IX-02),A\n"
            "std::uint32_t z80_op_0100(z80_context* z) { return z80_i_ld_ixd_r(z, 0x0103, 0, 7, "
            "-2); }\n");
}

// Every number of a hints file is hexadecimal, with or without 0x, as for the 68000.
TEST(Z80Hints, NumbersAreHexadecimal) {
  xlat_z80_hints h;
  char msg[128];
  ASSERT_EQ(xlat_z80_parse_hints("miss 1234\nmiss 0x1234\nentry 7fff\ntable 100 10\n", &h, msg,
                                 sizeof msg),
            1)
      << msg;
  EXPECT_EQ(h.misses, (std::vector<std::uint16_t>{0x1234, 0x1234}));
  EXPECT_EQ(h.entries, std::vector<std::uint16_t>{0x7FFF});
  ASSERT_EQ(h.tables.size(), 1u);
  EXPECT_EQ(h.tables[0].count, 0x10);
  for (const char* bad : {"miss 12G4", "miss -1", "miss 0x", "entry 10000"})
    EXPECT_EQ(xlat_z80_parse_hints(bad, &h, msg, sizeof msg), 0) << bad;
}

TEST(Z80Hints, ParsesDirectivesAndRefusesTheRest) {
  xlat_z80_hints h;
  char msg[128];
  ASSERT_EQ(xlat_z80_parse_hints("table 0x10 3\nentry 1000\nmiss 0x20\ndata 0x30 0x3F\n\n  # x\n",
                                 &h, msg, sizeof msg),
            1);
  ASSERT_EQ(h.tables.size(), 1u);
  EXPECT_EQ(h.tables[0].address, 0x10);
  EXPECT_EQ(h.tables[0].count, 3);
  EXPECT_EQ(h.entries, std::vector<std::uint16_t>{0x1000});
  EXPECT_EQ(h.misses, std::vector<std::uint16_t>{0x20});
  ASSERT_EQ(h.data.size(), 1u);
  EXPECT_EQ(h.data[0].last, 0x3F);
  for (const char* bad : {"table 0x10", "entry", "entry 0x10000", "miss 5 6", "data 9 8",
                          "jump 0x10", "table x 2", "data 1 2 3"}) {
    msg[0] = 0;
    EXPECT_EQ(xlat_z80_parse_hints(std::string("# ok\n") + bad + "\n", &h, msg, sizeof msg), 0)
        << bad;
    EXPECT_NE(std::strstr(msg, "line 2"), nullptr) << msg;
  }
}

}  // namespace
