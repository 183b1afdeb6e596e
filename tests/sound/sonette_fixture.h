// A Sonette chip over a sound ROM of the board's size (4 MB), with helpers that set channels up the way the sound
// program does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "board/machine.h"
#include "sound/sonette.h"

class SonetteTest : public ::testing::Test {
 protected:
  static constexpr uint32_t ROM_SIZE = MACHINE_SOUND_ROM_SIZE;

  void SetUp() override {
    chip_ = new sonette_state{};
    sonette_reset(chip_);
    rom_.assign(ROM_SIZE, 0);
    sonette_set_rom(rom_.data(), ROM_SIZE);
  }
  void TearDown() override {
    sonette_set_rom(nullptr, 0);
    delete chip_;
  }

  sonette_state& chip() { return *chip_; }

  void write(uint32_t reg, uint8_t value) { sonette_write(chip_, reg, value); }
  uint8_t read(uint32_t reg) { return sonette_read(chip_, reg); }

  void write_n(uint32_t reg, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; k++) write(reg + k, uint8_t(value >> (8 * k)));
  }

  uint32_t start_register(int c) {
    const uint8_t* r = chip_->registers + 0x20 * c + SONETTE_CH_START;
    return r[0] | r[1] << 8 | uint32_t(r[2]) << 16;
  }

  struct channel_args {
    uint32_t start = 0;
    uint32_t pitch = 0x10000;
    uint8_t mode = 0;  // type in bits 2-3, reverse in bit 5
    bool loop = false;
    uint32_t loop_address = 0;
    uint8_t volume = 0;
    uint8_t reverb_volume = 0xFF;  // a send this quiet truncates to nothing
    uint8_t pan = 0x8F;            // full right
    uint16_t delay = 0;
  };

  // Programs channel c as the sound program does: with the chip enabled the start address goes
  // to the latch, and the key-on copies it into the registers.
  void play(int c, const channel_args& a) {
    write(SONETTE_REG_CONTROL,
          uint8_t(chip_->registers[SONETTE_REG_CONTROL] | SONETTE_CONTROL_ENABLE));
    uint32_t base = 0x20 * c;
    write_n(base + SONETTE_CH_PITCH, a.pitch, 3);
    write(base + SONETTE_CH_VOLUME, a.volume);
    write(base + SONETTE_CH_REVERB_VOLUME, a.reverb_volume);
    write(base + SONETTE_CH_PAN, a.pan);
    write_n(base + SONETTE_CH_REVERB_DELAY, a.delay, 2);
    write_n(base + SONETTE_CH_LOOP, a.loop_address, 3);
    write_n(base + SONETTE_CH_START, a.start, 3);
    write(SONETTE_REG_MODE + 2 * c, a.mode);
    write(SONETTE_REG_LOOP_ENABLE + 2 * c, a.loop ? 1 : 0);
    write(SONETTE_REG_KEY_ON, uint8_t(1u << c));
  }

  // One output sample: {left, right}.
  std::pair<int32_t, int32_t> sample() {
    int32_t right = 0, left = 0;
    sonette_render(chip_, rom_.data(), ROM_SIZE, &right, &left, 1);
    return {left, right};
  }

  std::vector<int32_t> right_samples(int count) {
    std::vector<int32_t> out;
    for (int i = 0; i < count; i++) out.push_back(sample().second);
    return out;
  }

  bool active(int c) { return chip_->registers[SONETTE_REG_ACTIVE] & (1u << c); }

  sonette_state* chip_ = nullptr;
  std::vector<uint8_t> rom_;
};
