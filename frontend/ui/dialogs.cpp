// The two dialog screens, drawn over the screen beneath them: the Yes/No confirmation and the
// message box. Each only reports how it was answered: what follows is the frontend's
// (frontend/commands.h).
#include <cstdio>

#include "frontend/app.h"
#include "frontend/commands.h"
#include "frontend/notify.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

enum : int { ANSWER_NONE = -1 };

// A message line is cut to this many bytes before it is fitted to the box.
constexpr std::size_t MESSAGE_PIECE_MAX = 199;

}  // namespace

void fe_menu_confirm() {
  SDL_Renderer* r = g_app.renderer;
  const fe_menu_input& in = g_app.menu_input;
  int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  ui_fill_rect(r, 0, 0, W, H, ui_style.confirm_shade);
  int bw = ui_dialog_width(ui_pct(760)), bh = ui_pct(250);
  int x = (W - bw) / 2, y = (H - bh) / 2;
  ui_round_rect(r, x, y, bw, bh, ui_pct(16), ui_style.dialog_box);
  ui_fill_rect(r, x, y, bw, ui_pct(4), ui_accent());

  int button_h = ui_pct(56);
  int bottom = y + bh - ui_pct(36), top = bottom - button_h;
  // The question broken into lines as wide as the box allows, down to the buttons; the last
  // line that has room takes the rest, shortened in its middle.
  ui_draw_lines(r, g_app.confirm.question, sizeof g_app.confirm.question, W / 2, y + ui_pct(56),
                top, ui_pct(22), bw - ui_pct(72), ui_style.question, UI_ALIGN_CENTRE);

  std::int32_t& selected = g_app.screens.selected[FE_SCREEN_CONFIRM];
  if (in.up || in.left) selected = FE_ANSWER_YES;
  if (in.down || in.right) selected = FE_ANSWER_NO;

  const int left[2] = {W / 2 - u / 5 - 2 * u, W / 2 + u / 5};
  const char* label[2] = {"Yes", "No"};
  bool over[2];
  for (int b = 0; b < 2; ++b) {
    over[b] = in.mouse_x >= left[b] && in.mouse_x < left[b] + 2 * u && in.mouse_y >= top &&
              in.mouse_y < bottom;
    if (over[b] && in.mouse_moved) selected = b;
  }
  int text_size = ui_pct(24);
  for (int b = 0; b < 2; ++b) {
    bool on = selected == b;
    ui_round_rect(r, left[b], top, 2 * u, button_h, ui_pct(10),
                  on ? ui_accent() : ui_style.button_off);
    ui_draw_text(r, label[b], left[b] + u, top + (button_h - ui_line_height(text_size)) / 2,
                 text_size, on ? ui_style.button_text_on : ui_style.button_text_off,
                 UI_ALIGN_CENTRE);
  }

  int answer = ANSWER_NONE;
  for (int b = 0; b < 2; ++b) {
    if (over[b] && in.click) answer = b;
  }
  if (in.accept) answer = selected;
  if (in.back) answer = FE_ANSWER_NO;
  if (answer == ANSWER_NONE) return;
  fe_confirm_answer(answer == FE_ANSWER_YES);
}

void fe_menu_message() {
  SDL_Renderer* r = g_app.renderer;
  const fe_menu_input& in = g_app.menu_input;
  int W = g_app.output_w, H = g_app.output_h;
  ui_fill_rect(r, 0, 0, W, H, ui_style.dialog_shade);
  int bw = ui_dialog_width(ui_pct(900)), bh = ui_pct(380);
  int x = (W - bw) / 2, y = (H - bh) / 2;
  ui_round_rect(r, x, y, bw, bh, ui_pct(16), ui_style.dialog_box);
  ui_fill_rect(r, x, y, bw, ui_pct(4), ui_style.message_bar);
  ui_draw_text(r, g_app.message.title, x + ui_pct(36), y + ui_pct(28), ui_pct(30),
               ui_style.message_title, UI_ALIGN_LEFT);

  int size = ui_pct(20), limit = bw - ui_pct(72);
  int line_y = y + ui_pct(84);
  const char* p = g_app.message.text;
  while (line_y < y + bh - ui_pct(80) && *p) {
    char line[MESSAGE_PIECE_MAX + 1];
    p = ui_next_line(p, MESSAGE_PIECE_MAX, size, limit, false, line, sizeof line);
    if (!line[0]) {
      line_y += ui_pct(14);
      continue;
    }
    ui_draw_text(r, line, x + ui_pct(36), line_y, size, ui_style.message_text, UI_ALIGN_LEFT);
    line_y += ui_pct(28);
  }
  ui_draw_text(r, "Press Enter / A to continue", x + bw - ui_pct(36), y + bh - ui_pct(52),
               ui_pct(18), ui_style.dialog_hint, UI_ALIGN_RIGHT);

  if (!in.accept && !in.back && !in.click) return;
  fe_message_close();
}
