#include "frontend/ui/settings_pages.h"

#include "frontend/app.h"
#include "frontend/settings.h"
#include "frontend/ui/ui.h"

bool ui_page_back(int screen) {
  if (!g_app.menu_input.back || ui_current_screen() != screen) return false;
  fe_settings_save();
  ui_pop();
  return true;
}

int ui_step_item(const char* label, const char* value, int enabled, const char* help) {
  std::int32_t delta = 0;
  std::int32_t activated = ui_item(label, value, enabled, &delta, help);
  return activated ? 1 : delta;
}
