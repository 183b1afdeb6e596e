#include "frontend/audio.h"

#include <cmath>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

constexpr int scratch_frames = sizeof(fe_audio_state::scratch) / sizeof(std::int16_t) / 2;

// Frames after a start during which an empty device queue is not an underrun (the queue fills).
constexpr std::uint64_t underrun_grace_frames = 120;

bool open_device(const char* name, SDL_AudioSpec* desired) {
  fe_audio_state& a = g_app.audio_out;
  a.device = SDL_OpenAudioDevice(name, 0, desired, &a.obtained,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  return a.device != 0;
}

}  // namespace

int fe_audio_buffer_frames(int latency_ms) {
  if (latency_ms < 24) return 256;
  if (latency_ms < 44) return 512;
  if (latency_ms < 88) return 1024;
  if (latency_ms < 172) return 2048;
  return 4096;
}

int fe_audio_gain(int volume, int mute) { return mute ? 0 : volume * 256 / 100; }

void fe_audio_scale(const std::int16_t* in, std::int16_t* out, int count, int gain) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>((in[i] * gain) >> 8);
}

std::int64_t fe_audio_queue_limit(int latency_ms, std::int64_t bytes_per_second) {
  if (bytes_per_second < 1000) return -1;
  return (static_cast<std::int64_t>(latency_ms) * 2 + 40) * (bytes_per_second / 1000);
}

void fe_audio_open() {
  fe_audio_state& a = g_app.audio_out;
  if (a.device) SDL_CloseAudioDevice(a.device);
  a.device = 0;
  if (a.stream) SDL_FreeAudioStream(a.stream);
  a.stream = nullptr;

  SDL_AudioSpec desired;
  SDL_memset(&desired, 0, sizeof desired);
  desired.freq = 48000;
  desired.format = AUDIO_S16LSB;
  desired.channels = 2;
  desired.samples = static_cast<Uint16>(fe_audio_buffer_frames(g_app.settings.latency_ms));

  const char* name = g_app.settings.device[0] ? g_app.settings.device : nullptr;
  if (!open_device(name, &desired) && name) {
    fe_log("audio device '%s' unavailable (%s); using default", name, SDL_GetError());
    open_device(nullptr, &desired);
  }
  if (!a.device) {
    fe_log("audio disabled: %s", SDL_GetError());
    return;
  }
  int rate = static_cast<int>(std::lround(g_app.desc->sample_rate));
  a.stream = SDL_NewAudioStream(AUDIO_S16LSB, 2, rate, a.obtained.format, a.obtained.channels, a.obtained.freq);
  fe_log("audio: %d Hz, %d ch, buffer %d samples, target latency %d ms", a.obtained.freq, a.obtained.channels,
         a.obtained.samples, g_app.settings.latency_ms);
  SDL_PauseAudioDevice(a.device, 0);
}

void fe_audio_flush() {
  if (g_app.audio_out.device) SDL_ClearQueuedAudio(g_app.audio_out.device);
  if (g_app.audio_out.stream) SDL_AudioStreamClear(g_app.audio_out.stream);
}

void fe_audio_queue(const std::int16_t* samples, int frames) {
  fe_audio_state& a = g_app.audio_out;
  if (frames <= 0 || !a.device || !a.stream) return;
  // The scratch buffer and the frame's own buffer bound what one frame can queue.
  int limit = g_app.desc->max_audio_frames < scratch_frames ? g_app.desc->max_audio_frames : scratch_frames;
  int n = frames < limit ? frames : limit;
  if (n <= 0) return;
  fe_audio_scale(samples, a.scratch, n * 2, fe_audio_gain(g_app.settings.volume, g_app.settings.mute));
  SDL_AudioStreamPut(a.stream, a.scratch, n * 4);

  std::int64_t bytes_per_second =
      static_cast<std::int64_t>(a.obtained.channels) * a.obtained.freq * (SDL_AUDIO_BITSIZE(a.obtained.format) / 8);
  std::int64_t queue_limit = fe_audio_queue_limit(g_app.settings.latency_ms, bytes_per_second);
  for (;;) {
    int got = SDL_AudioStreamGet(a.stream, a.chunk, sizeof a.chunk);
    if (got <= 0) break;
    Uint32 queued = SDL_GetQueuedAudioSize(a.device);
    if (queued == 0 && g_app.total_frames > underrun_grace_frames) ++a.underruns;
    if (queue_limit >= 0 && queued > queue_limit) {
      ++a.drops;
      continue;
    }
    SDL_QueueAudio(a.device, a.chunk, static_cast<Uint32>(got));
  }
}
