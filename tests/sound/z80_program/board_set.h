// The board test set loaded once per suite, reset for every test and run frame by frame through
// the adapter, with the audio it returns kept in two channels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"

class BoardSetTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t k_magic = 0x474F524C;
  // The 68000 program's sound results in its results block (testrom/m68k/sound.s).
  static constexpr std::uint32_t r_sound_sent = 0x80, r_sound_read = 0x84, r_sound_good = 0x88,
                                 r_sound_done = 0x8C, r_sound_reply = 0x90;

  static void SetUpTestSuite() {
    char err[256] = "";
    loaded_ = adapter_load_rom(GORLUND_ROMSET_ARCHIVE, err, sizeof err);
    if (!loaded_) std::fprintf(stderr, "%s\n", err);
  }
  static void TearDownTestSuite() { adapter_unload(); }

  void SetUp() override {
    ASSERT_TRUE(loaded_) << "the board test set did not load";
    adapter_reset();
    m_ = adapter_machine;
  }

  // Runs n frames, appending their audio; returns the status of the last.
  int frames(int n, std::string* err = nullptr) {
    int status = 0;
    for (int i = 0; i < n && status == 0; i++) {
      std::int16_t audio[2 * 1024];
      std::int32_t count = 0;
      char text[256] = "";
      status = adapter_run_frame(audio, &count, text, sizeof text);
      if (err) *err = text;
      counts_.push_back(count);
      for (int k = 0; k < count; k++) {
        left_.push_back(audio[2 * k]);
        right_.push_back(audio[2 * k + 1]);
      }
    }
    return status;
  }

  // A long of the 68000 program's results block at the start of main RAM.
  std::uint32_t result(std::uint32_t offset) const {
    const std::uint8_t* p = m_->main_ram + offset;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }
  // Whether the 68000 program has sent its sequence of sound commands and read the last reply.
  bool m68k_sound_done() const { return result(r_sound_done) == k_magic; }
  // Runs frames until the 68000 program's sound sequence is done (at most 40), then one more,
  // in which everything it played is silent again. Returns the number of frames run.
  int run_m68k_sound() {
    int n = 0;
    for (; n < 40 && !m68k_sound_done(); n++) EXPECT_EQ(frames(1), 0);
    EXPECT_TRUE(m68k_sound_done());
    EXPECT_EQ(frames(1), 0);
    return n + 1;
  }

  static inline int loaded_ = 0;
  machine* m_ = nullptr;
  std::vector<int> left_, right_;
  std::vector<int> counts_;  // stereo frames returned by each frame run
};
