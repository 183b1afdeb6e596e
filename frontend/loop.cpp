/*
 * Runs the program one pass at a time: fe_loop_pass clears the menu input, feeds each SDL event
 * through fe_handle_event, polls stick navigation and the menu shortcut, advances the game with
 * fe_game_step, draws and presents the window, then sleeps. Events go to the key capture screen
 * when it is on top, otherwise to the menu input while the menu is open, otherwise to the hotkeys.
 * Game frames run either one per display refresh, when display sync applies, or from
 * g_app.pacing_acc_ms, which banks elapsed time up to four periods and runs a frame for each whole
 * period owed. fe_pacing_owed, fe_display_sync_applies and fe_sleep_ms compute their results from
 * their arguments alone.
 */
#include "frontend/loop.h"

#include <algorithm>
#include <cstdlib>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "frontend/input.h"
#include "frontend/notify.h"
#include "frontend/picture.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/state.h"
#include "frontend/ui/ui.h"

namespace {

constexpr int MAX_FRAMES_PER_PASS = 4;
// The sleep of each pass while the menu is open or no game runs.
constexpr double IDLE_SLEEP_MS = 8;
// Left stick deflection, out of 32767, that counts as a menu direction; a held direction repeats
// first after 350 ms, then every 110 ms.
constexpr int STICK_THRESHOLD = 20000;
constexpr int STICK_FIRST_MS = 350, STICK_REPEAT_MS = 110;
// A pass's wheel is kept within this many steps either way: far more than any list holds, and
// far from the ends of the integer range whatever a device or another program reports.
constexpr std::int32_t WHEEL_LIMIT = 1 << 20;
// Timing sums are averaged and reset every 120 passes.
constexpr int PROFILE_PASSES = 120;

enum : int { STICK_NONE, STICK_UP, STICK_DOWN, STICK_LEFT, STICK_RIGHT };

// Gives 0 while the counter frequency is unknown, so elapsed times then read as no time at all.
double ticks_ms(std::uint64_t ticks) {
  return g_app.perf_freq
             ? static_cast<double>(ticks) * 1000.0 / static_cast<double>(g_app.perf_freq)
             : 0;
}

// Gives 0 without a window or when the mode can't be read; a negative index, which SDL returns on
// error, falls back to display 0.
int window_refresh_hz() {
  if (!g_app.window) return 0;
  int index = SDL_GetWindowDisplayIndex(g_app.window);
  if (index <= 0) index = 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(index, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// A whole period is owed. The tolerance absorbs rounding, so that four periods owed after a stall
// (the cap) run exactly four frames.
bool period_owed(double owed_ms, double period_ms) { return owed_ms >= period_ms - 1e-6; }

// exit_after_frames 0 means no bound; a negative value becomes a huge unsigned count that is never
// reached.
bool frame_limit_reached() {
  return g_app.exit_after_frames != 0 &&
         g_app.total_frames >=
             static_cast<std::uint64_t>(static_cast<std::int64_t>(g_app.exit_after_frames));
}

void push_screen(int screen) {
  fe_screen_stack& s = g_app.screens;
  // A full stack keeps its screens but still restarts the opened time and clears the highlight.
  if (s.depth <= FE_STACK_MAX - 1) s.screens[s.depth++] = screen;
  s.opened = fe_now();
  s.highlight = -1;
}

void set_direction(fe_menu_input& in, int direction) {
  switch (direction) {
    case STICK_UP: in.up = 1; break;
    case STICK_DOWN: in.down = 1; break;
    case STICK_LEFT: in.left = 1; break;
    case STICK_RIGHT: in.right = 1; break;
    default: break;
  }
}

// Flags gather over all events of a pass, as fe_loop_pass clears them once per pass. Accept, back
// and the special actions take fresh key presses only, while arrows and page keys count on repeats
// too, so holding them keeps moving.
void menu_event(const SDL_Event& e) {
  fe_menu_input& in = g_app.menu_input;
  switch (e.type) {
    case SDL_KEYDOWN: {
      bool fresh = !e.key.repeat;
      switch (e.key.keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_SPACE:
        case SDL_SCANCODE_KP_ENTER: in.accept |= fresh; break;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_BACKSPACE: in.back |= fresh; break;
        case SDL_SCANCODE_TAB:
          if (fresh) in.special = 1;
          break;
        case SDL_SCANCODE_DELETE:
          if (fresh) in.special = 2;
          break;
        case SDL_SCANCODE_PAGEUP: in.page_up = 1; break;
        case SDL_SCANCODE_PAGEDOWN: in.page_down = 1; break;
        case SDL_SCANCODE_RIGHT: in.right = 1; break;
        case SDL_SCANCODE_LEFT: in.left = 1; break;
        case SDL_SCANCODE_DOWN: in.down = 1; break;
        case SDL_SCANCODE_UP: in.up = 1; break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A: in.accept = 1; break;
        case SDL_CONTROLLER_BUTTON_B: in.back = 1; break;
        case SDL_CONTROLLER_BUTTON_X: in.special = 2; break;
        case SDL_CONTROLLER_BUTTON_Y: in.special = 1; break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: in.page_up = 1; break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: in.page_down = 1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: in.up = 1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: in.down = 1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: in.left = 1; break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: in.right = 1; break;
        default: break;
      }
      break;
    case SDL_MOUSEMOTION:
      in.mouse_x = e.motion.x;
      in.mouse_y = e.motion.y;
      // The first motion event only records the position; mouse_moved needs a change from the last
      // position seen.
      if (g_app.mouse_seen &&
          (e.motion.x != g_app.mouse_last_x || e.motion.y != g_app.mouse_last_y))
        in.mouse_moved = 1;
      g_app.mouse_seen = 1;
      g_app.mouse_last_x = e.motion.x;
      g_app.mouse_last_y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
      in.mouse_x = e.button.x;
      in.mouse_y = e.button.y;
      if (e.button.button == SDL_BUTTON_LEFT) in.click = 1;
      if (e.button.button == SDL_BUTTON_RIGHT) in.back = 1;
      break;
    case SDL_MOUSEWHEEL: {
      // Summing in 64 bits before clamping to plus or minus 2^20 keeps the sum from overflowing,
      // however many or large the wheel events in one pass.
      std::int64_t sum = std::int64_t{in.wheel} + e.wheel.y;
      in.wheel =
          static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, -WHEEL_LIMIT, WHEEL_LIMIT));
      break;
    }
    default: break;
  }
}

void hotkey_action(int hotkey) {
  switch (hotkey) {
    case FE_HOTKEY_MENU: fe_menu_open(FE_SCREEN_PAUSED); break;
    case FE_HOTKEY_QUICK_SAVE:
      if (g_app.feature_on[FE_FEATURE_SAVE_STATES]) fe_state_save_slot(g_app.current_slot);
      break;
    case FE_HOTKEY_QUICK_LOAD:
      if (g_app.feature_on[FE_FEATURE_SAVE_STATES]) fe_state_load_slot(g_app.current_slot);
      break;
    case FE_HOTKEY_SLOT_PREV:
      // Slots wrap: previous from the first goes to the last, and next from the last to the first.
      g_app.current_slot =
          g_app.current_slot <= FE_SLOT_FIRST ? FE_SLOT_LAST : g_app.current_slot - 1;
      fe_toast("Slot %d", g_app.current_slot);
      break;
    case FE_HOTKEY_SLOT_NEXT:
      g_app.current_slot =
          g_app.current_slot >= FE_SLOT_LAST ? FE_SLOT_FIRST : g_app.current_slot + 1;
      fe_toast("Slot %d", g_app.current_slot);
      break;
    case FE_HOTKEY_SCREENSHOT: fe_screenshot_take(); break;
    // Unlike Alt+Return, this hotkey also saves the setting.
    case FE_HOTKEY_FULLSCREEN:
      g_app.settings.fullscreen = !g_app.settings.fullscreen;
      fe_display_apply(FE_DISPLAY_WINDOW);
      fe_settings_save();
      break;
    case FE_HOTKEY_PAUSE:
      // Inputs are released both when pausing and when resuming, so a key held across the toggle
      // counts only after it is let go.
      g_app.paused = !g_app.paused;
      fe_inputs_release();
      fe_audio_flush();
      break;
    case FE_HOTKEY_TOGGLE_FPS:
      g_app.settings.gadgets[FE_GADGET_FPS].enabled =
          !g_app.settings.gadgets[FE_GADGET_FPS].enabled;
      break;
    case FE_HOTKEY_RESET:
      // Reset only asks: the paused menu opens with a restart confirmation.
      fe_menu_open(FE_SCREEN_PAUSED);
      fe_confirm(FE_CONFIRM_RESTART, 0, "Restart the game? Unsaved progress will be lost.");
      break;
    default: break;
  }
}

// Hotkeys tested by the press alone, before the common ones: menu, quick save and load, slots.
constexpr int press_hotkeys[] = {FE_HOTKEY_QUICK_SAVE, FE_HOTKEY_QUICK_LOAD, FE_HOTKEY_SLOT_PREV,
                                 FE_HOTKEY_SLOT_NEXT};
constexpr int common_hotkeys[] = {FE_HOTKEY_SCREENSHOT, FE_HOTKEY_FULLSCREEN, FE_HOTKEY_PAUSE,
                                  FE_HOTKEY_TOGGLE_FPS, FE_HOTKEY_RESET};

// Order sets priority and each event fires at most one hotkey: the menu, which Escape also opens,
// then the press hotkeys, then the common ones. Rewind is absent because fe_game_step tests it as
// held.
void hotkey_event(const SDL_Event& e) {
  bool fresh_key = e.type == SDL_KEYDOWN && !e.key.repeat;
  bool button = e.type == SDL_CONTROLLERBUTTONDOWN;
  if (fresh_key || button) {
    // Escape always opens the menu, whatever the menu hotkey is bound to.
    bool menu = fe_hotkey_match(e, FE_HOTKEY_MENU) ||
                (fresh_key && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE);
    if (menu) {
      hotkey_action(FE_HOTKEY_MENU);
      return;
    }
    for (int h : press_hotkeys) {
      if (fe_hotkey_match(e, h)) {
        hotkey_action(h);
        return;
      }
    }
  }
  for (int h : common_hotkeys) {
    if (fe_hotkey_match(e, h)) {
      hotkey_action(h);
      return;
    }
  }
}

void alt_return(const SDL_Event& e) {
  // Runs after routing for every event, whatever screen is open, on fresh key-downs and repeats
  // alike, and does not save the setting.
  if (e.type != SDL_KEYDOWN || e.key.keysym.scancode != SDL_SCANCODE_RETURN ||
      !(e.key.keysym.mod & (KMOD_LALT | KMOD_RALT)))
    return;
  g_app.settings.fullscreen = !g_app.settings.fullscreen;
  fe_display_apply(FE_DISPLAY_WINDOW);
}

// Draw time runs from draw_start to now and the loop interval from one draw start to the next,
// skipped on the first pass; the sums reset every 120 passes whether or not FE_PROFILE asks for
// the log line.
void timing_line(std::uint64_t draw_start) {
  std::uint64_t end = fe_now();
  g_app.prof_draw_ms += ticks_ms(end - draw_start);
  if (g_app.prof_last_draw != 0)
    g_app.prof_interval_ms += ticks_ms(draw_start - g_app.prof_last_draw);
  g_app.prof_last_draw = draw_start;
  if (++g_app.prof_passes < PROFILE_PASSES) return;
  if (std::getenv("FE_PROFILE"))
    fe_log("profile: loop %.2f ms, present %.2f ms, game frame %.2f ms, fps %.1f",
           g_app.prof_interval_ms / PROFILE_PASSES, g_app.prof_draw_ms / PROFILE_PASSES,
           g_app.frame_ms, g_app.fps_value);
  g_app.prof_draw_ms = 0;
  g_app.prof_interval_ms = 0;
  g_app.prof_passes = 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decisions

double fe_frame_period_ms() { return 1000.0 / g_app.desc->refresh_hz; }

// Example: period 16.67 ms, owed 5 and elapsed 100 give 105, capped at 66.67, so after a stall at
// most four frames run instead of catching up fully.
double fe_pacing_owed(double owed_ms, double elapsed_ms, double period_ms) {
  double cap = MAX_FRAMES_PER_PASS * period_ms;
  double owed = owed_ms + elapsed_ms;
  return owed < cap ? owed : cap;
}

bool fe_present_waits() {
  SDL_RendererInfo info;
  if (!g_app.renderer || SDL_GetRendererInfo(g_app.renderer, &info) != 0) return false;
  if (!(info.flags & SDL_RENDERER_PRESENTVSYNC) || (info.flags & SDL_RENDERER_SOFTWARE))
    return false;
  return window_refresh_hz() > 0;
}

bool fe_display_sync_applies(int pacing, bool present_waits, int refresh_hz) {
  return pacing == 1 && present_waits && refresh_hz >= 59 && refresh_hz <= 61;
}

int fe_sleep_ms(bool running, bool menu_open, bool present_waits, double period_ms,
                double owed_ms) {
  // A running game outside the menu with a waiting present is paced by the present alone.
  if (running && present_waits && !menu_open) return 0;
  // Example: period 16.67 and owed 5 give 16.67 - 5 - 1 = 10.67, so a 10 ms sleep ending a
  // millisecond before the next frame is due.
  double delay = menu_open || !running ? IDLE_SLEEP_MS : period_ms - owed_ms - 1;
  return delay > 1 ? static_cast<int>(delay) : 0;
}

// ---------------------------------------------------------------------------------------------
// Events

void fe_handle_event(const SDL_Event& e) {
  bool focus_lost = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
  if (e.type == SDL_QUIT) {
    // Quitting during a game stops it first, passing the autosave_exit setting.
    if (g_app.running) fe_game_stop(g_app.settings.autosave_exit);
    g_app.quit = 1;
  } else if (e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED) {
    // Any device change rescans every controller and releases all inputs, so nothing held on a
    // removed pad stays pressed.
    fe_scan_controllers();
    fe_inputs_release();
    fe_toast(e.type == SDL_CONTROLLERDEVICEADDED ? "Controller connected"
                                                 : "Controller disconnected");
  } else if (focus_lost) {
    fe_inputs_release();
    // A run bounded by --frames never waits for a person, so it never pauses.
    if (g_app.running && !g_app.menu_open && g_app.settings.pause_on_focus_loss &&
        g_app.exit_after_frames <= 0)
      fe_menu_open(FE_SCREEN_PAUSED);
  } else if (e.type == SDL_DROPFILE && e.drop.file) {
    // A dropped file opens the ROM selection screen, on top of the stack when the menu is already
    // open, before switching to it; the name SDL allocated is freed here.
    if (g_app.menu_open)
      push_screen(FE_SCREEN_ROM_SELECTION);
    else
      fe_menu_open(FE_SCREEN_ROM_SELECTION);
    fe_rom_switch(e.drop.file);
    SDL_free(e.drop.file);
  } else if (g_app.menu_open && g_app.screens.depth > 0 &&
             g_app.screens.screens[g_app.screens.depth - 1] == FE_SCREEN_KEY_CAPTURE) {
    // While key capture is on top every event goes to it alone, so a key being bound neither moves
    // the menu nor fires a hotkey; only Alt+Return below still runs.
    ui_key_capture_event(e);
  } else if (g_app.menu_open) {
    menu_event(e);
  } else {
    hotkey_event(e);
  }
  alt_return(e);
  // Dropped text has no use here, but SDL hands it over like a dropped file's name.
  if (e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
}

void fe_stick_navigation() {
  int direction = STICK_NONE;
  // The first open controller with its left stick past the threshold decides, and on it vertical
  // wins over horizontal.
  for (int i = 0; i < g_app.pad_count && direction == STICK_NONE; ++i) {
    SDL_GameController* pad = g_app.pads[i];
    if (!pad) continue;
    int y = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
    if (y < -STICK_THRESHOLD)
      direction = STICK_UP;
    else if (y > STICK_THRESHOLD)
      direction = STICK_DOWN;
    else if (x < -STICK_THRESHOLD)
      direction = STICK_LEFT;
    else if (x > STICK_THRESHOLD)
      direction = STICK_RIGHT;
  }
  // Centering every stick resets the direction, so the next push moves at once.
  if (direction == STICK_NONE) {
    g_app.stick_direction = STICK_NONE;
    return;
  }
  std::uint64_t now = fe_now();
  bool repeat = direction == g_app.stick_direction;
  // A new direction moves at once and waits 350 ms; holding the same one moves again every 110 ms,
  // converted to counter ticks.
  if (repeat && now < g_app.stick_repeat_at) return;
  set_direction(g_app.menu_input, direction);
  std::uint64_t delay = repeat ? STICK_REPEAT_MS : STICK_FIRST_MS;
  g_app.stick_repeat_at = now + delay * g_app.perf_freq / 1000;
  g_app.stick_direction = direction;
}

// ---------------------------------------------------------------------------------------------
// The game step and the pass

void fe_game_step(const std::uint8_t* keys, double elapsed_ms) {
  fe_rewind_ring& r = g_app.rewind_ring;
  // Rewind is tested only when the ring holds entries, as player 0, so any key or open controller
  // bound to it counts.
  r.rewinding = r.entries ? fe_binding_active(g_app.hotkey_bindings[FE_HOTKEY_REWIND], 0, keys) : 0;
  if (r.rewinding) {
    if (fe_rewind_step_back()) {
      fe_picture_fetch();
      fe_video_upload();
    }
    fe_audio_flush();
    // While rewinding no frames run, and the accumulator is emptied so play resumes without banked
    // frames.
    g_app.pacing_acc_ms = 0;
    return;
  }
  double period = fe_frame_period_ms();
  bool waits = fe_present_waits();
  int refresh_hz = waits ? window_refresh_hz() : 0;
  if (fe_display_sync_applies(g_app.settings.pacing, waits, refresh_hz)) {
    // Each refresh runs a frame: the sound comes at the display's rate, not the game's.
    fe_audio_set_base(g_app.desc->refresh_hz / refresh_hz);
    // One frame per call on this path; the elapsed time is not used and pacing_acc_ms is left as
    // it was.
    if (!frame_limit_reached()) fe_run_frame();
  } else {
    fe_audio_set_base(1);
    g_app.pacing_acc_ms = fe_pacing_owed(g_app.pacing_acc_ms, elapsed_ms, period);
    // --frames stops exactly at its count, so an exit screenshot shows that very frame.
    for (int n = 0; n < MAX_FRAMES_PER_PASS && period_owed(g_app.pacing_acc_ms, period) &&
                    g_app.running && !frame_limit_reached();
         ++n) {
      fe_run_frame();
      g_app.pacing_acc_ms -= period;
      if (g_app.pacing_acc_ms < 0) g_app.pacing_acc_ms = 0;
    }
  }
  // The picture is fetched only when the game still runs after its frames.
  if (g_app.running) {
    fe_picture_fetch();
    fe_video_upload();
  }
}

void fe_loop_pass() {
  fe_menu_input& in = g_app.menu_input;
  in = fe_menu_input{};
  // The mouse position starts from SDL's current state, so it is set even in a pass without motion
  // events.
  SDL_GetMouseState(&in.mouse_x, &in.mouse_y);

  SDL_Event event;
  while (SDL_PollEvent(&event)) fe_handle_event(event);

  if (g_app.menu_open) fe_stick_navigation();

  fe_input_state& input = g_app.input_state;
  bool combo = fe_menu_combo_held();
  // The shortcut opens the menu only on the pass it starts being held, and only over a running
  // game with the menu closed; combo_prev follows every pass.
  if (combo && !input.combo_prev && g_app.running && !g_app.menu_open)
    fe_menu_open(FE_SCREEN_PAUSED);
  input.combo_prev = combo;

  std::uint64_t now = fe_now();
  double elapsed_ms = ticks_ms(now - g_app.last_tick);
  // last_tick advances on every pass, so time spent paused or in the menu is never banked as owed
  // game time.
  g_app.last_tick = now;

  fe_rewind_follow_run();
  if (g_app.running && !g_app.menu_open && !g_app.paused)
    fe_game_step(SDL_GetKeyboardState(nullptr), elapsed_ms);

  std::uint64_t fps_now = fe_now();
  double window_ms = ticks_ms(fps_now - g_app.fps_window_start);
  // FPS is the frames counted in a window of at least a second over its real length: 59 frames in
  // 1.02 s give 57.8.
  if (window_ms >= 1000) {
    g_app.fps_value = g_app.fps_window_frames * 1000.0 / window_ms;
    g_app.fps_window_frames = 0;
    g_app.fps_window_start = fps_now;
  }

  std::uint64_t draw_start = fe_now();
  fe_draw_window();
  SDL_RenderPresent(g_app.renderer);
  timing_line(draw_start);

  // The pass that ends a bounded run has nothing left to pace: the program ends at once.
  bool last_pass = frame_limit_reached();
  // The pass that reaches the frame limit skips the sleep and sets quit below.
  int sleep = last_pass ? 0
                        : fe_sleep_ms(g_app.running, g_app.menu_open, fe_present_waits(),
                                      fe_frame_period_ms(), g_app.pacing_acc_ms);
  if (sleep > 0) fe_sleep(static_cast<std::uint32_t>(sleep));

  if (last_pass) g_app.quit = 1;
  // A bounded run whose game stopped (untranslated code) ends at once instead of waiting in the
  // menu; the reason is already in the log.
  if (g_app.exit_after_frames > 0 && !g_app.running && !g_app.quit)
    fe_exit_failure("the game stopped");
}
