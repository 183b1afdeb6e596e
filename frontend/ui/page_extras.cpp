// The Extras page: the rewind history and its budget, the autosave and focus switches, input
// movies, a screenshot, the data folder and a full reset of the settings.
#include <cstdio>

#include "frontend/app.h"
#include "frontend/frame.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/screens.h"
#include "frontend/screenshot.h"
#include "frontend/settings.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

constexpr double BYTES_PER_MB = 1048576.0;

// A row draws its label 8U in at size 24U and its value right-aligned 16U before its right edge
// at size 22U; a value wider than the room between them would run over the label.
constexpr int LABEL_INSET = 8, LABEL_TEXT = 24, VALUE_INSET = 16, VALUE_TEXT = 22, LABEL_GAP = 24;

// A path as a row can show it right of its label: whole when it fits, else its beginning and its
// end around "...".
void fit_path(const char* label, const char* path, char* out, int size) {
  const ui_layout& l = g_app.layout;
  int room = l.width - ui_pct(LABEL_INSET) - ui_pct(VALUE_INSET) - ui_pct(LABEL_GAP) -
             ui_text_width(label, ui_pct(LABEL_TEXT));
  ui_fit_middle(path, ui_pct(VALUE_TEXT), room, out, size);
}

// An On/Off row that flips on accept or on either step.
void switch_row(const char* label, std::int32_t* value, const char* help) {
  if (ui_step_item(label, ui_on_off(*value), 1, help)) *value = !*value;
}

}  // namespace

void fe_menu_extras() {
  fe_settings& s = g_app.settings;
  const fe_rewind_ring& history = g_app.rewind_ring;
  const int rewind_feature = g_app.feature_on[FE_FEATURE_REWIND];
  ui_header("Extras", nullptr);

  if (ui_step_item("Rewind", rewind_feature ? ui_on_off(s.rewind) : "Unsupported", rewind_feature,
                   "Hold the Rewind hotkey (Backspace) to step back in time.")) {
    s.rewind = !s.rewind;
    fe_rewind_follow_setting();
  }

  char value[FE_PATH_SIZE];
  std::snprintf(value, sizeof value, "%d MB", s.rewind_mb);
  if (ui_setting_row(FE_SET_REWIND_MB, "Rewind Memory Limit", value, s.rewind != 0,
                     "Older history is discarded beyond this budget."))
    fe_rewind_budget_update();

  if (history.entries) {
    double hz = g_app.desc->refresh_hz;
    double seconds = hz > 0 ? history.count * static_cast<double>(FE_REWIND_EVERY) / hz : 0.0;
    std::snprintf(value, sizeof value, "%.1f s, %.1f MB", seconds, history.bytes / BYTES_PER_MB);
    ui_item("Rewind History", value, 0, nullptr, nullptr);
  }

  switch_row("Autosave on Exit", &s.autosave_exit, nullptr);
  switch_row("Autosave on Main Menu", &s.autosave_menu, nullptr);
  switch_row("Pause When Unfocused", &s.pause_on_focus_loss, nullptr);

  const bool recording = g_app.movie.recording != nullptr;
  if (recording) {
    if (ui_item("Stop Recording", nullptr, 1, nullptr, g_app.status_line)) fe_movie_stop();
  } else if (ui_item("Record Input Movie", nullptr,
                     g_app.running && g_app.feature_on[FE_FEATURE_INPUT_MOVIES], nullptr,
                     "Records your inputs from the current moment; replays exactly.")) {
    // Whatever the outcome (its notice tells), the game resumes.
    fe_movie_record_start();
    fe_menu_close();
  }

  if (ui_item("Play Latest Movie", nullptr, g_app.rom_loaded && !recording, nullptr,
              "Loads the movie's starting point and replays its inputs.")) {
    if (g_app.running)
      fe_confirm(FE_CONFIRM_PLAY_MOVIE, FE_MOVIE_LATEST,
                 "Play the latest movie? Unsaved progress will be lost.");
    else if (fe_movie_play_latest())
      fe_menu_close();
  }

  if (ui_item("Take Screenshot", nullptr, g_app.running, nullptr, g_app.screenshots_dir))
    fe_screenshot_take();
  const char* const folder_label = "Data Folder";
  char folder[FE_PATH_SIZE + 4];
  fit_path(folder_label, g_app.data_dir, folder, sizeof folder);
  ui_item(folder_label, folder, 0, nullptr,
          "Settings, save states, screenshots, movies and the log live here.");
  if (ui_item("Reset All Settings", nullptr, 1, nullptr,
              "Restores every setting and mapping. Save states are kept."))
    fe_confirm(FE_CONFIRM_RESET_SETTINGS, 0,
               "Reset all settings and controls to defaults? Save states are kept.");
  ui_footer();
  ui_page_back(FE_SCREEN_EXTRAS);
}
