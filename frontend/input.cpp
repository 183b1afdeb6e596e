/*
 * Turns the keyboard state and the open game controllers into binding checks, hotkey matches,
 * binding names and the input word of each frame. fe_binding_active tests a binding's two keys
 * first and then its controller field, which names either a button or an axis direction.
 * fe_input_word_build runs each adapter input row through it once per frame and keeps pulse and
 * previous-held state in g_app.input_state, which fe_inputs_release resets. fe_scan_controllers
 * fills g_app.pads and pad_count, which every controller test here reads.
 */
#include "frontend/input.h"

#include <cstdio>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

// Scancodes out of range, the -1 of an unbound key among them, and a null keyboard array all count
// as not held, so an unbound key never indexes the array.
bool key_down(std::int32_t scancode, const std::uint8_t* keys) {
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES && keys && keys[scancode];
}

bool button(SDL_GameController* pad, int b) {
  return SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)) != 0;
}

std::int16_t axis(SDL_GameController* pad, int a) {
  return SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a));
}

// A button (0-99) or an axis direction (100 and up) held on one controller.
bool control_held(SDL_GameController* pad, std::int32_t control, int threshold) {
  if (control < FE_CONTROLLER_AXIS_BASE) return button(pad, control);
  // Example: control 103 gives code 3, so axis 1 in the positive direction, held when that axis
  // reads above the threshold; control 102 is the same axis below minus the threshold.
  int code = control - FE_CONTROLLER_AXIS_BASE;
  int v = axis(pad, code / 2);
  return code % 2 ? v > threshold : v < -threshold;
}

// The left stick stands in for the D-pad buttons of players 1-4.
bool stick_as_dpad(SDL_GameController* pad, std::int32_t control, int threshold) {
  // Only the four D-pad buttons map to the left stick; any other control, axes included, gives
  // false here, leaving the decision to the caller's direct test.
  switch (control) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return axis(pad, SDL_CONTROLLER_AXIS_LEFTY) < -threshold;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return axis(pad, SDL_CONTROLLER_AXIS_LEFTY) > threshold;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return axis(pad, SDL_CONTROLLER_AXIS_LEFTX) < -threshold;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return axis(pad, SDL_CONTROLLER_AXIS_LEFTX) > threshold;
    default: return false;
  }
}

// The menu_combo setting picks the shortcut: 0 Back with Start, 1 Guide, 2 right stick click, 3
// both stick clicks; any other value never matches.
bool combo_on(SDL_GameController* pad, int combo) {
  switch (combo) {
    case 0:
      return button(pad, SDL_CONTROLLER_BUTTON_BACK) && button(pad, SDL_CONTROLLER_BUTTON_START);
    case 1: return button(pad, SDL_CONTROLLER_BUTTON_GUIDE);
    case 2: return button(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    case 3:
      return button(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK) &&
             button(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
    default: return false;
  }
}

}  // namespace

// Integer division truncates: 30 gives 30 * 32767 / 100 = 9830, and 0 makes any nonzero deflection
// count.
int fe_deadzone_threshold(int deadzone_percent) { return deadzone_percent * 32767 / 100; }

SDL_GameController* fe_player_controller(int player) {
  if (player < 1 || player > FE_PLAYER_SLOTS) return nullptr;
  int index = g_app.settings.controller[player - 1];
  // A negative setting means automatic, so player 2 then uses pad index 1; an index past the open
  // pads gives null rather than another player's controller.
  if (index < 0) index = player - 1;
  if (index >= g_app.pad_count || index >= FE_MAX_PADS) return nullptr;
  return g_app.pads[index];
}

bool fe_binding_active(const fe_binding& b, int player, const std::uint8_t* keys) {
  if (key_down(b.key, keys) || key_down(b.alt_key, keys)) return true;
  if (b.controller < 0) return false;
  int t = fe_deadzone_threshold(g_app.settings.deadzone);
  // Player 0 takes a press on any open controller but does not get the left stick standing in for
  // the D-pad.
  if (player == 0) {
    for (int i = 0; i < g_app.pad_count; ++i)
      if (g_app.pads[i] && control_held(g_app.pads[i], b.controller, t)) return true;
    return false;
  }
  SDL_GameController* pad = fe_player_controller(player);
  if (!pad) return false;
  return control_held(pad, b.controller, t) || stick_as_dpad(pad, b.controller, t);
}

bool fe_menu_combo_held() {
  for (int i = 0; i < g_app.pad_count; ++i)
    if (g_app.pads[i] && combo_on(g_app.pads[i], g_app.settings.menu_combo)) return true;
  return false;
}

bool fe_hotkey_match(const SDL_Event& e, int hotkey) {
  if (hotkey < 0 || hotkey >= FE_HOTKEY_COUNT) return false;
  const fe_binding& b = g_app.hotkey_bindings[hotkey];
  if (e.type == SDL_KEYDOWN) {
    // Auto-repeated key-downs are not presses, so holding a hotkey's key fires it once.
    if (e.key.repeat) return false;
    int code = e.key.keysym.scancode;
    return (b.key >= 0 && code == b.key) || (b.alt_key >= 0 && code == b.alt_key);
  }
  // Axis directions are 100 and up and never arrive as button events, so a hotkey bound to an axis
  // never matches here.
  if (e.type == SDL_CONTROLLERBUTTONDOWN)
    return b.controller >= 0 && b.controller < FE_CONTROLLER_AXIS_BASE &&
           e.cbutton.button == b.controller;
  return false;
}

void fe_controller_binding_name(int controller, char* out, std::size_t size) {
  static const char* const names[] = {"A",       "B",       "X",       "Y",    "Back",    "Guide",
                                      "Start",   "L3",      "R3",      "LB",   "RB",      "D-Up",
                                      "D-Down",  "D-Left",  "D-Right", "Misc", "Paddle1", "Paddle2",
                                      "Paddle3", "Paddle4", "Touchpad"};
  // The table's index is the SDL button value; buttons past it up to 99 get a number, and the rest
  // are axis directions, so 103 gives "lefty+".
  if (controller < 0) {
    std::snprintf(out, size, "-");
  } else if (controller < static_cast<int>(sizeof names / sizeof names[0])) {
    std::snprintf(out, size, "%s", names[controller]);
  } else if (controller < FE_CONTROLLER_AXIS_BASE) {
    std::snprintf(out, size, "Button %d", controller);
  } else {
    int code = controller - FE_CONTROLLER_AXIS_BASE;
    const char* name =
        SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(code / 2));
    std::snprintf(out, size, "%s%s", name ? name : "axis", code % 2 ? "+" : "-");
  }
}

std::uint32_t fe_input_word_build(const std::uint8_t* keys) {
  const adapter* d = g_app.desc;
  fe_input_state& s = g_app.input_state;
  // Only the first FE_MAX_INPUTS rows are read, as the state arrays hold that many.
  int rows = d->input_count < FE_MAX_INPUTS ? d->input_count : FE_MAX_INPUTS;
  bool combo = fe_menu_combo_held();
  std::uint32_t word = 0;
  bool any_active = false;
  for (int j = 0; j < rows; ++j) {
    const adapter_input& row = d->inputs[j];
    bool a = fe_binding_active(g_app.bindings[j], row.player, keys);
    any_active = any_active || a;
    // A suppressed row sends nothing and clears prev, so a pulse row still held when suppression
    // ends starts its pulse on the next frame.
    bool suppressed = combo || (s.ignore_until_released && a);
    if (suppressed) {
      s.prev[j] = 0;
    } else if (row.pulse_frames <= 0) {
      if (a) word |= row.bit;
      s.prev[j] = a;
    } else {
      // Pulses start only on the edge from released to held: with pulse_frames 3 the bit is set
      // for exactly 3 frames, however long the press lasts.
      if (a && !s.prev[j]) s.pulse[j] = row.pulse_frames;
      s.prev[j] = a;
    }
    // A running pulse keeps counting down even while its row is suppressed or released.
    if (row.pulse_frames > 0 && s.pulse[j] > 0) {
      word |= row.bit;
      --s.pulse[j];
    }
  }
  // Activity is recorded for suppressed rows too, so suppression ends only on a frame when no
  // row's binding is held at all.
  if (s.ignore_until_released && !any_active) s.ignore_until_released = 0;
  return word;
}

void fe_inputs_release() {
  fe_input_state& s = g_app.input_state;
  s.word = 0;
  for (int i = 0; i < FE_MAX_INPUTS; ++i) {
    s.pulse[i] = 0;
    // prev set to 1 means a pulse row held through the release pulses only after it is let go and
    // pressed again; ignore_until_released is left as it is.
    s.prev[i] = 1;
  }
  if (g_app.desc->set_inputs) g_app.desc->set_inputs(0);
}

// Controllers are closed and reopened as a whole, so indexes close up after a removal and the
// players' controller settings then refer to the new order.
void fe_scan_controllers() {
  for (int i = 0; i < g_app.pad_count; ++i)
    if (g_app.pads[i]) SDL_GameControllerClose(g_app.pads[i]);
  for (SDL_GameController*& pad : g_app.pads) pad = nullptr;
  g_app.pad_count = 0;
  int joysticks = SDL_NumJoysticks();
  for (int i = 0; i < joysticks && g_app.pad_count < FE_MAX_PADS; ++i) {
    // Joysticks that are not game controllers, or that fail to open, take no slot.
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (!pad) continue;
    g_app.pads[g_app.pad_count++] = pad;
    const char* name = SDL_GameControllerName(pad);
    fe_log("controller %d: %s", g_app.pad_count, name ? name : "");
  }
}
