/*
 * Tests the loading, stepping and saving of the frontend's settings against the setting table
 * fe_setting_rows, the adapter's inputs and the hotkey table. Each test starts from the fake app
 * with all defaults applied, writes a settings.ini text, parses it into g_app.ini with fe_ini_load
 * and applies it with fe_settings_load, in the order start-up uses, while fe_settings_save writes
 * the values back through g_app.ini. The tests show how values outside their ranges are forced in
 * at load and how malformed entries keep their defaults. They also show that saving keeps an
 * existing file's layout, refuses a locked file and tells a failure on screen only once until a
 * save succeeds.
 */
#include <cstdlib>
#include <string>

#include "frontend/files.h"
#include "frontend/ini.h"
#include "frontend/settings.h"
#include "tests/frontend/frontend_test.h"

namespace {

class SettingsTest : public FrontendTest {
 protected:
  // Every test starts from the fake app's defaults, so a value a test reads back comes either from
  // the defaults or from its own loaded text.
  void SetUp() override {
    FrontendTest::SetUp();
    use_fake_app();
    fe_settings_defaults();
    fe_bindings_defaults();
  }
  void TearDown() override {
    // Frees the parsed settings.ini that load() or fe_settings_save left in g_app.ini.
    fe_ini_free(&g_app.ini);
    FrontendTest::TearDown();
  }
  // Loads a settings.ini holding `text` the way start-up does.
  void load(const std::string& text) {
    write_text(g_app.settings_path, text);
    // The load must succeed, or fe_settings_load would apply an empty ini and the test would only
    // see defaults.
    ASSERT_EQ(fe_ini_load(&g_app.ini, g_app.settings_path), 1);
    fe_settings_load();
  }
};

}  // namespace

// Every integer setting starts from its row of the table (whose defaults lie in their ranges, see
// below); the rest from the adapter's rows and the hotkeys' table.
TEST_F(SettingsTest, Defaults) {
  const fe_settings& s = g_app.settings;
  // Each row names its field through a member pointer, so one loop checks every integer setting
  // against the row's initial value.
  for (const fe_setting_row& r : fe_setting_rows) EXPECT_EQ(s.*r.field, r.initial) << r.key;
  EXPECT_STREQ(s.device, "");
  for (int p = 0; p < 4; ++p) EXPECT_EQ(s.controller[p], p);
  EXPECT_EQ(s.dsw[0], 0xFFEF);  // sound_output 0x10 -> 0, players 0x80 -> 0x80
  EXPECT_EQ(s.dsw[1], 0xFFFF);
  // Gadget positions differ by gadget; the order is fps, frame_time, input_display, score, as the
  // saved file lists them.
  EXPECT_EQ(s.gadgets[0].position, 1);
  EXPECT_EQ(s.gadgets[1].position, 0);
  EXPECT_EQ(s.gadgets[2].position, 3);
  EXPECT_EQ(s.gadgets[3].position, 0);
  for (int i = 0; i < FE_GADGET_COUNT; ++i) {
    EXPECT_EQ(s.gadgets[i].enabled, 0);
    EXPECT_EQ(s.gadgets[i].size, 1);
  }
  // Input bindings are copied from the adapter's input rows, one binding per input, in the same
  // order.
  for (int i = 0; i < g_app.desc->input_count; ++i) {
    const adapter_input& in = g_app.desc->inputs[i];
    EXPECT_EQ(g_app.bindings[i].key, in.key) << in.id;
    EXPECT_EQ(g_app.bindings[i].alt_key, in.alt_key) << in.id;
    EXPECT_EQ(g_app.bindings[i].controller, in.button) << in.id;
  }
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i) {
    EXPECT_EQ(g_app.hotkey_bindings[i].key, fe_hotkeys[i].key) << fe_hotkeys[i].id;
    EXPECT_EQ(g_app.hotkey_bindings[i].alt_key, fe_hotkeys[i].alt_key) << fe_hotkeys[i].id;
    // No hotkey is bound to a controller button by default; -1 means unbound.
    EXPECT_EQ(g_app.hotkey_bindings[i].controller, -1) << fe_hotkeys[i].id;
  }
}

TEST_F(SettingsTest, SteamDeckStartsFullScreen) {
  // An empty value still counts, so it is the variable's presence that turns full screen on.
  setenv("STEAM_DECK", "", 1);
  fe_settings_defaults();
  EXPECT_EQ(g_app.settings.fullscreen, 1);
  unsetenv("STEAM_DECK");
  // The other spelling of the variable also turns full screen on.
  setenv("SteamDeck", "1", 1);
  fe_settings_defaults();
  EXPECT_EQ(g_app.settings.fullscreen, 1);
}

TEST_F(SettingsTest, OnlyAScaleOfTwelveLoadsAsEightAndTheRestKeepsDefaults) {
  load("[display]\nwindow_scale = 12\n");
  // 12 lies above the range's top of 8 and is forced down to it, while every setting the file
  // leaves out keeps its default.
  EXPECT_EQ(g_app.settings.window_scale, 8);
  EXPECT_EQ(g_app.settings.volume, 80);
  EXPECT_EQ(g_app.current_slot, 1);
}

TEST_F(SettingsTest, RangesForcedAtLoad) {
  struct row {
    const char* section;
    const char* key;
    const char* stored;
    std::int32_t fe_settings::*field;
    std::int32_t want;
  };
  // Rows whose want equals stored (vsync, pacing, fullscreen and mute at 7, 7, -2 and 3) are taken
  // without any clamp. The other rows are forced to the nearer end of their range, as in latency
  // 300 to 250, while "abc" is no number and keeps window_scale's default 3.
  const row rows[] = {
      {"display", "window_scale", "0", &fe_settings::window_scale, 1},
      {"display", "scale_mode", "5", &fe_settings::scale_mode, 1},
      {"display", "aspect_mode", "-1", &fe_settings::aspect_mode, 0},
      {"display", "filter", "2", &fe_settings::filter, 1},
      {"display", "vsync", "7", &fe_settings::vsync, 7},
      {"display", "pacing", "7", &fe_settings::pacing, 7},
      {"display", "scanlines", "101", &fe_settings::scanlines, 100},
      {"display", "mask", "4", &fe_settings::mask, 3},
      {"display", "mask_strength", "-4", &fe_settings::mask_strength, 0},
      {"display", "brightness", "10", &fe_settings::brightness, 50},
      {"display", "gamma", "250", &fe_settings::gamma, 200},
      {"display", "border", "3", &fe_settings::border, 2},
      {"display", "rotation", "4", &fe_settings::rotation, 3},
      {"display", "fullscreen", "-2", &fe_settings::fullscreen, -2},
      {"audio", "volume", "101", &fe_settings::volume, 100},
      {"audio", "mute", "3", &fe_settings::mute, 3},
      {"audio", "latency_ms", "-5", &fe_settings::latency_ms, 16},
      {"ui", "accent", "6", &fe_settings::accent, 5},
      {"ui", "autosave_exit", "0", &fe_settings::autosave_exit, 0},
      {"ui", "autosave_menu", "0", &fe_settings::autosave_menu, 0},
      {"ui", "pause_on_focus_loss", "0", &fe_settings::pause_on_focus_loss, 0},
      {"ui", "rewind", "1", &fe_settings::rewind, 1},
      {"ui", "rewind_mb", "4", &fe_settings::rewind_mb, 16},
      {"input", "deadzone", "95", &fe_settings::deadzone, 90},
      {"input", "menu_combo", "-1", &fe_settings::menu_combo, 0},
      {"display", "window_scale", "abc", &fe_settings::window_scale, 3},
      {"audio", "latency_ms", "300", &fe_settings::latency_ms, 250},
  };
  for (const row& r : rows) {
    // Both the parsed file and the settings are reset, so one row's value cannot carry into the
    // next.
    fe_ini_free(&g_app.ini);
    fe_settings_defaults();
    load(std::string("[") + r.section + "]\n" + r.key + " = " + r.stored + "\n");
    EXPECT_EQ(g_app.settings.*r.field, r.want) << r.key << " = " << r.stored;
  }
}

// A default outside its own range would be forced away at the first load, and a page would start
// from a value it can never step back to.
TEST_F(SettingsTest, EveryDefaultLiesInItsRange) {
  for (const fe_setting_row& r : fe_setting_rows) {
    // A row whose lo is above its hi has no range to check, as the unclamped rows above show.
    if (r.lo > r.hi) continue;
    EXPECT_GE(r.initial, r.lo) << r.key;
    EXPECT_LE(r.initial, r.hi) << r.key;
  }
}

// A number stops at its ends; a choice goes round in both directions.
TEST_F(SettingsTest, StepsStopAtTheEndsOrGoRound) {
  struct step_case {
    int id;
    std::int32_t before;
    int d;
    std::int32_t after;
  };
  // Numbers clamp: 8 stepped up stays 8, and latency 248 stepped up stops at 250 rather than
  // passing it. Choices wrap: border 2 goes to 0 and 0 back to 2, accent 5 goes to 0, and
  // menu_combo 0 stepped down goes to 3.
  const step_case cases[] = {
      {FE_SET_WINDOW_SCALE, 8, 1, 8}, {FE_SET_WINDOW_SCALE, 1, -1, 1},
      {FE_SET_LATENCY, 248, 1, 250},  {FE_SET_REWIND_MB, 16, -1, 16},
      {FE_SET_BORDER, 2, 1, 0},       {FE_SET_BORDER, 0, -1, 2},
      {FE_SET_ACCENT, 5, 1, 0},       {FE_SET_MENU_COMBO, 0, -1, 3},
  };
  for (const step_case& c : cases) {
    // fe_setting gives a reference to the setting's field, so it can be both set and read.
    fe_setting(c.id) = c.before;
    fe_setting_step(c.id, c.d);
    EXPECT_EQ(fe_setting(c.id), c.after) << fe_setting_rows[c.id].key << " " << c.before;
  }
}

TEST_F(SettingsTest, SlotOutsideOneToTenBecomesOne) {
  // Out of range or not a number: each gives slot 1.
  for (const char* v : {"0", "11", "-3", "x"}) {
    fe_ini_free(&g_app.ini);
    load(std::string("[ui]\nslot = ") + v + "\n");
    EXPECT_EQ(g_app.current_slot, 1) << v;
  }
  fe_ini_free(&g_app.ini);
  // 10 is the highest slot and loads as given.
  load("[ui]\nslot = 10\n");
  EXPECT_EQ(g_app.current_slot, 10);
}

TEST_F(SettingsTest, DipWordKeepsItsLowSixteenBits) {
  // 0x12345 keeps only its low 16 bits, giving 0x2345.
  load("[gameplay]\ndsw1 = 0x12345\n");
  EXPECT_EQ(g_app.settings.dsw[0], 0x2345);
  fe_settings_save();
  // The DIP word is saved back in hex.
  EXPECT_STREQ(fe_ini_get(&g_app.ini, "gameplay", "dsw1"), "0x2345");
  EXPECT_EQ(fe_ini_get(&g_app.ini, "gameplay", "dsw2"), nullptr);  // one DIP word
}

TEST_F(SettingsTest, BindingsNeedThreeNumbers) {
  // p1_up has two numbers and keeps its defaults 82 and 26, while p1_b1, with three, is taken
  // whole. pause's third number sets its controller button, and menu's "x" is no number, so menu
  // keeps its default 41.
  load("[input]\np1_up = 41,-1\np1_b1 = 41,-1,-1\n[hotkeys]\npause = 1,2,3\nmenu = x\n");
  EXPECT_EQ(g_app.bindings[0].key, 82);  // two numbers: ignored
  EXPECT_EQ(g_app.bindings[0].alt_key, 26);
  EXPECT_EQ(g_app.bindings[1].key, 41);
  EXPECT_EQ(g_app.bindings[1].alt_key, -1);
  EXPECT_EQ(g_app.bindings[1].controller, -1);
  EXPECT_EQ(g_app.hotkey_bindings[FE_HOTKEY_PAUSE].controller, 3);
  EXPECT_EQ(g_app.hotkey_bindings[FE_HOTKEY_MENU].key, 41);
}

TEST_F(SettingsTest, GadgetsFillFromTheLeft) {
  // A gadget line fills enabled, position, size, offset_x and offset_y from the left: fps gives
  // two fields and keeps its default size 1, and score gives all five.
  load("[gadgets]\nfps = 1,4\nscore = 1,2,0,-5,7\ninput_display = 9,9,9,9,9\n");
  EXPECT_EQ(g_app.settings.gadgets[0].enabled, 1);
  EXPECT_EQ(g_app.settings.gadgets[0].position, 4);
  EXPECT_EQ(g_app.settings.gadgets[0].size, 1);
  EXPECT_EQ(g_app.settings.gadgets[3].offset_x, -5);
  EXPECT_EQ(g_app.settings.gadgets[3].offset_y, 7);
  EXPECT_EQ(g_app.settings.gadgets[2].position, 9);  // taken without range limits
}

TEST_F(SettingsTest, PathsAndDeviceAreTakenAsText) {
  // Text values are stored as written, spaces and parentheses included.
  load("[paths]\nrom = /games/x.zip\nbrowse_dir = /games\n[audio]\ndevice = Speakers (USB)\n");
  EXPECT_STREQ(g_app.rom_path, "/games/x.zip");
  EXPECT_STREQ(g_app.browse_dir, "/games");
  EXPECT_STREQ(g_app.settings.device, "Speakers (USB)");
}

TEST_F(SettingsTest, NewFileHasEverySectionInOrder) {
  g_app.current_slot = 4;
  ASSERT_EQ(fe_settings_save(), 1);
  std::string text = read_text(g_app.settings_path);
  EXPECT_EQ(
      text.rfind("# Settings written by the frontend. Safe to edit while the game is closed.\n", 0),
      0u);
  std::size_t at = 0;
  for (const char* section : {"[paths]", "[display]", "[audio]", "[ui]", "[input]", "[hotkeys]",
                              "[gameplay]", "[gadgets]"}) {
    // Matching the header with a line end on both sides finds the whole line only; starting from
    // the last match makes each section come after the one before it.
    std::size_t found = text.find(std::string("\n") + section + "\n", at);
    ASSERT_NE(found, std::string::npos) << section;
    at = found + 1;
  }
  const char* expected_lines[] = {
      "rom = \n",
      "browse_dir = \n",
      "fullscreen = 0\n",
      "window_scale = 3\n",
      "rotation = 0\n",
      "latency_ms = 64\n",
      "device = \n",
      "rewind_mb = 64\n",
      "slot = 4\n",
      "deadzone = 30\n",
      "menu_combo = 0\n",
      "p4_controller = 3\n",
      "p1_up = 82,26,11\n",
      "test = 59,-1,-1\n",
      "pause = 72,19,-1\n",
      "reset = 60,-1,-1\n",
      "dsw1 = 0xFFEF\n",
      "fps = 0,1,1,0,0\n",
      "input_display = 0,3,1,0,0\n",
      "score = 0,0,1,0,0\n",
  };
  // Defaults as saved: bindings as key,alt_key,controller, gadgets as their five fields, and slot
  // as the current slot.
  for (const char* line : expected_lines) EXPECT_NE(text.find(line), std::string::npos) << line;
  // Key order inside [display] and [ui].
  EXPECT_LT(text.find("vsync = "), text.find("pacing = "));
  EXPECT_LT(text.find("brightness = "), text.find("gamma = "));
  EXPECT_LT(text.find("rewind = "), text.find("rewind_mb = "));
  EXPECT_LT(text.find("rewind_mb = "), text.find("slot = "));
  EXPECT_LT(text.find("latency_ms = "), text.find("device = "));
  // The players' controller lines come before the input bindings.
  EXPECT_LT(text.find("p4_controller"), text.find("p1_up"));
}

// A new settings.ini byte for byte: the keys in the table's order, the audio device and the slot
// where their rows name them.
TEST_F(SettingsTest, NewFileIsWrittenExactly) {
  g_app.current_slot = 4;
  ASSERT_EQ(fe_settings_save(), 1);
  const char* expected =
      "# Settings written by the frontend. Safe to edit while the game is closed.\n"
      "\n"
      "[paths]\n"
      "rom = \n"
      "browse_dir = \n"
      "\n"
      "[display]\n"
      "fullscreen = 0\n"
      "window_scale = 3\n"
      "scale_mode = 0\n"
      "aspect_mode = 0\n"
      "filter = 0\n"
      "vsync = 1\n"
      "pacing = 0\n"
      "scanlines = 0\n"
      "mask = 0\n"
      "mask_strength = 30\n"
      "brightness = 100\n"
      "gamma = 100\n"
      "border = 1\n"
      "rotation = 0\n"
      "\n"
      "[audio]\n"
      "volume = 80\n"
      "mute = 0\n"
      "latency_ms = 64\n"
      "device = \n"
      "\n"
      "[ui]\n"
      "accent = 0\n"
      "autosave_exit = 1\n"
      "autosave_menu = 1\n"
      "pause_on_focus_loss = 1\n"
      "rewind = 0\n"
      "rewind_mb = 64\n"
      "slot = 4\n"
      "\n"
      "[input]\n"
      "deadzone = 30\n"
      "menu_combo = 0\n"
      "p1_controller = 0\n"
      "p2_controller = 1\n"
      "p3_controller = 2\n"
      "p4_controller = 3\n"
      "p1_up = 82,26,11\n"
      "p1_b1 = 29,-1,0\n"
      "coin1 = 34,-1,4\n"
      "test = 59,-1,-1\n"
      "\n"
      "[hotkeys]\n"
      "menu = 41,-1,-1\n"
      "quick_save = 62,-1,-1\n"
      "quick_load = 66,-1,-1\n"
      "slot_prev = 63,-1,-1\n"
      "slot_next = 64,-1,-1\n"
      "screenshot = 69,-1,-1\n"
      "fullscreen = 68,-1,-1\n"
      "rewind = 42,-1,-1\n"
      "pause = 72,19,-1\n"
      "toggle_fps = 67,-1,-1\n"
      "reset = 60,-1,-1\n"
      "\n"
      "[gameplay]\n"
      "dsw1 = 0xFFEF\n"
      "\n"
      "[gadgets]\n"
      "fps = 0,1,1,0,0\n"
      "frame_time = 0,0,1,0,0\n"
      "input_display = 0,3,1,0,0\n"
      "score = 0,0,1,0,0\n";
  // A file written anew must match this text byte for byte.
  EXPECT_EQ(read_text(g_app.settings_path), expected);
}

TEST_F(SettingsTest, ExistingFileKeepsItsOrderAndUnknownKeys) {
  // The file holds [ui] before [display], an unknown key, and neither [paths] nor most keys.
  load("[ui]\naccent = 2\nmine = keep me\n[display]\nwindow_scale = 2\n");
  ASSERT_EQ(fe_settings_save(), 1);
  std::string text = read_text(g_app.settings_path);
  // Sections already in the file keep their order, and missing ones such as [paths] come after
  // them.
  EXPECT_LT(text.find("[ui]"), text.find("[display]"));
  EXPECT_LT(text.find("[display]"), text.find("[paths]"));
  EXPECT_NE(text.find("mine = keep me\n"), std::string::npos);
  // Keys the file lacked are appended after the keys it already had in their section, so the
  // unknown key stays above autosave_exit.
  EXPECT_LT(text.find("mine = keep me"),
            text.find("autosave_exit = 1"));  // new keys at the end of their section
}

TEST_F(SettingsTest, FailedSaveIsLogged) {
  std::snprintf(g_app.settings_path, FE_PATH_SIZE, "%s", path("nofolder/settings.ini").c_str());
  // The folder does not exist, so the save returns 0 and logs the path with the system's reason.
  EXPECT_EQ(fe_settings_save(), 0);
  EXPECT_TRUE(log_has(g_app.log_path, "could not write settings to " +
                                          path("nofolder/settings.ini") +
                                          ": No such file or directory"));
}

TEST_F(SettingsTest, LockedSettingsAreNeverWritten) {
  write_text(g_app.settings_path, "user's own file");
  // A locked file returns 0 and is left as the user wrote it.
  g_app.settings_locked = 1;
  EXPECT_EQ(fe_settings_save(), 0);
  EXPECT_EQ(read_text(g_app.settings_path), "user's own file");
}

// A path settings.ini could not give back (a line end in it) is not remembered: it is stored
// empty, with a log line, so that the next start neither opens a path cut at the line end nor
// finds a stray line in the file.
TEST_F(SettingsTest, TextsTheFileCouldNotGiveBackAreStoredEmpty) {
  load("[paths]\nrom = /the/last/good.zip\nbrowse_dir = /the/last/folder\n");
  // A line feed in the ROM path.
  std::snprintf(g_app.rom_path, FE_PATH_SIZE, "%s", "/home/someone/ro\nm dir/fakegame.zip");
  // A carriage return in the browser folder.
  std::snprintf(g_app.browse_dir, FE_PATH_SIZE, "%s", "/home/someone/ro\rm dir");
  // A trailing blank in the device name, which settings.ini would lose on the way back.
  std::snprintf(g_app.settings.device, sizeof g_app.settings.device, "%s", "Speakers ");
  ASSERT_EQ(fe_settings_save(), 1);
  fe_ini back{};
  ASSERT_EQ(fe_ini_load(&back, g_app.settings_path), 1);
  // No line of the saved file was left unparsed, so none of these values leaked into a line of its
  // own.
  EXPECT_EQ(back.unread_lines, 0);
  EXPECT_STREQ(fe_ini_get(&back, "paths", "rom"), "");
  EXPECT_STREQ(fe_ini_get(&back, "paths", "browse_dir"), "");
  EXPECT_STREQ(fe_ini_get(&back, "audio", "device"), "");
  fe_ini_free(&back);
  const char* const what[] = {"the ROM path", "the ROM browser's folder", "the audio device"};
  for (const char* w : what)
    EXPECT_TRUE(log_has(g_app.log_path,
                        std::string(w) + " is not remembered: settings.ini cannot hold a line end "
                                         "or a blank at either end"))
        << w;
  // The values in memory stay as they are.
  EXPECT_STREQ(g_app.rom_path, "/home/someone/ro\nm dir/fakegame.zip");
}

// A save that fails is told on screen with its reason, once: the screens left after it do not say
// it again until a save has succeeded.
TEST_F(SettingsTest, AFailedSaveIsToldOnScreenOnceUntilASaveSucceeds) {
  const std::string good = g_app.settings_path;
  // A folder in settings.ini's place makes its save fail with "not a regular file".
  ASSERT_TRUE(fe_mkdir_p(path("folder.ini").c_str()));
  auto save_to = [](const std::string& file) {
    std::snprintf(g_app.settings_path, FE_PATH_SIZE, "%s", file.c_str());
    // A step that tells nothing leaves this placeholder in the toast.
    std::snprintf(g_app.toast.text, sizeof g_app.toast.text, "%s", "(nothing told)");
    return fe_settings_save();
  };
  struct step {
    std::string file;
    bool locked;
    int result;
    const char* told;
  } steps[] = {
      {path("nofolder/settings.ini"), false, 0, "Settings not saved: No such file or directory"},
      {path("nofolder/settings.ini"), false, 0, "(nothing told)"},
      {path("folder.ini"), false, 0, "(nothing told)"},
      {good, false, 1, "(nothing told)"},
      {path("folder.ini"), false, 0, "Settings not saved: not a regular file"},
      {good, false, 1, "(nothing told)"},
      {good, true, 0, "Settings not saved: settings.ini could not be read at start-up"},
      {good, true, 0, "(nothing told)"},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.file + (s.locked ? " (locked)" : ""));
    // The lock flag is set for each step, so the locked steps come last and the earlier ones save
    // unlocked.
    g_app.settings_locked = s.locked;
    EXPECT_EQ(save_to(s.file), s.result);
    EXPECT_STREQ(g_app.toast.text, s.told);
  }
}
