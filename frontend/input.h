// Input bindings, game controllers and the input word handed to the board each frame.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

enum : int {
  FE_MAX_INPUTS = 40,  // adapter input rows the frontend can bind
  FE_MAX_PADS = 8,
  FE_CONTROLLER_AXIS_BASE = 100,  // controller field 100 + 2 x axis + direction: an axis direction
  FE_BINDING_NAME_SIZE = 48,
};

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

struct fe_input_state {
  std::uint32_t word;                  // input word of the last frame
  std::int32_t pulse[FE_MAX_INPUTS];   // frames left of a running pulse
  std::int32_t prev[FE_MAX_INPUTS];    // held in the previous frame (pulse edges)
  std::int32_t combo_prev;             // menu shortcut held in the previous pass
  std::int32_t ignore_until_released;  // active bindings do not count while set
};

// Axis deflection threshold for a dead zone in percent (30 gives 9830).
int fe_deadzone_threshold(int deadzone_percent);

// The controller player 1-4 uses (its setting, or automatically the player's own index), or
// null. Player 0, the cabinet, uses every controller and has no single one.
SDL_GameController* fe_player_controller(int player);

// Whether the binding is held now. `keys` holds one byte per scancode (SDL_NUM_SCANCODES of
// them), as SDL_GetKeyboardState gives them.
bool fe_binding_active(const fe_binding& binding, int player, const std::uint8_t* keys);

// The controller shortcut that opens the menu (menu_combo) is held on any open controller.
bool fe_menu_combo_held();

// The event is the press of hotkey 0-10 (key repeats and axes never are).
bool fe_hotkey_match(const SDL_Event& event, int hotkey);

// Text name of a binding's controller field ("-", "A", "Button 21", "lefty+").
void fe_controller_binding_name(int controller, char* out, std::size_t size);

// Opens every game controller SDL knows (at most FE_MAX_PADS), closing those open before.
void fe_scan_controllers();

// Releases every input: the word and the pulses cleared, every input marked as held (so a press
// counts only after a release), an empty word sent to the adapter.
void fe_inputs_release();

// Samples the bindings into the input word of one frame, updating pulses and suppression.
std::uint32_t fe_input_word_build(const std::uint8_t* keys);
