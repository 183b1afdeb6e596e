// The board test set's 68000 program, translated by the build, run frame after frame through the
// adapter: its self-test, its interrupt counters, the reset code's delay loop and its deliberate
// jump to an address without code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <algorithm>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/m68k/conformance/plan_runner.h"
#include "testrom/defs.h"
#include "tools/shell.h"
#include "tools/m68k_translator/decoder.h"
#include "tools/m68k_translator/flow.h"

namespace {

// The results block at the start of main RAM.
constexpr uint32_t MAGIC = TESTROM_M68K_MAGIC;
enum : uint32_t {
  r_magic = TESTROM_M68K_R_MAGIC,
  r_level6 = TESTROM_M68K_R_LEVEL6,
  r_level5 = TESTROM_M68K_R_LEVEL5,
  r_loops = TESTROM_M68K_R_LOOPS,
  r_passed = TESTROM_M68K_R_PASSED,
  r_failed = TESTROM_M68K_R_FAILED,
  r_done = TESTROM_M68K_R_DONE,
  r_unexpected = TESTROM_M68K_R_UNEXPECTED,
  r_checksum = TESTROM_M68K_R_CHECKSUM,
  r_forms = TESTROM_M68K_R_FORMS,
  r_failures = TESTROM_M68K_R_FAILURES,
};
constexpr uint32_t INPUT_TEST = ADAPTER_IN_TEST;
constexpr uint32_t INPUT_SERVICE1 = ADAPTER_IN_SERVICE1;
constexpr uint32_t INPUT_SERVICE2 = ADAPTER_IN_SERVICE2;
constexpr uint32_t MISS_TARGET = TESTROM_M68K_MISS_TARGET;
constexpr int MISS_FRAMES = TESTROM_M68K_MISS_FRAMES;

class TestSet : public ::testing::Test {
 protected:
  machine* m = nullptr;

  char err[256] = "";

  void SetUp() override {
    ASSERT_TRUE(adapter_load_rom(GORLUND_TESTSET_ARCHIVE, err, sizeof err)) << err;
    m = adapter_machine;
  }
  void TearDown() override { adapter_unload(); }

  uint32_t result(uint32_t offset) const {
    const uint8_t* p = m->main_ram + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  }

  // Runs n frames; returns 0, or the first frame's failure (1, with the message in err).
  int run_frames(int n) {
    int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
    for (int i = 0; i < n; i++) {
      int32_t frames = 0;
      int status = adapter_run_frame(audio, &frames, err, sizeof err);
      if (status != 0) return status;
    }
    return 0;
  }
};

TEST_F(TestSet, SixHundredFramesPassEveryCheck) {
  ASSERT_EQ(run_frames(600), 0) << err;
  EXPECT_EQ(result(r_magic), MAGIC);
  EXPECT_EQ(result(r_done), MAGIC);
  std::string failed;
  for (uint32_t i = 0; i < result(r_failed) && i < 16; i++) {
    char buf[16];
    snprintf(buf, sizeof buf, " %06X", result(r_failures + 4 * i));
    failed += buf;
  }
  EXPECT_EQ(result(r_failed), 0u) << "failed checks return to" << failed;
  EXPECT_EQ(result(r_passed), 274u);  // every check of the self-test
  EXPECT_EQ(result(r_unexpected), 0u);
  // Interrupts are accepted from the end of the reset code (about 1,180 lines in, in the fifth
  // frame): the level 6 requests made before then are taken once, then one per frame; level 5
  // is enabled by the same code, after its request of the fifth frame.
  EXPECT_EQ(result(r_level6), 596u);
  EXPECT_EQ(result(r_level5), 595u);
  // The level 6 handler runs every form again in each frame after the self-test.
  EXPECT_GE(result(r_loops), 590u);
  EXPECT_LE(result(r_loops), result(r_level6));
}

// The reset code's delay loop, run member by member: 1,179,646 cycles after the MOVEQ.
TEST_F(TestSet, DelayLoopCostsWhatTheMembersSay) {
  m68k_context* c = &m->m68k;
  ASSERT_EQ(m68k_has_code(0x448), 1);
  uint32_t pc = m68k_dispatch(c, 0x448);  // MOVEQ #0,D0
  ASSERT_EQ(pc, 0x44Au);
  uint64_t start = c->cycles;
  int steps = 0;
  while (pc != 0x450 && steps < 200000) {
    pc = m68k_dispatch(c, pc);
    steps++;
  }
  EXPECT_EQ(pc, 0x450u);
  EXPECT_EQ(steps, 2 * 65536);
  EXPECT_EQ(c->cycles - start, 1179646u);
}

// Code that only an LEA before JSR (An) or JMP (An) leads to, which the sweep of the gaps cannot
// find (testrom/m68k/idioms.s), runs through its members at start-up.
TEST_F(TestSet, CodeReachedOnlyThroughAnLeaRuns) {
  ASSERT_EQ(run_frames(10), 0) << err;
  const uint8_t* p = m->work_ram + 0xF00;  // IDIOMS_RESULT, WORK_RAM + 0xF00
  EXPECT_EQ((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3],
            0x1234u + 0x56789Au);
}

// The strict translation of the board test set with its own hints (which name no start) finds
// the code that only constant addresses tracked through a routine lead to, and misses it with
// the tracking off (testrom/m68k/idioms.s: the program records each target's address as it
// runs). Where two paths load different addresses nothing is followed, and the sweep finds
// both targets. Every jump table is shown to hold all its jump can take. Without the hints
// file, whose miss names where the level 6 handler's work may jump, the analysis (not strict)
// tracks as much: the handler's path ends where the program stops.
TEST_F(TestSet, TrackedConstantsLeadToCodeTheSweepCannotFind) {
  ASSERT_EQ(run_frames(10), 0) << err;
  auto work_long = [this](uint32_t offset) {  // IDIOMS_TRACKED and IDIOMS_JOIN in work RAM
    const uint8_t* p = m->work_ram + offset;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
  };
  std::vector<uint32_t> targets;
  for (uint32_t k = 0; k < 4; k++) targets.push_back(work_long(0xF04 + 4 * k));
  const uint32_t join = work_long(0xF14);
  for (uint32_t t : targets) EXPECT_NE(t, 0u) << "a tracked idiom did not run";
  ASSERT_NE(join, 0u);

  xlat_hints hints;
  char msg[256] = "";
  std::string text = tool_read_text(GORLUND_TESTSET_M68K_HINTS);
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(xlat_parse_hints(text.c_str(), &hints, msg, sizeof msg)) << msg;
  EXPECT_TRUE(hints.starts.empty());
  uint32_t tracked = 0;
  for (int run = 0; run < 3; run++) {
    const bool tracking = run != 1, hinted = run != 2;
    xlat_program program;
    ASSERT_TRUE(xlat_analyse(m->prog_rom, 0x100000, hinted ? hints : xlat_hints{}, hinted, tracking,
                             &program, msg, sizeof msg))
        << msg;
    auto has = [&program](uint32_t pc) {
      return std::any_of(program.members.begin(), program.members.end(),
                         [pc](const xlat_plan& p) { return p.pc == pc; });
    };
    for (uint32_t t : targets) EXPECT_EQ(has(t), tracking) << std::hex << t;
    EXPECT_TRUE(has(join)) << std::hex << join;
    if (!tracking) {
      EXPECT_EQ(program.stats.tracked_targets, 0u);
    } else if (hinted) {
      tracked = program.stats.tracked_targets;
      EXPECT_GT(program.stats.jump_tables, 0u);
      EXPECT_EQ(program.stats.complete_tables, program.stats.jump_tables);
    } else {
      EXPECT_GE(program.stats.tracked_targets, tracked);
    }
  }
}

// The test switch alone, or with one service coin, stops nothing; held together with both
// service coins it sends the program to an address without code once a second has passed.
TEST_F(TestSet, TestSwitchWithBothServiceCoinsJumpsToAnAddressWithoutCode) {
  ASSERT_EQ(run_frames(10), 0) << err;
  EXPECT_EQ(m68k_has_code(MISS_TARGET), 0);
  for (uint32_t held : {INPUT_TEST, INPUT_TEST | INPUT_SERVICE1, INPUT_TEST | INPUT_SERVICE2,
                        INPUT_SERVICE1 | INPUT_SERVICE2}) {
    adapter_set_inputs(held);
    EXPECT_EQ(run_frames(2 * MISS_FRAMES), 0) << std::hex << held << ": " << err;
  }
  adapter_set_inputs(INPUT_TEST | INPUT_SERVICE1 | INPUT_SERVICE2);
  ASSERT_EQ(run_frames(MISS_FRAMES - 2), 0) << err;  // not quite a second yet
  adapter_set_inputs(INPUT_TEST | INPUT_SERVICE1);   // a coin let go starts the count again
  ASSERT_EQ(run_frames(1), 0) << err;
  adapter_set_inputs(INPUT_TEST | INPUT_SERVICE1 | INPUT_SERVICE2);
  ASSERT_EQ(run_frames(MISS_FRAMES - 1), 0) << err;
  uint64_t misses = m68k_miss_count();
  testing::internal::CaptureStderr();
  int status = run_frames(1);
  std::string report = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1);
  EXPECT_STREQ(
      err, "The 68000 program reached address 0FF000, which has no translated code in this build.");
  EXPECT_EQ(report.rfind("missing translated code at 0FF000 (after ", 0), 0u) << report;
  EXPECT_NE(report.find("last PCs: 0FF000 "), std::string::npos) << report;
  EXPECT_EQ(m68k_missing_pc(), MISS_TARGET);
  EXPECT_EQ(m->m68k.pc, MISS_TARGET);
  EXPECT_EQ(m68k_miss_count(), misses + 1);
}

}  // namespace

namespace {

// The members the build compiled against the decoder's plans run by the test runner, instruction
// by instruction from the reset through the self-test and every form: the same registers, status,
// cycles and memory after each run.
TEST_F(TestSet, MembersAgreeWithTheirPlans) {
  constexpr int k_steps = 400000;
  machine* saved = static_cast<machine*>(std::malloc(sizeof(machine)));
  ASSERT_NE(saved, nullptr);
  std::memcpy(saved, m, sizeof(machine));

  auto run = [&](bool members) {
    m68k_context* c = &m->m68k;
    xlat_code code{m->prog_rom, 0, 0x100000};
    for (int i = 0; i < k_steps; i++) {
      uint32_t next;
      if (members) {
        next = m68k_dispatch(c, c->pc);
      } else {
        xlat_plan plan;
        next = xlat_decode(code, c->pc, &plan) ? xlat_run_plan(c, plan) : M68K_NO_MEMBER;
      }
      if (next == M68K_NO_MEMBER) return i;
      c->pc = next;
    }
    return k_steps;
  };

  int ran = run(true);
  EXPECT_EQ(ran, k_steps);
  m68k_context after = m->m68k;
  std::vector<uint8_t> ram(m->main_ram, m->main_ram + sizeof m->main_ram);
  std::vector<uint8_t> work(m->work_ram, m->work_ram + sizeof m->work_ram);
  EXPECT_NE(result(r_forms), 0u);  // the forms ran

  std::memcpy(m, saved, sizeof(machine));
  EXPECT_EQ(run(false), ran);
  EXPECT_EQ(std::memcmp(m->m68k.regs, after.regs, sizeof after.regs), 0);
  EXPECT_EQ(m->m68k.pc, after.pc);
  EXPECT_EQ(m->m68k.sr, after.sr);
  EXPECT_EQ(m->m68k.cycles, after.cycles);
  EXPECT_EQ(m->m68k.other_sp, after.other_sp);
  EXPECT_TRUE(std::equal(ram.begin(), ram.end(), m->main_ram));
  EXPECT_TRUE(std::equal(work.begin(), work.end(), m->work_ram));
  std::free(saved);
}

}  // namespace

namespace {

// The worked examples stand at their addresses in the test set and have members there.
TEST_F(TestSet, WorkedExamplesStandAtTheirAddresses) {
  struct row {
    uint32_t pc;
    const char* text;
  };
  const row rows[] = {
      {0x000400, "MOVE #$2700,SR"},
      {0x000404, "MOVE.B #$8,$27C000.L"},
      {0x00041C, "LEA $0.W,A0"},
      {0x000448, "MOVEQ #0,D0"},
      {0x00044A, "SUBI.W #$1,D0"},
      {0x00044E, "BNE.S $44A"},
      {0x000474, "MOVE A0,USP"},
      {0x000A52, "ANDI #$F0FF,SR"},
      {0x000A8E, "MOVEA.L (0,A1,D6.W),A1"},
      {0x000B9E, "CMPI.B #$89,D0"},
      {0x000E22, "MOVEM.L #$000F,-(A0)"},
      {0x0019FC, "MOVEM.L #$7FFF,-(A7)"},
      {0x001A88, "MOVEM.L (A7)+,#$7FFF"},
      {0x001A8C, "RTE"},
      {0x001B86, "JSR (A6)"},
      {0x001BE2, "RTE"},
      {0x001C3C, "MOVE.B ($1C5C,PC,D0.W),D0"},
      {0x0020BE, "RTE"},
      {0x0020C6, "RTE"},
      {0x002628, "MOVE.L #$100001,(-4,A4)"},
      {0x0038BA, "ABCD -(A6),-(A0)"},
      {0x0075A8, "SUBA.W (2,A3),A3"},
      {0x0079F8, "MULU.W #$60,D0"},
      {0x00A538, "ADDX.B D0,D0"},
      {0x013C44, "EORI #$1,CCR"},
      {0x0166C6, "BRA.S $166C6"},
      {0x0283C8, "DIVS.W (A6),D0"},
      {0x0283E8, "DIVU.W (64,A6,D0.W),D3"},
      {0x02EDAE, "NEGX.B D0"},
      {0x03DA12, "BSET D2,D1"},
      {0x03E56E, "ROL.W D2,D4"},
  };
  xlat_code code{m->prog_rom, 0, 0x100000};
  for (const row& r : rows) {
    xlat_plan plan;
    ASSERT_TRUE(xlat_decode(code, r.pc, &plan)) << std::hex << r.pc;
    EXPECT_STREQ(plan.text, r.text) << std::hex << r.pc;
    EXPECT_EQ(m68k_has_code(r.pc), 1) << std::hex << r.pc;
  }
}

// The wait loop: 10 cycles a pass, its own address back, no register touched.
TEST_F(TestSet, WaitLoopBranchesToItself) {
  m68k_context before = m->m68k;
  for (int i = 0; i < 3; i++) EXPECT_EQ(m68k_dispatch(&m->m68k, 0x166C6), 0x166C6u);
  EXPECT_EQ(m->m68k.cycles, before.cycles + 30);
  EXPECT_EQ(std::memcmp(m->m68k.regs, before.regs, sizeof before.regs), 0);
  EXPECT_EQ(m->m68k.sr, before.sr);
}

}  // namespace

namespace {

// The members' own edge cases, run through the build's members on the loaded test set: the
// cost each adds, what it passes on and what it returns.
TEST_F(TestSet, MemberEdgeCases) {
  m68k_context* c = &m->m68k;
  machine_current = m;
  struct row {
    const char* what;
    uint32_t pc;
    void (*set)(m68k_context*, machine*);
    uint32_t cycles, next;
    bool (*check)(const m68k_context*, const machine*);
  };
  const row rows[] = {
      {"JSR (A6): pushes the return address, returns all of A6", 0x001B86,
       [](m68k_context* x, machine*) {
         x->regs[15] = 0x210000;
         x->regs[14] = 0xFF012344;
       },
       16, 0xFF012344,
       [](const m68k_context* x, const machine* mm) {
         const uint8_t* s = mm->main_ram + 0xFFFC;
         return x->regs[15] == 0x20FFFC && s[0] == 0x00 && s[1] == 0x00 && s[2] == 0x1B &&
                s[3] == 0x88;
       }},
      {"RTS: the popped long unmasked", 0x000BA2,
       [](m68k_context* x, machine* mm) {
         x->regs[15] = 0x20FFF0;
         const uint8_t v[4] = {0xFF, 0x00, 0x12, 0x35};
         std::memcpy(mm->main_ram + 0xFFF0, v, 4);
       },
       16, 0xFF001235,
       [](const m68k_context* x, const machine*) { return x->regs[15] == 0x20FFF4; }},
      {"ROL.W D2,D4 by 64: a count of 0", 0x03E56E,
       [](m68k_context* x, machine*) {
         x->regs[2] = 64;
         x->regs[4] = 0x8001;
       },
       6, 0x03E570, [](const m68k_context* x, const machine*) { return x->regs[4] == 0x8001; }},
      {"ROL.W D2,D4 by 63", 0x03E56E,
       [](m68k_context* x, machine*) {
         x->regs[2] = 63;
         x->regs[4] = 0x8001;
       },
       132, 0x03E570, [](const m68k_context* x, const machine*) { return x->regs[4] == 0xC000; }},
      {"BSET D2,D1 passes all of D2", 0x03DA12,
       [](m68k_context* x, machine*) {
         x->regs[2] = 0x21;
         x->regs[1] = 0;
       },
       8, 0x03DA14, [](const m68k_context* x, const machine*) { return x->regs[1] == 2; }},
      {"CMPI.B #$89,D0 sets Z on 0x89", 0x000B9E,
       [](m68k_context* x, machine*) {
         x->regs[0] = 0x89;
         x->sr = 0x2700;
       },
       8, 0x000BA2, [](const m68k_context* x, const machine*) { return (x->sr & 0x1F) == 0x04; }},
  };
  for (const row& r : rows) {
    r.set(c, m);
    uint64_t before = c->cycles;
    EXPECT_EQ(m68k_dispatch(c, r.pc), r.next) << r.what;
    EXPECT_EQ(c->cycles - before, r.cycles) << r.what;
    EXPECT_TRUE(r.check(c, m)) << r.what;
  }
}

}  // namespace
