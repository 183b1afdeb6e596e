// The painting order of layers and sprite passes, the Priorel enables and the GR_LAYERS
// filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/video/scene.h"

namespace {

constexpr int kOffset[4] = {-1, 1, 3, 4};
constexpr uint32_t BACKGROUND = 0x000001;

// Four solid layers, each on its own page and in its own colour code (layer L: colour
// code 4 + L, pen 1, colour index 16 x (4 + L) + 1), all aligned with the picture.
scene layer_scene() {
  scene s;
  s.background(BACKGROUND);
  s.reg(3, 0x80);
  s.reg(5, 0x55);
  for (int l = 0; l < 4; l++) {
    s.layout(l, l, 0, 1, 1);
    s.fill_page(l, static_cast<uint16_t>((4 + l) << 4), 5);
    s.reg(20 + l, static_cast<uint16_t>(-40 + kOffset[l]));
    s.reg(16 + l, static_cast<uint16_t>(-16));
  }
  return s;
}

int top_layer(const scene& s, int x = 300, int y = 200) {
  if (s.at(x, y) == BACKGROUND) return -1;
  return (s.index_at(x, y) >> 4) - 4;
}

// Sets or clears GR_LAYERS for one scope.
struct layers_filter {
  explicit layers_filter(std::optional<std::string> value) {
    if (value)
      ::setenv("GR_LAYERS", value->c_str(), 1);
    else
      ::unsetenv("GR_LAYERS");
  }
  ~layers_filter() { ::unsetenv("GR_LAYERS"); }
};

TEST(PriorityOrder, LayersByPriorityByteThenLayerNumber) {
  scene s = layer_scene();
  s.prl(7, 0x30);
  s.prl(10, 0x10);
  s.prl(13, 0x30);
  s.prl(14, 0x20);
  // Painting order 2, 0, 3, 1: peel the front layer off one at a time.
  const int front[4] = {1, 3, 0, 2};
  uint8_t enables = 0x1F;
  for (int i = 0; i < 4; i++) {
    s.prl(45, enables);
    s.render();
    EXPECT_EQ(top_layer(s), front[i]) << i;
    enables = static_cast<uint8_t>(enables & ~(1u << front[i]));
  }
  s.prl(45, enables);  // sprites only, and there are none
  s.render();
  EXPECT_EQ(top_layer(s), -1);
}

TEST(PriorityOrder, GrLayersFiltersLayers) {
  struct Case {
    std::optional<std::string> value;
    int front;
  };
  const Case cases[] = {{std::nullopt, 0}, {"13", 1}, {"3", 3}, {"", -1}, {"x2y", 2}, {"0123", 0}};
  for (const Case& c : cases) {
    layers_filter filter(c.value);
    scene s = layer_scene();
    for (int l = 0; l < 4; l++)
      s.prl(l == 0 ? 7 : l == 1 ? 10 : l == 2 ? 13 : 14, static_cast<uint8_t>(l));
    s.render();
    EXPECT_EQ(top_layer(s), c.front) << (c.value ? *c.value : "unset");
  }
  layers_filter filter(std::string("13"));
  scene s = layer_scene();
  s.prl(45, 0x1D);  // layer 1 disabled: the filter cannot bring it back
  s.render();
  EXPECT_EQ(top_layer(s), 3);
}

TEST(PriorityOrder, SpritesAgainstLayers) {
  // A sprite with priority byte 16 (word 6 = 0x0040) and a layer with byte 16: the layer
  // covers the sprite. With the layer at 24 the sprite is in front.
  for (const uint8_t layer_byte : {16, 24, 8}) {
    scene s = layer_scene();
    s.prl(45, 0x11);
    s.prl(7, layer_byte);
    s.sprite(0, {0x8000, 0, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0042});
    s.render();
    const bool sprite_in_front = layer_byte > 16;
    EXPECT_EQ(s.index_at(300 - 8 + 2, 200 - 8 + 2), sprite_in_front ? 32 + 1 : 16 * 4 + 1)
        << int{layer_byte};
  }
  scene s = layer_scene();
  s.prl(45, 0x10);  // sprites alone over the background
  s.sprite(0, {0x8000, 0, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0002});
  s.render();
  EXPECT_EQ(s.index_at(294, 194), 33);
  EXPECT_EQ(s.at(0, 0), BACKGROUND);
  s.sprite(0,
           {0x7FFF, 0, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0002});  // not active
  s.render();
  EXPECT_EQ(s.at(294, 194), BACKGROUND);
}

TEST(PriorityOrder, EqualSpritesPutTheLowerNumberInFront) {
  scene s = layer_scene();
  s.prl(45, 0x10);
  s.sprite(5, {0x8000, 0x0000, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0002});
  s.sprite(9, {0x8000, 0x0001, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0002});
  s.render();
  EXPECT_EQ(s.index_at(294, 194), 33);  // sprite 5: column 0
}

TEST(PriorityOrder, ShadowPassesDependOnTheGroups) {
  struct Case {
    uint16_t w6;
    uint8_t byte5;
    uint16_t group_delta[3];
    bool normal, pen15_drawn, shaded;
  };
  const Case cases[] = {
      {0x0400, 0x00, {0, 0, 0}, false, false, false},      // code 1, group 0 inactive: nothing
      {0x0400, 0x00, {7, 0x1F9, 0}, false, false, false},  // deltas within -7..7 still inactive
      {0x0400, 0x00, {8, 0, 0}, false, false, true},       // code 1: shadow of every pen
      {0x0400, 0x20, {0, 0, 0}, true, false, false},     // byte 5 bit 5: code 1 is group 0's code 2
      {0x0800, 0x00, {0, 0, 0}, true, false, false},     // code 2, group 1 inactive: no pen 15
      {0x0800, 0x00, {0, 0x1F8, 0}, true, false, true},  // code 2, group 1 active
      {0x0B00, 0x00, {0, 0x1F8, 0}, true, false, false},  // blended: never a shadow pass
      {0x0300, 0x00, {0, 0, 0}, true, true, false},       // blended, code 0: pen 15 drawn
      {0x0000, 0x00, {0, 0, 0}, true, true, false},
  };
  for (const Case& c : cases) {
    scene s = layer_scene();
    s.prl(45, 0x10);
    s.v->sprigg_regs[5] = c.byte5;
    for (int g = 0; g < 3; g++)
      s.blnd(static_cast<unsigned>(2 + 3 * (c.w6 == 0x0400 || c.byte5 ? 0 : 1) + g),
             c.group_delta[g]);
    s.blnd(14, 0x0000);  // blended sprites drawn opaque (level 255)
    s.sprite(0, {0x8000, 0x0040, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64,
                 static_cast<uint16_t>(0x0002 | c.w6)});
    s.render();
    const bool pen1_drawn = s.index_at(294, 194) == 33;  // top-left quarter, pen 1
    const uint32_t patch = s.at(292 + 3, 192 + 11);      // pen 15 patch
    EXPECT_EQ(pen1_drawn, c.normal) << std::hex << c.w6;
    EXPECT_EQ(patch == scene_colour(47), c.pen15_drawn) << std::hex << c.w6;
    EXPECT_EQ(patch != BACKGROUND && patch != scene_colour(47), c.shaded) << std::hex << c.w6;
  }
}

TEST(PriorityOrder, ShadowPassesAgainstLayers) {
  // A shadow pass nearer than a layer shades the layer; one behind it shades what the layer
  // then covers.
  for (const uint8_t shadow_byte : {0x08, 0x20}) {
    scene s = layer_scene();
    s.prl(45, 0x11);
    s.prl(7, 0x10);
    s.prl(37, shadow_byte);
    s.blnd(2, 0x1C0);  // group 0: red -64
    s.sprite(0, {0x8000, 0, (1001 - 216) & 0x3FF, (340 - 962) & 0x3FF, 64, 64, 0x0402});
    s.render();
    const uint32_t layer_colour = scene_colour(16 * 4 + 1);
    uint32_t shaded = layer_colour;
    if (shadow_byte < 0x10) {
      const uint32_t r5 = (layer_colour >> 19) & 31;
      const int r = std::max(static_cast<int>((r5 << 3) | (r5 >> 2)) - 64, 0);
      const uint32_t g5 = (layer_colour >> 11) & 31, b5 = (layer_colour >> 3) & 31;
      shaded =
          static_cast<uint32_t>(r) << 16 | ((g5 << 3) | (g5 >> 2)) << 8 | ((b5 << 3) | (b5 >> 2));
    }
    EXPECT_EQ(s.at(294, 194), shaded) << int{shadow_byte};
    EXPECT_EQ(s.at(0, 0), layer_colour);
  }
}

}  // namespace
