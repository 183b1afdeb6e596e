#include "frontend/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/ini.h"

const fe_hotkey_def fe_hotkeys[FE_HOTKEY_COUNT] = {
    {"menu", "Quick Menu", SDL_SCANCODE_ESCAPE, -1},
    {"quick_save", "Quick Save", SDL_SCANCODE_F5, -1},
    {"quick_load", "Quick Load", SDL_SCANCODE_F9, -1},
    {"slot_prev", "Previous Slot", SDL_SCANCODE_F6, -1},
    {"slot_next", "Next Slot", SDL_SCANCODE_F7, -1},
    {"screenshot", "Screenshot", SDL_SCANCODE_F12, -1},
    {"fullscreen", "Toggle Fullscreen", SDL_SCANCODE_F11, -1},
    {"rewind", "Rewind (hold)", SDL_SCANCODE_BACKSPACE, -1},
    {"pause", "Pause", SDL_SCANCODE_PAUSE, SDL_SCANCODE_P},
    {"toggle_fps", "Toggle FPS", SDL_SCANCODE_F10, -1},
    {"reset", "Reset Game", SDL_SCANCODE_F3, -1},
};

namespace {

const char* const builtin_gadgets[FE_BUILTIN_GADGETS] = {"fps", "frame_time", "input_display"};

// An integer setting: its section, key and the range forced at load (lo > hi: taken as read).
struct int_key {
  const char* section;
  const char* key;
  std::int32_t fe_settings::*field;
  std::int32_t lo, hi;
};

constexpr std::int32_t AS_READ = 1, NO_HI = 0;  // lo > hi marks "taken as read"

const int_key int_keys[] = {
    {"display", "fullscreen", &fe_settings::fullscreen, AS_READ, NO_HI},
    {"display", "window_scale", &fe_settings::window_scale, 1, 8},
    {"display", "scale_mode", &fe_settings::scale_mode, 0, 1},
    {"display", "aspect_mode", &fe_settings::aspect_mode, 0, 1},
    {"display", "filter", &fe_settings::filter, 0, 1},
    {"display", "vsync", &fe_settings::vsync, AS_READ, NO_HI},
    {"display", "pacing", &fe_settings::pacing, AS_READ, NO_HI},
    {"display", "scanlines", &fe_settings::scanlines, 0, 100},
    {"display", "mask", &fe_settings::mask, 0, 3},
    {"display", "mask_strength", &fe_settings::mask_strength, 0, 100},
    {"display", "brightness", &fe_settings::brightness, 50, 150},
    {"display", "gamma", &fe_settings::gamma, 50, 200},
    {"display", "border", &fe_settings::border, 0, 2},
    {"display", "rotation", &fe_settings::rotation, 0, 3},
    {"audio", "volume", &fe_settings::volume, 0, 100},
    {"audio", "mute", &fe_settings::mute, AS_READ, NO_HI},
    {"audio", "latency_ms", &fe_settings::latency_ms, 16, 250},
    {"ui", "accent", &fe_settings::accent, 0, 5},
    {"ui", "autosave_exit", &fe_settings::autosave_exit, AS_READ, NO_HI},
    {"ui", "autosave_menu", &fe_settings::autosave_menu, AS_READ, NO_HI},
    {"ui", "pause_on_focus_loss", &fe_settings::pause_on_focus_loss, AS_READ, NO_HI},
    {"ui", "rewind", &fe_settings::rewind, AS_READ, NO_HI},
    {"ui", "rewind_mb", &fe_settings::rewind_mb, 16, 512},
    {"input", "deadzone", &fe_settings::deadzone, 5, 90},
    {"input", "menu_combo", &fe_settings::menu_combo, 0, 3},
};

std::int32_t clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

const char* gadget_id(int i) {
  return i < FE_BUILTIN_GADGETS ? builtin_gadgets[i]
                                : g_app.desc->gadgets[i - FE_BUILTIN_GADGETS].id;
}

int input_count() {
  int n = g_app.desc->input_count;
  return n > FE_MAX_INPUTS ? FE_MAX_INPUTS : n < 0 ? 0 : n;
}

int dsw_count() {
  int n = g_app.desc->dsw_count;
  return n > FE_MAX_DSW ? FE_MAX_DSW : n < 0 ? 0 : n;
}

void read_binding(const char* section, const char* key, fe_binding* b) {
  const char* value = fe_ini_get(&g_app.ini, section, key);
  int k, a, c;
  if (value && std::sscanf(value, "%d,%d,%d", &k, &a, &c) == 3) *b = {k, a, c};
}

void write_binding(const char* section, const char* key, const fe_binding& b) {
  char text[48];
  std::snprintf(text, sizeof text, "%d,%d,%d", b.key, b.alt_key, b.controller);
  fe_ini_set(&g_app.ini, section, key, text);
}

}  // namespace

int fe_gadget_count() {
  const adapter* d = g_app.desc;
  int rows = d->gadgets && d->gadget_count > 0 ? d->gadget_count : 0;
  int n = FE_BUILTIN_GADGETS + rows;
  return n > FE_GADGET_COUNT ? FE_GADGET_COUNT : n;
}

void fe_settings_defaults() {
  fe_settings& s = g_app.settings;
  std::memset(&s, 0, sizeof s);
  s.window_scale = 3;
  s.vsync = 1;
  s.mask_strength = 30;
  s.brightness = 100;
  s.gamma = 100;
  s.border = 1;
  s.volume = 80;
  s.latency_ms = 64;
  s.autosave_exit = 1;
  s.autosave_menu = 1;
  s.pause_on_focus_loss = 1;
  s.rewind_mb = 64;
  s.deadzone = 30;
  for (int p = 0; p < FE_PLAYER_SLOTS; ++p) s.controller[p] = p;
  for (auto& w : s.dsw) w = 0xFFFF;
  const adapter* d = g_app.desc;
  for (int i = 0; i < d->dip_count; ++i) {
    const adapter_dip& dip = d->dips[i];
    if (dip.bank < 0 || dip.bank >= FE_MAX_DSW) continue;
    std::uint16_t& w = s.dsw[dip.bank];
    w = static_cast<std::uint16_t>((w & ~dip.mask) | (dip.default_value & dip.mask));
  }
  for (int i = 0; i < FE_GADGET_COUNT; ++i) s.gadgets[i] = {0, 0, 1, 0, 0};
  s.gadgets[0].position = 1;  // fps: top right
  s.gadgets[2].position = 3;  // input display: bottom right
  if (std::getenv("SteamDeck") || std::getenv("STEAM_DECK")) s.fullscreen = 1;
}

void fe_bindings_defaults() {
  std::memset(g_app.bindings, 0, sizeof g_app.bindings);
  for (int i = 0; i < input_count(); ++i) {
    const adapter_input& in = g_app.desc->inputs[i];
    g_app.bindings[i] = {in.key, in.alt_key, in.button};
  }
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i)
    g_app.hotkey_bindings[i] = {fe_hotkeys[i].key, fe_hotkeys[i].alt_key, -1};
}

void fe_settings_load() {
  fe_settings& s = g_app.settings;
  const fe_ini* ini = &g_app.ini;
  if (const char* v = fe_ini_get(ini, "paths", "rom"))
    std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", v);
  if (const char* v = fe_ini_get(ini, "paths", "browse_dir"))
    std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", v);
  if (const char* v = fe_ini_get(ini, "audio", "device"))
    std::snprintf(s.device, sizeof s.device, "%s", v);

  for (const int_key& k : int_keys) s.*k.field = fe_ini_get_int(ini, k.section, k.key, s.*k.field);
  g_app.current_slot = fe_ini_get_int(ini, "ui", "slot", 1);
  char key[32];
  for (int p = 0; p < FE_PLAYER_SLOTS; ++p) {
    std::snprintf(key, sizeof key, "p%d_controller", p + 1);
    s.controller[p] = fe_ini_get_int(ini, "input", key, s.controller[p]);
  }
  for (int i = 0; i < dsw_count(); ++i) {
    std::snprintf(key, sizeof key, "dsw%d", i + 1);
    s.dsw[i] = static_cast<std::uint16_t>(fe_ini_get_int(ini, "gameplay", key, s.dsw[i]));
  }
  for (int i = 0; i < input_count(); ++i)
    read_binding("input", g_app.desc->inputs[i].id, &g_app.bindings[i]);
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i)
    read_binding("hotkeys", fe_hotkeys[i].id, &g_app.hotkey_bindings[i]);
  for (int i = 0; i < fe_gadget_count(); ++i) {
    const char* v = fe_ini_get(ini, "gadgets", gadget_id(i));
    if (!v) continue;
    fe_gadget_config& g = s.gadgets[i];
    std::int32_t f[5] = {g.enabled, g.position, g.size, g.offset_x, g.offset_y};
    std::sscanf(v, "%d,%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3], &f[4]);
    g = {f[0], f[1], f[2], f[3], f[4]};
  }

  for (const int_key& k : int_keys)
    if (k.lo <= k.hi) s.*k.field = clamp(s.*k.field, k.lo, k.hi);
  if (g_app.current_slot < 1 || g_app.current_slot > 10) g_app.current_slot = 1;
}

int fe_settings_save() {
  fe_ini* ini = &g_app.ini;
  const fe_settings& s = g_app.settings;
  fe_ini_set(ini, "paths", "rom", g_app.rom_path);
  fe_ini_set(ini, "paths", "browse_dir", g_app.browse_dir);
  for (const int_key& k : int_keys) {
    if (std::strcmp(k.section, "input") == 0) break;  // input keys follow the audio device and slot
    fe_ini_set_int(ini, k.section, k.key, s.*k.field);
    if (std::strcmp(k.key, "latency_ms") == 0) fe_ini_set(ini, "audio", "device", s.device);
  }
  fe_ini_set_int(ini, "ui", "slot", g_app.current_slot);
  fe_ini_set_int(ini, "input", "deadzone", s.deadzone);
  fe_ini_set_int(ini, "input", "menu_combo", s.menu_combo);
  char key[32], text[64];
  for (int p = 0; p < FE_PLAYER_SLOTS; ++p) {
    std::snprintf(key, sizeof key, "p%d_controller", p + 1);
    fe_ini_set_int(ini, "input", key, s.controller[p]);
  }
  for (int i = 0; i < input_count(); ++i)
    write_binding("input", g_app.desc->inputs[i].id, g_app.bindings[i]);
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i)
    write_binding("hotkeys", fe_hotkeys[i].id, g_app.hotkey_bindings[i]);
  for (int i = 0; i < dsw_count(); ++i) {
    std::snprintf(key, sizeof key, "dsw%d", i + 1);
    std::snprintf(text, sizeof text, "0x%04X", s.dsw[i]);
    fe_ini_set(ini, "gameplay", key, text);
  }
  for (int i = 0; i < fe_gadget_count(); ++i) {
    const fe_gadget_config& g = s.gadgets[i];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%d", g.enabled, g.position, g.size, g.offset_x,
                  g.offset_y);
    fe_ini_set(ini, "gadgets", gadget_id(i), text);
  }

  if (g_app.settings_locked) {
    fe_log("settings not written: %s could not be read at start-up", g_app.settings_path);
    return 0;
  }
  if (!fe_ini_save(ini, g_app.settings_path)) {
    fe_log("could not write settings to %s", g_app.settings_path);
    return 0;
  }
  return 1;
}
