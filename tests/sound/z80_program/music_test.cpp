// The board test set's tune and effects through the adapter: the 68000 program starts the tune
// when its scene starts and sends an effect for every button, coin and start pressed; the sound
// program plays the tune on both chips (several channels, panned, with volume envelopes and
// reverb sends) and each effect on its own channel over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "tests/sound/z80_program/board_set.h"
#include "testrom/defs.h"

namespace {

// The sound program (testrom/z80/defs.inc, music.s): its last command and argument in z80_ram,
// the effects' command, the tune's bar.
constexpr std::uint16_t VAR_CMD = TESTROM_Z80_CMD - TESTROM_Z80_RAM,
                        VAR_ARG = TESTROM_Z80_ARG - TESTROM_Z80_RAM,
                        VAR_MUSIC_BAR = TESTROM_Z80_MUSIC_BAR - TESTROM_Z80_RAM;
constexpr std::uint8_t CMD_EFFECT = 15, EFFECT_COIN = 9, EFFECT_START = 10;
// A beat: four rows of 16 ticks of 8 NMIs, an NMI every 2 x 7,200 / 293 samples.
constexpr std::size_t BEAT_SAMPLES = 4 * 16 * 8 * 14400 / 293;
constexpr int TEN_SECONDS = 592;  // frames
constexpr int QUIET = 64;         // a sample quieter than this on both sides counts as silence

using MusicTest = BoardSetTest;

// The longest run of samples from `first` on that are quiet on both sides.
std::size_t longest_quiet(const std::vector<int>& left, const std::vector<int>& right,
                          std::size_t first) {
  std::size_t run = 0, longest = 0;
  for (std::size_t i = first; i < left.size(); i++) {
    run = std::abs(left[i]) < QUIET && std::abs(right[i]) < QUIET ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST_F(MusicTest, TuneIsNeverSilentForMoreThanABeat) {
  until_tune();
  const std::size_t first = left_.size();
  std::uint8_t chip1 = 0, chip2 = 0;
  std::vector<std::uint8_t> lead_volumes;
  bool echoed[2] = {false, false};
  for (int f = 0; f < TEN_SECONDS; f++) {
    ASSERT_EQ(frames(1), 0);
    chip1 |= m_->sonette[0].registers[0x22C];
    chip2 |= m_->sonette[1].registers[0x22C];
    const std::uint8_t volume = m_->sonette[0].registers[0x03];  // the lead's channel
    if (std::find(lead_volumes.begin(), lead_volumes.end(), volume) == lead_volumes.end())
      lead_volumes.push_back(volume);
    for (int c = 0; c < 2; c++) {
      const sonette_state& chip = m_->sonette[c];
      echoed[c] |= std::any_of(std::begin(chip.ram), std::end(chip.ram),
                               [](std::int16_t w) { return w != 0; });
    }
  }
  EXPECT_LT(longest_quiet(left_, right_, first), BEAT_SAMPLES);
  EXPECT_EQ(chip1 & 0x0F, 0x0F);  // every track's channel on both chips
  EXPECT_EQ(chip2 & 0x0F, 0x0F);
  EXPECT_GE(lead_volumes.size(), 4u);  // the envelopes move the volume
  EXPECT_TRUE(echoed[0]);              // the reverb rings hold sends
  EXPECT_TRUE(echoed[1]);
  EXPECT_FALSE(std::equal(left_.begin() + static_cast<long>(first), left_.end(),
                          right_.begin() + static_cast<long>(first)));
  // Every bar has come round once the tune loops, and it goes on.
  for (int f = 0; f < 2 * TEN_SECONDS && m_->z80_ram[VAR_MUSIC_BAR] != 0; f++)
    ASSERT_EQ(frames(1), 0);
  EXPECT_EQ(m_->z80_ram[VAR_MUSIC_BAR], 0);
  const std::size_t again = left_.size();
  ASSERT_EQ(frames(60), 0);
  EXPECT_LT(longest_quiet(left_, right_, again), BEAT_SAMPLES);
}

// Each button of each player, a coin and a start, pressed alone over silence: the 68000 program
// sends the effect, which is heard on the player's side, and no two sound alike.
TEST_F(MusicTest, EveryButtonPlaysItsOwnEffect) {
  until_tune();
  stop_tune();
  struct press {
    std::uint32_t input;
    std::uint8_t effect;
    int side;  // -1 left, 0 centre, 1 right
  };
  std::vector<press> presses;
  for (int p = 0; p < 3; p++) {
    for (int b = 0; b < 3; b++)
      presses.push_back({(ADAPTER_IN_BUTTON1 << b) << (8 * p), std::uint8_t(3 * p + b), p - 1});
  }
  presses.push_back({ADAPTER_IN_COIN1, EFFECT_COIN, 0});
  presses.push_back({ADAPTER_IN_START, EFFECT_START, 0});  // takes the coin's credit
  std::vector<std::vector<int>> heard;
  for (const press& p : presses) {
    const std::size_t first = left_.size();
    adapter_set_inputs(p.input);
    ASSERT_EQ(frames(1), 0);
    adapter_set_inputs(0);
    ASSERT_EQ(frames(1), 0);  // the command goes out in the frame after the press
    EXPECT_EQ(m_->z80_ram[VAR_CMD], CMD_EFFECT) << int(p.effect);
    EXPECT_EQ(m_->z80_ram[VAR_ARG], p.effect);
    ASSERT_EQ(frames(4), 0);
    double left = 0, right = 0;
    for (std::size_t i = first; i < left_.size(); i++)
      left += std::abs(left_[i]), right += std::abs(right_[i]);
    const double samples = static_cast<double>(left_.size() - first);
    EXPECT_GT((left + right) / samples, 500.0) << "effect " << int(p.effect) << " is not heard";
    if (p.side < 0) {
      EXPECT_GT(left, 1.5 * right) << int(p.effect);
    } else if (p.side > 0) {
      EXPECT_GT(right, 1.5 * left) << int(p.effect);
    } else {
      EXPECT_NEAR(left, right, 0.01 * left) << int(p.effect);
    }
    heard.emplace_back(left_.begin() + static_cast<long>(first), left_.end());
    for (int n = 0; n < 90 && !last_frame_silent(); n++) ASSERT_EQ(frames(1), 0);
    ASSERT_TRUE(last_frame_silent()) << int(p.effect);
  }
  for (std::size_t a = 0; a < heard.size(); a++) {
    for (std::size_t b = a + 1; b < heard.size(); b++)
      EXPECT_NE(heard[a], heard[b]) << a << " " << b;
  }
}

// Effects sound over the tune: a button pressed while it plays adds its effect to it.
TEST_F(MusicTest, EffectsPlayOverTheTune) {
  until_tune();
  ASSERT_EQ(frames(30), 0);
  machine* const copy = static_cast<machine*>(std::malloc(sizeof(machine)));
  ASSERT_NE(copy, nullptr);
  *copy = *m_;
  const std::size_t first = left_.size();
  ASSERT_EQ(frames(8), 0);
  const std::vector<int> tune(left_.begin() + static_cast<long>(first), left_.end());
  *m_ = *copy;
  std::free(copy);
  left_.resize(first);
  right_.resize(first);
  adapter_set_inputs(ADAPTER_IN_BUTTON2 << 8);  // player 2's bell
  ASSERT_EQ(frames(1), 0);
  adapter_set_inputs(0);
  ASSERT_EQ(frames(7), 0);
  const std::vector<int> both(left_.begin() + static_cast<long>(first), left_.end());
  ASSERT_EQ(both.size(), tune.size());
  double difference = 0;
  for (std::size_t i = 0; i < tune.size(); i++) difference += std::abs(both[i] - tune[i]);
  EXPECT_GT(difference / static_cast<double>(tune.size()), 500.0);
  EXPECT_TRUE(tune_playing());
}

}  // namespace
