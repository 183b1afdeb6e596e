// The renderer's frame: colours, the gate, the output crop, the register dump, and pictures
// that cannot be drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tests/video/scene.h"
#include "video/render_internal.h"

namespace {

bool all_pixels(const scene& s, uint32_t rgb) {
  for (uint32_t p : s.picture) {
    if (p != rgb) return false;
  }
  return true;
}

TEST(RenderFrame, PaletteAndBackgroundColours) {
  scene s;
  s.v->palette[2] = 0xFFAB;
  s.v->palette[3] = 0xCDEF;
  s.blnd(0, 0x12FF);
  s.blnd(1, 0x3456);
  s.prl(45, 0x10);
  s.sprite(
      0, {0x8000, 0x0000, 1001 - 120, 112 - 962 + 1024, 64, 64, 0x0000});  // cell 0, palette part 0
  s.render();
  EXPECT_EQ(s.at(0, 0), 0x00FF3456u);
  // Cell 0's top-left quarter is pen 1 (column 0): colour 1 of the sprite's bank.
  EXPECT_EQ(s.at(112 - 8 - 40 + 2, 120 - 8 - 16 + 2), 0x00ABCDEFu);
  EXPECT_EQ(s.at(112 - 40 + 2, 120 - 8 - 16 + 2), scene_colour(9));  // top-right quarter: pen 9
}

TEST(RenderFrame, ClosedGateShowsOnlyTheBackground) {
  for (int gate = 0; gate < 2; gate++) {
    scene s;
    s.background(0x123456);
    s.layout(0, 0, 0, 1, 1);
    s.fill_page(0, 0, 5);
    s.sprite(0, {0x8000, 0, 0x100, 0x100, 64, 64, 0});
    if (gate == 0)
      s.prl(45, 0);
    else
      s.blnd(15, 0x20);
    s.render();
    EXPECT_TRUE(all_pixels(s, 0x123456)) << gate;
  }
}

TEST(RenderFrame, WithoutDecodedGraphicsThePictureIsBlack) {
  scene s;
  s.background(0x123456);
  std::vector<uint32_t> pixels(VIDEO_WIDTH * VIDEO_HEIGHT, 0xDEADBEEF);
  const video_graphics none{nullptr, 0, nullptr, 0};
  video_render_frame(s.v.get(), &none, pixels.data());
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
  pixels.assign(pixels.size(), 1);
  video_render_frame(s.v.get(), nullptr, pixels.data());
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
  video_graphics half = *scene_graphics();
  half.sprite_count = 0;
  video_render_frame(s.v.get(), &half, pixels.data());
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
}

TEST(RenderFrame, DumpAfterResetReadsExactly) {
  video_state* v = new video_state;
  video_reset(v);
  char text[VIDEO_DUMP_SIZE];
  const size_t n = video_format_dump(v, text, sizeof text);
  const std::string expect =
      "tessel: 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000"
      " 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000\n"
      "regsb: 0000 0000 0000 0000 assoc=1\n"
      "prl: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
      " 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\n"
      "blnd: 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000\n"
      "pages: 3/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1\n";
  EXPECT_EQ(std::string(text), expect);
  EXPECT_EQ(n, expect.size());
  delete v;
}

TEST(RenderFrame, DumpGoesToStandardErrorOnlyWithGrVdump) {
  scene s;
  s.v->tessel_regs[31] = 0xBEEF;
  s.v->priorel_regs[47] = 0x5A;
  ::unsetenv("GR_VDUMP");
  ::testing::internal::CaptureStderr();
  s.render();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::setenv("GR_VDUMP", "", 1);
  ::testing::internal::CaptureStderr();
  s.render();
  const std::string out = ::testing::internal::GetCapturedStderr();
  ::unsetenv("GR_VDUMP");
  char text[VIDEO_DUMP_SIZE];
  video_format_dump(s.v.get(), text, sizeof text);
  EXPECT_EQ(out, text);
  EXPECT_NE(out.find(" BEEF\nregsb:"), std::string::npos);
  EXPECT_NE(out.find(" 5A\nblnd: 0000"), std::string::npos);
}

TEST(RenderFrame, DumpOfAnyStateFitsItsBuffer) {
  scene s;
  for (int p = 0; p < 16; p++) {
    s.v->page_layer[p] = -1;
    s.v->page_enable[p] = 0x80000000u;
  }
  s.v->association = 0xFFFFFFFFu;
  char text[VIDEO_DUMP_SIZE];
  const size_t n = video_format_dump(s.v.get(), text, sizeof text);
  EXPECT_LT(n, sizeof text);
  EXPECT_EQ(std::string(text).size(), n);
}

TEST(RenderFrame, TwoCallsGiveTheSamePicture) {
  scene s;
  s.layout(0, 0, 0, 2, 1);
  s.fill_page(0, 0x0004, 3);
  s.fill_page(1, 0x0008, 4);
  s.sprite(3, {0x8F00, 0x0040, 0x180, 0x120, 48, 80, 0x0C02});
  s.blnd(5, 0x40);
  s.render();
  const std::vector<uint32_t> first = s.picture;
  s.render();
  EXPECT_EQ(s.picture, first);
}

// A random video block that a state load accepts: random registers, memories and derived
// fields (these within the ranges the check allows, the scrolls anywhere). Odd rounds take
// any scroll, even rounds scrolls near the top of the range. With `in_view`, the sprites are
// placed around the screen at zooms between a quarter and four times, so that most of them
// are drawn; otherwise small zooms now and then give huge cells.
void random_block(video_state* v, std::mt19937& rng, int round, bool in_view) {
  auto pick = [&](uint32_t n) { return static_cast<int32_t>(rng() % n); };
  for (uint16_t& w : v->vram) w = static_cast<uint16_t>(rng());
  for (uint16_t& w : v->tessel_regs) w = static_cast<uint16_t>(rng());
  for (uint16_t& w : v->sprite_ram) w = static_cast<uint16_t>(rng());
  for (uint8_t& b : v->priorel_regs) b = static_cast<uint8_t>(rng());
  for (uint16_t& w : v->blendel_regs) w = static_cast<uint16_t>(rng());
  for (uint8_t& b : v->sprigg_regs) b = static_cast<uint8_t>(rng());
  for (uint16_t& w : v->sprigg_wregs) w = static_cast<uint16_t>(rng());
  for (uint16_t& w : v->palette) w = static_cast<uint16_t>(rng());
  for (int l = 0; l < 4; l++) {
    v->layer_x[l] = pick(4);
    v->layer_y[l] = pick(4);
    v->layer_w[l] = pick(4);
    v->layer_h[l] = pick(4);
    v->scroll_x[l] = static_cast<int32_t>(rng());
    v->scroll_y[l] = round % 2 ? static_cast<int32_t>(rng()) : INT32_MAX - pick(300);
    v->layer_enable[l] = rng();
  }
  v->vram_page = static_cast<uint32_t>(pick(17));
  v->active_layer = static_cast<uint32_t>(pick(4));
  v->association = static_cast<uint32_t>(pick(2));
  for (int p = 0; p < 16; p++) {
    v->page_layer[p] = pick(5) - 1;
    v->page_enable[p] = rng() % 3 ? rng() : 0;
  }
  v->tile_rom_bank = static_cast<uint32_t>(pick(768));
  v->blendel_regs[15] |= 1;  // gate open
  if (v->priorel_regs[45] == 0) v->priorel_regs[45] = 0x1F;
  if (in_view) {  // shadow deltas at the ends of their range now and then
    static constexpr uint16_t kEnds[4] = {0x100, 0x101, 0x0FF, 0x1FF};  // -256, -255, 255, -1
    for (int r = 2; r <= 10; r++) {
      if (rng() % 4 == 0) v->blendel_regs[r] = kEnds[rng() % 4];
    }
  }
  for (int sp = 0; sp < 256; sp++) {
    uint16_t* w = &v->sprite_ram[8 * sp];
    if (in_view) {
      v->sprigg_regs[5] &= 0xF7;  // no halving
      for (int i = 0; i < 4; i++) v->sprigg_regs[i] = 0;
      w[2] = static_cast<uint16_t>(1001 - pick(300));
      w[3] = static_cast<uint16_t>((pick(520) - 962) & 0x3FF);
      w[4] = static_cast<uint16_t>(16 + pick(240));
      w[5] = static_cast<uint16_t>(16 + pick(240));
    } else {
      if (rng() % 4 == 0) w[4] &= 7;
      if (rng() % 4 == 0) w[5] &= 7;
    }
  }
}

// Every video block that a state load accepts can be drawn, rendered twice to the same
// picture. Under the sanitizers this also proves every read and write in bounds and every sum
// defined.
TEST(RenderFrame, AnyAcceptedBlockRendersTwiceAlike) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 24; round++) {
    scene s;
    random_block(s.v.get(), rng, round, false);
    char msg[128];
    ASSERT_EQ(video_check_state(s.v.get(), msg, sizeof msg), 1) << msg;
    s.render();
    const std::vector<uint32_t> first = s.picture;
    s.render();
    ASSERT_EQ(s.picture, first) << "round " << round;
    for (uint32_t p : first) ASSERT_EQ(p >> 24, 0u) << "round " << round;
  }
}

// The vector builds of the inner loops draw exactly what the plain loops draw, on random
// blocks (scrolls, flips, blends, zooms, mirrors, shadows and priorities of every kind). Every
// fifth block is drawn from fewer tiles and cells than the codes reach, so that codes wrap.
TEST(RenderFrame, EveryPathDrawsWhatThePlainLoopsDraw) {
  std::mt19937 rng(7031);
  const render_path widest = render_widest_path();
  video_graphics fewer = *scene_graphics();
  fewer.tile_count = 40009;
  fewer.sprite_count = 30011;
  int compared = 0;
  for (int round = 0; round < 2000; round++) {
    scene s;
    random_block(s.v.get(), rng, round, round % 4 != 3);
    const video_graphics* gfx = round % 5 == 4 ? &fewer : scene_graphics();
    std::vector<uint32_t> reference(s.picture.size()), picture(s.picture.size());
    ASSERT_TRUE(render_use_path(render_path::plain));
    video_render_frame(s.v.get(), gfx, reference.data());
    for (render_path path : {render_path::sse2, render_path::avx2}) {
      if (!render_use_path(path)) continue;
      video_render_frame(s.v.get(), gfx, picture.data());
      compared++;
      ASSERT_EQ(picture, reference) << "round " << round << " path " << static_cast<int>(path);
    }
  }
  render_use_path(widest);
  if (compared == 0) GTEST_SKIP() << "this build and processor have the plain loops only";
}

TEST(BlendLevel, CodesGiveTheirLevels) {
  struct Case {
    uint32_t code, level;
  };
  for (const Case c : {Case{0x00, 255}, Case{0x1F, 0}, Case{0x10, 123}, Case{0x20, 255},
                       Case{0x25, 132}, Case{0x3F, 0}, Case{0x01, 247}, Case{0x3E, 132}}) {
    EXPECT_EQ(video_blend_level(c.code), c.level) << std::hex << c.code;
  }
}

}  // namespace
