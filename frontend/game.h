// Starting and stopping the game.
#pragma once

void fe_game_start();
void fe_game_stop(int autosave);
