// The immediate-mode menu widgets (header, rows, footer) and the dispatch of a screen id to its
// page.
#include <cstdio>

#include "frontend/app.h"
#include "frontend/screens.h"
#include "frontend/ui/trace.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

// The scroll bar: its gap right of the list and its width, in percent of the unit.
constexpr int SCROLL_GAP = 8, SCROLL_WIDTH = 3;
// The legend's own backing where it lies over the game: this much room around the text (percent
// of the unit).
constexpr int LEGEND_PAD = 8;
// The least room, in percent of the unit, between a dialog box and either side of the window.
constexpr int DIALOG_MARGIN = 16;
constexpr double HEADER_FADE_MS = 160;
constexpr float GLIDE = 0.35f;
constexpr const char* legend = "Enter/A  Select     Esc/B  Back     Left/Right  Change";
constexpr const char* value_arrows =
    "<    >";  // what a changeable selected row adds around its value

std::int32_t unit() { return g_app.ui_unit; }

// Fade of the header since the top screen last changed, 0-255.
std::uint32_t header_alpha() {
  if (!g_app.perf_freq) return 255;
  double t = static_cast<double>(fe_now() - g_app.screens.opened) * 1000.0 /
             static_cast<double>(g_app.perf_freq) / HEADER_FADE_MS;
  return static_cast<std::uint32_t>((t < 1.0 ? t : 1.0) * 255);
}

// The accent's dark tint behind the selected row.
std::uint32_t highlight_colour() {
  std::uint32_t a = ui_accent();
  std::uint32_t r = (a & 0xFF) / 5 + 20, g = (a >> 8 & 0xFF) / 5 + 22,
                b = (a >> 16 & 0xFF) / 5 + 30;
  return 235u << 24 | b << 16 | g << 8 | r;
}

bool mouse_in(const fe_menu_input& in, int x, int y, int w, int h) {
  return in.mouse_x >= x && in.mouse_x < x + w && in.mouse_y >= y && in.mouse_y < y + h;
}

}  // namespace

std::int32_t ui_unit_for(int output_w, int output_h) {
  int a = output_w * 100 / 1280, b = output_h * 100 / 760;
  int u = a < b ? a : b;
  return u < 46 ? 45 : u;
}

std::int32_t ui_pct(std::int32_t p) { return unit() * p / 100; }

std::int32_t ui_dialog_width(std::int32_t width) {
  std::int32_t room = g_app.output_w - 2 * ui_pct(DIALOG_MARGIN);
  return width < room ? width : room;
}

void ui_fit_aspect(int width, int height, int* w, int* h) {
  // Compared before any conversion: a profile may give an aspect so small that the height for
  // the full width would not fit an int.
  double aspect = g_app.desc->aspect;
  *w = width;
  *h = height;
  if (width / aspect < height + 1.0)
    *h = static_cast<int>(width / aspect);
  else
    *w = static_cast<int>(height * aspect);
}

std::uint32_t ui_accent() {
  int i = g_app.settings.accent % FE_ACCENT_COUNT;
  return ui_accent_colours[i < 0 ? i + FE_ACCENT_COUNT : i];
}

std::uint32_t ui_accent_alpha(std::uint32_t alpha) {
  return (ui_accent() & 0x00FFFFFFu) | alpha << 24;
}

// ---------------------------------------------------------------------------------------------
// Widgets

void ui_header(const char* title, const char* subtitle, bool subtitle_is_path) {
  SDL_Renderer* r = g_app.renderer;
  std::int32_t W = g_app.output_w, H = g_app.output_h;
  std::uint32_t alpha = header_alpha(), a = alpha << 24;
  std::int32_t x0 = ui_pct(40), y0 = ui_pct(36);
  const char* game = g_app.desc && g_app.desc->title ? g_app.desc->title : "";
  ui_draw_text(r, game, x0, y0, ui_pct(22), ui_style.header_game_title | a, UI_ALIGN_LEFT);
  ui_draw_text(r, title, x0, y0 + ui_pct(30), ui_pct(44), ui_style.header_title | a, UI_ALIGN_LEFT);
  ui_fill_rect(r, x0, y0 + ui_pct(86), ui_pct(64), unit() / 25, ui_accent_alpha(alpha));
  if (subtitle && subtitle[0]) {
    // A long subtitle is cut within the window's right margin: a hint keeps its start, a folder's
    // path its end.
    char fitted[300];
    std::int32_t room = W - x0 - ui_pct(80) - x0;
    if (subtitle_is_path)
      ui_fit_end(subtitle, ui_pct(18), room, fitted, sizeof fitted);
    else
      ui_fit_start(subtitle, ui_pct(18), room, fitted, sizeof fitted);
    ui_draw_text(r, fitted, x0 + ui_pct(80), y0 + ui_pct(78), ui_pct(18),
                 ui_style.header_subtitle | a, UI_ALIGN_LEFT);
  }

  ui_layout& l = g_app.layout;
  l.screen = fe_screen_current();
  l.x = x0;
  std::int32_t right = W * 46 / 100;
  if (right < ui_pct(520)) right = ui_pct(520);
  if (right > W - x0) right = W - x0;
  l.width = right - x0;
  l.row_height = ui_pct(48);
  l.top = y0 + ui_pct(110);
  l.bottom = H - ui_pct(70);
  l.visible_rows = l.row_height > 0 ? (l.bottom - l.top) / l.row_height : 0;
  if (l.visible_rows < 3) l.visible_rows = 3;
  l.item_count = 0;
  g_app.help_line[0] = '\0';
}

std::int32_t ui_item(const char* label, const char* value, int enabled, std::int32_t* delta,
                     const char* help) {
  SDL_Renderer* r = g_app.renderer;
  ui_layout& l = g_app.layout;
  fe_screen_stack& st = g_app.screens;
  fe_menu_input& in = g_app.menu_input;
  int s = l.screen;
  std::int32_t index = l.item_count++;
  if (delta) *delta = 0;
  if (index < st.first[s] || index >= st.first[s] + l.visible_rows) {
    ui_trace_item(label, value, help, l.x, -1, enabled, delta != nullptr);
    return 0;
  }
  std::int32_t y = l.top + (index - st.first[s]) * l.row_height;
  std::int32_t bh = l.row_height - ui_pct(6);
  ui_trace_item(label, value, help, l.x, y, enabled, delta != nullptr);
  bool over = mouse_in(in, l.x, y, l.width, bh);
  if (over && in.mouse_moved) st.selected[s] = index;
  bool selected = index == st.selected[s];
  if (selected) {
    float p = st.highlight >= 0 ? st.highlight : static_cast<float>(y);
    p = p + (static_cast<float>(y) - p) * GLIDE;
    st.highlight = p;
    std::int32_t dy = static_cast<std::int32_t>(p + 0.5f);
    ui_round_rect(r, l.x - ui_pct(12), dy, l.width + ui_pct(12), bh, ui_pct(8), highlight_colour());
    ui_fill_rect(r, l.x - ui_pct(12), dy + ui_pct(8), unit() / 25, bh - ui_pct(16), ui_accent());
    if (help) std::snprintf(g_app.help_line, sizeof g_app.help_line, "%s", help);
  }
  std::uint32_t label_colour = !enabled   ? ui_style.label_disabled
                               : selected ? ui_style.label_selected
                                          : ui_style.label_enabled;
  std::int32_t ty = y + (bh - ui_line_height(ui_pct(24))) / 2;
  ui_draw_text(r, label, l.x + ui_pct(8), ty, ui_pct(24), label_colour, UI_ALIGN_LEFT);
  if (value) {
    // A value wider than the room beside the label (a path, a file or device name) keeps its end.
    std::int32_t size = ui_pct(22), value_right = l.x + l.width - ui_pct(16);
    std::int32_t room =
        value_right - (l.x + ui_pct(8) + ui_text_width(label, ui_pct(24))) - ui_pct(16);
    bool arrows = enabled && selected && delta;
    if (arrows) room -= ui_text_width(value_arrows, size);
    char fitted[300], text[300];
    ui_fit_end(value, size, room, fitted, sizeof fitted);
    std::snprintf(text, sizeof text, arrows ? "<  %s  >" : "%s", fitted);
    std::uint32_t colour = enabled && selected ? ui_accent()
                           : enabled           ? ui_style.value_enabled
                                               : ui_style.value_disabled;
    ui_draw_text(r, text, value_right, ty, size, colour, UI_ALIGN_RIGHT);
  }
  if (!enabled || !selected) return 0;
  if (delta) {
    if (in.left) *delta = -1;
    if (in.right) *delta = 1;
  }
  if (in.accept || (over && in.click)) {
    // The activation uses up this pass's accept and click: no later row acts on them.
    in.accept = 0;
    in.click = 0;
    return 1;
  }
  return 0;
}

void ui_fit_label(const char* label, const char* value, char* out, std::size_t out_size) {
  const ui_layout& l = g_app.layout;
  // A row out of view is not drawn: measuring it would only cost time in a long list.
  std::int32_t index = l.item_count, first = g_app.screens.first[l.screen];
  if (index < first || index >= first + l.visible_rows) {
    std::snprintf(out, out_size, "%s", label);
    return;
  }
  std::int32_t room = l.width - ui_pct(8) - ui_pct(16);
  if (value && value[0]) room -= ui_text_width(value, ui_pct(22)) + ui_pct(16);
  ui_fit_middle(label, ui_pct(24), room, out, out_size);
}

std::int32_t ui_list_right() {
  const ui_layout& l = g_app.layout;
  return l.x + l.width + ui_pct(SCROLL_GAP) + ui_pct(SCROLL_WIDTH);
}

void ui_footer() {
  SDL_Renderer* r = g_app.renderer;
  const ui_layout& l = g_app.layout;
  fe_screen_stack& st = g_app.screens;
  const fe_menu_input& in = g_app.menu_input;
  std::int32_t W = g_app.output_w, H = g_app.output_h;
  int s = l.screen;
  std::int32_t n = l.item_count, visible = l.visible_rows;
  if (n == 0) return;

  std::int32_t sel = st.selected[s] - in.wheel;
  if (in.up) sel -= 1;
  if (in.down) sel += 1;
  if (in.page_up) sel -= visible;
  if (in.page_down) sel += visible;
  if (sel < 0) sel = in.up && !in.page_up ? n - 1 : 0;
  if (sel >= n) sel = in.down && !in.page_down ? 0 : n - 1;
  st.selected[s] = sel;

  std::int32_t f = st.first[s];
  if (sel < f) f = sel;
  if (sel >= f + visible) f = sel - visible + 1;
  if (f > n - visible) f = n - visible > 0 ? n - visible : 0;
  st.first[s] = f;

  if (n > visible) {
    std::int32_t bx = l.x + l.width + ui_pct(SCROLL_GAP), span = l.bottom - l.top;
    ui_fill_rect(r, bx, l.top, ui_pct(SCROLL_WIDTH), span, ui_style.rule);
    ui_fill_rect(r, bx, l.top + f * span / n, ui_pct(SCROLL_WIDTH), visible * span / n,
                 ui_accent());
  }
  std::int32_t ly = H - ui_pct(52);
  ui_fill_rect(r, 0, ly - unit() / 10, W, 1, ui_style.rule);
  // The help comes first: the legend gives way when they would meet, and a help longer than the
  // whole line is drawn smaller until it fits.
  std::int32_t left = ui_pct(40), right = W - ui_pct(40), legend_size = ui_pct(18);
  std::int32_t legend_width = ui_text_width(legend, legend_size);
  bool legend_shown = true;
  if (g_app.help_line[0]) {
    std::int32_t size = ui_pct(19), width = ui_text_width(g_app.help_line, size);
    if (left + width + ui_pct(24) > right - legend_width) legend_shown = false;
    ui_draw_text(r, g_app.help_line, left, ly, ui_fit_size(g_app.help_line, size, right - left),
                 ui_style.help, UI_ALIGN_LEFT);
  }
  if (!legend_shown) return;
  if (l.panel_right > 0 && right > l.panel_right) {
    // Beyond the panel the legend would lie on the dimmed game: it gets a backing of its own.
    std::int32_t pad = ui_pct(LEGEND_PAD);
    ui_round_rect(r, right - legend_width - 2 * pad, ly - pad, legend_width + 3 * pad,
                  ui_line_height(legend_size) + 2 * pad, pad, ui_style.legend_backing);
  }
  ui_draw_text(r, legend, right, ly, legend_size, ui_style.legend, UI_ALIGN_RIGHT);
}
