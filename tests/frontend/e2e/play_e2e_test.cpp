// The program on the board test set end to end: the frontend with the real adapter and the
// translated programs, as a separate process under the dummy drivers and under a virtual X
// server, and in this process for the input movies and the menus.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/input.h"
#include "frontend/loop.h"
#include "frontend/movie.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/play_fixture.h"

extern char** environ;

namespace {

const std::string archive = GORLUND_ROMSET_ARCHIVE;
const std::string program = GORLUND_PROGRAM;

// Starts the program with these arguments in this process's environment; its process id.
pid_t spawn(std::vector<std::string> args) {
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs a shell command and gives its standard output.
std::string shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class PlayEndToEnd : public FrontendTest {
 protected:
  std::string log() const { return dir + "/xdg/Quorvane/Gorlund/frontend.log"; }

  // The frontend in this process on the test set, with these arguments.
  static void start(std::vector<std::string> args) {
    args.insert(args.begin(), "gorlund");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    ASSERT_TRUE(fe_startup(&adapter_gorlund, static_cast<int>(argv.size()), argv.data(), &status));
  }

  // The same with --no-menu, the game running, one virtual game controller attached.
  void start_with_pad() {
    start({"--rom", archive, "--no-menu"});
    if (HasFatalFailure()) return;
    ASSERT_EQ(g_app.running, 1);
    PlayTest::attach_pad();
    fe_scan_controllers();
    ASSERT_EQ(g_app.pad_count, 1);
  }

  // The picture the adapter renders after `frames` frames from power-on with nothing pressed,
  // driven directly (no frontend), as packed RGB.
  std::vector<std::uint8_t> adapter_picture(int frames) {
    char msg[512] = "";
    EXPECT_TRUE(adapter_load_rom(archive.c_str(), msg, sizeof msg)) << msg;
    g_app.desc = &adapter_gorlund;
    fe_settings_defaults();
    adapter_set_dips(g_app.settings.dsw);
    adapter_reset();
    std::vector<std::int16_t> audio(1024 * 2 + 16);
    for (int f = 0; f < frames; ++f) {
      adapter_set_inputs(0);
      std::int32_t n = 0;
      EXPECT_EQ(adapter_run_frame(audio.data(), &n, msg, sizeof msg), 0) << msg;
    }
    std::vector<std::uint32_t> pixels(384 * 224);
    adapter_render(pixels.data());
    adapter_unload();
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t p : pixels)
      rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
    return rgb;
  }
};

}  // namespace

TEST_F(PlayEndToEnd, FramesAndExitScreenshotShowTheAdaptersPicture) {
  std::string out = path("out.png");
  pid_t pid = spawn({"--rom", archive, "--no-menu", "--frames", "130", "--screenshot", out});
  ASSERT_GT(pid, 0);
  ASSERT_EQ(wait_exit(pid), 0);
  EXPECT_TRUE(log_has(log(), "exit: 130 frames, 0 audio underruns, 0 drops") ||
              read_text(log()).find("] exit: 130 frames, ") != std::string::npos);
  int w = 0, h = 0;
  std::vector<std::uint8_t> shot = decode_png(out, &w, &h);
  ASSERT_EQ(w, 384);
  ASSERT_EQ(h, 224);
  EXPECT_EQ(shot, adapter_picture(130));
}

TEST_F(PlayEndToEnd, RecordingReplaysToTheIdenticalStateAndPicture) {
  start_with_pad();
  if (HasFatalFailure()) return;
  for (int f = 0; f < 30; ++f) fe_run_frame();
  ASSERT_EQ(fe_movie_record_start(), 1);
  for (int f = 0; f < 120; ++f) {
    // Player 1's buttons and the D-pad in a changing pattern.
    PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_A, f % 7 < 3);
    PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_B, f % 11 < 5);
    PlayTest::pad_button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, f > 60);
    fe_run_frame();
    ASSERT_EQ(g_app.running, 1);
  }
  play_moment recorded = play_moment_take();
  fe_movie_stop();
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
  for (int f = 0; f < 50; ++f) fe_run_frame();  // the game moves on

  ASSERT_EQ(fe_movie_play_latest(), 1);
  for (int f = 0; f < 120; ++f) fe_run_frame();
  play_moment replayed = play_moment_take();
  expect_same_moment(recorded, replayed);
  g_app.quit = 1;
  fe_shutdown();
}

// A minute of play recorded as a movie replays frame for frame: the same RAM, picture (every
// tenth frame) and audio as while it was recorded.
TEST_F(PlayEndToEnd, AMinuteOfPlayReplaysToTheSameRamPictureAndAudio) {
  start_with_pad();
  if (HasFatalFailure()) return;
  for (int f = 0; f < 40; ++f) fe_run_frame();  // the scene and its tune have started

  constexpr int k_minute = 3552;
  std::vector<std::uint32_t> pixels(384 * 224);
  auto fnv = [](std::uint64_t h, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
  };
  auto frame_hashes = [&](int f) {
    const machine* m = adapter_machine;
    std::uint64_t ram = fnv(0xCBF29CE484222325ull, m->main_ram, sizeof m->main_ram);
    ram = fnv(ram, m->work_ram, sizeof m->work_ram);
    ram = fnv(ram, m->z80_ram, sizeof m->z80_ram);
    // Every frame but the first after a reset brings 811 or 812 stereo frames.
    const std::uint64_t audio =
        fnv(0xCBF29CE484222325ull, g_app.audio_buffer, 2 * 811 * sizeof(std::int16_t));
    std::uint64_t picture = 0;
    if (f % 10 == 0) {
      adapter_render(pixels.data());
      picture = fnv(0xCBF29CE484222325ull, pixels.data(), pixels.size() * sizeof pixels[0]);
    }
    return std::array<std::uint64_t, 3>{ram, picture, audio};
  };
  // The pad's D-pad, its three buttons, Start and Back (a coin) in patterns of their own.
  const int buttons[] = {SDL_CONTROLLER_BUTTON_DPAD_UP,   SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                         SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                         SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
                         SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_START,
                         SDL_CONTROLLER_BUTTON_BACK};
  // The 68000 program's count of the commands it sent the sound program (an effect for every
  // button, coin and start pressed).
  auto commands_sent = [] {
    const std::uint8_t* p = adapter_machine->main_ram + 0xA8;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  const std::uint32_t sent = commands_sent();
  ASSERT_EQ(fe_movie_record_start(), 1);
  std::vector<std::array<std::uint64_t, 3>> recorded;
  for (int f = 0; f < k_minute; ++f) {
    for (int b = 0; b < 9; ++b) PlayTest::pad_button(0, buttons[b], (f / (7 + 5 * b) + b) % 3 == 0);
    fe_run_frame();
    ASSERT_EQ(g_app.running, 1) << "frame " << f;
    recorded.push_back(frame_hashes(f));
  }
  fe_movie_stop();
  EXPECT_GT(commands_sent() - sent, 100u);
  for (int b = 0; b < 9; ++b) PlayTest::pad_button(0, buttons[b], false);
  for (int f = 0; f < 100; ++f) fe_run_frame();  // the game moves on

  ASSERT_EQ(fe_movie_play_latest(), 1);
  std::vector<std::array<std::uint64_t, 3>> replayed;
  for (int f = 0; f < k_minute; ++f) {
    fe_run_frame();
    replayed.push_back(frame_hashes(f));
  }
  ASSERT_EQ(replayed.size(), recorded.size());
  for (int f = 0; f < k_minute; ++f) {
    ASSERT_EQ(replayed[f][0], recorded[f][0]) << "RAM of frame " << f;
    ASSERT_EQ(replayed[f][1], recorded[f][1]) << "picture of frame " << f;
    ASSERT_EQ(replayed[f][2], recorded[f][2]) << "audio of frame " << f;
  }
  // The minute moved: the pictures and the sound changed along the way.
  EXPECT_NE(recorded[0][1], recorded[k_minute - 2][1]);
  EXPECT_NE(recorded[0][2], recorded[1][2]);
  g_app.quit = 1;
  fe_shutdown();
}

// Under a virtual X server: the test switch and both service coins held with xdotool reach the
// board, whose test program then jumps to an address without code and stops the game.
TEST_F(PlayEndToEnd, XdotoolKeysReachTheGame) {
  if (!std::getenv("FE_E2E_X11") || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "runs under a virtual X server only";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  pid_t pid = spawn({"--rom", archive, "--no-menu", "--windowed"});
  ASSERT_GT(pid, 0);
  std::string window =
      shell("timeout 20 xdotool search --sync --onlyvisible --name '^Gorlund$' | head -n 1");
  while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
  ASSERT_FALSE(window.empty());
  bool stopped = false;
  for (int attempt = 0; attempt < 20 && !stopped; ++attempt) {
    shell("xdotool windowfocus --sync " + window +
          " keydown F2 keydown 9 keydown 0 sleep 1.5 keyup 0 keyup 9 keyup F2");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopped = read_text(log()).find("] The game stopped: ") != std::string::npos;
  }
  EXPECT_TRUE(stopped);
  kill(pid, SIGTERM);  // SDL turns it into a quit request
  EXPECT_EQ(wait_exit(pid), 0);
  EXPECT_NE(read_text(log()).find("] exit: "), std::string::npos);
}

namespace {

enum : int { KEY_RETURN = 40, KEY_ESCAPE = 41, KEY_LEFT = 80, KEY_UP = 82 };

// Records the rows one pass draws.
struct pass_rows {
  std::vector<ui_trace_entry> buffer = std::vector<ui_trace_entry>(1024);
  ui_trace trace{buffer.data(), 1024, 0};

  void run() {
    trace.count = 0;
    g_ui_trace = &trace;
    fe_loop_pass();
    g_ui_trace = nullptr;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (int i = 0; i < trace.count; ++i)
      if (buffer[i].kind == ui_trace_entry::ITEM) out.push_back(buffer[i].text);
    return out;
  }
};

int top_screen() {
  return g_app.menu_open && g_app.screens.depth > 0 ? g_app.screens.screens[g_app.screens.depth - 1]
                                                    : -1;
}

}  // namespace

// A plain start on the board test set: the Main Menu, Enter on "Start Game" starts the game;
// Escape, Up (wrapping to "Exit"), Enter, Left (Yes) and Enter quit with status 0.
TEST_F(PlayEndToEnd, PlainStartMenuIntoTheGameAndOut) {
  start({"--rom", archive});
  if (HasFatalFailure()) return;
  pass_rows pass;
  pass.run();
  ASSERT_EQ(top_screen(), FE_SCREEN_MAIN_MENU);
  std::vector<std::string> labels = pass.labels();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels[static_cast<std::size_t>(g_app.screens.selected[FE_SCREEN_MAIN_MENU])],
            "Start Game");

  PlayTest::push_key(KEY_RETURN);
  pass.run();
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.menu_open, 0);
  for (int i = 0; i < 200 && g_app.total_frames < 10; ++i) pass.run();
  EXPECT_GE(g_app.total_frames, 10u);

  PlayTest::push_key(KEY_ESCAPE);
  pass.run();
  ASSERT_EQ(top_screen(), FE_SCREEN_PAUSED);
  PlayTest::push_key(KEY_UP);
  pass.run();
  pass.run();
  labels = pass.labels();
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_PAUSED], static_cast<int>(labels.size()) - 1);
  EXPECT_EQ(labels.back(), "Exit");
  for (int key : {KEY_RETURN, KEY_LEFT, KEY_RETURN}) {
    EXPECT_EQ(g_app.quit, 0);
    PlayTest::push_key(key);
    pass.run();
  }
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(fe_shutdown(), 0);
  EXPECT_NE(read_text(log()).find("] autosaved to "), std::string::npos);
}

// The same keys from outside, to the program under a virtual X server.
TEST_F(PlayEndToEnd, XdotoolPlainStartMenuIntoTheGameAndOut) {
  if (!std::getenv("FE_E2E_X11") || !std::getenv("DISPLAY"))
    GTEST_SKIP() << "runs under a virtual X server only";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  pid_t pid = spawn({"--rom", archive, "--windowed"});
  ASSERT_GT(pid, 0);
  std::string window =
      shell("timeout 20 xdotool search --sync --onlyvisible --name '^Gorlund$' | head -n 1");
  while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
  ASSERT_FALSE(window.empty());
  shell("xdotool windowfocus --sync " + window +
        " sleep 0.5 key Return sleep 1.5 key --delay 300 Escape Up Return Left Return");
  int exit_status = -1;
  for (int i = 0; i < 200; ++i) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) {
      exit_status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (exit_status < 0) {
    kill(pid, SIGKILL);
    wait_exit(pid);
  }
  EXPECT_EQ(exit_status, 0);
  std::string text = read_text(log());
  EXPECT_NE(text.find("] autosaved to "), std::string::npos);
  std::size_t at = text.find("] exit: ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_GT(std::atoi(text.c_str() + at + 8), 0);  // frames ran
}

// The test switch and both service coins held through a movie: the board test set's program
// reaches untranslated code, the game stops, and the board's whole report is in the log, not only
// on the error stream.
TEST_F(PlayEndToEnd, TheTestSwitchStopsTheGameWithTheWholeReportInTheLog) {
  start({"--rom", archive, "--no-menu"});
  if (HasFatalFailure()) return;
  for (int f = 0; f < 10; ++f) fe_run_frame();
  std::uint64_t n = 0;
  std::uint8_t* container = fe_state_build(&n);
  ASSERT_NE(container, nullptr);
  const std::uint32_t test_switch = 0x20000000 | 0x08000000 | 0x10000000, frames = 300;
  std::uint64_t size = FE_MOVIE_HEADER_SIZE + n + 4 * frames;
  auto* movie = static_cast<std::uint8_t*>(std::malloc(size));
  std::memcpy(movie, "FEMOVIE1", 8);
  for (int i = 0; i < 4; ++i) movie[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
  std::memcpy(movie + FE_MOVIE_HEADER_SIZE, container, n);
  std::free(container);
  for (std::uint32_t f = 0; f < frames; ++f)
    for (int i = 0; i < 4; ++i)
      movie[FE_MOVIE_HEADER_SIZE + n + 4 * f + i] =
          static_cast<std::uint8_t>(test_switch >> (8 * i));
  ASSERT_EQ(fe_movie_play(movie, size, "test.femv"), 1);
  for (std::uint32_t f = 0; f < frames && g_app.running; ++f) fe_run_frame();
  EXPECT_EQ(g_app.running, 0);
  bool address = false, pcs = false, registers = false;
  for (const std::string& l : log_lines(log())) {
    address |= l.rfind("missing translated code at ", 0) == 0;
    pcs |= l.rfind("last PCs: ", 0) == 0;
    registers |= l.rfind("registers: D0=", 0) == 0;
  }
  EXPECT_TRUE(address);
  EXPECT_TRUE(pcs);
  EXPECT_TRUE(registers);
  g_app.quit = 1;
  fe_shutdown();
}
