// The key capture: what each key, button and stick push writes into which binding, Escape's two
// meanings, and the five-second countdown with the clock moved instead of waited for.
#include <algorithm>
#include <string>

#include "frontend/app.h"
#include "frontend/input.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/startup.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

// Values of the SDL scancodes for Q, Return and Escape, as push_key and press take them.
enum : int { KEY_Q = 20, KEY_RETURN = 40, KEY_ESCAPE = 41 };

using KeyCaptureTest = PageTest;

// The menu is opened at the screen a capture is started from, so that screen lies beneath the
// capture and is on top again once it closes. The capture's start time, taken from fe_now(), is
// what the five-second countdown is measured from.
void begin_capture(int target, int field, int is_hotkey) {
  fe_menu_open(is_hotkey ? FE_SCREEN_HOTKEYS : FE_SCREEN_CONTROLS);
  g_app.key_capture = {target, field, is_hotkey, fe_now()};
  fe_screen_push(FE_SCREEN_KEY_CAPTURE);
}

// The same target index names a hotkey or an input, depending on the flag.
fe_binding& binding_of(int target, int is_hotkey) {
  return is_hotkey ? g_app.hotkey_bindings[target] : g_app.bindings[target];
}

}  // namespace

TEST_F(KeyCaptureTest, KeysButtonsAndSticks) {
  // Each row presses one thing during a capture of one binding's field; a stick push is
  // given as the axis and its value.
  enum kind { KEY, KEY_REPEAT, BUTTON, AXIS };
  // Field 0 is the key, 1 the alternate key and 2 the controller, as the expected bindings show.
  // In each row only that field differs from the defaults, or nothing differs when the input is
  // ignored. A stick binds only past 24000 either way: 24001 binds, while -24000 and 20000 leave
  // the field unchanged.
  struct row {
    const char* name;
    int target, field, is_hotkey;
    kind what;
    int code, value;  // scancode, button or axis; the axis value
    fe_binding expected;
    // Whether the capture screen is gone after the pass.
    bool closed;
  } rows[] = {
      {"Escape binds the menu hotkey",
       FE_HOTKEY_MENU,
       0,
       1,
       KEY,
       KEY_ESCAPE,
       0,
       {KEY_ESCAPE, -1, -1},
       true},
      {"Escape cancels another hotkey",
       FE_HOTKEY_QUICK_SAVE,
       0,
       1,
       KEY,
       KEY_ESCAPE,
       0,
       {62, -1, -1},
       true},
      {"Escape cancels an input", 0, 0, 0, KEY, KEY_ESCAPE, 0, {82, 26, 11}, true},
      {"a key as the alternate", 0, 1, 0, KEY, KEY_Q, 0, {82, KEY_Q, 11}, true},
      {"a repeat is no press", 0, 0, 0, KEY_REPEAT, KEY_Q, 0, {82, 26, 11}, false},
      {"a key during a controller capture", 0, 2, 0, KEY, KEY_Q, 0, {82, 26, 11}, false},
      {"Escape during a controller capture", 0, 2, 0, KEY, KEY_ESCAPE, 0, {82, 26, 11}, true},
      {"Escape during the menu hotkey's controller capture",
       FE_HOTKEY_MENU,
       2,
       1,
       KEY,
       KEY_ESCAPE,
       0,
       {KEY_ESCAPE, -1, -1},
       false},
      {"a button during a key capture",
       1,
       0,
       0,
       BUTTON,
       SDL_CONTROLLER_BUTTON_A,
       0,
       {29, -1, 0},
       false},
      {"a button", 1, 2, 0, BUTTON, SDL_CONTROLLER_BUTTON_B, 0, {29, -1, 1}, true},
      {"left stick fully left",
       1,
       2,
       0,
       AXIS,
       SDL_CONTROLLER_AXIS_LEFTX,
       -32768,
       {29, -1, 100},
       true},
      {"left stick fully down",
       1,
       2,
       0,
       AXIS,
       SDL_CONTROLLER_AXIS_LEFTY,
       32767,
       {29, -1, 103},
       true},
      {"a push to 20000", 1, 2, 0, AXIS, SDL_CONTROLLER_AXIS_LEFTX, 20000, {29, -1, 0}, false},
      {"just beyond the threshold",
       1,
       2,
       0,
       AXIS,
       SDL_CONTROLLER_AXIS_RIGHTX,
       24001,
       {29, -1, 105},
       true},
      {"on the threshold", 1, 2, 0, AXIS, SDL_CONTROLLER_AXIS_RIGHTX, -24000, {29, -1, 0}, false},
      {"a stick during a key capture",
       1,
       1,
       0,
       AXIS,
       SDL_CONTROLLER_AXIS_LEFTX,
       -32768,
       {29, -1, 0},
       false},
      {"a hotkey's controller field",
       FE_HOTKEY_PAUSE,
       2,
       1,
       BUTTON,
       SDL_CONTROLLER_BUTTON_X,
       0,
       {72, 19, 2},
       true},
  };
  ASSERT_TRUE(start());
  attach_pad();
  pass();  // the controller arrives
  // The button and stick rows all use pad 0, so exactly one controller must be attached.
  ASSERT_EQ(g_app.pad_count, 1);
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Every row starts from the default bindings, so the expected values hold regardless of the
    // row before.
    fe_bindings_defaults();
    // Returns every axis to 0 and runs a pass, so no row begins with the previous row's stick
    // still held, for example at -32768.
    for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) pad_axis(0, axis, 0);
    pass();
    begin_capture(r.target, r.field, r.is_hotkey);
    // The capture screen runs one pass before the input arrives, so the input reaches an active
    // capture.
    pass();
    switch (r.what) {
      case KEY: push_key(r.code); break;
      case KEY_REPEAT: push_key(r.code, true); break;
      // Press and release are both queued before the same pass.
      case BUTTON:
        pad_button(0, r.code, true);
        pad_button(0, r.code, false);
        break;
      case AXIS: pad_axis(0, r.code, r.value); break;
    }
    pass();
    const fe_binding& b = binding_of(r.target, r.is_hotkey);
    EXPECT_EQ(b.key, r.expected.key);
    EXPECT_EQ(b.alt_key, r.expected.alt_key);
    EXPECT_EQ(b.controller, r.expected.controller);
    EXPECT_EQ(top() != FE_SCREEN_KEY_CAPTURE, r.closed);
    // A capture that stayed open is dismissed with Escape before the next row.
    if (top() == FE_SCREEN_KEY_CAPTURE) press(KEY_ESCAPE);
  }
}

// The countdown shows the remaining time rounded to the nearest second. At 600 ms, 4.4 s remain
// and 4 is shown; at 3400 ms, 1.6 s remain and 2 is shown. At 5000 ms the capture closes itself,
// though that pass still draws its line.
TEST_F(KeyCaptureTest, PromptAndCountdown) {
  ASSERT_TRUE(start());
  struct row {
    double after_ms;  // since the capture began
    const char* line;
    bool open;
  } rows[] = {
      {0, "Waiting 5 s  -  Esc cancels", true},     {600, "Waiting 4 s  -  Esc cancels", true},
      {1000, "Waiting 4 s  -  Esc cancels", true},  {3400, "Waiting 2 s  -  Esc cancels", true},
      {4400, "Waiting 1 s  -  Esc cancels", true},  {4600, "Waiting 0 s  -  Esc cancels", true},
      {5000, "Waiting 0 s  -  Esc cancels", false},
  };
  // Capture of input 1's controller field.
  begin_capture(1, 2, 0);
  std::uint64_t begun = ticks;
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    // The clock is moved rather than waited for, at 1000 ticks per millisecond of the row's time.
    ticks = begun + static_cast<std::uint64_t>(r.after_ms * 1000);
    // A pass that adds no time, so the clock stays exactly at the row's moment.
    pass({}, 0);
    EXPECT_TRUE(drew("Press a controller button or move a stick for"));
    EXPECT_TRUE(drew("P1 Attack (Button 1)"));
    EXPECT_TRUE(drew(r.line));
    EXPECT_EQ(top() == FE_SCREEN_KEY_CAPTURE, r.open);
  }
  // Running out of time writes nothing: the controller field keeps its default 0.
  EXPECT_EQ(g_app.bindings[1].controller, 0);

  // A key capture of a hotkey names the hotkey; the line is the same when Escape binds.
  begin_capture(FE_HOTKEY_MENU, 0, 1);
  pass({}, 0);
  EXPECT_TRUE(drew("Press a key for"));
  EXPECT_TRUE(drew("Quick Menu"));
  EXPECT_TRUE(drew("Waiting 5 s  -  Esc cancels"));
}

// The prompt, the name and the countdown sit at their places below and above the window's
// middle, and in the smallest window they keep inside the box (drawn smaller where needed).
TEST_F(KeyCaptureTest, TextsKeepTheirPlacesInsideTheBox) {
  // Each size starts the program afresh, which is why every iteration shuts it down at the end.
  for (const char* size : {"1280x720", "320x240"}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(start({"--window", size}));
    begin_capture(1, 2, 0);
    pass({}, 0);
    int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
    // The box width is 720% of the unit, capped at the window width less a 16% margin on each
    // side. With a unit of 100 in a 1280-wide window, that is min(720, 1248) = 720.
    int bw = std::min(720 * u / 100, W - 2 * (16 * u / 100));
    struct place {
      const char* text;
      // The offset is a percentage of the unit: with a unit of 100, -70 puts the text's top 70
      // pixels above the middle.
      int dy;  // the text's top below the middle, percent of the unit
      int size;
    } places[] = {{"Press a controller button or move a stick for", -70, 24},
                  {"P1 Attack (Button 1)", -30, 36},
                  {"Waiting 5 s  -  Esc cancels", 40, 20}};
    for (const place& p : places) {
      const ui_trace_entry* e = text_entry(p.text);
      ASSERT_NE(e, nullptr) << p.text;
      EXPECT_EQ(e->x, W / 2) << p.text;
      EXPECT_EQ(e->y, H / 2 + p.dy * u / 100) << p.text;
      // The size may only shrink from its nominal value, which is how a text is fitted into a
      // narrow box.
      EXPECT_LE(e->size, p.size * u / 100) << p.text;
      EXPECT_LE(ui_text_width(p.text, e->size), bw) << p.text;
    }
    press(KEY_ESCAPE);
    // The program is quit and shut down, and the started flag cleared, so the next size's start()
    // runs on a fresh state.
    g_app.quit = 1;
    fe_shutdown();
    started = false;
  }
}

// Alt+Return both binds Return to the key field and toggles full screen. The capture then closes
// back to the Controls screen that begin_capture opened.
TEST_F(KeyCaptureTest, AltReturnBindsReturnAndTogglesFullScreen) {
  ASSERT_TRUE(start());
  int fullscreen = g_app.settings.fullscreen;
  begin_capture(0, 0, 0);
  pass();
  press(KEY_RETURN, KMOD_LALT);
  EXPECT_EQ(g_app.bindings[0].key, KEY_RETURN);
  EXPECT_NE(g_app.settings.fullscreen, fullscreen);
  EXPECT_EQ(top(), FE_SCREEN_CONTROLS);
}
