// The board test set's samples played through a Sonette chip: every sample gives the values
// its map promises, and every bank boundary carries its pattern for the data port.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "sound/sonette.h"
#include "tests/sound/sonette_fixture.h"
#include "tools/testrom_gen/samples.h"

namespace {

// Mode bits for channel_args.mode; they are ORed together, as in PCM16 | REVERSE below, and a mode
// of 0 plays 8-bit PCM forwards.
constexpr uint8_t PCM16 = 0x04;
constexpr uint8_t DPCM = 0x08;
constexpr uint8_t REVERSE = 0x20;

class SonetteSamplesTest : public SonetteTest {
 protected:
  void SetUp() override {
    SonetteTest::SetUp();
    // The generated test ROM is written into rom_ only after the base SetUp has run. From then on,
    // every TESTROM_SND_* address used below points into this image.
    testrom_write_sound_rom(rom_.data(), ROM_SIZE);
  }

  // Plays until the channel stops (or `limit` samples), returning the channel's values.
  std::vector<int32_t> play_out(const channel_args& a, int limit = 4096) {
    // Only channel 0 is played. values[i] is channels[0].last after the i-th sample(). A looping
    // channel never goes inactive, so for loops `limit` alone ends the run and the result has
    // exactly `limit` values.
    play(0, a);
    std::vector<int32_t> values;
    while (active(0) && int(values.size()) < limit) {
      sample();
      values.push_back(chip().channels[0].last);
    }
    return values;
  }
};

}  // namespace

TEST_F(SonetteSamplesTest, ConstantRunsStop) {
  struct Case {
    uint32_t start, end, value, length;
  };
  for (Case c : {Case{TESTROM_SND_CONST8, TESTROM_SND_CONST8_END, TESTROM_SND_CONST8_VALUE, 256},
                 Case{TESTROM_SND_HIGH8, TESTROM_SND_HIGH8_END, TESTROM_SND_HIGH8_VALUE, 64}}) {
    SCOPED_TRACE(c.start);
    sonette_reset(chip_);
    // An 8-bit byte v shows as v * 256 in the channel value. The expected run is `length` copies
    // of that, followed by the 0 that the end marker yields.
    std::vector<int32_t> want(c.length, int32_t(c.value) * 256);
    want.push_back(0);  // the marker's sample
    EXPECT_EQ(play_out({.start = c.start}), want);
    // Playback stops with the position on the end marker, not past it.
    EXPECT_EQ(chip().channels[0].position, int32_t(c.end));
  }
  // At unit gain and full right pan the constant run is exactly 0x40 x 64.
  sonette_reset(chip_);
  play(0, {.start = TESTROM_SND_CONST8});
  EXPECT_EQ(sample().second, 4096);
}

TEST_F(SonetteSamplesTest, RampsBetweenMarkersPlayBothWays) {
  std::vector<int32_t> up;
  // 255 values from -127 * 256 = -32512 up to 32512. The reverse run below expects exactly these
  // values backwards.
  for (int v = -127; v <= 127; ++v) up.push_back(v * 256);
  std::vector<int32_t> want = up;
  want.push_back(0);
  EXPECT_EQ(play_out({.start = TESTROM_SND_RAMP8}), want);

  std::vector<int32_t> down(up.rbegin(), up.rend());
  down.push_back(0);
  sonette_reset(chip_);
  // Reverse playback starts at the END address and walks down. It stops with the position on the
  // ramp's start address, which acts as the marker in this direction.
  EXPECT_EQ(play_out({.start = TESTROM_SND_RAMP8_END, .mode = REVERSE}), down);
  EXPECT_EQ(chip().channels[0].position, int32_t(TESTROM_SND_RAMP8));

  std::vector<int32_t> up16;
  // 511 words from -32640 to 32640 in steps of 128. 16-bit words reach the channel value unscaled,
  // unlike 8-bit bytes.
  for (int k = -255; k <= 255; ++k) up16.push_back(128 * k);
  want = up16;
  want.push_back(0);
  sonette_reset(chip_);
  EXPECT_EQ(play_out({.start = TESTROM_SND_RAMP16, .mode = PCM16}), want);
  EXPECT_EQ(chip().channels[0].position, int32_t(TESTROM_SND_RAMP16_END));

  std::vector<int32_t> down16(up16.rbegin(), up16.rend());
  down16.push_back(0);
  sonette_reset(chip_);
  EXPECT_EQ(play_out({.start = TESTROM_SND_RAMP16_END, .mode = PCM16 | REVERSE}), down16);
  EXPECT_EQ(chip().channels[0].position, int32_t(TESTROM_SND_RAMP16));
}

TEST_F(SonetteSamplesTest, LoopingSampleRepeats) {
  std::vector<int32_t> got = play_out(
      {.start = TESTROM_SND_LOOP8, .loop = true, .loop_address = TESTROM_SND_LOOP8_LOOP}, 45);
  std::vector<int32_t> want;
  // Three rounds of the same 15 values, 2048 up to 30720. The first round, entered at start,
  // matches the rounds entered at the loop address, so the jump back adds no extra value. The
  // limit of 45 ends the run exactly after the third round.
  for (int round = 0; round < 3; ++round)
    for (int k = 1; k <= 15; ++k) want.push_back(8 * k * 256);
  EXPECT_EQ(got, want);
  // The loop keeps the channel running after play_out returns at its limit.
  EXPECT_TRUE(active(0));
}

TEST_F(SonetteSamplesTest, SinesHaveTheirPeriod) {
  struct Case {
    uint32_t start, loop;
    uint8_t mode;
    int period;
    double amplitude;  // of the channel value
  };
  const Case cases[] = {
      {TESTROM_SND_SINE16, TESTROM_SND_SINE16_LOOP, PCM16, TESTROM_SND_SINE16_PERIOD,
       TESTROM_SND_SINE16_AMPLITUDE},
      {TESTROM_SND_SINE8, TESTROM_SND_SINE8_LOOP, 0, TESTROM_SND_SINE8_PERIOD,
       TESTROM_SND_SINE8_AMPLITUDE * 256.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.period);
    sonette_reset(chip_);
    std::vector<int32_t> got = play_out(
        {.start = c.start, .mode = c.mode, .loop = true, .loop_address = c.loop}, 3 * c.period);
    // A short result would mean the loop failed and the channel stopped before three periods.
    ASSERT_EQ(int(got.size()), 3 * c.period);
    for (int k = 0; k < 3 * c.period; ++k) {
      // Phase 0 at k = 0, so the first value is expected near 0. The tolerance of 256 is one 8-bit
      // step.
      double want = c.amplitude * std::sin(2 * std::numbers::pi * k / c.period);
      ASSERT_NEAR(got[k], want, 256) << k;
      if (k >= c.period) {
        // From the second period on, each value must equal the one a period earlier, so the loop
        // point lands exactly one period after the start.
        ASSERT_EQ(got[k], got[k - c.period]) << k;
      }
    }
  }
  // At half pitch the 1,000 Hz sine becomes 500 Hz: each word twice.
  sonette_reset(chip_);
  std::vector<int32_t> slow = play_out({.start = TESTROM_SND_SINE16,
                                        .pitch = 0x8000,
                                        .mode = PCM16,
                                        .loop = true,
                                        .loop_address = TESTROM_SND_SINE16_LOOP},
                                       2 * TESTROM_SND_SINE16_PERIOD + 1);
  // Sample 0 stands alone, then word w occupies samples 2w + 1 and 2w + 2. For example, word 12
  // falls on samples 25 and 26.
  for (int k = 1; k + 2 < int(slow.size()); k += 2) EXPECT_EQ(slow[k], slow[k + 1]) << k;
  EXPECT_EQ(slow[26], TESTROM_SND_SINE16_AMPLITUDE);  // word 12, the peak, on samples 25 and 26
}

TEST_F(SonetteSamplesTest, DpcmSaturatesBothWays) {
  std::vector<int32_t> got = play_out({.start = TESTROM_SND_DPCM_SAT, .mode = DPCM});
  // One leading 0, three runs of 64 nibbles, then the marker's 0: 194 values.
  ASSERT_EQ(got.size(), 1u + 64 + 64 + 64 + 1);
  EXPECT_EQ(got[0], 0);
  // Each step adds 16384. The next step would reach 32768, so it clamps to 32767 for samples 2 to
  // 64.
  EXPECT_EQ(got[1], 16384);
  for (int k = 2; k <= 64; ++k) ASSERT_EQ(got[k], 32767) << k;
  // Downward steps start from the clamped 32767, so each value is one below a multiple of 16384:
  // 16383, -1, -16385. The next step would give -32769 and clamps to -32768.
  EXPECT_EQ(got[65], 16383);
  EXPECT_EQ(got[66], -1);
  EXPECT_EQ(got[67], -16385);
  for (int k = 68; k <= 128; ++k) ASSERT_EQ(got[k], -32768) << k;
  // Steps of +256 climb from -32512 at sample 129 to -16384 at sample 192.
  for (int k = 129; k <= 192; ++k) ASSERT_EQ(got[k], -32768 + 256 * (k - 128)) << k;
  EXPECT_EQ(got[192], -16384);
  EXPECT_EQ(got[193], 0);  // the marker
  EXPECT_EQ(chip().channels[0].position, int32_t(TESTROM_SND_DPCM_SAT_END));
}

TEST_F(SonetteSamplesTest, DpcmLoopClipsATriangle) {
  std::vector<int32_t> got = play_out({.start = TESTROM_SND_DPCM_LOOP,
                                       .mode = DPCM,
                                       .loop = true,
                                       .loop_address = TESTROM_SND_DPCM_LOOP_LOOP},
                                      1 + 32);
  // Steps of 8192 climb to the 32767 rail and hold there. Coming down from 32767 gives 24575 and
  // so on. The step from -24577 clamps at -32768 on value 16.
  const std::vector<int32_t> first = {0,     8192,  16384,  24576,  32767, 32767,
                                      32767, 32767, 32767,  24575,  16383, 8191,
                                      -1,    -8193, -16385, -24577, -32768};
  EXPECT_EQ(std::vector<int32_t>(got.begin(), got.begin() + 17), first);
  // From the loop on the triangle runs between the rails: 16 nibbles a period.
  const std::vector<int32_t> loop = {-24576, -16384, -8192, 0,  8192,  16384,  24576,  32767,
                                     24575,  16383,  8191,  -1, -8193, -16385, -24577, -32768};
  EXPECT_EQ(std::vector<int32_t>(got.begin() + 17, got.begin() + 33), loop);
}

// The music's waves loop over one period of 64 bytes; every one-shot plays its whole length,
// never silent for long, and stops at its marker.
TEST_F(SonetteSamplesTest, MusicWavesLoopAndOneShotsStop) {
  for (uint32_t wave : {TESTROM_SND_SQUARE64, TESTROM_SND_SAW64, TESTROM_SND_PULSE64}) {
    SCOPED_TRACE(wave);
    sonette_reset(chip_);
    const std::vector<int32_t> v =
        play_out({.start = wave, .loop = true, .loop_address = wave + 1}, 3 * 64);
    ASSERT_EQ(v.size(), 3u * 64);
    // Comparing v[k] with v[k + 64] over the first two periods shows all three 64-sample periods
    // are identical. The min/max check below rules out a flat wave.
    for (int k = 0; k < 2 * 64; k++) ASSERT_EQ(v[size_t(k)], v[size_t(k) + 64]) << k;
    EXPECT_NE(*std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  }
  for (const testrom_shot& shot :
       {TESTROM_SND_KICK, TESTROM_SND_SNARE, TESTROM_SND_HAT, TESTROM_SND_ZAP, TESTROM_SND_BELL,
        TESTROM_SND_BOOM, TESTROM_SND_COIN, TESTROM_SND_START}) {
    SCOPED_TRACE(shot.start);
    sonette_reset(chip_);
    // The limit of 48000 lies well above any shot's length. Ending at length + 1 values therefore
    // shows the shot stopped by itself.
    const std::vector<int32_t> v = play_out({.start = shot.start}, 48000);
    ASSERT_EQ(v.size(), size_t{shot.length} + 1);  // the samples, then the marker's 0
    EXPECT_EQ(v.back(), 0);
    // The shot's marker lies length + 1 bytes past its start address.
    EXPECT_EQ(chip().channels[0].position, int32_t(shot.start + 1 + shot.length));
    // Some sample among the first 480 must exceed 10240.
    EXPECT_GT(*std::max_element(v.begin(), v.begin() + 480), 40 * 256);  // loud from the start
  }
}

TEST_F(SonetteSamplesTest, EveryBankBoundaryCarriesItsPattern) {
  // Port reads are enabled once. Each read of SONETTE_REG_PORT returns the byte at port_pos and
  // advances it.
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_PORT_READ);
  for (int bank = 0; bank < TESTROM_SND_BANKS; ++bank) {
    SCOPED_TRACE(bank);
    write(SONETTE_REG_PORT_BANK, uint8_t(bank));
    for (int k = 0; k < 4; ++k) ASSERT_EQ(read(SONETTE_REG_PORT), testrom_bank_head(bank, k));
    // port_pos is set directly, 4 bytes before the bank's end, rather than by reading through the
    // whole bank.
    chip().port_pos = TESTROM_SND_BANK_SIZE - 4;
    for (int k = 0; k < 4; ++k) ASSERT_EQ(read(SONETTE_REG_PORT), testrom_bank_tail(bank, k));
    EXPECT_EQ(chip().port_pos, 0u);  // wrapped to the bank's start
    EXPECT_EQ(read(SONETTE_REG_PORT), testrom_bank_head(bank, 0));
  }
}
