#include "frontend/startup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/loop.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/picture.h"
#include "frontend/ini.h"
#include "frontend/profile.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/state.h"
#include "frontend/ui/ui.h"

namespace {

void warn(fe_options* o, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The largest window a --window request opens, unless a display is larger still: far above any
// preview, far below what would take the memory or the drawing time of a huge one.
constexpr int WINDOW_BOUND_W = 3840, WINDOW_BOUND_H = 2160;

// A base-10 integer and nothing after it; false (and 0) otherwise ("1x" is no number).
bool parse_int(const char* text, int* out) {
  char* stop = nullptr;
  long v = std::strtol(text, &stop, 10);
  if (stop == text || *stop != '\0') {
    *out = 0;
    return false;
  }
  *out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
  return true;
}

// A path argument: copied whole, or refused (false) when it does not fit.
bool take_path(fe_options* o, char* out, const char* option, const char* value) {
  if (std::strlen(value) < FE_PATH_SIZE) {
    std::snprintf(out, FE_PATH_SIZE, "%s", value);
    return true;
  }
  out[0] = '\0';
  o->path_too_long = 1;
  warn(o, "ignoring %s: path too long", option);
  return false;
}

// A closed terminal ends the program like SIGTERM: SDL turns that into a quit request.
void on_hangup(int) { raise(SIGTERM); }

void warn(fe_options* o, const char* format, ...) {
  if (o->warning_count == FE_MAX_WARNINGS) {
    ++o->warnings_dropped;
    return;
  }
  va_list args;
  va_start(args, format);
  std::vsnprintf(o->warnings[o->warning_count++], FE_WARNING_SIZE, format, args);
  va_end(args);
}

void copy(char* out, std::size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// Takes an SDL-allocated string (or none) into a buffer and releases it. False, and an empty
// buffer, when it does not fit: cut, a path would name another place.
bool take_sdl_string(char* out, std::size_t size, char* sdl_text) {
  bool fits = !sdl_text || std::strlen(sdl_text) < size;
  copy(out, size, fits ? sdl_text : "");
  if (sdl_text) SDL_free(sdl_text);
  return fits;
}

// The names of the data folder's own files and folders.
constexpr char SETTINGS_NAME[] = "settings.ini";
constexpr char LOG_NAME[] = "frontend.log";

// The data folder's own descriptor, locked, while this process holds the folder, else -1.
int data_lock = -1;

bool is_settings_name(const char* name) { return std::strcmp(name, SETTINGS_NAME) == 0; }

void load_profile(const fe_options& options) {
  const adapter* d = g_app.desc;
  const char* stem = d->profile_stem ? d->profile_stem : d->id;
  char base[FE_PATH_SIZE];
  take_sdl_string(base, sizeof base, SDL_GetBasePath());
  char path[FE_PATH_SIZE];
  if (!fe_profile_find(path, sizeof path, options.profile, g_app.data_dir, base, d)) {
    fe_log("profile: none found for '%s' (using adapter defaults)", stem);
    return;
  }
  fe_profile& p = g_app.profile;
  if (!fe_profile_load(&p, path)) {
    char shown[FE_LOG_PATH_SIZE];
    fe_log("profile %s rejected: %s (using adapter defaults)",
           fe_path_short(path, shown, sizeof shown), p.error);
    std::memset(&p, 0, sizeof p);
    g_app.feature_summary[0] = '\0';
    return;
  }
  fe_log("profile: %s", path);
  if (p.id[0] && std::strcmp(p.id, d->id) != 0) {
    fe_log("profile id '%s' does not match game '%s'; ignoring it", p.id, d->id);
    std::memset(&p, 0, sizeof p);
    g_app.feature_summary[0] = '\0';
    return;
  }
  adapter& c = g_app.desc_copy;
  if (p.title[0]) c.title = p.title;
  if (p.subtitle[0]) c.subtitle = p.subtitle;
  if (p.rom_hint[0]) c.rom_archive = p.rom_hint;
  if (p.aspect > 0) c.aspect = p.aspect;
  if (p.players > 0 && p.players != d->player_count)
    fe_log("profile asks for %d players; the adapter defines %d (adapter wins)", p.players,
           d->player_count);
  if (p.rotation > 0)
    fe_log("profile rotation %d is not supported by this frontend build; ignored", p.rotation);
}

bool load_state_file(const char* path) {
  char reason[200] = "";
  std::uint64_t length = 0;
  std::uint8_t* data = fe_state_file_read(path, &length, reason, sizeof reason);
  bool ok = false;
  if (data) {
    std::uint64_t blob_length = 0;
    const std::uint8_t* blob =
        fe_state_read(data, length, nullptr, &blob_length, reason, sizeof reason);
    ok = blob && g_app.desc->load_state &&
         g_app.desc->load_state(blob, blob_length, reason, sizeof reason);
  }
  std::free(data);
  if (!ok) {
    char shown[FE_LOG_PATH_SIZE];
    fe_log("--state %s rejected: %s", fe_path_short(path, shown, sizeof shown), reason);
    return false;
  }
  g_app.running = 1;
  fe_picture_fetch();
  fe_video_upload();
  return true;
}

// Frees what start-up allocated, without saving anything: the failure path.
void release_buffers() {
  std::free(g_app.frame32);
  std::free(g_app.frame16);
  std::free(g_app.frame_out);
  std::free(g_app.audio_buffer);
  g_app.frame32 = nullptr;
  g_app.frame16 = nullptr;
  g_app.frame_out = nullptr;
  g_app.audio_buffer = nullptr;
  std::free(g_app.browse_entries);
  g_app.browse_entries = nullptr;
  g_app.browse_count = 0;
}

bool fail_after_window() {
  release_buffers();
  fe_ini_free(&g_app.ini);
  fe_log_close();
  fe_data_folder_release();
  SDL_Quit();
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Command line

const fe_option_row fe_option_rows[FE_OPTION_COUNT] = {
    {"--rom", "PATH", "ROM archive"},
    {"--fullscreen", nullptr, "start fullscreen"},
    {"--windowed", nullptr, "start in a window"},
    {"--scale", "N", "window size multiple"},
    {"--window", "WxH", "exact window size (e.g. 1280x800 to preview Steam Deck)"},
    {"--portable", nullptr, "keep settings and saves beside the executable"},
    {"--state", "FILE", "load a save-state file at start"},
    {"--no-menu", nullptr, "start the game immediately"},
    {"--frames", "N", "quit after N frames (automated checks)"},
    {"--screenshot", "FILE", "write a PNG of the last frame at exit"},
    {"--profile", "FILE", "use this game profile (JSON) instead of profiles/<id>.json"},
};

void fe_parse_args(fe_options* o, int argc, char** argv) {
  std::memset(o, 0, sizeof *o);
  o->fullscreen = -1;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0 || std::strcmp(a, "-h") == 0) {
      o->help = 1;
      return;
    }
    // Shown in a warning: an argument cut to a readable length.
    auto shown = [](const char* text) {
      return std::strlen(text) > 80 ? "(a long argument)" : text;
    };
    int id = 0;
    while (id < FE_OPTION_COUNT && std::strcmp(a, fe_option_rows[id].name) != 0) ++id;
    // An option that takes a value takes the next argument, whatever it is.
    const char* value = nullptr;
    if (id < FE_OPTION_COUNT && fe_option_rows[id].value) {
      if (i + 1 == argc) {
        warn(o, "ignoring %s: no value follows", a);
        continue;
      }
      value = argv[++i];
    }
    switch (id) {
      case FE_OPT_FULLSCREEN: o->fullscreen = 1; break;
      case FE_OPT_WINDOWED: o->fullscreen = 0; break;
      case FE_OPT_PORTABLE: o->portable = 1; break;
      case FE_OPT_NO_MENU: o->no_menu = 1; break;
      case FE_OPT_ROM:
        if (take_path(o, o->rom, a, value)) o->rom_named = 1;
        break;
      case FE_OPT_SCALE: {
        // Taken as given: only the desktop's size limits the window (fe_window_size). Values
        // below 1 mean not given. A later --scale replaces an earlier one, also when its value
        // is not used.
        int n = 0;
        if (!parse_int(value, &n)) warn(o, "ignoring --scale '%s': not a number", shown(value));
        o->scale = n <= 0 ? 0 : n;
        break;
      }
      case FE_OPT_WINDOW: {
        int w = 0, h = 0;
        if (std::sscanf(value, "%dx%d", &w, &h) != 2) {
          w = h = 0;
          warn(o, "ignoring --window '%s': not a size like 1280x800", shown(value));
        } else if (w < FE_WINDOW_MIN_W || h < FE_WINDOW_MIN_H) {
          warn(o, "ignoring --window '%s': smaller than %dx%d", shown(value), FE_WINDOW_MIN_W,
               FE_WINDOW_MIN_H);
        }
        o->window_w = w;
        o->window_h = h;
        break;
      }
      case FE_OPT_PROFILE: take_path(o, o->profile, a, value); break;
      case FE_OPT_STATE: take_path(o, o->state, a, value); break;
      case FE_OPT_FRAMES:
        if (!parse_int(value, &o->frames))
          warn(o, "ignoring --frames '%s': not a number", shown(value));
        break;
      case FE_OPT_SCREENSHOT: take_path(o, o->screenshot, a, value); break;
      default:
        if (a[0] != '-') {
          if (!o->rom_named) {
            if (take_path(o, o->rom, "the ROM archive", a)) o->rom_named = 1;
          } else {
            warn(o, "ignoring '%s': a ROM archive was already named", shown(a));
          }
        } else {
          warn(o, "ignoring unknown option '%s'", shown(a));
        }
    }
  }
}

void fe_print_usage(std::FILE* out, const char* argv0, const char* rom_archive) {
  // Each option with its value's word, in a column as wide as the widest.
  char names[FE_OPTION_COUNT][32];
  int width = 0;
  for (int id = 0; id < FE_OPTION_COUNT; ++id) {
    const fe_option_row& r = fe_option_rows[id];
    const int n = std::snprintf(names[id], sizeof names[id], "%s%s%s", r.name, r.value ? " " : "",
                                r.value ? r.value : "");
    if (n > width) width = n;
  }
  std::fprintf(out, "%s\n", argv0);
  for (int id = 0; id < FE_OPTION_COUNT; ++id) {
    std::fprintf(out, "  %-*s %s", width, names[id], fe_option_rows[id].help);
    if (id == FE_OPT_ROM) std::fprintf(out, " (%s)", rom_archive);
    std::fputc('\n', out);
  }
}

// ---------------------------------------------------------------------------------------------
// Decisions

bool fe_portable_mode(const char* base, bool portable_arg, bool appimage) {
  char marker[FE_PATH_SIZE];
  bool marked = base[0] &&
                std::snprintf(marker, sizeof marker, "%s%s", base, "portable.txt") < FE_PATH_SIZE &&
                fe_is_file(marker);
  return (portable_arg || marked) && base[0] && !appimage;
}

bool fe_choose_data_dir(char* out, std::size_t size, const char* base, bool portable_arg,
                        bool appimage, const char* pref_path) {
  const char* chosen = fe_portable_mode(base, portable_arg, appimage) ? base
                       : pref_path && pref_path[0]                    ? pref_path
                                                                      : base;
  bool fits = std::strlen(chosen) < size;
  copy(out, size, fits ? chosen : "");
  return fits;
}

bool fe_pref_path(char* out, std::size_t size, const char* org, const char* app) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A relative XDG_DATA_HOME is no folder: it is ignored, as if not set.
  const char* top = xdg && xdg[0] == '/' ? xdg : home && home[0] ? home : nullptr;
  out[0] = '\0';
  if (!top) return true;
  std::size_t n = std::strlen(top);
  const char* separator = top[n - 1] == '/' ? "" : "/";
  const char* under = top == xdg ? "" : ".local/share/";
  bool fits = std::snprintf(out, size, "%s%s%s%s/%s/", top, separator, under, org, app) <
              static_cast<int>(size);
  if (!fits) out[0] = '\0';
  return fits;
}

bool fe_profile_find(char* out, std::size_t size, const char* requested, const char* data_dir,
                     const char* base, const adapter* d) {
  const char* stem = d->profile_stem ? d->profile_stem : d->id;
  char name[96];
  char folder[FE_PATH_SIZE];
  // A place whose path does not fit is passed over: cut, it would name another file.
  auto holds = [&](bool folder_fits) {
    return folder_fits && fe_path_join(out, size, folder, name) && fe_is_file(out);
  };

  if (requested && requested[0] && fe_is_file(requested) && std::strlen(requested) < size) {
    copy(out, size, requested);
    return true;
  }
  if (std::snprintf(name, sizeof name, "%s.json", stem) < static_cast<int>(sizeof name)) {
    if (holds(fe_path_join(folder, sizeof folder, data_dir, "profiles"))) return true;
    if (base[0]) {
      if (holds(fe_path_join(folder, sizeof folder, base, "profiles"))) return true;
      if (holds(std::snprintf(folder, sizeof folder, "%s../share/%s/profiles", base, d->id) <
                static_cast<int>(sizeof folder)))
        return true;
    }
  }
  out[0] = '\0';
  return false;
}

void fe_features_decide(const adapter* d, const fe_profile* p, std::int32_t on[FE_FEATURE_COUNT],
                        char* summary, std::size_t summary_size) {
  bool states = d->save_state && d->check_state && d->load_state;
  bool nvram = d->nvram_get && d->nvram_set;
  summary[0] = '\0';
  for (int i = 0; i < FE_FEATURE_COUNT; ++i) {
    int requested = p && p->ok ? p->features[i] : -1;
    bool supported;
    switch (i) {
      case FE_FEATURE_SAVE_STATES:
      case FE_FEATURE_REWIND:
      case FE_FEATURE_INPUT_MOVIES: supported = states; break;
      case FE_FEATURE_NVRAM: supported = nvram; break;
      case FE_FEATURE_WIDESCREEN: supported = false; break;
      default: supported = true; break;
    }
    bool enabled = requested != 0 && supported;
    on[i] = enabled ? 1 : 0;
    const char* outcome = enabled          ? "on"
                          : supported      ? "off"
                          : requested == 1 ? "unsupported"
                                           : "n/a";
    fe_log("feature %-14s requested=%s supported=%s -> %s", fe_feature_name(i),
           requested < 0 ? "-"
           : requested   ? "yes"
                         : "no",
           supported ? "yes" : "no", outcome);
    std::size_t used = std::strlen(summary);
    if (i == 0)
      std::snprintf(summary, summary_size, "%s%s: %s", "", fe_feature_name(i), outcome);
    else if (used <= 359)
      std::snprintf(summary + used, summary_size - used, "%s%s: %s", ",  ", fe_feature_name(i),
                    outcome);
  }
}

bool fe_window_bound(int* w, int* h, int display_w, int display_h) {
  int bound_w = display_w > WINDOW_BOUND_W ? display_w : WINDOW_BOUND_W;
  int bound_h = display_h > WINDOW_BOUND_H ? display_h : WINDOW_BOUND_H;
  bool cut = *w > bound_w || *h > bound_h;
  if (*w > bound_w) *w = bound_w;
  if (*h > bound_h) *h = bound_h;
  return cut;
}

bool fe_video_missing(const char* driver, const char* requested) {
  if (!driver) return true;
  bool headless = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  return headless && !(requested && requested[0]);
}

int fe_rom_places(char (*places)[FE_PATH_SIZE], const char* name, const char* base,
                  const char* data_dir) {
  int count = 0;
  char folder[FE_PATH_SIZE];
  char home[FE_PATH_SIZE];
  auto add = [&](const char* dir) {
    if (fe_path_join(places[count], FE_PATH_SIZE, dir, name)) ++count;
  };
  // A folder whose path does not fit is passed over: cut, it would name another one.
  if (base[0]) add(base);
  add(data_dir);
  if (fe_path_join(folder, sizeof folder, data_dir, "roms")) add(folder);
  if (fe_home_dir(home, sizeof home)) {
    if (fe_path_join(folder, sizeof folder, home, "Downloads")) add(folder);
    if (fe_path_join(folder, sizeof folder, home, "roms")) add(folder);
  }
  copy(places[count++], FE_PATH_SIZE, name);
  return count;
}

bool fe_rom_search(char* out, std::size_t size, const char* name, const char* base,
                   const char* data_dir) {
  char places[FE_ROM_PLACES][FE_PATH_SIZE];
  int count = fe_rom_places(places, name, base, data_dir);
  for (int i = 0; i < count; ++i) {
    if (fe_is_file(places[i])) {
      copy(out, size, places[i]);
      return true;
    }
  }
  return false;
}

bool fe_data_paths() {
  const struct {
    char* out;
    const char* name;
  } paths[] = {{g_app.settings_path, SETTINGS_NAME},   {g_app.states_dir, "states"},
               {g_app.screenshots_dir, "screenshots"}, {g_app.nvram_dir, "nvram"},
               {g_app.movies_dir, "movies"},           {g_app.log_path, LOG_NAME}};
  bool all_fit = true;
  for (const auto& p : paths)
    all_fit = fe_path_join(p.out, FE_PATH_SIZE, g_app.data_dir, p.name) && all_fit;
  // The longest path each folder's writer forms in it: the file with the longest name, or a copy
  // kept beside it. The temporary name of a file saved through one needs no room here: it is
  // formed in a buffer of the system's own path limit, which holds any path buffer's text and
  // the suffix.
  const struct {
    const char* folder;  // empty: the data folder itself
    std::size_t name;
  } longest[] = {{"", std::strlen(SETTINGS_NAME) + fe_ini_copy_extra()},
                 {"", std::strlen(LOG_NAME)},
                 {g_app.states_dir, fe_slot_path_max()},
                 {g_app.nvram_dir, fe_nvram_name_max()},
                 {g_app.screenshots_dir, fe_screenshot_name_max()},
                 {g_app.movies_dir, fe_movie_name_max()}};
  for (const auto& l : longest) {
    const char* folder = l.folder[0] ? l.folder : g_app.data_dir;
    std::size_t n = std::strlen(folder);
    if (n == 0 || folder[n - 1] != '/') ++n;  // the separator fe_path_join adds
    if (n + l.name >= FE_PATH_SIZE) all_fit = false;
  }
  // A data folder whose paths do not all fit is not used at all: cut, they would name other
  // files, and without them nothing of the user's would be kept.
  if (!all_fit) {
    for (const auto& p : paths) p.out[0] = '\0';
    return false;
  }
  // New, it is the user's own, as SDL makes the per-user folder.
  fe_mkdir_p(g_app.data_dir, 0700);
  for (const char* folder : {g_app.states_dir, g_app.screenshots_dir, g_app.movies_dir})
    fe_mkdir_p(folder);
  if (g_app.desc->nvram_get) fe_mkdir_p(g_app.nvram_dir);
  return true;
}

bool fe_data_folder_lock(char* why, std::size_t why_size) {
  fe_data_folder_release();
  g_app.data_folder_busy = 0;
  data_lock = fe_lock_folder(g_app.data_dir);
  if (data_lock >= 0) {
    fe_hold_folder(g_app.data_dir, data_lock);
    return true;
  }
  // Without the lock this instance cannot know that it is the only one: it writes as a second.
  g_app.data_folder_busy = 1;
  if (errno == EWOULDBLOCK) return true;
  std::snprintf(why, why_size, "%s", std::strerror(errno));
  return false;
}

void fe_data_folder_release() {
  fe_hold_folder("", -1);
  if (data_lock >= 0) close(data_lock);
  data_lock = -1;
}

// ---------------------------------------------------------------------------------------------
// Start-up

namespace {

// SDL, its hints and the signals. False when there is no SDL or no display.
bool sdl_start(const adapter* desc) {
  // A write that fails, past the file size limit (SIGXFSZ) or to a pipe whose reader has gone
  // (SIGPIPE: the error stream piped into a program that has ended), fails like any other write,
  // reported and cleaned up, instead of ending the program before it saves.
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  SDL_SetHint(SDL_HINT_APP_NAME, desc->title);
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
    return false;
  }
  g_app.clock = SDL_GetPerformanceCounter;
  g_app.sleep = SDL_Delay;
  // Without a display SDL falls back to a driver that shows nothing; only a run that asks for one
  // by name (as automated checks do) goes on without a display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (fe_video_missing(driver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    std::fprintf(stderr, "no video: no display to show the game on (SDL offers only '%s')\n",
                 driver ? driver : "none");
    SDL_Quit();
    return false;
  }
  // A hang-up quits like SIGTERM, unless it is ignored (nohup).
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler == SIG_DFL) {
    hangup.sa_handler = on_hangup;
    sigemptyset(&hangup.sa_mask);
    hangup.sa_flags = 0;
    sigaction(SIGHUP, &hangup, nullptr);
  }
  return true;
}

// What saves cut short by a kill left behind: the temporary files of the files the program
// writes through them, in the folders it writes them to.
void remove_stale_temporaries() {
  fe_remove_stale_temporaries(g_app.data_dir, is_settings_name);
  fe_remove_stale_temporaries(g_app.nvram_dir, fe_nvram_is_name);
  fe_remove_stale_temporaries(g_app.screenshots_dir, fe_screenshot_is_name);
  fe_slots_remove_stale_temporaries();
}

// The data folder and its paths, its lock, the log, and what the command line warned about;
// in `notice` what the screen is to say of the folder (empty: nothing). False when the folder's
// path does not fit: nothing has been created then.
bool data_folder(const adapter* desc, const fe_options& options, char* notice,
                 std::size_t notice_size) {
  char base[FE_PATH_SIZE];
  bool base_fits = take_sdl_string(base, sizeof base, SDL_GetBasePath());
  bool appimage = std::getenv("APPIMAGE") != nullptr;
  // The per-user folder is not made before every path in it is known to fit.
  char pref[FE_PATH_SIZE] = "";
  bool fits = fe_portable_mode(base, options.portable, appimage) ||
              fe_pref_path(pref, sizeof pref, "Quorvane", desc->title);
  // The executable's folder is the data folder when asked for or when there is no other.
  if (!base_fits && ((options.portable && !appimage) || !pref[0])) fits = false;
  fits = fits &&
         fe_choose_data_dir(g_app.data_dir, sizeof g_app.data_dir, base, options.portable, appimage,
                            pref) &&
         fe_data_paths();
  if (!fits) {
    fe_log("data folder path too long");
    return false;
  }
  char why[200] = "";
  bool locked = fe_data_folder_lock(why, sizeof why);
  // The log of the instance that holds the folder is left whole: a second one logs to the error
  // stream only.
  if (!g_app.data_folder_busy) fe_log_open(g_app.log_path);
  fe_log("%s starting; data folder %s", desc->title, g_app.data_dir);
  notice[0] = '\0';
  if (!locked)
    std::snprintf(notice, notice_size,
                  "Cannot lock the data folder (%s): settings and saves are not written", why);
  else if (g_app.data_folder_busy)
    std::snprintf(notice, notice_size,
                  "Another instance is using the data folder: settings and saves are not written");
  else if (access(g_app.data_dir, W_OK | X_OK) != 0)
    std::snprintf(notice, notice_size,
                  "Cannot write to the data folder (%s): settings and saves are not written",
                  std::strerror(errno));
  if (!base_fits) fe_log("executable folder path too long: nothing beside the executable is used");
  if (options.path_too_long) g_app.exit_status = 1;
  if (!g_app.data_folder_busy) remove_stale_temporaries();
  for (int i = 0; i < options.warning_count; ++i) fe_log("%s", options.warnings[i]);
  if (options.warnings_dropped) fe_log("ignoring %d further arguments", options.warnings_dropped);
  return true;
}

// The defaults, then settings.ini over them.
void settings_read() {
  fe_settings_defaults();
  fe_bindings_defaults();
  g_app.current_slot = FE_SLOT_FIRST;
  if (fe_ini_load(&g_app.ini, g_app.settings_path)) {
    fe_settings_load();
  } else if (fe_path_exists(g_app.settings_path)) {
    // Never replace a settings file we could not read with defaults.
    char shown[FE_LOG_PATH_SIZE];
    fe_log("settings file %s cannot be read; using defaults and leaving it untouched",
           fe_path_short(g_app.settings_path, shown, sizeof shown));
    g_app.settings_locked = 1;
  }
}

// The profile and the features it leaves on.
void profile_and_features(const fe_options& options) {
  load_profile(options);
  fe_features_decide(g_app.desc, g_app.profile.ok ? &g_app.profile : nullptr, g_app.feature_on,
                     g_app.feature_summary, sizeof g_app.feature_summary);
  if (!g_app.feature_on[FE_FEATURE_REWIND]) g_app.settings.rewind = 0;
}

// The command line over the settings.
void command_line_over_settings(const fe_options& options) {
  if (options.fullscreen >= 0) g_app.settings.fullscreen = options.fullscreen;
  if (options.scale > 0) g_app.settings.window_scale = options.scale;
  g_app.exit_after_frames = options.frames;
  copy(g_app.exit_screenshot, sizeof g_app.exit_screenshot, options.screenshot);
  g_app.perf_freq = SDL_GetPerformanceFrequency();
  g_app.lut_dirty = 1;
}

// The window, at the size the scale or --window asks for within the displays, and its renderer.
bool window_open(const fe_options& options) {
  const adapter& d = g_app.desc_copy;
  SDL_DisplayMode desktop;
  int dw = 0, dh = 0;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    dw = desktop.w;
    dh = desktop.h;
  }
  int w = 0, h = 0;
  fe_window_size(&g_app.settings.window_scale, d.height, d.aspect, dw, dh, options.window_w,
                 options.window_h, &w, &h);
  int largest_w = 0, largest_h = 0;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) != 0) continue;
    if (mode.w > largest_w) largest_w = mode.w;
    if (mode.h > largest_h) largest_h = mode.h;
  }
  int asked_w = w, asked_h = h;
  if (fe_window_bound(&w, &h, largest_w, largest_h))
    fe_log("window %dx%d is larger than any display; opening %dx%d", asked_w, asked_h, w, h);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (g_app.settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_app.window =
      SDL_CreateWindow(d.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!g_app.window) {
    fe_log("SDL_CreateWindow failed: %s", SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(g_app.window, FE_WINDOW_MIN_W, FE_WINDOW_MIN_H);
  // The vsync setting is taken when the renderer is made; the software renderer a failed
  // accelerated one falls back to presents without it.
  Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
  if (g_app.settings.vsync) rflags |= SDL_RENDERER_PRESENTVSYNC;
  g_app.renderer = SDL_CreateRenderer(g_app.window, -1, rflags);
  if (!g_app.renderer) g_app.renderer = SDL_CreateRenderer(g_app.window, -1, SDL_RENDERER_SOFTWARE);
  if (!g_app.renderer) {
    fe_log("SDL_CreateRenderer failed: %s", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(g_app.renderer, &info) == 0) fe_log("renderer: %s", info.name);
  if (!ui_font_create(g_app.renderer)) fe_log("font atlas failed to initialise");
  return true;
}

// The game texture, the picture and sound buffers, the controllers and the sound output.
bool buffers_and_devices() {
  const adapter& d = g_app.desc_copy;
  std::size_t pixels = static_cast<std::size_t>(d.width > 0 ? d.width : 0) *
                       static_cast<std::size_t>(d.height > 0 ? d.height : 0);
  std::size_t samples =
      static_cast<std::size_t>(d.max_audio_frames > 0 ? d.max_audio_frames : 0) * 2 + 16;
  g_app.game_texture = SDL_CreateTexture(g_app.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, d.width, d.height);
  g_app.frame32 = static_cast<std::uint32_t*>(std::calloc(pixels, sizeof(std::uint32_t)));
  g_app.frame16 = static_cast<std::uint16_t*>(std::calloc(pixels, sizeof(std::uint16_t)));
  g_app.frame_out = static_cast<std::uint32_t*>(std::calloc(pixels, sizeof(std::uint32_t)));
  g_app.audio_buffer = static_cast<std::int16_t*>(std::calloc(samples, sizeof(std::int16_t)));
  if (!g_app.game_texture || !g_app.frame32 || !g_app.frame16 || !g_app.frame_out ||
      !g_app.audio_buffer) {
    fe_log("out of memory");
    return false;
  }
  fe_display_apply(FE_DISPLAY_FILTER);
  fe_scan_controllers();
  fe_audio_open();
  return true;
}

// The ROM set: the one named, the one the settings remember, or the first found in the usual
// places. The path the settings remember changes only when a set loads (fe_rom_load).
void rom_set(const fe_options& options) {
  const char* rom_name = g_app.desc_copy.rom_archive;
  char rom[FE_PATH_SIZE];
  copy(rom, sizeof rom, options.rom_named ? options.rom : g_app.rom_path);
  // An empty name given on the command line names no archive: it is refused, not searched for.
  bool named_empty = options.rom_named && !options.rom[0];
  char exe_dir[FE_PATH_SIZE];
  take_sdl_string(exe_dir, sizeof exe_dir, SDL_GetBasePath());
  if (!named_empty && (!rom[0] || !fe_is_file(rom))) {
    char found[FE_PATH_SIZE];
    if (fe_rom_search(found, sizeof found, rom_name, exe_dir, g_app.data_dir)) {
      copy(rom, sizeof rom, found);
      fe_log("found ROM at %s", rom);
    }
  }
  if (rom[0] || named_empty) {
    fe_rom_load(rom);
  } else {
    std::snprintf(g_app.rom_status, sizeof g_app.rom_status,
                  "No ROM selected. Choose ROM Selection and pick %s.", rom_name);
    fe_log("%s", g_app.rom_status);
    if (options.no_menu) {
      char places[FE_ROM_PLACES][FE_PATH_SIZE];
      int count = fe_rom_places(places, rom_name, exe_dir, g_app.data_dir);
      for (int i = 0; i < count; ++i) fe_log("  looked for %s", places[i]);
    }
  }
  if (g_app.rom_loaded) fe_settings_save();
  fe_video_upload();
}

// The --state file, and a run bounded by --frames whose game cannot run. True when the run ends
// at once: such a run never waits for a person.
bool state_or_early_end(const fe_options& options) {
  // A refused --state makes the exit status say so, whatever is played instead.
  bool state_refused = g_app.rom_loaded && options.state[0] && !load_state_file(options.state);
  if (state_refused) g_app.exit_status = 1;
  if (g_app.exit_after_frames <= 0 ||
      (g_app.rom_loaded && !state_refused && (g_app.running || options.no_menu)))
    return false;
  const char* why = !g_app.rom_loaded ? g_app.rom_status
                    : state_refused   ? "the --state file was refused"
                                      : "no game runs without --no-menu or --state";
  fe_exit_failure(why);
  return true;
}

// The game, or the Main Menu.
void first_screen(const fe_options& options) {
  if (!g_app.running && options.no_menu && g_app.rom_loaded) fe_game_start();
  if (!g_app.running) fe_menu_open(FE_SCREEN_MAIN_MENU);
  if (g_app.rom_loaded) fe_slots_scan();
}

}  // namespace

bool fe_startup(const adapter* desc, int argc, char** argv, int* status) {
  std::memset(&g_app, 0, sizeof g_app);
  g_app.desc_copy = *desc;
  g_app.desc = &g_app.desc_copy;
  *status = 1;

  fe_options options;
  fe_parse_args(&options, argc, argv);
  if (options.help) {
    fe_print_usage(stdout, argc > 0 ? argv[0] : "", desc->rom_archive);
    *status = 0;
    return false;
  }
  if (!sdl_start(desc)) return false;
  char notice[sizeof g_app.toast.text];
  if (!data_folder(desc, options, notice, sizeof notice)) {
    SDL_Quit();
    return false;
  }
  settings_read();
  profile_and_features(options);
  command_line_over_settings(options);
  if (!window_open(options) || !buffers_and_devices()) return fail_after_window();
  rom_set(options);
  if (!state_or_early_end(options)) first_screen(options);
  // Said last, so that it is what the screen shows first.
  if (notice[0]) fe_toast("%s", notice);
  g_app.last_tick = g_app.fps_window_start = fe_now();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Shut-down

int fe_shutdown() {
  const adapter* d = g_app.desc;
  if (g_app.exit_screenshot[0]) {
    std::uint8_t* rgb = fe_frame_rgb();
    if (!rgb || !fe_png_write(g_app.exit_screenshot, rgb, d->width, d->height)) {
      char shown[FE_LOG_PATH_SIZE];
      fe_log("screenshot failed: %s", fe_path_short(g_app.exit_screenshot, shown, sizeof shown));
      g_app.exit_status = 1;
    }
    std::free(rgb);
  }
  // Ending after a refused ROM, with no set loaded since, is no success either.
  if (!g_app.rom_loaded && g_app.rom_failed) g_app.exit_status = 1;
  fe_log("exit: %llu frames, %d audio underruns, %d drops",
         static_cast<unsigned long long>(g_app.total_frames), g_app.audio_out.underruns,
         g_app.audio_out.drops);
  fe_settings_save();
  fe_nvram_save();
  fe_movie_stop();
  g_app.status_line[0] = '\0';
  fe_rewind_free();
  for (fe_slot_info& s : g_app.slots) {
    if (s.thumbnail) SDL_DestroyTexture(s.thumbnail);
    s.thumbnail = nullptr;
  }
  if (g_app.audio_out.device) SDL_CloseAudioDevice(g_app.audio_out.device);
  if (g_app.audio_out.stream) SDL_FreeAudioStream(g_app.audio_out.stream);
  g_app.audio_out.device = 0;
  g_app.audio_out.stream = nullptr;
  for (int i = 0; i < g_app.pad_count; ++i)
    if (g_app.pads[i]) SDL_GameControllerClose(g_app.pads[i]);
  g_app.pad_count = 0;
  if (d->unload) d->unload();
  g_app.rom_loaded = 0;
  ui_font_destroy();
  for (SDL_Texture** t : {&g_app.mask_texture, &g_app.scanline_texture, &g_app.glow_texture,
                          &g_app.backdrop_texture, &g_app.game_texture}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  if (g_app.renderer) SDL_DestroyRenderer(g_app.renderer);
  if (g_app.window) SDL_DestroyWindow(g_app.window);
  g_app.renderer = nullptr;
  g_app.window = nullptr;
  release_buffers();
  fe_ini_free(&g_app.ini);
  fe_log_close();
  fe_data_folder_release();
  SDL_Quit();
  return g_app.exit_status;
}

int fe_main(const adapter* desc, int argc, char** argv) {
  int status = 0;
  if (!fe_startup(desc, argc, argv, &status)) return status;
  while (!g_app.quit) fe_loop_pass();
  return fe_shutdown();
}
