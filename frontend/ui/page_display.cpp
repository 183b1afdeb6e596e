// The Display and Audio pages. Every change is stored in the settings at once and applied at once
// where it has an immediate effect; leaving the page writes settings.ini. While a game runs the
// Display page shows the picture with the current settings beside the list.
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/picture.h"
#include "frontend/settings.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

template <int N>
const char* name_of(const char* const (&names)[N], int v) {
  return names[ui_clamp(v, 0, N - 1)];
}

const char* const scale_names[] = {"Fit to screen", "Integer"};
const char* const aspect_names[] = {"Original 4:3", "Square pixels"};
const char* const filter_names[] = {"Nearest (sharp)", "Bilinear (smooth)"};
const char* const rotation_names[] = {"0 (original)", "90", "180", "270"};
const char* const mask_names[] = {"Off", "Aperture grille", "Shadow mask", "Slot mask"};
const char* const border_names[] = {"Black", "Gradient wallpaper", "Ambient glow"};
const char* const accent_names[] = {"Azure", "Amber", "Crimson", "Jade", "Violet", "Silver"};
constexpr int BORDER_COUNT = sizeof border_names / sizeof border_names[0];
constexpr int ACCENT_COUNT = sizeof accent_names / sizeof accent_names[0];

constexpr int PERCENT_STEP = 10, LEVEL_STEP = 5;
constexpr int LATENCY_STEP = 8, LATENCY_MIN = 16, LATENCY_MAX = 250;

int percent_row(const char* label, int v, int enabled, const char* help) {
  char value[16];
  std::snprintf(value, sizeof value, "%d%%", v);
  return ui_step_item(label, value, enabled, help);
}

void apply_filter() {
  ui_set_scale_mode(g_app.renderer, g_app.game_texture,
                    g_app.settings.filter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

void apply_vsync() { ui_set_vsync(g_app.renderer, g_app.settings.vsync); }

// Only the display group returns to its defaults; the accent, audio, input, DIP and gadget
// settings stay as they are.
void restore_display_defaults() {
  fe_settings kept = g_app.settings;
  fe_settings_defaults();
  fe_settings& d = g_app.settings;
  kept.fullscreen = d.fullscreen;
  kept.window_scale = d.window_scale;
  kept.scale_mode = d.scale_mode;
  kept.aspect_mode = d.aspect_mode;
  kept.filter = d.filter;
  kept.vsync = d.vsync;
  kept.pacing = d.pacing;
  kept.scanlines = d.scanlines;
  kept.mask = d.mask;
  kept.mask_strength = d.mask_strength;
  kept.brightness = d.brightness;
  kept.gamma = d.gamma;
  kept.border = d.border;
  kept.rotation = d.rotation;
  g_app.settings = kept;
  g_app.lut_dirty = 1;
  apply_filter();
  apply_vsync();
  fe_window_apply();
  fe_toast("Display settings restored");
}

// The picture as the settings draw it, at full brightness, right of the list.
void live_preview() {
  if (!g_app.running || !g_app.renderer) return;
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

int sdl_device_count() { return SDL_GetNumAudioDevices(0); }
const char* sdl_device_name(int index) { return SDL_GetAudioDeviceName(index, 0); }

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

// Reopens the output for a new device or latency; the menu keeps the game's sound paused.
void reopen_audio() {
  fe_audio_open();
  if (g_app.menu_open && g_app.audio_out.device) SDL_PauseAudioDevice(g_app.audio_out.device, 1);
}

}  // namespace

ui_audio_devices g_ui_audio_devices = {sdl_device_count, sdl_device_name};

void fe_menu_display() {
  fe_settings& s = g_app.settings;
  ui_header("Display", nullptr);

  if (ui_step_item("Mode", s.fullscreen ? "Fullscreen" : "Windowed", 1,
                   "Borderless fullscreen or a window.")) {
    s.fullscreen = !s.fullscreen;
    fe_window_apply();
  }
  char value[32];
  std::snprintf(value, sizeof value, "%dx", s.window_scale);
  if (int d = ui_step_item("Window Size", value, !s.fullscreen,
                           "Initial window size as a multiple of the native height.")) {
    s.window_scale = ui_clamp(s.window_scale + d, 1, 8);
    fe_window_apply();
  }
  if (int d = ui_step_item("Scaling", name_of(scale_names, s.scale_mode), 1,
                           "Integer keeps every source line the same height (pixel-perfect)."))
    s.scale_mode = (s.scale_mode + d) & 1;
  if (int d = ui_step_item("Aspect Ratio", name_of(aspect_names, s.aspect_mode), 1,
                           "4:3 matches the original arcade monitor."))
    s.aspect_mode = (s.aspect_mode + d) & 1;
  if (int d = ui_step_item("Filtering", name_of(filter_names, s.filter), 1, nullptr)) {
    s.filter = (s.filter + d) & 1;
    apply_filter();
  }
  if (ui_step_item("VSync", ui_on_off(s.vsync), 1,
                   "Synchronise presentation with the display refresh.")) {
    s.vsync = !s.vsync;
    apply_vsync();
  }
  if (int d = ui_step_item("Frame Pacing", s.pacing == 1 ? "Display sync" : "Exact game rate", 1,
                           "Exact keeps the game's own frame rate; Display sync locks one game "
                           "frame per refresh when the "
                           "display is 59-61 Hz."))
    s.pacing = ((s.pacing & 1) + d) & 1;  // settings.ini may hold any number here
  if (int d = ui_step_item("Rotation", name_of(rotation_names, s.rotation), 1,
                           "Rotate the picture for rotated or vertical monitors."))
    s.rotation = (s.rotation + d) & 3;
  if (int d = percent_row("Scanlines", s.scanlines, 1,
                          "Darkens every other line of the scaled picture."))
    s.scanlines = ui_clamp(s.scanlines + PERCENT_STEP * d, 0, 100);
  if (int d = ui_step_item("Phosphor Mask", name_of(mask_names, s.mask), 1,
                           "Simulated CRT phosphor pattern."))
    s.mask = (s.mask + d) & 3;
  if (int d = percent_row("Mask Strength", s.mask_strength, s.mask != 0, nullptr))
    s.mask_strength = ui_clamp(s.mask_strength + PERCENT_STEP * d, 0, 100);
  if (int d = percent_row("Brightness", s.brightness, 1, nullptr)) {
    s.brightness = ui_clamp(s.brightness + LEVEL_STEP * d, 50, 150);
    g_app.lut_dirty = 1;
  }
  std::snprintf(value, sizeof value, "%.2f", s.gamma / 100.0);
  if (int d = ui_step_item("Gamma", value, 1, nullptr)) {
    s.gamma = ui_clamp(s.gamma + LEVEL_STEP * d, 50, 200);
    g_app.lut_dirty = 1;
  }
  if (int d = ui_step_item("Background", name_of(border_names, s.border), 1,
                           "What fills the space around the picture."))
    s.border = ui_wrap(s.border, d, BORDER_COUNT);
  if (int d = ui_step_item("Menu Accent", name_of(accent_names, s.accent), 1, nullptr))
    s.accent = ui_wrap(s.accent, d, ACCENT_COUNT);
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

  if (int d = percent_row("Master Volume", s.volume, 1, nullptr))
    s.volume = ui_clamp(s.volume + LEVEL_STEP * d, 0, 100);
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
    reopen_audio();
  }

  char value[64];
  std::snprintf(value, sizeof value, "%d ms", s.latency_ms);
  if (int d = ui_step_item("Latency Target", value, 1,
                           "Lower is more responsive; raise it only if you hear crackling.")) {
    s.latency_ms = ui_clamp(s.latency_ms + LATENCY_STEP * d, LATENCY_MIN, LATENCY_MAX);
    reopen_audio();
  }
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
