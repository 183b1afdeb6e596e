#include "tests/frontend/play_fixture.h"

#include "frontend/app.h"

std::uint64_t PlayTest::ticks = 0;

namespace {
std::uint64_t fake_clock() { return PlayTest::ticks; }
}  // namespace

void PlayTest::SetUp() {
  FrontendTest::SetUp();
  unsetenv("FE_PROFILE");
  fake_write_rom(path("fakegame.zip"));
  ticks = 1000000;
}

void PlayTest::TearDown() {
  if (started) {
    g_app.quit = 1;
    fe_shutdown();
  }
  FrontendTest::TearDown();
}

bool PlayTest::start(std::vector<std::string> args) {
  args.insert(args.begin(), path("fakegame.zip"));
  args.insert(args.begin(), "gorlund");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  started = fe_startup(&fake_adapter, static_cast<int>(argv.size()), argv.data(), &status);
  if (!started) return false;
  g_app.clock = fake_clock;
  g_app.perf_freq = 1000000;
  g_app.last_tick = g_app.fps_window_start = ticks;
  return true;
}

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
