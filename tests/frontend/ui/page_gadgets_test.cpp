// The Gadgets and Gadget settings screens through the real loop: their rows, the steps and
// limits of every row, stored values outside the tables, and the gadgets over the game.
#include <climits>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/ini.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class GadgetsPage : public PageTest {};

}  // namespace

TEST_F(GadgetsPage, RowsAndOnOff) {
  begin(false);
  // The third gadget is enabled before the screen opens, so its row shows On with its position
  // while the others show Off.
  g_app.settings.gadgets[2].enabled = 1;
  open(FE_SCREEN_GADGETS);
  EXPECT_TRUE(drew("Gadgets"));
  EXPECT_TRUE(drew("Enter: position and size"));
  const std::vector<page_row> want = {
      {"FPS", "Off", "", 1, 1},
      {"Frame Time", "Off", "", 1, 1},
      {"Input Display", "On  -  Bottom right", "Shows the inputs sent to the board each frame.", 1,
       1},
      {"Score", "Off", "Read from the game's verified RAM layout.", 1, 1},
  };
  EXPECT_EQ(rows(), want);
  EXPECT_EQ(step("FPS", SDL_SCANCODE_RIGHT), "On  -  Top right");
  EXPECT_EQ(step("FPS", SDL_SCANCODE_LEFT), "Off");
  // Stored positions outside the table are named where they are drawn.
  g_app.settings.gadgets[1] = {1, 7, 1, 0, 0};
  g_app.settings.gadgets[3] = {1, -4, 1, 0, 0};
  pass();
  EXPECT_EQ(row("Frame Time")->value, "On  -  Top right");
  EXPECT_EQ(row("Score")->value, "On  -  Top left");

  // Enter on a row opens that gadget's settings, and gadget_edit takes the row's index, here 3.
  press("Score", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_GADGET_EDIT);
  EXPECT_EQ(g_app.gadget_edit, 3);
  pass();
  EXPECT_TRUE(drew("Score"));
  const std::vector<std::string> labels_want = {"Enabled", "Position", "Size", "Offset X",
                                                "Offset Y"};
  EXPECT_EQ(labels(), labels_want);
  EXPECT_EQ(row("Offset X")->help, "Fine horizontal adjustment in UI pixels.");
  EXPECT_EQ(row("Offset Y")->help, "");
}

TEST_F(GadgetsPage, SettingsStepWrapAndStop) {
  begin(false);
  // c refers to the stored configuration itself, so each case writes straight into what the screen
  // reads.
  fe_gadget_config& c = g_app.settings.gadgets[0];
  g_app.gadget_edit = 0;
  open(FE_SCREEN_GADGET_EDIT);
  EXPECT_TRUE(drew("FPS"));
  struct step_case {
    const char* row;
    fe_gadget_config from;
    int key;
    const char* shown;
    const char* after;
    fe_gadget_config result;
  };
  // Enabled reads any nonzero value as On, and one step gives 0. Position wraps over six places
  // and steps from its stored value. For 7 Right, (7 + 1) modulo 6 gives 2. For INT_MIN Left,
  // INT_MIN modulo 6 is -2, one step gives -3, and made non-negative that is 3. Size wraps over
  // three values, and a stored 4 or -1 reads as Large and steps from it. Offsets move by 8 and are
  // clamped to ±400 (X) and ±300 (Y), so a stored 1000 stepped Left becomes 300, not 992.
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
    // The pass redraws the screen so the row shows the value just stored.
    c = k.from;
    pass();
    EXPECT_EQ(row(k.row)->value, k.shown);
    // Enter is expected to step forward as Right does, both for Offset X and for Position.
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
  // Ten readouts, more than the configurations the settings can hold.
  static const adapter_gadget many[] = {
      {"g1", "One", nullptr},   {"g2", "Two", nullptr},   {"g3", "Three", nullptr},
      {"g4", "Four", nullptr},  {"g5", "Five", nullptr},  {"g6", "Six", nullptr},
      {"g7", "Seven", nullptr}, {"g8", "Eight", nullptr}, {"g9", "Nine", nullptr},
      {"g10", "Ten", nullptr},
  };
  // A static copy of the fake adapter, so it and `many` remain valid for as long as the started
  // program may use them.
  static adapter desc = fake_adapter;
  desc.gadgets = many;
  desc.gadget_count = 10;
  begin_on(&desc, path("fakegame.zip"), false);
  open(FE_SCREEN_GADGETS);
  // Only FE_GADGET_COUNT rows are listed, and the last is "Eight", so the ninth and tenth readouts
  // are dropped.
  ASSERT_EQ(rows().size(), static_cast<std::size_t>(FE_GADGET_COUNT));
  EXPECT_EQ(rows().back().label, "Eight");
  press("Eight", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.gadget_edit, FE_GADGET_COUNT - 1);
  // Escape leaves the settings screen, after which the settings file must exist, with an entry for
  // g8 under "gadgets" and none for g9.
  pass({SDL_SCANCODE_ESCAPE});
  ASSERT_TRUE(exists(g_app.settings_path));
  fe_ini ini{};
  ASSERT_TRUE(fe_ini_load(&ini, g_app.settings_path));
  EXPECT_NE(fe_ini_get(&ini, "gadgets", "g8"), nullptr);
  EXPECT_EQ(fe_ini_get(&ini, "gadgets", "g9"), nullptr);
  fe_ini_free(&ini);
}

// The gadgets are drawn over the running game and not while a menu is open; F10 flips the FPS one.
TEST_F(GadgetsPage, DrawnOverTheGameOnly) {
  begin(true);
  g_app.settings.gadgets[1].enabled = 1;
  // This checks the texts of the last pass. A text must be longer than 4 characters, so a bare "
  // fps" alone does not count, only a reading such as "60 fps".
  auto shows = [&](const char* ending) {
    for (const ui_trace_entry& e : entries()) {
      std::string t = e.text;
      if (e.kind == ui_trace_entry::TEXT && t.size() > 4 && t.ends_with(ending)) return true;
    }
    return false;
  };
  // Only Frame Time is enabled, so a millisecond reading shows and no frame-rate one does.
  pass();
  EXPECT_TRUE(shows(" ms"));
  EXPECT_FALSE(shows(" fps"));
  // F10 turns the FPS gadget on during play.
  pass({SDL_SCANCODE_F10});
  EXPECT_TRUE(shows(" fps"));
  // Escape opens Paused, and with the menu open neither gadget is drawn.
  pass({SDL_SCANCODE_ESCAPE});
  ASSERT_EQ(top(), FE_SCREEN_PAUSED);
  EXPECT_FALSE(shows(" fps"));
  EXPECT_FALSE(shows(" ms"));
}
