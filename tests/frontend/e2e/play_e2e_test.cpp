// The program on the board test set end to end: the frontend with the real adapter and the
// translated programs, as a separate process under the dummy drivers and under a virtual X
// server, and in this process for the input movies.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "board/adapter.h"
#include "frontend/app.h"
#include "frontend/movie.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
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
    for (std::uint32_t p : pixels) rgb.insert(rgb.end(), {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p)});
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
  std::vector<std::string> args = {"gorlund", "--rom", archive, "--no-menu"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  int status = 0;
  ASSERT_TRUE(fe_startup(&adapter_gorlund, static_cast<int>(argv.size()), argv.data(), &status));
  ASSERT_EQ(g_app.running, 1);
  PlayTest::attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(g_app.pad_count, 1);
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
  std::size_t recorded_size = 0;
  std::uint8_t* recorded = adapter_save_state(&recorded_size);
  fe_picture_fetch();
  std::uint8_t* recorded_picture = fe_frame_rgb();
  fe_movie_stop();
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
  for (int f = 0; f < 50; ++f) fe_run_frame();  // the game moves on

  ASSERT_EQ(fe_movie_play_latest(), 1);
  for (int f = 0; f < 120; ++f) fe_run_frame();
  std::size_t replayed_size = 0;
  std::uint8_t* replayed = adapter_save_state(&replayed_size);
  fe_picture_fetch();
  std::uint8_t* replayed_picture = fe_frame_rgb();
  ASSERT_NE(recorded, nullptr);
  ASSERT_NE(replayed, nullptr);
  ASSERT_EQ(replayed_size, recorded_size);
  EXPECT_EQ(std::memcmp(replayed, recorded, recorded_size), 0);
  EXPECT_EQ(std::memcmp(replayed_picture, recorded_picture, 384 * 224 * 3), 0);
  std::free(recorded);
  std::free(replayed);
  std::free(recorded_picture);
  std::free(replayed_picture);
  g_app.quit = 1;
  fe_shutdown();
}

// Under a virtual X server: the test switch and both service coins held with xdotool reach the
// board, whose test program then jumps to an address without code and stops the game.
TEST_F(PlayEndToEnd, XdotoolKeysReachTheGame) {
  if (!std::getenv("FE_E2E_X11") || !std::getenv("DISPLAY")) GTEST_SKIP() << "runs under a virtual X server only";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  pid_t pid = spawn({"--rom", archive, "--no-menu", "--windowed"});
  ASSERT_GT(pid, 0);
  std::string window = shell("timeout 20 xdotool search --sync --onlyvisible --name '^Gorlund$' | head -n 1");
  while (!window.empty() && (window.back() == '\n' || window.back() == '\r')) window.pop_back();
  ASSERT_FALSE(window.empty());
  bool stopped = false;
  for (int attempt = 0; attempt < 20 && !stopped; ++attempt) {
    shell("xdotool windowfocus --sync " + window + " keydown F2 keydown 9 keydown 0 sleep 1.5 keyup 0 keyup 9 keyup F2");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stopped = read_text(log()).find("] The game stopped: ") != std::string::npos;
  }
  EXPECT_TRUE(stopped);
  kill(pid, SIGTERM);  // SDL turns it into a quit request
  EXPECT_EQ(wait_exit(pid), 0);
  EXPECT_NE(read_text(log()).find("] exit: "), std::string::npos);
}
