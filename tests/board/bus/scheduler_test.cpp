// The frame scheduler: frame lengths, audio frame counts, absolute cycle targets, the vertical
// interrupts, the Z80's NMI from the sound chip's timer, statuses, and the final mix. The
// expected figures are worked out from the board's clock (1056 and 528 cycles and 3.168 samples a
// line), not taken from the scheduler's constants, so that a wrong constant fails here.
#include <gtest/gtest.h>

#include <vector>

#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "sound/sonette.h"
#include "tests/board/bus/test_machine.h"
#include "tests/board/bus/test_program.h"

namespace {

class Scheduler : public ::testing::Test {
 protected:
  test_machine tm;
  machine* m = tm.m;
  int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES] = {};
  int32_t frames = -1;

  void SetUp() override { test_program_install(m); }
  int32_t run() { return machine_run_frame(m, 0, audio, &frames); }
};

TEST_F(Scheduler, FirstFrameAfterResetIs240Lines) {
  // Level 5 enabled, but line 248 is not in this frame.
  m->video.sprigg_regs[5] = MACHINE_LEVEL5_ENABLE;
  EXPECT_EQ(run(), MACHINE_FRAME_OK);
  EXPECT_EQ(frames, 760);
  EXPECT_EQ(m->line, 240);
  EXPECT_EQ(m->line_count, 240u);
  EXPECT_EQ(m->frame_count, 1u);
  EXPECT_EQ(m->sample_phase, 320u);
  EXPECT_EQ(m->m68k.cycles, 240u * 1056);
  EXPECT_EQ(m->z80.cycles, 240u * 528);
  // The reset's mask of 7 keeps the level 6 request waiting.
  EXPECT_EQ(program_log.first_request_line, 24);
  EXPECT_EQ(m->irq_bits, 0x40);
  EXPECT_EQ(m->m68k.irq_pending, 1);
  EXPECT_EQ(m->m68k.irq_level, 6);
  EXPECT_EQ(m->m68k.irq_vector, 30);
}

TEST_F(Scheduler, LaterFramesAre256Lines) {
  run();
  EXPECT_EQ(run(), MACHINE_FRAME_OK);
  EXPECT_EQ(frames, 811);
  EXPECT_EQ(m->line, 240);
  EXPECT_EQ(m->line_count, 496u);
  EXPECT_EQ(m->frame_count, 2u);
  EXPECT_EQ(m->m68k.cycles, 496u * 1056);
  EXPECT_EQ(m->z80.cycles, 496u * 528);
  EXPECT_EQ(m->irq_bits, 0x40);  // level 5 not enabled
}

TEST_F(Scheduler, OneFrameIn125Has812AudioFrames) {
  run();
  std::vector<int32_t> counts;
  for (int i = 0; i < 250; i++) {
    run();
    counts.push_back(frames);
  }
  int long_frames = 0;
  for (size_t i = 0; i < counts.size(); i++) {
    EXPECT_TRUE(counts[i] == 811 || counts[i] == 812) << i;
    long_frames += counts[i] == 812;
  }
  EXPECT_EQ(long_frames, 2);
  EXPECT_EQ(m->sample_phase, 320u);
}

TEST_F(Scheduler, CycleTargetsAreAbsolute) {
  // An instruction that overruns its line is paid back on the next one.
  program_log.m68k_cost = 1000;
  program_log.z80_cost = 7;
  run();
  EXPECT_EQ(m->m68k.cycles, 254000u);  // first multiple of 1000 at or past 240 x 1056
  EXPECT_GE(m->z80.cycles, 240u * 528);
  EXPECT_LT(m->z80.cycles, 240u * 528 + 7);
  run();
  EXPECT_EQ(m->m68k.cycles, 524000u);  // 496 x 1056 = 523,776
  EXPECT_GE(m->z80.cycles, 496u * 528);
  EXPECT_LT(m->z80.cycles, 496u * 528 + 7);
}

TEST_F(Scheduler, CyclesPerLineArgument) {
  EXPECT_EQ(machine_run_frame(m, 500 * 256 + 255, nullptr, nullptr), MACHINE_FRAME_OK);
  EXPECT_EQ(m->m68k.cycles, 240u * 500);
}

TEST_F(Scheduler, InterruptsAreTakenAtTheirLines) {
  m->m68k.sr = 0x2000;
  m->video.sprigg_regs[5] = MACHINE_LEVEL5_ENABLE;
  run();
  EXPECT_EQ(program_log.level6_taken, 1);
  EXPECT_EQ(program_log.level6_line, 24);
  EXPECT_EQ(program_log.level5_taken, 0);
  run();
  EXPECT_EQ(program_log.level5_taken, 1);
  EXPECT_EQ(program_log.level5_line, 248);
  EXPECT_EQ(program_log.level6_taken, 2);
  EXPECT_EQ(m->irq_bits, 0);
  EXPECT_EQ(m->m68k.irq_pending, 0);
  EXPECT_EQ(m->m68k.sr, 0x2000);  // each handler's RTE restored it
}

TEST_F(Scheduler, Level6OverAWaitingLevel5) {
  // Mask 5: level 5 waits, level 6 is taken; its acknowledge requests level 5 again.
  m->m68k.sr = 0x2500;
  m->video.sprigg_regs[5] = MACHINE_LEVEL5_ENABLE;
  run();
  run();
  EXPECT_EQ(program_log.level6_taken, 2);
  EXPECT_EQ(program_log.level5_taken, 0);
  EXPECT_EQ(m->irq_bits, 0x20);
  EXPECT_EQ(m->m68k.irq_pending, 1);
  EXPECT_EQ(m->m68k.irq_level, 5);
  EXPECT_EQ(m->m68k.irq_vector, 29);

  m->m68k.sr = 0x2400;
  m->video.sprigg_regs[5] = 0x00;
  run();
  EXPECT_EQ(program_log.level5_taken, 1);
  EXPECT_EQ(program_log.level5_line, 240);  // at once, on the frame's first line
}

TEST_F(Scheduler, RequestedLevelIsTheHighestPending) {
  // Less than one whole cycle per line: the 68000 does not run, so the requests stay as made.
  struct row {
    const char* what;
    uint16_t line;
    uint8_t bits_before, bits_after, level;
  };
  const row rows[] = {
      {"line 24 alone", 24, 0x00, 0x40, 6},
      {"line 24 over a waiting 5", 24, 0x20, 0x60, 6},
      {"line 24 under a waiting 7", 24, 0xA0, 0xE0, 7},
      {"line 248 alone", 248, 0x00, 0x20, 5},
      {"line 248 under a waiting 6", 248, 0x40, 0x60, 6},
      {"line 248 under a waiting 7", 248, 0x80, 0xA0, 7},
      {"other lines request nothing", 100, 0x00, 0x00, 0},
  };
  m->video.sprigg_regs[5] = MACHINE_LEVEL5_ENABLE;
  for (const row& r : rows) {
    m->irq_bits = r.bits_before;
    m->m68k.irq_pending = 0;
    m->m68k.irq_level = 0;
    m->line = r.line;
    m->end_line = uint16_t(r.line + 1);
    machine_run_frame(m, 1, nullptr, nullptr);
    EXPECT_EQ(m->irq_bits, r.bits_after) << r.what;
    EXPECT_EQ(m->m68k.irq_level, r.level) << r.what;
    EXPECT_EQ(m->m68k.irq_pending, r.level != 0) << r.what;
    if (r.level) {
      EXPECT_EQ(m->m68k.irq_vector, r.level | 0x18) << r.what;
    }
  }
  m->video.sprigg_regs[5] = 0x00;
  m->irq_bits = 0;
  m->line = 248;
  m->end_line = 249;
  machine_run_frame(m, 1, nullptr, nullptr);
  EXPECT_EQ(m->irq_bits, 0) << "level 5 disabled";
}

TEST_F(Scheduler, TimerEdgeRaisesTheZ80Nmi) {
  // Chip 1's timer at rate 0xFF + 38 inverts every 24-25 samples once its output is enabled.
  sonette_write(&m->sonette[0], 0x22F, 0x20);
  sonette_write(&m->sonette[0], 0x227, 0xFF);
  run();
  EXPECT_EQ(program_log.nmi_taken, 0);  // NMI not enabled in the control byte

  m->z80_control = MACHINE_Z80_NMI_ENABLE;
  run();
  EXPECT_EQ(program_log.nmi_taken, 1);  // the line stays high: one NMI until bit 4 is cleared
  EXPECT_EQ(m->z80.nmi_line, 1);
}

// The Z80 runs to absolute targets inside each line. Worked out from the board's figures, not
// from the scheduler's loop: after L lines from the reset floor(3.168 x L) samples have been
// taken, so line L has n = floor(3.168 x L) - floor(3.168 x (L - 1)) of them (3 or 4) and its
// k-th ends at (L - 1) x 528 + 528 x k / n T-states. The first chip's timer at rate 0xFF + 38 =
// 293 adds 293 a sample and inverts at every 7,200: inversion i on sample ceil(7200 x i / 293),
// the odd ones rising. The tick comes before its sample's slice, so the NMI of a rising edge on
// sample s begins where sample s - 1 ended, plus the 11 T-states of its entry.
uint64_t slice_end(uint64_t sample) {  // samples counted from 1 after the reset; 0: none yet
  uint64_t line = 1;
  while (3168 * line / 1000 < sample) line++;
  const uint64_t before = 3168 * (line - 1) / 1000, n = 3168 * line / 1000 - before;
  return (line - 1) * 528 + 528 * (sample - before) / n;
}

TEST(SchedulerSlices, WorkedByHand) {
  const struct {
    const char* what;
    uint64_t sample, end;
  } rows[] = {
      {"none yet", 0, 0},
      {"line 1, 1 of 3", 1, 176},
      {"line 1, 3 of 3", 3, 528},
      {"line 5, 3 of 3 (floor 15.84)", 15, 2640},
      {"line 6, 1 of 4 (floor 19.008)", 16, 2772},
      {"line 6, 4 of 4", 19, 3168},
      {"line 8, 2 of 3: before the first rising edge", 24, 4048},
      {"line 24, 1 of 4: before the second", 73, 12276},
      {"the end of the second frame", 1571, 496 * 528},
  };
  for (const auto& r : rows) EXPECT_EQ(slice_end(r.sample), r.end) << r.what;
}

TEST_F(Scheduler, Z80SlicesEndAt528KOverNWithTheTimerNmiBetween) {
  program_log.z80_cost = 1;  // the Z80 stops exactly at each target
  program_log.nmi_lowers_line = true;
  sonette_write(&m->sonette[0], 0x22F, 0x20);
  sonette_write(&m->sonette[0], 0x227, 0xFF);
  m->z80_control = MACHINE_Z80_NMI_ENABLE;

  std::vector<uint64_t> expected;
  const uint64_t samples = 760 + 811;  // the first two frames
  for (uint64_t i = 1; (7200 * i + 292) / 293 <= samples; i += 2)
    expected.push_back(slice_end((7200 * i + 292) / 293 - 1) + 11);
  ASSERT_EQ(expected.size(), 32u);
  EXPECT_EQ(expected[0], 4059u);
  EXPECT_EQ(expected[1], 12287u);

  run();
  run();
  EXPECT_EQ(m->z80.cycles, 496u * 528);
  ASSERT_EQ(program_log.nmi_taken, int(expected.size()));
  for (size_t i = 0; i < expected.size(); i++)
    EXPECT_EQ(program_log.nmi_cycles[i], expected[i]) << "NMI " << i;
}

TEST_F(Scheduler, M68kMissEndsTheFrameAfterItsLine) {
  m->m68k.pc = 0x000700;
  EXPECT_EQ(run(), MACHINE_FRAME_M68K_MISS);
  EXPECT_EQ(m68k_missing_pc(), 0x000900u);
  EXPECT_EQ(m->m68k.pc, 0x000900u);
  EXPECT_EQ(m->line, 1);
  EXPECT_EQ(frames, 3);          // that line's samples are still taken
  EXPECT_EQ(m->z80.cycles, 0u);  // but the Z80 does not run
  EXPECT_EQ(m->frame_count, 1u);
  // The next call goes on from the following line and misses again.
  EXPECT_EQ(run(), MACHINE_FRAME_M68K_MISS);
  EXPECT_EQ(m->line, 2);
}

TEST_F(Scheduler, Z80MissEndsTheFrameAfterItsLine) {
  m->z80.pc = 0x0100;
  EXPECT_EQ(run(), MACHINE_FRAME_Z80_MISS);
  EXPECT_EQ(m->line, 1);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(m->m68k.cycles, 1056u);  // the 68000's share ran first
  EXPECT_EQ(m->z80.pc, 0x0100);
}

TEST_F(Scheduler, DamagedCountersStayBounded) {
  // Values no running machine holds (a damaged record): a frame stays at most 256 lines of 3
  // or 4 samples.
  struct row {
    const char* what;
    uint16_t line, end_line;
    uint32_t sample_phase;
    int32_t frames;
  };
  const row rows[] = {
      {"end line beyond the frame", 0, 300, 0, 811},
      {"end line 0 from line 0", 0, 0, 0, 811},
      {"line beyond 255", 496, 240, 0, 811},
      {"phase beyond 999", 240, 240, 0xFFFFFFFF, 811},
  };
  for (const row& r : rows) {
    m->line = r.line;
    m->end_line = r.end_line;
    m->sample_phase = r.sample_phase;
    EXPECT_EQ(run(), MACHINE_FRAME_OK) << r.what;
    EXPECT_EQ(frames, r.frames) << r.what;
    EXPECT_LT(m->sample_phase, 1000u) << r.what;
  }
}

TEST_F(Scheduler, NullAudioStillCounts) {
  EXPECT_EQ(machine_run_frame(m, 0, nullptr, &frames), MACHINE_FRAME_OK);
  EXPECT_EQ(frames, 760);
}

TEST_F(Scheduler, ChipOutputReachesItsChannel) {
  // Chip 1, channel 0 holds a sample of 4000, panned fully left at volume index 0 (0.25).
  sonette_state* chip = &m->sonette[0];
  chip->gain[0] = 1.0f;
  sonette_write(chip, 0x03, 0x00);
  sonette_write(chip, 0x04, 0xFF);
  sonette_write(chip, 0x05, 0x81);
  sonette_write(chip, 0x200, 0x0C);
  sonette_write(chip, 0x22C, 0x01);
  sonette_write(chip, 0x22F, 0x01);
  chip->channels[0].last = 4000;
  m->master_volume = 40;
  m->sound_control = 3;
  run();
  ASSERT_EQ(frames, 760);
  for (int j = 0; j < frames; j++) {
    EXPECT_EQ(audio[2 * j], 1000) << j;
    EXPECT_EQ(audio[2 * j + 1], 0) << j;
  }
}

// ---- Mix ----------------------------------------------------------------------------------

struct mix_row {
  const char* what;
  int32_t left, right;
  uint8_t volume, control;
  int16_t out_left, out_right;
};

TEST(SchedulerMix, GainClampAndChannelEnables) {
  const mix_row rows[] = {
      {"unit gain", 1234, -1234, 40, 3, 1234, -1234},
      {"clamped high", 40000, 40000, 40, 3, 32767, 32767},
      {"clamped low", -40000, -40000, 40, 3, -32768, -32768},
      {"both channels off", 1234, 1234, 40, 0, 0, 0},
      {"right only", 1234, 4321, 40, 1, 0, 4321},
      {"left only", 1234, 4321, 40, 2, 1234, 0},
      {"volume 50 doubles", 1000, -1000, 50, 3, 2000, -2000},
      {"volume 0 is 1/16", 1600, -1615, 0, 3, 100, -100},
      {"volume 64 is 2^2.4", 1000, -1000, 64, 3, 5278, -5278},
      {"truncated toward zero", 1000, -1000, 41, 3, 1071, -1071},
      {"volume 30 halves", 3, -3, 30, 3, 1, -1},
  };
  for (const mix_row& r : rows) {
    int16_t out[2] = {-1, -1};
    machine_mix_audio(&r.left, &r.right, 1, r.volume, r.control, out);
    EXPECT_EQ(out[0], r.out_left) << r.what;
    EXPECT_EQ(out[1], r.out_right) << r.what;
  }
}

}  // namespace
