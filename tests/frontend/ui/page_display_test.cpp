// The Display and Audio pages through the real loop: rows, values, enabled states and helps,
// the steps of every row, the window applied at once, Restore Defaults, the live preview and
// the cycling of output devices.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/game.h"
#include "frontend/picture.h"
#include "frontend/ui/settings_pages.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

// Helpers that fill the held game picture and read pixels back from the renderer, used by the live
// preview tests.
class DisplayPage : public PageTest {
 protected:
  // The game's picture as the game holds it, every pixel `colour`, corrected and uploaded.
  static void hold_picture(std::uint32_t colour) {
    // Fills desc->width x desc->height entries of frame32, one for each game pixel.
    for (int i = 0; i < g_app.desc->width * g_app.desc->height; ++i) g_app.frame32[i] = colour;
    fe_video_upload();
  }
  // The preview's area right of the list, as the page lays it out in the window now.
  static SDL_Rect preview_area() {
    // Integer arithmetic truncates: for W 1280, H 720 and u 100 the area is x 665, y 150, 567 wide
    // and 450 high (720 - 120 - 150). If the page's margins change, these numbers must change with
    // them, or the preview tests sample the wrong place.
    int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
    int x = W * 52 / 100, y = u * 150 / 100;
    return {x, y, W - x - u * 48 / 100, H - u * 120 / 100 - y};
  }
  // The colour the last pass drew at (x, y), as 0xRRGGBB.
  static std::uint32_t pixel(int x, int y) {
    // Stays 0 if the read fails; the EXPECT then reports SDL's error.
    std::uint32_t p = 0;
    SDL_Rect one{x, y, 1, 1};
    // One pixel read back as ARGB8888, with a pitch of 4 bytes for a one-pixel row.
    EXPECT_EQ(SDL_RenderReadPixels(g_app.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &p, 4), 0)
        << SDL_GetError();
    // Alpha is dropped so the result compares with 0xRRGGBB colours.
    return p & 0xFFFFFF;
  }
};

// Puts back the audio device list the tests replace, so a fake list can't reach later tests.
class AudioPage : public PageTest {
 protected:
  void TearDown() override {
    g_ui_audio_devices = saved;
    PageTest::TearDown();
  }
  // Copied when the fixture is constructed, before any test body changes the global.
  ui_audio_devices saved = g_ui_audio_devices;
};

// A settings field and the value it starts from.
struct field_value {
  // A pointer to member, so one case table can set different settings fields through
  // g_app.settings.*field.
  std::int32_t fe_settings::*field;
  std::int32_t value;
};

}  // namespace

TEST_F(DisplayPage, RowsHelpsAndEnabledStates) {
  begin(false);
  // Fullscreen disables Window Size and mask 0 disables Mask Strength, which is why both show
  // enabled 0 below.
  g_app.settings.fullscreen = 1;
  g_app.settings.mask = 0;
  open(FE_SCREEN_DISPLAY);
  EXPECT_TRUE(drew("Display"));
  // Every row but Restore Defaults steps with Left and Right.
  const std::vector<page_row> want = {
      {"Mode", "Fullscreen", "Borderless fullscreen or a window.", 1, 1},
      {"Window Size", "3x", "Initial window size as a multiple of the native height.", 0, 1},
      {"Scaling", "Fit to screen",
       "Integer keeps every source line the same height (pixel-perfect).", 1, 1},
      {"Aspect Ratio", "Original 4:3", "4:3 matches the original arcade monitor.", 1, 1},
      {"Filtering", "Nearest (sharp)", "", 1, 1},
      {"VSync", "On", "Synchronise presentation with the display refresh.", 1, 1},
      {"Frame Pacing", "Exact game rate",
       "Exact keeps the game's own frame rate; Display sync locks one game frame per refresh when "
       "the display is 59-61 Hz.",
       1, 1},
      {"Rotation", "0 (original)", "Rotate the picture for rotated or vertical monitors.", 1, 1},
      {"Scanlines", "0%", "Darkens every other line of the scaled picture.", 1, 1},
      {"Phosphor Mask", "Off", "Simulated CRT phosphor pattern.", 1, 1},
      {"Mask Strength", "30%", "", 0, 1},
      {"Brightness", "100%", "", 1, 1},
      {"Gamma", "1.00", "", 1, 1},
      {"Background", "Gradient wallpaper", "What fills the space around the picture.", 1, 1},
      {"Menu Accent", "Azure", "", 1, 1},
      {"Restore Defaults", "", "Reset display settings only.", 1, 0},
  };
  EXPECT_EQ(rows(), want);
}

TEST_F(DisplayPage, StepsWrapAndStopAtTheirEnds) {
  begin(false);
  g_app.settings.fullscreen = 0;
  open(FE_SCREEN_DISPLAY);
  using S = fe_settings;
  struct step_case {
    const char* row;
    field_value from;
    int key;
    const char* after;
    std::int32_t stored;
  };
  // Each case sets one field, sends one key, and checks both the shown text and the stored number.
  // Clamped rows stay at their ends (Window Size 1 to 8, Scanlines up to 100, Brightness 50 to
  // 150, Gamma 50 to 200). Listed rows wrap (Rotation 0 to 3, Phosphor Mask 0 to 3, Background 0
  // to 2, Menu Accent 0 to 5). Gamma is stored in hundredths, so 105 shows as 1.05.
  const step_case cases[] = {
      {"Window Size", {&S::window_scale, 8}, SDL_SCANCODE_RIGHT, "8x", 8},
      {"Window Size", {&S::window_scale, 1}, SDL_SCANCODE_LEFT, "1x", 1},
      {"Scaling", {&S::scale_mode, 1}, SDL_SCANCODE_RIGHT, "Fit to screen", 0},
      {"Aspect Ratio", {&S::aspect_mode, 0}, SDL_SCANCODE_LEFT, "Square pixels", 1},
      {"Filtering", {&S::filter, 0}, SDL_SCANCODE_RETURN, "Bilinear (smooth)", 1},
      {"VSync", {&S::vsync, 1}, SDL_SCANCODE_LEFT, "Off", 0},
      {"Frame Pacing", {&S::pacing, 7}, SDL_SCANCODE_RIGHT, "Exact game rate", 0},
      {"Frame Pacing", {&S::pacing, 0}, SDL_SCANCODE_LEFT, "Display sync", 1},
      // settings.ini keeps any number here: the ends of the range step like their neighbours.
      {"Frame Pacing", {&S::pacing, INT_MIN}, SDL_SCANCODE_LEFT, "Display sync", 1},
      {"Frame Pacing", {&S::pacing, INT_MAX}, SDL_SCANCODE_RIGHT, "Exact game rate", 0},
      {"Rotation", {&S::rotation, 3}, SDL_SCANCODE_RIGHT, "0 (original)", 0},
      {"Rotation", {&S::rotation, 0}, SDL_SCANCODE_LEFT, "270", 3},
      {"Scanlines", {&S::scanlines, 100}, SDL_SCANCODE_RIGHT, "100%", 100},
      {"Scanlines", {&S::scanlines, 0}, SDL_SCANCODE_RETURN, "10%", 10},
      {"Phosphor Mask", {&S::mask, 0}, SDL_SCANCODE_LEFT, "Slot mask", 3},
      {"Brightness", {&S::brightness, 150}, SDL_SCANCODE_RIGHT, "150%", 150},
      {"Brightness", {&S::brightness, 50}, SDL_SCANCODE_LEFT, "50%", 50},
      {"Gamma", {&S::gamma, 100}, SDL_SCANCODE_RIGHT, "1.05", 105},
      {"Gamma", {&S::gamma, 200}, SDL_SCANCODE_RIGHT, "2.00", 200},
      {"Gamma", {&S::gamma, 50}, SDL_SCANCODE_LEFT, "0.50", 50},
      {"Background", {&S::border, 0}, SDL_SCANCODE_RIGHT, "Gradient wallpaper", 1},
      {"Background", {&S::border, 1}, SDL_SCANCODE_RIGHT, "Ambient glow", 2},
      {"Background", {&S::border, 2}, SDL_SCANCODE_RIGHT, "Black", 0},
      {"Background", {&S::border, 0}, SDL_SCANCODE_LEFT, "Ambient glow", 2},
      {"Menu Accent", {&S::accent, 5}, SDL_SCANCODE_RIGHT, "Azure", 0},
      {"Menu Accent", {&S::accent, 0}, SDL_SCANCODE_LEFT, "Silver", 5},
  };
  // Frame Pacing has two values: from 7 and from INT_MAX, Right stores 0; from 0 and from INT_MIN,
  // Left stores 1.
  for (const step_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + std::to_string(c.from.value));
    // Written through the member pointer, then pass() so the row shows this value before the key
    // is sent.
    g_app.settings.*c.from.field = c.from.value;
    pass();
    EXPECT_EQ(step(c.row, c.key), c.after);
    // The stored number is checked apart from the text: Background, for one, stores 0 Black, 1
    // Gradient wallpaper and 2 Ambient glow.
    EXPECT_EQ(g_app.settings.*c.from.field, c.stored);
  }

  // Mask Strength follows the mask; brightness and gamma ask for a new colour table.
  g_app.settings.mask = 0;
  pass();
  // Mask Strength is disabled with mask 0 and enabled with mask 2.
  EXPECT_EQ(row("Mask Strength")->enabled, 0);
  g_app.settings.mask = 2;
  pass();
  EXPECT_EQ(row("Mask Strength")->enabled, 1);
  for (const char* r : {"Brightness", "Gamma"}) {
    // Cleared before each step, so the 1 can only come from that step.
    g_app.lut_dirty = 0;
    step(r, SDL_SCANCODE_LEFT);
    EXPECT_EQ(g_app.lut_dirty, 1) << r;
  }
}

// Every row's values in order, from a starting value through Right until it comes round again
// (or stops at its end): each value text, and the step between them.
TEST_F(DisplayPage, EveryRowCyclesThroughItsValues) {
  begin(false);
  g_app.settings.fullscreen = 0;
  // Mask 1 keeps Mask Strength enabled for its own case.
  g_app.settings.mask = 1;
  open(FE_SCREEN_DISPLAY);
  using S = fe_settings;
  struct cycle_case {
    const char* row;
    field_value from;
    std::vector<std::string> values;  // the first as shown before any step
  };
  // Rows that stop end with their last value twice; rows that wrap end with their first value.
  // Frame Pacing from 7 shows Exact game rate, and its first Right stores 0, still Exact game
  // rate, before Display sync.
  const cycle_case cases[] = {
      {"Scaling", {&S::scale_mode, 0}, {"Fit to screen", "Integer", "Fit to screen"}},
      {"Aspect Ratio", {&S::aspect_mode, 0}, {"Original 4:3", "Square pixels", "Original 4:3"}},
      {"Filtering", {&S::filter, 0}, {"Nearest (sharp)", "Bilinear (smooth)", "Nearest (sharp)"}},
      {"VSync", {&S::vsync, 0}, {"Off", "On", "Off"}},
      // A stored odd number other than 1 is not Display sync.
      {"Frame Pacing", {&S::pacing, 7}, {"Exact game rate", "Exact game rate", "Display sync"}},
      {"Frame Pacing", {&S::pacing, 0}, {"Exact game rate", "Display sync", "Exact game rate"}},
      {"Rotation", {&S::rotation, 0}, {"0 (original)", "90", "180", "270", "0 (original)"}},
      {"Scanlines", {&S::scanlines, 70}, {"70%", "80%", "90%", "100%", "100%"}},
      {"Phosphor Mask",
       {&S::mask, 1},
       {"Aperture grille", "Shadow mask", "Slot mask", "Off", "Aperture grille"}},
      {"Mask Strength", {&S::mask_strength, 60}, {"60%", "70%", "80%", "90%", "100%", "100%"}},
      {"Brightness", {&S::brightness, 135}, {"135%", "140%", "145%", "150%", "150%"}},
      {"Gamma", {&S::gamma, 185}, {"1.85", "1.90", "1.95", "2.00", "2.00"}},
      {"Background", {&S::border, 0}, {"Black", "Gradient wallpaper", "Ambient glow", "Black"}},
      {"Menu Accent",
       {&S::accent, 0},
       {"Azure", "Amber", "Crimson", "Jade", "Violet", "Silver", "Azure"}},
      {"Window Size", {&S::window_scale, 6}, {"6x", "7x", "8x", "8x"}},
  };
  for (const cycle_case& c : cases) {
    SCOPED_TRACE(c.row);
    g_app.settings.*c.from.field = c.from.value;
    pass();
    // The first value is read before any step.
    std::vector<std::string> seen = {row(c.row)->value};
    for (std::size_t i = 1; i < c.values.size(); ++i)
      seen.push_back(step(c.row, SDL_SCANCODE_RIGHT));
    EXPECT_EQ(seen, c.values);
    // Set back to 1 after each case, so Mask Strength stays enabled whichever case ran before it.
    g_app.settings.mask = 1;
  }
}

// Mode and Window Size change the window at once: a window is scale x the native height at the
// game's aspect.
TEST_F(DisplayPage, WindowFollowsModeAndSize) {
  begin(false);
  // The window is never made smaller than 320 x 240: scales from 5 up show their own size.
  g_app.settings.fullscreen = 1;
  // Scale 6 is applied while fullscreen, so the Mode step below is a real switch to a window of
  // that scale.
  g_app.settings.window_scale = 6;
  fe_display_apply(FE_DISPLAY_WINDOW);
  open(FE_SCREEN_DISPLAY);
  EXPECT_EQ(step("Mode", SDL_SCANCODE_RETURN), "Windowed");
  EXPECT_EQ(row("Window Size")->enabled, 1);
  EXPECT_EQ(SDL_GetWindowFlags(g_app.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  int w = 0, h = 0;
  SDL_GetWindowSize(g_app.window, &w, &h);
  EXPECT_EQ(h, 6 * g_app.desc->height);
  // Width is height times aspect, rounded: for a game 224 high at aspect 4/3, 6 x 224 = 1344 high,
  // and 1344 x 4/3 + 0.5 = 1792.5 gives 1792 wide.
  EXPECT_EQ(w, static_cast<int>(6 * g_app.desc->height * g_app.desc->aspect + 0.5));
  // Left gives 5, and the window is resized at once.
  EXPECT_EQ(step("Window Size", SDL_SCANCODE_LEFT), "5x");
  SDL_GetWindowSize(g_app.window, &w, &h);
  EXPECT_EQ(h, 5 * g_app.desc->height);
}

TEST_F(DisplayPage, RestoreDefaultsTouchesTheDisplayGroupOnly) {
  begin(false);
  fe_settings& s = g_app.settings;
  s.fullscreen = 1;
  // Fullscreen is applied to the real window, so the final flag check sees Restore take it back to
  // a window.
  fe_display_apply(FE_DISPLAY_WINDOW);
  s.window_scale = 2;
  s.scale_mode = s.aspect_mode = s.filter = 1;
  s.vsync = 0;
  s.pacing = 1;
  s.scanlines = 40;
  s.mask = 2;
  s.mask_strength = 90;
  s.brightness = 120;
  s.gamma = 150;
  s.border = 2;
  s.rotation = 3;
  // Accent is on the Display page, yet it keeps its value, like the audio and dip switch fields
  // below.
  s.accent = 4;
  s.volume = 20;
  s.mute = 1;
  s.latency_ms = 128;
  s.dsw[0] = 0x1234;
  open(FE_SCREEN_DISPLAY);
  press("Restore Defaults", SDL_SCANCODE_RETURN);
  EXPECT_STREQ(g_app.toast.text, "Display settings restored");
  // The display defaults: scale 3, vsync on, mask strength 30, brightness and gamma 100, gradient
  // background, and 0 for the rest.
  EXPECT_EQ(s.window_scale, 3);
  EXPECT_EQ(s.scale_mode + s.aspect_mode + s.filter + s.pacing + s.scanlines + s.mask + s.rotation,
            0);
  EXPECT_EQ(s.vsync, 1);
  EXPECT_EQ(s.mask_strength, 30);
  EXPECT_EQ(s.brightness, 100);
  EXPECT_EQ(s.gamma, 100);
  EXPECT_EQ(s.border, 1);
  EXPECT_EQ(s.accent, 4);
  EXPECT_EQ(s.volume, 20);
  EXPECT_EQ(s.mute, 1);
  EXPECT_EQ(s.latency_ms, 128);
  EXPECT_EQ(s.dsw[0], 0x1234);
  // Brightness and gamma changed, so the colour table is marked for rebuilding.
  EXPECT_EQ(g_app.lut_dirty, 1);
  // Restore returns to a window and changes the real window at once.
  EXPECT_EQ(s.fullscreen, 0);
  EXPECT_EQ(SDL_GetWindowFlags(g_app.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

// While a game runs, the picture is drawn undimmed right of the list; without a game nothing is.
TEST_F(DisplayPage, LivePreviewOnlyWhileAGameRuns) {
  begin(true);
  // No scanlines or mask, so a white picture stays white in the preview.
  g_app.settings.scanlines = 0;
  g_app.settings.mask = 0;
  hold_picture(0xFFFFFF);
  open(FE_SCREEN_DISPLAY);
  const SDL_Rect area = preview_area();
  int cx = area.x + area.w / 2, cy = area.y + area.h / 2;
  EXPECT_EQ(pixel(cx, cy), 0xFFFFFFu);
  // The picture's top edge lies where the area's layout puts it.
  SDL_Rect placed = fe_picture_layout(
      {g_app.desc->width, g_app.desc->height, g_app.desc->aspect, 0, 0, 0}, area.w, area.h);
  // fe_picture_layout places the picture inside the area; the placed top and bottom rows are white
  // and the rows just outside them are not, so the preview uses that placement.
  EXPECT_EQ(pixel(cx, area.y + placed.y), 0xFFFFFFu);
  EXPECT_NE(pixel(cx, area.y + placed.y - 1), 0xFFFFFFu);
  EXPECT_EQ(pixel(cx, area.y + placed.y + placed.h - 1), 0xFFFFFFu);
  EXPECT_NE(pixel(cx, area.y + placed.y + placed.h), 0xFFFFFFu);

  // With the game stopped, reopening the page draws no preview, so the centre is no longer white.
  fe_game_stop(0);
  open(FE_SCREEN_DISPLAY);
  EXPECT_NE(pixel(cx, cy), 0xFFFFFFu);
}

// The game held under the menu shows Brightness and Gamma in the preview as they change, from the
// pass that changes them, as it shows scanlines and the mask.
TEST_F(DisplayPage, LivePreviewFollowsBrightnessAndGamma) {
  begin(true);
  fe_settings& s = g_app.settings;
  s.scanlines = 0;
  s.mask = 0;
  const std::uint32_t colour = 0x3C8038;
  hold_picture(colour);
  open(FE_SCREEN_DISPLAY);
  const SDL_Rect area = preview_area();
  auto centre = [&] { return pixel(area.x + area.w / 2, area.y + area.h / 2); };
  // The expected centre: each channel of the game colour passed on its own through a table built
  // from the current brightness and gamma.
  auto corrected = [&] {
    std::uint8_t lut[256];
    fe_colour_lut_build(lut, s.brightness, s.gamma);
    return static_cast<std::uint32_t>(lut[colour >> 16] << 16 | lut[colour >> 8 & 0xFF] << 8 |
                                      lut[colour & 0xFF]);
  };
  EXPECT_EQ(centre(), colour);
  struct change {
    const char* row;
    int key;
    int brightness, gamma;
  } changes[] = {
      {"Brightness", SDL_SCANCODE_RIGHT, 105, 100}, {"Brightness", SDL_SCANCODE_RIGHT, 110, 100},
      {"Gamma", SDL_SCANCODE_LEFT, 110, 95},        {"Brightness", SDL_SCANCODE_LEFT, 105, 95},
      {"Gamma", SDL_SCANCODE_RIGHT, 105, 100},      {"Brightness", SDL_SCANCODE_LEFT, 100, 100},
  };
  // Each key moves brightness or gamma by 5; the sequence ends at 100 and 100, so the last check
  // expects the colour as it was at the start.
  for (const change& c : changes) {
    SCOPED_TRACE(c.row);
    std::uint32_t before = centre();
    press(c.row, c.key);
    ASSERT_EQ(s.brightness, c.brightness);
    ASSERT_EQ(s.gamma, c.gamma);
    EXPECT_EQ(centre(), corrected());
    // Each change must show in the pass that makes it: the centre equals the corrected colour and
    // differs from the colour before.
    EXPECT_NE(centre(), before);
  }
  EXPECT_EQ(centre(), colour);
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.menu_open, 1);  // the game stayed held throughout
}

// In the smallest windows the room right of the list is taken by the list itself: the preview
// is left out rather than drawn over the rows' values.
TEST_F(DisplayPage, NoLivePreviewOverTheList) {
  begin(true);
  hold_picture(0xFFFFFF);
  // At 320 x 240 the list reaches past 52% of the width, where the preview would start.
  SDL_SetWindowSize(g_app.window, 320, 240);
  open(FE_SCREEN_DISPLAY);
  ASSERT_EQ(g_app.output_w, 320);
  const ui_layout& l = g_app.layout;
  ASSERT_GT(l.x + l.width, g_app.output_w * 52 / 100);
  // The whole frame is read back, with a row pitch of 320 x 4 bytes.
  std::vector<std::uint32_t> pixels(320 * 240);
  ASSERT_EQ(SDL_RenderReadPixels(g_app.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                 320 * 4),
            0)
      << SDL_GetError();
  // The preview's area (the selected row's label, left of it, is the one white text).
  int u = g_app.ui_unit;
  // Every pixel of the area the preview would take must be something other than white.
  for (int y = u * 150 / 100; y < 240 - u * 120 / 100; ++y)
    for (int x = 320 * 52 / 100; x < 320 - u * 48 / 100; ++x)
      ASSERT_NE(pixels[y * 320 + x] & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
}

namespace {

// A fake list of two output devices for the cycling cases.
const char* const two_devices[] = {"Fake Speakers", "Fake Headphones"};
int two_count() { return 2; }
// Indexes outside the list give nullptr.
const char* two_name(int i) { return i >= 0 && i < 2 ? two_devices[i] : nullptr; }
int none_count() { return 0; }
// With one_count this gives a device count of one but no name; with none_count, no devices at all.
const char* null_name(int) { return nullptr; }
int one_count() { return 1; }

}  // namespace

TEST_F(AudioPage, RowsValuesAndSteps) {
  begin(false);
  // Counters set before the page opens; Diagnostics shows them as "3 underruns, 2 drops".
  g_app.audio_out.underruns = 3;
  g_app.audio_out.drops = 2;
  open(FE_SCREEN_AUDIO);
  EXPECT_TRUE(drew("Audio"));
  const std::vector<std::string> want = {"Master Volume",         "Mute",          "Output Device",
                                         "Latency Target",        "Output Format", "Diagnostics",
                                         "Music / Effects Volume"};
  EXPECT_EQ(labels(), want);
  char format[64];
  // The source rate of 48000 Hz, then the rate the device granted, or 0 when there is no device.
  std::snprintf(format, sizeof format, "48000 Hz -> %d Hz",
                g_app.audio_out.device ? g_app.audio_out.obtained.freq : 0);
  EXPECT_EQ(row("Output Format")->value, format);
  EXPECT_EQ(row("Diagnostics")->value, "3 underruns, 2 drops");
  EXPECT_EQ(row("Diagnostics")->help,
            "Counts since start. Non-zero values point to a timing problem; see the log.");
  EXPECT_EQ(row("Music / Effects Volume")->value, "Not exposed");
  EXPECT_EQ(row("Music / Effects Volume")->help,
            "The board mixes music and effects on one chip, so separate levels are not available.");
  // The three informational rows are disabled.
  for (const char* fixed : {"Output Format", "Diagnostics", "Music / Effects Volume"})
    EXPECT_EQ(row(fixed)->enabled, 0) << fixed;
  EXPECT_FALSE(row("Output Format")->help.empty());
  EXPECT_EQ(row("Latency Target")->help,
            "Lower is more responsive; raise it only if you hear crackling.");

  using S = fe_settings;
  struct step_case {
    const char* row;
    field_value from;
    int key;
    const char* after;
  };
  // Volume moves by 5 and stays within 0 to 100, with Return stepping like Right; Mute toggles
  // with both Left and Return. Latency moves by 8 (64 to 72, 80 to 88), stays at 250, and Left
  // from 20 gives 16.
  const step_case cases[] = {
      {"Master Volume", {&S::volume, 80}, SDL_SCANCODE_RIGHT, "85%"},
      {"Master Volume", {&S::volume, 100}, SDL_SCANCODE_RETURN, "100%"},
      {"Master Volume", {&S::volume, 0}, SDL_SCANCODE_LEFT, "0%"},
      {"Mute", {&S::mute, 0}, SDL_SCANCODE_LEFT, "On"},
      {"Mute", {&S::mute, 1}, SDL_SCANCODE_RETURN, "Off"},
      {"Latency Target", {&S::latency_ms, 64}, SDL_SCANCODE_RIGHT, "72 ms"},
      {"Latency Target", {&S::latency_ms, 250}, SDL_SCANCODE_RIGHT, "250 ms"},
      {"Latency Target", {&S::latency_ms, 20}, SDL_SCANCODE_LEFT, "16 ms"},
      {"Latency Target", {&S::latency_ms, 80}, SDL_SCANCODE_RIGHT, "88 ms"},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + std::to_string(c.from.value));
    g_app.settings.*c.from.field = c.from.value;
    pass();
    EXPECT_EQ(step(c.row, c.key), c.after);
  }
  // A new latency reopens the output (its buffer follows the last one, 88 ms); under the menu it
  // stays paused.
  ASSERT_NE(g_app.audio_out.device, 0u);
  EXPECT_EQ(g_app.audio_out.obtained.samples, fe_audio_buffer_frames(88));
  EXPECT_EQ(SDL_GetAudioDeviceStatus(g_app.audio_out.device), SDL_AUDIO_PAUSED);
}

TEST_F(AudioPage, OutputDevicesCycleThroughTheSystemDefault) {
  begin(false);
  open(FE_SCREEN_AUDIO);
  struct device_case {
    ui_audio_devices devices;
    const char* setting;
    int key;
    const char* shown;
    const char* after;
  };
  // An empty setting is the system default. The order is System default, Fake Speakers, Fake
  // Headphones, and it wraps: Right from Headphones gives "", and Left from "" gives Headphones. A
  // device missing from the list shows System default, and Return moves to the first device. A
  // device with no name is passed over, so Right from "" stays "".
  const device_case cases[] = {
      {{two_count, two_name}, "Fake Headphones", SDL_SCANCODE_RIGHT, "Fake Headphones", ""},
      {{two_count, two_name},
       "Fake Headphones",
       SDL_SCANCODE_LEFT,
       "Fake Headphones",
       "Fake Speakers"},
      {{two_count, two_name}, "", SDL_SCANCODE_RIGHT, "System default", "Fake Speakers"},
      {{two_count, two_name}, "", SDL_SCANCODE_LEFT, "System default", "Fake Headphones"},
      {{two_count, two_name},
       "Unplugged Card",
       SDL_SCANCODE_RETURN,
       "System default",
       "Fake Speakers"},
      {{one_count, null_name}, "", SDL_SCANCODE_RIGHT, "System default", ""},
  };
  for (const device_case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " key " + std::to_string(c.key));
    g_ui_audio_devices = c.devices;
    // Copied with snprintf, so the setting fits the field and ends in a terminator.
    std::snprintf(g_app.settings.device, sizeof g_app.settings.device, "%s", c.setting);
    pass();
    EXPECT_EQ(row("Output Device")->value, c.shown);
    EXPECT_EQ(row("Output Device")->enabled, 1);
    step("Output Device", c.key);
    EXPECT_STREQ(g_app.settings.device, c.after);
  }
  // With no devices, the row still shows System default but is disabled.
  g_ui_audio_devices = {none_count, null_name};
  pass();
  EXPECT_EQ(row("Output Device")->value, "System default");
  EXPECT_EQ(row("Output Device")->enabled, 0);
}
