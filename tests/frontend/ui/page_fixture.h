// Fixture of the menu and page tests: the program started on the fake game (dummy drivers,
// software renderer; begin() with a window tall enough to show every row, or PlayTest::start with
// the test's own arguments), menu passes driven by key, mouse and button events through the real
// loop, and the rows and texts each pass drew.
#pragma once

#include <SDL.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/screens.h"
#include "frontend/ui/ui.h"
#include "tests/frontend/play_fixture.h"

struct page_row {
  std::string label, value, help;
  int enabled;
  int has_delta = 0;
  bool operator==(const page_row&) const = default;
};
std::ostream& operator<<(std::ostream& out, const page_row& row);

class PageTest : public PlayTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the program on the fake ROM set; with `game` the game runs, else the Main Menu shows.
  void begin(bool game);
  // The same with another adapter and ROM archive (none: the start-up's own search).
  void begin_on(const adapter* desc, const std::string& rom, bool game);
  // The menu open on `screen`, above Paused while a game runs, else above the Main Menu.
  void open(int screen);
  // One pass of the main loop after these key presses and `ms` of fake time; the rows and texts
  // it drew are kept.
  void pass(std::initializer_list<int> keys = {}, double ms = 10);
  // Selects the row with this label (as the last pass drew it) on the screen on top.
  void select(const std::string& label);
  // Selects the row, lets a pass scroll it into view, then presses the key in a pass.
  void press(const std::string& label, int key);
  // Pushes a key press (with these modifiers) and runs a pass.
  void press(int scancode, Uint16 mod = 0);
  // As press, and gives the row's value as the following pass draws it.
  std::string step(const std::string& label, int key);
  static void push_mouse_motion(int x, int y);
  static void push_click(int x, int y, int button = SDL_BUTTON_LEFT);

  // The rows of the last pass, in order (the screen on top and any drawn beneath it).
  const std::vector<page_row>& rows() const { return drawn_rows; }
  const page_row* row(const std::string& label) const;
  std::vector<std::string> labels() const;
  // The texts of the last pass, in order, and whether it drew this one.
  const std::vector<std::string>& texts() const { return drawn_texts; }
  bool drew(const std::string& text) const;
  // The last text entry of the last pass with this text; null when none.
  const ui_trace_entry* text_entry(const std::string& text) const;
  // Everything the last pass traced, in order.
  const std::vector<ui_trace_entry>& entries() const { return drawn_entries; }
  // The screen on top (-1 while no menu is open).
  static int top();

  // Number of files in the slots' folder of the loaded set.
  static int slot_files();

 private:
  std::vector<ui_trace_entry> buffer;
  ui_trace trace{};
  std::vector<page_row> drawn_rows;
  std::vector<std::string> drawn_texts;
  std::vector<ui_trace_entry> drawn_entries;
};
