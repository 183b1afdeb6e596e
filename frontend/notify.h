// Telling the user something, from anywhere in the frontend: a notification at the bottom of the
// window, a Yes/No confirmation that runs an action when confirmed, and a message box for errors
// that need reading. Each is also written to the log (but the question of a confirmation), whole:
// only what the screen shows is cut to its record's size. The menus draw the two dialogs and
// report how they were answered.
#pragma once

#include <cstdint>

struct fe_toast_state {
  char text[160];
  std::uint64_t expires;
};

enum fe_confirm_action : std::int32_t {
  FE_CONFIRM_PLAY_MOVIE,
  FE_CONFIRM_EXIT,
  FE_CONFIRM_MAIN_MENU,
  FE_CONFIRM_RESTART,
  FE_CONFIRM_LOAD_SLOT,
  FE_CONFIRM_OVERWRITE_SLOT,
  FE_CONFIRM_NEW_GAME,
  FE_CONFIRM_RESET_SETTINGS,
  FE_CONFIRM_RESET_CONTROLS,
  FE_CONFIRM_DELETE_SLOT,
  FE_CONFIRM_SWITCH_ROM,
};

struct fe_confirm_state {
  std::int32_t action;  // fe_confirm_action
  std::int32_t argument;
  char question[256];
};

// What follows once the player has closed the message box (fe_message_close, commands.h).
enum fe_message_then : std::int32_t {
  FE_MESSAGE_THEN_NOTHING,     // the screen beneath, or the game, or the Main Menu
  FE_MESSAGE_THEN_QUIT,        // the program ends
  FE_MESSAGE_THEN_ROM_SWITCH,  // a confirmed ROM switch tells how its load went
};

struct fe_message_state {
  char title[64];
  char text[700];
  std::int32_t then;  // fe_message_then
};

// The argument of FE_CONFIRM_PLAY_MOVIE: the latest recording is played.
inline constexpr int FE_MOVIE_LATEST = 99;

// The confirmation's two answers, its rows: the selected one is the screen's selected row.
enum : int { FE_ANSWER_YES = 0, FE_ANSWER_NO = 1 };

void fe_toast(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Asks the question; Yes runs the action (fe_confirm_action) with its argument (fe_confirm_answer,
// commands.h).
void fe_confirm(int action, int argument, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// Opens the menu with the message box when it is closed. Nothing follows it (its caller may set
// `then` afterwards).
void fe_message_box(const char* title, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
