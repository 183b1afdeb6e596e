// Placeholder for audio output until the real one lands: no device is opened.
#include "frontend/app.h"

void fe_audio_open() {}

void fe_audio_flush() {
  if (g_app.audio_out.device) SDL_ClearQueuedAudio(g_app.audio_out.device);
  if (g_app.audio_out.stream) SDL_AudioStreamClear(g_app.audio_out.stream);
}
