// The menus on the renderer players get by default (OpenGL), under a virtual X server: every
// Display setting changed once, with and without a game behind the menu, and the texts still
// drawn as text. The renderers blend differently, so this counts lit pixels where a text lies
// instead of comparing pictures. Runs as test_ui_gl (under xvfb-run); elsewhere it is skipped.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/loop.h"
#include "frontend/screens.h"
#include "frontend/startup.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class OpenGlMenus : public PageTest {
 protected:
  // Starts the program in a small real window; false (with the test skipped) when there is no X
  // display or no OpenGL renderer.
  bool begin_gl(bool game) {
    const char* video = std::getenv("FE_TEST_VIDEODRIVER");
    if (!video || std::strcmp(video, "x11") != 0 || !std::getenv("DISPLAY")) {
      skip_reason = "needs an X display (runs as test_ui_gl under xvfb-run)";
      return false;
    }
    std::vector<std::string> args = {"gorlund", "--window", "640x360", path("fakegame.zip")};
    if (game) args.push_back("--no-menu");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    int status = 0;
    started = fe_startup(&fake_adapter, static_cast<int>(argv.size()), argv.data(), &status);
    if (!started) {
      skip_reason = "the program did not start on the X display";
      return false;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(g_app.renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) {
      skip_reason =
          std::string("no OpenGL renderer here (got ") + (info.name ? info.name : "none") + ")";
      return false;
    }
    use_fake_time();
    return true;
  }

  // One pass drawn and read back before it is presented: the number of pixels inside the
  // traced box of every text drawn in `colour` that are close to that colour.
  struct lit_texts {
    int texts = 0;  // texts drawn in that colour
    int unlit = 0;  // of them, texts without a single pixel of their colour
    std::string first_unlit;
  };
  lit_texts draw_and_count(std::uint32_t colour) {
    std::vector<ui_trace_entry> drawn(2048);
    ui_trace traced{drawn.data(), static_cast<int>(drawn.size()), 0};
    g_ui_trace = &traced;
    fe_menu_input_consume();
    fe_draw_window();
    g_ui_trace = nullptr;
    int w = g_app.output_w, h = g_app.output_h;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    lit_texts out;
    if (SDL_RenderReadPixels(g_app.renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) !=
        0) {
      ADD_FAILURE() << "cannot read the window back: " << SDL_GetError();
      return out;
    }
    SDL_RenderPresent(g_app.renderer);
    int want[3] = {static_cast<int>(colour & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                   static_cast<int>(colour >> 16 & 0xFF)};
    for (int i = 0; i < traced.count; ++i) {
      const ui_trace_entry& e = drawn[i];
      if (e.kind != ui_trace_entry::TEXT || e.colour != colour || !e.text[0]) continue;
      int tw = ui_text_width(e.text, e.size), th = ui_line_height(e.size);
      int left = e.align == UI_ALIGN_RIGHT    ? e.x - tw
                 : e.align == UI_ALIGN_CENTRE ? e.x - tw / 2
                                              : e.x;
      int lit = 0;
      for (int y = e.y; y < e.y + th && y < h; ++y)
        for (int x = left; x < left + tw && x < w; ++x) {
          if (x < 0 || y < 0) continue;
          const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
          if (std::abs(p[0] - want[0]) < 40 && std::abs(p[1] - want[1]) < 40 &&
              std::abs(p[2] - want[2]) < 40)
            ++lit;
        }
      ++out.texts;
      if (lit == 0) {
        ++out.unlit;
        if (out.first_unlit.empty()) out.first_unlit = e.text;
      }
    }
    return out;
  }

  // Steps every row of the Display page once with Right and checks the texts after each step.
  void every_display_setting() {
    open(FE_SCREEN_DISPLAY);
    {
      lit_texts first = draw_and_count(0xFFDCD2CE);
      EXPECT_EQ(first.unlit, 0) << first.first_unlit << " before any change";
    }
    std::vector<std::string> rows;
    // Mode is left out: full screen on a display without a window manager never tells the
    // window its new size.
    for (const page_row& r : this->rows())
      if (r.has_delta && r.label != "Mode") rows.push_back(r.label);
    ASSERT_GE(rows.size(), 13u);
    rows.push_back("Restore Defaults");
    for (const std::string& label : rows) {
      SCOPED_TRACE(label);
      if (label == "Restore Defaults")
        press(label, SDL_SCANCODE_RETURN);
      else
        press(label, SDL_SCANCODE_RIGHT);
      if (label == "Window Size" || label == "Restore Defaults") settle();
      // The pass that made the change is checked, then a later one: the fault lasted.
      for (int k = 0; k < 2; ++k) {
        // Unselected enabled labels and the title, both bright on the dark wallpaper.
        lit_texts labels = draw_and_count(0xFFDCD2CE);
        EXPECT_GT(labels.texts, 3);
        EXPECT_EQ(labels.unlit, 0) << "\"" << labels.first_unlit << "\" has no pixel of its colour";
      }
    }
  }

  // Passes until the window has taken its new size or mode (without a window manager the
  // change arrives as events some milliseconds later).
  void settle() {
    for (int k = 0; k < 20; ++k) {
      pass();
      SDL_Delay(10);
    }
  }

  std::string skip_reason;
};

}  // namespace

TEST_F(OpenGlMenus, EveryDisplaySettingKeepsTextWithoutAGame) {
  if (!begin_gl(false)) GTEST_SKIP() << skip_reason;
  every_display_setting();
}

TEST_F(OpenGlMenus, EveryDisplaySettingKeepsTextOverAGame) {
  if (!begin_gl(true)) GTEST_SKIP() << skip_reason;
  for (int f = 0; f < 5; ++f) pass();
  every_display_setting();
}
