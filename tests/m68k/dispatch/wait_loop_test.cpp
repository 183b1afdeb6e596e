// A wait loop (a member marked as branching to itself) taken in one step by the run loop must
// leave everything exactly as calling its member once per iteration does: the context, the
// result, the ring of recent PCs and its write counter. The same loop unmarked (LOOP_PC) is the
// reference; the marked one (WAIT_PC) runs from the same state, and every field is compared
// with the two loops' addresses exchanged.
#include <gtest/gtest.h>

#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "tests/board/bus/test_machine.h"
#include "tests/m68k/dispatch/test_table.h"

namespace {

constexpr uint32_t RING = M68K_PC_RING_SLOTS;

enum class request { none, accepted, masked, level7 };

struct scenario {
  uint64_t slice;    // target - cycles
  uint32_t prelude;  // iterations run before, to move the ring's write position
  request irq;
};

struct outcome {
  int result;
  m68k_context ctx;
  uint32_t steps;         // ring entries written by the run
  uint32_t newest[RING];  // the ring after the run, newest first
  uint32_t before[RING];  // the ring before the run, newest first
};

void newest_first(uint32_t out[RING], uint32_t* position) {
  uint32_t ring[RING];
  m68k_pc_ring_read(ring, position);
  for (uint32_t k = 0; k < RING; k++) out[k] = ring[(*position - 1 - k) % RING];
}

uint32_t other_loop(uint32_t pc) { return pc == LOOP_PC ? WAIT_PC : pc == WAIT_PC ? LOOP_PC : pc; }

class WaitLoop : public ::testing::Test {
 protected:
  test_machine tm;
  m68k_context* c = &tm.m->m68k;

  void SetUp() override {
    char err[128] = "";
    ASSERT_EQ(m68k_dispatch_build(err, sizeof err), 1) << err;
  }

  outcome run(uint32_t loop, const scenario& s) {
    // Move the ring's position on the reference loop, then start from a fixed state.
    c->pc = LOOP_PC;
    c->irq_pending = 0;
    if (s.prelude) m68k_run(c, c->cycles + 10 * uint64_t(s.prelude));

    m68k_context start{};
    start.pc = loop;
    start.regs[15] = 0x20FF00;
    start.other_sp = 0x20F000;
    start.cycles = 123456;
    start.instructions = 999;
    start.sr = 0x2200;
    const struct {
      uint8_t level;
      uint16_t sr;
    } irq[] = {{0, 0x2200}, {3, 0x2200}, {3, 0x2300}, {7, 0x2700}};
    const auto& r = irq[int(s.irq)];
    if (r.level) {
      start.irq_pending = 1;
      start.irq_level = r.level;
      start.irq_vector = uint8_t(24 + r.level);
      start.sr = r.sr;
      tm->irq_bits = uint8_t(1u << r.level);
      tm.set_rom_long((24 + r.level) * 4, loop);  // the handler is the loop itself
    } else {
      tm->irq_bits = 0;
    }
    *c = start;

    outcome o{};
    uint32_t p0, p1;
    newest_first(o.before, &p0);
    o.result = m68k_run(c, start.cycles + s.slice);
    newest_first(o.newest, &p1);
    o.steps = p1 - p0;
    o.ctx = *c;
    return o;
  }
};

TEST_F(WaitLoop, OneStepEqualsEveryIteration) {
  const uint64_t slices[] = {0, 1, 9, 10, 11, 100, 639, 640, 641, 12345};
  const uint32_t preludes[] = {0, 1, 37, 63, 64};
  const request requests[] = {request::none, request::accepted, request::masked, request::level7};
  for (request irq : requests) {
    for (uint32_t prelude : preludes) {
      for (uint64_t slice : slices) {
        const scenario s{slice, prelude, irq};
        SCOPED_TRACE(testing::Message()
                     << "slice " << slice << ", prelude " << prelude << ", request " << int(irq));
        const outcome ref = run(LOOP_PC, s);
        const outcome got = run(WAIT_PC, s);

        EXPECT_EQ(got.result, ref.result);
        EXPECT_EQ(got.steps, ref.steps);
        // The whole context, with the reference's PC on the other loop.
        m68k_context want = ref.ctx;
        want.pc = other_loop(want.pc);
        EXPECT_EQ(got.ctx, want);
        // The entries the run wrote, and the older ones left in place.
        for (uint32_t k = 0; k < RING; k++) {
          if (k < ref.steps)
            ASSERT_EQ(got.newest[k], other_loop(ref.newest[k])) << "entry " << k;
          else
            ASSERT_EQ(got.newest[k], got.before[k - ref.steps]) << "entry " << k;
        }
      }
    }
  }
}

// The cases the table above must cover: a long slice is one step, an interrupt pending under
// the mask changes nothing, and an accepted one is entered before the loop.
TEST_F(WaitLoop, CoversTheIntendedCases) {
  outcome o = run(WAIT_PC, {12345, 0, request::masked});
  EXPECT_EQ(o.ctx.instructions, 999u + 1235u);
  EXPECT_EQ(o.ctx.cycles, 123456u + 12350u);
  EXPECT_EQ(o.ctx.exceptions, 0u);
  o = run(WAIT_PC, {12345, 0, request::level7});
  EXPECT_EQ(o.ctx.exceptions, 1u);
  EXPECT_EQ(o.ctx.irq_pending, 0);
  EXPECT_EQ(o.ctx.pc, WAIT_PC);
}

}  // namespace
