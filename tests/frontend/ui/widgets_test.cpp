// The menu widgets: layout, selection movement, activation, the trace, and a page whose row pushes
// or pops a screen.
#include <algorithm>
#include <cstring>

#include "frontend/screens.h"
#include "frontend/ui/style.h"
#include "tests/frontend/ui/ui_fixture.h"

namespace {

class WidgetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_app.menu_open = 1;
    fe_menu_input_consume();
  }

  // One pass of a plain page of n rows on the current screen, with the list shortened to
  // `visible` rows when given; the result of each row.
  std::vector<int> page(int n, int visible = 0, const std::vector<int>& disabled = {}) {
    std::vector<int> results;
    ui_header("Page", nullptr);
    if (visible) g_app.layout.visible_rows = visible;
    for (int i = 0; i < n; ++i) {
      bool off = std::find(disabled.begin(), disabled.end(), i) != disabled.end();
      results.push_back(
          ui_item(("Row " + std::to_string(i)).c_str(), nullptr, !off, nullptr, nullptr));
    }
    ui_footer();
    return results;
  }

  // The top of row i of the list as the last header laid it out (first visible row 0).
  int row_top(int i) const { return g_app.layout.top + i * g_app.layout.row_height; }

  static void open(std::initializer_list<int> stack) {
    fe_screen_stack& s = g_app.screens;
    s.depth = 0;
    for (int id : stack) s.screens[s.depth++] = id;
  }
};

}  // namespace

TEST_F(WidgetTest, UiUnitFollowsTheOutputSize) {
  struct row {
    int w, h, unit;
  } rows[] = {{1280, 720, 94}, {1920, 1080, 142}, {640, 480, 50}, {1280, 760, 100},
              {640, 360, 47},  {480, 270, 45},    {320, 240, 45}, {588, 1000, 45},
              {2000, 349, 45}, {589, 350, 46}};
  for (const row& r : rows) EXPECT_EQ(ui_unit_for(r.w, r.h), r.unit) << r.w << "x" << r.h;
}

TEST_F(WidgetTest, HeaderLaysOutTheList) {
  output(1280, 760);
  ui_header("Display", nullptr);
  const ui_layout& l = g_app.layout;
  EXPECT_EQ(l.x, 40);
  EXPECT_EQ(l.width, 588 - 40);  // to max(46% of the width, 520U), within the window
  EXPECT_EQ(l.row_height, 48);
  EXPECT_EQ(l.top, 146);
  EXPECT_EQ(l.bottom, 690);
  EXPECT_EQ(l.visible_rows, 11);
  EXPECT_EQ(l.screen, FE_SCREEN_MAIN_MENU);

  output(320, 120);  // rows overflow the bottom, but at least three are listed
  ui_header("Display", nullptr);
  EXPECT_EQ(g_app.layout.visible_rows, 3);
  EXPECT_EQ(g_app.layout.width, 520 * 45 / 100 - 18);  // 520U wide from x = 40U
}

TEST_F(WidgetTest, SelectionMovesWrapsAndScrolls) {
  struct row {
    const char* what;
    int selected, first;
    std::int32_t fe_menu_input::*key;  // null: the wheel
    int wheel;
    int want_selected, want_first;
    std::int32_t fe_menu_input::*held = nullptr;  // a second key in the same pass
  } rows[] = {
      // With the page key in the same pass the page move decides: no wrap-around.
      {"up with page up on row 1 stops at row 0", 1, 0, &fe_menu_input::up, 0, 0, 0,
       &fe_menu_input::page_up},
      {"down with page down on row 3 stops at the last", 3, 1, &fe_menu_input::down, 0, 4, 2,
       &fe_menu_input::page_down},
      {"down on the last row wraps to the top", 4, 2, &fe_menu_input::down, 0, 0, 0},
      {"page down on the last row stays", 4, 2, &fe_menu_input::page_down, 0, 4, 2},
      {"up on the first row wraps to the last", 0, 0, &fe_menu_input::up, 0, 4, 2},
      {"page up near the top stops at row 0", 1, 0, &fe_menu_input::page_up, 0, 0, 0},
      {"down past the visible rows scrolls", 2, 0, &fe_menu_input::down, 0, 3, 1},
      {"up above the first visible row scrolls", 2, 2, &fe_menu_input::up, 0, 1, 1},
      {"a wheel step of +3 clamps at row 0", 2, 0, nullptr, 3, 0, 0},
      {"a wheel step of -9 clamps at the last row", 2, 0, nullptr, -9, 4, 2},
  };
  for (const row& r : rows) {
    g_app.screens.selected[0] = r.selected;
    g_app.screens.first[0] = r.first;
    fe_menu_input_consume();
    if (r.key) g_app.menu_input.*r.key = 1;
    if (r.held) g_app.menu_input.*r.held = 1;
    g_app.menu_input.wheel = r.wheel;
    page(5, 3);
    EXPECT_EQ(g_app.screens.selected[0], r.want_selected) << r.what;
    EXPECT_EQ(g_app.screens.first[0], r.want_first) << r.what;
  }
}

TEST_F(WidgetTest, WhichRowsReactToAcceptClickAndChange) {
  struct row {
    const char* what;
    int selected, first;
    int accept, click, mouse_row, moved;  // mouse_row -1: outside the list
    std::vector<int> disabled;
    std::vector<int> want;  // results of rows 0-4
    int want_selected;
  } rows[] = {
      {"accept activates the selected row", 1, 0, 1, 0, -1, 0, {}, {0, 1, 0, 0, 0}, 1},
      {"a scrolled-out selected row ignores accept", 4, 0, 1, 0, -1, 0, {}, {0, 0, 0, 0, 0}, 4},
      {"a disabled row is selected but never activated", 1, 0, 1, 1, 1, 0, {1}, {0, 0, 0, 0, 0}, 1},
      {"a click on the selected row activates it", 2, 0, 0, 1, 2, 0, {}, {0, 0, 1, 0, 0}, 2},
      {"a click on another row without moving does nothing",
       0,
       0,
       0,
       1,
       2,
       0,
       {},
       {0, 0, 0, 0, 0},
       0},
      {"moving over a row selects it, and its click activates it",
       0,
       0,
       0,
       1,
       2,
       1,
       {},
       {0, 0, 1, 0, 0},
       2},
      {"moving without a click only selects", 0, 0, 0, 0, 1, 1, {}, {0, 0, 0, 0, 0}, 1},
  };
  for (const row& r : rows) {
    g_app.screens.selected[0] = r.selected;
    g_app.screens.first[0] = r.first;
    fe_menu_input_consume();
    fe_menu_input& in = g_app.menu_input;
    in.accept = r.accept;
    in.click = r.click;
    in.mouse_moved = r.moved;
    ui_header("Page", nullptr);
    if (r.mouse_row >= 0) {
      in.mouse_x = g_app.layout.x + 5;
      in.mouse_y = row_top(r.mouse_row) + 2;
    }
    EXPECT_EQ(page(5, 3, r.disabled), r.want) << r.what;
    EXPECT_EQ(g_app.screens.selected[0], r.want_selected) << r.what;
  }
}

TEST_F(WidgetTest, LeftAndRightReportTheChange) {
  struct row {
    int left, right, selected, enabled, want;
  } rows[] = {{1, 0, 1, 1, -1}, {0, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 0, 0, 1, 0}, {1, 0, 1, 0, 0}};
  for (const row& r : rows) {
    g_app.screens.selected[0] = r.selected ? 0 : 1;
    fe_menu_input_consume();
    g_app.menu_input.left = r.left;
    g_app.menu_input.right = r.right;
    ui_header("Page", nullptr);
    std::int32_t delta = 99;
    EXPECT_EQ(ui_item("Value", "On", r.enabled, &delta, nullptr), 0);
    EXPECT_EQ(delta, r.want) << r.left << r.right << r.selected << r.enabled;
  }
}

TEST_F(WidgetTest, TraceRecordsRowsAndTheTextsDrawn) {
  trace_on();
  g_app.screens.selected[0] = 0;
  std::int32_t delta;
  ui_header("Audio", "sub  title");
  ui_item("Volume", "80%", 1, &delta, "How loud.");
  ui_item("Device", "Default", 1, nullptr, nullptr);
  ui_item("Mute", "Off", 0, &delta, nullptr);
  ui_footer();
  std::vector<std::string> want = {"Fake Game",
                                   "Audio",
                                   "sub  title",
                                   "Volume",
                                   "<  80%  >",
                                   "Device",
                                   "Default",
                                   "Mute",
                                   "Off",
                                   "How loud.",
                                   "Enter/A  Select     Esc/B  Back     Left/Right  Change"};
  EXPECT_EQ(texts(), want);
  std::vector<ui_trace_entry> items;
  for (const ui_trace_entry& e : traced())
    if (e.kind == ui_trace_entry::ITEM) items.push_back(e);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[0].value, "80%");
  EXPECT_STREQ(items[0].help, "How loud.");
  EXPECT_EQ(items[0].has_delta, 1);
  EXPECT_EQ(items[1].has_delta, 0);
  EXPECT_EQ(items[2].enabled, 0);
  EXPECT_EQ(items[1].y - items[0].y, g_app.layout.row_height);
}

TEST_F(WidgetTest, ValueColoursAndHeaderFade) {
  trace_on();
  g_app.perf_freq = 1000;
  g_app.clock = [] { return std::uint64_t{1080}; };
  g_app.screens.opened = 1000;  // 80 ms ago: half-way through the fade
  g_app.screens.selected[0] = 0;
  ui_header("Audio", nullptr);
  ui_item("A", "1", 1, nullptr, nullptr);
  ui_item("B", "2", 1, nullptr, nullptr);
  ui_item("C", "3", 0, nullptr, nullptr);
  std::vector<ui_trace_entry> t = traced();
  ASSERT_GE(t.size(), 11u);
  const std::uint32_t half = 127u << 24;  // the fade's alpha, (int)(0.5 x 255)
  EXPECT_EQ(t[0].colour, ui_style.header_game_title | half);
  EXPECT_EQ(t[1].colour, ui_style.header_title | half);
  EXPECT_EQ(t[3].colour, ui_style.label_selected);
  EXPECT_EQ(t[4].colour, ui_accent());  // selected value
  EXPECT_EQ(t[6].colour, ui_style.label_enabled);
  EXPECT_EQ(t[7].colour, ui_style.value_enabled);
  EXPECT_EQ(t[9].colour, ui_style.label_disabled);
  EXPECT_EQ(t[10].colour, ui_style.value_disabled);
  // The three kinds of row tell apart.
  EXPECT_NE(t[3].colour, t[6].colour);
  EXPECT_NE(t[6].colour, t[9].colour);
  EXPECT_NE(t[7].colour, t[10].colour);
}

TEST_F(WidgetTest, HighlightJumpsAfterAPushThenGlides) {
  g_app.screens.highlight = -1;
  g_app.screens.selected[0] = 2;
  page(5);
  EXPECT_FLOAT_EQ(g_app.screens.highlight, static_cast<float>(row_top(2)));
  g_app.menu_input.down = 1;
  page(5);  // the move shows on the next pass
  fe_menu_input_consume();
  page(5);
  float from = static_cast<float>(row_top(2)), to = static_cast<float>(row_top(3));
  EXPECT_FLOAT_EQ(g_app.screens.highlight, from + (to - from) * 0.35f);
}

TEST_F(WidgetTest, NoRowsNoFooter) {
  trace_on();
  ui_header("About", nullptr);
  ui_footer();
  for (const std::string& t : texts()) EXPECT_EQ(t.find("Esc/B"), std::string::npos);
}

// Main Menu's "Display Settings" (row 4) pushes Display, whose selection was left on row 11;
// Main Menu's row 11 is "Exit". The rows after the push still belong to the Main Menu.
TEST_F(WidgetTest, RowsAfterAPushBelongToThePageThatDrewThem) {
  output(1280, 1080);  // all twelve rows in view
  open({FE_SCREEN_MAIN_MENU});
  g_app.screens.selected[FE_SCREEN_MAIN_MENU] = 4;
  g_app.screens.selected[FE_SCREEN_DISPLAY] = 11;
  g_app.screens.first[FE_SCREEN_DISPLAY] = 1;
  g_app.menu_input.accept = 1;
  g_app.menu_input.back = 1;  // Enter and Escape in the same pass
  ui_header("Main Menu", nullptr);
  for (int i = 0; i < 12; ++i)
    if (ui_item("Row", nullptr, 1, nullptr, nullptr)) {
      if (i == 4) fe_screen_push(FE_SCREEN_DISPLAY);
      if (i == 11) g_app.quit = 1;
    }
  ui_footer();
  if (g_app.menu_input.back) fe_screen_pop();
  EXPECT_EQ(g_app.quit, 0);
  ASSERT_EQ(g_app.screens.depth, 2);
  EXPECT_EQ(fe_screen_current(), FE_SCREEN_DISPLAY);
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_MAIN_MENU], 4);
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_DISPLAY], 11);
  EXPECT_EQ(g_app.screens.first[FE_SCREEN_DISPLAY], 1);
}

// Saving into an empty slot pops the Save State screen and, over Paused, closes the menu; the
// slot rows after it must not save a second time (Paused's selection is on its row 2).
TEST_F(WidgetTest, ASaveThatPopsAndClosesWritesOneSlot) {
  open({FE_SCREEN_PAUSED, FE_SCREEN_SAVE_STATE});
  g_app.screens.selected[FE_SCREEN_SAVE_STATE] = 0;
  g_app.screens.selected[FE_SCREEN_PAUSED] = 2;
  g_app.screens.selected[FE_SCREEN_MAIN_MENU] = 3;
  g_app.menu_input.accept = 1;
  int saves = 0;
  ui_header("Save State", nullptr);
  for (int slot = 1; slot <= 10; ++slot)
    if (ui_item("Slot", "Empty", 1, nullptr, nullptr)) {
      ++saves;
      fe_screen_pop();
      if (g_app.menu_open && fe_screen_current() == FE_SCREEN_PAUSED) fe_menu_close();
    }
  ui_footer();
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(g_app.menu_open, 0);
}

TEST_F(WidgetTest, OneActivationPerPass) {
  g_app.screens.selected[0] = 0;
  ui_header("Page", nullptr);
  fe_menu_input& in = g_app.menu_input;
  in.accept = 1;
  in.click = 1;
  in.mouse_moved = 1;
  in.mouse_x = g_app.layout.x + 5;
  in.mouse_y = row_top(3) + 2;  // the mouse moved onto row 3 and clicked
  std::vector<int> results;
  for (int i = 0; i < 5; ++i) results.push_back(ui_item("Row", nullptr, 1, nullptr, nullptr));
  EXPECT_EQ(results, (std::vector<int>{1, 0, 0, 0, 0}));
}

TEST_F(WidgetTest, MouseIsScaledFromWindowToOutputPixels) {
  struct row {
    int out_w, out_h, win_w, win_h, x, y, want_x, want_y;
  } rows[] = {
      {2560, 1440, 1280, 720, 100, 50, 200, 100},  // twice the density
      {1280, 720, 1280, 720, 100, 50, 100, 50},    // no scaling
      {1920, 1080, 1280, 720, 101, 51, 151, 76},
      {2560, 1440, 1280, 720, -1, -1, -1, -1},  // no mouse stays none
      {2560, 1440, 0, 0, 100, 50, 100, 50},     // no window size: unchanged
  };
  for (const row& r : rows) {
    g_app.menu_input.mouse_x = r.x;
    g_app.menu_input.mouse_y = r.y;
    ui_scale_mouse(r.out_w, r.out_h, r.win_w, r.win_h);
    EXPECT_EQ(g_app.menu_input.mouse_x, r.want_x);
    EXPECT_EQ(g_app.menu_input.mouse_y, r.want_y);
  }
}

// Long texts keep to their room at the smallest unit: a value leaves the label clear and keeps
// its end, a subtitle stays inside the window (a hint's start in sight, a path's end), and the
// help line comes before the key legend.
TEST_F(WidgetTest, LongTextsKeepToTheirRoom) {
  output(480, 270);  // U 45: the list from x 18, 216 wide
  const std::string path = "/home/someone/.local/share/Quorvane/Gorlund/";
  const char* legend_text = "Enter/A  Select     Esc/B  Back     Left/Right  Change";
  struct row_case {
    const char* name;
    bool selected, delta;
    std::string value;
    bool whole;
  };
  const row_case cases[] = {
      {"a path", false, false, path, false},
      {"a selected path with arrows", true, true, path, false},
      {"a short value", true, true, "On", true},
  };
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_on();
    g_app.screens.selected[0] = c.selected ? 0 : 1;
    std::int32_t delta;
    ui_header("Extras", nullptr);
    ui_item("Data Folder", c.value.c_str(), 1, c.delta ? &delta : nullptr, nullptr);
    ui_item("Other", nullptr, 1, nullptr, nullptr);
    std::vector<std::string> t = texts();
    ASSERT_GE(t.size(), 4u);
    std::string drawn = t[3];
    std::string inner = c.selected && c.delta ? drawn.substr(3, drawn.size() - 6) : drawn;
    if (c.whole) {
      EXPECT_EQ(inner, c.value);
    } else {
      EXPECT_EQ(inner.substr(0, 3), "...");
      EXPECT_EQ(c.value.substr(c.value.size() - (inner.size() - 3)), inner.substr(3));
      EXPECT_GT(inner.size(), 10u);
    }
    int label_right = 18 + 45 * 8 / 100 + ui_text_width("Data Folder", 45 * 24 / 100);
    int value_left = 18 + 216 - 45 * 16 / 100 - ui_text_width(drawn.c_str(), 45 * 22 / 100);
    EXPECT_GE(value_left, label_right + 45 * 16 / 100 - 1);
  }

  // A subtitle cut to the window keeps its start; a folder's path keeps its end.
  const struct {
    std::string text;
    bool is_path;
  } subtitles[] = {
      {"/media/someone/games/and/more/games" + path + "roms/arcade/collections", true},
      {"Enter: keyboard   Right: alternate key   Y/Tab: controller   Del: clear   Enter: keyboard  "
       " "
       "Right: alternate key   Y/Tab: controller   Del: clear",
       false},
  };
  for (const auto& c : subtitles) {
    SCOPED_TRACE(c.text);
    trace_on();
    ui_header("Page", c.text.c_str(), c.is_path);
    std::string subtitle = texts()[2];
    ASSERT_GT(subtitle.size(), 13u);
    std::string kept = c.is_path ? subtitle.substr(3) : subtitle.substr(0, subtitle.size() - 3);
    EXPECT_EQ(c.is_path ? subtitle.substr(0, 3) : subtitle.substr(subtitle.size() - 3), "...");
    EXPECT_TRUE(c.is_path ? c.text.ends_with(kept) : c.text.starts_with(kept)) << subtitle;
    EXPECT_LE(18 + 36 + ui_text_width(subtitle.c_str(), 8), 480 - 18);
  }

  struct help_case {
    std::string help;
    bool legend;
    int size;
  };
  const help_case helps[] = {
      {"Go up one level.", true, 8},
      {"Controller shortcut that opens the in-game menu. Esc always works.", false, 8},
      {"Exact keeps the game's own frame rate; Display sync locks one game frame per refresh when "
       "the display is "
       "59-61 Hz.",
       false, 7},
  };
  for (const help_case& h : helps) {
    SCOPED_TRACE(h.help);
    trace_on();
    ui_header("Page", nullptr);
    g_app.screens.selected[0] = 0;
    ui_item("Row", nullptr, 1, nullptr, h.help.c_str());
    ui_footer();
    std::vector<ui_trace_entry> t = traced();
    const ui_trace_entry* help = nullptr;
    bool legend = false;
    for (const ui_trace_entry& e : t) {
      if (e.kind == ui_trace_entry::TEXT && h.help == e.text) help = &e;
      if (e.kind == ui_trace_entry::TEXT && std::strcmp(e.text, legend_text) == 0) legend = true;
    }
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(legend, h.legend);
    EXPECT_EQ(help->size, h.size);
    EXPECT_LE(18 + ui_text_width(help->text, help->size), 480 - 18);
  }
}
