// Starting and stopping the game.
#pragma once

#include <cstddef>

void fe_game_start();
// Stops the game, saving it to the automatic slot first when `autosave` asks for it. 0 when that
// save failed (the exit status becomes 1), with why in `reason` when given.
int fe_game_stop(int autosave, char* reason = nullptr, std::size_t reason_size = 0);
// Whether leaving the game under an autosave setting (autosave_exit, autosave_menu) saves it: not
// while another instance holds the data folder, whose saves that instance keeps.
int fe_autosave_promised(int setting);
