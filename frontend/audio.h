// Audio output: one SDL device in queue mode fed through an SDL audio stream that converts the
// game's 16-bit stereo to whatever the device accepted.
#pragma once

#include <SDL.h>

#include <cstdint>

// Keeping the device queue at the latency target: the game's sound is resampled by the pacing's
// known ratio (the base), nudged slowly by the queue's level.
struct fe_audio_rate {
  double base;   // output frames per frame of the game's sound at the pacing's rate
  double level;  // queued bytes over the target, averaged over about half a second (1: on target)
  double nudge;  // from the level alone: within FE_AUDIO_MAX_NUDGE of 0, moving slowly
};

// Position of the resampler between calls: the next output frame lies `position` input frames
// after the first frame of the next call (-1 < position <= 0: between the last frame of this call,
// kept in `last`, and the first of the next).
struct fe_audio_stretch_state {
  double position;
  std::int16_t last[2];
};

struct fe_audio_state {
  SDL_AudioDeviceID device;  // 0 when no device is open
  SDL_AudioStream* stream;
  SDL_AudioSpec obtained;
  std::int32_t drops;
  std::int32_t underruns;
  fe_audio_rate rate;
  fe_audio_stretch_state stretch;
  std::uint32_t queued_after;        // bytes queued when the last frame's sound had gone in
  std::uint64_t queued_at;           // performance counter then (set with it, also by priming)
  std::int32_t events_logged;        // underruns and drops described in the log so far
  double ratio;                      // output frames per frame of the game's sound, last frame
  std::int16_t scratch[4096 * 2];    // volume-scaled copy of one frame's sound
  std::int16_t stretched[4448 * 2];  // the same resampled: room for 4096 frames stretched by 8.5%
  std::uint8_t chunk[16384];         // output taken from the stream, one queue call at a time
};

// Device buffer in sample frames for a latency target in milliseconds.
int fe_audio_buffer_frames(int latency_ms);

// Volume gain in 1/256 steps: 0 when muted, else volume x 256 / 100.
int fe_audio_gain(int volume, int mute);

// Scales `count` samples by the gain into `out` ((s x gain) >> 8, arithmetic).
void fe_audio_scale(const std::int16_t* in, std::int16_t* out, int count, int gain);

// The most bytes that may be queued at the device before a chunk is dropped, for a device taking
// `bytes_per_second`; -1 when nothing is ever dropped (a rate below 1000 bytes a second).
std::int64_t fe_audio_queue_limit(int latency_ms, std::int64_t bytes_per_second);

// The bytes the device queue holds at the latency target, in whole sample frames of
// `bytes_per_frame` bytes.
std::int64_t fe_audio_target_bytes(int latency_ms, std::int64_t bytes_per_second,
                                   int bytes_per_frame);

// The rate control's limits, as fractions of the base ratio: the nudge from the queue's level
// stays within FE_AUDIO_MAX_NUDGE and moves by at most FE_AUDIO_MAX_NUDGE_STEP from one frame to
// the next, so that the pitch never moves by more than a listener can hear (9 cents in all, 0.2
// cents at once). The base stays within FE_AUDIO_MAX_BASE_OFFSET of 1.
constexpr double FE_AUDIO_MAX_NUDGE = 0.005, FE_AUDIO_MAX_NUDGE_STEP = 0.0001;
constexpr double FE_AUDIO_MAX_BASE_OFFSET = 0.05;

struct fe_audio_rate;
struct fe_audio_stretch_state;

// Starts the rate control afresh at `base` (on target, no nudge).
void fe_audio_rate_reset(fe_audio_rate* rate, double base);
// Starts the nudge from nothing again and the level from the target, keeping the base (a flush, a
// pause, a resume: the queue was just set to its target).
void fe_audio_rate_restart(fe_audio_rate* rate);
// Before a frame's sound goes in: takes the bytes queued at the device now and when the last
// frame's sound had gone in (or the queue was primed), and gives the ratio to resample the sound
// by (output frames per input frame): the base, nudged by the queue's level.
double fe_audio_rate_update(fe_audio_rate* rate, double queued_bytes, double queued_after_bytes,
                            double target_bytes);

// The base ratio of the pacing that runs the game's frames: 1 when they run at the game's own
// rate, the game's rate over the display's refresh when each refresh runs one. Kept within
// FE_AUDIO_MAX_BASE_OFFSET of 1; a change keeps the nudge.
void fe_audio_set_base(double base);

// Resamples `frames` stereo frames by `ratio` (output frames per input frame) with linear
// interpolation, continuing where the previous call ended; at most `room` frames are written.
// Returns the frames written. A ratio of exactly 1 copies the input. Without `out` nothing is
// written (nor read: `in` may be absent) and the position moves on as if it had been.
int fe_audio_stretch(fe_audio_stretch_state* state, const std::int16_t* in, int frames,
                     double ratio, std::int16_t* out, int room);

// What the frame step does with one chunk of converted sound while the device holds `queued`
// (in the unit of `limit`), at frame `frame` since the start.
struct fe_audio_chunk_plan {
  bool prime;     // the queue ran dry: it is primed to the target first and its level taken as on
                  // target; the plan for the primed queue then decides the drop
  bool underrun;  // it ran dry after the first frames (while the queue first fills): an underrun
  bool drop;      // the queue is above `limit` (-1: none): the chunk is dropped, not queued
};
fe_audio_chunk_plan fe_audio_chunk_decide(std::int64_t queued, std::int64_t limit,
                                          std::uint64_t frame);

// Opens the device the settings name (the default one when it is unavailable) at the latency
// target, with a stream from the game's rate to the device's, primed and playing; none, logged,
// when no device opens. A device already open is closed first.
void fe_audio_open();
// Opens the output again for new settings (fe_audio_open): paused while a menu is open, since the
// menu keeps the game's sound paused.
void fe_audio_reopen();
// Empties the device queue and the stream, and primes the queue again from the target.
void fe_audio_flush();
// Plays the device again after a pause: the queue was set to its target when the pause began, and
// the rate control starts from it.
void fe_audio_resume();

// Queues silence until the device holds the latency target: the device never starts from an empty
// queue (open, flush, resume, underrun).
void fe_audio_prime();

// Scales one frame's sound (interleaved stereo), resamples it by the rate control's ratio and
// queues it through the stream, counting underruns and drops. Nothing happens while no device or
// stream is open.
void fe_audio_queue(const std::int16_t* samples, int frames);
