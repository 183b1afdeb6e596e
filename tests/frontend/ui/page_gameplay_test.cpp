// The Gameplay page through the real loop: the DIP switches and the restart they wait for.
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/game.h"
#include "tests/frontend/fake_adapter.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class GameplayPage : public PageTest {};

}  // namespace

// The page knows nothing of the game: a table with a three-way switch, a row without options
// and a row whose word does not exist shows only what it can show and cycle.
TEST_F(GameplayPage, SwitchesWrapAndUnmatchedBitsShowTheFirstOption) {
  static const adapter_dip dips[] = {
      {"two", "Two Way", 0, 0x01, 0x01, 2, {{"Off", 0x00}, {"On", 0x01}}},
      {"three", "Three Way", 0, 0x06, 0x02, 3, {{"Low", 0x00}, {"Mid", 0x02}, {"High", 0x04}}},
      {"none", "No Options", 0, 0x08, 0x00, 0, {}},
      {"far", "Far Bank", 9, 0x01, 0x00, 2, {{"A", 0x00}, {"B", 0x01}}},
      {"same",
       "Same Value Twice",
       1,
       0x0300,
       0x0100,
       3,
       {{"First", 0x0100}, {"Second", 0x0100}, {"Third", 0x0200}}},
  };
  begin(false);
  g_app.desc_copy.dips = dips;
  g_app.desc_copy.dip_count = static_cast<int>(std::size(dips));
  open(FE_SCREEN_GAMEPLAY);
  EXPECT_TRUE(drew("Cabinet DIP switches - applied when the game is next started or restarted"));

  struct dip_case {
    std::uint16_t word0, word1;
    const char* row;
    int key;
    const char* before;
    const char* after;
    std::uint16_t word0_after, word1_after;
  };
  const dip_case cases[] = {
      {0x0000, 0x0000, "Two Way", SDL_SCANCODE_RIGHT, "Off", "On", 0x0001, 0x0000},
      {0x0001, 0x0000, "Two Way", SDL_SCANCODE_RETURN, "On", "Off", 0x0000, 0x0000},
      {0xFFFE, 0x0000, "Two Way", SDL_SCANCODE_LEFT, "Off", "On", 0xFFFF, 0x0000},
      {0x0006, 0x0000, "Three Way", SDL_SCANCODE_RIGHT, "Low", "Mid", 0x0002, 0x0000},
      {0x0006, 0x0000, "Three Way", SDL_SCANCODE_LEFT, "Low", "High", 0x0004, 0x0000},
      {0x0004, 0x0000, "Three Way", SDL_SCANCODE_RIGHT, "High", "Low", 0x0000, 0x0000},
      {0x0000, 0x0100, "Same Value Twice", SDL_SCANCODE_RIGHT, "Second", "Third", 0x0000, 0x0200},
      {0x0000, 0x0200, "Same Value Twice", SDL_SCANCODE_LEFT, "Third", "Second", 0x0000, 0x0100},
  };
  for (const dip_case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " from " + c.before);
    g_app.settings.dsw[0] = c.word0;
    g_app.settings.dsw[1] = c.word1;
    pass();
    ASSERT_NE(row(c.row), nullptr);
    EXPECT_EQ(row(c.row)->value, c.before);
    EXPECT_EQ(step(c.row, c.key), c.after);
    EXPECT_EQ(g_app.settings.dsw[0], c.word0_after);
    EXPECT_EQ(g_app.settings.dsw[1], c.word1_after);
  }
  const std::vector<std::string> want = {"Two Way", "Three Way", "Same Value Twice",
                                         "Restore Defaults"};
  EXPECT_EQ(labels(), want);
  for (const page_row& r : rows()) {
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.help, "");
  }

  // Restore Defaults puts back the bits under every row's mask, the rest stays.
  g_app.settings.dsw[0] = 0xFFFF;
  g_app.settings.dsw[1] = 0xF0FF;
  press("Restore Defaults", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.settings.dsw[0], 0xFFF3);
  EXPECT_EQ(g_app.settings.dsw[1], 0xF1FF);
}

// While a game runs the switches wait for a restart, which the last row offers.
TEST_F(GameplayPage, RestartRowOnlyWhileAGameRuns) {
  begin(true);
  open(FE_SCREEN_GAMEPLAY);
  const std::vector<std::string> want = {"Sound Output", "Number of Players", "Restore Defaults",
                                         "Restart Now to Apply"};
  EXPECT_EQ(labels(), want);
  std::uint16_t running_dips = fake.dips;
  EXPECT_EQ(step("Sound Output", SDL_SCANCODE_RIGHT), "Mono");
  EXPECT_EQ(fake.dips, running_dips);
  press("Restart Now to Apply", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_CONFIRM);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_RESTART);
  EXPECT_STREQ(g_app.confirm.question,
               "Restart the game with the new switch settings? Unsaved progress will be lost.");

  fe_game_stop(0);
  open(FE_SCREEN_GAMEPLAY);
  EXPECT_EQ(labels().back(), "Restore Defaults");
}
