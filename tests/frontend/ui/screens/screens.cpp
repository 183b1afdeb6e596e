#include "frontend/screens.h"
#include "frontend/startup.h"
#include "tests/frontend/ui/screens/screens.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "board/adapter.h"
#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/loop.h"
#include "frontend/picture.h"
#include "frontend/rom.h"
#include "frontend/settings.h"
#include "frontend/state.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/virtual_pad.h"

namespace {

namespace fs = std::filesystem;

// A clock of our own: every picture is drawn a SECOND after its screen opened (the header has
// faded in, the highlight stands on its row), and earlier notices have gone.
constexpr std::uint64_t SECOND = 1000000;
std::uint64_t ticks = 0;
std::uint64_t clock_now() { return ticks; }

// Steady figures for the frame-rate and frame-time gadgets, so that pictures repeat exactly.
constexpr double SHOWN_FRAME_MS = 1.25;
// Player 1 holds right and attack, player 2 up and jump.
constexpr std::uint32_t SHOWN_INPUTS = 1u << 3 | 1u << 4 | 1u << 8 | 1u << 13;

class session {
 public:
  session(std::vector<screens_picture>* out, int width, int height)
      : out_(out), width_(width), height_(height) {}

  // The menu opened afresh on these screens, bottom first.
  void open(std::initializer_list<int> screens) {
    ticks += 10 * SECOND;
    const int* s = screens.begin();
    fe_menu_open(*s);
    for (++s; s != screens.end(); ++s) fe_screen_push(*s);
  }

  // The top screen's row with this label selected, the list scrolled to it.
  bool select(const char* label) {
    std::vector<ui_trace_entry> entries(512);
    ui_trace trace{entries.data(), static_cast<int>(entries.size()), 0};
    g_ui_trace = &trace;
    pass();
    g_ui_trace = nullptr;
    int index = 0;
    for (int i = 0; i < trace.count; ++i) {
      if (entries[i].kind != ui_trace_entry::ITEM) continue;
      if (std::strcmp(entries[i].text, label) == 0) {
        g_app.screens.selected[fe_screen_current()] = index;
        g_app.screens.highlight = -1;  // the highlight stands on it at once, as on opening
        pass();
        return true;
      }
      ++index;
    }
    error = std::string("no row \"") + label + "\"";
    return false;
  }

  // Enter on the top screen's row with this label, in a pass of its own.
  bool accept(const char* label) {
    if (!select(label)) return false;
    fe_menu_input_consume();
    g_app.menu_input.accept = 1;
    fe_draw_window();
    SDL_RenderPresent(g_app.renderer);
    return true;
  }

  // The picture of one pass, a SECOND after the screen opened.
  bool shot(const char* name) {
    ticks += SECOND;
    fe_menu_input_consume();
    fe_draw_window();
    screens_picture p;
    p.name = name;
    p.width = width_;
    p.height = height_;
    p.rgb.resize(static_cast<std::size_t>(width_) * height_ * 3);
    if (SDL_RenderReadPixels(g_app.renderer, nullptr, SDL_PIXELFORMAT_RGB24, p.rgb.data(),
                             width_ * 3) != 0) {
      error = std::string("cannot read the picture back: ") + SDL_GetError();
      return false;
    }
    SDL_RenderPresent(g_app.renderer);
    out_->push_back(std::move(p));
    return true;
  }

  std::string error;

 private:
  static void pass() {
    fe_menu_input_consume();
    fe_draw_window();
    SDL_RenderPresent(g_app.renderer);
  }

  std::vector<screens_picture>* out_;
  int width_, height_;
};

bool write_text(const fs::path& path, const char* text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fputs(text, f) >= 0;
  return std::fclose(f) == 0 && ok;
}

// The work folder: home, the data folder, and a small folder of ROM archives for ROM Selection
// (the set under its expected name, a file that is no set, a subfolder).
bool prepare(const screens_request& r, fs::path* rom, std::string* error) {
  std::error_code ec;
  fs::path work = r.work;
  fs::create_directories(work / "home", ec);
  fs::create_directories(work / "roms" / "more sets", ec);
  *rom = work / "roms" / adapter_gorlund.rom_archive;
  fs::copy_file(r.rom, *rom, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *error = "cannot copy " + r.rom + ": " + ec.message();
    return false;
  }
  if (!write_text(work / "roms" / "broken.zip", "not an archive\n") ||
      !write_text(work / "roms" / "notes.txt", "")) {
    *error = "cannot write into " + (work / "roms").string();
    return false;
  }
  setenv("HOME", (work / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
  if (r.opengl) unsetenv("SDL_RENDER_DRIVER");
  setenv("SDL_VIDEODRIVER", r.opengl ? "x11" : "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  for (const char* v : {"FE_PROFILE", "APPIMAGE", "SteamDeck", "STEAM_DECK"}) unsetenv(v);
  return true;
}

// The game runs its frames; three slots are saved on the way, slot 2 is the current one.
void play(int frames) {
  fe_game_start();
  fe_menu_close();
  const int saves[] = {1, 2, 4};
  for (int k = 0; k < 3; ++k) {
    for (int f = frames * k / 3; f < frames * (k + 1) / 3; ++f) fe_run_frame();
    fe_picture_fetch();
    fe_video_upload();
    ticks += 60 * SECOND;
    fe_state_save_slot(saves[k]);
  }
  g_app.current_slot = 2;
  g_app.fps_value = g_app.desc->refresh_hz;
  g_app.frame_ms = SHOWN_FRAME_MS;
}

// Every gadget on, each in a spot of its own.
void gadgets_on() {
  const fe_gadget_config spots[] = {
      {1, 1, 1, 0, 0}, {1, 5, 0, 0, 0}, {1, 3, 1, 0, 0}, {1, 0, 2, 0, 0}, {1, 2, 1, 0, 0}};
  for (std::size_t g = 0; g < std::size(spots) && g < FE_GADGET_COUNT; ++g)
    g_app.settings.gadgets[g] = spots[g];
}

bool scenes(session& s, const screens_request& r, const fs::path& roms) {
  const adapter* d = g_app.desc;
  if (!s.shot("main_menu")) return false;
  play(r.frames);
  s.open({FE_SCREEN_MAIN_MENU});
  if (!s.shot("main_menu_game")) return false;
  s.open({FE_SCREEN_PAUSED});
  if (!s.shot("paused")) return false;
  const struct {
    int screen;
    const char* name;
  } pages[] = {
      {FE_SCREEN_DISPLAY, "display"},       {FE_SCREEN_AUDIO, "audio"},
      {FE_SCREEN_CONTROLS, "controls"},     {FE_SCREEN_HOTKEYS, "hotkeys"},
      {FE_SCREEN_GAMEPLAY, "gameplay"},     {FE_SCREEN_EXTRAS, "extras"},
      {FE_SCREEN_SAVE_STATE, "save_state"}, {FE_SCREEN_LOAD_STATE, "load_state"},
  };
  for (const auto& p : pages) {
    s.open({FE_SCREEN_PAUSED, p.screen});
    if (!s.shot(p.name)) return false;
  }
  std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", roms.c_str());
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_ROM_SELECTION});
  if (!s.shot("rom_selection")) return false;
  s.open({FE_SCREEN_PAUSED});
  if (!s.accept("Restart Game") || !s.shot("confirmation")) return false;
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_ROM_SELECTION});
  fe_rom_switch((roms / "broken.zip").c_str());
  if (!s.shot("message_box")) return false;
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_CONTROLS});
  if (!s.accept(d->inputs[0].label) || !s.shot("key_capture")) return false;
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_CONTROLS, FE_SCREEN_PLAYER_CONTROLLERS});
  if (!s.shot("player_controllers")) return false;
  gadgets_on();
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_GADGETS});
  if (!s.shot("gadgets")) return false;
  if (!s.accept(d->gadgets[0].label) || !s.shot("gadget_settings")) return false;
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_ABOUT});
  if (!s.shot("about")) return false;
  fe_menu_close();
  g_app.input_state.word = SHOWN_INPUTS;  // as handed to the board by the last frame
  ticks += 10 * SECOND;
  if (!s.shot("game_gadgets")) return false;
  // A message box with a long reason, as a failed automatic save on leaving the game shows it.
  fe_message_box("Autosave failed", "%s\n\nProgress since your last save is lost.",
                 "cannot write /home/player/.local/share/Quorvane/Gorlund/states/"
                 "gorlundz-1A2B3C4D/autosave.fest: No space left on device");
  if (!s.shot("message_box_long")) return false;
  // A slot whose file cannot be read (a folder in its place), its reason as the row's help.
  char slot3[FE_PATH_SIZE];
  if (!fe_slot_path(3, slot3, sizeof slot3) || !fe_mkdir_p(slot3)) {
    s.error = "cannot put a folder in slot 3's place";
    return false;
  }
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_SAVE_STATE});
  if (!s.select("Slot 3") || !s.shot("save_state_unusable")) return false;
  // The Load question names the row whole, the current slot's mark included.
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_LOAD_STATE});
  if (!s.accept("Slot 2  *") || !s.shot("load_question")) return false;
  // The held game in the Display page's preview, at the highest brightness.
  g_app.settings.brightness = fe_setting_rows[FE_SET_BRIGHTNESS].hi;
  g_app.lut_dirty = 1;
  s.open({FE_SCREEN_PAUSED, FE_SCREEN_DISPLAY});
  return s.shot("display_brightness");
}

bool renderer_is(const char* name) {
  SDL_RendererInfo info;
  return SDL_GetRendererInfo(g_app.renderer, &info) == 0 && info.name &&
         std::strcmp(info.name, name) == 0;
}

}  // namespace

bool screens_render(const screens_request& r, std::vector<screens_picture>* out,
                    std::string* error) {
  fs::path rom;
  if (!prepare(r, &rom, error)) return false;
  std::memset(&g_app, 0, sizeof g_app);
  std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
  std::string rom_arg = rom.string();
  char program[] = "gorlund", window[] = "--window";
  char* argv[] = {program, window, size.data(), rom_arg.data()};
  int status = 0;
  if (!fe_startup(&adapter_gorlund, 4, argv, &status)) {
    *error = "the program did not start (see its log)";
    return false;
  }
  g_app.clock = clock_now;
  g_app.perf_freq = SECOND;
  ticks = SECOND;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(g_app.renderer, &w, &h);
  bool ok = false;
  session s(out, w, h);
  if (w != r.width || h != r.height) {
    *error = "the output is " + std::to_string(w) + "x" + std::to_string(h) + ", not " + size;
  } else if (r.opengl && !renderer_is("opengl")) {
    *error = "no OpenGL renderer on this display";
  } else if (!g_app.rom_loaded) {
    *error = std::string("the ROM set did not load: ") + g_app.rom_status;
  } else {
    if (virtual_pad_attach("Virtual Controller") >= 0) fe_scan_controllers();
    ok = scenes(s, r, fs::path(r.work) / "roms");
    if (!ok) *error = s.error;
  }
  g_app.quit = 1;
  fe_shutdown();
  std::memset(&g_app, 0, sizeof g_app);
  adapter_release_machine();
  return ok;
}
