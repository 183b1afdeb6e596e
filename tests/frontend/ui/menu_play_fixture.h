// Fixture of the menu flows: the program started on the fake game (PlayTest), with every pass's
// drawn texts and rows recorded, and the events the menus take pushed through SDL's queue.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/play_fixture.h"

// A drawn row as the trace recorded it.
struct menu_row {
  std::string label, value;
  int enabled;
  std::string help;
  bool operator==(const menu_row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const menu_row& row);

class MenuPlayTest : public PlayTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // One pass of the main loop after `ms` of fake time, recording what it drew.
  void pass(double ms = 20);
  // The rows and the texts the last pass drew, in order.
  std::vector<menu_row> drawn_rows() const;
  std::vector<std::string> texts() const;
  std::vector<ui_trace_entry> entries() const;
  bool drew(const std::string& text) const;
  // The last traced text entry with this text; null when none.
  const ui_trace_entry* text_entry(const std::string& text) const;

  // The screen on top (-1 while no menu is open).
  static int top();
  // Selects the row with this label on the top screen (as the last pass drew it) and runs a pass,
  // in which the list scrolls to it.
  void select(const std::string& label);
  // Pushes a key press and runs a pass.
  void press(int scancode, Uint16 mod = 0);
  static void push_mouse_motion(int x, int y);
  static void push_click(int x, int y, int button = SDL_BUTTON_LEFT);

  // Number of files in the slots' folder of the loaded set.
  static int slot_files();

 private:
  std::vector<ui_trace_entry> buffer;
  ui_trace trace{};
};
