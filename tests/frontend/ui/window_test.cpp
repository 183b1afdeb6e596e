// The window composition: backgrounds and borders, the panel, banners and the notification.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "frontend/loop.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/ui/ui_fixture.h"

namespace {

class WindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_app.clock = [] { return now; };
    now = 1000;
  }

  // A game texture of one opaque colour 0xRRGGBB.
  void game_picture(std::uint32_t rgb) {
    const adapter& d = g_app.desc_copy;
    g_app.game_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, d.width, d.height);
    ASSERT_NE(g_app.game_texture, nullptr);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(d.width) * d.height,
                                      0xff000000u | rgb);
    SDL_UpdateTexture(g_app.game_texture, nullptr, pixels.data(), d.width * 4);
  }

  void TearDown() override {
    if (g_app.game_texture) SDL_DestroyTexture(g_app.game_texture);
    g_app.game_texture = nullptr;
    UiTest::TearDown();
  }

  static void menu(std::initializer_list<int> stack) {
    g_app.menu_open = stack.size() > 0;
    g_app.screens.depth = 0;
    for (int id : stack) g_app.screens.screens[g_app.screens.depth++] = id;
  }

  static std::uint64_t now;
};

std::uint64_t WindowTest::now = 0;

int channel(std::uint32_t rgb, int shift) { return static_cast<int>(rgb >> shift & 0xff); }

// Two colours 0xRRGGBB within a few steps of each other in every channel.
bool near_rgb(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(channel(a, shift) - channel(b, shift)) > 6) return false;
  return true;
}

}  // namespace

TEST_F(WindowTest, BackgroundFollowsTheGameAndTheTopScreen) {
  enum look { WALLPAPER, GAME_UNDER_PANEL, BLACK };
  struct row {
    int running;
    std::initializer_list<int> stack;
    look want;
    std::uint32_t dim;  // an overlay on top darkens the whole window by this alpha of black
  } rows[] = {
      {1, {FE_SCREEN_PAUSED}, GAME_UNDER_PANEL, 0},
      {1, {FE_SCREEN_PAUSED, FE_SCREEN_SAVE_STATE}, GAME_UNDER_PANEL, 0},
      {1, {FE_SCREEN_LOAD_STATE}, GAME_UNDER_PANEL, 0},
      {1, {FE_SCREEN_PAUSED, FE_SCREEN_CONFIRM}, GAME_UNDER_PANEL, 0xa0},
      {1, {FE_SCREEN_PAUSED, FE_SCREEN_MESSAGE}, GAME_UNDER_PANEL, 0xaa},
      {1, {FE_SCREEN_PAUSED, FE_SCREEN_DISPLAY}, WALLPAPER, 0},
      {1, {FE_SCREEN_PAUSED, FE_SCREEN_CONTROLS, FE_SCREEN_KEY_CAPTURE}, WALLPAPER, 0xaa},
      {1, {FE_SCREEN_MAIN_MENU}, WALLPAPER, 0},
      {0, {FE_SCREEN_PAUSED}, WALLPAPER, 0},
      {0, {}, BLACK, 0},
  };
  game_picture(0xffffff);
  g_app.settings.border = 0;
  // Points no page draws on: the left and right margins, and low in the picture's middle.
  auto probes = [this] {
    return std::vector<std::uint32_t>{pixel(10, 100), pixel(1275, 100), pixel(700, 640)};
  };
  for (const row& r : rows) {
    int i = static_cast<int>(&r - rows);
    g_app.running = r.running;
    menu(r.stack);
    fe_draw_window();
    std::vector<std::uint32_t> seen = probes();
    if (r.dim) {
      // The overlay darkens evenly the background the screen beneath has alone, which is then
      // judged as the row's.
      std::vector<std::uint32_t> dark = seen;
      g_app.screens.depth -= 1;
      fe_draw_window();
      seen = probes();
      for (std::size_t p = 0; p < seen.size(); ++p) {
        for (int shift : {0, 8, 16}) {
          EXPECT_NEAR(channel(dark[p], shift),
                      channel(seen[p], shift) * static_cast<int>(255 - r.dim) / 255, 1)
              << "row " << i << " probe " << p;
        }
      }
    }
    std::uint32_t left = seen[0], right = seen[1], centre = seen[2];
    switch (r.want) {
      case WALLPAPER:
        // Band 8 of 64 from 0xff211714 to 0xff0c0807.
        EXPECT_EQ(right, 0x13161fu) << "row " << i;
        EXPECT_EQ(left, right) << "row " << i;
        break;
      case GAME_UNDER_PANEL:
        EXPECT_EQ(right, 0u) << "row " << i;  // the black border
        EXPECT_NE(left, 0u) << "row " << i;   // the panel
        EXPECT_LT(channel(left, 0), 0x20) << "row " << i;
        EXPECT_LT(channel(centre, 16), 0xff) << "row " << i;  // the picture, dimmed
        EXPECT_GT(channel(centre, 16), 0x08) << "row " << i;
        break;
      case BLACK: EXPECT_EQ(left | right | centre, 0u) << "row " << i; break;
    }
  }
  EXPECT_EQ(g_app.glow_texture, nullptr);
}

TEST_F(WindowTest, GradientBorderLines) {
  output(1000, 700);
  g_app.running = 1;
  g_app.settings.border = 1;
  g_app.settings.accent = 5;  // silver: the lines lift every channel
  fe_draw_window();
  for (int y = 50; y < 700; y += 50) {
    int lift = channel(pixel(10, y), 8) - channel(pixel(10, y - 1), 8);
    if (y % 100 == 0)
      EXPECT_GE(lift, 5) << "line at " << y;
    else
      EXPECT_LE(lift, 1) << "no line at " << y;
  }
  EXPECT_EQ(pixel(10, 0), 0x12151eu);  // the gradient's top colour
}

TEST_F(WindowTest, AmbientGlowIsThePictureDarkened) {
  game_picture(0xff8040);
  g_app.running = 1;
  g_app.settings.border = 2;
  fe_draw_window();
  ASSERT_NE(g_app.glow_texture, nullptr);
  std::uint32_t p = pixel(5, 5);  // beside the picture
  EXPECT_NEAR(channel(p, 16), 0xff * 70 / 255, 2);
  EXPECT_NEAR(channel(p, 8), 0x80 * 70 / 255, 2);
  EXPECT_NEAR(channel(p, 0), 0x40 * 80 / 255, 2);
  EXPECT_EQ(pixel(640, 360), 0xff8040u);  // the picture itself, undimmed without a menu

  // Behind a menu the picture is dimmed, the glow is not darkened further.
  menu({FE_SCREEN_PAUSED});
  fe_draw_window();
  fe_draw_window();
  EXPECT_EQ(pixel(1275, 5), p);
  EXPECT_NE(pixel(640, 360), 0xff8040u);
}

// Without a game the menu has its wallpaper whatever the border, and the glow is never made.
TEST_F(WindowTest, AmbientGlowWithoutAGameDrawsTheWallpaper) {
  game_picture(0xff8040);
  g_app.running = 0;
  g_app.settings.border = 2;
  menu({FE_SCREEN_PAUSED});
  fe_draw_window();
  EXPECT_EQ(pixel(1275, 100), 0x13161fu);  // band 8 of the wallpaper's 64
  EXPECT_EQ(g_app.glow_texture, nullptr);
}

TEST_F(WindowTest, BannersAndTheStatusLine) {
  struct row {
    int menu_open, paused, rewinding;
    bool status;
    std::vector<std::string> want;
  } rows[] = {
      {0, 1, 0, false, {"PAUSED"}},
      {1, 1, 0, false, {}},
      {1, 0, 1, true, {"<< REWIND"}},
      {0, 1, 1, true, {"PAUSED", "<< REWIND", "Recording"}},
  };
  // The banners among what a pass draws (an open menu draws its screen too, whose title is
  // "Paused" and whose subtitle is the status line, left-aligned).
  auto banners = [this] {
    std::vector<std::string> out;
    for (const ui_trace_entry& e : traced()) {
      std::string t = e.text;
      if (t == "PAUSED" || t == "<< REWIND" || (t == "Recording" && e.align == UI_ALIGN_RIGHT))
        out.push_back(t);
    }
    return out;
  };
  g_app.running = 1;
  for (const row& r : rows) {
    trace_on();
    std::snprintf(g_app.status_line, sizeof g_app.status_line, "%s", r.status ? "Recording" : "");
    menu(r.menu_open ? std::initializer_list<int>{FE_SCREEN_PAUSED} : std::initializer_list<int>{});
    g_app.paused = r.paused;
    g_app.rewind_ring.rewinding = r.rewinding;
    fe_draw_window();
    EXPECT_EQ(banners(), r.want) << (&r - rows);
  }
  std::vector<ui_trace_entry> t = traced();
  ASSERT_EQ(t.size(), 3u);
  int u = g_app.ui_unit;
  EXPECT_EQ(std::vector<int>({t[0].x, t[0].y, t[0].size, t[0].align}),
            std::vector<int>({640, 30 * u / 100, 40 * u / 100, 1}));
  EXPECT_EQ(t[0].colour, 0xe6ffffffu);
  EXPECT_EQ(t[1].colour, ui_accent());
  EXPECT_EQ(std::vector<int>({t[2].x, t[2].y, t[2].align}),
            std::vector<int>({1280 - 24 * u / 100, 720 - 40 * u / 100, 2}));
}

TEST_F(WindowTest, NotificationUntilItExpires) {
  ASSERT_TRUE(ui_font_create(renderer));
  g_app.perf_freq = 1000;
  std::snprintf(g_app.toast.text, sizeof g_app.toast.text, "Slot 3");
  g_app.toast.expires = 3000;
  struct row {
    std::uint64_t at;
    bool shown;
  } rows[] = {{1000, true}, {3000, true}, {3001, false}};
  int u = g_app.ui_unit;
  for (const row& r : rows) {
    now = r.at;
    trace_on();
    clear(0);
    fe_draw_window();
    EXPECT_EQ(texts(), r.shown ? std::vector<std::string>{"Slot 3"} : std::vector<std::string>{})
        << r.at;
    int bottom = 720 - 40 * u / 100;
    EXPECT_EQ(pixel(640, bottom - 1) != 0, r.shown) << "the accent line at " << r.at;
    EXPECT_EQ(pixel(640, bottom), 0u);
  }
  EXPECT_STREQ(g_app.toast.text, "Slot 3");  // the text stays after it expires

  // A notice as long as one can be (a long path) is drawn smaller to keep within the window,
  // its box included; a short one keeps its size.
  struct size_case {
    int w, h;
    std::string text;
    bool smaller;
  };
  const size_case sizes[] = {
      {1280, 720, "Slot 3", false},
      {1280, 720, "Cannot open /media/someone/" + std::string(140, 'W'), true},
      {480, 270,
       "Save failed: cannot write "
       "/home/someone/.local/share/Quorvane/Gorlund/states/gorlundz-9EF2A9E0/slot01.fest",
       true},
  };
  for (const size_case& c : sizes) {
    SCOPED_TRACE(c.text);
    output(c.w, c.h);
    std::snprintf(g_app.toast.text, sizeof g_app.toast.text, "%s", c.text.c_str());
    g_app.toast.expires = now + 1;
    trace_on();
    clear(0);
    fe_draw_window();
    std::vector<ui_trace_entry> t = traced();
    ASSERT_EQ(t.size(), 1u);
    int unit = g_app.ui_unit;
    EXPECT_EQ(t[0].size < 22 * unit / 100, c.smaller) << t[0].size;
    EXPECT_LE(ui_text_width(t[0].text, t[0].size) + 40 * unit / 100, c.w - 40 * unit / 100);
    EXPECT_GT(t[0].size, 0);
  }
}

// The dialogs' boxes, probed at their edges at a large and at the smallest window: centred,
// their own heights, and never wider than the window less a margin on each side.
TEST_F(WindowTest, DialogBoxesAtTwoWindowSizes) {
  struct box_case {
    int screen;
    int width, height;  // in percent of the unit, as designed
    int y_from_centre;  // the box's top relative to the window's middle, percent of the unit
    std::uint32_t rgb;
  } boxes[] = {
      {FE_SCREEN_CONFIRM, 760, 250, -125, 0x181b26},
      {FE_SCREEN_MESSAGE, 900, 380, -190, 0x181b26},
      {FE_SCREEN_KEY_CAPTURE, 720, 220, -110, 0x181b26},
  };
  std::snprintf(g_app.confirm.question, sizeof g_app.confirm.question, "Sure?");
  std::snprintf(g_app.message.title, sizeof g_app.message.title, "Title");
  for (auto size : {std::pair{1280, 720}, std::pair{320, 240}}) {
    output(size.first, size.second);
    int W = size.first, H = size.second, u = ui_unit_for(W, H);
    for (const box_case& b : boxes) {
      SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H) + " screen " +
                   std::to_string(b.screen));
      menu({FE_SCREEN_CONTROLS, b.screen});
      clear(0);
      fe_draw_window();
      int bw = std::min(b.width * u / 100, W - 2 * (16 * u / 100)), bh = b.height * u / 100;
      int x = (W - bw) / 2, y = H / 2 + b.y_from_centre * u / 100;
      if (b.screen != FE_SCREEN_KEY_CAPTURE) y = (H - bh) / 2;
      int mid_y = y + bh * 3 / 4, mid_x = x + bw / 2;
      EXPECT_GE(x, 0);
      EXPECT_TRUE(near_rgb(pixel(x + 1, mid_y), b.rgb)) << "left edge";
      EXPECT_FALSE(near_rgb(pixel(x - 1, mid_y), b.rgb)) << "left of the box";
      EXPECT_TRUE(near_rgb(pixel(x + bw - 1, mid_y), b.rgb)) << "right edge";
      EXPECT_FALSE(near_rgb(pixel(x + bw, mid_y), b.rgb)) << "right of the box";
      EXPECT_TRUE(near_rgb(pixel(x + bw / 8, y + bh - 1), b.rgb)) << "bottom edge";
      EXPECT_FALSE(near_rgb(pixel(x + bw / 8, y + bh), b.rgb)) << "below the box";
      EXPECT_FALSE(near_rgb(pixel(mid_x, y - 1), b.rgb)) << "above the box";
    }
  }
}

// The notification's box: its top one line and a margin above the accent line at its bottom.
TEST_F(WindowTest, NotificationBoxAtTwoWindowSizes) {
  ASSERT_TRUE(ui_font_create(renderer));
  g_app.perf_freq = 1000;
  for (auto size : {std::pair{1280, 720}, std::pair{320, 240}}) {
    SCOPED_TRACE(size.first);
    output(size.first, size.second);
    std::snprintf(g_app.toast.text, sizeof g_app.toast.text, "Slot 3");
    g_app.toast.expires = now + 1;
    clear(0);
    fe_draw_window();
    int W = size.first, H = size.second, u = ui_unit_for(W, H);
    int t = 22 * u / 100, bw = ui_text_width("Slot 3", t) + 40 * u / 100;
    int bh = ui_line_height(t) + 18 * u / 100, bottom = H - 40 * u / 100, top = bottom - bh;
    int x = (W - bw) / 2 + 10 * u / 100 + 1;  // past the rounded corner
    EXPECT_TRUE(near_rgb(pixel(x, top), 0x0e1017)) << "the box's top row";
    EXPECT_EQ(pixel(x, top - 1), 0u) << "above the box";
    EXPECT_EQ(pixel((W - bw) / 2 - 1, top + bh / 2), 0u) << "left of the box";
  }
}

// Right of the 55% panel the footer's key legend lies over the dimmed game: it has a dark backing
// of its own, so it reads as well as over the panel.
TEST_F(WindowTest, LegendOverTheGameHasItsOwnBacking) {
  game_picture(0xffffff);
  g_app.settings.border = 0;
  g_app.running = 1;
  for (int screen : {FE_SCREEN_PAUSED, FE_SCREEN_SAVE_STATE, FE_SCREEN_LOAD_STATE}) {
    SCOPED_TRACE(screen);
    menu({screen});
    clear(0);
    fe_draw_window();
    int u = g_app.ui_unit, size = 18 * u / 100;
    int right = 1280 - 40 * u / 100, ly = 720 - 52 * u / 100;
    int left =
        right - ui_text_width("Enter/A  Select     Esc/B  Back     Left/Right  Change", size);
    ASSERT_GT(left, 1280 * 55 / 100);
    // Just left of the legend's first letter, and below the game's dimmed white there.
    std::uint32_t behind = pixel(left - 2, ly + ui_line_height(size) / 2);
    EXPECT_LT(channel(behind, 0), 0x28) << std::hex << behind;
    EXPECT_LT(channel(behind, 16), 0x28) << std::hex << behind;
    EXPECT_GT(channel(pixel(left - 2, ly - 30 * u / 100), 16), 0x50) << "the dimmed game above";
  }
}

// The held game behind a menu is drawn from a texture made once; a new picture or another
// border shows at once all the same.
TEST_F(WindowTest, HeldGameBehindTheMenuFollowsItsChanges) {
  game_picture(0xffffff);
  g_app.settings.border = 0;
  g_app.running = 1;
  menu({FE_SCREEN_PAUSED});
  fe_draw_window();
  ASSERT_NE(g_app.backdrop_texture, nullptr);
  std::uint32_t dimmed_white = pixel(1000, 300);
  EXPECT_GT(channel(dimmed_white, 0), 0x40);
  EXPECT_EQ(pixel(1275, 300), 0u) << "the black border";

  // A new picture uploaded while the menu is open (a state loaded, a rewind step).
  const adapter& d = g_app.desc_copy;
  std::vector<std::uint32_t> red(static_cast<std::size_t>(d.width) * d.height, 0xffff0000u);
  SDL_UpdateTexture(g_app.game_texture, nullptr, red.data(), d.width * 4);
  ++g_app.picture_serial;
  fe_draw_window();
  EXPECT_EQ(channel(pixel(1000, 300), 0), 0) << "blue of a red picture";
  EXPECT_GT(channel(pixel(1000, 300), 16), 0x40);

  // Another border.
  g_app.settings.border = 1;
  fe_draw_window();
  EXPECT_NE(pixel(1275, 300), 0u) << "the gradient wallpaper";
}
