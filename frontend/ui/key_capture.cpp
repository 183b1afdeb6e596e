// The key capture: waits up to five seconds for one key, controller button or stick push and
// writes it into one field of an input or hotkey binding. While its screen is on top it takes
// every event before the menu does.
#include <algorithm>
#include <cstdio>

#include "frontend/app.h"
#include "frontend/input.h"
#include "frontend/screens.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

enum : int { FIELD_KEY, FIELD_ALT_KEY, FIELD_CONTROLLER };

constexpr double CAPTURE_SECONDS = 5;
constexpr int AXIS_THRESHOLD = 24000;  // a stick counts beyond this deflection

// The binding the capture writes into; null when the target names none.
fe_binding* capture_binding() {
  const fe_key_capture& k = g_app.key_capture;
  if (k.is_hotkey)
    return k.target >= 0 && k.target < FE_HOTKEY_COUNT ? &g_app.hotkey_bindings[k.target] : nullptr;
  int inputs = std::min<int>(g_app.desc->input_count, FE_MAX_INPUTS);
  return k.target >= 0 && k.target < inputs ? &g_app.bindings[k.target] : nullptr;
}

const char* capture_name() {
  const fe_key_capture& k = g_app.key_capture;
  if (!capture_binding()) return "";
  return k.is_hotkey ? fe_hotkeys[k.target].label : g_app.desc->inputs[k.target].label;
}

// Ends the capture, with or without a change.
void close_capture() { fe_screen_pop(); }

}  // namespace

void ui_key_capture_event(const SDL_Event& e) {
  const fe_key_capture& k = g_app.key_capture;
  fe_binding* b = capture_binding();
  switch (e.type) {
    case SDL_KEYDOWN: {
      if (e.key.repeat) return;
      int scancode = static_cast<int>(e.key.keysym.scancode);
      bool menu_hotkey = k.is_hotkey && k.target == FE_HOTKEY_MENU;
      if (scancode == SDL_SCANCODE_ESCAPE && !menu_hotkey) {
        close_capture();
        return;
      }
      if (k.field == FIELD_CONTROLLER) return;
      if (b && k.field == FIELD_KEY) b->key = scancode;
      if (b && k.field == FIELD_ALT_KEY) b->alt_key = scancode;
      close_capture();
      return;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (k.field != FIELD_CONTROLLER) return;
      int value = e.caxis.value;
      if (value <= AXIS_THRESHOLD && value >= -AXIS_THRESHOLD) return;
      if (b) b->controller = FE_CONTROLLER_AXIS_BASE + 2 * e.caxis.axis + (value > 0 ? 1 : 0);
      close_capture();
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      if (k.field != FIELD_CONTROLLER) return;
      if (b) b->controller = e.cbutton.button;
      close_capture();
      return;
    default: return;
  }
}

void fe_menu_key_capture() {
  SDL_Renderer* r = g_app.renderer;
  const fe_key_capture& k = g_app.key_capture;
  int W = g_app.output_w, H = g_app.output_h;
  int cx = W / 2, cy = H / 2;
  ui_fill_rect(r, 0, 0, W, H, ui_style.dialog_shade);
  int bw = ui_dialog_width(ui_pct(720));
  ui_round_rect(r, cx - bw / 2, cy - ui_pct(110), bw, ui_pct(220), ui_pct(14),
                ui_style.capture_box);
  // Each text keeps inside the box, smaller when the box is narrow.
  int room = bw - ui_pct(48);
  const char* prompt = k.field == FIELD_CONTROLLER ? "Press a controller button or move a stick for"
                                                   : "Press a key for";
  ui_draw_text(r, prompt, cx, cy - ui_pct(70), ui_fit_size(prompt, ui_pct(24), room),
               ui_style.capture_prompt, UI_ALIGN_CENTRE);
  const char* name = capture_name();
  ui_draw_text(r, name, cx, cy - ui_pct(30), ui_fit_size(name, ui_pct(36), room), ui_accent(),
               UI_ALIGN_CENTRE);

  double waited = 0;
  if (g_app.perf_freq) {
    auto ticks = static_cast<std::int64_t>(fe_now() - k.started_at);
    waited = static_cast<double>(ticks) / static_cast<double>(g_app.perf_freq);
  }
  double remaining = CAPTURE_SECONDS - waited;
  char line[64];
  std::snprintf(line, sizeof line, "Waiting %.0f s  -  Esc cancels", std::max(0.0, remaining));
  ui_draw_text(r, line, cx, cy + ui_pct(40), ui_fit_size(line, ui_pct(20), room),
               ui_style.dialog_hint, UI_ALIGN_CENTRE);
  if (remaining <= 0) close_capture();
}
