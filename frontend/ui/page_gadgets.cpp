// The Gadgets screen (each on-screen gadget switched on or off, Enter for its settings) and the
// Gadget settings screen of one gadget: on/off, spot, size and a fine offset.
#include <cstdio>

#include "frontend/app.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/ui/gadgets.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

constexpr int OFFSET_STEP = 8, OFFSET_X_MAX = 400, OFFSET_Y_MAX = 300;

const char* gadget_help(int g) {
  if (g == FE_GADGET_INPUT_DISPLAY) return "Shows the inputs sent to the board each frame.";
  if (g >= FE_BUILTIN_GADGETS) return "Read from the game's verified RAM layout.";
  return nullptr;
}

// An offset moved by a step of 8 and kept within +-limit (a stored value may lie anywhere).
std::int32_t next_offset(std::int32_t v, int step, int limit) {
  long long next = static_cast<long long>(v) + static_cast<long long>(OFFSET_STEP) * step;
  return next < -limit ? -limit : next > limit ? limit : static_cast<std::int32_t>(next);
}

void offset_row(const char* label, std::int32_t* v, int limit, const char* help) {
  char value[16];
  std::snprintf(value, sizeof value, "%+d", *v);
  int d = ui_step_item(label, value, 1, help);
  if (d) *v = next_offset(*v, d, limit);
}

}  // namespace

void fe_menu_gadgets() {
  ui_header("Gadgets", "Enter: position and size");
  for (int g = 0; g < fe_gadget_count(); ++g) {
    fe_gadget_config& c = g_app.settings.gadgets[g];
    char value[64];
    if (c.enabled)
      std::snprintf(value, sizeof value, "On  -  %s", ui_gadget_spot_name(c.position));
    else
      std::snprintf(value, sizeof value, "Off");
    std::int32_t delta = 0;
    if (ui_item(ui_gadget_label(g), value, 1, &delta, gadget_help(g))) {
      g_app.gadget_edit = g;
      fe_screen_push(FE_SCREEN_GADGET_EDIT);
    } else if (delta) {
      c.enabled = !c.enabled;
    }
  }
  ui_footer();
  ui_page_back(FE_SCREEN_GADGETS);
}

void fe_menu_gadget_edit() {
  int g = g_app.gadget_edit;
  if (g < 0 || g >= fe_gadget_count()) {  // no such gadget: back to the list
    fe_screen_pop();
    return;
  }
  fe_gadget_config& c = g_app.settings.gadgets[g];
  ui_header(ui_gadget_label(g), nullptr);
  if (ui_step_item("Enabled", ui_on_off(c.enabled), 1, nullptr)) c.enabled = !c.enabled;
  // A step brings a stored value that lies outside the tables back into range. The position
  // steps from the stored value (taken wide: settings.ini gives it unchecked); the size steps
  // from the size it is drawn at.
  int d = ui_step_item("Position", ui_gadget_spot_name(c.position), 1, nullptr);
  if (d) {
    long long spot = (static_cast<long long>(c.position) + d) % FE_GADGET_SPOTS;
    c.position = static_cast<std::int32_t>(spot < 0 ? spot + FE_GADGET_SPOTS : spot);
  }
  d = ui_step_item("Size", ui_gadget_size_name(c.size), 1, nullptr);
  if (d) c.size = ui_wrap(ui_gadget_size(c.size), d, FE_GADGET_SIZES);
  offset_row("Offset X", &c.offset_x, OFFSET_X_MAX, "Fine horizontal adjustment in UI pixels.");
  offset_row("Offset Y", &c.offset_y, OFFSET_Y_MAX, nullptr);
  ui_footer();
  ui_page_back(FE_SCREEN_GADGET_EDIT);
}
