// What the settings pages (Controls, Hotkeys, Gameplay, Display, Audio, Extras, ROM Selection)
// share: the step a left/right row takes, On/Off texts, ranges, and leaving a page.
#pragma once

#include <cstdint>

// A left/right row (ui_item with a delta); its step this pass: +1 when it was activated, else
// the delta (-1, +1 or 0).
int ui_step_item(const char* label, const char* value, int enabled, const char* help);

// The row of a setting of the settings table showing `value`: a step moves the setting by its
// step within its range (a named one round its names). True when the row was stepped or
// activated.
bool ui_setting_row(int id, const char* label, const char* value, int enabled, const char* help);
// The same for a named setting, showing the name of its value.
bool ui_named_setting_row(int id, const char* label, const char* help);

inline const char* ui_on_off(int on) { return on ? "On" : "Off"; }

inline int ui_clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// v + d wrapped into 0 .. count - 1 in both directions.
inline int ui_wrap(int v, int d, int count) { return ((v + d) % count + count) % count; }

// The page's reaction to back while it is the screen on top: settings.ini is written, then the
// screen is popped. True when it left.
bool ui_page_back(int screen);

// The playback devices the Audio page cycles through: SDL's unless a test replaces them.
struct ui_audio_devices {
  int (*count)();
  const char* (*name)(int index);  // may give null
};
extern ui_audio_devices g_ui_audio_devices;
