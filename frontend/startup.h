// Start-up and shut-down pieces that tests call directly: the command line, the usage text,
// the data folder, the profile search, the feature decision, the window size and the ROM search.
#pragma once

#include <cstddef>
#include <cstdio>

#include "frontend/adapter.h"
#include "frontend/files.h"
#include "frontend/profile.h"

enum : int { FE_MAX_WARNINGS = 32, FE_WARNING_SIZE = 160 };

struct fe_options {
  char rom[FE_PATH_SIZE];  // --rom or a bare argument; empty when none
  int rom_named;           // --rom or a bare argument named the ROM
  int fullscreen;          // -1 not given, 0 --windowed, 1 --fullscreen
  int scale;               // 0 not given, else within the window_scale setting's range
  int window_w, window_h;  // --window, 0 when not read
  int portable;
  char profile[FE_PATH_SIZE];
  char state[FE_PATH_SIZE];
  int no_menu;
  int frames;
  char screenshot[FE_PATH_SIZE];
  int help;
  int path_too_long;  // a path argument did not fit and was refused
  // One warning per argument the parser dropped, for the log once it is open.
  char warnings[FE_MAX_WARNINGS][FE_WARNING_SIZE];
  int warning_count;
  int warnings_dropped;  // further warnings beyond the room for them
};

// The options of the command line besides the request for the usage (--help or -h), in the order
// the usage lists them.
enum fe_option_id : int {
  FE_OPT_ROM,
  FE_OPT_FULLSCREEN,
  FE_OPT_WINDOWED,
  FE_OPT_SCALE,
  FE_OPT_WINDOW,
  FE_OPT_PORTABLE,
  FE_OPT_STATE,
  FE_OPT_NO_MENU,
  FE_OPT_FRAMES,
  FE_OPT_SCREENSHOT,
  FE_OPT_PROFILE,
  FE_OPTION_COUNT,
};

// One option: its name, the word for its value in the usage (null: it takes none) and what the
// usage says of it (--rom's line adds the archive's own name).
struct fe_option_row {
  const char* name;
  const char* value;
  const char* help;
};
extern const fe_option_row fe_option_rows[FE_OPTION_COUNT];

void fe_parse_args(fe_options* options, int argc, char** argv);
void fe_print_usage(std::FILE* out, const char* argv0, const char* rom_archive);

// Portable mode: --portable or a regular file portable.txt in base (the executable's folder,
// not empty), and no APPIMAGE.
bool fe_portable_mode(const char* base, bool portable_arg, bool appimage);
// The data folder: base when portable mode applies, else the per-user folder (or base when
// there is none). False, and an empty folder, when it does not fit: a cut path is never used.
bool fe_choose_data_dir(char* out, std::size_t size, const char* base, bool portable_arg,
                        bool appimage, const char* pref_path);

// The per-user folder of the organisation and application, with a trailing '/', as SDL names
// it: under XDG_DATA_HOME when that is set to an absolute path (a relative one is ignored),
// else under HOME/.local/share. Nothing is created.
// Empty when neither is set; false (and empty) when it does not fit.
bool fe_pref_path(char* out, std::size_t size, const char* org, const char* app);

// Builds the paths of the files and folders of g_app.data_dir, then creates the data folder
// (private to the user when new) and its folders. False when a path does not fit, the longest
// path a writer forms in one of its folders included (a slot of any ROM set, the EEPROM file, a
// screenshot, a movie, the last kept copy of settings.ini): the paths are left empty and nothing
// is created.
bool fe_data_paths();

// Takes the data folder's lock (on the folder itself) for the life of the process, or learns
// that another instance holds it (g_app.data_folder_busy). False, with the reason, when it can
// be neither: the instance then writes none of the shared files either, as a second one
// (g_app.data_folder_busy). While locked, the folder is held (fe_hold_folder): every file this
// instance writes in it lands in the folder locked, wherever it goes. fe_data_folder_release lets
// the lock go.
bool fe_data_folder_lock(char* why, std::size_t why_size);
void fe_data_folder_release();

// Finds the profile file; false when none is a regular file.
bool fe_profile_find(char* out, std::size_t size, const char* requested, const char* data_dir,
                     const char* base, const adapter* desc);

// Decides and logs the eight features from the accepted profile (or none) and the adapter's entries.
void fe_features_decide(const adapter* desc, const fe_profile* profile,
                        std::int32_t on[FE_FEATURE_COUNT], char* summary, std::size_t summary_size);

// Bounds a window size by the largest display (0: unknown), but never below 3840 x 2160; true
// when it was cut.
bool fe_window_bound(int* w, int* h, int display_w, int display_h);

// Whether the video driver SDL chose (none: null) shows nothing while no such driver was asked
// for (`requested`: SDL's video driver hint, null or empty when not set).
bool fe_video_missing(const char* driver, const char* requested);

// The usual places of the archive `name`, in the order they are searched: the executable's
// folder (when known), the data folder, its roms folder, ~/Downloads and ~/roms (when HOME is
// set) and the working folder. Returns how many it wrote.
enum : int { FE_ROM_PLACES = 6 };
int fe_rom_places(char (*places)[FE_PATH_SIZE], const char* name, const char* base,
                  const char* data_dir);
// The first of the usual places holding the archive `name`; false when none does.
bool fe_rom_search(char* out, std::size_t size, const char* name, const char* base,
                   const char* data_dir);

// The program's phases.

// The frontend's entry: start-up, the main loop pass by pass (fe_loop_pass, loop.h), shut-down.
// Returns the exit status.
int fe_main(const adapter* desc, int argc, char** argv);

// Start-up. Returns true when the main loop should run; otherwise fe_main returns *status at once
// (0 after --help, 1 when start-up failed).
bool fe_startup(const adapter* desc, int argc, char** argv, int* status);

// Shut-down after the loop ended; returns the exit status.
int fe_shutdown();
