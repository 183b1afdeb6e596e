// The typed settings: defaults, the keys of settings.ini, the ranges forced at load and saving.
#pragma once

#include <cstdint>

#include "frontend/input.h"

enum : int {
  FE_MAX_DSW = 4,
  FE_PLAYER_SLOTS = 4,
};

// The gadgets: the built-in ones first, then up to 8 of the adapter's readouts.
enum fe_builtin_gadget : int {
  FE_GADGET_FPS,
  FE_GADGET_FRAME_TIME,
  FE_GADGET_INPUT_DISPLAY,
  FE_BUILTIN_GADGETS,
};
enum : int { FE_GADGET_COUNT = FE_BUILTIN_GADGETS + 8 };

// The spots a gadget's position names, and its sizes.
enum fe_gadget_spot : int {
  FE_SPOT_TOP_LEFT,
  FE_SPOT_TOP_RIGHT,
  FE_SPOT_BOTTOM_LEFT,
  FE_SPOT_BOTTOM_RIGHT,
  FE_SPOT_TOP_CENTRE,
  FE_SPOT_BOTTOM_CENTRE,
  FE_GADGET_SPOTS,
};
enum fe_gadget_size : int { FE_GADGET_SMALL, FE_GADGET_MEDIUM, FE_GADGET_LARGE, FE_GADGET_SIZES };

struct fe_gadget_config {
  std::int32_t enabled;
  std::int32_t position;  // fe_gadget_spot, as stored (unchecked)
  std::int32_t size;      // fe_gadget_size, as stored (unchecked)
  std::int32_t offset_x;
  std::int32_t offset_y;
};

struct fe_settings {
  std::int32_t fullscreen;
  std::int32_t window_scale;
  std::int32_t scale_mode;
  std::int32_t aspect_mode;
  std::int32_t filter;
  std::int32_t vsync;
  std::int32_t pacing;  // 1 display sync, anything else exact game rate
  std::int32_t scanlines;
  std::int32_t mask;
  std::int32_t mask_strength;
  std::int32_t brightness;
  std::int32_t gamma;
  std::int32_t border;
  std::int32_t rotation;
  std::int32_t volume;
  std::int32_t mute;
  std::int32_t latency_ms;
  char device[256];
  std::int32_t accent;
  std::int32_t autosave_exit;
  std::int32_t autosave_menu;
  std::int32_t pause_on_focus_loss;
  std::int32_t rewind;
  std::int32_t rewind_mb;
  std::int32_t deadzone;
  std::int32_t menu_combo;
  std::int32_t controller[FE_PLAYER_SLOTS];  // -1 automatic, else an open controller's index
  std::uint16_t dsw[FE_MAX_DSW];
  fe_gadget_config gadgets[FE_GADGET_COUNT];
};

struct fe_hotkey_def {
  const char* id;     // settings key in [hotkeys]
  const char* label;  // shown by the Hotkeys screen
  std::int32_t key;
  std::int32_t alt_key;
};
extern const fe_hotkey_def fe_hotkeys[FE_HOTKEY_COUNT];

// Every integer setting: the rows of fe_setting_rows, in the order a new settings.ini lists them
// (the audio device and the slot come between them, see fe_setting_row::then). Each row names its
// id, and the build checks that the table follows this order.
enum fe_setting_id : int {
  FE_SET_FULLSCREEN,
  FE_SET_WINDOW_SCALE,
  FE_SET_SCALE_MODE,
  FE_SET_ASPECT_MODE,
  FE_SET_FILTER,
  FE_SET_VSYNC,
  FE_SET_PACING,
  FE_SET_SCANLINES,
  FE_SET_MASK,
  FE_SET_MASK_STRENGTH,
  FE_SET_BRIGHTNESS,
  FE_SET_GAMMA,
  FE_SET_BORDER,
  FE_SET_ROTATION,
  FE_SET_VOLUME,
  FE_SET_MUTE,
  FE_SET_LATENCY,
  FE_SET_ACCENT,
  FE_SET_AUTOSAVE_EXIT,
  FE_SET_AUTOSAVE_MENU,
  FE_SET_PAUSE_ON_FOCUS_LOSS,
  FE_SET_REWIND,
  FE_SET_REWIND_MB,
  FE_SET_DEADZONE,
  FE_SET_MENU_COMBO,
  FE_SETTING_COUNT,
};

// The keys of settings.ini that are no integer setting: the audio device's name and the current
// slot. Each is written right after the row of the table that names it.
enum fe_setting_then : int { FE_THEN_NOTHING, FE_THEN_DEVICE, FE_THEN_SLOT };

// One integer setting: its id, where settings.ini keeps it, its field, the range forced at load
// (lo > hi: taken as read), its default, what one step on its page adds, whether a step goes round
// from hi to lo and back (a choice) rather than stopping at the ends (a number), the names of a
// choice's values from lo up (none where the page names them itself), and the key written after
// it.
struct fe_setting_row {
  fe_setting_id id;  // also its place in fe_setting_rows
  const char* section;
  const char* key;
  std::int32_t fe_settings::*field;
  std::int32_t lo, hi;
  std::int32_t initial;  // the default
  std::int32_t step;
  bool wraps;
  const char* const* names;
  fe_setting_then then = FE_THEN_NOTHING;
};
extern const fe_setting_row fe_setting_rows[FE_SETTING_COUNT];

// The menu accents the accent setting offers: their names are the setting's, their colours the
// menus' style.
enum : int { FE_ACCENT_COUNT = 6 };

// The setting's value in g_app.settings.
std::int32_t& fe_setting(int id);
// Moves the setting d steps (a number within its range, a choice round its values).
void fe_setting_step(int id, int d);
// The name of a named setting's value (a value outside the range shows the nearest name); empty
// for a setting whose row names no values.
const char* fe_setting_name(int id);
// The value within the setting's range.
std::int32_t fe_setting_clamp(int id, std::int32_t v);

// Resets g_app.settings to the defaults (DIP words from the adapter's rows, full screen on a
// Steam Deck).
void fe_settings_defaults();
// Returns the integer settings of one section of settings.ini to their defaults; the rest stay.
void fe_settings_restore(const char* section);
// Every input binding from its adapter row, every hotkey binding to its default.
void fe_bindings_defaults();
// Reads every key of g_app.ini into the settings, the paths, the slot and the bindings, then
// forces the ranges. Called after fe_ini_load succeeded.
void fe_settings_load();
// Writes every value into g_app.ini and saves it to settings.ini. A failure is logged with its
// reason and told on screen ("Settings not saved: REASON") once until a save succeeds again. A
// text that settings.ini could not give back (a path holding a line end) is stored empty, logged.
int fe_settings_save();
// Gadgets with a configuration: the built-in ones, then the adapter's rows as far as there is
// room (at most FE_GADGET_COUNT in all; an adapter with more rows has the rest unconfigured).
int fe_gadget_count();
