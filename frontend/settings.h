// The typed settings: defaults, the keys of settings.ini, the ranges forced at load and saving.
#pragma once

// Resets g_app.settings to the defaults (DIP words from the adapter's rows, full screen on a
// Steam Deck).
void fe_settings_defaults();
// Every input binding from its adapter row, every hotkey binding to its default.
void fe_bindings_defaults();
// Reads every key of g_app.ini into the settings, the paths, the slot and the bindings, then
// forces the ranges. Called after fe_ini_load succeeded.
void fe_settings_load();
// Writes every value into g_app.ini and saves it to settings.ini (logged on failure).
int fe_settings_save();
// Gadgets with a configuration: the built-in ones, then the adapter's rows as far as there is
// room (at most FE_GADGET_COUNT in all; an adapter with more rows has the rest unconfigured).
int fe_gadget_count();
