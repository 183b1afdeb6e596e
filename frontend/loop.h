// The main loop: events, menu input, hotkeys, frame pacing, drawing and sleeping, pass by pass.
#pragma once

#include <SDL.h>

#include <cstdint>

// One frame period of the game in milliseconds (1000 / refresh rate).
double fe_frame_period_ms();

// Milliseconds of game time owed after `elapsed_ms` more: never more than four periods.
double fe_pacing_owed(double owed_ms, double elapsed_ms, double period_ms);

// The present waits for the display's vertical sync: the renderer reports vsync, is not the
// software renderer (which reports it but never waits), and the display reports a refresh rate
// (dummy and virtual displays report none).
bool fe_present_waits();

// Display sync pacing applies: chosen, presents wait for vsync, and the display runs at 59-61 Hz.
bool fe_display_sync_applies(int pacing, bool present_waits, int refresh_hz);

// The sleep at the end of a pass in milliseconds; 0 when the presentation paces the loop or the
// delay is 1 ms or less.
int fe_sleep_ms(bool running, bool menu_open, bool present_waits, double period_ms, double owed_ms);

// Handles one SDL event by the loop's rules (quit, controllers, focus, dropped files, key
// capture, menu input, hotkeys, Alt+Return).
void fe_handle_event(const SDL_Event& event);

// Left-stick menu navigation with its repeat (menu open).
void fe_stick_navigation();

// The game step of one pass: a rewind step while the rewind hotkey is held, else the frames the
// pacing calls for; then the picture. `keys` is the keyboard state.
void fe_game_step(const std::uint8_t* keys, double elapsed_ms);

// One pass of the main loop: events, menu input, the game step, the window drawn and presented,
// and the sleep.
void fe_loop_pass();
