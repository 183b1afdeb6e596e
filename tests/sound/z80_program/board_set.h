// The board test set loaded once per suite, reset for every test and run frame by frame through
// the adapter, with the audio it returns kept in two channels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/memory_map.h"
#include "board/scheduler.h"
#include "tests/board/test_set.h"

class BoardSetTest : public AdapterTestSet {
 protected:
  static constexpr std::uint32_t k_magic = 0x474F524C;
  // The 68000 program's sound results in its results block (testrom/m68k/sound.s).
  static constexpr std::uint32_t r_sound_sent = 0x80, r_sound_read = 0x84, r_sound_good = 0x88,
                                 r_sound_done = 0x8C, r_sound_reply = 0x90;

  // Runs n frames, appending their audio; returns the status of the last.
  int frames(int n, std::string* err = nullptr) {
    int status = 0;
    for (int i = 0; i < n && status == 0; i++) {
      std::int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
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

  // What the 68000 does: the two latches, then the write to 0x264000 that interrupts the Z80.
  void send(std::uint8_t command, std::uint8_t argument) {
    machine_make_current(m_);
    m68k_map_write16(0x26800C, command, 0x00FF);
    m68k_map_write16(0x26800E, argument, 0x00FF);
    m68k_map_write16(0x264000, 0, 0xFFFF);
  }
  std::uint8_t reply() {
    machine_make_current(m_);
    return static_cast<std::uint8_t>(m68k_map_read16(0x268014));
  }
  std::uint8_t command(std::uint8_t cmd, std::uint8_t argument, int run = 1) {
    send(cmd, argument);
    EXPECT_EQ(frames(run), 0);
    return reply();
  }

  // The sound program's tune (testrom/z80/music.s): the command, and whether it plays.
  static constexpr std::uint8_t cmd_music = 16;
  bool tune_playing() const { return m_->z80_ram[0x0200] != 0; }
  // Runs frames until the 68000 program's scene has started the tune (at most two seconds);
  // returns the frames run.
  int until_tune() {
    int n = 0;
    for (; n < 120 && !tune_playing(); n++) EXPECT_EQ(frames(1), 0);
    EXPECT_TRUE(tune_playing());
    return n;
  }
  // Stops the tune and runs frames until a whole frame is silent (its notes and their echoes
  // over), so that only what a test plays is heard.
  void stop_tune() {
    EXPECT_EQ(command(cmd_music, 0), 0);
    for (int n = 0; n < 20 && !last_frame_silent(); n++) EXPECT_EQ(frames(1), 0);
    EXPECT_TRUE(last_frame_silent());
  }
  bool last_frame_silent() const {
    for (std::size_t i = right_.size() - static_cast<std::size_t>(counts_.back());
         i < right_.size(); i++) {
      if (right_[i] != 0 || left_[i] != 0) return false;
    }
    return true;
  }

  std::vector<int> left_, right_;
  std::vector<int> counts_;  // stereo frames returned by each frame run
};
