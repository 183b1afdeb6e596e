// Fixture of the play tests: the program started on the fake game (dummy SDL drivers, software
// renderer) with an injected clock, so pacing and repeats are driven without sleeping.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/frontend/frontend_test.h"

class PlayTest : public FrontendTest {
 public:
  static std::uint64_t ticks;  // the fake performance counter, in microseconds
  // Attaches a virtual game controller named "Virtual Pad" (virtual_pad.h); its device index.
  static int attach_pad();
  // Sets a button or an axis of open pad `pad` and lets SDL take the change.
  static void pad_button(int pad, int button, bool down);
  static void pad_axis(int pad, int axis, int value);
  // Pushes a key press (or repeat) through SDL's queue.
  static void push_key(int scancode, bool repeat = false, Uint16 mod = 0);
  static void push_button(int button);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program with these arguments (the fake ROM set is named first). The clock is the
  // fake one from then on.
  bool start(std::vector<std::string> args = {"--no-menu"});
  // Puts the started program on fake time: the clock reads `ticks`, and the pause at the end of a
  // pass returns at once (the fake clock stands still through it anyway).
  static void use_fake_time();
  // Moves the fake clock forward.
  static void advance_ms(double ms);
  // Runs one pass of the main loop after `ms` of fake time.
  void pass_after(double ms);
  std::string pref() const { return dir + "/xdg/Quorvane/Fake Game/"; }
  std::string log() const { return pref() + "frontend.log"; }

  bool started = false;
};

// The game's state and picture at one moment, to hold a replay against.
struct play_moment {
  std::uint8_t* state = nullptr;
  std::size_t state_size = 0;
  std::uint8_t* picture = nullptr;  // the frame as RGB
};
play_moment play_moment_take();
// Expects the replay to have reached exactly the recorded state and picture; frees both.
void expect_same_moment(play_moment recorded, play_moment replayed);

// Decodes a PNG file with libpng into packed RGB; empty when it cannot.
std::vector<std::uint8_t> decode_png(const std::string& file, int* width, int* height);

// A keyboard state with nothing held, one byte per scancode.
struct key_state {
  std::uint8_t keys[SDL_NUM_SCANCODES] = {};
  key_state& hold(int scancode) {
    keys[scancode] = 1;
    return *this;
  }
};
