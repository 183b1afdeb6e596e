// Placeholder for input movies until the real ones land: stopping closes whatever is open.
#include <cstdlib>

#include "frontend/app.h"

void fe_movie_stop() {
  fe_movie_state& m = g_app.movie;
  if (m.recording) {
    std::fclose(m.recording);
    m.recording = nullptr;
    fe_toast("Recording saved");
  }
  if (m.playback) {
    std::free(m.playback);
    m.playback = nullptr;
    fe_toast("Playback finished");
  }
  g_app.status_line[0] = '\0';
}
