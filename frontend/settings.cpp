/*
 * Holds the frontend's settings and key bindings, all kept in g_app. The table fe_setting_rows
 * ties each numeric setting to its ini section and key, its field of fe_settings, its range,
 * default, step and shown names, so clamping, stepping, naming, defaults, load and save all walk
 * the same rows. fe_settings_defaults and fe_bindings_defaults must run before fe_settings_load,
 * because load passes each current value as the fallback for an absent key. fe_settings_save first
 * puts every value into g_app.ini and only then writes the file, unless the data folder is busy or
 * the settings file is locked.
 */
#include "frontend/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/ini.h"
#include "frontend/notify.h"

// Default keys of each hotkey; -1 marks no alternative key. The id is the key of the hotkey's
// binding in the "hotkeys" section.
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

// These ids take the first FE_BUILTIN_GADGETS gadget indices; the adapter's gadgets follow them
// (see gadget_id).
const char* const builtin_gadgets[FE_BUILTIN_GADGETS] = {"fps", "frame_time", "input_display"};

// A value v of a named row shows names[v - lo]; with lo 0, the row's hi is the last index, given
// by last().
const char* const scale_names[] = {"Fit to screen", "Integer"};
const char* const aspect_names[] = {"Original 4:3", "Square pixels"};
const char* const filter_names[] = {"Nearest (sharp)", "Bilinear (smooth)"};
const char* const mask_names[] = {"Off", "Aperture grille", "Shadow mask", "Slot mask"};
const char* const border_names[] = {"Black", "Gradient wallpaper", "Ambient glow"};
const char* const rotation_names[] = {"0 (original)", "90", "180", "270"};
const char* const combo_names[] = {"Back + Start", "Guide", "Right stick click", "L3 + R3"};
const char* const accent_names[] = {"Azure", "Amber", "Crimson", "Jade", "Violet", "Silver"};
static_assert(std::size(accent_names) == FE_ACCENT_COUNT);

// The last index of a names array, e.g. 3 for mask_names with its four names.
template <int N>
constexpr int last(const char* const (&)[N]) {
  return N - 1;
}

// With lo 1 above hi 0, fe_setting_clamp returns such a value unchanged: a fullscreen of 5 in the
// file stays 5.
constexpr std::int32_t AS_READ = 1, NO_HI = 0;  // lo > hi marks "taken as read"

}  // namespace

// Each row gives id, section, key, field, lo, hi, default, step, whether stepping wraps, names,
// and optionally what fe_settings_save writes right after it: the audio device after latency_ms,
// the current slot after rewind_mb.
constexpr fe_setting_row fe_setting_rows[FE_SETTING_COUNT] = {
    {FE_SET_FULLSCREEN, "display", "fullscreen", &fe_settings::fullscreen, AS_READ, NO_HI, 0, 1,
     false, nullptr},
    {FE_SET_WINDOW_SCALE, "display", "window_scale", &fe_settings::window_scale, 1, 8, 3, 1, false,
     nullptr},
    {FE_SET_SCALE_MODE, "display", "scale_mode", &fe_settings::scale_mode, 0, last(scale_names), 0,
     1, true, scale_names},
    {FE_SET_ASPECT_MODE, "display", "aspect_mode", &fe_settings::aspect_mode, 0, last(aspect_names),
     0, 1, true, aspect_names},
    {FE_SET_FILTER, "display", "filter", &fe_settings::filter, 0, last(filter_names), 0, 1, true,
     filter_names},
    {FE_SET_VSYNC, "display", "vsync", &fe_settings::vsync, AS_READ, NO_HI, 1, 1, false, nullptr},
    {FE_SET_PACING, "display", "pacing", &fe_settings::pacing, AS_READ, NO_HI, 0, 1, false,
     nullptr},
    {FE_SET_SCANLINES, "display", "scanlines", &fe_settings::scanlines, 0, 100, 0, 10, false,
     nullptr},
    {FE_SET_MASK, "display", "mask", &fe_settings::mask, 0, last(mask_names), 0, 1, true,
     mask_names},
    {FE_SET_MASK_STRENGTH, "display", "mask_strength", &fe_settings::mask_strength, 0, 100, 30, 10,
     false, nullptr},
    {FE_SET_BRIGHTNESS, "display", "brightness", &fe_settings::brightness, 50, 150, 100, 5, false,
     nullptr},
    {FE_SET_GAMMA, "display", "gamma", &fe_settings::gamma, 50, 200, 100, 5, false, nullptr},
    {FE_SET_BORDER, "display", "border", &fe_settings::border, 0, last(border_names), 1, 1, true,
     border_names},
    {FE_SET_ROTATION, "display", "rotation", &fe_settings::rotation, 0, last(rotation_names), 0, 1,
     true, rotation_names},
    {FE_SET_VOLUME, "audio", "volume", &fe_settings::volume, 0, 100, 80, 5, false, nullptr},
    {FE_SET_MUTE, "audio", "mute", &fe_settings::mute, AS_READ, NO_HI, 0, 1, false, nullptr},
    {FE_SET_LATENCY, "audio", "latency_ms", &fe_settings::latency_ms, 16, 250, 64, 8, false,
     nullptr, FE_THEN_DEVICE},
    {FE_SET_ACCENT, "ui", "accent", &fe_settings::accent, 0, last(accent_names), 0, 1, true,
     accent_names},
    {FE_SET_AUTOSAVE_EXIT, "ui", "autosave_exit", &fe_settings::autosave_exit, AS_READ, NO_HI, 1, 1,
     false, nullptr},
    {FE_SET_AUTOSAVE_MENU, "ui", "autosave_menu", &fe_settings::autosave_menu, AS_READ, NO_HI, 1, 1,
     false, nullptr},
    {FE_SET_PAUSE_ON_FOCUS_LOSS, "ui", "pause_on_focus_loss", &fe_settings::pause_on_focus_loss,
     AS_READ, NO_HI, 1, 1, false, nullptr},
    {FE_SET_REWIND, "ui", "rewind", &fe_settings::rewind, AS_READ, NO_HI, 0, 1, false, nullptr},
    {FE_SET_REWIND_MB, "ui", "rewind_mb", &fe_settings::rewind_mb, 16, 512, 64, 16, false, nullptr,
     FE_THEN_SLOT},
    {FE_SET_DEADZONE, "input", "deadzone", &fe_settings::deadzone, 5, 90, 30, 5, false, nullptr},
    {FE_SET_MENU_COMBO, "input", "menu_combo", &fe_settings::menu_combo, 0, last(combo_names), 0, 1,
     true, combo_names},
};

namespace {

// Each row stands at its id's place: a row left out, added twice or moved does not build.
constexpr bool rows_in_id_order() {
  // Checked at compile time through the static_assert below.
  for (int id = 0; id < FE_SETTING_COUNT; ++id)
    if (fe_setting_rows[id].id != id) return false;
  return true;
}

}  // namespace

static_assert(rows_in_id_order(), "fe_setting_rows must list the rows of fe_setting_id in order");

// A reference into g_app.settings through the row's member pointer; id must lie in
// 0..FE_SETTING_COUNT-1, as it is not checked.
std::int32_t& fe_setting(int id) { return g_app.settings.*fe_setting_rows[id].field; }

std::int32_t fe_setting_clamp(int id, std::int32_t v) {
  const fe_setting_row& r = fe_setting_rows[id];
  // Limits into the row's range, e.g. a window_scale of 12 becomes 8 and 0 becomes 1.
  return r.lo > r.hi ? v : v < r.lo ? r.lo : v > r.hi ? r.hi : v;
}

void fe_setting_step(int id, int d) {
  const fe_setting_row& r = fe_setting_rows[id];
  std::int32_t& v = fe_setting(id);
  if (r.wraps) {
    int count = r.hi - r.lo + 1;
    // Adding count before the second % keeps C++'s negative remainder in range: accent at 0
    // stepped by -1 gives (-1 % 6 + 6) % 6 = 5, Silver.
    v = r.lo + ((v - r.lo + d) % count + count) % count;
  } else {
    // A step of d moves by d steps and stops at the ends: volume 80 plus one step of 5 gives 85,
    // while 100 stays 100.
    v = fe_setting_clamp(id, v + r.step * d);
  }
}

const char* fe_setting_name(int id) {
  const fe_setting_row& r = fe_setting_rows[id];
  // The value is clamped before the lookup, so a stored value out of range shows the name at the
  // nearer end; rows without names give "".
  return r.names ? r.names[fe_setting_clamp(id, fe_setting(id)) - r.lo] : "";
}

namespace {

// The caller keeps i below fe_gadget_count(), so the adapter's index stays within its gadget list.
const char* gadget_id(int i) {
  return i < FE_BUILTIN_GADGETS ? builtin_gadgets[i]
                                : g_app.desc->gadgets[i - FE_BUILTIN_GADGETS].id;
}

// A negative count means no inputs; the count is capped at what the bindings array holds.
int input_count() {
  int n = g_app.desc->input_count;
  return n > FE_MAX_INPUTS ? FE_MAX_INPUTS : n < 0 ? 0 : n;
}

// Capped the same way, at the number of DIP-switch words kept.
int dsw_count() {
  int n = g_app.desc->dsw_count;
  return n > FE_MAX_DSW ? FE_MAX_DSW : n < 0 ? 0 : n;
}

void read_binding(const char* section, const char* key, fe_binding* b) {
  const char* value = fe_ini_get(&g_app.ini, section, key);
  int k, a, c;
  // The binding changes only when all three integers parse; "41,-1" or a missing key leaves the
  // current one.
  if (value && std::sscanf(value, "%d,%d,%d", &k, &a, &c) == 3) *b = {k, a, c};
}

// A text the file could not give back is stored empty instead: read back, it would be another
// value (a path cut at a line end, the rest a line of its own).
void write_text(const char* section, const char* key, const char* value, const char* what) {
  // A value the ini file cannot hold is replaced by an empty one, and the loss is logged.
  if (fe_ini_value_fits(value)) {
    fe_ini_set(&g_app.ini, section, key, value);
    return;
  }
  fe_log("%s is not remembered: settings.ini cannot hold a line end or a blank at either end",
         what);
  fe_ini_set(&g_app.ini, section, key, "");
}

// A save that failed, told on screen the first time after a success, so that every screen left
// does not say it again.
void settings_not_saved(const char* reason) {
  // Reset by a successful save, so the next failure after it is shown again.
  if (g_app.settings_unsaved_told) return;
  g_app.settings_unsaved_told = 1;
  fe_toast("Settings not saved: %s", reason);
}

void write_binding(const char* section, const char* key, const fe_binding& b) {
  char text[48];
  // The same three-integer form that read_binding parses.
  std::snprintf(text, sizeof text, "%d,%d,%d", b.key, b.alt_key, b.controller);
  fe_ini_set(&g_app.ini, section, key, text);
}

}  // namespace

int fe_gadget_count() {
  const adapter* d = g_app.desc;
  // The total is capped at FE_GADGET_COUNT, so adapter gadgets beyond it are neither loaded nor
  // saved.
  int rows = d->gadgets && d->gadget_count > 0 ? d->gadget_count : 0;
  int n = FE_BUILTIN_GADGETS + rows;
  return n > FE_GADGET_COUNT ? FE_GADGET_COUNT : n;
}

void fe_settings_defaults() {
  fe_settings& s = g_app.settings;
  // Zeroed first so every field outside the table has a known value; table fields then take their
  // row's default.
  std::memset(&s, 0, sizeof s);
  for (const fe_setting_row& r : fe_setting_rows) s.*r.field = r.initial;
  for (int p = 0; p < FE_PLAYER_SLOTS; ++p) s.controller[p] = p;
  for (auto& w : s.dsw) w = 0xFFFF;
  const adapter* d = g_app.desc;
  for (int i = 0; i < d->dip_count; ++i) {
    const adapter_dip& dip = d->dips[i];
    if (dip.bank < 0 || dip.bank >= FE_MAX_DSW) continue;
    std::uint16_t& w = s.dsw[dip.bank];
    // Each DIP's default is put into its bits only, the rest staying set: mask 0x0C, default 0x04
    // turns 0xFFFF into 0xFFF3 | 0x04 = 0xFFF7. Banks outside 0..FE_MAX_DSW-1 are skipped.
    w = static_cast<std::uint16_t>((w & ~dip.mask) | (dip.default_value & dip.mask));
  }
  for (int i = 0; i < FE_GADGET_COUNT; ++i)
    s.gadgets[i] = {0, FE_SPOT_TOP_LEFT, FE_GADGET_MEDIUM, 0, 0};
  // All gadgets start off, at the top left, medium size; these two get their own corners.
  s.gadgets[FE_GADGET_FPS].position = FE_SPOT_TOP_RIGHT;
  s.gadgets[FE_GADGET_INPUT_DISPLAY].position = FE_SPOT_BOTTOM_RIGHT;
  // Either environment variable being set, whatever its value, makes fullscreen the default.
  if (std::getenv("SteamDeck") || std::getenv("STEAM_DECK")) s.fullscreen = 1;
}

void fe_settings_restore(const char* section) {
  // Resets only the table settings of one section: the current settings are kept aside, the
  // defaults computed into g_app.settings, that section's fields copied from them into the copy,
  // and the copy put back. Fields outside the table, such as controllers, DIP switches and
  // gadgets, stay as they were.
  fe_settings kept = g_app.settings;
  fe_settings_defaults();
  for (const fe_setting_row& r : fe_setting_rows)
    if (std::strcmp(r.section, section) == 0) kept.*r.field = g_app.settings.*r.field;
  g_app.settings = kept;
}

void fe_bindings_defaults() {
  // Input bindings start from the adapter's keys and button; hotkeys get no controller (-1).
  std::memset(g_app.bindings, 0, sizeof g_app.bindings);
  for (int i = 0; i < input_count(); ++i) {
    const adapter_input& in = g_app.desc->inputs[i];
    g_app.bindings[i] = {in.key, in.alt_key, in.button};
  }
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i)
    g_app.hotkey_bindings[i] = {fe_hotkeys[i].key, fe_hotkeys[i].alt_key, -1};
}

// Every getter gets the current value as its fallback, so a key absent from the file keeps the
// default set earlier. Strings longer than their buffers are cut by snprintf.
void fe_settings_load() {
  fe_settings& s = g_app.settings;
  const fe_ini* ini = &g_app.ini;
  if (const char* v = fe_ini_get(ini, "paths", "rom"))
    std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", v);
  if (const char* v = fe_ini_get(ini, "paths", "browse_dir"))
    std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", v);
  if (const char* v = fe_ini_get(ini, "audio", "device"))
    std::snprintf(s.device, sizeof s.device, "%s", v);

  for (const fe_setting_row& r : fe_setting_rows)
    s.*r.field = fe_ini_get_int(ini, r.section, r.key, s.*r.field);
  g_app.current_slot = fe_ini_get_int(ini, "ui", "slot", FE_SLOT_FIRST);
  char key[32];
  for (int p = 0; p < FE_PLAYER_SLOTS; ++p) {
    std::snprintf(key, sizeof key, "p%d_controller", p + 1);
    s.controller[p] = fe_ini_get_int(ini, "input", key, s.controller[p]);
  }
  for (int i = 0; i < dsw_count(); ++i) {
    std::snprintf(key, sizeof key, "dsw%d", i + 1);
    // Only the low 16 bits of the value read are kept.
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
    // Fields that do not parse keep their current values: "1,2" sets enabled and position only.
    std::sscanf(v, "%d,%d,%d,%d,%d", &f[0], &f[1], &f[2], &f[3], &f[4]);
    g = {f[0], f[1], f[2], f[3], f[4]};
  }

  // Clamping comes after every read, so a hand-edited file cannot leave a setting out of its row's
  // range; a slot out of range becomes FE_SLOT_FIRST.
  for (int id = 0; id < FE_SETTING_COUNT; ++id)
    fe_setting(id) = fe_setting_clamp(id, fe_setting(id));
  if (g_app.current_slot < FE_SLOT_FIRST || g_app.current_slot > FE_SLOT_LAST)
    g_app.current_slot = FE_SLOT_FIRST;
}

// Writes every value into g_app.ini even when the file is not written, so the in-memory ini always
// matches the settings; returns 1 only when the file was written.
int fe_settings_save() {
  fe_ini* ini = &g_app.ini;
  const fe_settings& s = g_app.settings;
  write_text("paths", "rom", g_app.rom_path, "the ROM path");
  write_text("paths", "browse_dir", g_app.browse_dir, "the ROM browser's folder");
  for (const fe_setting_row& r : fe_setting_rows) {
    fe_ini_set_int(ini, r.section, r.key, s.*r.field);
    // A row's "then" entry keeps the extra key next to its row in the write order.
    if (r.then == FE_THEN_DEVICE) write_text("audio", "device", s.device, "the audio device");
    if (r.then == FE_THEN_SLOT) fe_ini_set_int(ini, "ui", "slot", g_app.current_slot);
  }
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

  // Returns 0 without a notice, as that was told at start-up.
  if (g_app.data_folder_busy) return 0;  // said once at start-up
  // A settings file that could not be read at start-up is never overwritten during this run.
  if (g_app.settings_locked) {
    fe_log("settings not written: %s could not be read at start-up", g_app.settings_path);
    settings_not_saved("settings.ini could not be read at start-up");
    return 0;
  }
  char reason[FE_PATH_SIZE + 64];
  if (!fe_ini_save(ini, g_app.settings_path, reason, sizeof reason)) {
    fe_log("could not write settings to %s: %s", g_app.settings_path, reason);
    settings_not_saved(reason);
    return 0;
  }
  // Lets the next failure be shown again.
  g_app.settings_unsaved_told = 0;
  return 1;
}
