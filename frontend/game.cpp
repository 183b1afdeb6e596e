#include "frontend/game.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/rom.h"
#include "frontend/state.h"

namespace {

// Why no file can be made in `folder`: where the folder could not be made, the nearest one above
// it that exists says why.
void why_not_writable(const char* folder, char* why, std::size_t why_size) {
  char at[FE_PATH_SIZE];
  std::snprintf(at, sizeof at, "%s", folder);
  int error = fe_can_write_in(at) ? 0 : errno;
  while (error == ENOENT) {
    char parent[FE_PATH_SIZE];
    fe_path_parent(at, parent, sizeof parent);
    if (!parent[0] || std::strcmp(parent, at) == 0 || fe_can_write_in(parent)) break;
    error = errno;
    std::snprintf(at, sizeof at, "%s", parent);
  }
  std::snprintf(why, why_size, "cannot write %s: %s", at, std::strerror(error));
}

}  // namespace

void fe_game_start() {
  if (!g_app.rom_loaded) return;
  const adapter* d = g_app.desc;
  fe_movie_stop();
  if (d->set_dips) d->set_dips(g_app.settings.dsw);
  if (d->reset) d->reset();
  g_app.running = 1;
  g_app.paused = 0;
  g_app.total_frames = 0;
  fe_inputs_release();
  g_app.input_state.ignore_until_released = 1;
  fe_audio_flush();
  fe_rewind_reset();
  g_app.pacing_acc_ms = 0;
}

int fe_game_stop(int autosave, char* reason, std::size_t reason_size) {
  fe_nvram_save();
  char skipped[FE_PATH_SIZE + 96] = "";
  bool attempted = fe_autosave_promised(autosave, skipped, sizeof skipped);
  if (skipped[0]) fe_log("automatic save skipped: %s", skipped);
  // An automatic save that fails loses the player's progress: the exit status says so.
  bool saved = !attempted || fe_state_save_slot(0, reason, reason_size);
  if (!saved) g_app.exit_status = 1;
  fe_movie_stop();
  g_app.running = 0;
  fe_inputs_release();
  fe_audio_flush();
  return saved ? 1 : 0;
}

int fe_autosave_promised(int setting, char* why, std::size_t why_size) {
  if (why && why_size > 0) why[0] = '\0';
  if (!setting || !g_app.running) return 0;
  if (!g_app.feature_on[FE_FEATURE_SAVE_STATES]) {
    if (why) std::snprintf(why, why_size, "save states are off");
    return 0;
  }
  // Without the folder's lock the saves are not this instance's to write.
  if (g_app.data_folder_busy) {
    if (why) std::snprintf(why, why_size, "the data folder is not locked by this instance");
    return 0;
  }
  char path[FE_PATH_SIZE], folder[FE_PATH_SIZE];
  if (!fe_slot_path(0, path, sizeof path)) {
    if (why) std::snprintf(why, why_size, "path too long");
    return 0;
  }
  fe_path_parent(path, folder, sizeof folder);
  if (fe_can_write_in(folder)) return 1;
  if (why) why_not_writable(folder, why, why_size);
  return 0;
}
