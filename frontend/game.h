// Starting and stopping the game.
#pragma once

#include <cstddef>

void fe_game_start();
// Stops the game, saving it to the automatic slot first when `autosave` asks for it and
// fe_autosave_promised allows it. 0 when that save failed (the exit status becomes 1), with why
// in `reason` when given: the caller then tells the player (no notice is shown).
int fe_game_stop(int autosave, char* reason = nullptr, std::size_t reason_size = 0);
// Whether leaving the game under an autosave setting (autosave_exit, autosave_menu) attempts the
// automatic save: a game runs, the setting and the save states are on, this instance holds the
// data folder (not a second instance, not one that could not lock it) and the slots' folder takes
// files. What the questions and their help lines promise, and what fe_game_stop does. When the
// setting is on but the save would not be attempted, `why` (when given) says why not; else it is
// empty.
int fe_autosave_promised(int setting, char* why = nullptr, std::size_t why_size = 0);
