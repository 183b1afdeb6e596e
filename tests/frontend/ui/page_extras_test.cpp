// The Extras page through the real loop: which rows are offered when, the rewind switch (which
// starts the history anew) and budget (which keeps it), the history readout, the On/Off switches,
// and recording, stopping and playing a movie.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/game.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class ExtrasPage : public PageTest {};

const std::vector<std::string> all_rows = {"Rewind",
                                           "Rewind Memory Limit",
                                           "Rewind History",
                                           "Autosave on Exit",
                                           "Autosave on Main Menu",
                                           "Pause When Unfocused",
                                           "Record Input Movie",
                                           "Play Latest Movie",
                                           "Take Screenshot",
                                           "Data Folder",
                                           "Reset All Settings"};

// A path as a row shows it: whole, or its beginning and end around "...".
testing::AssertionResult shows_path(const std::string& shown, const std::string& path) {
  if (shown == path) return testing::AssertionSuccess();
  std::size_t cut = shown.find("...");
  if (cut == std::string::npos || shown.size() >= path.size() + 3)
    return testing::AssertionFailure() << shown << " is not " << path;
  std::string head = shown.substr(0, cut), tail = shown.substr(cut + 3);
  if (path.rfind(head, 0) != 0 || path.size() < tail.size() ||
      path.substr(path.size() - tail.size()) != tail)
    return testing::AssertionFailure() << shown << " is not a shortening of " << path;
  return testing::AssertionSuccess();
}

}  // namespace

TEST_F(ExtrasPage, RowsFollowTheGameAndTheFeatures) {
  struct rows_case {
    bool game;
    int rewind_feature, movies_feature, rewind;
    const char* rewind_value;
    int rewind_enabled, limit_enabled, history_shown, record_enabled, screenshot_enabled;
  };
  const rows_case cases[] = {
      {true, 1, 1, 1, "On", 1, 1, 1, 1, 1},
      {true, 1, 1, 0, "Off", 1, 0, 0, 1, 1},
      {true, 0, 0, 1, "Unsupported", 0, 1, 1, 0, 1},
      {false, 1, 1, 1, "On", 1, 1, 0, 0, 0},
  };
  begin(true);
  for (const rows_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "game " << c.game << " rewind feature " << c.rewind_feature
                                    << " rewind " << c.rewind);
    if (!c.game) fe_game_stop(0);
    g_app.feature_on[FE_FEATURE_REWIND] = c.rewind_feature;
    g_app.feature_on[FE_FEATURE_INPUT_MOVIES] = c.movies_feature;
    g_app.settings.rewind = c.rewind;
    if (c.game)
      fe_rewind_reset();
    else
      fe_rewind_free();  // as after a start without a game
    open(FE_SCREEN_EXTRAS);
    EXPECT_TRUE(drew("Extras"));
    std::vector<std::string> want = all_rows;
    if (!c.history_shown) want.erase(want.begin() + 2);
    EXPECT_EQ(labels(), want);
    EXPECT_EQ(row("Rewind")->value, c.rewind_value);
    EXPECT_EQ(row("Rewind")->enabled, c.rewind_enabled);
    EXPECT_EQ(row("Rewind")->help, "Hold the Rewind hotkey (Backspace) to step back in time.");
    EXPECT_EQ(row("Rewind Memory Limit")->value, "64 MB");
    EXPECT_EQ(row("Rewind Memory Limit")->enabled, c.limit_enabled);
    EXPECT_EQ(row("Rewind Memory Limit")->help, "Older history is discarded beyond this budget.");
    if (c.history_shown) {
      EXPECT_EQ(row("Rewind History")->value, "0.0 s, 0.0 MB");
      EXPECT_EQ(row("Rewind History")->enabled, 0);
    }
    for (const char* r : {"Autosave on Exit", "Autosave on Main Menu", "Pause When Unfocused"}) {
      EXPECT_EQ(row(r)->value, "On") << r;
      EXPECT_EQ(row(r)->enabled, 1) << r;
      EXPECT_EQ(row(r)->help, "") << r;
    }
    EXPECT_EQ(row("Record Input Movie")->enabled, c.record_enabled);
    EXPECT_EQ(row("Record Input Movie")->help,
              "Records your inputs from the current moment; replays exactly.");
    EXPECT_EQ(row("Play Latest Movie")->enabled, 1);
    EXPECT_EQ(row("Play Latest Movie")->help,
              "Loads the movie's starting point and replays its inputs.");
    EXPECT_EQ(row("Take Screenshot")->enabled, c.screenshot_enabled);
    EXPECT_EQ(row("Take Screenshot")->help, g_app.screenshots_dir);
    EXPECT_TRUE(shows_path(row("Data Folder")->value, g_app.data_dir));
    EXPECT_EQ(row("Data Folder")->enabled, 0);
    EXPECT_EQ(row("Data Folder")->help,
              "Settings, save states, screenshots, movies and the log live here.");
    EXPECT_EQ(row("Reset All Settings")->help,
              "Restores every setting and mapping. Save states are kept.");
  }
}

// A change of the switch starts the history anew under the new setting; a step of the budget
// sets the history's budget at once and keeps what it holds.
TEST_F(ExtrasPage, RewindSwitchRestartsAndBudgetStepKeepsTheHistory) {
  begin(true);
  g_app.settings.rewind = 1;
  fe_rewind_reset();
  auto fill = [] {
    for (int f = 0; f < 4 * FE_REWIND_EVERY; ++f) fe_run_frame();
    ASSERT_GT(g_app.rewind_ring.count, 0);
  };
  fill();
  open(FE_SCREEN_EXTRAS);
  struct limit_case {
    int from, key, after;
  };
  const limit_case cases[] = {
      {64, SDL_SCANCODE_RIGHT, 80}, {512, SDL_SCANCODE_RIGHT, 512}, {16, SDL_SCANCODE_LEFT, 16},
      {30, SDL_SCANCODE_RIGHT, 46}, {64, SDL_SCANCODE_RETURN, 80},  {64, SDL_SCANCODE_LEFT, 48},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key);
    g_app.settings.rewind_mb = c.from;
    fe_rewind_reset();
    fill();
    pass();
    const int held = g_app.rewind_ring.count;
    const std::uint64_t bytes = g_app.rewind_ring.bytes;
    EXPECT_EQ(step("Rewind Memory Limit", c.key), std::to_string(c.after) + " MB");
    EXPECT_EQ(g_app.settings.rewind_mb, c.after);
    EXPECT_EQ(g_app.rewind_ring.budget, static_cast<std::uint64_t>(c.after) << 20);
    EXPECT_EQ(g_app.rewind_ring.count, held);
    EXPECT_EQ(g_app.rewind_ring.bytes, bytes);
  }

  EXPECT_EQ(step("Rewind", SDL_SCANCODE_LEFT), "Off");
  EXPECT_EQ(g_app.rewind_ring.entries, nullptr);
  EXPECT_EQ(row("Rewind History"), nullptr);
  EXPECT_EQ(step("Rewind", SDL_SCANCODE_RETURN), "On");
  ASSERT_NE(g_app.rewind_ring.entries, nullptr);
  EXPECT_EQ(g_app.rewind_ring.count, 0);
}

TEST_F(ExtrasPage, HistoryReadoutAndSwitches) {
  begin(true);
  g_app.settings.rewind = 1;
  fe_rewind_reset();
  g_app.desc_copy.refresh_hz = 59.18560606060606;
  open(FE_SCREEN_EXTRAS);
  g_app.rewind_ring.count = 600;  // only read by the page; the slots stay empty
  g_app.rewind_ring.bytes = 3 * 1048576 + 524288;
  pass();
  EXPECT_EQ(row("Rewind History")->value, "40.6 s, 3.5 MB");
  g_app.rewind_ring.count = 0;
  g_app.rewind_ring.bytes = 0;

  EXPECT_EQ(step("Autosave on Exit", SDL_SCANCODE_LEFT), "Off");
  EXPECT_EQ(g_app.settings.autosave_exit, 0);
  EXPECT_EQ(step("Autosave on Main Menu", SDL_SCANCODE_RIGHT), "Off");
  EXPECT_EQ(g_app.settings.autosave_menu, 0);
  EXPECT_EQ(step("Pause When Unfocused", SDL_SCANCODE_RETURN), "Off");
  EXPECT_EQ(g_app.settings.pause_on_focus_loss, 0);

  press("Reset All Settings", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_CONFIRM);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_RESET_SETTINGS);
  EXPECT_STREQ(g_app.confirm.question,
               "Reset all settings and controls to defaults? Save states are kept.");
}

// Record closes the menu; while recording the page offers Stop (with the status as its help) and
// greys Play; Play asks first while a game runs and plays at once without one.
TEST_F(ExtrasPage, RecordStopAndPlayThroughThePage) {
  begin(true);
  open(FE_SCREEN_EXTRAS);
  press("Record Input Movie", SDL_SCANCODE_RETURN);
  ASSERT_NE(g_app.movie.recording, nullptr);
  EXPECT_EQ(g_app.menu_open, 0);
  std::string status = g_app.status_line;
  ASSERT_EQ(status.rfind("REC movie-", 0), 0u) << status;
  EXPECT_EQ(std::string(g_app.toast.text), "Recording inputs to " + status.substr(4));
  for (int i = 0; i < 10; ++i) pass_after(17);

  open(FE_SCREEN_EXTRAS);
  EXPECT_EQ(row("Record Input Movie"), nullptr);
  ASSERT_NE(row("Stop Recording"), nullptr);
  EXPECT_EQ(row("Stop Recording")->help, status);
  EXPECT_EQ(row("Stop Recording")->value, "");
  EXPECT_EQ(row("Play Latest Movie")->enabled, 0);
  press("Stop Recording", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_STREQ(g_app.toast.text, "Recording saved");
  EXPECT_STREQ(g_app.status_line, "");
  pass();
  EXPECT_NE(row("Record Input Movie"), nullptr);

  press("Play Latest Movie", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_CONFIRM);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_PLAY_MOVIE);
  EXPECT_EQ(g_app.confirm.argument, 99);
  EXPECT_STREQ(g_app.confirm.question, "Play the latest movie? Unsaved progress will be lost.");
  pass({SDL_SCANCODE_LEFT, SDL_SCANCODE_RETURN});  // Yes
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_NE(g_app.movie.playback, nullptr);

  fe_game_stop(0);
  open(FE_SCREEN_EXTRAS);
  EXPECT_EQ(row("Record Input Movie")->enabled, 0);
  press("Play Latest Movie", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.menu_open, 0);
  EXPECT_EQ(g_app.running, 1);
  EXPECT_NE(g_app.movie.playback, nullptr);
  EXPECT_EQ(std::string(g_app.status_line), "PLAY " + status.substr(4));
}

TEST_F(ExtrasPage, AFailedRecordingStartStillResumesTheGame) {
  begin(true);
  // A file where the movies folder should be: the movie cannot be created.
  std::remove(g_app.movies_dir);
  write_text(g_app.movies_dir, "not a folder");
  open(FE_SCREEN_EXTRAS);
  press("Record Input Movie", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.movie.recording, nullptr);
  EXPECT_EQ(g_app.menu_open, 0);
  // The notice names the file; the log says why: the movies folder is no folder.
  const std::string file = g_app.movie.recording_path;
  EXPECT_EQ(file.rfind(std::string(g_app.movies_dir) + "/movie-", 0), 0u) << file;
  EXPECT_EQ(g_app.toast.text, "Cannot write " + file);
  EXPECT_TRUE(log_has(log(), "cannot write " + file + ": Not a directory"));
}

// A data folder too long for the room right of its label keeps its beginning and its end around
// "..." (never cutting a character in two); a short one is shown whole.
TEST_F(ExtrasPage, ALongDataFolderIsShortenedInTheMiddle) {
  begin(false);
  const std::string head = "/home/\xc3\xa9/", tail = "/\xc3\xa9/gorlund";
  struct folder_case {
    std::string path;
    bool whole;
  };
  const folder_case cases[] = {
      {head + tail, true},
      {head + std::string(300, 'x') + tail, false},
      {head + std::string(120, 'x') + "\xc3\xa9\xc3\xa9\xc3\xa9" + std::string(120, 'y') + tail,
       false},
      {head + std::string(150, '\xc3') + tail, false},  // stray lead bytes in the middle
  };
  open(FE_SCREEN_EXTRAS);
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.path.size());
    std::snprintf(g_app.data_dir, sizeof g_app.data_dir, "%s", c.path.c_str());
    pass();
    const std::string shown = row("Data Folder")->value;
    EXPECT_TRUE(shows_path(shown, c.path));
    EXPECT_EQ(shown == c.path, c.whole) << shown;
    EXPECT_EQ(shown.rfind(head, 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail) << shown;
    // The value ends 16U before the list's right edge and must start right of the label.
    const ui_layout& l = g_app.layout;
    int label_end = l.x + ui_pct(8) + ui_text_width("Data Folder", ui_pct(24));
    int value_start = l.x + l.width - ui_pct(16) - ui_text_width(shown.c_str(), ui_pct(22));
    EXPECT_GT(value_start, label_end);
  }
}
