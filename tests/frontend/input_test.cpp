/*
 * Checks the frontend's input layer against a fake game's input table and virtual SDL controllers.
 * It covers dead-zone arithmetic, binding names, key and controller bindings per player, the coin
 * pulse, suppression of inputs held at start, the controller cap, the menu shortcut, hotkey
 * matching and stick navigation repeats. Most tests call start() first and then call the fe_
 * functions directly. They read and set fields of the global g_app to steer and check the results.
 */
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/input.h"
#include "frontend/loop.h"
#include "frontend/screens.h"
#include "tests/frontend/play_fixture.h"

namespace {

// Rows of the fake game's input table.
enum : int { ROW_P1_UP, ROW_P1_B1, ROW_COIN1, ROW_TEST };
// Bits of the word fe_input_word_build returns for player 1 up, player 1 button 1 and coin 1, as
// the tests below find them.
enum : std::uint32_t { BIT_P1_UP = 0x1, BIT_P1_B1 = 0x10, BIT_COIN1 = 0x1000000 };
// Scancodes the tests hold; the default bindings turn Z into button 1 and 5 into coin, while W
// serves only as the alternate key of KeysAndAlternateKeys's own binding.
enum : int {
  KEY_UP = SDL_SCANCODE_UP,
  KEY_W = SDL_SCANCODE_W,
  KEY_LCTRL = SDL_SCANCODE_LCTRL,
  KEY_B1 = SDL_SCANCODE_Z,
  KEY_COIN = SDL_SCANCODE_5,
};

class InputTest : public PlayTest {
 protected:
  void button(int pad, int b, bool down) { pad_button(pad, b, down); }
  void axis(int pad, int a, int value) { pad_axis(pad, a, value); }
  int attach() { return attach_pad(); }

  // Attached pads are counted only once fe_scan_controllers opens them, so the scan comes after
  // every attach.
  void start_with_pads(int count) {
    ASSERT_TRUE(start());
    for (int i = 0; i < count; ++i) attach();
    fe_scan_controllers();
    ASSERT_EQ(g_app.pad_count, count);
  }

  // Each call acts as one game frame: it advances pulse counters and the held-input suppression,
  // so tests call it with an empty key_state to pass a frame with nothing held.
  std::uint32_t word(const key_state& k) { return fe_input_word_build(k.keys); }
};

}  // namespace

// The threshold is the percentage of 32767, truncated: 30% gives 9830.1, so 9830, and 5% gives
// 1638.35, so 1638.
TEST(InputRules, DeadZoneThreshold) {
  struct row {
    int percent, threshold;
  } rows[] = {{30, 9830}, {5, 1638}, {90, 29490}, {100, 32767}, {0, 0}};
  for (const row& r : rows) EXPECT_EQ(fe_deadzone_threshold(r.percent), r.threshold) << r.percent;
}

// Negative codes print "-", 0 to 20 are SDL button names, other codes below 100 print "Button N",
// and from 100 each axis takes two codes, 100 + 2 × axis plus 1 for the positive side: right X
// (axis 2) gives 104 and 105, and 113 is past the named axes.
TEST(InputRules, ControllerBindingNames) {
  struct row {
    int controller;
    const char* name;
  } rows[] = {
      {-1, "-"},
      {-7, "-"},
      {0, "A"},
      {4, "Back"},
      {8, "R3"},
      {14, "D-Right"},
      {20, "Touchpad"},
      {21, "Button 21"},
      {99, "Button 99"},
      {100, "leftx-"},
      {103, "lefty+"},
      {105, "rightx+"},
      {108, "lefttrigger-"},
      {111, "righttrigger+"},
      {113, "axis+"},
  };
  for (const row& r : rows) {
    char out[FE_BINDING_NAME_SIZE];
    fe_controller_binding_name(r.controller, out, sizeof out);
    EXPECT_STREQ(out, r.name) << r.controller;
  }
}

// A binding holds a key, an alternate key and a controller code, with -1 for none; either key
// alone makes it active.
TEST_F(InputTest, KeysAndAlternateKeys) {
  ASSERT_TRUE(start());
  fe_binding b{KEY_UP, KEY_W, -1};
  EXPECT_TRUE(fe_binding_active(b, 1, key_state().hold(KEY_UP).keys));
  EXPECT_TRUE(fe_binding_active(b, 1, key_state().hold(KEY_W).keys));
  EXPECT_FALSE(fe_binding_active(b, 1, key_state().hold(KEY_LCTRL).keys));
  // Scancode 512 lies past SDL's key array, so the binding reports inactive instead of reading it.
  fe_binding outside{512, -1, -1};
  EXPECT_FALSE(fe_binding_active(outside, 1, key_state().hold(0).keys));
}

// Holding coin yields the bit for exactly five frames and then nothing, however long it stays
// held; one frame with nothing held lets the next press pulse five frames again.
TEST_F(InputTest, CoinPressGivesExactlyOnePulse) {
  ASSERT_TRUE(start());
  word(key_state());  // nothing held: the start's suppression ends
  ASSERT_EQ(g_app.input_state.ignore_until_released, 0);
  key_state coin;
  coin.hold(KEY_COIN);
  std::vector<int> seen;
  for (int f = 0; f < 60; ++f) seen.push_back((word(coin) & BIT_COIN1) ? 1 : 0);
  std::vector<int> expected(60, 0);
  for (int f = 0; f < 5; ++f) expected[f] = 1;
  EXPECT_EQ(seen, expected);
  word(key_state());
  int again = 0;
  for (int f = 0; f < 20; ++f) again += (word(coin) & BIT_COIN1) ? 1 : 0;
  EXPECT_EQ(again, 5);
}

// While ignore_until_released is set, any held input gives a zero word and keeps the flag. Only a
// frame with nothing held clears it, and after that frame button 1 reaches the word.
TEST_F(InputTest, HeldInputsCountOnlyAfterBeingReleased) {
  ASSERT_TRUE(start());
  key_state b1;
  b1.hold(KEY_B1);
  g_app.input_state.ignore_until_released = 1;
  EXPECT_EQ(word(b1), 0u);
  EXPECT_EQ(g_app.input_state.ignore_until_released, 1);
  key_state up;
  up.hold(KEY_UP);
  g_app.input_state.ignore_until_released = 1;
  EXPECT_EQ(word(up), 0u);  // still suppressed in the frame that finds nothing else held
  EXPECT_EQ(word(key_state()), 0u);
  EXPECT_EQ(g_app.input_state.ignore_until_released, 0);
  EXPECT_EQ(word(b1), BIT_P1_B1);
}

// Release zeroes the word and pulses, marks prev as 1 as though every row were already down, and
// clears the fake adapter's inputs too.
TEST_F(InputTest, ReleaseClearsEverythingAndTellsTheAdapter) {
  ASSERT_TRUE(start());
  g_app.input_state.word = 0x11;
  g_app.input_state.pulse[ROW_COIN1] = 3;
  g_app.input_state.prev[ROW_P1_UP] = 0;
  fake.inputs = 0x11;
  fe_inputs_release();
  EXPECT_EQ(g_app.input_state.word, 0u);
  EXPECT_EQ(g_app.input_state.pulse[ROW_COIN1], 0);
  EXPECT_EQ(g_app.input_state.prev[ROW_P1_UP], 1);
  EXPECT_EQ(fake.inputs, 0u);
}

// Only eight controllers are opened; the ninth is logged with index 8. After one of the eight is
// unplugged, the next scan opens the waiting one, so the count stays at eight.
TEST_F(InputTest, NinthControllerIsNotOpened) {
  start_with_pads(8);
  attach();
  fe_scan_controllers();
  EXPECT_EQ(g_app.pad_count, 8);
  EXPECT_TRUE(log_has(log(), "controller 8: Virtual Pad"));
  // Unplugging one of the eight lets the ninth in at the next scan.
  SDL_JoystickDetachVirtual(0);
  fe_scan_controllers();
  EXPECT_EQ(g_app.pad_count, 8);
}

// A deadzone of 30 gives a threshold of 9830: a value equal to it still counts as centred, 9831
// passes. Code 100 is the negative side of left X.
TEST_F(InputTest, AxisDeadZone) {
  start_with_pads(1);
  g_app.settings.deadzone = 30;
  fe_binding right{-1, -1, 101};  // left X, positive side
  fe_binding left{-1, -1, 100};
  key_state none;
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, 9830);
  EXPECT_FALSE(fe_binding_active(right, 1, none.keys));
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, 9831);
  EXPECT_TRUE(fe_binding_active(right, 1, none.keys));
  EXPECT_FALSE(fe_binding_active(left, 1, none.keys));
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, -9831);
  EXPECT_TRUE(fe_binding_active(left, 1, none.keys));
}

// Player p reads settings.controller[p - 1]. At -1 that means the pad with index p - 1, a pad
// index is used as given, and an index with no pad, like 5, makes the binding inactive.
TEST_F(InputTest, WhichControllerAPlayerUses) {
  start_with_pads(1);
  fe_binding a{-1, -1, SDL_CONTROLLER_BUTTON_A};
  key_state none;
  button(0, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(fe_binding_active(a, 1, none.keys));
  g_app.settings.controller[1] = -1;  // automatic: the second controller, which is not there
  EXPECT_FALSE(fe_binding_active(a, 2, none.keys));
  g_app.settings.controller[1] = 0;  // shares the first with player 1
  EXPECT_TRUE(fe_binding_active(a, 2, none.keys));
  g_app.settings.controller[1] = 5;
  EXPECT_FALSE(fe_binding_active(a, 2, none.keys));
  EXPECT_FALSE(fe_binding_active(a, 5, none.keys));
}

// Player 0 stands for cabinet inputs, which read any controller. Player bindings on the d-pad also
// accept the left stick of the player's own pad, here pad 0 for player 1, but player 0 gets no
// such fallback.
TEST_F(InputTest, CabinetInputsUseEveryControllerWithoutStickFallback) {
  start_with_pads(2);
  fe_binding a{-1, -1, SDL_CONTROLLER_BUTTON_A};
  fe_binding dpad_up{-1, -1, SDL_CONTROLLER_BUTTON_DPAD_UP};
  key_state none;
  button(1, SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(fe_binding_active(a, 0, none.keys));
  EXPECT_FALSE(fe_binding_active(a, 1, none.keys));
  EXPECT_TRUE(fe_binding_active(a, 2, none.keys));
  axis(0, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  EXPECT_TRUE(fe_binding_active(dpad_up, 1, none.keys));
  EXPECT_FALSE(fe_binding_active(dpad_up, 0, none.keys));
  EXPECT_FALSE(fe_binding_active(dpad_up, 2, none.keys));
}

// Combo 0 is Back plus Start, here on the second pad. While it is held, player inputs leave the
// word, but a coin pulse already begun finishes its five frames: one at the first coin frame, four
// more under the combo.
TEST_F(InputTest, MenuShortcutSuppressesGameInput) {
  start_with_pads(2);
  word(key_state());
  key_state coin;
  coin.hold(KEY_COIN);
  EXPECT_EQ(word(coin), BIT_COIN1);  // a pulse starts
  g_app.settings.menu_combo = 0;
  button(1, SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_FALSE(fe_menu_combo_held());
  button(1, SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_TRUE(fe_menu_combo_held());
  key_state both;
  both.hold(KEY_COIN).hold(KEY_UP);
  int coin_frames = 0;
  for (int f = 0; f < 10; ++f) {
    std::uint32_t w = word(both);
    EXPECT_EQ(w & BIT_P1_UP, 0u);
    coin_frames += (w & BIT_COIN1) ? 1 : 0;
  }
  EXPECT_EQ(coin_frames, 4);  // the running pulse completes
  button(1, SDL_CONTROLLER_BUTTON_BACK, false);
  EXPECT_EQ(word(both) & BIT_P1_UP, BIT_P1_UP);

  struct row {
    int combo;
    std::vector<int> held;
    bool on;
  } rows[] = {{1, {SDL_CONTROLLER_BUTTON_GUIDE}, true},
              {2, {SDL_CONTROLLER_BUTTON_RIGHTSTICK}, true},
              {3, {SDL_CONTROLLER_BUTTON_RIGHTSTICK}, false},
              {3, {SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK}, true},
              {4, {SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_RIGHTSTICK}, false}};
  for (const row& r : rows) {
    // Both pads are cleared before each row so buttons held by an earlier row can't complete this
    // row's combo.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) button(0, b, false);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) button(1, b, false);
    for (int b : r.held) button(0, b, true);
    g_app.settings.menu_combo = r.combo;
    EXPECT_EQ(fe_menu_combo_held(), r.on) << "combo " << r.combo;
  }
}

// The shortcut acts on the frame it becomes held, so one pass with no time elapsed opens the
// Paused screen.
TEST_F(InputTest, MenuShortcutOpensThePausedScreenOnItsPressEdge) {
  start_with_pads(1);
  g_app.settings.menu_combo = 1;
  button(0, SDL_CONTROLLER_BUTTON_GUIDE, true);
  pass_after(0);
  EXPECT_EQ(g_app.menu_open, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_PAUSED);
}

// F5 is quick save by default. Key repeats and key-ups never match. A controller button event
// matches a hotkey whose controller code equals the button.
TEST_F(InputTest, HotkeyMatching) {
  ASSERT_TRUE(start());
  g_app.hotkey_bindings[FE_HOTKEY_QUICK_SAVE].controller = 3;
  g_app.hotkey_bindings[FE_HOTKEY_SCREENSHOT].controller = 101;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_F5;
  EXPECT_TRUE(fe_hotkey_match(e, FE_HOTKEY_QUICK_SAVE));
  EXPECT_FALSE(fe_hotkey_match(e, FE_HOTKEY_QUICK_LOAD));
  e.key.repeat = 1;
  EXPECT_FALSE(fe_hotkey_match(e, FE_HOTKEY_QUICK_SAVE));
  e.type = SDL_KEYUP;
  e.key.repeat = 0;
  EXPECT_FALSE(fe_hotkey_match(e, FE_HOTKEY_QUICK_SAVE));
  e.key.keysym.scancode = SDL_SCANCODE_P;  // the pause hotkey's alternate
  e.type = SDL_KEYDOWN;
  EXPECT_TRUE(fe_hotkey_match(e, FE_HOTKEY_PAUSE));
  SDL_Event b{};
  b.type = SDL_CONTROLLERBUTTONDOWN;
  b.cbutton.button = 3;
  EXPECT_TRUE(fe_hotkey_match(b, FE_HOTKEY_QUICK_SAVE));
  b.cbutton.button = 1;  // an axis binding (101) never matches an event
  EXPECT_FALSE(fe_hotkey_match(b, FE_HOTKEY_SCREENSHOT));
  EXPECT_FALSE(fe_hotkey_match(b, 11));
}

// A held direction moves at once, repeats first after 350 ms, then every 110 ms: moves at 0, 350,
// 460 and 570. Centring clears stick_direction, so the next push moves at once again.
TEST_F(InputTest, StickNavigationRepeats) {
  start_with_pads(1);
  fe_menu_open(FE_SCREEN_MAIN_MENU);
  auto step = [&](double at_ms) {
    // at_ms becomes the fixture's ticks, a thousand per millisecond, counted from a base of one
    // million.
    ticks = 1000000 + static_cast<std::uint64_t>(at_ms * 1000);
    // Clearing menu_input before each call leaves only what this call set.
    g_app.menu_input = fe_menu_input{};
    fe_stick_navigation();
    return g_app.menu_input.right;
  };
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  std::vector<int> seen;
  for (double t : {0.0, 100.0, 349.0, 350.0, 400.0, 459.0, 460.0, 570.0}) seen.push_back(step(t));
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 0, 1, 0, 0, 1, 1}));
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);
  EXPECT_EQ(step(580), 0);
  EXPECT_EQ(g_app.stick_direction, 0);
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  EXPECT_EQ(step(590), 1);  // a new push moves at once
  // Up wins over right on the same controller.
  axis(0, SDL_CONTROLLER_AXIS_LEFTY, -30000);
  g_app.menu_input = fe_menu_input{};
  fe_stick_navigation();
  EXPECT_EQ(g_app.menu_input.up, 1);
  EXPECT_EQ(g_app.menu_input.right, 0);
}
