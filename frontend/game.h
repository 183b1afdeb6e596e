// Starting, stopping and holding the game, and opening and closing the menu over it.
#pragma once

void fe_game_start();
void fe_game_stop(int autosave);
void fe_menu_open(int screen);
void fe_menu_close();
