// The About screen: the game's about text, then the data folder, the SDL version and renderer,
// the game profile and the features this build offers. Enter or Back leaves it.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "frontend/app.h"
#include "frontend/screens.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

constexpr std::size_t LINE_MAX = 255;

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Draws the about text one line per newline-separated part, each cut to at most 255 bytes (at a
// character's start); a part wider than the window breaks at its spaces. Returns the y below the
// last line.
std::int32_t about_lines(const char* text, std::int32_t x, std::int32_t y) {
  if (!text || !text[0]) return y;
  std::int32_t size = ui_pct(21), limit = g_app.output_w - 2 * x;
  for (const char* p = text;;) {
    const char* end = std::strchr(p, '\n');
    std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (n > LINE_MAX) {
      n = LINE_MAX;
      while (n > 0 && utf8_continuation(p[n])) --n;
    }
    std::size_t done = 0;
    do {
      std::size_t piece = n > done ? ui_text_piece(p + done, n - done, LINE_MAX, size, limit) : 0;
      char line[LINE_MAX + 1];
      std::memcpy(line, p + done, piece);
      line[piece] = '\0';
      ui_draw_text(g_app.renderer, line, x, y, size, ui_style.about_text, UI_ALIGN_LEFT);
      y += ui_pct(30);
      done += piece;
      if (done < n && p[done] == ' ') ++done;
    } while (done < n);
    if (!end) return y;
    p = end + 1;
  }
}

}  // namespace

void fe_menu_about() {
  SDL_Renderer* r = g_app.renderer;
  ui_header("About", nullptr);
  ui_footer();

  std::int32_t x = ui_pct(40);
  std::int32_t y_end = about_lines(g_app.desc->about, x, ui_pct(160));
  char text[FE_PATH_SIZE + 32];
  std::snprintf(text, sizeof text, "Data folder: %s", g_app.data_dir);
  ui_draw_text(r, text, x, y_end + ui_pct(16), ui_pct(18), ui_style.about_detail, UI_ALIGN_LEFT);
  SDL_version v;
  SDL_GetVersion(&v);
  SDL_RendererInfo info;
  const char* renderer =
      SDL_GetRendererInfo(r, &info) == 0 && info.name ? info.name : "SDL_Renderer";
  std::snprintf(text, sizeof text, "SDL %d.%d.%d   Renderer: %s", v.major, v.minor, v.patch,
                renderer);
  ui_draw_text(r, text, x, y_end + ui_pct(44), ui_pct(18), ui_style.about_detail, UI_ALIGN_LEFT);
  std::snprintf(text, sizeof text, "Profile: %s",
                g_app.profile.ok ? g_app.profile.path : "none (adapter defaults)");
  ui_draw_text(r, text, x, y_end + ui_pct(72), ui_pct(18), ui_style.about_detail, UI_ALIGN_LEFT);
  ui_draw_text(r, g_app.feature_summary, x, y_end + ui_pct(100), ui_pct(16), ui_style.about_detail,
               UI_ALIGN_LEFT);

  const fe_menu_input& in = g_app.menu_input;
  if (in.accept || in.back) fe_screen_pop();
}
