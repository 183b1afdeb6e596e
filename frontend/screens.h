// The menu's screen stack: which screens are open, one above the other, and opening and closing
// the menu over the game.
#pragma once

#include <cstdint>

enum : int { FE_STACK_MAX = 16 };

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

// Opens the menu with `screen` as its only screen over the held game, or closes it: inputs
// released, the sound paused or resumed.
void fe_menu_open(int screen);
void fe_menu_close();

// Screen push and pop as every page performs them. A change of the stack ends this pass's menu
// input (see fe_menu_input_consume): a page that pushed, popped or closed does not also react to
// back.
void fe_screen_push(int screen);
void fe_screen_pop();
// The screen on top of the stack (Main Menu when the stack is empty).
int fe_screen_current();
// Clears this pass's menu input, the mouse included (nothing is hovered): the screen that acted
// has used it.
void fe_menu_input_consume();

// The Main Menu becomes the only screen (the menu stays as it is, open or closed).
void fe_menu_main_only();
// After a dialog left the stack empty: back to the running game, or to the Main Menu.
void fe_menu_after_last_screen();
