// The board test set's 68000 program builds its video scene through the bus (testrom/m68k/
// video.s); the same scene written directly into a video block must give the same registers,
// memories and picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/machine_video.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "m68k/m68k_bus.h"
#include "tests/video/scene.h"
#include "video/video.h"

namespace {

constexpr uint32_t MAGIC = 0x474F524C;
constexpr uint32_t R_VIDEO = 0x3C;  // R_VIDEO of testrom/m68k/video.s

// The scene of testrom/m68k/video.s, written directly.
void direct_scene(video_state* v) {
  video_reset(v);
  v->sprigg_regs[5] = 0x10;  // the reset code's level 5 enable
  for (uint32_t n = 0; n < 2048; n++) {
    v->palette[2 * n] = static_cast<uint16_t>(0x5A00 | (n >> 3));
    v->palette[2 * n + 1] = static_cast<uint16_t>((n << 8) | ((n << 3) & 0xF8));
  }
  v->blendel_regs[0] = 0x0010;
  v->blendel_regs[1] = 0x2030;
  v->blendel_regs[2] = 0x01F0;
  v->blendel_regs[13] = 0x0010;
  v->blendel_regs[15] = 0x0001;
  const uint8_t priorel[][2] = {{45, 0x1F}, {7, 0x30}, {10, 0x20}, {13, 0x10}, {33, 0x40}, {23, 0},
                                {24, 1},    {25, 2},   {26, 3},    {27, 2},    {37, 8}};
  for (const auto& r : priorel) v->priorel_regs[r[0]] = r[1];
  const uint16_t tessel[][2] = {
      {3, 0x0080},  {1, 0x00FF},  {12, 0x0001}, {13, 0x0010}, {14, 0x0001}, {15, 0x0018},
      {9, 0x0001},  {10, 0x0011}, {11, 0x0018}, {16, 0xFFFB}, {17, 0x0028}, {18, 0x0003},
      {19, 0x029C}, {20, 0xFFFD}, {21, 0x0000}, {22, 0x00B4}, {23, 0x03E8}, {5, 0x0061},
      {24, 0x000B}, {0, 0x0002},  {0, 0x0000},
  };
  for (const auto& r : tessel) tessel_write_reg(v, r[0], r[1], 0xFFFF);
  for (int i = 0; i < 16; i++) {
    v->vram[16 * 4096 + 2 * i] = 0x1234;
    v->vram[16 * 4096 + 2 * i + 1] = 0x5678;
  }
  for (const int p : {0, 1, 2, 6, 8, 9, 12, 13, 15}) {
    for (int i = 0; i < 2048; i++) {
      v->vram[p * 4096 + 2 * i] = static_cast<uint16_t>(0x7E00 | ((3 * i + 16 * p) & 0xFF));
      v->vram[p * 4096 + 2 * i + 1] = static_cast<uint16_t>((i + p) & 7);
    }
  }
  tessel_write_reg(v, 25, 0x000B, 0xFFFF);  // the last page the program selected
  for (int i = 0; i < 2048; i++) {
    v->vram[7 * 4096 + 2 * i] = 0;
    v->vram[7 * 4096 + 2 * i + 1] = static_cast<uint16_t>(2 * i);
  }
  const uint16_t sprites[8][8] = {
      {0x8500, 0x0040, 0x0361, 0x0052, 64, 64, 0x0000, 0},
      {0x9500, 0x0040, 0x0361, 0x0098, 64, 64, 0x0020, 0},
      {0x8A00, 0x0011, 0x0361, 0x00DE, 128, 128, 0x0040, 0},
      {0x8900, 0x0000, 0x0357, 0x0134, 32, 32, 0x4001, 0},
      {0x8500, 0x0080, 0x0307, 0x0098, 64, 64, 0x0302, 0},
      {0x8500, 0x0040, 0x0307, 0x00DE, 64, 64, 0x0403, 0},
      {0x8500, 0x00C0, 0x0307, 0x0124, 64, 64, 0x0804, 0},
      {0x8F00, 0x0000, 0x02CB, 0x0174, 64, 64, 0x0025, 0},
  };
  std::memcpy(v->sprite_ram, sprites, sizeof sprites);
}

struct machine_deleter {
  void operator()(machine* m) const {
    machine_free_roms(m);
    std::free(m);
  }
};

TEST(VideoTestSet, TheProgramsSceneMatchesTheDirectScene) {
  // Through the adapter, as the frontend drives it.
  char err[256] = "";
  ASSERT_TRUE(adapter_load_rom(GORLUND_TESTSET_ARCHIVE, err, sizeof err)) << err;
  machine* const m = adapter_machine;
  // The program keeps the scene as built for a whole frame after the one that finished it,
  // before the scene that runs from then on replaces it: the end of the frame that finished it
  // sees it as built.
  int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
  int32_t frames = 0;
  const uint8_t* magic = m->main_ram + R_VIDEO;
  for (int i = 0; i < 60 && (uint32_t(magic[0]) << 24 | uint32_t(magic[1]) << 16 |
                             uint32_t(magic[2]) << 8 | magic[3]) != MAGIC;
       i++)
    ASSERT_EQ(adapter_run_frame(audio, &frames, err, sizeof err), 0) << err;
  ASSERT_EQ(
      uint32_t(magic[0]) << 24 | uint32_t(magic[1]) << 16 | uint32_t(magic[2]) << 8 | magic[3],
      MAGIC);

  auto direct = std::make_unique<video_state>();
  direct_scene(direct.get());
  const video_state& seen = m->video;
  EXPECT_EQ(std::memcmp(seen.vram, direct->vram, sizeof seen.vram), 0);
  EXPECT_EQ(std::memcmp(seen.tessel_regs, direct->tessel_regs, sizeof seen.tessel_regs), 0);
  EXPECT_EQ(seen.vram_page, direct->vram_page);
  EXPECT_EQ(std::memcmp(seen.page_layer, direct->page_layer, sizeof seen.page_layer), 0);
  EXPECT_EQ(std::memcmp(seen.sprigg_regs, direct->sprigg_regs, sizeof seen.sprigg_regs), 0);
  EXPECT_EQ(std::memcmp(seen.sprite_ram, direct->sprite_ram, sizeof seen.sprite_ram), 0);
  EXPECT_EQ(std::memcmp(seen.priorel_regs, direct->priorel_regs, sizeof seen.priorel_regs), 0);
  EXPECT_EQ(std::memcmp(seen.blendel_regs, direct->blendel_regs, sizeof seen.blendel_regs), 0);
  EXPECT_EQ(std::memcmp(seen.palette, direct->palette, sizeof seen.palette), 0);
  EXPECT_EQ(std::memcmp(&seen, direct.get(), sizeof seen), 0) << "the whole video block";

  scene s;
  adapter_render(s.picture.data());
  std::vector<uint32_t> expect(s.picture.size());
  const video_graphics gfx{m->tiles, m->tile_count, m->sprites, m->sprite_count};
  video_render_frame(direct.get(), &gfx, expect.data());
  EXPECT_EQ(s.picture, expect);
  s.save_png("testset_scene");
  EXPECT_EQ(s.crc(), 0x86623E4Cu);
  adapter_unload();
}

TEST(VideoMachine, RenderBeforeAnySetIsLoadedIsBlack) {
  std::unique_ptr<machine, machine_deleter> m(
      static_cast<machine*>(std::calloc(1, sizeof(machine))));
  ASSERT_NE(m, nullptr);
  video_reset(&m->video);
  m->video.blendel_regs[1] = 0x1234;
  m->video.blendel_regs[15] = 1;
  m->video.priorel_regs[45] = 0x1F;
  m->tile_count = VIDEO_TILE_COUNT;  // counts without buffers, as after the buffers are freed
  m->sprite_count = VIDEO_SPRITE_COUNT;
  std::vector<uint32_t> pixels(VIDEO_WIDTH * VIDEO_HEIGHT, 0xFFFFFFFF);
  video_render(m.get(), pixels.data());
  for (uint32_t p : pixels) ASSERT_EQ(p, 0u);
  EXPECT_EQ(tessel_rom_read(m.get(), 0), 0xFFFF);  // no ROM: the open bus
  EXPECT_EQ(sprigg_rom_read(m.get(), 0), 0xFFFF);
}

// The 68000 bus on the video block: the write rules of each register file, the VRAM window
// and its page select, and the two ROM readback windows.
class VideoBus : public ::testing::Test {
 protected:
  std::unique_ptr<machine, machine_deleter> m{
      static_cast<machine*>(std::calloc(1, sizeof(machine)))};
  video_state& v() { return m->video; }
  void SetUp() override {
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(romset_load(m.get(), GORLUND_TESTSET_ARCHIVE)) << m->error_text;  // resets: current
  }
};

TEST_F(VideoBus, VramWindowShowsTheSelectedPageFourTimes) {
  m68k_write16(0x270032, 0x000D);  // register 25: page 5
  EXPECT_EQ(v().vram_page, 5u);
  m68k_write16(0x300002, 0x1234);
  EXPECT_EQ(v().vram[5 * 4096 + 1], 0x1234);
  m68k_write8(0x302003, 0xAB);  // the same word, seen again: the low byte
  EXPECT_EQ(v().vram[5 * 4096 + 1], 0x12AB);
  EXPECT_EQ(m68k_read16(0x306002), 0x12AB);
  m68k_write32(0x300004, 0xCAFEF00D);
  EXPECT_EQ(v().vram[5 * 4096 + 2], 0xCAFE);
  EXPECT_EQ(v().vram[5 * 4096 + 3], 0xF00D);
  m68k_write8(0x270001, 0x02);  // register 0 bit 1: line RAM
  EXPECT_EQ(v().vram_page, 16u);
  m68k_write8(0x307FFE, 0xBE);
  EXPECT_EQ(v().vram[16 * 4096 + 4095], 0xBE00);
  EXPECT_EQ(m68k_read16(0x301FFE), 0xBE00);
  m68k_write16(0x270000, 0x0000);
  EXPECT_EQ(m68k_read16(0x300002), 0x12AB);
}

TEST_F(VideoBus, RegisterFilesTakeTheirLanes) {
  m68k_write16(0x240004, 0x1234);
  EXPECT_EQ(v().sprigg_regs[4], 0x12);
  EXPECT_EQ(v().sprigg_regs[5], 0x34);
  m68k_write8(0x240004, 0x56);
  m68k_write8(0x240001, 0x78);
  EXPECT_EQ(v().sprigg_regs[4], 0x56);
  EXPECT_EQ(v().sprigg_regs[5], 0x34);
  EXPECT_EQ(v().sprigg_regs[1], 0x78);
  m68k_write16(0x258002, 0x1234);
  EXPECT_EQ(v().priorel_regs[1], 0x12);
  m68k_write8(0x258003, 0x34);
  EXPECT_EQ(v().priorel_regs[1], 0x34);
  m68k_write8(0x258004, 0x56);
  EXPECT_EQ(v().priorel_regs[2], 0x56);
  m68k_write8(0x25401F, 0x21);  // Blendel register 15, low byte
  m68k_write8(0x25401E, 0x80);
  EXPECT_EQ(v().blendel_regs[15], 0x8021);
  m68k_write16(0x2701FE, 0xFFFF);  // outside the Tessel registers: nothing
  m68k_write16(0x27002E, 0xFFFF);  // register 23
  EXPECT_EQ(v().scroll_x[3], -1);
  m68k_write8(0x27002F, 0x00);
  EXPECT_EQ(v().scroll_x[3], -256);
  m68k_write16(0x244018, 0xABCD);  // Sprigg word register 4
  EXPECT_EQ(v().sprigg_wregs[4], 0xABCD);
  m68k_write16(0x210FFE, 0x4321);  // the last sprite RAM word
  EXPECT_EQ(m68k_read16(0x210FFE), 0x4321);
  m68k_write16(0x331FFE, 0x0F0F);  // the last palette word
  EXPECT_EQ(m68k_read16(0x331FFE), 0x0F0F);
  EXPECT_EQ(m68k_read16(0x270000), 0xFFFF);  // registers are write-only
}

TEST_F(VideoBus, RomReadbackWindows) {
  const uint8_t* t = m->tile_rom;
  EXPECT_EQ(m68k_read16(0x310000), t[0] << 8 | t[1]);
  EXPECT_EQ(m68k_read16(0x310006), t[7] << 8 | t[8]);
  m68k_write16(0x270034, 0x0001);  // register 26: bank 1
  EXPECT_EQ(m68k_read16(0x310000), t[10240] << 8 | t[10241]);
  m68k_write16(0x26C004, 0x0008);  // fifth plane: zero in the set's ROMs
  EXPECT_EQ(m68k_read16(0x310000), 0);
  m68k_write8(0x240004, 0x07);
  m68k_write8(0x240006, 0x00);
  m68k_write8(0x240007, 0x01);
  const uint8_t* sp = m->sprite_rom;
  EXPECT_EQ(m68k_read16(0x244000), sp[2 * 0x106] | sp[2 * 0x106 + 1] << 8);
  EXPECT_EQ(m68k_read16(0x24400E), sp[2 * 0x107] | sp[2 * 0x107 + 1] << 8);
}

}  // namespace
