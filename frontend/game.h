// Starting, stopping and holding the game, opening and closing the menu over it, and the menu's
// screen stack.
#pragma once

#include <cstddef>

void fe_game_start();
// Stops the game, saving it to the automatic slot first when `autosave` asks for it. 0 when that
// save failed (the exit status becomes 1), with why in `reason` when given.
int fe_game_stop(int autosave, char* reason = nullptr, std::size_t reason_size = 0);
// Whether leaving the game under an autosave setting (autosave_exit, autosave_menu) saves it: not
// while another instance holds the data folder, whose saves that instance keeps.
int fe_autosave_promised(int setting);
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
