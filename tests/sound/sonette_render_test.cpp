// Sonette chip: sample fetching, decoding, looping, reverse play, mixing and reverb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "sound/sonette.h"
#include "tests/sound/sonette_fixture.h"

namespace {

constexpr uint8_t PCM16 = 0x04;
constexpr uint8_t DPCM = 0x08;
constexpr uint8_t HOLD = 0x0C;
constexpr uint8_t REVERSE = 0x20;

}  // namespace

TEST_F(SonetteTest, DisabledChipAddsNothingAndKeepsTheRing) {
  play(0, {.start = 0x100});
  rom_[0x101] = 0x40;
  chip().ram[0] = 1234;
  write(SONETTE_REG_CONTROL, 0x00);
  int32_t right[4] = {5, 6, 7, 8}, left[4] = {1, 2, 3, 4};
  sonette_render(chip_, rom_.data(), ROM_SIZE, right, left, 4);
  EXPECT_EQ(right[0], 5);
  EXPECT_EQ(left[3], 4);
  EXPECT_EQ(chip().reverb_pos, 0u);
  EXPECT_EQ(chip().ram[0], 1234);
  write(SONETTE_REG_CONTROL, 0x01);
  sonette_render(chip_, rom_.data(), ROM_SIZE, right, left, 0);
  EXPECT_EQ(chip().reverb_pos, 0u);
}

// Full right pan, volume 0, gain 1: an 8-bit byte b gives exactly b x 64 on the right.
TEST_F(SonetteTest, EightBitValuesAreExact) {
  const uint8_t bytes[] = {0x01, 0x7F, 0x81, 0xFF, 0x00, 0x40, 0xC0, 0x10};
  const uint32_t s = 0x1234;
  rom_[s] = 0x55;  // the start byte itself is never played
  std::memcpy(&rom_[s + 1], bytes, sizeof bytes);
  play(0, {.start = s});
  for (uint8_t b : bytes) {
    auto [l, r] = sample();
    EXPECT_EQ(r, int8_t(b) * 64) << int(b);
    EXPECT_EQ(l, 0);
  }
}

// The first chip runs channels 4-7 at gain 2: b x 128; pan full left mirrors it.
TEST_F(SonetteTest, GainTwoDoublesAndPanMirrors) {
  for (int c = 4; c < 8; c++) chip().gain[c] = 2.0f;
  rom_[0x201] = 0x7F;
  rom_[0x301] = 0x81;
  play(4, {.start = 0x200});
  play(1, {.start = 0x300, .pan = 0x81});
  auto [l, r] = sample();
  EXPECT_EQ(r, 0x7F * 128);
  EXPECT_EQ(l, -0x7F * 64);
}

TEST_F(SonetteTest, PanPositions) {
  struct Case {
    uint8_t pan;
    double left, right;
  };
  const double half = std::sqrt(0.5);
  const Case cases[] = {
      {0x88, half, half}, {0x18, half, half},
      {0x81, 1.0, 0.0},   {0x11, 1.0, 0.0},
      {0x8F, 0.0, 1.0},   {0x1F, 0.0, 1.0},
      {0x00, half, half}, {0x80, half, half},
      {0x90, half, half}, {0x84, std::sqrt(11 / 14.0), std::sqrt(3 / 14.0)},
  };
  rom_[0x11] = 0x50;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.pan));
    sonette_reset(chip_);
    play(0, {.start = 0x10, .pan = c.pan});
    auto [l, r] = sample();
    double s = 0x50 * 256;
    EXPECT_EQ(l, int32_t(s * 0.25 * c.left));
    EXPECT_EQ(r, int32_t(s * 0.25 * c.right));
  }
}

TEST_F(SonetteTest, VolumeAttenuatesAndTheFactorIsCapped) {
  struct Case {
    uint8_t volume;
    float gain;
    int8_t byte;
    int32_t right;
  };
  const Case cases[] = {
      {64, 1.0f, 100, int32_t(100 * 256 * 0.25 * std::pow(10.0, -36.0 / 20))},
      {1, 1.0f, -1, int32_t(-256 * 0.25 * std::pow(10.0, -0.5625 / 20))},  // towards zero
      {0, 16.0f, 100, int32_t(100 * 256 * 1.8)},  // 16 x 0.25 capped at 1.8
      {0, 7.2f, -127, int32_t(-127 * 256 * 1.8)},
      {255, 1.0f, 127, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.volume));
    sonette_reset(chip_);
    chip().gain[0] = c.gain;
    rom_[0x21] = uint8_t(c.byte);
    play(0, {.start = 0x20, .volume = c.volume});
    EXPECT_EQ(sample().second, c.right);
  }
}

TEST_F(SonetteTest, PitchSetsTheFetchRate) {
  for (int i = 1; i <= 8; i++) rom_[0x40 + i] = uint8_t(i);
  struct Case {
    uint32_t pitch;
    std::vector<int> bytes;  // byte played at each sample
  };
  const Case cases[] = {
      {0x10000, {1, 2, 3, 4, 5, 6}}, {0x08000, {0, 1, 1, 2, 2, 3}},
      {0x04000, {0, 0, 0, 1, 1, 1}},  // the first carry comes on the fourth sample
      {0x18000, {1, 3, 4, 6, 7, 0}}, {0x20000, {2, 4, 6, 8, 0, 0}},
      {0x00000, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    sonette_reset(chip_);
    play(0, {.start = 0x40, .pitch = c.pitch});
    std::vector<int32_t> want;
    for (int b : c.bytes) want.push_back(b * 64);
    EXPECT_EQ(right_samples(int(c.bytes.size())), want);
  }
}

TEST_F(SonetteTest, PlaybackWritesTheAddressBackAndANewStartRestarts) {
  for (int i = 1; i <= 6; i++) rom_[0x500 + i] = uint8_t(i);
  rom_[0x701] = 0x70;
  play(0, {.start = 0x500});
  right_samples(3);
  EXPECT_EQ(start_register(0), 0x503u);
  EXPECT_EQ(chip().channels[0].position, 0x503);
  EXPECT_EQ(chip().channels[0].previous, 2 * 256);
  write(SONETTE_REG_CONTROL, 0x00);
  write_n(SONETTE_CH_START, 0x700, 3);
  write(SONETTE_REG_CONTROL, 0x01);
  EXPECT_EQ(sample().second, 0x70 * 64);
  EXPECT_EQ(chip().channels[0].previous, 0);
}

TEST_F(SonetteTest, FreezeRestartsEverySampleFromTheRegisters) {
  rom_[0x601] = 0x11;
  rom_[0x602] = 0x22;
  rom_[0x603] = 0x80;
  play(0, {.start = 0x600});
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE | SONETTE_CONTROL_FREEZE);
  EXPECT_EQ(right_samples(4), (std::vector<int32_t>{0x11 * 64, 0x11 * 64, 0x11 * 64, 0x11 * 64}));
  EXPECT_EQ(start_register(0), 0x600u);
  // A frozen channel that reaches its end marker stays in the active set.
  write(SONETTE_REG_CONTROL, 0x00);
  write_n(SONETTE_CH_START, 0x602, 3);
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE | SONETTE_CONTROL_FREEZE);
  EXPECT_EQ(sample().second, 0);
  EXPECT_TRUE(active(0));
}

TEST_F(SonetteTest, EndMarkerStopsTheChannel) {
  rom_[0x801] = 0x10;
  rom_[0x802] = 0x80;
  rom_[0x803] = 0x7F;  // beyond the marker: never read
  rom_[0x804] = 0x7F;
  for (uint32_t pitch : {0x10000u, 0x20000u, 0x38000u, 0xFFFFFFu}) {
    SCOPED_TRACE(pitch);
    sonette_reset(chip_);
    play(0, {.start = 0x800, .pitch = pitch});
    int32_t first = sample().second;
    if (pitch == 0x10000) {
      EXPECT_EQ(first, 0x10 * 64);
      EXPECT_EQ(sample().second, 0);
    } else {
      EXPECT_EQ(first, 0);
    }
    EXPECT_FALSE(active(0));
    EXPECT_EQ(chip().channels[0].position, 0x802);
    EXPECT_EQ(start_register(0), 0x802u);
    // The phase keeps what passed the two units, the value and the marker.
    const uint32_t samples = pitch == 0x10000 ? 2 : 1;
    EXPECT_EQ(chip().channels[0].fraction, samples * pitch - 2 * SONETTE_PHASE_ONE);
    EXPECT_EQ(chip().channels[0].last, 0);
    EXPECT_EQ(sample().second, 0);
  }
}

TEST_F(SonetteTest, LoopingSamples) {
  // 8-bit: 1 2 3 marker, loop to 0x902 (value 2).
  const uint8_t data[] = {0x00, 0x01, 0x02, 0x03, 0x80};
  std::memcpy(&rom_[0x900], data, sizeof data);
  play(0, {.start = 0x900, .loop = true, .loop_address = 0x902});
  std::vector<int32_t> want;
  for (int b : {1, 2, 3, 2, 3, 2, 3, 2}) want.push_back(b * 64);
  EXPECT_EQ(right_samples(8), want);
  EXPECT_TRUE(active(0));

  // At a high pitch the loop still holds: three fetches a sample.
  sonette_reset(chip_);
  play(0, {.start = 0x900, .pitch = 0x30000, .loop = true, .loop_address = 0x901});
  want.clear();
  for (int b : {3, 3, 3, 3}) want.push_back(b * 64);  // 1 2 3 | marker->1 2 3 | ...
  EXPECT_EQ(right_samples(4), want);
}

TEST_F(SonetteTest, LoopToAMarkerStops) {
  rom_[0xA01] = 0x20;
  rom_[0xA02] = 0x80;
  rom_[0xA10] = 0x80;
  play(0, {.start = 0xA00, .loop = true, .loop_address = 0xA10});
  EXPECT_EQ(right_samples(2), (std::vector<int32_t>{0x20 * 64, 0}));
  EXPECT_FALSE(active(0));
  EXPECT_EQ(chip().channels[0].position, 0xA10);
}

TEST_F(SonetteTest, SixteenBitForwardAndReverse) {
  const int16_t words[] = {0x1234, -2, 32767, -32767, 0x0100};
  for (int k = 0; k < 5; k++) {
    rom_[0xB02 + 2 * k] = uint8_t(words[k]);
    rom_[0xB03 + 2 * k] = uint8_t(uint16_t(words[k]) >> 8);
  }
  // Unit gain, full right: the 16-bit value times 0.25.
  play(0, {.start = 0xB00, .mode = PCM16});
  for (int16_t w : words) EXPECT_EQ(sample().second, int32_t(w * 0.25)) << w;
  EXPECT_EQ(chip().channels[0].position, 0xB0A);

  // Reverse from the word after the last: down by two bytes per fetch, low byte still first.
  sonette_reset(chip_);
  play(0, {.start = 0xB0C, .mode = PCM16 | REVERSE});
  for (int k = 4; k >= 0; k--) EXPECT_EQ(sample().second, int32_t(words[k] * 0.25)) << k;
  EXPECT_EQ(chip().channels[0].position, 0xB02);
  EXPECT_EQ(start_register(0), 0xB02u);
}

TEST_F(SonetteTest, SixteenBitMarkersAtBothEnds) {
  // marker, 100, 200, 300, marker: forward from the first marker, reverse from the last.
  const uint16_t words[] = {0x8000, 100, 200, 300, 0x8000};
  for (int k = 0; k < 5; k++) {
    rom_[0xC00 + 2 * k] = uint8_t(words[k]);
    rom_[0xC01 + 2 * k] = uint8_t(words[k] >> 8);
  }
  play(0, {.start = 0xC00, .mode = PCM16});
  EXPECT_EQ(right_samples(4), (std::vector<int32_t>{25, 50, 75, 0}));
  EXPECT_FALSE(active(0));
  EXPECT_EQ(chip().channels[0].position, 0xC08);
  play(0, {.start = 0xC08, .mode = PCM16 | REVERSE});
  EXPECT_EQ(right_samples(4), (std::vector<int32_t>{75, 50, 25, 0}));
  EXPECT_EQ(chip().channels[0].position, 0xC00);
}

TEST_F(SonetteTest, ReversePitchBelowOneHoldsThenSteps) {
  for (int i = 0; i < 4; i++) rom_[0xD00 + i] = uint8_t(0x10 + i);
  play(0, {.start = 0xD03, .pitch = 0x8000, .mode = REVERSE});
  // fraction 0 - 0x8000 is negative: one fetch, then the phase sits at 0x8000 and the next
  // sample needs none.
  std::vector<int32_t> want;
  for (int b : {0x12, 0x12, 0x11, 0x11, 0x10}) want.push_back(b * 64);
  EXPECT_EQ(right_samples(5), want);
}

TEST_F(SonetteTest, AddressesWrapModulo24Bits) {
  // Reverse across address 0: the channel keeps going at 0xFFFFFF (the ROM's last byte) without
  // restarting.
  rom_[0] = 0x01;
  rom_[ROM_SIZE - 1] = 0x02;
  rom_[ROM_SIZE - 2] = 0x03;
  play(0, {.start = 1, .mode = REVERSE});
  EXPECT_EQ(right_samples(3), (std::vector<int32_t>{0x01 * 64, 0x02 * 64, 0x03 * 64}));
  EXPECT_EQ(start_register(0), 0xFFFFFEu);
  EXPECT_EQ(chip().channels[0].position, 0xFFFFFE);

  // Forward across 0xFFFFFF.
  sonette_reset(chip_);
  rom_[1] = 0x04;
  play(0, {.start = 0xFFFFFE});
  EXPECT_EQ(right_samples(3), (std::vector<int32_t>{0x02 * 64, 0x01 * 64, 0x04 * 64}));
  EXPECT_EQ(chip().channels[0].position, 1);

  // A 16-bit unit at 0xFFFFFF takes its high byte from address 0.
  sonette_reset(chip_);
  rom_[ROM_SIZE - 1] = 0x00;
  rom_[0] = 0x04;
  play(0, {.start = 0xFFFFFD, .mode = PCM16});
  EXPECT_EQ(sample().second, 0x0400 / 4);
}

TEST_F(SonetteTest, SmallRomsWrapEveryFetch) {
  std::vector<uint8_t> small = {0x00, 0x10, 0x20};
  sonette_state* c = chip_;
  play(0, {.start = 0});
  int32_t right[5] = {}, left[5] = {};
  sonette_render(c, small.data(), 3, right, left, 5);
  EXPECT_EQ(std::vector<int32_t>(right, right + 5),
            (std::vector<int32_t>{0x10 * 64, 0x20 * 64, 0, 0x10 * 64, 0x20 * 64}));
  // Without a ROM every fetch reads zero.
  right[0] = 0;
  sonette_render(c, nullptr, 0, right, left, 1);
  EXPECT_EQ(right[0], 0);
  EXPECT_TRUE(active(0));
}

TEST_F(SonetteTest, DpcmDecodesNibblesHighFirstFromTheStartByte) {
  // Start byte S: high nibble of S, then low and high of S + 1, ...
  rom_[0xE00] = 0x31;  // codes: 3 (+1024); the low nibble 1 is never played
  rom_[0xE01] = 0xF2;  // 2 (+512), 15 (-256)
  rom_[0xE02] = 0x89;  // 9 (-16384), 8 (0)
  play(0, {.start = 0xE00, .mode = DPCM});
  std::vector<int32_t> want;
  for (int v : {1024, 1536, 1280, 1280 - 16384, 1280 - 16384}) want.push_back(v / 4);
  EXPECT_EQ(right_samples(5), want);
  EXPECT_EQ(chip().channels[0].position, 0xE02);
  EXPECT_EQ(chip().channels[0].fraction, 0x8000u);  // the high nibble was fetched last
  EXPECT_EQ(start_register(0), 0xE02u);
}

TEST_F(SonetteTest, DpcmSaturates) {
  // Seven codes of 7 climb 128 x 128 each: 16384, 32767 and there it stays; then 9s fall to the
  // bottom.
  for (int i = 0; i < 4; i++) rom_[0xF01 + i] = 0x77;
  for (int i = 0; i < 4; i++) rom_[0xF05 + i] = 0x99;
  play(0, {.start = 0xF00, .pitch = 0x20000, .mode = DPCM, .pan = 0x8F});
  for (int i = 0; i < 4; i++) sample();
  EXPECT_EQ(chip().channels[0].last, 32767);
  for (int i = 0; i < 3; i++) sample();
  EXPECT_EQ(chip().channels[0].last, -32768);

  // 30,000 plus code 7 gives 32,767.
  sonette_reset(chip_);
  rom_[0xF21] = 0x07;
  play(0, {.start = 0xF20, .mode = DPCM});
  sample();  // fetches the high nibble of 0xF20 (code 0)
  chip().channels[0].last = 30000;
  sample();
  EXPECT_EQ(chip().channels[0].last, 32767);
}

TEST_F(SonetteTest, DpcmLoopAndStop) {
  rom_[0x1000] = 0x10;  // high nibble: +256
  rom_[0x1001] = 0x88;  // marker
  rom_[0x1010] = 0x21;  // loop byte: low nibble first (+256), then high (+512)
  play(0, {.start = 0x1000, .mode = DPCM, .loop = true, .loop_address = 0x1010});
  std::vector<int32_t> got = right_samples(3);
  EXPECT_EQ(got, (std::vector<int32_t>{256 / 4, 512 / 4, 1024 / 4}));
  EXPECT_EQ(chip().channels[0].position, 0x1010);

  sonette_reset(chip_);
  play(0, {.start = 0x1000, .mode = DPCM});
  EXPECT_EQ(right_samples(2), (std::vector<int32_t>{256 / 4, 0}));
  EXPECT_FALSE(active(0));
  EXPECT_EQ(chip().channels[0].position, 0x1001);
  EXPECT_LT(chip().channels[0].fraction, 0x10000u);
}

TEST_F(SonetteTest, DpcmReverse) {
  rom_[0x1100] = 0x21;  // 1 (+256) low, 2 (+512) high
  rom_[0x1101] = 0x43;  // 3 (+1024) low, 4 (+2048) high
  // From nibble 2 x 0x1102 going down: the high then low nibble of 0x1101, then of 0x1100.
  play(0, {.start = 0x1102, .mode = DPCM | REVERSE});
  std::vector<int32_t> want;
  for (int v : {2048, 3072, 3584, 3840}) want.push_back(v / 4);
  EXPECT_EQ(right_samples(4), want);
  EXPECT_EQ(chip().channels[0].position, 0x1100);
  EXPECT_EQ(chip().channels[0].fraction, 0u);
}

TEST_F(SonetteTest, HoldKeepsTheLastValue) {
  rom_[0x1201] = 0x33;
  play(0, {.start = 0x1200});
  sample();
  write(SONETTE_REG_MODE, HOLD);
  EXPECT_EQ(right_samples(3), (std::vector<int32_t>{0x33 * 64, 0x33 * 64, 0x33 * 64}));
  EXPECT_EQ(start_register(0), 0x1201u);
}

TEST_F(SonetteTest, ChannelsAddLinearlyWithoutClipping) {
  for (int c = 4; c < 8; c++) chip().gain[c] = 2.0f;
  for (int c = 0; c < 8; c++) {
    rom_[0x2001 + 0x100 * c] = 0x7F;
    play(c, {.start = 0x2000 + 0x100u * c});
  }
  int32_t right = 1000, left = -7;
  sonette_render(chip_, rom_.data(), ROM_SIZE, &right, &left, 1);
  EXPECT_EQ(right, 1000 + 4 * 0x7F * 64 + 4 * 0x7F * 128);
  EXPECT_EQ(left, -7);
}

TEST_F(SonetteTest, ReverbReturnsDSamplesLater) {
  struct Case {
    uint16_t delay;
    int d;
  };
  // The send lands (delay / 8) words ahead of the tap; below 8 that is the word just read, which
  // comes round again after the whole ring.
  for (Case c : {Case{0x0040, 8}, Case{0x0047, 8}, Case{0x0008, 1}, Case{0xFFFF, 0x1FFF},
                 Case{0x0000, 0x2000}, Case{0x0007, 0x2000}}) {
    SCOPED_TRACE(c.delay);
    sonette_reset(chip_);
    std::fill(rom_.begin(), rom_.begin() + 0x100, 0);
    rom_[0x11] = 0x40;  // one blip, then silence
    play(0, {.start = 0x10, .reverb_volume = 0, .delay = c.delay});
    // w = 0x40 x 256 x 0.25 x 0.5 = 2048, unscaled on both sides.
    auto [l0, r0] = sample();
    EXPECT_EQ(r0, 0x40 * 64);
    EXPECT_EQ(l0, 0);
    for (int t = 1; t < c.d; t++) {
      auto [l, r] = sample();
      ASSERT_EQ(l, 0) << t;
      ASSERT_EQ(r, 0) << t;
    }
    auto [l, r] = sample();
    EXPECT_EQ(l, 2048);
    EXPECT_EQ(r, 2048);
    auto [l2, r2] = sample();  // the tap cleared its word
    EXPECT_EQ(l2, 0);
    EXPECT_EQ(r2, 0);
  }
}

TEST_F(SonetteTest, ReverbSendScalesWithVolumesAndWraps16Bits) {
  rom_[0x31] = 0x81;  // -127
  play(0, {.start = 0x30, .volume = 0, .reverb_volume = 64, .delay = 64});
  sample();
  int32_t want = int32_t(-127 * 256 * sonette_volume_table[64] * 1.0 * 0.5);
  EXPECT_EQ(chip().ram[8], want);

  // The send adds to what the word holds, wrapping at 16 bits.
  sonette_reset(chip_);
  rom_[0x31] = 0x7F;
  chip().gain[0] = 16.0f;  // send factor capped at 1.8
  play(0, {.start = 0x30, .volume = 0, .reverb_volume = 0, .delay = 16});
  chip().ram[2] = 30000;
  sample();
  EXPECT_EQ(chip().ram[2], int16_t(uint16_t(30000 + int32_t(0x7F * 256 * 1.8))));
  EXPECT_EQ(chip().reverb_pos, 1u);
}

TEST_F(SonetteTest, ReverbRingWrapsTheTap) {
  chip().reverb_pos = 0x1FFF;
  chip().ram[0x1FFF] = -300;
  write(SONETTE_REG_CONTROL, 0x01);
  auto [l, r] = sample();
  EXPECT_EQ(l, -300);
  EXPECT_EQ(r, -300);
  EXPECT_EQ(chip().reverb_pos, 0u);
  EXPECT_EQ(chip().ram[0x1FFF], 0);
}

TEST_F(SonetteTest, RenderFillsEverySampleOfABlock) {
  for (int i = 1; i <= 4; i++) rom_[0x40 + i] = uint8_t(i);
  play(0, {.start = 0x40});
  int32_t right[4] = {}, left[4] = {};
  sonette_render(chip_, rom_.data(), ROM_SIZE, right, left, 4);
  EXPECT_EQ(std::vector<int32_t>(right, right + 4), (std::vector<int32_t>{64, 128, 192, 256}));
  EXPECT_EQ(chip().reverb_pos, 4u);
}

TEST_F(SonetteTest, ExtremeRestoredValuesStayBounded) {
  // Values a state check refuses must still not make the render misbehave.
  rom_[0x41] = 0x7F;
  play(0, {.start = 0x40});
  chip().gain[0] = INFINITY;
  chip().reverb_pos = 0xFFFFFFFF;
  EXPECT_EQ(sample().second, int32_t(0x7F * 256 * 1.8));
  EXPECT_EQ(chip().reverb_pos, 0u);
  chip().gain[0] = NAN;
  chip().channels[0].fraction = 0xFFFFFFF0;
  chip().channels[0].last = INT32_MAX;
  write(SONETTE_REG_MODE, DPCM);
  sample();
  EXPECT_LT(chip().channels[0].fraction, 0x10000u);
}

// A stop ends the fetching for that sample in every type and direction: at a pitch of several
// units per sample nothing past the marker is read and the position stays on it.
TEST_F(SonetteTest, StopAtHighPitchEndsFetchingInEveryTypeAndDirection) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint32_t start;
    uint32_t marker;    // address the channel must stop on
    int32_t previous;   // the unit decoded before the marker
    uint32_t phase[2];  // at pitch 0x38000 and 0xFFFFFF: what passed the marker's unit too
  };
  // 8-bit: 0x7F, marker, 0x10, 0x10, marker, 0x7F at 0x100-0x105.
  const uint8_t pcm8[] = {0x7F, 0x80, 0x10, 0x10, 0x80, 0x7F};
  std::memcpy(&rom_[0x100], pcm8, sizeof pcm8);
  // 16-bit words at 0x200: 0x7F00, marker, 0x1234, 0x1234, marker, 0x7F00.
  const uint16_t pcm16[] = {0x7F00, 0x8000, 0x1234, 0x1234, 0x8000, 0x7F00};
  for (int k = 0; k < 6; k++) {
    rom_[0x200 + 2 * k] = uint8_t(pcm16[k]);
    rom_[0x201 + 2 * k] = uint8_t(pcm16[k] >> 8);
  }
  // DPCM forward from 0x302: its high nibble (+1024), then the marker byte at 0x303.
  const uint8_t dpcm_forward[] = {0x30, 0x88, 0x77};
  std::memcpy(&rom_[0x302], dpcm_forward, sizeof dpcm_forward);
  // DPCM reverse from 0x311: 0x310's high (+512) and low (+256) nibbles, then the marker at 0x30F.
  const uint8_t dpcm_reverse[] = {0x77, 0x88, 0x21};
  std::memcpy(&rom_[0x30E], dpcm_reverse, sizeof dpcm_reverse);
  const Case cases[] = {
      // Forward, two units passed: pitch - 0x20000. Reverse, three: 0x30000 - pitch.
      {"8-bit forward", 0, 0x102, 0x104, 0x10 * 256, {0x18000, 0xFDFFFF}},
      {"8-bit reverse", REVERSE, 0x104, 0x101, 0x10 * 256, {0xFFFF8000, 0xFF030001}},
      {"16-bit forward", PCM16, 0x204, 0x208, 0x1234, {0x18000, 0xFDFFFF}},
      {"16-bit reverse", PCM16 | REVERSE, 0x208, 0x202, 0x1234, {0xFFFF8000, 0xFF030001}},
      // DPCM: the nibble in bit 15 plus half the phase.
      {"DPCM forward", DPCM, 0x302, 0x303, 1024, {0xC000, 0x7EFFFF}},
      {"DPCM reverse", DPCM | REVERSE, 0x311, 0x30F, 768, {0x80004000, 0x7F820000}},
  };
  for (const Case& c : cases) {
    for (int p = 0; p < 2; p++) {
      const uint32_t pitch = p == 0 ? 0x38000u : 0xFFFFFFu;
      SCOPED_TRACE(testing::Message() << c.name << " pitch " << std::hex << pitch);
      sonette_reset(chip_);
      play(0, {.start = c.start, .pitch = pitch, .mode = c.mode});
      EXPECT_EQ(sample().second, 0);
      EXPECT_FALSE(active(0));
      EXPECT_EQ(chip().channels[0].position, int32_t(c.marker));
      EXPECT_EQ(start_register(0), c.marker);
      EXPECT_EQ(chip().channels[0].last, 0);
      EXPECT_EQ(chip().channels[0].previous, c.previous);
      EXPECT_EQ(chip().channels[0].fraction, c.phase[p]);
    }
  }
}

// DPCM addresses wrap modulo 24 bits too: the channel crosses 0 in reverse and 0xFFFFFF forwards
// without restarting.
TEST_F(SonetteTest, DpcmCrossesTheAddressSpaceEndsWithoutRestarting) {
  rom_[0] = 0x21;             // low +256, high +512
  rom_[ROM_SIZE - 1] = 0x43;  // address 0xFFFFFF: low +1024, high +2048
  play(0, {.start = 1, .mode = DPCM | REVERSE});
  std::vector<int32_t> want;
  for (int v : {512, 768, 2816, 3840}) want.push_back(v / 4);
  EXPECT_EQ(right_samples(4), want);
  EXPECT_EQ(chip().channels[0].position, 0xFFFFFF);
  EXPECT_EQ(start_register(0), 0xFFFFFFu);

  sonette_reset(chip_);
  play(0, {.start = 0xFFFFFF, .mode = DPCM});
  want.clear();
  for (int v : {2048, 2304, 2816}) want.push_back(v / 4);
  EXPECT_EQ(right_samples(3), want);
  EXPECT_EQ(chip().channels[0].position, 0);
  EXPECT_EQ(start_register(0), 0u);
}

// A stop at the end marker keeps the phase that passed the marker. The sound program can make the
// stopped channel active again without a new start (a write of 0x22C; the start registers hold
// the marker's address); the next sample then goes on from that phase, three units a sample.
TEST_F(SonetteTest, StopKeepsThePhaseThatPassedTheMarker) {
  // 8-bit: 0x10 at 0x1001, the marker at 0x1002, then 01-06.
  const uint8_t pcm8[] = {0x00, 0x10, 0x80, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
  std::memcpy(&rom_[0x1000], pcm8, sizeof pcm8);
  // DPCM: the high nibble of 0x2000 (+256), the marker byte, then +256 +256, +512 +512, ...
  const uint8_t dpcm[] = {0x10, 0x88, 0x11, 0x22, 0x33};
  std::memcpy(&rom_[0x2000], dpcm, sizeof dpcm);
  // 16-bit: words 0x0700-0x0B00 at 0x2FF4-0x2FFC, the marker at 0x2FFE just below 0x3000.
  const uint8_t pcm16[] = {0x00, 0x07, 0x00, 0x08, 0x00, 0x09, 0x00, 0x0A, 0x00, 0x0B, 0x00, 0x80};
  std::memcpy(&rom_[0x2FF4], pcm16, sizeof pcm16);
  struct Case {
    const char* name;
    uint8_t mode;
    uint32_t start;
    uint32_t stop_position, stop_fraction;  // after the sample that meets the marker
    int32_t right;                          // of the sample after the active bit is set again
    uint32_t position;                      // the unit fetched last in it
  };
  const Case cases[] = {
      {"8-bit forward", 0, 0x1000, 0x1002, 0x10000, 0x04 * 64, 0x1006},
      // The phase that passed the marker's low nibble lands on its odd nibble: the next sample
      // goes on from the nibbles of 0x2002 (+256, +256, +512).
      {"DPCM forward", DPCM, 0x2000, 0x2001, 0x8000, 1024 / 4, 0x2003},
      {"16-bit reverse", PCM16 | REVERSE, 0x3000, 0x2FFE, 0xFFFE0000, 0x0700 / 4, 0x2FF4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sonette_reset(chip_);
    play(0, {.start = c.start, .pitch = 0x30000, .mode = c.mode});
    EXPECT_EQ(sample().second, 0);
    EXPECT_FALSE(active(0));
    EXPECT_EQ(chip().channels[0].position, int32_t(c.stop_position));
    EXPECT_EQ(start_register(0), c.stop_position);
    EXPECT_EQ(chip().channels[0].fraction, c.stop_fraction);
    EXPECT_EQ(chip().channels[0].last, 0);

    write(SONETTE_REG_ACTIVE, 0x01);
    auto [l, r] = sample();
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(l, 0);
    EXPECT_TRUE(active(0));
    EXPECT_EQ(chip().channels[0].position, int32_t(c.position));
    EXPECT_EQ(start_register(0), c.position);
    EXPECT_EQ(chip().channels[0].fraction, 0u);  // whole units only
  }
}

// A frozen channel whose loop address holds a marker stops at every sample without leaving the
// active set, and every stop adds the pitch less one unit to the phase: the phase goes round its
// whole 32-bit range, and the state check accepts every value it passes.
TEST_F(SonetteTest, RepeatedStopsCarryThePhaseRoundAndTheCheckAcceptsEveryPhase) {
  rom_[0x1300] = 0x80;
  rom_[0x1301] = 0x80;
  play(0, {.start = 0x1300, .pitch = 0xFFFFFF, .loop = true, .loop_address = 0x1300});
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE | SONETTE_CONTROL_FREEZE);
  uint32_t phase = 0, highest = 0;
  bool wrapped = false;
  char msg[160];
  for (int k = 1; k <= 258; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(sample().second, 0);
    const uint32_t want = phase + 0xFFFFFF - SONETTE_PHASE_ONE;
    wrapped = wrapped || want < phase;
    phase = want;
    highest = std::max(highest, phase);
    ASSERT_EQ(chip().channels[0].fraction, phase);
    ASSERT_EQ(chip().channels[0].position, 0x1300);
    ASSERT_TRUE(active(0));
    ASSERT_EQ(sonette_check_state(chip_, msg, sizeof msg), 1) << msg;
  }
  EXPECT_TRUE(wrapped);
  EXPECT_EQ(highest, 0xFFFEFEFFu);
}
