// The on-screen gadgets on the software renderer: the six spots, sizes and offsets, readouts that
// have nothing to show, the input display's rows and boxes, and adapters with more readouts than
// configurations.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/ui/gadgets.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/ui_fixture.h"

namespace {

class GadgetsDraw : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_app.fps_value = 59.2;
    g_app.frame_ms = 1.5;
  }
  // The one traced text of the pass, or null.
  const ui_trace_entry* text(const std::string& t) {
    for (const ui_trace_entry& e : drawn)
      if (e.kind == ui_trace_entry::TEXT && t == e.text) return &e;
    return nullptr;
  }
  void draw() {
    trace_on();
    ui_draw_gadgets();
    drawn = traced();
  }
  std::vector<ui_trace_entry> drawn;
};

constexpr std::uint32_t LIT = 0x409cff, UNLIT = 0x323642;  // the accent (Azure) and an idle box

}  // namespace

// At 1280 x 720 the unit is 94: margin 15, sizes 18, 24 and 34 percent give text sizes 16, 22, 31.
TEST_F(GadgetsDraw, SpotsSizesAndOffsets) {
  const int W = 1280, H = 720;
  struct place_case {
    const char* name;
    fe_gadget_config config;
    int text_size;
    std::function<int(int w)> x;
    std::function<int(int h)> y;
  };
  const place_case cases[] = {
      {"medium top right",
       {1, 1, 1, 0, 0},
       22,
       [&](int w) { return W - w - 15; },
       [](int) { return 15; }},
      {"position 7 as top right",
       {1, 7, 1, 0, 0},
       22,
       [&](int w) { return W - w - 15; },
       [](int) { return 15; }},
      {"small top left", {1, 0, 0, 0, 0}, 16, [](int) { return 15; }, [](int) { return 15; }},
      {"large bottom left",
       {1, 2, 2, 0, 0},
       31,
       [](int) { return 15; },
       [&](int h) { return H - h - 15; }},
      {"size 9 as large",
       {1, 3, 9, 0, 0},
       31,
       [&](int w) { return W - w - 15; },
       [&](int h) { return H - h - 15; }},
      {"size -1 as large",
       {1, 4, -1, 0, 0},
       31,
       [&](int w) { return (W - w) / 2; },
       [](int) { return 15; }},
      {"bottom centre",
       {1, 5, 1, 0, 0},
       22,
       [&](int w) { return (W - w) / 2; },
       [&](int h) { return H - h - 15; }},
      {"a negative position at the corner",
       {1, -1, 1, 0, 0},
       22,
       [](int) { return 0; },
       [](int) { return 0; }},
      {"position -6 as top left (remainder 0)",
       {1, -6, 1, 0, 0},
       22,
       [](int) { return 15; },
       [](int) { return 15; }},
      {"nudged out of the window",
       {1, 0, 1, -400, 300},
       22,
       [](int) { return 15 - 376; },
       [](int) { return 15 + 282; }},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.name);
    g_app.settings.gadgets[0] = c.config;
    draw();
    const ui_trace_entry* e = text("59.2 fps");
    ASSERT_NE(e, nullptr);
    int S = (c.text_size == 16 ? 18 : c.text_size == 22 ? 24 : 34) * 94;
    int w = ui_text_width("59.2 fps", c.text_size) + c.text_size;
    int h = ui_line_height(c.text_size) + S / 200;
    EXPECT_EQ(e->size, c.text_size);
    EXPECT_EQ(e->x - S / 200, c.x(w));
    EXPECT_EQ(e->y - S / 400, c.y(h));
  }

  // Offsets as large as settings.ini may hold move the panel far away, without overflowing.
  g_app.settings.gadgets[0] = {1, 0, 1, INT_MAX, INT_MIN};
  draw();
  ASSERT_NE(text("59.2 fps"), nullptr);
  EXPECT_GT(text("59.2 fps")->x, W);
  EXPECT_LT(text("59.2 fps")->y, 0);
}

// The panel itself: a medium FPS gadget at the top right ends 15 pixels from both edges.
TEST_F(GadgetsDraw, PanelSitsInsideTheMargin) {
  clear(0xffffff);
  g_app.settings.gadgets[0] = {1, 1, 1, 0, 0};
  draw();
  int w = ui_text_width("59.2 fps", 22) + 22, mid_y = 15 + (ui_line_height(22) + 11) / 2;
  EXPECT_NE(pixel(1280 - 16, mid_y), 0xffffffu);
  EXPECT_EQ(pixel(1280 - 15, mid_y), 0xffffffu);
  EXPECT_NE(pixel(1280 - w / 2, 15), 0xffffffu);
  EXPECT_EQ(pixel(1280 - w / 2, 14), 0xffffffu);
  EXPECT_NE(pixel(1280 - 15 - w, mid_y), 0xffffffu);
  EXPECT_EQ(pixel(1280 - 16 - w, mid_y), 0xffffffu);
}

// A readout with nothing to show is skipped while the others are drawn; one that fills the whole
// buffer is still shown as a terminated text.
TEST_F(GadgetsDraw, ReadoutsThatHaveNothingToShow) {
  for (int g = 0; g < 4; ++g) g_app.settings.gadgets[g] = {1, g, 1, 0, 0};
  g_app.settings.gadgets[2].enabled = 0;
  fake.loaded = 0;
  draw();
  EXPECT_NE(text("59.2 fps"), nullptr);
  EXPECT_NE(text("1.50 ms"), nullptr);
  EXPECT_EQ(drawn.size(), 2u);
  fake.loaded = 1;
  fake.counter = 42;
  draw();
  EXPECT_NE(text("SC 42"), nullptr);
  EXPECT_EQ(drawn.size(), 3u);

  static const adapter_gadget full[] = {{"full", "Full", [](char* buffer, std::size_t size) {
                                           std::memset(buffer, 'A', size);
                                           return true;
                                         }}};
  g_app.desc_copy.gadgets = full;
  draw();
  EXPECT_NE(text(std::string(95, 'A')), nullptr);
}

// One row per player; each lights the boxes of its inputs whose bits the last frame's word holds.
// Player 2 holding up and the first button lights the first and fifth boxes of row "2P"; the
// ninth input of a player (the coin) has no box.
TEST_F(GadgetsDraw, InputDisplayRowsAndBoxes) {
  static std::vector<adapter_input> inputs;
  inputs.clear();
  for (int p = 1; p <= 3; ++p) {
    for (int k = 0; k < 8; ++k)
      inputs.push_back({"in", "in", p, 1u << (8 * (p - 1) + k), -1, -1, -1, 0});
    inputs.push_back({"coin", "coin", p, 1u << (24 + p - 1), -1, -1, -1, 5});
  }
  inputs.push_back({"test", "test", 0, 1u << 29, -1, -1, -1, 0});
  adapter& d = g_app.desc_copy;
  d.inputs = inputs.data();
  d.input_count = static_cast<int>(inputs.size());
  d.player_count = 3;
  g_app.settings.gadgets[2] = {1, 0, 1, 0, 0};
  g_app.input_state.word = 1u << 8 | 1u << 12 | 1u << 25 | 1u << 29;
  draw();
  // Medium at 94: T 22, pad 7, label size 16; rows 29 apart from y 22; boxes 29 apart from x 59.
  const char* const labels[] = {"1P", "2P", "3P"};
  for (int r = 0; r < 3; ++r) {
    const ui_trace_entry* e = text(labels[r]);
    ASSERT_NE(e, nullptr) << labels[r];
    EXPECT_EQ(e->x, 22);
    EXPECT_EQ(e->y, 22 + r * 29 - 2);
    EXPECT_EQ(e->size, 16);
    for (int k = 0; k < 9; ++k) {
      std::uint32_t p = pixel(59 + k * 29 + 11, 22 + r * 29 + 8);
      SCOPED_TRACE("row " + std::to_string(r) + " box " + std::to_string(k));
      if (k == 8)
        EXPECT_TRUE(p != LIT && p != UNLIT);
      else
        EXPECT_EQ(p, r == 1 && (k == 0 || k == 4) ? LIT : UNLIT);
    }
  }
  EXPECT_EQ(text("4P"), nullptr);

  struct rows_case {
    int players;
    std::vector<std::string> labels;
  };
  const rows_case cases[] = {
      {0, {"1P", "2P"}}, {-3, {"1P", "2P"}}, {1, {"1P"}}, {7, {"1P", "2P", "3P", "4P"}}};
  for (const rows_case& c : cases) {
    d.player_count = c.players;
    draw();
    EXPECT_EQ(texts(), c.labels) << c.players;
  }
}

namespace {
int calls[10];
template <int N>
bool counted(char* buffer, std::size_t size) {
  ++calls[N];
  std::snprintf(buffer, size, "R%d", N);
  return true;
}
}  // namespace

// Only the first eight of the adapter's readouts have a configuration; the rest are never asked.
TEST_F(GadgetsDraw, OnlyEightAdapterReadouts) {
  static const adapter_gadget many[] = {
      {"g0", "0", counted<0>}, {"g1", "1", counted<1>}, {"g2", "2", counted<2>},
      {"g3", "3", counted<3>}, {"g4", "4", counted<4>}, {"g5", "5", counted<5>},
      {"g6", "6", counted<6>}, {"g7", "7", counted<7>}, {"g8", "8", counted<8>},
      {"g9", "9", counted<9>},
  };
  g_app.desc_copy.gadgets = many;
  g_app.desc_copy.gadget_count = 10;
  for (fe_gadget_config& c : g_app.settings.gadgets) c = {1, 0, 1, 0, 0};
  std::memset(calls, 0, sizeof calls);
  draw();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(calls[i], i < 8 ? 1 : 0) << i;
  EXPECT_EQ(text("R8"), nullptr);
  EXPECT_NE(text("R7"), nullptr);
}

// Gadgets that share a spot stack away from its edge in the order of the list, none over
// another: every gadget in one top spot, then in one bottom spot.
TEST_F(GadgetsDraw, GadgetsSharingASpotStack) {
  const int S = 24 * 94, T = S / 100, pad = S / 300;
  fake.loaded = 1;  // the score has a readout
  for (int spot : {0, 4, 3}) {
    SCOPED_TRACE(spot);
    for (int g = 0; g < 4; ++g) g_app.settings.gadgets[g] = {1, spot, 1, 0, 0};
    draw();
    struct panel {
      int top, bottom;
    };
    std::vector<panel> panels;  // in the order drawn, which is the list's
    for (const ui_trace_entry& e : drawn) {
      if (e.kind != ui_trace_entry::TEXT) continue;
      std::string t = e.text;
      if (t == "2P" || t == "3P") continue;
      if (t == "1P") {
        int top = e.y + S / 800 - pad, rows = ui_player_count();
        panels.push_back({top, top + rows * (T + pad) + pad});
      } else {
        int top = e.y - S / 400;
        panels.push_back({top, top + ui_line_height(T) + S / 200});
      }
    }
    ASSERT_EQ(panels.size(), 4u);
    bool bottom = spot == 3;
    // The first in the list sits at the edge, 15 pixels in.
    EXPECT_EQ(bottom ? 720 - panels[0].bottom : panels[0].top, 15);
    for (std::size_t i = 1; i < panels.size(); ++i) {
      if (bottom)
        EXPECT_LE(panels[i].bottom, panels[i - 1].top) << "gadget " << i;
      else
        EXPECT_GE(panels[i].top, panels[i - 1].bottom) << "gadget " << i;
    }
  }
  // Gadgets in spots of their own are not moved by the others.
  for (int g = 0; g < 4; ++g) g_app.settings.gadgets[g] = {1, g, 1, 0, 0};
  draw();
  const ui_trace_entry* fps = text("59.2 fps");
  ASSERT_NE(fps, nullptr);
  EXPECT_EQ(fps->y, 15 + S / 400);
}
