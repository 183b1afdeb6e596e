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
