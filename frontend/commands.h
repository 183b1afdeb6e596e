// What the menus' commands and the confirmed actions do: each works on the game, the files and the
// settings, and leaves the screens as the menus expect them.
#pragma once

// Carries out a confirmed action (fe_confirm_action) with its argument.
void fe_command_run(int action, int argument);
// The confirmation was answered: it leaves the stack, then Yes runs its action.
void fe_confirm_answer(bool yes);
// The message box was closed: it leaves the stack, and a stack left empty goes back to the running
// game or to the Main Menu; then what its opener asked to follow (fe_message_then): the program
// ends, or a ROM switch tells how it went.
void fe_message_close();
// The confirmed switch (the switch_rom action): ends the game (with the automatic save of
// autosave_menu) and loads the pending archive. When that save fails, its message box comes
// first and "ROM ready" (or why the set was refused) once the player has closed it.
void fe_rom_switch_confirmed();

// Saves the game into a slot, makes it the current slot and leaves the Save State screen (from
// the in-game menu, straight back to the game).
void fe_command_slot_save(int slot);
// Loads a slot (a numbered one becomes the current slot) and closes the menu; on failure the
// loader has opened its message box.
void fe_command_slot_load(int slot);
