#include <fcntl.h>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/ini.h"
#include "frontend/loop.h"
#include "frontend/movie.h"
#include "frontend/picture.h"
#include "frontend/rom.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "frontend/state.h"
#include "tests/frontend/frontend_test.h"

namespace {

fe_options parse(std::vector<std::string> args) {
  args.insert(args.begin(), "gorlund");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  fe_options o;
  fe_parse_args(&o, static_cast<int>(argv.size()), argv.data());
  return o;
}

}  // namespace

TEST(CommandLine, Table) {
  EXPECT_STREQ(parse({"--rom", "a.zip", "--rom", "b.zip"}).rom, "b.zip");  // later wins
  EXPECT_STREQ(parse({"--rom"}).rom, "");                                  // missing value: ignored
  EXPECT_STREQ(parse({"x.zip", "--rom"}).rom, "x.zip");
  EXPECT_STREQ(parse({"--rom", "A", "bare.zip"}).rom,
               "A");  // a bare argument does not replace --rom
  EXPECT_STREQ(parse({"bare.zip", "--rom", "B"}).rom, "B");
  EXPECT_STREQ(parse({"one.zip", "two.zip"}).rom, "one.zip");
  EXPECT_STREQ(parse({"--rom", "-odd.zip"}).rom, "-odd.zip");  // values may start with "-"
  EXPECT_STREQ(parse({"--state", "--no-menu"}).state, "--no-menu");
  EXPECT_EQ(parse({"--state", "--no-menu"}).no_menu, 0);
  EXPECT_EQ(parse({"-help"}).help, 0);  // names no option: ignored
  EXPECT_EQ(parse({"-h"}).help, 1);
  EXPECT_EQ(parse({"--help"}).help, 1);
  EXPECT_EQ(parse({"--fullscreen"}).fullscreen, 1);
  EXPECT_EQ(parse({"--fullscreen", "--windowed"}).fullscreen, 0);
  EXPECT_EQ(parse({}).fullscreen, -1);
  EXPECT_EQ(parse({"--scale", "4"}).scale, 4);
  EXPECT_EQ(parse({"--scale", "0"}).scale, 0);
  EXPECT_EQ(parse({"--scale", "-3"}).scale, 0);
  EXPECT_EQ(parse({"--scale", "10"}).scale, 10);  // taken as given: only the desktop limits it
  EXPECT_EQ(parse({"--scale", "2000000000"}).scale, 2000000000);
  EXPECT_EQ(parse({"--scale", "99999999999999999999"}).scale, INT_MAX);
  EXPECT_EQ(parse({"--scale", "5", "--scale"}).scale, 5);
  EXPECT_EQ(parse({"--scale", "5", "--scale", "0"}).scale, 0);  // later wins, and 0 is not used
  EXPECT_EQ(parse({"--scale", "5", "--scale", "x"}).scale, 0);
  fe_options w = parse({"--window", "1280x800"});
  EXPECT_EQ(w.window_w, 1280);
  EXPECT_EQ(w.window_h, 800);
  w = parse({"--window", "big"});
  EXPECT_EQ(w.window_w, 0);
  EXPECT_EQ(w.window_h, 0);
  w = parse({"--window", "640x"});
  EXPECT_EQ(w.window_w, 0);
  EXPECT_EQ(parse({"--frames", "130"}).frames, 130);
  EXPECT_EQ(parse({"--frames", "-5"}).frames, -5);
  EXPECT_EQ(parse({"--frames", "1x"}).frames, 0);  // trailing text: no number, never quits
  EXPECT_EQ(parse({"--scale", "2x"}).scale, 0);
  EXPECT_EQ(parse({"--portable"}).portable, 1);
  EXPECT_EQ(parse({"--unknown", "--no-menu"}).no_menu, 1);
  EXPECT_STREQ(parse({"--profile", "p.json"}).profile, "p.json");
  EXPECT_STREQ(parse({"--screenshot", "s.png"}).screenshot, "s.png");
  // A path that does not fit is refused whole, never cut to another file's name.
  const std::string fits(2047, 's'), too_long(2048, 's');
  EXPECT_EQ(parse({"--screenshot", fits}).screenshot, fits);
  for (const char* option : {"--screenshot", "--rom", "--state", "--profile"}) {
    fe_options o = parse({option, too_long});
    EXPECT_EQ(o.path_too_long, 1) << option;
    EXPECT_STREQ(o.screenshot, "");
    EXPECT_STREQ(o.rom, "");
    EXPECT_STREQ(o.state, "");
    EXPECT_STREQ(o.profile, "");
    EXPECT_EQ(o.rom_named, 0);
    ASSERT_EQ(o.warning_count, 1);
    EXPECT_EQ(std::string(o.warnings[0]), std::string("ignoring ") + option + ": path too long");
  }
  EXPECT_EQ(parse({too_long}).rom_named, 0);
  EXPECT_EQ(parse({fits}).path_too_long, 0);
}

// The usage lists every option the parser takes (besides --help and -h, which ask for the usage),
// each on a line of its own with the word for its value, and names no option the parser refuses.
TEST(CommandLine, UsageListsEveryOption) {
  testing::internal::CaptureStdout();
  fe_print_usage(stdout, "./gorlund", "gorlundz.zip");
  std::fflush(stdout);
  const std::string usage = testing::internal::GetCapturedStdout();
  EXPECT_EQ(usage.rfind("./gorlund\n", 0), 0u) << usage;
  auto refused = [](const fe_options& o) {
    for (int k = 0; k < o.warning_count; ++k)
      if (std::strstr(o.warnings[k], "unknown option")) return true;
    return false;
  };

  for (const fe_option_row& r : fe_option_rows) {
    const std::string line =
        std::string("\n  ") + r.name + (r.value ? std::string(" ") + r.value : "");
    const std::size_t at = usage.find(line + " ");
    ASSERT_NE(at, std::string::npos) << r.name << " is not in the usage:\n" << usage;
    EXPECT_NE(usage.find(r.help, at), std::string::npos) << r.name;
    // The parser takes it, with a value when the usage gives it one.
    const fe_options o = parse({r.name});
    EXPECT_FALSE(refused(o)) << r.name;
    EXPECT_EQ(o.warning_count, r.value ? 1 : 0) << r.name;
  }
  // --rom's line names the archive the program looks for.
  const std::size_t rom = usage.find("\n  --rom ") + 1;
  const std::string rom_line = usage.substr(rom, usage.find('\n', rom) - rom);
  EXPECT_TRUE(rom_line.ends_with(" (gorlundz.zip)")) << rom_line;

  // Each line after the first names an option the parser takes.
  int lines = 0;
  for (std::size_t at = usage.find('\n'); at + 1 < usage.size(); at = usage.find('\n', at + 1)) {
    std::string name = usage.substr(at + 3, usage.find(' ', at + 3) - (at + 3));
    EXPECT_FALSE(refused(parse({name, "1"}))) << name;
    ++lines;
  }
  EXPECT_EQ(lines, FE_OPTION_COUNT);
}

TEST(WindowSize, RequestsAreBoundByTheLargestDisplay) {
  struct row {
    int w, h, display_w, display_h;
    int want_w, want_h;
    bool cut;
  };
  const row rows[] = {
      {1280, 800, 1024, 768, 1280, 800, false},  // a preview larger than a small desktop
      {16384, 16384, 1024, 768, 3840, 2160, true},
      {16384, 16384, 0, 0, 3840, 2160, true},  // no display known
      {16384, 16384, 7680, 4320, 7680, 4320, true},
      {7680, 4320, 7680, 4320, 7680, 4320, false},
      {3840, 2161, 0, 0, 3840, 2160, true},
  };
  for (const row& r : rows) {
    int w = r.w, h = r.h;
    EXPECT_EQ(fe_window_bound(&w, &h, r.display_w, r.display_h), r.cut) << r.w << "x" << r.h;
    EXPECT_EQ(w, r.want_w);
    EXPECT_EQ(h, r.want_h);
  }
}

TEST(VideoDriver, AFallbackThatShowsNothingIsNoVideo) {
  struct row {
    const char* driver;
    const char* requested;
    bool missing;
  };
  const row rows[] = {
      {"x11", nullptr, false},    {"wayland", "", false},
      {"KMSDRM", nullptr, false}, {"offscreen", nullptr, true},
      {"offscreen", "", true},    {"dummy", nullptr, true},
      {"dummy", "dummy", false},  {"offscreen", "offscreen", false},
      {nullptr, nullptr, true},
  };
  for (const row& r : rows)
    EXPECT_EQ(fe_video_missing(r.driver, r.requested), r.missing)
        << (r.driver ? r.driver : "none") << " / " << (r.requested ? r.requested : "none");
}

TEST(WindowSize, ScaleShrinksToTheDesktop) {
  struct row {
    int scale, dw, dh, req_w, req_h;
    int want_scale, want_w, want_h;
  };
  const row rows[] = {
      {3, 0, 0, 0, 0, 3, 896, 672},       // no desktop known
      {4, 1280, 800, 0, 0, 3, 896, 672},  // 1195 x 896 does not fit
      {3, 1920, 1080, 0, 0, 3, 896, 672},
      {8, 640, 480, 0, 0, 1, 299, 224},  // stops at 1
      {3, 1280, 800, 1280, 800, 3, 1280, 800},
      {3, 1280, 800, 300, 200, 3, 896, 672},  // too small: ignored
      {3, 1280, 800, 320, 240, 3, 320, 240},
      {10, 4096, 3072, 0, 0, 10, 2987, 2240},        // above the settings' range: kept
      {2000000000, 1920, 1080, 0, 0, 4, 1195, 896},  // no overflow on the way down
      {2000000000, 0, 0, 0, 0, 54, 16128, 12096},    // the largest window a scale may ask for
      {INT_MAX, 0, 0, 1280, 800, 54, 1280, 800},
  };
  for (const row& r : rows) {
    int scale = r.scale, w = 0, h = 0;
    fe_window_size(&scale, 224, 4.0 / 3.0, r.dw, r.dh, r.req_w, r.req_h, &w, &h);
    EXPECT_EQ(scale, r.want_scale) << r.scale << " on " << r.dw;
    EXPECT_EQ(w, r.want_w);
    EXPECT_EQ(h, r.want_h);
  }
}

using StartupTest = FrontendTest;

TEST_F(StartupTest, DataFolderChoice) {
  std::string base = dir + "/exe/";
  ASSERT_TRUE(fe_mkdir_p(base.c_str()));
  const std::string pref = dir + "/pref/";
  char out[FE_PATH_SIZE];
  fe_choose_data_dir(out, sizeof out, base.c_str(), false, false, pref.c_str());
  EXPECT_EQ(std::string(out), pref);
  fe_choose_data_dir(out, sizeof out, base.c_str(), true, false, pref.c_str());
  EXPECT_EQ(std::string(out), base);
  fe_choose_data_dir(out, sizeof out, base.c_str(), true, true, pref.c_str());  // APPIMAGE wins
  EXPECT_EQ(std::string(out), pref);
  fe_choose_data_dir(out, sizeof out, "", true, false, pref.c_str());  // no executable folder
  EXPECT_EQ(std::string(out), pref);
  fe_choose_data_dir(out, sizeof out, base.c_str(), false, false, nullptr);  // no per-user folder
  EXPECT_EQ(std::string(out), base);

  // Start-up asks SDL for the per-user folder (which creates it) only outside portable mode.
  EXPECT_FALSE(fe_portable_mode(base.c_str(), false, false));
  EXPECT_TRUE(fe_portable_mode(base.c_str(), true, false));
  EXPECT_FALSE(fe_portable_mode(base.c_str(), true, true));
  EXPECT_FALSE(fe_portable_mode("", true, false));

  write_text(base + "portable.txt", "");
  EXPECT_TRUE(fe_portable_mode(base.c_str(), false, false));
  fe_choose_data_dir(out, sizeof out, base.c_str(), false, false, pref.c_str());
  EXPECT_EQ(std::string(out), base);
  fe_choose_data_dir(out, sizeof out, base.c_str(), false, true, pref.c_str());
  EXPECT_EQ(std::string(out), pref);
  // Only a regular file marks portable mode.
  std::remove((base + "portable.txt").c_str());
  ASSERT_TRUE(fe_mkdir_p((base + "portable.txt").c_str()));
  fe_choose_data_dir(out, sizeof out, base.c_str(), false, false, pref.c_str());
  EXPECT_EQ(std::string(out), pref);
}

TEST_F(StartupTest, FeaturesWithoutAProfile) {
  use_fake_app();
  std::int32_t on[8];
  char summary[400];
  fe_features_decide(&fake_adapter, nullptr, on, summary, sizeof summary);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(on[i], 1) << i;
  EXPECT_EQ(on[FE_FEATURE_WIDESCREEN], 0);
  EXPECT_STREQ(summary,
               "save_states: on,  rewind: on,  nvram: on,  input_movies: on,  gadgets: on,  "
               "input_display: on,  "
               "screenshots: on,  widescreen: n/a");
  EXPECT_TRUE(log_has(g_app.log_path, "feature save_states    requested=- supported=yes -> on"));
  EXPECT_TRUE(log_has(g_app.log_path, "feature widescreen     requested=- supported=no -> n/a"));
}

TEST_F(StartupTest, FeaturesFromAProfileAndMissingEntries) {
  use_fake_app();
  fe_profile p{};
  p.ok = 1;
  for (auto& f : p.features) f = -1;
  p.features[FE_FEATURE_REWIND] = 0;
  p.features[FE_FEATURE_WIDESCREEN] = 1;
  p.features[FE_FEATURE_NVRAM] = 1;
  adapter d = fake_adapter;
  d.nvram_set = nullptr;
  d.load_state = nullptr;
  std::int32_t on[8];
  char summary[400];
  fe_features_decide(&d, &p, on, summary, sizeof summary);
  EXPECT_EQ(on[FE_FEATURE_SAVE_STATES], 0);
  EXPECT_EQ(on[FE_FEATURE_REWIND], 0);
  EXPECT_EQ(on[FE_FEATURE_NVRAM], 0);
  EXPECT_EQ(on[FE_FEATURE_GADGETS], 1);
  EXPECT_TRUE(log_has(g_app.log_path, "feature save_states    requested=- supported=no -> n/a"));
  EXPECT_TRUE(log_has(g_app.log_path, "feature rewind         requested=no supported=no -> n/a"));
  EXPECT_TRUE(
      log_has(g_app.log_path, "feature nvram          requested=yes supported=no -> unsupported"));
  EXPECT_TRUE(
      log_has(g_app.log_path, "feature widescreen     requested=yes supported=no -> unsupported"));

  d = fake_adapter;
  fe_features_decide(&d, &p, on, summary, sizeof summary);
  EXPECT_TRUE(log_has(g_app.log_path, "feature rewind         requested=no supported=yes -> off"));
}

TEST_F(StartupTest, SummaryStopsAppendingPastItsLimit) {
  use_fake_app();
  adapter d = fake_adapter;
  std::int32_t on[8];
  char summary[400];
  // A small buffer shows the cut; the 359-byte rule keeps the full one from overflowing.
  fe_features_decide(&d, nullptr, on, summary, 40);
  EXPECT_EQ(std::strlen(summary), 39u);
}

TEST_F(StartupTest, RomSearchOrder) {
  std::string base = dir + "/exe/";
  std::string data_dir = dir + "/data";
  ASSERT_TRUE(fe_mkdir_p(base.c_str()));
  ASSERT_TRUE(fe_mkdir_p((data_dir + "/roms").c_str()));
  ASSERT_TRUE(fe_mkdir_p((dir + "/Downloads").c_str()));
  ASSERT_TRUE(fe_mkdir_p((dir + "/roms").c_str()));
  char out[FE_PATH_SIZE];
  EXPECT_FALSE(fe_rom_search(out, sizeof out, "g.zip", base.c_str(), data_dir.c_str()));
  const std::string places[] = {dir + "/g.zip",           dir + "/roms/g.zip",
                                dir + "/Downloads/g.zip", data_dir + "/roms/g.zip",
                                data_dir + "/g.zip",      base + "g.zip"};
  for (const std::string& p : places) {
    write_text(p, "x");
    ASSERT_TRUE(fe_rom_search(out, sizeof out, "g.zip", base.c_str(), data_dir.c_str()));
    EXPECT_EQ(std::string(out), p == dir + "/g.zip" ? "g.zip" : p);  // the working folder is dir
  }
}

// --------------------------------------------------------------------------------------------
// Whole start-up and shut-down under SDL's dummy drivers

namespace {

bool log_has_prefix(const std::string& log_path, const std::string& prefix) {
  for (const std::string& l : log_lines(log_path))
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

class RunTest : public FrontendTest {
 protected:
  std::string pref() const { return dir + "/xdg/Quorvane/Fake Game/"; }
  std::string log() const { return pref() + "frontend.log"; }
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "gorlund");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return fe_main(&fake_adapter, static_cast<int>(argv.size()), argv.data());
  }
  // Start-up only; the test drives passes and shut-down itself.
  bool start(std::vector<std::string> args, int* status) {
    args.insert(args.begin(), "gorlund");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    return fe_startup(&fake_adapter, static_cast<int>(argv.size()), argv.data(), status);
  }
};

}  // namespace

TEST_F(RunTest, HelpPrintsUsageAndTouchesNothing) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"--rom", "x.zip", "--help"}), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("gorlund\n  --rom PATH        ROM archive (fakegame.zip)\n", 0), 0u);
  EXPECT_FALSE(exists(dir + "/xdg"));
}

TEST_F(RunTest, SdlInitFailureReturnsOne) {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("SDL_Init failed: "), std::string::npos);
}

TEST_F(RunTest, NoRomOpensTheMainMenu) {
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.rom_loaded, 0);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_MAIN_MENU);
  EXPECT_STREQ(g_app.rom_status, "No ROM selected. Choose ROM Selection and pick fakegame.zip.");
  EXPECT_EQ(std::string(g_app.data_dir), pref());
  for (const char* sub : {"states", "nvram", "screenshots", "movies"})
    EXPECT_TRUE(fe_is_dir((pref() + sub).c_str()));
  fe_loop_pass();
  EXPECT_EQ(fe_shutdown(), 0);
  EXPECT_TRUE(log_has(log(), "Fake Game starting; data folder " + pref()));
  EXPECT_TRUE(log_has(log(), "profile: none found for 'fakegame' (using adapter defaults)"));
  EXPECT_TRUE(log_has(log(), "exit: 0 frames, 0 audio underruns, 0 drops"));
  EXPECT_TRUE(exists(pref() + "settings.ini"));
}

TEST_F(RunTest, NoMenuFramesRunsAndSavesEverything) {
  fake_write_rom(path("fakegame.zip"));
  EXPECT_EQ(run({"--rom", path("fakegame.zip"), "--no-menu", "--frames", "130"}), 0);
  EXPECT_EQ(fake.counter, 130u);
  EXPECT_EQ(fake.loaded, 0);  // unloaded at shut-down
  auto lines = log_lines(log());
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Fake Game starting; data folder " + pref());
  char loaded[256];
  std::snprintf(loaded, sizeof loaded, "ROM loaded: %s (fingerprint %08X)",
                path("fakegame.zip").c_str(), fake.fingerprint);
  EXPECT_TRUE(log_has(log(), loaded));
  // Underruns and drops depend on how fast the dummy audio device plays.
  EXPECT_TRUE(log_has_prefix(log(), "exit: 130 frames, "));
  bool renderer_logged = false;
  for (const std::string& l : lines) renderer_logged |= l.rfind("renderer: ", 0) == 0;
  EXPECT_TRUE(renderer_logged);
  std::string settings = read_text(pref() + "settings.ini");
  EXPECT_NE(settings.find("rom = " + path("fakegame.zip") + "\n"), std::string::npos);
  char nv[64];
  std::snprintf(nv, sizeof nv, "nvram/fakegame-%08X.nv", fake.fingerprint);
  EXPECT_EQ(read_bytes(pref() + nv).size(), 128u);
  // The --frames exit makes no automatic save.
  for (const std::string& l : lines) EXPECT_EQ(l.rfind("autosaved to", 0), std::string::npos);
}

TEST_F(RunTest, FramesZeroNeverQuits) {
  fake_write_rom(path("fakegame.zip"));
  for (const char* limit : {"0", "-3"}) {  // a negative limit never matches either
    int status = -1;
    ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu", "--frames", limit}, &status));
    for (int i = 0; i < 20; ++i) fe_run_frame();
    fe_loop_pass();
    EXPECT_EQ(g_app.quit, 0) << limit;
    EXPECT_GE(g_app.total_frames, 20u);
    g_app.quit = 1;
    fe_shutdown();
  }
}

TEST_F(RunTest, QuitWhileRunningMakesTheAutomaticSave) {
  fake_write_rom(path("fakegame.zip"));
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  EXPECT_EQ(g_app.running, 1);
  for (int i = 0; i < 5; ++i) fe_loop_pass();
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  fe_loop_pass();
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(fe_shutdown(), 0);
  char folder[64];
  std::snprintf(folder, sizeof folder, "states/fakegame-%08X/autosave.fest", fake.fingerprint);
  EXPECT_TRUE(exists(pref() + folder));
  EXPECT_TRUE(log_has(log(), "autosaved to " + pref() + folder));
}

TEST_F(RunTest, StateResumesFromAnAutomaticSave) {
  fake_write_rom(path("fakegame.zip"));
  // Play 40 frames and stop with the automatic save.
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  for (int i = 0; i < 40; ++i) fe_run_frame();
  fe_game_stop(1);
  char autosave[FE_PATH_SIZE];
  fe_slot_path(0, autosave, sizeof autosave);
  std::string saved = autosave;
  g_app.quit = 1;
  fe_shutdown();
  ASSERT_TRUE(exists(saved));

  // Resume from it without a menu; the frame count is not reset by a state load.
  fake.counter = 0;
  fake.resets = 0;
  EXPECT_EQ(run({path("fakegame.zip"), "--state", saved, "--frames", "45"}), 0);
  EXPECT_EQ(fake.counter, 40u + 45u);
  EXPECT_EQ(fake.resets, 0);  // the game's start steps did not run
  // Underruns and drops depend on how fast the dummy audio device plays.
  EXPECT_TRUE(log_has_prefix(log(), "exit: 45 frames, "));
}

TEST_F(RunTest, StateRejectionsAreLoggedAndTheMenuOpens) {
  fake_write_rom(path("fakegame.zip"));
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--state", path("missing.fest")}, &status));
  EXPECT_TRUE(log_has(log(), "--state " + path("missing.fest") + " rejected: cannot read file"));
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.menu_open, 1);
  g_app.quit = 1;
  fe_shutdown();

  // A FIFO must not hang the start-up.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  write_text(path("junk.fest"), std::string(100, 'j'));
  ASSERT_TRUE(start({path("fakegame.zip"), "--state", path("fifo"), "--no-menu"}, &status));
  EXPECT_TRUE(log_has(log(), "--state " + path("fifo") + " rejected: not a regular file"));
  EXPECT_EQ(g_app.running, 1);  // --no-menu still starts the game
  g_app.quit = 1;
  fe_shutdown();
  ASSERT_TRUE(start({path("fakegame.zip"), "--state", path("junk.fest")}, &status));
  EXPECT_TRUE(log_has(log(), "--state " + path("junk.fest") + " rejected: not a save state"));
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, SettingsCommandLineAndScaleReduction) {
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  write_text(pref() + "settings.ini",
             "[display]\nwindow_scale = 2\nfullscreen = 1\n[ui]\nslot = 7\n");
  int status = -1;
  ASSERT_TRUE(start({"--windowed", "--scale", "999"}, &status));
  EXPECT_EQ(g_app.settings.fullscreen, 0);
  EXPECT_EQ(g_app.current_slot, 7);
  int w = 0, h = 0;
  SDL_GetWindowSize(g_app.window, &w, &h);
  // The largest multiple whose window fits the desktop, whatever the settings' range.
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  int scale = g_app.settings.window_scale;
  auto fits = [&](int s) {
    return s * 48 <= desktop.h - 80 && static_cast<int>(s * 48 * 4.0 / 3.0 + 0.5) <= desktop.w - 40;
  };
  EXPECT_TRUE(fits(scale));
  EXPECT_FALSE(fits(scale + 1));
  EXPECT_EQ(h, scale * 48);
  g_app.quit = 1;
  fe_shutdown();
  std::string text = read_text(pref() + "settings.ini");
  EXPECT_NE(text.find("window_scale = " + std::to_string(scale) + "\n"), std::string::npos);
  EXPECT_NE(text.find("fullscreen = 0\n"), std::string::npos);
}

TEST_F(RunTest, FullscreenOptionOverridesTheSetting) {
  int status = -1;
  ASSERT_TRUE(start({"--windowed", "--fullscreen"}, &status));
  EXPECT_EQ(g_app.settings.fullscreen, 1);
  EXPECT_EQ(SDL_GetWindowFlags(g_app.window) & SDL_WINDOW_FULLSCREEN_DESKTOP,
            SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_app.quit = 1;
  fe_shutdown();
  EXPECT_NE(read_text(pref() + "settings.ini").find("fullscreen = 1\n"), std::string::npos);
}

TEST_F(RunTest, WindowOptionSetsTheExactSize) {
  int status = -1;
  ASSERT_TRUE(start({"--window", "1280x800"}, &status));
  int w = 0, h = 0;
  SDL_GetWindowSize(g_app.window, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 800);
  g_app.quit = 1;
  fe_shutdown();

  // A huge request is bounded (the dummy display is far smaller than the bound), with a word.
  ASSERT_TRUE(start({"--window", "16384x16384"}, &status));
  SDL_GetWindowSize(g_app.window, &w, &h);
  EXPECT_EQ(w, 3840);
  EXPECT_EQ(h, 2160);
  EXPECT_TRUE(log_has(log(), "window 16384x16384 is larger than any display; opening 3840x2160"));
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, UnreadableSettingsAreNotOverwritten) {
  // A settings.ini that exists but cannot be read (here a FIFO) keeps the defaults for this run
  // and is left alone at shut-down.
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  ASSERT_EQ(mkfifo((pref() + "settings.ini").c_str(), 0600), 0);
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.settings.window_scale, 3);
  EXPECT_EQ(g_app.settings_locked, 1);
  g_app.quit = 1;
  fe_shutdown();
  struct stat st;
  ASSERT_EQ(lstat((pref() + "settings.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(log_has(
      log(), "settings not written: " + pref() + "settings.ini could not be read at start-up"));
}

TEST_F(RunTest, CommentsOfSettingsIniAreKeptInACopyAtTheFirstSave) {
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  const std::string original = "# my notes\n[display]\nwindow_scale = 2\n";
  write_text(pref() + "settings.ini", original);
  for (int run = 0; run < 2; ++run) {
    int status = -1;
    ASSERT_TRUE(start({}, &status));
    g_app.quit = 1;
    EXPECT_EQ(fe_shutdown(), 0);
  }
  EXPECT_EQ(read_text(pref() + "settings.ini.orig"), original);
  EXPECT_FALSE(exists(pref() + "settings.ini.orig2"));  // the rewritten file has nothing to keep
  const std::string saved = read_text(pref() + "settings.ini");
  EXPECT_EQ(saved.find("# my notes"), std::string::npos);
  EXPECT_NE(saved.find("window_scale = 2\n"), std::string::npos);
}

TEST_F(RunTest, SettingsWithoutReadPermissionAreNotOverwritten) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  write_text(pref() + "settings.ini", "[display]\nwindow_scale = 2\n");
  chmod((pref() + "settings.ini").c_str(), 0200);
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.settings.window_scale, 3);
  g_app.quit = 1;
  fe_shutdown();
  chmod((pref() + "settings.ini").c_str(), 0600);
  EXPECT_EQ(read_text(pref() + "settings.ini"), "[display]\nwindow_scale = 2\n");
}

TEST_F(RunTest, ProfileSearchAndApplication) {
  ASSERT_TRUE(fe_mkdir_p((pref() + "profiles").c_str()));
  write_text(pref() + "profiles/fakegame.json",
             "{\"id\": \"fakegame\", \"title\": \"Fake Deluxe\", \"rom_hint\": \"deluxe.zip\", "
             "\"players\": 4,"
             " \"display\": {\"aspect\": \"16:9\", \"rotation\": 1}, \"features\": "
             "{\"widescreen\": true}}");
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_TRUE(log_has(log(), "profile: " + pref() + "profiles/fakegame.json"));
  EXPECT_TRUE(log_has(log(), "profile asks for 4 players; the adapter defines 2 (adapter wins)"));
  EXPECT_TRUE(
      log_has(log(), "profile rotation 1 is not supported by this frontend build; ignored"));
  EXPECT_TRUE(log_has(log(), "feature widescreen     requested=yes supported=no -> unsupported"));
  EXPECT_STREQ(g_app.desc->title, "Fake Deluxe");
  EXPECT_STREQ(g_app.desc->rom_archive, "deluxe.zip");
  EXPECT_NEAR(g_app.desc->aspect, 16.0 / 9.0, 1e-12);
  EXPECT_STREQ(g_app.rom_status, "No ROM selected. Choose ROM Selection and pick deluxe.zip.");
  EXPECT_STREQ(SDL_GetWindowTitle(g_app.window), "Fake Deluxe");
  g_app.quit = 1;
  fe_shutdown();

  // --profile wins; a profile of another game is ignored and requests nothing.
  write_text(path("other.json"), "{\"id\": \"othergame\", \"features\": {\"rewind\": false}}");
  ASSERT_TRUE(start({"--profile", path("other.json")}, &status));
  EXPECT_TRUE(log_has(log(), "profile id 'othergame' does not match game 'fakegame'; ignoring it"));
  EXPECT_TRUE(log_has(log(), "feature rewind         requested=- supported=yes -> on"));
  EXPECT_STREQ(g_app.desc->title, "Fake Game");
  g_app.quit = 1;
  fe_shutdown();

  write_text(path("bad.json"), "{\n\"players\": 12\n}");
  ASSERT_TRUE(start({"--profile", path("bad.json")}, &status));
  EXPECT_TRUE(log_has(log(), "profile " + path("bad.json") +
                                 " rejected: players must be 1-8 (using adapter defaults)"));
  g_app.quit = 1;
  fe_shutdown();
}

// A profile aspect is applied when it is above 0; one that is not a number leaves the game's own.
TEST_F(RunTest, ProfileAspectIsAppliedOnlyAboveZero) {
  const double own = 4.0 / 3.0;
  struct aspect_case {
    const char* value;
    double applied;
  };
  for (const aspect_case& c : {aspect_case{"0.2", 0.2}, aspect_case{"nan", own}}) {
    write_text(path("aspect.json"), std::string("{\"display\": {\"aspect\": ") + c.value + "}}");
    int status = -1;
    ASSERT_TRUE(start({"--windowed", "--profile", path("aspect.json")}, &status)) << c.value;
    EXPECT_DOUBLE_EQ(g_app.desc->aspect, c.applied) << c.value;
    g_app.quit = 1;
    fe_shutdown();
  }
}

TEST_F(RunTest, RewindSettingFollowsTheFeature) {
  ASSERT_TRUE(fe_mkdir_p((pref() + "profiles").c_str()));
  write_text(pref() + "settings.ini", "[ui]\nrewind = 1\n");
  write_text(pref() + "profiles/fakegame.json", "{\"features\": {\"rewind\": false}}");
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.settings.rewind, 0);
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, FailingFrameStopsTheGameWithAMessage) {
  fake_write_rom(path("fakegame.zip"));
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  fe_loop_pass();
  fake.fail_frame = 1;
  for (int pass = 0; pass < 100 && g_app.running; ++pass)
    fe_loop_pass();  // until the paced frame runs
  EXPECT_EQ(g_app.running, 0);
  EXPECT_STREQ(g_app.message.title, "The game stopped");
  EXPECT_EQ(g_app.menu_open, 1);
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, ARefusedRomIsNeverRememberedOverTheGoodOne) {
  fake_write_rom(path("fakegame.zip"));
  write_text(path("junk.zip"), "junk");
  int status = -1;
  ASSERT_TRUE(start({"fakegame.zip"}, &status));  // relative to the working folder
  g_app.quit = 1;
  fe_shutdown();
  const std::string remembered = "rom = " + path("fakegame.zip") + "\n";  // stored absolute
  EXPECT_NE(read_text(pref() + "settings.ini").find(remembered), std::string::npos);

  ASSERT_TRUE(start({"--rom", path("junk.zip")}, &status));
  EXPECT_EQ(g_app.rom_loaded, 0);
  g_app.quit = 1;
  fe_shutdown();
  EXPECT_NE(read_text(pref() + "settings.ini").find(remembered), std::string::npos);

  // The next plain start finds the good set again.
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.rom_loaded, 1);
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, AStateFileTooLargeToBeOneIsRefusedUnread) {
  fake_write_rom(path("fakegame.zip"));
  ASSERT_EQ(truncate_to(path("huge.fest"), std::uint64_t{2} << 30), 0);  // 2 GB, sparse
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--state", path("huge.fest")}, &status));
  EXPECT_TRUE(log_has(
      log(), "--state " + path("huge.fest") + " rejected: file is too large to be a save state"));
  g_app.quit = 1;
  fe_shutdown();
}

TEST_F(RunTest, LongPathsAreShortenedSoThatTheReasonShows) {
  std::string long_rom = dir + "/" + std::string(2000 - dir.size(), 'r') + ".zip";
  int status = -1;
  ASSERT_TRUE(start({"--rom", long_rom}, &status));
  std::string reason = g_app.rom_status;
  ASSERT_FALSE(reason.empty());
  bool shown = false;
  for (const std::string& l : log_lines(log())) {
    if (l.rfind("ROM " + dir + "/rrr", 0) != 0) continue;
    shown = l.find("...") != std::string::npos && l.size() > reason.size() &&
            l.compare(l.size() - reason.size(), reason.size(), reason) == 0 &&
            l.find(" rejected: ") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  g_app.quit = 1;
  fe_shutdown();

  ASSERT_TRUE(start({"--rom", ""}, &status));
  EXPECT_TRUE(log_has(log(), "ROM '' rejected: No ROM selected."));
  g_app.quit = 1;
  fe_shutdown();
}

// At start the temporary files interrupted saves left behind are removed: only those of the files
// the program writes through them, in the folders it writes them to, and none a writer holds.
TEST_F(RunTest, OnlyTemporariesOfTheProgramsOwnFilesAreRemovedAtStart) {
  const std::string e = std::to_string(ended_pid());
  for (const char* folder : {"roms", "profiles", "states/fakegame-0123ABCD",
                             "states/other-0123ABCD", "nvram", "screenshots", "movies"})
    ASSERT_TRUE(fe_mkdir_p((pref() + folder).c_str()));
  const std::string stale[] = {"settings.ini." + e + "-0.tmp",
                               "nvram/fakegame-0123ABCD.nv." + e + "-1.tmp",
                               "states/fakegame-0123ABCD/slot01.fest." + e + "-2.tmp",
                               "states/fakegame-0123ABCD/autosave.fest." + e + "-3.tmp",
                               "screenshots/shot-20240601-120000-001.png." + e + "-4.tmp",
                               "screenshots/shot-20240601-120000-001_02.png." + e + "-8.tmp"};
  // A user's files named like temporary files, in every folder.
  const std::string users[] = {"roms/notes." + e + "-1.tmp",
                               "roms/fakegame.zip." + e + "-1.tmp",
                               "profiles/fakegame.json." + e + "-2.tmp",
                               "profiles/notes." + e + "-1.tmp",
                               "notes." + e + "-1.tmp",
                               "frontend.log." + e + "-1.tmp",
                               "states/notes." + e + "-1.tmp",
                               "states/fakegame-0123ABCD/notes." + e + "-1.tmp",
                               "states/other-0123ABCD/slot01.fest." + e + "-1.tmp",
                               "nvram/notes." + e + "-1.tmp",
                               "nvram/other-0123ABCD.nv." + e + "-1.tmp",
                               "screenshots/notes." + e + "-1.tmp",
                               "screenshots/holiday.png." + e + "-1.tmp",
                               "movies/notes." + e + "-1.tmp",
                               "movies/movie-20240601-120000.femv." + e + "-1.tmp"};
  // Names close to the program's own that it never writes: slots 01 to 10 only, 32-bit
  // fingerprints, dates, frame numbers of three digits and copy numbers from 02 to 99.
  const std::string unwritten[] = {"states/fakegame-0123ABCD/slot00.fest." + e + "-1.tmp",
                                   "states/fakegame-0123ABCD/slot11.fest." + e + "-1.tmp",
                                   "states/fakegame-0123ABCD/slot001.fest." + e + "-1.tmp",
                                   "nvram/fakegame-0123ABCD0.nv." + e + "-1.tmp",
                                   "screenshots/shot-20241301-120000-001.png." + e + "-1.tmp",
                                   "screenshots/shot-20240601-120000-0001.png." + e + "-1.tmp",
                                   "screenshots/shot-20240601-120000-001_01.png." + e + "-1.tmp",
                                   "screenshots/shot-20240601-120000-001_100.png." + e + "-1.tmp"};
  for (const std::string& f : stale) write_text(pref() + f, "partial");
  for (const std::string& f : users) write_text(pref() + f, "keep");
  for (const std::string& f : unwritten) write_text(pref() + f, "keep");
  // No link is followed: neither a slot folder nor a temporary that leads out of the data folder.
  ASSERT_TRUE(fe_mkdir_p(path("elsewhere").c_str()));
  const std::string outside[] = {"elsewhere/slot01.fest." + e + "-5.tmp",
                                 "elsewhere/fakegame-0123ABCD.nv." + e + "-6.tmp"};
  for (const std::string& f : outside) write_text(path(f), "not ours");
  ASSERT_EQ(symlink(path("elsewhere").c_str(), (pref() + "states/fakegame-00000001").c_str()), 0);
  ASSERT_EQ(symlink(path(outside[1]).c_str(),
                    (pref() + "nvram/fakegame-0123ABCD.nv." + e + "-6.tmp").c_str()),
            0);
  // A settings temporary of a process that looks ended, whose lock a writer holds.
  const std::string held = pref() + "settings.ini." + e + "-7.tmp";
  write_text(held, "being written");
  int fd = open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  for (const std::string& f : stale) {
    EXPECT_FALSE(exists(pref() + f)) << f;
    EXPECT_TRUE(log_has(log(), "removed " + pref() + f + ", left behind by an interrupted save"));
  }
  for (const std::string& f : users) EXPECT_EQ(read_text(pref() + f), "keep") << f;
  for (const std::string& f : unwritten) EXPECT_EQ(read_text(pref() + f), "keep") << f;
  for (const std::string& f : outside) EXPECT_EQ(read_text(path(f)), "not ours") << f;
  EXPECT_TRUE(std::filesystem::is_symlink(pref() + "nvram/fakegame-0123ABCD.nv." + e + "-6.tmp"));
  EXPECT_EQ(read_text(held), "being written");
  close(fd);
  g_app.quit = 1;
  fe_shutdown();
}

// The sweep follows no link at any level: a link in place of one of the data folder's own
// folders leads it nowhere, and what lies where the link leads is left alone.
TEST_F(RunTest, TheSweepFollowsNoLinkInPlaceOfTheDataFoldersOwnFolders) {
  const std::string e = std::to_string(ended_pid());
  // A stale temporary of each folder's writer, in a folder elsewhere that a link names.
  const struct {
    const char* folder;
    std::string stale;
  } rows[] = {{"states", "fakegame-0123ABCD/slot01.fest." + e + "-1.tmp"},
              {"nvram", "fakegame-0123ABCD.nv." + e + "-2.tmp"},
              {"screenshots", "shot-20240601-120000-001.png." + e + "-3.tmp"}};
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  for (const auto& r : rows) {
    const std::string elsewhere = path("elsewhere/") + r.folder;
    const std::string file = elsewhere + "/" + r.stale;
    ASSERT_TRUE(fe_mkdir_p(std::filesystem::path(file).parent_path().c_str()));
    write_text(file, "not ours");
    ASSERT_EQ(symlink(elsewhere.c_str(), (pref() + r.folder).c_str()), 0);
  }
  // One in the data folder itself, which the sweep still removes.
  const std::string own = pref() + "settings.ini." + e + "-4.tmp";
  write_text(own, "partial");
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  for (const auto& r : rows)
    EXPECT_EQ(read_text(path("elsewhere/") + r.folder + "/" + r.stale), "not ours") << r.folder;
  EXPECT_FALSE(exists(own));
  g_app.quit = 1;
  fe_shutdown();
}

// The longest path the program forms in the fake game's data folder is a screenshot's with a copy
// number; a temporary name needs no room of its own.
constexpr char LONGEST_NAME[] = "screenshots/shot-20240601-120000-001_99.png";

TEST_F(StartupTest, DataPathsThatDoNotFitAreRefusedWhole) {
  use_fake_app();
  const std::size_t limit = FE_PATH_SIZE - 1 - std::strlen(LONGEST_NAME);
  const struct {
    std::size_t length;  // of the data folder, its '/' included
    bool accepted;
  } rows[] = {
      {limit, true},  // the screenshot's path has 2047 characters
      {limit + 1, false},
      {2037, false},  // its own folders would fit, settings.ini (2049 characters) not
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.length);
    std::string folder = dir + "/" + std::to_string(r.length);
    while (r.length - folder.size() > 250) folder += "/" + std::string(150, 'd');
    folder += "/" + std::string(r.length - folder.size() - 2, 'd');
    ASSERT_EQ(folder.size() + 1, r.length);
    std::snprintf(g_app.data_dir, sizeof g_app.data_dir, "%s/", folder.c_str());
    EXPECT_EQ(fe_data_paths(), r.accepted);
    // A refused folder's paths are none of them used, and nothing is made.
    for (const char* p : {g_app.settings_path, g_app.states_dir, g_app.screenshots_dir,
                          g_app.nvram_dir, g_app.movies_dir, g_app.log_path})
      EXPECT_EQ(p[0] != '\0', r.accepted);
    EXPECT_EQ(exists(dir + "/" + std::to_string(r.length)), r.accepted);
  }
}

// The data folder is refused whole, before anything is made, when its path or a path in it
// does not fit (the per-user folder here: XDG_DATA_HOME + "/Quorvane/Fake Game/").
TEST_F(RunTest, ADataFolderPathTooLongIsRefusedBeforeAnythingIsMade) {
  std::string components = dir + "/long";
  for (int i = 0; i < 11; ++i) components += "/" + std::string(200, 'x');
  // A folder of 2040 characters: settings.ini (2052) does not fit.
  std::string just_over = dir + "/long";
  while (just_over.size() < 2020)
    just_over += "/" + std::string(std::min<std::size_t>(200, 2019 - just_over.size()), 'y');
  ASSERT_EQ(just_over.size(), 2020u);
  for (const std::string& xdg : {components, just_over}) {
    setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("] data folder path too long\n"), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << xdg.size();
  }
}

TEST_F(StartupTest, PerUserFolderTable) {
  struct row {
    const char* xdg;  // null: not set
    const char* home;
    const char* want;
  };
  const row rows[] = {
      {"/x/data", "/home/u", "/x/data/Org/App/"},
      {"/x/data/", nullptr, "/x/data/Org/App/"},
      {nullptr, "/home/u", "/home/u/.local/share/Org/App/"},
      {"", "/home/u/", "/home/u/.local/share/Org/App/"},
      {nullptr, nullptr, ""},
      {"", "", ""},
      // A relative XDG_DATA_HOME is ignored, as if not set.
      {"data", "/home/u", "/home/u/.local/share/Org/App/"},
      {"./x/", nullptr, ""},
  };
  for (const row& r : rows) {
    if (r.xdg)
      setenv("XDG_DATA_HOME", r.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    if (r.home)
      setenv("HOME", r.home, 1);
    else
      unsetenv("HOME");
    char out[FE_PATH_SIZE];
    EXPECT_TRUE(fe_pref_path(out, sizeof out, "Org", "App"));
    EXPECT_STREQ(out, r.want) << (r.xdg ? r.xdg : "(unset)");
  }
  char out[32] = "untouched";
  setenv("XDG_DATA_HOME", "/a/folder/of/twenty/chr", 1);
  EXPECT_FALSE(fe_pref_path(out, sizeof out, "Org", "App"));  // 32 characters and the NUL
  EXPECT_STREQ(out, "");
  // The chosen folder is never cut either.
  EXPECT_FALSE(fe_choose_data_dir(out, 8, "/base/", false, false, "/a/longer/one/"));
  EXPECT_STREQ(out, "");
}

// One data folder, one writer: a second instance on the folder plays, says why it keeps nothing,
// and leaves settings.ini, the EEPROM file, the automatic save, the slots and the first one's
// log as they are; screenshots, named by the time, it still writes.
TEST_F(RunTest, ASecondInstanceOnTheFolderWritesNoneOfItsSharedFiles) {
  fake_write_rom(path("fakegame.zip"));
  // The first instance, in a process of its own, holds the folder until stopped.
  helper_process first;
  ASSERT_TRUE(helper_start(
      &first,
      [&] {
        int status = 1;
        return start({path("fakegame.zip")}, &status);
      },
      [] {
        g_app.quit = 1;
        return fe_shutdown();
      }));
  const std::string settings = read_text(pref() + "settings.ini");
  const std::string first_log = read_text(log());
  ASSERT_FALSE(settings.empty());

  testing::internal::CaptureStderr();
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  EXPECT_EQ(g_app.data_folder_busy, 1);
  EXPECT_EQ(g_app.running, 1);
  const char notice[] =
      "Another instance is using the data folder: settings and saves are not written";
  EXPECT_STREQ(g_app.toast.text, notice);
  char slot1[FE_PATH_SIZE], slot2[FE_PATH_SIZE], autosave[FE_PATH_SIZE], eeprom[FE_PATH_SIZE];
  ASSERT_TRUE(fe_slot_path(1, slot1, sizeof slot1) && fe_slot_path(2, slot2, sizeof slot2) &&
              fe_slot_path(0, autosave, sizeof autosave) && fe_nvram_path(eeprom, sizeof eeprom));
  g_app.settings.volume = 10;
  fe_settings_save();
  fe_state_save_slot(1);
  EXPECT_STREQ(g_app.toast.text,
               "Cannot save to slot 1: another instance is using the data folder");
  write_text(slot2, "the first instance's save");
  fe_slot_delete(2);
  EXPECT_STREQ(g_app.toast.text, "Cannot delete slot 2: another instance is using the data folder");
  fe_screenshot_take();
  fake.nvram_dirty = 1;
  fe_game_stop(1);  // with the automatic save, skipped on purpose: no failure
  g_app.quit = 1;
  EXPECT_EQ(fe_shutdown(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find(notice), err.rfind(notice)) << "said once";
  EXPECT_NE(err.find(std::string("] ") + notice + "\n"), std::string::npos) << err;
  EXPECT_EQ(read_text(pref() + "settings.ini"), settings);
  EXPECT_FALSE(exists(slot1));
  EXPECT_FALSE(exists(autosave));
  EXPECT_EQ(read_text(slot2), "the first instance's save");
  EXPECT_FALSE(exists(eeprom));
  EXPECT_EQ(read_text(log()), first_log);
  int shots = 0;
  for (const auto& f : std::filesystem::directory_iterator(pref() + "screenshots"))
    shots += f.path().extension() == ".png";
  EXPECT_EQ(shots, 1);

  // The first instance ends as it would alone, its log whole from its start to its exit.
  EXPECT_EQ(helper_stop(&first), 0);
  auto lines = log_lines(log());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Fake Game starting; data folder " + pref());
  EXPECT_EQ(lines.back(), "exit: 0 frames, 0 audio underruns, 0 drops");
  EXPECT_EQ(read_text(log()).find('\0'), std::string::npos);
  EXPECT_TRUE(exists(eeprom));

  // The folder is free again: the next instance holds it.
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.data_folder_busy, 0);
  g_app.quit = 1;
  fe_shutdown();
}

// The lock is the folder's own: whatever becomes of the files in it while the first instance
// runs (a lock file of an earlier version deleted, or made a folder or a link), a second one
// sees the first.
TEST_F(RunTest, TheFolderLockHoldsWhateverBecomesOfTheFilesInIt) {
  helper_process first;
  ASSERT_TRUE(helper_start(
      &first,
      [&] {
        int status = 1;
        return start({}, &status);
      },
      [] {
        g_app.quit = 1;
        return fe_shutdown();
      }));
  const std::string lock = pref() + "instance.lock";
  const std::function<void()> changes[] = {
      [&] { std::filesystem::remove_all(lock); },
      [&] { ASSERT_TRUE(fe_mkdir_p(lock.c_str())); },
      [&] { ASSERT_EQ(symlink(path("nowhere").c_str(), lock.c_str()), 0); },
      [&] {
        for (const auto& f : std::filesystem::directory_iterator(pref()))
          std::filesystem::remove_all(f.path());
      },
  };
  for (const auto& change : changes) {
    std::filesystem::remove_all(lock);
    change();
    testing::internal::CaptureStderr();
    int status = -1;
    ASSERT_TRUE(start({}, &status));
    EXPECT_EQ(g_app.data_folder_busy, 1);
    EXPECT_STREQ(g_app.toast.text,
                 "Another instance is using the data folder: settings and saves are not written");
    g_app.settings.volume = 10;
    g_app.quit = 1;
    EXPECT_EQ(fe_shutdown(), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(exists(pref() + "settings.ini"));
  }
  EXPECT_EQ(helper_stop(&first), 0);
}

// A data folder that cannot be locked at all (here a file in its place) is one this instance
// cannot know to be its own: it plays, writes nothing there, and says why.
TEST_F(RunTest, AFolderThatCannotBeLockedIsUsedAsBySecondInstance) {
  fake_write_rom(path("fakegame.zip"));
  ASSERT_TRUE(fe_mkdir_p(path("xdg/Quorvane").c_str()));
  write_text(pref().substr(0, pref().size() - 1), "a file");
  testing::internal::CaptureStderr();
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  EXPECT_EQ(g_app.data_folder_busy, 1);
  EXPECT_EQ(g_app.running, 1);
  const std::string notice =
      "Cannot lock the data folder (Not a directory): settings and saves are not written";
  EXPECT_EQ(g_app.toast.text, notice);
  fe_game_stop(1);  // the automatic save skipped, as for a second instance: no failure
  g_app.quit = 1;
  EXPECT_EQ(fe_shutdown(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("] " + notice + "\n"), std::string::npos) << err;
  EXPECT_EQ(err.find(notice), err.rfind(notice)) << "said once";
  EXPECT_EQ(read_text(pref().substr(0, pref().size() - 1)), "a file");
}

// A data folder that cannot be written is told on screen at start, once.
TEST_F(RunTest, AReadOnlyDataFolderIsToldOnScreen) {
  ASSERT_TRUE(fe_mkdir_p(pref().c_str()));
  enum { TOLD = 0, NOT_TOLD = 1, NO_READ_ONLY_FOLDER = 2 };
  pid_t child = fork();
  if (child == 0) {
    if (!make_read_only(pref())) _exit(NO_READ_ONLY_FOLDER);
    int status = -1;
    const std::string notice = std::string("Cannot write to the data folder (") +
                               (geteuid() == 0 ? "Read-only file system" : "Permission denied") +
                               "): settings and saves are not written";
    bool told = start({}, &status) && g_app.toast.text == notice;
    g_app.quit = 1;
    fe_shutdown();
    _exit(told ? TOLD : NOT_TOLD);
  }
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == NO_READ_ONLY_FOLDER) GTEST_SKIP() << "no read-only folder can be made";
  EXPECT_EQ(WEXITSTATUS(status), TOLD);
  // A folder that can be written says nothing of itself.
  int run_status = -1;
  ASSERT_TRUE(start({}, &run_status));
  EXPECT_STREQ(g_app.toast.text, "");
  g_app.quit = 1;
  fe_shutdown();
}

// The data folder is refused when the longest path the program forms in it does not fit (a file
// in one of its folders), and a folder that is accepted never fails later for its length: every
// file is written, and the sweep reaches the longest temporary names.
TEST_F(RunTest, EveryPathInAnAcceptedDataFolderFits) {
  fake_write_rom(path("fakegame.zip"));
  // XDG_DATA_HOME of `length` characters, made of folders of at most 200.
  auto xdg = [&](std::size_t length) {
    std::string folder = dir + "/long";
    while (length - folder.size() > 250) folder += "/" + std::string(150, 'z');
    return folder + "/" + std::string(length - folder.size() - 1, 'z');
  };
  auto accepted = [&](std::size_t length) {
    setenv("XDG_DATA_HOME", xdg(length).c_str(), 1);
    testing::internal::CaptureStderr();
    int status = -1;
    bool started = start({}, &status);
    if (started) {
      g_app.quit = 1;
      fe_shutdown();
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(started, err.find("] data folder path too long\n") == std::string::npos) << err;
    return started;
  };
  // The longest accepted: between a folder whose first names fit but not all files, and 2047.
  std::size_t good = dir.size() + 100, bad = FE_PATH_SIZE;
  ASSERT_TRUE(accepted(good));
  while (bad - good > 1) {
    std::size_t mid = (good + bad) / 2;
    (accepted(mid) ? good : bad) = mid;
  }
  // The refused folder's own names fit: the files in its folders decide. In the longest accepted
  // one the longest path formed has exactly the most characters a path buffer holds.
  EXPECT_LE(xdg(bad).size() + std::strlen("/Quorvane/Fake Game/screenshots/"), FE_PATH_SIZE - 1u);
  EXPECT_EQ(xdg(good).size() + std::strlen("/Quorvane/Fake Game/") + std::strlen(LONGEST_NAME),
            FE_PATH_SIZE - 1u);

  setenv("XDG_DATA_HOME", xdg(good).c_str(), 1);
  const std::string folder = xdg(good) + "/Quorvane/Fake Game/";
  const std::string e = std::to_string(ended_pid());
  // The longest temporary names a save can leave behind.
  const std::string stale[] = {
      "screenshots/shot-20240601-120000-001_99.png." + e + "-4294967295.tmp",
      "nvram/fakegame-0123ABCD.nv." + e + "-4294967295.tmp",
      "states/fakegame-0123ABCD/autosave.fest." + e + "-4294967295.tmp"};
  for (const std::string& f : stale) {
    ASSERT_TRUE(fe_mkdir_p(std::filesystem::path(folder + f).parent_path().c_str()));
    write_text(folder + f, "partial");
    ASSERT_TRUE(exists(folder + f)) << (folder + f).size();
  }
  testing::internal::CaptureStderr();
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu"}, &status));
  for (const std::string& f : stale) EXPECT_FALSE(exists(folder + f)) << f;
  g_app.settings.volume = 10;
  fe_settings_save();
  EXPECT_EQ(fe_state_save_slot(FE_SLOT_LAST), 1);
  fe_screenshot_take();
  EXPECT_EQ(fe_movie_record_start(), 1);
  fe_movie_stop();
  fake.nvram_dirty = 1;
  fe_nvram_save();
  fe_game_stop(1);
  char slot[FE_PATH_SIZE], autosave[FE_PATH_SIZE], eeprom[FE_PATH_SIZE];
  ASSERT_TRUE(fe_slot_path(FE_SLOT_LAST, slot, sizeof slot) &&
              fe_slot_path(0, autosave, sizeof autosave) && fe_nvram_path(eeprom, sizeof eeprom));
  g_app.quit = 1;
  EXPECT_EQ(fe_shutdown(), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("too long"), std::string::npos) << err;
  for (const char* f : {slot, autosave, eeprom}) EXPECT_TRUE(exists(f)) << f;
  EXPECT_NE(read_text(folder + "settings.ini").find("volume = 10"), std::string::npos);
  for (const char* sub : {"screenshots", "movies"})
    EXPECT_FALSE(std::filesystem::is_empty(folder + sub)) << sub;
}

TEST_F(RunTest, NoRomFoundIsLoggedWithThePlacesSearchedWithoutAMenu) {
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_TRUE(log_has(log(), "No ROM selected. Choose ROM Selection and pick fakegame.zip."));
  EXPECT_FALSE(log_has_prefix(log(), "  looked for "));
  g_app.quit = 1;
  fe_shutdown();

  ASSERT_TRUE(start({"--no-menu"}, &status));
  EXPECT_TRUE(log_has(log(), "No ROM selected. Choose ROM Selection and pick fakegame.zip."));
  EXPECT_TRUE(log_has(log(), "  looked for " + pref() + "fakegame.zip"));
  EXPECT_TRUE(log_has(log(), "  looked for " + pref() + "roms/fakegame.zip"));
  EXPECT_TRUE(log_has(log(), "  looked for " + dir + "/Downloads/fakegame.zip"));
  EXPECT_TRUE(log_has(log(), "  looked for " + dir + "/roms/fakegame.zip"));
  EXPECT_TRUE(log_has(log(), "  looked for fakegame.zip"));
  g_app.quit = 1;
  fe_shutdown();
}

TEST(CommandLine, DroppedArgumentsAreWarnedAbout) {
  struct row {
    std::vector<std::string> args;
    const char* warning;
  };
  const row rows[] = {
      {{"--bogus"}, "ignoring unknown option '--bogus'"},
      {{"--version"}, "ignoring unknown option '--version'"},
      {{"--rom=x.zip"}, "ignoring unknown option '--rom=x.zip'"},
      {{"--scale", "abc"}, "ignoring --scale 'abc': not a number"},
      {{"--frames", "abc"}, "ignoring --frames 'abc': not a number"},
      {{"--frames", "1x"}, "ignoring --frames '1x': not a number"},
      {{"--frames", "600 "}, "ignoring --frames '600 ': not a number"},
      {{"--scale", "2x"}, "ignoring --scale '2x': not a number"},
      {{"--window", "foo"}, "ignoring --window 'foo': not a size like 1280x800"},
      {{"--window", "300x200"}, "ignoring --window '300x200': smaller than 320x240"},
      {{"--state"}, "ignoring --state: no value follows"},
      {{"a.zip", "b.zip"}, "ignoring 'b.zip': a ROM archive was already named"},
      {{"--bogus", std::string(200, 'x')}, "ignoring unknown option '--bogus'"},
  };
  for (const row& r : rows) {
    fe_options o = parse(r.args);
    ASSERT_GE(o.warning_count, 1) << r.args[0];
    EXPECT_STREQ(o.warnings[0], r.warning);
  }
  EXPECT_STREQ(parse({"a.zip", std::string(200, 'x')}).warnings[0],
               "ignoring '(a long argument)': a ROM archive was already named");
  // Options that are used say nothing.
  EXPECT_EQ(parse({"--rom", "a.zip", "--scale", "2", "--frames", "9", "--window", "1280x800",
                   "--no-menu"})
                .warning_count,
            0);
  std::vector<std::string> many(40, "--x");
  fe_options o = parse(many);
  EXPECT_EQ(o.warning_count, FE_MAX_WARNINGS);
  EXPECT_EQ(o.warnings_dropped, 40 - FE_MAX_WARNINGS);
}

TEST_F(RunTest, WarningsReachTheErrorStreamAndTheLog) {
  testing::internal::CaptureStderr();
  int status = -1;
  ASSERT_TRUE(start({"--bogus", "--scale", "abc"}, &status));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(log_has(log(), "ignoring unknown option '--bogus'"));
  EXPECT_TRUE(log_has(log(), "ignoring --scale 'abc': not a number"));
  EXPECT_NE(err.find("] ignoring unknown option '--bogus'\n"), std::string::npos);
  g_app.quit = 1;
  fe_shutdown();
}

// With --frames nothing waits for a person: when the game cannot run, or stops, the program ends
// at once with status 1 and says why.
TEST_F(RunTest, BoundedRunsEndAtOnceWhenNoGameCanRun) {
  fake_write_rom(path("set.zip"));  // a name the search does not look for
  write_text(path("junk.zip"), "junk");
  write_text(path("junk.fest"), std::string(100, 'j'));
  struct row {
    std::vector<std::string> args;
    std::string reason;
  };
  const row rows[] = {
      {{"--rom", path("junk.zip"), "--no-menu", "--frames", "30"},
       path("junk.zip") + " is not a fake ROM set."},
      {{"--no-menu", "--frames", "30"},
       "No ROM selected. Choose ROM Selection and pick fakegame.zip."},
      {{path("set.zip"), "--state", path("junk.fest"), "--no-menu", "--frames", "30"},
       "the --state file was refused"},
      {{path("set.zip"), "--frames", "30"}, "no game runs without --no-menu or --state"},
  };
  for (const row& r : rows) {
    int status = -1;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(start(r.args, &status));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_app.quit, 1) << r.reason;
    EXPECT_EQ(g_app.total_frames, 0u);
    EXPECT_NE(err.find("] exiting with status 1: " + r.reason + "\n"), std::string::npos) << err;
    EXPECT_EQ(fe_shutdown(), 1) << r.reason;
  }
}

TEST_F(RunTest, ABoundedRunWhoseGameStopsEndsWithTheWholeReportLogged) {
  fake_write_rom(path("fakegame.zip"));
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--no-menu", "--frames", "1000"}, &status));
  fe_run_frame();
  fake.fail_frame = 1;
  testing::internal::CaptureStderr();
  for (int pass = 0; pass < 200 && !g_app.quit; ++pass) fe_loop_pass();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_app.quit, 1);
  EXPECT_LT(g_app.total_frames, 1000u);
  // The board's report, which only the error stream saw, is in the log as well.
  EXPECT_TRUE(log_has(log(), "fake: no code at 123456"));
  EXPECT_TRUE(log_has(log(), "last PCs: 000100 000102"));
  EXPECT_TRUE(log_has(log(), "registers: D0=00000001"));
  EXPECT_NE(err.find("last PCs: 000100 000102\n"), std::string::npos);
  EXPECT_TRUE(log_has(log(), "exiting with status 1: the game stopped"));
  EXPECT_EQ(fe_shutdown(), 1);
}

TEST_F(RunTest, FailuresThatWereAskedForEndWithStatusOne) {
  fake_write_rom(path("fakegame.zip"));
  write_text(path("junk.zip"), "junk");
  write_text(path("junk.fest"), std::string(100, 'j'));
  // A refused --state: the menu opens as without it, and the exit says the state was refused.
  int status = -1;
  ASSERT_TRUE(start({path("fakegame.zip"), "--state", path("junk.fest")}, &status));
  EXPECT_EQ(g_app.menu_open, 1);
  g_app.quit = 1;
  EXPECT_EQ(fe_shutdown(), 1);
  // An exit screenshot that cannot be written.
  EXPECT_EQ(run({path("fakegame.zip"), "--no-menu", "--frames", "3", "--screenshot",
                 path("nofolder/x.png")}),
            1);
  // Closing the window after a refused ROM.
  ASSERT_TRUE(start({"--rom", path("junk.zip")}, &status));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  fe_loop_pass();
  EXPECT_EQ(fe_shutdown(), 1);
  // ... unless a set loaded after it.
  ASSERT_TRUE(start({"--rom", path("junk.zip")}, &status));
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  g_app.quit = 1;
  EXPECT_EQ(fe_shutdown(), 0);
  EXPECT_EQ(
      run({path("fakegame.zip"), "--no-menu", "--frames", "3", "--screenshot", path("x.png")}), 0);
}

// A ROM archive whose path holds a line feed plays, but settings.ini does not remember it: the
// file never gets a stray line, the next start without --rom opens no path cut at the line end,
// and no start adds a copy of settings.ini.
TEST_F(RunTest, ARomPathWithALineFeedIsNotRememberedAndAddsNoCopies) {
  const std::string folder = path("ro\nm dir");
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  const std::string rom = folder + "/fakegame.zip";
  fake_write_rom(rom);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    int status = -1;
    ASSERT_TRUE(start({rom}, &status));
    EXPECT_EQ(g_app.rom_loaded, 1);
    g_app.quit = 1;
    EXPECT_EQ(fe_shutdown(), 0);
    EXPECT_TRUE(log_has(log(),
                        "the ROM path is not remembered: settings.ini cannot hold a line end "
                        "or a blank at either end"));
  }
  fe_ini back{};
  ASSERT_EQ(fe_ini_load(&back, (pref() + "settings.ini").c_str()), 1);
  EXPECT_EQ(back.unread_lines, 0);
  EXPECT_STREQ(fe_ini_get(&back, "paths", "rom"), "");
  fe_ini_free(&back);
  EXPECT_FALSE(exists(pref() + "settings.ini.orig"));
  int status = -1;
  ASSERT_TRUE(start({}, &status));
  EXPECT_EQ(g_app.rom_loaded, 0);
  EXPECT_STREQ(g_app.rom_path, "");
  g_app.quit = 1;
  fe_shutdown();
}
