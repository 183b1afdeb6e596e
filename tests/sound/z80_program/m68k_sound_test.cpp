// The board test set's 68000 program drives the sound side on its own: it turns both output
// channels on at unit gain, sends its fixed sequence of commands through the latches and the
// interrupt write, one per frame, and keeps the replies. Nothing here writes a sound register.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/machine.h"
#include "tests/sound/z80_program/board_set.h"
#include "testrom/defs.h"

namespace {

// The replies the sequence expects: ping 0x5A, six presets, key off of chip 2 channel 5, ping 0.
constexpr std::uint8_t k_replies[] = {0xA5, 7, 3, 4, 9, 14, 13, 0x20, 0xFF};
constexpr std::uint32_t COMMANDS = sizeof k_replies;
constexpr std::uint16_t Z80_IRQ_COUNT = TESTROM_Z80_IRQ_COUNT - TESTROM_Z80_RAM;  // in z80_ram

using M68kSoundTest = BoardSetTest;

TEST_F(M68kSoundTest, StartUpTurnsTheOutputOnAtUnitGain) {
  EXPECT_EQ(m_->sound_control, 0);
  m_->master_volume = 64;   // the program clears the volume before it counts up
  ASSERT_EQ(frames(5), 0);  // the reset code's delay loop ends in the fifth frame
  EXPECT_EQ(m_->sound_control, 3);
  EXPECT_EQ(m_->master_volume, 40);
}

TEST_F(M68kSoundTest, EveryReplyComesBackAsExpected) {
  const int ran = run_m68k_sound();
  ASSERT_EQ(result(r_sound_done), k_magic);
  // One command per frame from the first level 6 interrupt (frame 5), the last reply read a frame
  // after the last command.
  EXPECT_EQ(ran, 5 + static_cast<int>(COMMANDS) + 1);
  EXPECT_EQ(result(r_sound_sent), COMMANDS);
  EXPECT_EQ(result(r_sound_read), COMMANDS);
  EXPECT_EQ(result(r_sound_good), COMMANDS);
  for (std::uint32_t i = 0; i < COMMANDS; i++) {
    EXPECT_EQ(m_->main_ram[r_sound_reply + i], k_replies[i]) << "reply " << i;
  }
  EXPECT_EQ(m_->main_ram[r_sound_reply + COMMANDS], 0);  // nothing after the last
  // The sound program took exactly one interrupt per command.
  EXPECT_EQ(m_->z80_ram[Z80_IRQ_COUNT] | m_->z80_ram[Z80_IRQ_COUNT + 1] << 8, COMMANDS);
  EXPECT_EQ(m_->z80.irq_request, 0);
  // The looping channel is keyed off; the others stopped at their end markers.
  EXPECT_EQ(m_->sonette[0].registers[0x22C], 0);
  EXPECT_EQ(m_->sonette[1].registers[0x22C], 0);
  // Once done, the sequence stays done.
  ASSERT_EQ(frames(1), 0);
  EXPECT_EQ(result(r_sound_sent), COMMANDS);
  EXPECT_EQ(result(r_sound_read), COMMANDS);
}

TEST_F(M68kSoundTest, TheSequenceIsHeard) {
  run_m68k_sound();
  ASSERT_EQ(left_.size(), right_.size());
  size_t first = 0;
  while (first < right_.size() && right_[first] == 0 && left_[first] == 0) first++;
  ASSERT_LT(first, right_.size()) << "the sequence played nothing";
  // The first preset is heard first and alone, a frame before the next: chip 1 channel 7 at
  // gain 2.0, volume 0 and panned fully right, the 8-bit ramp from 127 down to -127, so byte b
  // gives b x 128 on the right and nothing on the left.
  ASSERT_GE(right_.size() - first, 256u);
  for (int b = 127, i = 0; b >= -127; b--, i++) {
    ASSERT_EQ(right_[first + static_cast<size_t>(i)], b * 128) << i;
    ASSERT_EQ(left_[first + static_cast<size_t>(i)], 0) << i;
  }
  EXPECT_EQ(right_[first + 255], 0);  // stopped at the marker

  // The first sound comes in the frame of the first play command, the sixth (760 samples in the
  // first frame, then 811 or 812).
  EXPECT_GE(first, size_t{760 + 4 * 811});
  EXPECT_LT(first, size_t{760 + 4 * 811 + 812});

  // The later presets sound on both channels, and everything is silent again in the last frame.
  size_t heard_left = 0, heard_right = 0;
  for (size_t i = first + 256; i < right_.size(); i++) {
    heard_left += left_[i] != 0;
    heard_right += right_[i] != 0;
  }
  EXPECT_GT(heard_left, 100u);
  EXPECT_GT(heard_right, 100u);
  const size_t last = right_.size() - static_cast<size_t>(counts_.back());
  for (size_t i = last; i < right_.size(); i++) {
    ASSERT_EQ(right_[i], 0) << i;
    ASSERT_EQ(left_[i], 0) << i;
  }
}

}  // namespace
