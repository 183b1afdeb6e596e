// The board test set's scenes through the adapter, as the frontend drives them: the
// demonstration a plain start shows (the players' balls under the joysticks, the credits, the
// controls on the panel, the count of starts the EEPROM keeps, the scrolling, the sprites and
// the fade), and the stress scene that both starts held at power-on select.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "testrom/defs.h"
#include "tests/board/test_set.h"
#include "tests/video/scene.h"
#include "tools/testrom_gen/graphics.h"
#include "video/video.h"

namespace {

// The 68000 program's results block and the demonstration's variables in main RAM
// (testrom/defs.h; eeprom.s and demo.s for the boot count and the demonstration's own).
constexpr uint32_t R_SCENE = TESTROM_M68K_R_SCENE, R_SCENE_FRAMES = TESTROM_M68K_R_SCENE_FRAMES,
                   R_QUEUE_SENT = TESTROM_M68K_R_QUEUE_SENT, R_BOOTS = 0xB4;
constexpr uint32_t SCENE_DEMO = TESTROM_M68K_SCENE_DEMO, SCENE_STRESS = TESTROM_M68K_SCENE_STRESS;
constexpr uint32_t D_PX = 0x20C, D_CREDITS = 0x218;
// The sprites' coordinates: word 3 of the screen's left column, word 2 of its top row.
constexpr int SPRITE_X0 = TESTROM_M68K_SPRITE_X0, SPRITE_Y0 = TESTROM_M68K_SPRITE_Y0;
// The panel: page 6, colour codes of what is held and what is not.
constexpr int HUD_PAGE = 6;
constexpr uint16_t HUD_LIT = 0x20, HUD_DIM = 0x10;
// The sound program's command and arguments for the effects (testrom/z80/main.s).
constexpr uint8_t CMD_EFFECT = 15, EFFECT_COIN = 9, EFFECT_START = 10;
// Its last command and argument, in z80_ram.
constexpr uint16_t Z80_CMD = TESTROM_Z80_CMD - TESTROM_Z80_RAM,
                   Z80_ARG = TESTROM_Z80_ARG - TESTROM_Z80_RAM;

class Cartridge : public AdapterTestSet {
 protected:
  // Runs n frames with this input word; false (with the message) when one fails.
  testing::AssertionResult frames(int n, uint32_t inputs = 0) {
    int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
    for (int i = 0; i < n; i++) {
      adapter_set_inputs(inputs);
      int32_t count = 0;
      char err[256] = "";
      if (adapter_run_frame(audio, &count, err, sizeof err) != 0)
        return testing::AssertionFailure() << err;
    }
    return testing::AssertionSuccess();
  }
  // Runs frames until the program has started its scene (at most two seconds).
  testing::AssertionResult until_scene(uint32_t inputs = 0) {
    for (int i = 0; i < 120 && result(R_SCENE) == 0; i++) {
      if (testing::AssertionResult r = frames(1, inputs); !r) return r;
    }
    if (result(R_SCENE) == 0) return testing::AssertionFailure() << "no scene after 120 frames";
    return testing::AssertionSuccess();
  }
  uint16_t ram16(uint32_t offset) const {
    return uint16_t(m_->main_ram[offset] << 8 | m_->main_ram[offset + 1]);
  }
  const uint16_t* sprite(int s) const { return &m_->video.sprite_ram[8 * s]; }
  // A panel cell's attribute and code words.
  uint16_t hud_attr(int col, int row) const {
    return m_->video.vram[HUD_PAGE * 4096 + 2 * (col + 64 * row)];
  }
  uint16_t hud_code(int col, int row) const {
    return m_->video.vram[HUD_PAGE * 4096 + 2 * (col + 64 * row) + 1];
  }
  // The panel's digits from column col on, as a number.
  int hud_digits(int col, int row, int count) const {
    int v = 0;
    for (int k = 0; k < count; k++) {
      const int d = hud_code(col + k, row) - static_cast<int>(GRAPHICS_FONT_TILE) - '0';
      if (d < 0 || d > 9) return -1;
      v = 10 * v + d;
    }
    return v;
  }
  scene picture() const {
    scene s;
    adapter_render(s.picture.data());
    return s;
  }
};

// The middle of the pixels of one colour: x, y, or -1 when there is none.
std::pair<int, int> centre_of(const scene& s, uint32_t rgb) {
  int x0 = VIDEO_WIDTH, x1 = -1, y0 = VIDEO_HEIGHT, y1 = -1;
  for (int y = 0; y < VIDEO_HEIGHT; y++) {
    for (int x = 0; x < VIDEO_WIDTH; x++) {
      if (s.at(x, y) != rgb) continue;
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
  }
  return x1 < 0 ? std::pair{-1, -1} : std::pair{(x0 + x1) / 2, (y0 + y1) / 2};
}

constexpr uint32_t PLAYER1_RIM = 0x300000;  // the rim of player 1's ball (palette colour 1031)

TEST_F(Cartridge, JoystickMovesPlayerOnesBallWithinTheScreen) {
  ASSERT_TRUE(until_scene());
  ASSERT_EQ(result(R_SCENE), SCENE_DEMO);
  ASSERT_TRUE(frames(2));
  const uint16_t x = sprite(0)[3], y = sprite(0)[2];
  EXPECT_EQ(x, SPRITE_X0 + ram16(D_PX));
  const auto seen = centre_of(picture(), PLAYER1_RIM);
  ASSERT_NEAR(seen.first, ram16(D_PX), 1);

  // 30 frames right and 20 up, two pixels a frame; word 2 grows upwards.
  ASSERT_TRUE(frames(30, ADAPTER_IN_RIGHT));
  ASSERT_TRUE(frames(1));  // the sprite shows where the last frame left the ball
  EXPECT_EQ(sprite(0)[3], x + 60);
  ASSERT_TRUE(frames(20, ADAPTER_IN_UP));
  ASSERT_TRUE(frames(1));
  EXPECT_EQ(sprite(0)[2], y + 40);
  const auto moved = centre_of(picture(), PLAYER1_RIM);
  EXPECT_EQ(moved.first, seen.first + 60);
  EXPECT_EQ(moved.second, seen.second - 40);
  // The other players' balls stay where they were.
  EXPECT_EQ(sprite(1)[3], SPRITE_X0 + 192);
  EXPECT_EQ(sprite(2)[3], SPRITE_X0 + 288);

  // Held long enough, the ball stops at the screen's edges: its 32 x 32 pixels stay on screen.
  struct edge {
    uint32_t input;
    int word, value;
  };
  for (const edge& e :
       {edge{ADAPTER_IN_LEFT, 3, SPRITE_X0 + 16}, edge{ADAPTER_IN_RIGHT, 3, SPRITE_X0 + 384 - 16},
        edge{ADAPTER_IN_UP, 2, SPRITE_Y0 - 16}, edge{ADAPTER_IN_DOWN, 2, SPRITE_Y0 - (224 - 16)}}) {
    ASSERT_TRUE(frames(200, e.input));
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(sprite(0)[e.word], e.value) << std::hex << e.input;
  }
  // Player 2's joystick moves player 2's ball only.
  const uint16_t p1 = sprite(0)[3];
  ASSERT_TRUE(frames(10, ADAPTER_IN_LEFT << 8));
  ASSERT_TRUE(frames(1));
  EXPECT_EQ(sprite(1)[3], SPRITE_X0 + 192 - 20);
  EXPECT_EQ(sprite(0)[3], p1);
}

TEST_F(Cartridge, ButtonsCoinsAndStartsSendTheirCommandsAndCountCredits) {
  ASSERT_TRUE(until_scene());
  ASSERT_TRUE(frames(30));  // the start-up commands are out
  // Each button of each player: its own effect, sent in the frame after the press.
  for (int p = 0; p < 3; p++) {
    for (int b = 0; b < 3; b++) {
      ASSERT_TRUE(frames(1, (ADAPTER_IN_BUTTON1 << b) << (8 * p)));
      ASSERT_TRUE(frames(1));
      EXPECT_EQ(m_->z80_ram[Z80_CMD], CMD_EFFECT) << p << " " << b;
      EXPECT_EQ(m_->z80_ram[Z80_ARG], 3 * p + b) << p << " " << b;
    }
  }
  // Coins and service coins add credits, starts take them; each a sound.
  EXPECT_EQ(ram16(D_CREDITS), 0);
  EXPECT_EQ(hud_digits(8, 27, 2), 0);
  ASSERT_TRUE(frames(1, ADAPTER_IN_START));  // no credit: nothing to take
  ASSERT_TRUE(frames(2));
  EXPECT_EQ(ram16(D_CREDITS), 0);
  EXPECT_NE(m_->z80_ram[Z80_ARG], EFFECT_START);
  for (uint32_t coin : {ADAPTER_IN_COIN1, ADAPTER_IN_COIN2, ADAPTER_IN_COIN3, ADAPTER_IN_SERVICE1,
                        ADAPTER_IN_SERVICE2}) {
    ASSERT_TRUE(frames(5, coin));  // a coin is a pulse of five frames
    ASSERT_TRUE(frames(1));
    EXPECT_EQ(m_->z80_ram[Z80_ARG], EFFECT_COIN);
  }
  EXPECT_EQ(ram16(D_CREDITS), 5);
  EXPECT_EQ(hud_digits(8, 27, 2), 5);
  ASSERT_TRUE(frames(3, ADAPTER_IN_START << 16));  // player 3's start
  ASSERT_TRUE(frames(2));
  EXPECT_EQ(ram16(D_CREDITS), 4);
  EXPECT_EQ(hud_digits(8, 27, 2), 4);
  EXPECT_EQ(m_->z80_ram[Z80_ARG], EFFECT_START);
}

TEST_F(Cartridge, PanelShowsEveryControlWhileHeld) {
  ASSERT_TRUE(until_scene());
  struct shown {
    uint32_t input;
    int col, row;
  };
  const shown rows[] = {
      {ADAPTER_IN_UP, 4, 26},
      {ADAPTER_IN_START, 11, 26},
      {ADAPTER_IN_BUTTON2 << 8, 24, 26},
      {ADAPTER_IN_RIGHT << 16, 37, 26},
      {ADAPTER_IN_SERVICE1, 24, 27},
      {ADAPTER_IN_SERVICE2, 33, 27},
      {ADAPTER_IN_TEST, 42, 27},
      {ADAPTER_IN_COIN3, 20, 27},
  };
  for (const shown& r : rows) {
    ASSERT_TRUE(frames(2, r.input));
    EXPECT_EQ(hud_attr(r.col, r.row), HUD_LIT) << std::hex << r.input;
    ASSERT_TRUE(frames(2));
    EXPECT_EQ(hud_attr(r.col, r.row), HUD_DIM) << std::hex << r.input;
  }
  // The test switch and one service coin held are shown, and stop nothing.
  ASSERT_TRUE(frames(120, ADAPTER_IN_TEST | ADAPTER_IN_SERVICE2));
  EXPECT_EQ(hud_attr(42, 27), HUD_LIT);
  EXPECT_EQ(hud_attr(33, 27), HUD_LIT);
  EXPECT_EQ(hud_attr(24, 27), HUD_DIM);
  EXPECT_EQ(hud_code(42, 27), GRAPHICS_FONT_TILE + 'T');
}

// The EEPROM keeps the count of starts: every reset adds one, and an image put back before a
// reset (as the frontend does with its EEPROM file) counts on from what it held.
TEST_F(Cartridge, EepromCountsTheStarts) {
  ASSERT_TRUE(until_scene());
  const uint32_t first = result(R_BOOTS);
  ASSERT_GE(first, 1u);
  ASSERT_TRUE(frames(2));
  EXPECT_EQ(hud_digits(41, 0, 5), static_cast<int>(first));
  uint8_t image[128];
  ASSERT_EQ(adapter_nvram_get(image, sizeof image), 128u);
  EXPECT_EQ(image[0], 0x5A);
  EXPECT_EQ(image[1] << 8 | image[2], static_cast<int>(first));
  EXPECT_EQ(image[3], image[1] ^ image[2] ^ 0xA5);

  adapter_reset();
  ASSERT_TRUE(until_scene());
  EXPECT_EQ(result(R_BOOTS), first + 1);
  EXPECT_EQ(adapter_nvram_dirty(), 1);

  ASSERT_EQ(adapter_nvram_set(image, sizeof image), 1);
  adapter_reset();
  ASSERT_TRUE(until_scene());
  EXPECT_EQ(result(R_BOOTS), first + 1);
  ASSERT_TRUE(frames(2));
  EXPECT_EQ(hud_digits(41, 0, 5), static_cast<int>(first + 1));

  // An image that does not hold a count (the set's default one) counts from zero.
  for (uint8_t& b : image) b = 0xFF;
  ASSERT_EQ(adapter_nvram_set(image, sizeof image), 1);
  adapter_reset();
  ASSERT_TRUE(until_scene());
  EXPECT_EQ(result(R_BOOTS), 1u);
}

// Over the first ten seconds: layers 0 and 2 scroll, layer 1's water rows ripple while its
// hills' rows scroll as one, the orbs and rings zoom and pass in front of and behind the pillars,
// the cloud's shadow moves, and the landscape fades to dusk and back once.
TEST_F(Cartridge, SceneMoves) {
  ASSERT_TRUE(until_scene());
  const video_state& v = m_->video;
  const uint16_t sky = v.tessel_regs[20], pillars = v.tessel_regs[22];
  int near = 0, far = 0, zoom_min = 1024, zoom_max = 0;
  uint32_t darkest = 0xFFFFFF, brightest = 0;
  bool rippled = false;
  const uint16_t shadow_x = sprite(3)[3];
  for (int f = 0; f < 600; f++) {
    ASSERT_TRUE(frames(1));
    for (int s = 4; s < 12; s++) {
      const int priority = (sprite(s)[6] >> 5) & 7;
      near += priority == 2;
      far += priority == 4;
      zoom_min = std::min<int>(zoom_min, sprite(s)[4]);
      zoom_max = std::max<int>(zoom_max, sprite(s)[4]);
    }
    const uint32_t sky_top = uint32_t(v.palette[2] & 0xFF) << 16 | v.palette[3];  // colour 1
    darkest = std::min(darkest, sky_top);
    brightest = std::max(brightest, sky_top);
    // Layer 1's line-scroll entries (page 15, words 1024 on): rows of hills alike, rows of
    // water not.
    const uint16_t* entries = &v.vram[15 * 4096 + 1024];
    EXPECT_EQ(entries[2 * 10 + 1], entries[2 * 100 + 1]);
    for (int y = 153; y < 224; y++) rippled |= entries[2 * y + 1] != entries[2 * 152 + 1];
  }
  EXPECT_NE(v.tessel_regs[20], sky);
  EXPECT_NE(v.tessel_regs[22], pillars);
  EXPECT_TRUE(rippled);
  EXPECT_GT(near, 0);
  EXPECT_GT(far, 0);
  EXPECT_LE(zoom_min, 40);
  EXPECT_GE(zoom_max, 88);
  EXPECT_NE(sprite(3)[3], shadow_x);
  EXPECT_EQ(sprite(3)[6] & 0x0C00, 0x0400);  // the shadow code that shades wherever it has a pen
  EXPECT_LT(darkest, brightest);
  EXPECT_EQ(v.palette[2] & 0xFF, brightest >> 16);  // back to full brightness
}

// Pictures to look at (with GORLUND_VIDEO_PNG set): two seconds in, with player 2 holding up,
// a button and start and the test switch held; and at the darkest of the first dusk.
TEST_F(Cartridge, DemoPictures) {
  ASSERT_TRUE(until_scene());
  ASSERT_TRUE(
      frames(120, (ADAPTER_IN_UP | ADAPTER_IN_BUTTON3 | ADAPTER_IN_START) << 8 | ADAPTER_IN_TEST));
  picture().save_png("testset_demo");
  ASSERT_TRUE(frames(420));
  picture().save_png("testset_demo_dusk");
}

TEST_F(Cartridge, BothStartsHeldAtPowerOnChooseTheStressScene) {
  const uint32_t starts = ADAPTER_IN_START | ADAPTER_IN_START << 8;
  ASSERT_TRUE(until_scene(starts));
  ASSERT_TRUE(frames(20));
  ASSERT_EQ(result(R_SCENE), SCENE_STRESS);
  EXPECT_GT(result(R_SCENE_FRAMES), 10u);
  EXPECT_EQ(result(R_QUEUE_SENT), 1u);  // the sound program's every-channel command
  const video_state& v = m_->video;
  for (int s = 0; s < 256; s++) ASSERT_TRUE(v.sprite_ram[8 * s] & 0x8000) << "sprite " << s;
  EXPECT_EQ(v.tessel_regs[5], 0);       // every layer line by line
  EXPECT_EQ(v.priorel_regs[33], 0x79);  // every layer blended
  EXPECT_EQ(v.priorel_regs[45], 0x1F);
  EXPECT_EQ(m_->sonette[0].registers[0x22C], 0xFF);  // every channel playing
  EXPECT_EQ(m_->sonette[1].registers[0x22C], 0xFF);
  // The scene moves.
  const scene before = picture();
  ASSERT_TRUE(frames(1));
  const scene after = picture();
  before.save_png("testset_stress");
  EXPECT_NE(before.picture, after.picture);
}

}  // namespace
