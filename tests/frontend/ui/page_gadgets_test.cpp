// The Player Controllers, Gadgets, Gadget settings and About screens through the real loop: their
// rows, the steps and limits of every row, stored values outside the tables, and leaving them.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/ini.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class PlayerControllersPage : public PageTest {};
class GadgetsPage : public PageTest {};
class AboutPage : public PageTest {};

const char* const CONTROLLER_HELP = "Coin, service and test accept every controller.";

}  // namespace

TEST_F(PlayerControllersPage, RowsWithoutControllers) {
  begin(false);
  g_app.settings.controller[0] = -1;
  open(FE_SCREEN_PLAYER_CONTROLLERS);
  EXPECT_TRUE(drew_text("Player Controllers"));
  ASSERT_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[0].label, "Player 1");
  EXPECT_EQ(rows()[0].value, "Automatic");
  EXPECT_EQ(rows()[0].help, CONTROLLER_HELP);
  EXPECT_EQ(rows()[0].has_delta, 1);
  EXPECT_EQ(rows()[1].label, "Player 2");
  EXPECT_EQ(rows()[1].value, "Controller 2 (not connected)");
  EXPECT_EQ(rows()[2].label, "No controllers connected");
  EXPECT_EQ(rows()[2].value, "");
  EXPECT_EQ(rows()[2].has_delta, 0);
  EXPECT_EQ(rows()[2].enabled, 0);
  EXPECT_EQ(rows()[2].help, "Plug one in at any time; it is detected automatically.");
}

TEST_F(PlayerControllersPage, StepsWalkTheChoicesAndStopAtTheEnds) {
  begin(false);
  attach_pad();
  attach_pad();
  fe_scan_controllers();
  ASSERT_EQ(g_app.pad_count, 2);
  std::int32_t& c = g_app.settings.controller[1];
  c = 4;
  open(FE_SCREEN_PLAYER_CONTROLLERS);
  EXPECT_EQ(row("Player 2")->value, "Controller 5 (not connected)");
  EXPECT_EQ(row("Connected 1")->value, "Virtual Pad");
  // The open controllers are listed, not chosen: their rows are greyed.
  EXPECT_EQ(row("Connected 1")->enabled, 0);
  EXPECT_EQ(row("Connected 2")->enabled, 0);
  EXPECT_EQ(row("Connected 2")->has_delta, 0);
  EXPECT_EQ(row("No controllers connected"), nullptr);
  const char* const lefts[] = {"Controller 4 (not connected)",
                               "Controller 3 (not connected)",
                               "2: Virtual Pad",
                               "1: Virtual Pad",
                               "Automatic",
                               "Automatic"};
  for (const char* want : lefts) EXPECT_EQ(step("Player 2", SDL_SCANCODE_LEFT), want);
  EXPECT_EQ(c, -1);

  struct from_case {
    std::int32_t stored;
    int key;
    std::string shown, after;
    std::int32_t result;
  };
  const from_case cases[] = {
      {7, SDL_SCANCODE_RETURN, "Controller 8 (not connected)", "Controller 8 (not connected)", 7},
      {7, SDL_SCANCODE_RIGHT, "Controller 8 (not connected)", "Controller 8 (not connected)", 7},
      {-1, SDL_SCANCODE_RETURN, "Automatic", "1: Virtual Pad", 0},
      // Values settings.ini may hold: shown as they act; a step adds to the stored value, then
      // the result is kept within -1 .. 7.
      {-5, SDL_SCANCODE_RIGHT, "Automatic", "Automatic", -1},
      {-2, SDL_SCANCODE_RETURN, "Automatic", "Automatic", -1},
      {INT_MAX, SDL_SCANCODE_RIGHT, "Controller 2147483648 (not connected)",
       "Controller 8 (not connected)", 7},
      {INT_MAX, SDL_SCANCODE_LEFT, "Controller 2147483648 (not connected)",
       "Controller 8 (not connected)", 7},
      {INT_MIN, SDL_SCANCODE_LEFT, "Automatic", "Automatic", -1},
  };
  for (const from_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.stored) + " key " + std::to_string(k.key));
    c = k.stored;
    pass();
    EXPECT_EQ(row("Player 2")->value, k.shown);
    EXPECT_EQ(step("Player 2", k.key), k.after);
    EXPECT_EQ(c, k.result);
  }
}

// A controller without a name is shown as "Controller".
TEST_F(PlayerControllersPage, UnnamedControllerIsShownAsController) {
  begin(false);
  attach_pad();
  g_app.settings.controller[0] = 0;
  open(FE_SCREEN_PLAYER_CONTROLLERS);  // the controller arrives
  ASSERT_EQ(g_app.pad_count, 1);
  SDL_GameController* pad = g_app.pads[0];
  g_app.pads[0] = nullptr;  // SDL gives no name for it
  pass();
  g_app.pads[0] = pad;
  EXPECT_EQ(row("Player 1")->value, "1: Controller");
  EXPECT_EQ(row("Connected 1")->value, "Controller");
}

// Leaving a settings screen with Back writes settings.ini and returns to the screen below;
// About writes nothing and also leaves on Enter.
TEST_F(PlayerControllersPage, BackWritesTheSettingsAndLeaves) {
  begin(false);
  struct leave_case {
    int screen;
    int key;
    bool saves;
  };
  const leave_case cases[] = {
      {FE_SCREEN_PLAYER_CONTROLLERS, SDL_SCANCODE_ESCAPE, true},
      {FE_SCREEN_GADGETS, SDL_SCANCODE_ESCAPE, true},
      {FE_SCREEN_GADGET_EDIT, SDL_SCANCODE_BACKSPACE, true},
      {FE_SCREEN_ABOUT, SDL_SCANCODE_ESCAPE, false},
      {FE_SCREEN_ABOUT, SDL_SCANCODE_RETURN, false},
  };
  for (const leave_case& c : cases) {
    SCOPED_TRACE(c.screen);
    std::remove(g_app.settings_path);
    g_app.gadget_edit = 0;
    open(c.screen);
    ASSERT_EQ(top(), c.screen);
    pass({c.key});
    EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
    EXPECT_EQ(exists(g_app.settings_path), c.saves);
  }
}

TEST_F(GadgetsPage, RowsAndOnOff) {
  begin(false);
  g_app.settings.gadgets[2].enabled = 1;
  open(FE_SCREEN_GADGETS);
  EXPECT_TRUE(drew_text("Gadgets"));
  EXPECT_TRUE(drew_text("Enter: position and size"));
  const page_row want[] = {
      {"FPS", "Off", "", 1, 1},
      {"Frame Time", "Off", "", 1, 1},
      {"Input Display", "On  -  Bottom right", "Shows the inputs sent to the board each frame.", 1,
       1},
      {"Score", "Off", "Read from the game's verified RAM layout.", 1, 1},
  };
  ASSERT_EQ(rows().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(want[i].label);
    EXPECT_EQ(rows()[i].label, want[i].label);
    EXPECT_EQ(rows()[i].value, want[i].value);
    EXPECT_EQ(rows()[i].help, want[i].help);
    EXPECT_EQ(rows()[i].has_delta, 1);
  }
  EXPECT_EQ(step("FPS", SDL_SCANCODE_RIGHT), "On  -  Top right");
  EXPECT_EQ(step("FPS", SDL_SCANCODE_LEFT), "Off");
  // Stored positions outside the table are named where they are drawn.
  g_app.settings.gadgets[1] = {1, 7, 1, 0, 0};
  g_app.settings.gadgets[3] = {1, -4, 1, 0, 0};
  pass();
  EXPECT_EQ(row("Frame Time")->value, "On  -  Top right");
  EXPECT_EQ(row("Score")->value, "On  -  Top left");

  press("Score", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_GADGET_EDIT);
  EXPECT_EQ(g_app.gadget_edit, 3);
  pass();
  EXPECT_TRUE(drew_text("Score"));
  const std::vector<std::string> labels_want = {"Enabled", "Position", "Size", "Offset X",
                                                "Offset Y"};
  EXPECT_EQ(labels(), labels_want);
  EXPECT_EQ(row("Offset X")->help, "Fine horizontal adjustment in UI pixels.");
  EXPECT_EQ(row("Offset Y")->help, "");
}

TEST_F(GadgetsPage, SettingsStepWrapAndStop) {
  begin(false);
  fe_gadget_config& c = g_app.settings.gadgets[0];
  g_app.gadget_edit = 0;
  open(FE_SCREEN_GADGET_EDIT);
  EXPECT_TRUE(drew_text("FPS"));
  struct step_case {
    const char* row;
    fe_gadget_config from;
    int key;
    const char* shown;
    const char* after;
    fe_gadget_config result;
  };
  const step_case cases[] = {
      {"Enabled", {0, 1, 1, 0, 0}, SDL_SCANCODE_RETURN, "Off", "On", {1, 1, 1, 0, 0}},
      {"Enabled", {1, 1, 1, 0, 0}, SDL_SCANCODE_LEFT, "On", "Off", {0, 1, 1, 0, 0}},
      {"Enabled", {5, 1, 1, 0, 0}, SDL_SCANCODE_RIGHT, "On", "Off", {0, 1, 1, 0, 0}},
      {"Position",
       {1, 0, 1, 0, 0},
       SDL_SCANCODE_LEFT,
       "Top left",
       "Bottom centre",
       {1, 5, 1, 0, 0}},
      {"Position",
       {1, 5, 1, 0, 0},
       SDL_SCANCODE_RETURN,
       "Bottom centre",
       "Top left",
       {1, 0, 1, 0, 0}},
      {"Position",
       {1, 7, 1, 0, 0},
       SDL_SCANCODE_RIGHT,
       "Top right",
       "Bottom left",
       {1, 2, 1, 0, 0}},
      // A negative position steps from its stored value: (-4 + 1) modulo 6, made non-negative.
      {"Position",
       {1, -4, 1, 0, 0},
       SDL_SCANCODE_RIGHT,
       "Top left",
       "Bottom right",
       {1, 3, 1, 0, 0}},
      {"Position",
       {1, -6, 1, 0, 0},
       SDL_SCANCODE_LEFT,
       "Top left",
       "Bottom centre",
       {1, 5, 1, 0, 0}},
      {"Position",
       {1, INT_MIN, 1, 0, 0},
       SDL_SCANCODE_LEFT,
       "Top left",
       "Bottom right",
       {1, 3, 1, 0, 0}},
      {"Size", {1, 1, 2, 0, 0}, SDL_SCANCODE_RIGHT, "Large", "Small", {1, 1, 0, 0, 0}},
      {"Size", {1, 1, 0, 0, 0}, SDL_SCANCODE_LEFT, "Small", "Large", {1, 1, 2, 0, 0}},
      {"Size", {1, 1, 4, 0, 0}, SDL_SCANCODE_RIGHT, "Large", "Small", {1, 1, 0, 0, 0}},
      {"Size", {1, 1, -1, 0, 0}, SDL_SCANCODE_LEFT, "Large", "Medium", {1, 1, 1, 0, 0}},
      {"Offset X", {1, 1, 1, 0, 0}, SDL_SCANCODE_RIGHT, "+0", "+8", {1, 1, 1, 8, 0}},
      {"Offset X", {1, 1, 1, 0, 0}, SDL_SCANCODE_RETURN, "+0", "+8", {1, 1, 1, 8, 0}},
      {"Offset X", {1, 1, 1, 396, 0}, SDL_SCANCODE_RIGHT, "+396", "+400", {1, 1, 1, 400, 0}},
      {"Offset X", {1, 1, 1, -400, 0}, SDL_SCANCODE_LEFT, "-400", "-400", {1, 1, 1, -400, 0}},
      {"Offset X",
       {1, 1, 1, INT_MAX, 0},
       SDL_SCANCODE_RIGHT,
       "+2147483647",
       "+400",
       {1, 1, 1, 400, 0}},
      {"Offset X",
       {1, 1, 1, INT_MIN, 0},
       SDL_SCANCODE_LEFT,
       "-2147483648",
       "-400",
       {1, 1, 1, -400, 0}},
      {"Offset Y", {1, 1, 1, 0, 300}, SDL_SCANCODE_RIGHT, "+300", "+300", {1, 1, 1, 0, 300}},
      {"Offset Y", {1, 1, 1, 0, -296}, SDL_SCANCODE_LEFT, "-296", "-300", {1, 1, 1, 0, -300}},
      {"Offset Y", {1, 1, 1, 0, 1000}, SDL_SCANCODE_LEFT, "+1000", "+300", {1, 1, 1, 0, 300}},
  };
  for (const step_case& k : cases) {
    SCOPED_TRACE(std::string(k.row) + " from " + k.shown);
    c = k.from;
    pass();
    EXPECT_EQ(row(k.row)->value, k.shown);
    EXPECT_EQ(step(k.row, k.key), k.after);
    EXPECT_EQ(c.enabled, k.result.enabled);
    EXPECT_EQ(c.position, k.result.position);
    EXPECT_EQ(c.size, k.result.size);
    EXPECT_EQ(c.offset_x, k.result.offset_x);
    EXPECT_EQ(c.offset_y, k.result.offset_y);
  }
}

// An adapter with more readouts than there are configurations lists only those that have one.
TEST_F(GadgetsPage, OnlyEightAdapterReadoutsHaveAConfiguration) {
  static const adapter_gadget many[] = {
      {"g1", "One", nullptr},   {"g2", "Two", nullptr},   {"g3", "Three", nullptr},
      {"g4", "Four", nullptr},  {"g5", "Five", nullptr},  {"g6", "Six", nullptr},
      {"g7", "Seven", nullptr}, {"g8", "Eight", nullptr}, {"g9", "Nine", nullptr},
      {"g10", "Ten", nullptr},
  };
  static adapter desc = fake_adapter;
  desc.gadgets = many;
  desc.gadget_count = 10;
  begin_on(&desc, path("fakegame.zip"), false);
  open(FE_SCREEN_GADGETS);
  ASSERT_EQ(rows().size(), static_cast<std::size_t>(FE_GADGET_COUNT));
  EXPECT_EQ(rows().back().label, "Eight");
  press("Eight", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.gadget_edit, FE_GADGET_COUNT - 1);
  pass({SDL_SCANCODE_ESCAPE});
  ASSERT_TRUE(exists(g_app.settings_path));
  fe_ini ini{};
  ASSERT_TRUE(fe_ini_load(&ini, g_app.settings_path));
  EXPECT_NE(fe_ini_get(&ini, "gadgets", "g8"), nullptr);
  EXPECT_EQ(fe_ini_get(&ini, "gadgets", "g9"), nullptr);
  fe_ini_free(&ini);
}

TEST_F(AboutPage, ListsTheAboutTextThenTheDetails) {
  // Four parts: a line, an empty one, one longer than a line may be (cut to 255 bytes at a
  // character's start) and one wider than the window (broken at its spaces).
  std::string dots, words;
  for (int i = 0; i < 130; ++i) dots += "\xC2\xB7";
  for (int i = 0; i < 60; ++i) words += "word ";
  static std::string about;
  about = "First line\n\n" + dots + "\n" + words;
  static adapter desc = fake_adapter;
  desc.about = about.c_str();
  begin_on(&desc, path("fakegame.zip"), false);
  open(FE_SCREEN_ABOUT);
  EXPECT_TRUE(rows().empty());
  std::vector<ui_trace_entry> texts;
  bool after_title = false;
  for (const ui_trace_entry& e : entries()) {
    if (e.kind != ui_trace_entry::TEXT) continue;
    if (after_title) texts.push_back(e);
    after_title = after_title || std::string(e.text) == "About";
  }
  // U is 100 in the fixture's window: the about text from y 160 in steps of 30, size 21.
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(std::string(texts[0].text), "First line");
  EXPECT_EQ(std::string(texts[1].text), "");
  EXPECT_EQ(std::string(texts[2].text), dots.substr(0, 254));
  std::string joined;
  std::size_t i = 3;
  for (; i < texts.size() && std::string(texts[i].text).rfind("Data folder: ", 0) != 0; ++i) {
    EXPECT_LE(ui_text_width(texts[i].text, 21), 1280 - 80) << texts[i].text;
    std::string t = texts[i].text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    joined += t + " ";
  }
  EXPECT_GT(i, 4u);  // more than one line
  EXPECT_EQ(joined, words.substr(0, 255));
  for (std::size_t k = 0; k < i; ++k) {
    EXPECT_EQ(texts[k].y, 160 + 30 * static_cast<int>(k));
    EXPECT_EQ(texts[k].size, 21);
    EXPECT_EQ(texts[k].colour, 0xffdcd2ceu);
  }
  int y_end = 160 + 30 * static_cast<int>(i);

  SDL_version v;
  SDL_GetVersion(&v);
  char sdl[64];
  std::snprintf(sdl, sizeof sdl, "SDL %d.%d.%d   Renderer: software", v.major, v.minor, v.patch);
  struct line {
    std::string text;
    int y, size;
  };
  const line want[] = {
      {"Data folder: " + std::string(g_app.data_dir), y_end + 16, 18},
      {sdl, y_end + 44, 18},
      {"Profile: none (adapter defaults)", y_end + 72, 18},
      {g_app.feature_summary, y_end + 100, 16},
  };
  ASSERT_GE(texts.size(), i + std::size(want));
  for (const line& w : want) {
    SCOPED_TRACE(w.text);
    const ui_trace_entry& e = texts[i++];
    EXPECT_EQ(e.text, w.text);
    EXPECT_EQ(e.x, 40);
    EXPECT_EQ(e.y, w.y);
    EXPECT_EQ(e.size, w.size);
    EXPECT_EQ(e.colour, 0xffa0928cu);
    EXPECT_EQ(e.align, UI_ALIGN_LEFT);
  }
  EXPECT_NE(std::string(g_app.feature_summary), "");
}

// The gadgets are drawn over the running game and not while a menu is open; F10 flips the FPS one.
TEST_F(GadgetsPage, DrawnOverTheGameOnly) {
  begin(true);
  g_app.settings.gadgets[1].enabled = 1;
  auto shows = [&](const char* ending) {
    for (const ui_trace_entry& e : entries()) {
      std::string t = e.text;
      if (e.kind == ui_trace_entry::TEXT && t.size() > 4 && t.ends_with(ending)) return true;
    }
    return false;
  };
  pass();
  EXPECT_TRUE(shows(" ms"));
  EXPECT_FALSE(shows(" fps"));
  pass({SDL_SCANCODE_F10});
  EXPECT_TRUE(shows(" fps"));
  pass({SDL_SCANCODE_ESCAPE});
  ASSERT_EQ(top(), FE_SCREEN_PAUSED);
  EXPECT_FALSE(shows(" fps"));
  EXPECT_FALSE(shows(" ms"));
}
