
#include <algorithm>
#include <cstring>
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

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

}  // namespace

TEST(PngOutput, DecodesToTheSamePixelsWithFixedChunks) {
  std::string dir = std::filesystem::temp_directory_path() / ("fe_png_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<std::uint8_t> rgb(384 * 224 * 3);
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 1000);
  std::string file = dir + "/a.png";
  ASSERT_EQ(fe_png_write(file.c_str(), rgb.data(), 384, 224), 1);
  int w = 0, h = 0;
  EXPECT_EQ(decode_png(file, &w, &h), rgb);
  EXPECT_EQ(w, 384);
  EXPECT_EQ(h, 224);

  std::vector<std::uint8_t> bytes = read_bytes(file);
  ASSERT_GT(bytes.size(), 57u);
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(std::memcmp(bytes.data(), signature, 8), 0);
  EXPECT_EQ(be32(bytes, 8), 13u);
  EXPECT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "IHDR");
  EXPECT_EQ(be32(bytes, 16), 384u);
  EXPECT_EQ(be32(bytes, 20), 224u);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 24, bytes.begin() + 29),
            (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));
  std::uint32_t packed = be32(bytes, 33);
  EXPECT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 41), "IDAT");
  EXPECT_EQ(bytes.size(), 57u + packed);  // one IDAT chunk
  std::vector<std::uint8_t> iend(bytes.end() - 12, bytes.end());
  EXPECT_EQ(iend,
            (std::vector<std::uint8_t>{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
  EXPECT_FALSE(std::filesystem::exists(file + ".tmp"));
  std::filesystem::remove_all(dir);
}

TEST(PngOutput, NamesCarryTheFrameCount) {
  char name[96];
  fe_screenshot_name(name, sizeof name, 12345);
  std::string n = name;
  ASSERT_EQ(n.size(), std::string("shot-20240102-030405-345.png").size());
  EXPECT_EQ(n.rfind("shot-", 0), 0u);
  EXPECT_EQ(n.substr(n.size() - 8), "-345.png");
  fe_screenshot_name(name, sizeof name, 5);
  EXPECT_EQ(std::string(name).substr(std::strlen(name) - 8), "-005.png");
}

TEST_F(ScreenshotTest, ShotIsThePictureBeforeCorrection) {
  ASSERT_TRUE(start());
  for (int i = 0; i < 7; ++i) fe_run_frame();
  fe_picture_fetch();
  g_app.settings.brightness = 150;
  g_app.settings.gamma = 50;
  g_app.settings.scanlines = 100;
  g_app.lut_dirty = 1;
  fe_video_upload();
  fe_screenshot_take();
  std::string toast = g_app.toast.text;
  ASSERT_EQ(toast.rfind("Screenshot saved: shot-", 0), 0u) << toast;
  std::string name = toast.substr(std::strlen("Screenshot saved: "));
  EXPECT_EQ(name.substr(name.size() - 8), "-007.png");
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb = decode_png(pref() + "screenshots/" + name, &w, &h);
  ASSERT_EQ(rgb.size(), 64u * 48 * 3);
  for (int i = 0; i < 64 * 48; ++i) {
    std::uint32_t p = g_app.frame32[i];
    ASSERT_EQ(rgb[i * 3], (p >> 16) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 1], (p >> 8) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 2], p & 0xFF) << i;
  }
}

TEST_F(ScreenshotTest, FailedShotLeavesNothingAndSaysSo) {
  ASSERT_TRUE(start());
  std::filesystem::remove_all(pref() + "screenshots");
  fe_screenshot_take();
  std::string toast = g_app.toast.text;
  EXPECT_EQ(toast.rfind("Screenshot failed: " + pref() + "screenshots/shot-", 0), 0u) << toast;
  EXPECT_FALSE(exists(pref() + "screenshots"));
}

TEST_F(ScreenshotTest, AShotWhosePathDoesNotFitIsRefusedNeverCut) {
  ASSERT_TRUE(start());
  std::string folder = dir;
  while (folder.size() < 2030)
    folder += "/" + std::string(std::min<std::size_t>(200, 2030 - folder.size()), 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  std::snprintf(g_app.screenshots_dir, sizeof g_app.screenshots_dir, "%s", folder.c_str());
  fe_screenshot_take();
  fe_screenshot_take();
  EXPECT_STREQ(g_app.toast.text, "Screenshot failed: path too long");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ScreenshotTest, AnExitShotPathThatDoesNotFitIsRefusedWithStatusOne) {
  // Cut to 2047 characters this path would name the user's own important.txt.
  std::string folder = dir;
  while (folder.size() < 1900) folder += "/" + std::string(200, 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  std::string victim = folder + "/" + std::string(2047 - folder.size() - 1 - 4, 'i') + ".txt";
  ASSERT_EQ(victim.size(), 2047u);
  write_text(victim, "important");
  ASSERT_TRUE(start({"--no-menu", "--frames", "1", "--screenshot", victim + ".png"}));
  for (int pass = 0; pass < 100 && !g_app.quit; ++pass) pass_after(100);
  EXPECT_EQ(fe_shutdown(), 1);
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
    std::uint32_t p =
        (7u * 0x010203u + static_cast<std::uint32_t>(i)) & 0xFFFFFF;  // the fake game's picture
    ASSERT_EQ(rgb[i * 3], (p >> 16) & 0xFF) << i;
    ASSERT_EQ(rgb[i * 3 + 2], p & 0xFF) << i;
  }
}

TEST_F(ScreenshotTest, FailedExitShotIsLogged) {
  std::string out = path("missing/out.png");
  ASSERT_TRUE(start({"--no-menu", "--frames", "1", "--screenshot", out}));
  g_app.quit = 1;
  fe_shutdown();
  started = false;
  EXPECT_TRUE(log_has(log(), "screenshot failed: " + out));
}
