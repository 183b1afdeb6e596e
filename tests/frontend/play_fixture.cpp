/*
 * Runs the play-test fixture. SetUp writes a fake ROM set, and start() launches the program
 * through fe_startup with the fake adapter. After that, the program's clock and sleep are replaced
 * by ones driven by the static tick counter. The key, button and virtual-pad helpers feed SDL's
 * queue or joystick state, so the next fe_loop_pass sees them. play_moment_take captures a save
 * state and an RGB frame. expect_same_moment compares two such captures and frees all four
 * buffers.
 */
#include "frontend/startup.h"
#include "tests/frontend/play_fixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/loop.h"
#include "frontend/picture.h"
#include "frontend/screenshot.h"
#include "tests/frontend/virtual_pad.h"

// Shared by every test. SetUp resets it to 1,000,000 microseconds, so each test starts from the
// same reading, well away from zero.
std::uint64_t PlayTest::ticks = 0;

namespace {
// Installed as g_app.clock. It returns the counter as it is, so time moves only through
// advance_ms.
std::uint64_t fake_clock() { return PlayTest::ticks; }
void no_sleep(std::uint32_t) {}
}  // namespace

void PlayTest::SetUp() {
  FrontendTest::SetUp();
  // Cleared so that a value inherited from the environment of the test run does not reach
  // start-up.
  unsetenv("FE_PROFILE");
  fake_write_rom(path("fakegame.zip"));
  ticks = 1000000;
}

void PlayTest::TearDown() {
  // Only a program that actually started is shut down, and quit is raised before fe_shutdown.
  if (started) {
    g_app.quit = 1;
    fe_shutdown();
  }
  FrontendTest::TearDown();
}

bool PlayTest::start(std::vector<std::string> args) {
  // The name goes to the front last, so argv is "gorlund", then the ROM path, then the caller's
  // arguments; each insert pushes the earlier one back.
  args.insert(args.begin(), path("fakegame.zip"));
  args.insert(args.begin(), "gorlund");
  std::vector<char*> argv;
  // argv points into the strings of the by-value `args`, which stay alive until start returns,
  // past the fe_startup call.
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  started = fe_startup(&fake_adapter, static_cast<int>(argv.size()), argv.data(), &status);
  if (!started) return false;
  // Fake time is installed only after start-up succeeds, so start-up itself runs on the real
  // clock.
  use_fake_time();
  return true;
}

void PlayTest::use_fake_time() {
  g_app.clock = fake_clock;
  g_app.sleep = no_sleep;
  g_app.perf_freq = 1000000;
  // A frequency of 1,000,000 makes one tick a microsecond, matching advance_ms. Aligning last_tick
  // and fps_window_start to the current reading makes the first pass see no elapsed time.
  g_app.last_tick = g_app.fps_window_start = ticks;
}

// Rounds to the nearest microsecond: 16.6667 ms adds 16667 ticks.
void PlayTest::advance_ms(double ms) { ticks += static_cast<std::uint64_t>(ms * 1000.0 + 0.5); }

void PlayTest::pass_after(double ms) {
  advance_ms(ms);
  fe_loop_pass();
}

void PlayTest::push_key(int scancode, bool repeat, Uint16 mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

void PlayTest::push_button(int button) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = static_cast<Uint8>(button);
  e.cbutton.state = SDL_PRESSED;
  SDL_PushEvent(&e);
}

int PlayTest::attach_pad() {
  int index = virtual_pad_attach("Virtual Pad");
  EXPECT_GE(index, 0) << SDL_GetError();
  return index;
}

void PlayTest::pad_button(int pad, int button, bool down) {
  // `pad` indexes g_app.pads, so the program must already have opened that pad.
  // SDL_GameControllerUpdate makes the new virtual state visible at once.
  SDL_JoystickSetVirtualButton(SDL_GameControllerGetJoystick(g_app.pads[pad]), button,
                               down ? 1 : 0);
  SDL_GameControllerUpdate();
}

void PlayTest::pad_axis(int pad, int axis, int value) {
  SDL_JoystickSetVirtualAxis(SDL_GameControllerGetJoystick(g_app.pads[pad]), axis,
                             static_cast<Sint16>(value));
  SDL_GameControllerUpdate();
}

std::vector<std::uint8_t> decode_png(const std::string& file, int* width, int* height) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // Any libpng failure returns an empty vector and leaves width and height untouched.
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  // The buffer is sized after the format is set to RGB, so it holds three bytes per pixel. The
  // stride of 0 passed to finish_read means packed rows.
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return rgb;
}

play_moment play_moment_take() {
  play_moment m;
  // Both buffers of the moment are handed on to expect_same_moment, which releases them with
  // std::free. The fetch runs before the RGB copy is taken.
  m.state = g_app.desc->save_state(&m.state_size);
  fe_picture_fetch();
  m.picture = fe_frame_rgb();
  return m;
}

void expect_same_moment(play_moment recorded, play_moment replayed) {
  EXPECT_NE(recorded.state, nullptr);
  EXPECT_NE(replayed.state, nullptr);
  EXPECT_EQ(replayed.state_size, recorded.state_size);
  // The buffers are compared only when both exist and their sizes agree, so a failed expectation
  // above cannot lead to a read past a buffer.
  if (recorded.state && replayed.state && replayed.state_size == recorded.state_size) {
    EXPECT_EQ(std::memcmp(replayed.state, recorded.state, recorded.state_size), 0);
  }
  // The size comes from the current game's width and height, so both moments must belong to the
  // same game.
  const std::size_t picture_bytes = std::size_t{3} * g_app.desc->width * g_app.desc->height;
  EXPECT_NE(recorded.picture, nullptr);
  EXPECT_NE(replayed.picture, nullptr);
  if (recorded.picture && replayed.picture) {
    EXPECT_EQ(std::memcmp(replayed.picture, recorded.picture, picture_bytes), 0);
  }
  // Freed whatever the outcome; freeing a null pointer does nothing.
  std::free(recorded.state);
  std::free(replayed.state);
  std::free(recorded.picture);
  std::free(replayed.picture);
}
