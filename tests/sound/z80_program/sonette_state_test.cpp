// A board state saved right after a sound chip channel stopped at its end marker at a high pitch
// loads, and the channel goes on from there as it would have without the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "sound/sonette.h"
#include "tests/sound/z80_program/board_set.h"
#include "tools/testrom_gen/samples.h"

namespace {

using SonetteStateTest = BoardSetTest;

constexpr std::uint32_t PITCH = 0xFFFFFF;  // the highest: almost 256 units a sample

void write_n(sonette_state* chip, std::uint32_t reg, std::uint32_t value, int bytes) {
  for (int k = 0; k < bytes; k++)
    sonette_write(chip, reg + static_cast<std::uint32_t>(k),
                  static_cast<std::uint8_t>(value >> (8 * k)));
}

// Channel c of the first chip at the highest pitch from `start` (control 0: the start address
// lands in the registers at once).
void play(sonette_state* chip, int c, std::uint32_t start, std::uint8_t mode) {
  const std::uint32_t base = 0x20 * static_cast<std::uint32_t>(c);
  write_n(chip, base + SONETTE_CH_PITCH, PITCH, 3);
  write_n(chip, base + SONETTE_CH_START, start, 3);
  sonette_write(chip, SONETTE_REG_MODE + 2 * static_cast<std::uint32_t>(c), mode);
  sonette_write(chip, SONETTE_REG_KEY_ON, static_cast<std::uint8_t>(1u << c));
}

// Makes both channels active again without a new start and renders `count` samples: the right
// accumulator of each.
std::vector<std::int32_t> go_on(machine* m, int count) {
  sonette_write(&m->sonette[0], SONETTE_REG_ACTIVE, 0x03);
  std::vector<std::int32_t> out;
  for (int i = 0; i < count; i++) {
    std::int32_t right = 0, left = 0;
    sonette_render(&m->sonette[0], m->sound_rom, MACHINE_SOUND_ROM_SIZE, &right, &left, 1);
    out.push_back(right);
  }
  return out;
}

}  // namespace

TEST_F(SonetteStateTest, StateSavedRightAfterAHighPitchStopLoads) {
  sonette_state* chip = &m_->sonette[0];
  sonette_write(chip, SONETTE_REG_CONTROL, 0x00);
  // Channel 0 forward over the 64 bytes of the high 8-bit run to its marker; channel 1 backwards
  // from ten words into the 16-bit ramp down to the marker word before it.
  play(chip, 0, TESTROM_SND_HIGH8, 0x00);
  play(chip, 1, TESTROM_SND_RAMP16 + 2 * 10, 0x24);
  sonette_write(chip, SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE);
  std::int32_t right = 0, left = 0;
  sonette_render(chip, m_->sound_rom, MACHINE_SOUND_ROM_SIZE, &right, &left, 1);
  ASSERT_EQ(chip->registers[SONETTE_REG_ACTIVE], 0);
  // Both keep the phase that passed the marker: 65 units forward, 10 backwards.
  const std::uint32_t forward_units = TESTROM_SND_HIGH8_END - TESTROM_SND_HIGH8;
  EXPECT_EQ(chip->channels[0].fraction, PITCH - forward_units * SONETTE_PHASE_ONE);
  EXPECT_EQ(chip->channels[0].position, static_cast<std::int32_t>(TESTROM_SND_HIGH8_END));
  EXPECT_EQ(chip->channels[1].fraction, 10 * SONETTE_PHASE_ONE - PITCH);
  EXPECT_EQ(chip->channels[1].position, static_cast<std::int32_t>(TESTROM_SND_RAMP16));

  std::size_t size = 0;
  std::uint8_t* blob = adapter_save_state(&size);
  ASSERT_NE(blob, nullptr);
  sonette_channel saved[SONETTE_CHANNELS], after[SONETTE_CHANNELS];
  std::memcpy(saved, chip->channels, sizeof saved);
  const std::vector<std::int32_t> first = go_on(m_, 16);
  std::memcpy(after, chip->channels, sizeof after);
  EXPECT_NE(std::count(first.begin(), first.end(), 0), 16);  // something is heard

  char err[256] = "";
  EXPECT_EQ(adapter_load_state(blob, size, err, sizeof err), 1) << err;
  std::free(blob);
  m_ = adapter_machine;
  EXPECT_EQ(std::memcmp(m_->sonette[0].channels, saved, sizeof saved), 0);
  EXPECT_EQ(go_on(m_, 16), first);
  EXPECT_EQ(std::memcmp(m_->sonette[0].channels, after, sizeof after), 0);
}
