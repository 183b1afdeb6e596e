#include "frontend/audio.h"

#include <cmath>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

constexpr int SCRATCH_FRAMES = sizeof(fe_audio_state::scratch) / sizeof(std::int16_t) / 2;
constexpr int STRETCHED_FRAMES = sizeof(fe_audio_state::stretched) / sizeof(std::int16_t) / 2;
static_assert(STRETCHED_FRAMES >=
                  SCRATCH_FRAMES * (1 + FE_AUDIO_MAX_BASE_OFFSET) * (1 + FE_AUDIO_MAX_NUDGE) + 1,
              "a frame's sound stretched as far as the rate control goes fits");

// The rate control. The device takes its sound in whole chunks of up to 4,096 frames, so the
// queue's level drops by a chunk at once and climbs again frame by frame: a single reading, lowest
// right after a take, says little. Each frame's reading is the mean of the level when the last
// frame's sound had gone in and the level now, which is the level between the two frames whatever
// moment the device took its chunk, and the readings are averaged over about half a second. The
// nudge gives 0.02% for every 1% of the target too much or too little, up to FE_AUDIO_MAX_NUDGE:
// enough to carry a display whose refresh is a little off the whole number SDL reports, or a
// device clock a little off its rate, and to bring the level back within seconds after a stall.
constexpr double LEVEL_SMOOTHING = 1.0 / 30;
constexpr double NUDGE_GAIN = 0.02;

// Frames after a start during which an empty device queue is not an underrun (the queue fills).
constexpr std::uint64_t UNDERRUN_GRACE_FRAMES = 120;

// Underruns and drops described in the log, each with what led to it; later ones are only counted.
constexpr int LOGGED_EVENTS = 10;

double ms_between(std::uint64_t from, std::uint64_t to) {
  return static_cast<double>(to - from) * 1000.0 /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

// Whether the next underrun or drop is still described in the log; says so once when not.
bool log_event() {
  fe_audio_state& a = g_app.audio_out;
  if (a.events_logged > LOGGED_EVENTS) return false;
  if (++a.events_logged <= LOGGED_EVENTS) return true;
  fe_log("audio: further underruns and drops are counted, not described");
  return false;
}

std::int64_t device_bytes_per_second(const SDL_AudioSpec& device) {
  return static_cast<std::int64_t>(device.channels) * device.freq *
         (SDL_AUDIO_BITSIZE(device.format) / 8);
}

int device_bytes_per_frame(const SDL_AudioSpec& device) {
  return device.channels * (SDL_AUDIO_BITSIZE(device.format) / 8);
}

double clamp(double v, double limit) { return v < -limit ? -limit : v > limit ? limit : v; }

bool open_device(const char* name, SDL_AudioSpec* desired) {
  fe_audio_state& a = g_app.audio_out;
  a.device =
      SDL_OpenAudioDevice(name, 0, desired, &a.obtained,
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

std::int64_t fe_audio_target_bytes(int latency_ms, std::int64_t bytes_per_second,
                                   int bytes_per_frame) {
  if (bytes_per_frame <= 0) return 0;
  std::int64_t bytes = static_cast<std::int64_t>(latency_ms) * bytes_per_second / 1000;
  return bytes - bytes % bytes_per_frame;
}

void fe_audio_rate_reset(fe_audio_rate* r, double base) {
  r->base = base;
  fe_audio_rate_restart(r);
}

void fe_audio_rate_restart(fe_audio_rate* r) {
  r->level = 1;
  r->nudge = 0;
}

double fe_audio_rate_update(fe_audio_rate* r, double queued_bytes, double queued_after_bytes,
                            double target_bytes) {
  if (target_bytes <= 0) return r->base;
  r->level += ((queued_bytes + queued_after_bytes) / 2 / target_bytes - r->level) * LEVEL_SMOOTHING;
  double wanted = clamp(-NUDGE_GAIN * (r->level - 1), FE_AUDIO_MAX_NUDGE);
  // The step is a fraction of the ratio as it stands.
  r->nudge += clamp(wanted - r->nudge, FE_AUDIO_MAX_NUDGE_STEP * (1 + r->nudge));
  return r->base * (1 + r->nudge);
}

fe_audio_chunk_plan fe_audio_chunk_decide(std::int64_t queued, std::int64_t limit,
                                          std::uint64_t frame) {
  fe_audio_chunk_plan plan;
  plan.prime = queued == 0;
  plan.underrun = plan.prime && frame > UNDERRUN_GRACE_FRAMES;
  plan.drop = limit >= 0 && queued > limit;
  return plan;
}

void fe_audio_set_base(double base) {
  g_app.audio_out.rate.base = 1 + clamp(base - 1, FE_AUDIO_MAX_BASE_OFFSET);
}

void fe_audio_resume() {
  fe_audio_state& a = g_app.audio_out;
  if (!a.device) return;
  fe_audio_rate_restart(&a.rate);
  SDL_PauseAudioDevice(a.device, 0);
}

int fe_audio_stretch(fe_audio_stretch_state* s, const std::int16_t* in, int frames, double ratio,
                     std::int16_t* out, int room) {
  if (frames <= 0 || room <= 0) return 0;
  double step = 1 / ratio;
  double first = s->position;
  // Output frame k lies at first + k x step; every one up to the last input frame is written.
  auto at = [first, step](int k) { return first + k * step; };
  int count =
      first <= frames - 1 ? static_cast<int>(std::floor((frames - 1 - first) / step)) + 1 : 0;
  // The quotient is rounded: the count follows the positions as they are computed, so that no
  // frame is read beyond the last and the next call starts less than a frame behind its first.
  while (count > 0 && at(count - 1) > frames - 1) --count;
  while (at(count) <= frames - 1) ++count;
  int written = count < room ? count : room;
  for (int k = 0; k < written && out; ++k) {
    double position = at(k);
    int i = static_cast<int>(std::floor(position));
    double frac = position - i;
    const std::int16_t* a = i < 0 ? s->last : in + 2 * i;
    for (int c = 0; c < 2; ++c) {
      double v = frac > 0 ? a[c] + (in[2 * (i + 1) + c] - a[c]) * frac : a[c];
      out[2 * k + c] = static_cast<std::int16_t>(std::lround(v));
    }
  }
  // The next output frame, counted from the first frame of the next call: behind it (down to -1,
  // between this call's last frame and that one) or, when the step is longer than a frame, a little
  // after it. Out of room, the next call starts afresh.
  s->position = written == count ? at(count) - frames : 0;
  if (in) {
    s->last[0] = in[2 * (frames - 1)];
    s->last[1] = in[2 * (frames - 1) + 1];
  }
  return written;
}

void fe_audio_prime() {
  fe_audio_state& a = g_app.audio_out;
  if (!a.device) return;
  std::int64_t target =
      fe_audio_target_bytes(g_app.settings.latency_ms, device_bytes_per_second(a.obtained),
                            device_bytes_per_frame(a.obtained));
  std::uint8_t silence[4096];
  SDL_memset(silence, a.obtained.silence, sizeof silence);
  for (std::int64_t queued = SDL_GetQueuedAudioSize(a.device); queued < target;) {
    std::int64_t step = target - queued < static_cast<std::int64_t>(sizeof silence)
                            ? target - queued
                            : sizeof silence;
    if (SDL_QueueAudio(a.device, silence, static_cast<Uint32>(step)) != 0) break;
    queued += step;
  }
  a.queued_after = SDL_GetQueuedAudioSize(a.device);
  a.queued_at = SDL_GetPerformanceCounter();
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
  a.stream = SDL_NewAudioStream(AUDIO_S16LSB, 2, rate, a.obtained.format, a.obtained.channels,
                                a.obtained.freq);
  fe_log("audio: %d Hz, %d ch, buffer %d samples, target latency %d ms", a.obtained.freq,
         a.obtained.channels, a.obtained.samples, g_app.settings.latency_ms);
  // Another device may run on another clock: the nudge starts afresh; the pacing's base stays
  // (until the main loop first sets it, the game's frames run at the game's own rate).
  if (a.rate.base <= 0)
    fe_audio_rate_reset(&a.rate, 1);
  else
    fe_audio_rate_restart(&a.rate);
  a.stretch = fe_audio_stretch_state{};
  fe_audio_prime();
  SDL_PauseAudioDevice(a.device, 0);
}

void fe_audio_reopen() {
  fe_audio_open();
  if (g_app.menu_open && g_app.audio_out.device) SDL_PauseAudioDevice(g_app.audio_out.device, 1);
}

void fe_audio_flush() {
  fe_audio_state& a = g_app.audio_out;
  if (a.device) SDL_ClearQueuedAudio(a.device);
  if (a.stream) SDL_AudioStreamClear(a.stream);
  // What plays next starts from the target again, at the pacing's base.
  fe_audio_rate_restart(&a.rate);
  a.stretch = fe_audio_stretch_state{};
  fe_audio_prime();
}

void fe_audio_queue(const std::int16_t* samples, int frames) {
  fe_audio_state& a = g_app.audio_out;
  if (frames <= 0 || !a.device || !a.stream) return;
  // The scratch buffer and the frame's own buffer bound what one frame can queue.
  int limit =
      g_app.desc->max_audio_frames < SCRATCH_FRAMES ? g_app.desc->max_audio_frames : SCRATCH_FRAMES;
  int n = frames < limit ? frames : limit;
  if (n <= 0) return;
  fe_audio_scale(samples, a.scratch, n * 2,
                 fe_audio_gain(g_app.settings.volume, g_app.settings.mute));

  std::int64_t bytes_per_second = device_bytes_per_second(a.obtained);
  std::int64_t queue_limit = fe_audio_queue_limit(g_app.settings.latency_ms, bytes_per_second);
  std::int64_t target = fe_audio_target_bytes(g_app.settings.latency_ms, bytes_per_second,
                                              device_bytes_per_frame(a.obtained));
  Uint32 before = SDL_GetQueuedAudioSize(a.device);
  std::uint64_t now = SDL_GetPerformanceCounter();
  double ms_per_byte = bytes_per_second > 0 ? 1000.0 / static_cast<double>(bytes_per_second) : 0;
  a.ratio = fe_audio_rate_update(&a.rate, before, a.queued_after, static_cast<double>(target));
  int stretched =
      fe_audio_stretch(&a.stretch, a.scratch, n, a.ratio, a.stretched, STRETCHED_FRAMES);
  SDL_AudioStreamPut(a.stream, a.stretched, stretched * 4);

  for (;;) {
    int got = SDL_AudioStreamGet(a.stream, a.chunk, sizeof a.chunk);
    if (got <= 0) break;
    Uint32 queued = SDL_GetQueuedAudioSize(a.device);
    fe_audio_chunk_plan plan = fe_audio_chunk_decide(queued, queue_limit, g_app.total_frames);
    if (plan.prime) {
      if (plan.underrun) {
        ++a.underruns;
        // A gap longer than what the queue held is this thread held up; a shorter one, a device
        // taking more than it was given.
        if (log_event())
          fe_log(
              "audio underrun at frame %llu: %.0f ms since the last frame's sound, which left "
              "%.0f ms queued",
              static_cast<unsigned long long>(g_app.total_frames), ms_between(a.queued_at, now),
              a.queued_after * ms_per_byte);
      }
      // The device ran dry: it starts from the target again rather than from nothing, and the
      // level that led here is not made up for. The nudge goes on from where it was: the clocks
      // did not change.
      fe_audio_prime();
      a.rate.level = 1;
      queued = SDL_GetQueuedAudioSize(a.device);
      plan.drop = fe_audio_chunk_decide(queued, queue_limit, g_app.total_frames).drop;
    }
    if (plan.drop) {
      ++a.drops;
      if (log_event())
        fe_log("audio drop at frame %llu: %.0f ms queued, above the limit of %.0f ms",
               static_cast<unsigned long long>(g_app.total_frames), queued * ms_per_byte,
               static_cast<double>(queue_limit) * ms_per_byte);
      continue;
    }
    SDL_QueueAudio(a.device, a.chunk, static_cast<Uint32>(got));
  }
  a.queued_after = SDL_GetQueuedAudioSize(a.device);
  a.queued_at = now;
}
