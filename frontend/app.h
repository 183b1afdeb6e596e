// The frontend's whole state: one record, one instance for the life of the process, read and
// written directly by every frontend and menu function. The record starts zeroed; fe_startup
// fills it, the main loop runs over it and fe_shutdown tears it down.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "frontend/adapter.h"

enum : int {
  FE_PATH_SIZE = 2048,  // every path buffer: 2047 characters and the terminator
  FE_MAX_INPUTS = 40,   // adapter input rows the frontend can bind
  FE_SLOT_COUNT = 11,   // slot 0 is the automatic save, 1-10 the user's slots
  FE_SLOT_FIRST = 1,    // the user's slots: FE_SLOT_FIRST to FE_SLOT_LAST
  FE_SLOT_LAST = FE_SLOT_COUNT - 1,
  FE_MAX_PADS = 8,
  FE_STACK_MAX = 16,
  FE_MAX_DSW = 4,
  FE_PLAYER_SLOTS = 4,
};

// ---------------------------------------------------------------------------------------------
// Bindings and input

// Key and alternate key: SDL scancodes 0-511, -1 none. Controller: -1 none, 0-99 a button,
// 100 + 2 x axis + direction (1 positive) an axis direction.
struct fe_binding {
  std::int32_t key;
  std::int32_t alt_key;
  std::int32_t controller;
};

enum fe_hotkey : int {
  FE_HOTKEY_MENU,
  FE_HOTKEY_QUICK_SAVE,
  FE_HOTKEY_QUICK_LOAD,
  FE_HOTKEY_SLOT_PREV,
  FE_HOTKEY_SLOT_NEXT,
  FE_HOTKEY_SCREENSHOT,
  FE_HOTKEY_FULLSCREEN,
  FE_HOTKEY_REWIND,
  FE_HOTKEY_PAUSE,
  FE_HOTKEY_TOGGLE_FPS,
  FE_HOTKEY_RESET,
  FE_HOTKEY_COUNT,
};

struct fe_hotkey_def {
  const char* id;     // settings key in [hotkeys]
  const char* label;  // shown by the Hotkeys screen
  std::int32_t key;
  std::int32_t alt_key;
};
extern const fe_hotkey_def fe_hotkeys[FE_HOTKEY_COUNT];

struct fe_input_state {
  std::uint32_t word;                  // input word of the last frame
  std::int32_t pulse[FE_MAX_INPUTS];   // frames left of a running pulse
  std::int32_t prev[FE_MAX_INPUTS];    // held in the previous frame (pulse edges)
  std::int32_t combo_prev;             // menu shortcut held in the previous pass
  std::int32_t ignore_until_released;  // active bindings do not count while set
};

// ---------------------------------------------------------------------------------------------
// Settings

// One (section, key, value) of the settings store: offsets of NUL-terminated texts in the
// store's text buffer (fe_ini_section, fe_ini_key and fe_ini_value give the texts).
struct fe_ini_entry {
  std::uint32_t section;  // at most 47 bytes; entries of one section may share the text
  std::uint32_t key;      // at most 63 bytes
  std::uint32_t value;    // at most 2047 bytes
  std::uint32_t known;    // set by the program since the file was read, not only read from it
};

struct fe_ini {
  fe_ini_entry* entries;
  std::int32_t count;
  std::int32_t capacity;
  std::int32_t* index;        // the entry numbers sorted by section and key; capacity of them
  char* text;                 // the texts of the entries; offset 0 holds the empty text
  std::uint64_t text_used;    // bytes of `text` in use
  std::uint64_t text_size;    // bytes of `text` allocated
  std::uint64_t text_stale;   // bytes in use that no entry refers to any more (replaced values)
  std::int32_t ended_early;   // a file loaded into the store held a NUL byte: its text ended there
  std::int32_t unread_lines;  // lines of a loaded file that a rewrite drops (comments among them)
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

// ---------------------------------------------------------------------------------------------
// Game profile and features

enum fe_feature : int {
  FE_FEATURE_SAVE_STATES,
  FE_FEATURE_REWIND,
  FE_FEATURE_NVRAM,
  FE_FEATURE_INPUT_MOVIES,
  FE_FEATURE_GADGETS,
  FE_FEATURE_INPUT_DISPLAY,
  FE_FEATURE_SCREENSHOTS,
  FE_FEATURE_WIDESCREEN,
  FE_FEATURE_COUNT,
};

struct fe_profile {
  std::int32_t ok;
  char path[512];
  char id[32];
  char title[96];
  char subtitle[128];
  char manufacturer[96];
  char year[16];
  char rom_hint[64];
  double aspect;               // width / height, 0 when not given
  std::int32_t rotation;       // -1 when not given
  std::int32_t players;        // 0 when not given
  std::int32_t integer_scale;  // -1 not given, 0 false, 1 true
  std::int32_t features[FE_FEATURE_COUNT];
  char error[256];
};

// ---------------------------------------------------------------------------------------------
// Audio, slots, rewind, movies

// Keeping the device queue at the latency target: the game's sound is resampled by the pacing's
// known ratio (the base), nudged slowly by the queue's level.
struct fe_audio_rate {
  double base;   // output frames per frame of the game's sound at the pacing's rate
  double level;  // queued bytes over the target, averaged over about half a second (1: on target)
  double nudge;  // from the level alone: within FE_AUDIO_MAX_NUDGE of 0, moving slowly
};

// Position of the resampler between calls: the next output frame lies `position` input frames
// after the first frame of the next call (-1 < position <= 0: between the last frame of this call,
// kept in `last`, and the first of the next).
struct fe_audio_stretch_state {
  double position;
  std::int16_t last[2];
};

struct fe_audio_state {
  SDL_AudioDeviceID device;  // 0 when no device is open
  SDL_AudioStream* stream;
  SDL_AudioSpec obtained;
  std::int32_t drops;
  std::int32_t underruns;
  fe_audio_rate rate;
  fe_audio_stretch_state stretch;
  std::uint32_t queued_after;        // bytes queued when the last frame's sound had gone in
  std::uint64_t queued_at;           // performance counter then (set with it, also by priming)
  std::int32_t events_logged;        // underruns and drops described in the log so far
  double ratio;                      // output frames per frame of the game's sound, last frame
  std::int16_t scratch[4096 * 2];    // volume-scaled copy of one frame's sound
  std::int16_t stretched[4448 * 2];  // the same resampled: room for 4096 frames stretched by 8.5%
  std::uint8_t chunk[16384];         // output taken from the stream, one queue call at a time
};

struct fe_slot_info {
  std::int32_t exists;
  std::int32_t valid;
  char error[160];
  std::int64_t saved_at;
  std::uint32_t frames;
  std::int32_t thumb_width;
  std::int32_t thumb_height;
  SDL_Texture* thumbnail;
};

// One compressed snapshot in one heap block: this header, then packed_length bytes of zlib data.
struct fe_rewind_entry {
  std::uint32_t raw_length;
  std::uint32_t packed_length;
};

struct fe_rewind_ring {
  fe_rewind_entry** entries;  // none while the history is off
  std::uint64_t* sizes;       // block size of each entry
  std::int32_t capacity;
  std::int32_t head;  // oldest entry
  std::int32_t count;
  std::uint64_t bytes;
  std::uint64_t budget;
  std::int32_t rewinding;
  std::int32_t game_seen;  // a game ran at the previous check: every new run restarts the history
};

struct fe_movie_state {
  std::FILE* recording;
  std::uint8_t* playback;
  std::uint64_t playback_size;
  std::uint64_t playback_pos;
  char recording_path[FE_PATH_SIZE];
  // Bytes of the recording known to be in its file: the header, the starting state and every
  // whole word written so far. A failed write cuts the file back to this.
  std::uint64_t recorded_bytes;
};

// ---------------------------------------------------------------------------------------------
// Menus and on-screen UI

enum fe_screen : std::int32_t {
  FE_SCREEN_MAIN_MENU,
  FE_SCREEN_PAUSED,
  FE_SCREEN_DISPLAY,
  FE_SCREEN_AUDIO,
  FE_SCREEN_CONTROLS,
  FE_SCREEN_PLAYER_CONTROLLERS,
  FE_SCREEN_HOTKEYS,
  FE_SCREEN_GAMEPLAY,
  FE_SCREEN_GADGETS,
  FE_SCREEN_EXTRAS,
  FE_SCREEN_ABOUT,
  FE_SCREEN_SAVE_STATE,
  FE_SCREEN_LOAD_STATE,
  FE_SCREEN_ROM_SELECTION,
  FE_SCREEN_CONFIRM,
  FE_SCREEN_MESSAGE,
  FE_SCREEN_KEY_CAPTURE,
  FE_SCREEN_GADGET_EDIT,
  FE_SCREEN_COUNT,
};

struct fe_screen_stack {
  std::int32_t screens[FE_STACK_MAX];  // bottom first
  std::int32_t depth;
  std::int32_t selected[FE_SCREEN_COUNT];  // per screen id
  std::int32_t first[FE_SCREEN_COUNT];     // per screen id
  float highlight;                         // negative: no position yet
  std::uint64_t opened;                    // counter value when the top screen last changed
};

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

struct fe_toast_state {
  char text[160];
  std::uint64_t expires;
};

enum fe_confirm_action : std::int32_t {
  FE_CONFIRM_PLAY_MOVIE,
  FE_CONFIRM_EXIT,
  FE_CONFIRM_MAIN_MENU,
  FE_CONFIRM_RESTART,
  FE_CONFIRM_LOAD_SLOT,
  FE_CONFIRM_OVERWRITE_SLOT,
  FE_CONFIRM_NEW_GAME,
  FE_CONFIRM_RESET_SETTINGS,
  FE_CONFIRM_RESET_CONTROLS,
  FE_CONFIRM_DELETE_SLOT,
  FE_CONFIRM_SWITCH_ROM,
};

struct fe_confirm_state {
  std::int32_t action;  // fe_confirm_action
  std::int32_t argument;
  char question[256];
};

struct fe_message_state {
  char title[64];
  char text[700];
};

struct fe_key_capture {
  std::int32_t target;  // index into bindings, or hotkey_bindings when is_hotkey
  std::int32_t field;   // 0 key, 1 alternate key, 2 controller
  std::int32_t is_hotkey;
  std::uint64_t started_at;
};

struct fe_dir_entry {
  char name[512];
  std::int32_t is_dir;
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
  // Another instance holds the data folder (its lock file): this one writes none of the files
  // they share (settings.ini, the EEPROM files, the automatic save and the slots), and its log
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

// ---------------------------------------------------------------------------------------------
// Program phases (startup.cpp)

// The frontend's entry: start-up, the main loop pass by pass (fe_loop_pass, loop.h), shut-down.
// Returns the exit status.
int fe_main(const adapter* desc, int argc, char** argv);

// Start-up. Returns true when the main loop should run; otherwise fe_main returns *status at once
// (0 after --help, 1 when start-up failed).
bool fe_startup(const adapter* desc, int argc, char** argv, int* status);

// Shut-down after the loop ended; returns the exit status.
int fe_shutdown();

// Ends the program after this pass with status 1 and logs why: a run bounded by --frames whose
// game cannot start or has stopped.
void fe_exit_failure(const char* reason);
