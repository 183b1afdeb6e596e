// The frontend's whole state: one record, one instance for the life of the process, read and
// written directly by every frontend and menu function. The record starts zeroed; fe_startup
// fills it, the main loop runs over it and fe_shutdown tears it down.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "frontend/adapter.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/ini.h"
#include "frontend/input.h"
#include "frontend/frame.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/profile.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/state.h"

// ---------------------------------------------------------------------------------------------
// Menus and on-screen UI

struct fe_menu_input {
  std::int32_t up, down, left, right;
  std::int32_t accept;
  std::int32_t back;
  std::int32_t page_up, page_down;
  std::int32_t special;  // 0 none, 1 Tab / Y, 2 Delete / X
  std::int32_t mouse_x, mouse_y;
  std::int32_t mouse_moved;
  std::int32_t click;
  std::int32_t wheel;
};

struct ui_layout {
  std::int32_t screen;  // the screen whose header started this list; its rows and footer act on it
  std::int32_t item_count;
  std::int32_t x, width;
  std::int32_t row_height;
  std::int32_t top, bottom;
  std::int32_t visible_rows;
  // The right edge of the translucent panel the menu lies on over a shown game this pass; 0 when
  // the menu has a background of its own across the whole window.
  std::int32_t panel_right;
};

struct fe_key_capture {
  std::int32_t target;  // index into bindings, or hotkey_bindings when is_hotkey
  std::int32_t field;   // 0 key, 1 alternate key, 2 controller
  std::int32_t is_hotkey;
  std::uint64_t started_at;
};

// ---------------------------------------------------------------------------------------------
// The application record

struct fe_app {
  // Descriptor
  const adapter* desc;  // always &desc_copy
  adapter desc_copy;

  // SDL objects and output size
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Texture* game_texture;
  SDL_Texture* scanline_texture;
  SDL_Texture* mask_texture;
  SDL_Texture* glow_texture;
  // The background of a menu over the held game (border, dimmed picture and panel), drawn anew
  // only when something it shows changes: backdrop_key holds what it was drawn from.
  SDL_Texture* backdrop_texture;
  std::int64_t backdrop_key[14];
  std::uint32_t picture_serial;    // counts the uploads of the game picture
  std::int32_t mask_built_for[4];  // width, height, mask type, strength
  std::int32_t output_w;
  std::int32_t output_h;

  // Paths
  char data_dir[FE_PATH_SIZE];
  char settings_path[FE_PATH_SIZE];
  char states_dir[FE_PATH_SIZE];
  char nvram_dir[FE_PATH_SIZE];
  char screenshots_dir[FE_PATH_SIZE];
  char movies_dir[FE_PATH_SIZE];
  char log_path[FE_PATH_SIZE];
  // Another instance holds the data folder's lock, or no lock could be taken on it: this one
  // writes none of the files they share (settings.ini, the EEPROM files, the automatic save and the slots), and its log
  // goes to the error stream only.
  std::int32_t data_folder_busy;

  // Settings
  fe_ini ini;
  fe_settings settings;
  fe_binding bindings[FE_MAX_INPUTS];
  fe_binding hotkey_bindings[FE_HOTKEY_COUNT];
  // settings.ini exists but could not be read: it is never written during this run, so the
  // user's file is not replaced by defaults.
  std::int32_t settings_locked;
  // A failed save of the settings has been told on screen; a save that succeeds clears it.
  std::int32_t settings_unsaved_told;

  // Profile and features
  fe_profile profile;
  std::int32_t feature_on[FE_FEATURE_COUNT];
  char feature_summary[400];

  // ROM and game state
  char rom_path[FE_PATH_SIZE];
  std::int32_t rom_loaded;
  char rom_status[512];
  std::int32_t rom_failed;         // the last load was refused (the exit status tells)
  char pending_rom[FE_PATH_SIZE];  // archive waiting for the switch confirmation
  std::int32_t nvram_locked;       // the set's EEPROM file exists but could not be read
  // While EEPROM saves fail: the frames between tries (doubling, 0 while saves succeed) and the
  // frames left until the next try. A failing save writes even an unchanged image.
  std::int32_t nvram_backoff;
  std::int32_t nvram_wait;
  std::int32_t running;
  std::int32_t paused;
  std::int32_t menu_open;
  std::int32_t quit;
  std::int32_t quit_after_message;  // the program ends when the message box is closed

  // Frame and audio buffers
  std::uint32_t* frame32;    // W x H, 0x00RRGGBB as the adapter rendered it
  std::uint16_t* frame16;    // W x H, only for an adapter without the 32-bit render entry
  std::uint32_t* frame_out;  // W x H, after brightness and gamma
  std::uint8_t colour_lut[256];
  std::int32_t lut_dirty;
  std::int16_t* audio_buffer;  // (max_audio_frames x 2 + 16) samples

  // Timing and counters
  std::uint64_t (*clock)();  // performance counter; start-up sets SDL's, tests may inject one
  void (*sleep)(std::uint32_t ms);  // the pause between passes; start-up sets SDL's, tests too
  std::uint64_t perf_freq;
  std::uint64_t last_tick;
  double pacing_acc_ms;
  double frame_ms;
  double fps_value;
  std::uint64_t fps_window_start;
  std::uint32_t fps_window_frames;
  std::uint64_t total_frames;
  std::int32_t exit_after_frames;
  std::int32_t exit_status;  // what fe_main returns: 0, or 1 once something asked for has failed
  char exit_screenshot[FE_PATH_SIZE];

  // Controllers
  SDL_GameController* pads[FE_MAX_PADS];
  std::int32_t pad_count;

  // Input
  fe_input_state input_state;
  std::uint8_t mouse_seen;
  std::int32_t mouse_last_x;
  std::int32_t mouse_last_y;
  std::uint64_t stick_repeat_at;
  std::int32_t stick_direction;  // 0 none, 1 up, 2 down, 3 left, 4 right

  // Audio
  fe_audio_state audio_out;

  // Save slots
  std::int32_t current_slot;  // FE_SLOT_FIRST to FE_SLOT_LAST
  fe_slot_info slots[FE_SLOT_COUNT];
  std::int32_t slots_dirty;

  // Rewind and movies
  fe_rewind_ring rewind_ring;
  fe_movie_state movie;
  char status_line[128];

  // Menus and on-screen UI
  fe_screen_stack screens;
  fe_menu_input menu_input;
  ui_layout layout;
  std::int32_t ui_unit;
  fe_toast_state toast;
  fe_confirm_state confirm;
  fe_message_state message;
  fe_key_capture key_capture;
  std::int32_t gadget_edit;
  char help_line[256];
  char browse_dir[FE_PATH_SIZE];
  fe_dir_entry* browse_entries;
  std::int32_t browse_count;
  std::int32_t browse_locations;
  std::int32_t browse_show_all;

  // Timing line of the log
  double prof_draw_ms;
  double prof_interval_ms;
  std::int32_t prof_passes;
  std::uint64_t prof_last_draw;

  // Text output
  SDL_Texture* font_texture;
  std::FILE* log_file;
};

// The one instance.
extern fe_app g_app;

// The performance counter through the record's clock (SDL's unless a test injected one).
std::uint64_t fe_now();

// A pause of `ms` milliseconds through the record's sleep (SDL's unless a test injected one).
void fe_sleep(std::uint32_t ms);

// Ends the program after this pass with exit_status 1 and logs why: a run bounded by --frames
// whose game cannot start or has stopped.
void fe_exit_failure(const char* reason);
