#include "frontend/game.h"

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/frame.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/rom.h"
#include "frontend/state.h"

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
  // An automatic save that fails loses the player's progress: the exit status says so (the
  // save's message is already in the log and on the error stream).
  bool saved = !(autosave && g_app.running && g_app.feature_on[FE_FEATURE_SAVE_STATES]) ||
               fe_state_save_slot(0, reason, reason_size);
  if (!saved) g_app.exit_status = 1;
  fe_movie_stop();
  g_app.running = 0;
  fe_inputs_release();
  fe_audio_flush();
  return saved ? 1 : 0;
}

int fe_autosave_promised(int setting) { return setting && !g_app.data_folder_busy; }
