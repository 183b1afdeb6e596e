// The About screen through the real loop: the about text, then the details.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/ui/style.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class AboutPage : public PageTest {};

}  // namespace

TEST_F(AboutPage, ListsTheAboutTextThenTheDetails) {
  // Four parts: a line, an empty one, one longer than a line may be (cut to 255 bytes at a
  // character's start) and one wider than the window (broken at its spaces).
  std::string dots, words;
  for (int i = 0; i < 130; ++i) dots += "\xC2\xB7";
  for (int i = 0; i < 60; ++i) words += "word ";
  static std::string about;
  about = "First line\n\n" + dots + "\n" + words;
  static adapter desc = fake_adapter;
  desc.about = about.c_str();
  begin_on(&desc, path("fakegame.zip"), false);
  open(FE_SCREEN_ABOUT);
  EXPECT_TRUE(rows().empty());
  std::vector<ui_trace_entry> texts;
  bool after_title = false;
  for (const ui_trace_entry& e : entries()) {
    if (e.kind != ui_trace_entry::TEXT) continue;
    if (after_title) texts.push_back(e);
    after_title = after_title || std::string(e.text) == "About";
  }
  // The about text from 40% and 160% of the UI unit, a line every 30% at size 21%, in the
  // style's about colour; nothing wider than the window less its margins.
  const int x = ui_pct(40), top = ui_pct(160), step = ui_pct(30), size = ui_pct(21);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::string(texts[0].text), "First line");
  EXPECT_EQ(std::string(texts[1].text), "");
  EXPECT_EQ(std::string(texts[2].text), dots.substr(0, 254));
  std::string joined;
  std::size_t i = 3;
  for (; i < texts.size() && std::string(texts[i].text).rfind("Data folder: ", 0) != 0; ++i) {
    EXPECT_LE(ui_text_width(texts[i].text, size), g_app.output_w - 2 * x) << texts[i].text;
    std::string t = texts[i].text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    joined += t + " ";
  }
  EXPECT_GT(i, 4u);  // more than one line
  EXPECT_EQ(joined, words.substr(0, 255));
  for (std::size_t k = 0; k < i; ++k) {
    EXPECT_EQ(texts[k].x, x);
    EXPECT_EQ(texts[k].y, top + step * static_cast<int>(k));
    EXPECT_EQ(texts[k].size, size);
    EXPECT_EQ(texts[k].colour, ui_style.about_text);
    EXPECT_EQ(texts[k].align, UI_ALIGN_LEFT);
  }
  const int y_end = top + step * static_cast<int>(i);

  // Then the details below the last line, at the same x, in the style's detail colour.
  SDL_version v;
  SDL_GetVersion(&v);
  char sdl[64];
  std::snprintf(sdl, sizeof sdl, "SDL %d.%d.%d   Renderer: software", v.major, v.minor, v.patch);
  struct line {
    std::string text;
    int below, size;  // % of the UI unit
  };
  const line want[] = {
      {"Data folder: " + std::string(g_app.data_dir), 16, 18},
      {sdl, 44, 18},
      {"Profile: none (adapter defaults)", 72, 18},
      {g_app.feature_summary, 100, 16},
  };
  ASSERT_GE(texts.size(), i + std::size(want));
  for (const line& w : want) {
    SCOPED_TRACE(w.text);
    const ui_trace_entry& e = texts[i++];
    EXPECT_EQ(e.text, w.text);
    EXPECT_EQ(e.x, x);
    EXPECT_EQ(e.y, y_end + ui_pct(w.below));
    EXPECT_EQ(e.size, ui_pct(w.size));
    EXPECT_EQ(e.colour, ui_style.about_detail);
    EXPECT_EQ(e.align, UI_ALIGN_LEFT);
  }
  EXPECT_NE(ui_style.about_detail, ui_style.about_text);
  EXPECT_NE(std::string(g_app.feature_summary), "");
}
