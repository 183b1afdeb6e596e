// The About screen through the real loop: the about text, then the details.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/app.h"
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
  // U is 100 in the fixture's window: the about text from y 160 in steps of 30, size 21.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::string(texts[0].text), "First line");
  EXPECT_EQ(std::string(texts[1].text), "");
  EXPECT_EQ(std::string(texts[2].text), dots.substr(0, 254));
  std::string joined;
  std::size_t i = 3;
  for (; i < texts.size() && std::string(texts[i].text).rfind("Data folder: ", 0) != 0; ++i) {
    EXPECT_LE(ui_text_width(texts[i].text, 21), 1280 - 80) << texts[i].text;
    std::string t = texts[i].text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    joined += t + " ";
  }
  EXPECT_GT(i, 4u);  // more than one line
  EXPECT_EQ(joined, words.substr(0, 255));
  for (std::size_t k = 0; k < i; ++k) {
    EXPECT_EQ(texts[k].y, 160 + 30 * static_cast<int>(k));
    EXPECT_EQ(texts[k].size, 21);
    EXPECT_EQ(texts[k].colour, 0xffdcd2ceu);
  }
  int y_end = 160 + 30 * static_cast<int>(i);

  SDL_version v;
  SDL_GetVersion(&v);
  char sdl[64];
  std::snprintf(sdl, sizeof sdl, "SDL %d.%d.%d   Renderer: software", v.major, v.minor, v.patch);
  struct line {
    std::string text;
    int y, size;
  };
  const line want[] = {
      {"Data folder: " + std::string(g_app.data_dir), y_end + 16, 18},
      {sdl, y_end + 44, 18},
      {"Profile: none (adapter defaults)", y_end + 72, 18},
      {g_app.feature_summary, y_end + 100, 16},
  };
  ASSERT_GE(texts.size(), i + std::size(want));
  for (const line& w : want) {
    SCOPED_TRACE(w.text);
    const ui_trace_entry& e = texts[i++];
    EXPECT_EQ(e.text, w.text);
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, w.y);
    EXPECT_EQ(e.size, w.size);
    EXPECT_EQ(e.colour, 0xffa0928cu);
    EXPECT_EQ(e.align, UI_ALIGN_LEFT);
  }
  EXPECT_NE(std::string(g_app.feature_summary), "");
}
