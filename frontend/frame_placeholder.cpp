// Placeholder for one game frame and the rewind history until the real ones land: no input,
// no sound, no rewind; the EEPROM file is still saved every 120 frames.
#include <cstdio>

#include "frontend/app.h"
#include "frontend/rom.h"

void fe_run_frame() {
  const adapter* d = g_app.desc;
  if (d->set_inputs) d->set_inputs(0);
  char error[300] = "";
  std::int32_t frames = 0;
  int status = d->run_frame(g_app.audio_buffer, &frames, error, sizeof error);
  ++g_app.total_frames;
  ++g_app.fps_window_frames;
  if (status != 0) {
    g_app.running = 0;
    fe_message_box("The game stopped", "%s\n\nThe log has details:\n%s", error, g_app.log_path);
    return;
  }
  if (g_app.total_frames % 120 == 0) fe_nvram_save();
}

void fe_rewind_reset() {}
void fe_rewind_free() {}
