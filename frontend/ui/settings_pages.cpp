/*
 * Turns a row's activation or left/right delta into one step, applies that step to a setting of
 * the settings table, and writes settings.ini before popping a page on back; the Audio page's
 * device list defaults to SDL's playback devices.
 */
#include "frontend/ui/settings_pages.h"

#include "frontend/app.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/ui/ui.h"

bool ui_page_back(int screen) {
  if (!g_app.menu_input.back || fe_screen_current() != screen) return false;
  fe_settings_save();
  fe_screen_pop();
  return true;
}

int ui_step_item(const char* label, const char* value, int enabled, const char* help) {
  std::int32_t delta = 0;
  // Activation wins over any delta, so pressing the row always steps +1.
  std::int32_t activated = ui_item(label, value, enabled, &delta, help);
  return activated ? 1 : delta;
}

bool ui_setting_row(int id, const char* label, const char* value, int enabled, const char* help) {
  int d = ui_step_item(label, value, enabled, help);
  if (d) fe_setting_step(id, d);
  return d != 0;
}

bool ui_named_setting_row(int id, const char* label, const char* help) {
  return ui_setting_row(id, label, fe_setting_name(id), 1, help);
}

namespace {

// Passing 0 as SDL's capture flag selects playback devices.
int sdl_device_count() { return SDL_GetNumAudioDevices(0); }
const char* sdl_device_name(int index) { return SDL_GetAudioDeviceName(index, 0); }

}  // namespace

ui_audio_devices g_ui_audio_devices = {sdl_device_count, sdl_device_name};
