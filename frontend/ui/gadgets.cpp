// The on-screen gadgets: small translucent panels over the running game (frame rate, frame time,
// the inputs sent to the board, and the adapter's readouts), each placed in one of six spots,
// sized and nudged as its configuration says.
#include "frontend/ui/gadgets.h"

#include <cstdio>

#include "frontend/app.h"
#include "frontend/settings.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

const char* const builtin_labels[FE_BUILTIN_GADGETS] = {"FPS", "Frame Time", "Input Display"};
// The spots a gadget can take, in the order of fe_gadget_spot: each one's name, its column and
// whether it is at the bottom edge.
enum : int { COLUMN_LEFT = 0, COLUMN_RIGHT = 1, COLUMN_CENTRE = 2 };
struct gadget_spot {
  const char* name;
  int column;
  bool bottom;
};
constexpr gadget_spot spots[FE_GADGET_SPOTS] = {
    {"Top left", COLUMN_LEFT, false},     {"Top right", COLUMN_RIGHT, false},
    {"Bottom left", COLUMN_LEFT, true},   {"Bottom right", COLUMN_RIGHT, true},
    {"Top centre", COLUMN_CENTRE, false}, {"Bottom centre", COLUMN_CENTRE, true},
};
const char* const size_names[FE_GADGET_SIZES] = {"Small", "Medium", "Large"};
constexpr std::int32_t size_factors[FE_GADGET_SIZES] = {18, 24, 34};

constexpr int READOUT_SIZE = 96;
constexpr int BOXES_PER_PLAYER = 8;
const char* const player_labels[] = {"1P", "2P", "3P", "4P"};

// A stored offset in pixels. Offsets are not range-checked when read, so the arithmetic is wide
// and the result kept far inside the int range.
std::int32_t offset_pixels(std::int32_t offset, std::int32_t u) {
  constexpr long long limit = 1 << 24;
  long long v = static_cast<long long>(offset) * u / 100;
  return static_cast<std::int32_t>(v < -limit ? -limit : v > limit ? limit : v);
}

// The input display: one row per player, one box per input of that player, lit while the input
// word of the last frame holds its bit.
void draw_inputs(SDL_Renderer* r, std::int32_t x, std::int32_t y, std::int32_t S, std::int32_t T,
                 int rows) {
  const adapter* d = g_app.desc;
  std::uint32_t word = g_app.input_state.word;
  std::int32_t pad = S / 300, L = 3 * T / 4;
  int inputs = d->inputs ? d->input_count : 0;
  if (inputs > FE_MAX_INPUTS) inputs = FE_MAX_INPUTS;
  for (int row = 0; row < rows; ++row) {
    std::int32_t ry = y + pad + row * (T + pad);
    ui_draw_text(r, player_labels[row], x + pad, ry - S / 800, L, ui_style.gadget_player,
                 UI_ALIGN_LEFT);
    int k = 0;
    for (int i = 0; i < inputs && k < BOXES_PER_PLAYER; ++i) {
      const adapter_input& in = d->inputs[i];
      if (in.player != row + 1) continue;
      std::uint32_t colour = (word & in.bit) ? ui_accent() : ui_style.gadget_unlit;
      ui_round_rect(r, x + 2 * T + k * (T + pad), ry, T, L, S / 400, colour);
      ++k;
    }
  }
}

}  // namespace

const char* ui_gadget_label(int g) {
  if (g < FE_BUILTIN_GADGETS) return builtin_labels[g];
  const char* label = g_app.desc->gadgets[g - FE_BUILTIN_GADGETS].label;
  return label ? label : "";
}

int ui_gadget_spot(std::int32_t position) {
  int spot = position % FE_GADGET_SPOTS;  // the sign of the position
  return spot < 0 ? -1 : spot;
}

int ui_gadget_size(std::int32_t size) {
  return size == FE_GADGET_SMALL || size == FE_GADGET_MEDIUM ? size : FE_GADGET_LARGE;
}

const char* ui_gadget_spot_name(std::int32_t position) {
  int spot = ui_gadget_spot(position);
  return spots[spot < 0 ? 0 : spot].name;
}

const char* ui_gadget_size_name(std::int32_t size) { return size_names[ui_gadget_size(size)]; }

int ui_player_count() {
  int n = g_app.desc->player_count;
  return n <= 0 ? 2 : n > 4 ? 4 : n;
}

void ui_draw_gadgets() {
  SDL_Renderer* r = g_app.renderer;
  const adapter* d = g_app.desc;
  std::int32_t W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  int count = fe_gadget_count();
  // Gadgets that share a spot stack away from its edge, in list order: how far each spot is
  // taken so far.
  std::int32_t taken[FE_GADGET_SPOTS] = {};
  for (int g = 0; g < count; ++g) {
    const fe_gadget_config& c = g_app.settings.gadgets[g];
    if (!c.enabled) continue;
    std::int32_t S = size_factors[ui_gadget_size(c.size)] * u;
    std::int32_t T = S / 100;

    char text[READOUT_SIZE] = "";  // cleared whole: an adapter readout writes into it
    std::int32_t w, h;
    int rows = 0;
    if (g == FE_GADGET_INPUT_DISPLAY) {
      rows = ui_player_count();
      w = 14 * T;
      h = rows * (T + S / 300) + S / 300;
    } else {
      if (g == FE_GADGET_FPS) {
        std::snprintf(text, sizeof text, "%.1f fps", g_app.fps_value);
      } else if (g == FE_GADGET_FRAME_TIME) {
        std::snprintf(text, sizeof text, "%.2f ms", g_app.frame_ms);
      } else {
        const adapter_gadget& row = d->gadgets[g - FE_BUILTIN_GADGETS];
        if (!row.format || !row.format(text, sizeof text)) continue;
        text[sizeof text - 1] = '\0';  // whatever the readout wrote, it ends inside the buffer
      }
      w = ui_text_width(text, T) + T;
      h = ui_line_height(T) + S / 200;
    }

    std::int32_t m = u * 16 / 100, x = 0, y = 0;
    int spot = ui_gadget_spot(c.position);
    if (spot >= 0) {  // else a negative position: the window's corner
      const gadget_spot& p = spots[spot];
      x = p.column == COLUMN_LEFT ? m : p.column == COLUMN_RIGHT ? W - w - m : (W - w) / 2;
      y = p.bottom ? H - h - m - taken[spot] : m + taken[spot];
      taken[spot] += h + m / 2;
    }
    x += offset_pixels(c.offset_x, u);
    y += offset_pixels(c.offset_y, u);

    ui_round_rect(r, x, y, w, h, S / 300, ui_style.gadget_panel);
    if (g == FE_GADGET_INPUT_DISPLAY)
      draw_inputs(r, x, y, S, T, rows);
    else
      ui_draw_text(r, text, x + S / 200, y + S / 400, T, ui_style.gadget_text, UI_ALIGN_LEFT);
  }
}
