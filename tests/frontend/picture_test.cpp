#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/picture.h"
#include "tests/frontend/play_fixture.h"

namespace {

const fe_picture_place board{384, 224, 4.0 / 3.0, 0, 0, 0};

fe_picture_place with(int aspect_mode, int scale_mode, int rotation) {
  fe_picture_place p = board;
  p.aspect_mode = aspect_mode;
  p.scale_mode = scale_mode;
  p.rotation = rotation;
  return p;
}

class PictureTest : public PlayTest {
 protected:
  // The fake game's 64 x 48 picture in one colour, uploaded.
  void fill(std::uint32_t colour) {
    for (int i = 0; i < 64 * 48; ++i) g_app.frame32[i] = colour;
    fe_video_upload();
  }
  // Draws the picture alone into the whole output and reads it back (0x00RRGGBB).
  std::vector<std::uint32_t> draw(bool dimmed = false) {
    SDL_GetRendererOutputSize(g_app.renderer, &w, &h);
    SDL_SetRenderDrawColor(g_app.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_app.renderer);
    fe_draw_picture(w, h, dimmed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    EXPECT_EQ(
        SDL_RenderReadPixels(g_app.renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels.data(), w * 4),
        0)
        << SDL_GetError();
    return pixels;
  }
  std::uint32_t at(const std::vector<std::uint32_t>& p, int x, int y) {
    return p[static_cast<std::size_t>(y) * w + x] & 0xFFFFFF;
  }
  int w = 0, h = 0;
};

}  // namespace

TEST(PictureRules, BrightnessAndGammaTable) {
  std::uint8_t lut[256];
  fe_colour_lut_build(lut, 100, 100);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(lut[i], i);
  fe_colour_lut_build(lut, 150, 100);
  EXPECT_EQ(lut[170], 255);
  EXPECT_EQ(lut[128], 192);
  EXPECT_EQ(lut[255], 255);
  fe_colour_lut_build(lut, 100, 200);
  EXPECT_EQ(lut[64], 128);  // gamma lifts the mid-tones: (64/255)^(1/2)
  EXPECT_EQ(lut[0], 0);
  EXPECT_EQ(lut[255], 255);
  // Brightness is a gain after the curve: full white becomes b x 255 whatever the gamma, and
  // entry 64 at brightness 50 and gamma 200 is 0.5 x (64/255)^(1/2) (not (0.5 x 64/255)^(1/2),
  // which would give 90).
  for (int gamma : {50, 100, 200}) {
    fe_colour_lut_build(lut, 50, gamma);
    EXPECT_EQ(lut[255], 128) << gamma;
  }
  fe_colour_lut_build(lut, 50, 200);
  EXPECT_EQ(lut[64], 64);
}

TEST(PictureRules, Layout) {
  struct row {
    fe_picture_place place;
    int W, H;
    SDL_Rect rect;
  } rows[] = {
      {with(0, 1, 0), 1280, 800, {192, 64, 896, 672}},  // integer scaling: n = 3
      {with(0, 1, 0), 300, 200, {0, -12, 299, 224}},    // n = 1 even when it does not fit
      {with(0, 1, 0), 1280, 720, {192, 24, 896, 672}},
      {with(1, 1, 0), 1280, 720, {64, 24, 1152, 672}},   // square pixels: 3 x 384
      {with(1, 1, 0), 1100, 720, {166, 136, 768, 448}},  // 1152 too wide: n = 2
      {with(0, 0, 0), 1280, 720, {160, 0, 960, 720}},    // fit
      {with(0, 0, 0), 800, 800, {0, 100, 800, 600}},     // fit to the width
      {with(1, 0, 0), 1280, 720, {23, 0, 1234, 720}},    // 720 x 384 / 224
      {with(0, 0, 1), 1280, 720, {280, 90, 720, 540}},   // a quarter turn: fitted to 720 x 1280
      {with(0, 1, 3), 1280, 800, {341, 176, 597, 448}},  // n = 1280 / 224 = 5, down to 2 for 800
  };
  for (const row& r : rows) {
    SDL_Rect got = fe_picture_layout(r.place, r.W, r.H);
    EXPECT_EQ(got.x, r.rect.x) << r.W << "x" << r.H;
    EXPECT_EQ(got.y, r.rect.y) << r.W << "x" << r.H;
    EXPECT_EQ(got.w, r.rect.w) << r.W << "x" << r.H;
    EXPECT_EQ(got.h, r.rect.h) << r.W << "x" << r.H;
  }
}

TEST(PictureRules, PhosphorMasks) {
  struct row {
    int type, strength, i, j;
    std::uint32_t pixel;
  } rows[] = {
      {1, 30, 0, 0, 0xFFFFCDCD},  {1, 30, 5, 1, 0xFFCDFFCD}, {1, 30, 0, 5, 0xFFCDCDFF},
      {1, 100, 0, 0, 0xFFFF5555}, {1, 0, 3, 4, 0xFFFFFFFF},   // strength 0 leaves the picture alone
      {2, 30, 0, 0, 0xFFFFCDCD},  {2, 30, 2, 0, 0xFFCDCDFF},  // rows 2 and 3 shift the triad by two
      {2, 30, 1, 0, 0xFFE5B8B8},                              // odd rows at nine tenths
      {3, 30, 0, 3, 0xFFFFCDCD},  {3, 30, 1, 3, 0xFFCDCDCD},  // row 1: odd triads dark
      {3, 30, 1, 0, 0xFFFFCDCD},  {3, 30, 3, 0, 0xFFCDCDCD},  // row 3: even triads dark
      {3, 30, 3, 4, 0xFFCDFFCD},
  };
  for (const row& r : rows)
    EXPECT_EQ(fe_mask_pixel(r.type, r.strength, r.i, r.j), r.pixel)
        << r.type << " " << r.strength << " " << r.i << "," << r.j;
}

TEST_F(PictureTest, UploadCorrectsIntoTheOutputFrame) {
  ASSERT_TRUE(start());
  g_app.settings.brightness = 150;
  g_app.lut_dirty = 1;
  g_app.frame32[0] = 0x00804020;
  fe_video_upload();
  EXPECT_EQ(g_app.lut_dirty, 0);
  EXPECT_EQ(g_app.frame_out[0], 0xFFC06030u);
  EXPECT_EQ(g_app.frame32[0], 0x00804020u);  // the rendered picture stays as it was
}

TEST_F(PictureTest, DrawnPictureFillsItsRectangle) {
  ASSERT_TRUE(start());
  fill(0x00FF8040);
  std::vector<std::uint32_t> p = draw();
  ASSERT_EQ(w, 320);  // the window's smallest size
  ASSERT_EQ(h, 240);
  EXPECT_EQ(at(p, 0, 0), 0xFF8040u);
  EXPECT_EQ(at(p, 319, 239), 0xFF8040u);
  std::vector<std::uint32_t> dim = draw(true);
  std::uint32_t d = at(dim, 160, 120);
  EXPECT_NEAR(static_cast<int>(d >> 16), 90, 1);
  EXPECT_NEAR(static_cast<int>((d >> 8) & 0xFF), 0x80 * 90 / 255, 1);
  EXPECT_NEAR(static_cast<int>(d & 0xFF), 0x40 * 100 / 255, 1);
}

TEST_F(PictureTest, QuarterTurnShowsThePictureUpright) {
  ASSERT_TRUE(start());
  g_app.settings.rotation = 1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) g_app.frame32[y * 64 + x] = x < 32 ? 0xFF0000u : 0x0000FFu;
  fe_video_upload();
  std::vector<std::uint32_t> p = draw();
  // 240 x 180 turned clockwise about the window's centre: 180 wide and 240 tall, the picture's
  // left half on top.
  EXPECT_EQ(at(p, 160, 10), 0xFF0000u);
  EXPECT_EQ(at(p, 160, 230), 0x0000FFu);
  EXPECT_EQ(at(p, 60, 120), 0u);
  EXPECT_EQ(at(p, 260, 120), 0u);
}

TEST_F(PictureTest, ApertureGrilleMultipliesThePicture) {
  ASSERT_TRUE(start());
  g_app.settings.mask = 1;
  g_app.settings.mask_strength = 100;
  fill(0xFFFFFF);
  std::vector<std::uint32_t> p = draw();
  EXPECT_EQ(at(p, 0, 0), 0xFF5555u);
  EXPECT_EQ(at(p, 1, 0), 0x55FF55u);
  EXPECT_EQ(at(p, 2, 7), 0x5555FFu);
  EXPECT_EQ(g_app.mask_built_for[0], 320);
  EXPECT_EQ(g_app.mask_built_for[1], 240);
  SDL_Texture* built = g_app.mask_texture;
  draw();
  EXPECT_EQ(g_app.mask_texture, built);  // rebuilt only when something changes
  g_app.settings.mask_strength = 50;
  draw();
  EXPECT_EQ(g_app.mask_built_for[3], 50);
}

TEST_F(PictureTest, ScanlinesDarkenEverySecondHalfLine) {
  ASSERT_TRUE(start());
  g_app.settings.scanlines = 100;
  fill(0xFFFFFF);
  std::vector<std::uint32_t> p = draw();
  ASSERT_NE(g_app.scanline_texture, nullptr);
  int darkest = 255, brightest = 0;
  for (int y = 0; y < h; ++y) {
    int v = static_cast<int>(at(p, 50, y) & 0xFF);
    darkest = std::min(darkest, v);
    brightest = std::max(brightest, v);
  }
  EXPECT_LT(darkest, 100);
  EXPECT_GT(brightest, 200);
}

TEST_F(PictureTest, WindowFollowsTheScale) {
  ASSERT_TRUE(start());
  g_app.settings.window_scale = 6;
  fe_display_apply(FE_DISPLAY_WINDOW);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(g_app.window, &ww, &wh);
  EXPECT_EQ(ww, 384);
  EXPECT_EQ(wh, 288);
}

// Start-up gives the game texture the filter settings.ini names.
TEST_F(PictureTest, StartUpAppliesTheStoredFilter) {
  std::filesystem::create_directories(pref());
  write_text(pref() + "settings.ini", "[display]\nfilter = 1\n");
  ASSERT_TRUE(start());
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  ASSERT_EQ(SDL_GetTextureScaleMode(g_app.game_texture, &mode), 0);
  EXPECT_EQ(mode, SDL_ScaleModeLinear);
}

// Alt+Return and the full-screen hotkey leave full screen the same way: a window resized by
// hand returns to the size of the scale.
TEST_F(PictureTest, LeavingFullScreenTakesTheScalesSize) {
  ASSERT_TRUE(start());
  g_app.settings.window_scale = 6;
  for (Uint16 mod : {KMOD_LALT, KMOD_NONE}) {
    SCOPED_TRACE(mod == KMOD_NONE ? "F11" : "Alt+Return");
    int key = mod == KMOD_NONE ? SDL_SCANCODE_F11 : SDL_SCANCODE_RETURN;
    SDL_SetWindowSize(g_app.window, 400, 300);
    for (int press = 0; press < 2; ++press) {
      push_key(key, false, mod);
      pass_after(0);
    }
    EXPECT_EQ(g_app.settings.fullscreen, 0);
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_app.window, &ww, &wh);
    EXPECT_EQ(ww, 384);
    EXPECT_EQ(wh, 288);
  }
}
