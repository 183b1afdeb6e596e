// The Display and Audio pages. Every change is stored in the settings at once and applied at once
// where it has an immediate effect; leaving the page writes settings.ini. While a game runs the
// Display page shows the picture with the current settings beside the list.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/notify.h"
#include "frontend/picture.h"
#include "frontend/settings.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

bool percent_row(int id, const char* label, int enabled, const char* help) {
  char value[16];
  std::snprintf(value, sizeof value, "%d%%", fe_setting(id));
  return ui_setting_row(id, label, value, enabled, help);
}

// Only the display group returns to its defaults; the accent, audio, input, DIP and gadget
// settings stay as they are.
void restore_display_defaults() {
  fe_settings_restore("display");
  g_app.lut_dirty = 1;
  fe_display_apply(FE_DISPLAY_ALL);
  fe_toast("Display settings restored");
}

// The picture as the settings draw it, undimmed, right of the list.
void live_preview() {
  if (!g_app.running || !g_app.renderer) return;
  // The game is held under the menu: its picture is corrected again as brightness and gamma
  // change, so that the preview shows them at once.
  if (g_app.lut_dirty) fe_video_upload();
  int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  SDL_Rect area;
  area.x = W * 52 / 100;
  area.y = u * 150 / 100;
  area.w = W - area.x - u * 48 / 100;
  area.h = H - u * 120 / 100 - u * 150 / 100;
  if (area.w <= u * 2 / 100 || area.h <= 0 || area.x < ui_list_right()) return;
  SDL_RenderSetViewport(g_app.renderer, &area);
  fe_draw_picture(area.w, area.h, false);
  SDL_RenderSetViewport(g_app.renderer, nullptr);
}

// The index of the device the setting names (the last one of that name), -1 for none.
int current_device(int n) {
  const char* wanted = g_app.settings.device;
  int c = -1;
  if (!wanted[0]) return c;
  for (int i = 0; i < n; ++i) {
    const char* name = g_ui_audio_devices.name(i);
    if (name && std::strcmp(name, wanted) == 0) c = i;
  }
  return c;
}

}  // namespace

void fe_menu_display() {
  fe_settings& s = g_app.settings;
  ui_header("Display", nullptr);

  if (ui_step_item("Mode", s.fullscreen ? "Fullscreen" : "Windowed", 1,
                   "Borderless fullscreen or a window.")) {
    s.fullscreen = !s.fullscreen;
    fe_display_apply(FE_DISPLAY_WINDOW);
  }
  char value[32];
  std::snprintf(value, sizeof value, "%dx", s.window_scale);
  if (ui_setting_row(FE_SET_WINDOW_SCALE, "Window Size", value, !s.fullscreen,
                     "Initial window size as a multiple of the native height."))
    fe_display_apply(FE_DISPLAY_WINDOW);
  ui_named_setting_row(FE_SET_SCALE_MODE, "Scaling",
                       "Integer keeps every source line the same height (pixel-perfect).");
  ui_named_setting_row(FE_SET_ASPECT_MODE, "Aspect Ratio",
                       "4:3 matches the original arcade monitor.");
  if (ui_named_setting_row(FE_SET_FILTER, "Filtering", nullptr))
    fe_display_apply(FE_DISPLAY_FILTER);
  if (ui_step_item("VSync", ui_on_off(s.vsync), 1,
                   "Synchronise presentation with the display refresh.")) {
    s.vsync = !s.vsync;
    fe_display_apply(FE_DISPLAY_VSYNC);
  }
  if (int d = ui_step_item("Frame Pacing", s.pacing == 1 ? "Display sync" : "Exact game rate", 1,
                           "Exact keeps the game's own frame rate; Display sync locks one game "
                           "frame per refresh when the "
                           "display is 59-61 Hz."))
    s.pacing = ((s.pacing & 1) + d) & 1;  // settings.ini may hold any number here
  ui_named_setting_row(FE_SET_ROTATION, "Rotation",
                       "Rotate the picture for rotated or vertical monitors.");
  percent_row(FE_SET_SCANLINES, "Scanlines", 1, "Darkens every other line of the scaled picture.");
  ui_named_setting_row(FE_SET_MASK, "Phosphor Mask", "Simulated CRT phosphor pattern.");
  percent_row(FE_SET_MASK_STRENGTH, "Mask Strength", s.mask != 0, nullptr);
  if (percent_row(FE_SET_BRIGHTNESS, "Brightness", 1, nullptr)) g_app.lut_dirty = 1;
  std::snprintf(value, sizeof value, "%.2f", s.gamma / 100.0);
  if (ui_setting_row(FE_SET_GAMMA, "Gamma", value, 1, nullptr)) g_app.lut_dirty = 1;
  ui_named_setting_row(FE_SET_BORDER, "Background", "What fills the space around the picture.");
  ui_named_setting_row(FE_SET_ACCENT, "Menu Accent", nullptr);
  if (ui_item("Restore Defaults", nullptr, 1, nullptr, "Reset display settings only."))
    restore_display_defaults();
  ui_footer();
  live_preview();
  ui_page_back(FE_SCREEN_DISPLAY);
}

void fe_menu_audio() {
  fe_settings& s = g_app.settings;
  const fe_audio_state& out = g_app.audio_out;
  ui_header("Audio", nullptr);

  percent_row(FE_SET_VOLUME, "Master Volume", 1, nullptr);
  if (ui_step_item("Mute", ui_on_off(s.mute), 1, nullptr)) s.mute = !s.mute;

  int n = g_ui_audio_devices.count();
  if (n < 0) n = 0;
  int c = current_device(n);
  if (int d = ui_step_item("Output Device", c < 0 ? "System default" : s.device, n > 0,
                           "Changes take effect immediately.")) {
    int f = c + d;
    if (f < -1) f = n - 1;
    if (f >= n) f = -1;
    const char* name = f < 0 ? nullptr : g_ui_audio_devices.name(f);
    std::snprintf(s.device, sizeof s.device, "%s", name ? name : "");
    fe_audio_reopen();
  }

  char value[64];
  std::snprintf(value, sizeof value, "%d ms", s.latency_ms);
  if (ui_setting_row(FE_SET_LATENCY, "Latency Target", value, 1,
                     "Lower is more responsive; raise it only if you hear crackling."))
    fe_audio_reopen();
  std::snprintf(value, sizeof value, "%d Hz -> %d Hz",
                static_cast<int>(g_app.desc->sample_rate + 0.5),
                out.device ? out.obtained.freq : 0);
  ui_item("Output Format", value, 0, nullptr,
          "The game's sound is made at the board's own rate and resampled to the rate the device "
          "plays.");
  std::snprintf(value, sizeof value, "%d underruns, %d drops", out.underruns, out.drops);
  ui_item("Diagnostics", value, 0, nullptr,
          "Counts since start. Non-zero values point to a timing problem; see the log.");
  ui_item("Music / Effects Volume", "Not exposed", 0, nullptr,
          "The board mixes music and effects on one chip, so separate levels are not available.");
  ui_footer();
  ui_page_back(FE_SCREEN_AUDIO);
}
