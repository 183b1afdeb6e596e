
/*
 * Tests screenshot output end to end: the PNG bytes fe_png_write produces, the names
 * fe_screenshot_name forms and fe_screenshot_is_name accepts, and the shots fe_screenshot_take and
 * the exit shot write under the PlayTest fixture. The play tests start the frontend, run frames of
 * the fake game and read the result back through decode_png, the toast text and the log. A shot's
 * file name is known only from its toast, so each test checks the toast's prefix before cutting
 * the name out of it. Failures are checked both for what they say and for what they leave on disk.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/picture.h"
#include "frontend/screenshot.h"
#include "frontend/startup.h"
#include "tests/frontend/play_fixture.h"

namespace {

using ScreenshotTest = PlayTest;

// Reads four bytes at `at` as one big-endian number, the byte order PNG uses for chunk lengths and
// image sizes.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

}  // namespace

TEST(PngOutput, DecodesToTheSamePixelsWithFixedChunks) {
  std::string dir = std::filesystem::temp_directory_path() / ("fe_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> rgb(384 * 224 * 3);
  // Fills the picture with a pattern that changes from byte to byte: i*7 repeats every 256 bytes,
  // and i/1000 shifts it, so a decoder that drops or reorders bytes fails the comparison.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
  std::string file = dir + "/a.png";
  ASSERT_EQ(fe_png_write(file.c_str(), rgb.data(), 384, 224), 1);
  int w = 0, h = 0;
  EXPECT_EQ(decode_png(file, &w, &h), rgb);
  EXPECT_EQ(w, 384);
  EXPECT_EQ(h, 224);

  std::vector<std::uint8_t> bytes = read_bytes(file);
  // The smallest possible file is 57 bytes: an 8-byte signature, a 25-byte IHDR chunk (4 length, 4
  // type, 13 data, 4 CRC), 12 bytes of IDAT framing and a 12-byte IEND chunk.
  ASSERT_GT(bytes.size(), 57u);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(std::memcmp(bytes.data(), signature, 8), 0);
  EXPECT_EQ(be32(bytes, 8), 13u);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(be32(bytes, 16), 384u);
  EXPECT_EQ(be32(bytes, 20), 224u);
  // IHDR data after width and height: bit depth 8, colour type 2 (RGB), then compression, filter
  // and interlace methods all 0.
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 24, bytes.begin() + 29),
            (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));
  // The IDAT length sits after the IHDR CRC, at 8 + 25 = 33; its type follows at 37.
  std::uint32_t packed = be32(bytes, 33);
  EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 41), "IDAT");
  EXPECT_EQ(bytes.size(), 57u + packed);  // one IDAT chunk
  // The file ends with an empty IEND chunk: a zero length, its type and its fixed CRC.
  std::vector<std::uint8_t> iend(bytes.end() - 12, bytes.end());
  EXPECT_EQ(iend,
            (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  // The writer must leave no temporary file beside the finished PNG.
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  std::filesystem::remove_all(dir);
}

TEST(PngOutput, NamesCarryTheFrameCountAndACopyNumber) {
  const std::time_t when = std::time(nullptr);
  struct name_case {
    std::uint64_t frames;
    int copy;
    const char* end;
  } cases[] = {
      {12345, 1, "-345.png"},
      {5, 1, "-005.png"},
      {5, 2, "-005_02.png"},
      {999, 99, "-999_99.png"},
  };
  char plain[96];
  fe_screenshot_name(plain, sizeof plain, when, 0, 1);
  // With frame count 0 and copy 1 the name ends in "-000.png", 8 characters; cutting them leaves
  // the time stem that every case below shares.
  const std::string stem = std::string(plain).substr(0, std::strlen(plain) - 8);
  // The stem has the 20 characters of "shot-" followed by a date and a time.
  ASSERT_EQ(stem.size(), std::string("shot-20240102-030405").size());
  EXPECT_EQ(stem.rfind("shot-", 0), 0u);
  for (const name_case& c : cases) {
    char name[96];
    // Only the last three digits of the frame count are kept (12345 gives 345, 5 gives 005); copy
    // 1 has no suffix, and copies 2 to 99 get a two-digit "_NN".
    fe_screenshot_name(name, sizeof name, when, c.frames, c.copy);
    EXPECT_EQ(std::string(name), stem + c.end);
    EXPECT_TRUE(fe_screenshot_is_name(name)) << name;
    EXPECT_LE(std::strlen(name), fe_screenshot_name_max()) << name;
  }
  // Names the writer never makes are rejected: copy 01 or 00, a three-digit or one-digit copy
  // number, and a doubled extension.
  for (const char* other :
       {"-005_01.png", "-005_00.png", "-005_100.png", "-005_2.png", "-005.png.png"})
    EXPECT_FALSE(fe_screenshot_is_name((stem + other).c_str())) << other;
}

TEST_F(ScreenshotTest, ShotIsThePictureBeforeCorrection) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 7; ++i) fe_run_frame();
  fe_picture_fetch();
  // These corrections change what fe_video_upload shows on screen; the shot must still hold the
  // picture before them.
  g_app.settings.brightness = 150;
  g_app.settings.gamma = 50;
  g_app.settings.scanlines = 100;
  g_app.lut_dirty = 1;
  fe_video_upload();
  fe_screenshot_take();
  std::string toast = g_app.toast.text;
  ASSERT_EQ(toast.rfind("Screenshot saved: shot-", 0), 0u) << toast;
  std::string name = toast.substr(std::strlen("Screenshot saved: "));
  // Seven frames were run, so the name carries frame count 007.
  EXPECT_EQ(name.substr(name.size() - 8), "-007.png");
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb = decode_png(pref() + "screenshots/" + name, &w, &h);
  ASSERT_EQ(rgb.size(), 64u * 48 * 3);
  for (int i = 0; i < 64 * 48; ++i) {
    // frame32 holds pixels as 0x00RRGGBB, while the PNG stores them as R, G, B bytes.
    std::uint32_t p = g_app.frame32[i];
    ASSERT_EQ(rgb[i * 3], (p >> 16) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 1], (p >> 8) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 2], p & 0xFF) << i;
  }
}

// Shots of one second and one frame count, and a name some other writer took (another instance,
// a clock set back): each shot gets a name of its own, and no picture replaces another.
TEST_F(ScreenshotTest, AShotNeverReplacesAFile) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 3; ++i) fe_run_frame();
  const std::string folder = pref() + "screenshots/";
  const std::string prefix = "Screenshot saved: ";
  std::vector<std::string> names;
  // A second may end between two shots: then all are taken again.
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
    names.clear();
    for (std::uint32_t shot = 0; shot < 3; ++shot) {
      // frame32 pixels are 0x00RRGGBB, so the shot number lands in the blue byte of pixel 0,
      // rgb[2].
      g_app.frame32[0] = shot;  // each shot a picture of its own
      if (shot == 2) {
        // The next name is taken by a file of someone else's, and the one after by a link.
        std::string taken = names[0].substr(0, names[0].size() - 4);
        write_text(folder + taken + "_03.png", "not a shot");
        ASSERT_EQ(symlink("missing.png", (folder + taken + "_04.png").c_str()), 0);
      }
      fe_screenshot_take();
      std::string toast = g_app.toast.text;
      ASSERT_EQ(toast.rfind(prefix, 0), 0u) << toast;
      names.push_back(toast.substr(prefix.size()));
    }
    // All three names must share the first shot's stem, or the clock's second changed between
    // shots and the round is repeated.
    if (names[2].compare(0, names[0].size() - 4, names[0], 0, names[0].size() - 4) == 0) break;
  }
  ASSERT_EQ(names[0].substr(names[0].size() - 8), "-003.png");
  const std::string stem = names[0].substr(0, names[0].size() - 4);
  EXPECT_EQ(names[1], stem + "_02.png");
  // "_03" is a file and "_04" a dangling link, so the third shot skips both and takes "_05".
  EXPECT_EQ(names[2], stem + "_05.png");
  for (std::uint32_t shot = 0; shot < 3; ++shot) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb = decode_png(folder + names[shot], &w, &h);
    ASSERT_EQ(rgb.size(), 64u * 48 * 3) << names[shot];
    EXPECT_EQ(rgb[2], shot) << names[shot];
  }
  EXPECT_EQ(read_text(folder + stem + "_03.png"), "not a shot");
  EXPECT_FALSE(exists(folder + "missing.png"));  // the link was not written through
  std::size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(f.path().extension(), ".png") << f.path();  // no temporary left
    ++files;
  }
  // Three shots, the foreign file and the link.
  EXPECT_EQ(files, 5u);
}

TEST_F(ScreenshotTest, FailedShotLeavesNothingAndSaysSo) {
  ASSERT_TRUE(start());
  // With the screenshots folder gone the write fails with ENOENT, and the shot must not make the
  // folder again.
  std::filesystem::remove_all(pref() + "screenshots");
  fe_screenshot_take();
  std::string toast = g_app.toast.text;
  EXPECT_EQ(toast.rfind("Screenshot failed: " + pref() + "screenshots/shot-", 0), 0u) << toast;
  EXPECT_FALSE(exists(pref() + "screenshots"));
  // The notice names the file; the log says why it could not be written.
  std::string path = toast.substr(std::strlen("Screenshot failed: "));
  EXPECT_TRUE(log_has(g_app.log_path, "cannot write " + path + ": " + std::strerror(ENOENT)));
}

TEST_F(ScreenshotTest, AShotWhosePathDoesNotFitIsRefusedNeverCut) {
  ASSERT_TRUE(start());
  // The folder is built from parts of at most 200 characters up to 2030 characters; a shot name of
  // 28 characters and its '/' push the path to about 2059, past what a path buffer holds.
  std::string folder = dir;
  while (folder.size() < 2030)
    folder += "/" + std::string(std::min<std::size_t>(200, 2030 - folder.size()), 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  std::snprintf(g_app.screenshots_dir, sizeof g_app.screenshots_dir, "%s", folder.c_str());
  fe_screenshot_take();
  // A second shot, which may try a copy number, is refused in the same way.
  fe_screenshot_take();
  EXPECT_STREQ(g_app.toast.text, "Screenshot failed: path too long");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ScreenshotTest, AnExitShotPathThatDoesNotFitIsRefusedWithStatusOne) {
  // Cut to 2047 characters this path would name the user's own important.txt.
  std::string folder = dir;
  while (folder.size() < 1900) folder += "/" + std::string(200, 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  // The file name fills the path to exactly 2047 characters, so the requested path, victim +
  // ".png", is 2051 characters and would equal victim if cut at 2047.
  std::string victim = folder + "/" + std::string(2047 - folder.size() - 1 - 4, 'i') + ".txt";
  ASSERT_EQ(victim.size(), 2047u);
  write_text(victim, "important");
  ASSERT_TRUE(start({"--no-menu", "--frames", "1", "--screenshot", victim + ".png"}));
  // Passes run until the single frame has played and the program has set quit, at most 100 of
  // them.
  for (int pass = 0; pass < 100 && !g_app.quit; ++pass) pass_after(100);
  // A refused --screenshot path makes the exit status 1.
  EXPECT_EQ(fe_shutdown(), 1);
  // fe_shutdown has already run, so the fixture is told not to shut down again.
  started = false;
  EXPECT_EQ(read_text(victim), "important");
  EXPECT_TRUE(log_has(log(), "ignoring --screenshot: path too long"));
}

TEST_F(ScreenshotTest, ExitShotShowsExactlyTheLastFrame) {
  ASSERT_TRUE(start({"--no-menu", "--frames", "7", "--screenshot", path("out.png")}));
  for (int pass = 0; pass < 100 && !g_app.quit; ++pass) pass_after(100);
  ASSERT_EQ(g_app.quit, 1);
  EXPECT_EQ(g_app.total_frames, 7u);
  fe_shutdown();
  started = false;
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb = decode_png(path("out.png"), &w, &h);
  ASSERT_EQ(rgb.size(), 64u * 48 * 3);
  for (int i = 0; i < 64 * 48; ++i) {
    // Worked for pixel 0: 7 * 0x010203 = 0x070E15, so red 0x07 and blue 0x15 are expected; each
    // later pixel adds its index.
    std::uint32_t p =
        (7u * 0x010203u + static_cast<std::uint32_t>(i)) & 0xFFFFFF;  // the fake game's picture
    ASSERT_EQ(rgb[i * 3], (p >> 16) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 2], p & 0xFF) << i;
  }
}

TEST_F(ScreenshotTest, FailedExitShotIsLogged) {
  // The missing folder makes the exit shot fail when it is written at shut-down.
  std::string out = path("missing/out.png");
  ASSERT_TRUE(start({"--no-menu", "--frames", "1", "--screenshot", out}));
  // Quitting before any frame still takes the exit shot at fe_shutdown.
  g_app.quit = 1;
  fe_shutdown();
  started = false;
  EXPECT_TRUE(log_has(log(), "screenshot failed: " + out));
}
