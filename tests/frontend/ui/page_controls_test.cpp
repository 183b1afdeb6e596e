// The Controls and Hotkeys pages through the real loop: their rows, values, enabled states and
// helps, the steps of their left/right rows, starting a capture and clearing a binding.
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

// The help every binding row on the Controls page shows, written once here for the four binding
// rows expected in RowsValuesAndHelps.
const char* const BINDING_HELP =
    "Enter: set key.  Right: set alternate key.  Y or Tab: set controller button.  Delete/X: "
    "clear.";

class ControlsPage : public PageTest {};

}  // namespace

TEST_F(ControlsPage, RowsValuesAndHelps) {
  begin(false);
  // A binding is key, alternate key and controller, in that order (checked later as key, alt_key
  // and controller); the row shows them as "key / alternate   |   controller", here "Escape / P
  // |   lefty+".
  g_app.bindings[0] = {41, 19, 103};  // Escape, P, left stick down
  // -1 in every field is unbound, and each place then shows "-".
  g_app.bindings[1] = {-1, -1, -1};
  // Scancodes SDL has no name for show as "?", and controller 21 as "Button 21"; this binding is
  // the Coin 1 row.
  g_app.bindings[2] = {511, 600, 21};  // SDL names neither scancode
  // Opened after the bindings are set, so the rows are built from them.
  open(FE_SCREEN_CONTROLS);
  EXPECT_TRUE(drew("Controls"));
  EXPECT_TRUE(drew("Enter: keyboard   Right: alternate key   Y/Tab: controller   Del: clear"));
  // The rows with a value step with Left and Right.
  const std::vector<page_row> want = {
      {"Quick Menu (controller)", "Back + Start",
       "Controller shortcut that opens the in-game menu. Esc always works.", 1, 1},
      {"Hotkeys", "", "Quick save/load, slots, screenshot, rewind, pause.", 1, 0},
      {"Player Controllers", "", "Which connected controller drives Player 1 and Player 2.", 1, 0},
      {"Stick Dead Zone", "30%", "Analog sticks act as the D-pad beyond this deflection.", 1, 1},
      {"P1 Up", "Escape / P   |   lefty+", BINDING_HELP, 1, 1},
      {"P1 Attack (Button 1)", "- / -   |   -", BINDING_HELP, 1, 1},
      {"Coin 1", "? / ?   |   Button 21", BINDING_HELP, 1, 1},
      {"Test / Service Mode", "F2 / -   |   -", BINDING_HELP, 1, 1},
      {"Restore Default Controls", "", "", 1, 0},
  };
  // The whole list is compared in order, so adding, removing or reordering a row fails here; the
  // last two numbers are the enabled flag and whether Left and Right step the row.
  EXPECT_EQ(rows(), want);
}

// The bindings hold 40 inputs: an adapter with more shows the first 40 and no more.
TEST_F(ControlsPage, AtMostFortyInputRows) {
  begin(false);
  // Static so the inputs, and the names they point into, stay valid for as long as g_app.desc_copy
  // points at them, not only while this body runs.
  static adapter_input many[45];
  static char names[45][16];
  for (int i = 0; i < 45; ++i) {
    std::snprintf(names[i], sizeof names[i], "Input %d", i);
    // i % 24 keeps each shift below 24, so every input gets a one-bit value and inputs 24 to 44
    // reuse the bits of inputs 0 to 20.
    many[i] = {names[i], names[i], 1, 1u << (i % 24), -1, -1, -1, 0};
  }
  g_app.desc_copy.inputs = many;
  g_app.desc_copy.input_count = 45;
  open(FE_SCREEN_CONTROLS);
  // Four rows above the inputs, FE_MAX_INPUTS input rows, then Restore Default Controls: with 40
  // inputs that is 45 rows, so Inputs 40 to 44 are left out.
  ASSERT_EQ(rows().size(), 4u + FE_MAX_INPUTS + 1u);
  EXPECT_EQ(rows()[4].label, "Input 0");
  // Index 4 + 39 = 43 is the last input row, right above Restore Default Controls.
  EXPECT_EQ(rows()[4 + FE_MAX_INPUTS - 1].label, "Input 39");
  EXPECT_EQ(rows().back().label, "Restore Default Controls");
}

TEST_F(ControlsPage, QuickMenuAndDeadZoneSteps) {
  begin(false);
  open(FE_SCREEN_CONTROLS);
  struct step_case {
    const char* row;
    int combo, deadzone;
    int key;
    const char* after;
  };
  // From these cases, combo 0 is Back + Start, 2 is Right stick click and 3 is L3 + R3; Left from
  // 0 and Right from 3 wrap, Return steps like Right, and Delete changes nothing. The dead zone
  // moves by 5 (30 to 35), stays put at 90 and at 5, and Tab leaves it.
  const step_case cases[] = {
      {"Quick Menu (controller)", 0, 30, SDL_SCANCODE_LEFT, "L3 + R3"},
      {"Quick Menu (controller)", 3, 30, SDL_SCANCODE_RIGHT, "Back + Start"},
      {"Quick Menu (controller)", 1, 30, SDL_SCANCODE_RETURN, "Right stick click"},
      {"Quick Menu (controller)", 2, 30, SDL_SCANCODE_DELETE, "Right stick click"},
      {"Stick Dead Zone", 0, 30, SDL_SCANCODE_RIGHT, "35%"},
      {"Stick Dead Zone", 0, 30, SDL_SCANCODE_RETURN, "35%"},
      {"Stick Dead Zone", 0, 90, SDL_SCANCODE_RIGHT, "90%"},
      {"Stick Dead Zone", 0, 5, SDL_SCANCODE_LEFT, "5%"},
      {"Stick Dead Zone", 0, 30, SDL_SCANCODE_TAB, "30%"},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " key " + std::to_string(c.key));
    // Set before pass() so the row shows this starting value when the key is sent; each case
    // starts afresh from these two.
    g_app.settings.menu_combo = c.combo;
    g_app.settings.deadzone = c.deadzone;
    pass();
    EXPECT_EQ(step(c.row, c.key), c.after);
    EXPECT_EQ(top(), FE_SCREEN_CONTROLS);  // special keys start nothing on these rows
  }
}

// Enter, Right and Tab start a capture of the key, the alternate key and the controller; Left
// does nothing; Delete clears all three. Starting a capture writes nothing to settings.ini.
TEST_F(ControlsPage, BindingRowKeysOnBothScreens) {
  begin(false);
  struct key_case {
    int screen;
    const char* row;
    int key;
    int captures;  // -1: no capture
    int target;
  };
  // captures is the binding field the capture edits (0 key, 1 alternate key, 2 controller); target
  // is the index in the page's binding array: Coin 1 is 2, and among the hotkeys Quick Menu is 0
  // and Pause is 8.
  const key_case cases[] = {
      {FE_SCREEN_CONTROLS, "Coin 1", SDL_SCANCODE_RETURN, 0, 2},
      {FE_SCREEN_CONTROLS, "Coin 1", SDL_SCANCODE_RIGHT, 1, 2},
      {FE_SCREEN_CONTROLS, "Coin 1", SDL_SCANCODE_TAB, 2, 2},
      {FE_SCREEN_CONTROLS, "Coin 1", SDL_SCANCODE_LEFT, -1, 2},
      {FE_SCREEN_CONTROLS, "Coin 1", SDL_SCANCODE_DELETE, -1, 2},
      {FE_SCREEN_HOTKEYS, "Pause", SDL_SCANCODE_RETURN, 0, 8},
      {FE_SCREEN_HOTKEYS, "Pause", SDL_SCANCODE_RIGHT, 1, 8},
      {FE_SCREEN_HOTKEYS, "Quick Menu", SDL_SCANCODE_TAB, 2, 0},
      {FE_SCREEN_HOTKEYS, "Pause", SDL_SCANCODE_DELETE, -1, 8},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " key " + std::to_string(c.key));
    const bool hotkey = c.screen == FE_SCREEN_HOTKEYS;
    fe_binding* bindings = hotkey ? g_app.hotkey_bindings : g_app.bindings;
    // A known binding, so a Left that changes nothing and a Delete that clears it can be told
    // apart.
    bindings[c.target] = {34, 35, 4};
    open(c.screen);
    // Removed before each press, so the exists check below shows that this press wrote nothing.
    std::remove(g_app.settings_path);
    // Reset so the target, field and start checks can't pass on a previous case's capture.
    g_app.key_capture = {-1, -1, -1, 0};
    press(c.row, c.key);
    EXPECT_FALSE(exists(g_app.settings_path));
    if (c.captures >= 0) {
      EXPECT_EQ(top(), FE_SCREEN_KEY_CAPTURE);
      EXPECT_EQ(g_app.key_capture.target, c.target);
      EXPECT_EQ(g_app.key_capture.field, c.captures);
      EXPECT_EQ(g_app.key_capture.is_hotkey, hotkey ? 1 : 0);
      // The capture records the fixture's current ticks as its start.
      EXPECT_EQ(g_app.key_capture.started_at, ticks);
    } else {
      EXPECT_EQ(top(), c.screen);
      // Delete sets all three fields to -1; Left leaves the seeded values.
      fe_binding want =
          c.key == SDL_SCANCODE_DELETE ? fe_binding{-1, -1, -1} : fe_binding{34, 35, 4};
      EXPECT_EQ(bindings[c.target].key, want.key);
      EXPECT_EQ(bindings[c.target].alt_key, want.alt_key);
      EXPECT_EQ(bindings[c.target].controller, want.controller);
    }
  }
}

// A finished capture changes the binding in memory only; leaving the page writes it.
TEST_F(ControlsPage, ACaptureWritesNothingUntilThePageIsLeft) {
  begin(false);
  open(FE_SCREEN_CONTROLS);
  std::remove(g_app.settings_path);
  // Return on Coin 1 (bindings[2]) starts a capture of its key field.
  press("Coin 1", SDL_SCANCODE_RETURN);
  ASSERT_EQ(top(), FE_SCREEN_KEY_CAPTURE);
  // K ends the capture and returns to Controls; SDL_SCANCODE_K is 14.
  pass({SDL_SCANCODE_K});
  EXPECT_EQ(top(), FE_SCREEN_CONTROLS);
  EXPECT_EQ(g_app.bindings[2].key, SDL_SCANCODE_K);
  EXPECT_FALSE(exists(g_app.settings_path));
  // Escape leaves the page, which writes settings.ini; the line holds key, alternate key and
  // controller: K, unbound, and controller 4, which the capture did not touch.
  pass({SDL_SCANCODE_ESCAPE});
  EXPECT_NE(read_text(g_app.settings_path).find("coin1 = 14,-1,4"), std::string::npos);
}

TEST_F(ControlsPage, HotkeysRowsAndTheirHelp) {
  begin(false);
  open(FE_SCREEN_HOTKEYS);
  EXPECT_TRUE(drew("Hotkeys"));
  EXPECT_TRUE(drew("Enter: key   Right: alternate key   Y/Tab: controller   Del: clear"));
  // All eleven hotkeys in order; only Quick Menu has a help, which is why the loop below starts at
  // index 1.
  const std::vector<std::string> want = {"Quick Menu",        "Quick Save",    "Quick Load",
                                         "Previous Slot",     "Next Slot",     "Screenshot",
                                         "Toggle Fullscreen", "Rewind (hold)", "Pause",
                                         "Toggle FPS",        "Reset Game"};
  EXPECT_EQ(labels(), want);
  EXPECT_EQ(row("Quick Menu")->value, "Escape / -   |   -");
  EXPECT_EQ(row("Quick Menu")->help, "Esc is always available as a fallback for the menu.");
  EXPECT_EQ(row("Pause")->value, "Pause / P   |   -");
  for (std::size_t i = 1; i < want.size(); ++i) EXPECT_EQ(row(want[i])->help, "") << want[i];
}
