// Audio output: one SDL device in queue mode fed through an SDL audio stream that converts the
// game's 16-bit stereo to whatever the device accepted.
#pragma once

#include <cstdint>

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

// The rate control's limits, as fractions of the rate: the measured pace, which carries a steady
// difference between the device's clock and the game's, and the nudge from the queue's fill.
constexpr double FE_AUDIO_MAX_PACE = 0.08, FE_AUDIO_MAX_NUDGE = 0.005;

struct fe_audio_rate;
struct fe_audio_stretch_state;

// Starts the rate control afresh (on target, nothing measured).
void fe_audio_rate_reset(fe_audio_rate* rate);
// Before a frame's sound of `frames` frames goes in: takes the bytes queued at the device and the
// frames the device took since the last call (in frames of the game's rate), and gives the ratio
// to resample the sound by (output frames per input frame).
double fe_audio_rate_update(fe_audio_rate* rate, double queued_bytes, double target_bytes,
                            double taken_frames, double frames);

// Records frames that left the queue without the device playing them (a dropped chunk, positive)
// or went in without the game giving them (silence filled in, negative), in frames of the game's
// rate, so that the measured pace does not make up for them a second time.
void fe_audio_rate_shed(fe_audio_rate* rate, double frames);

// Resamples `frames` stereo frames by `ratio` (output frames per input frame) with linear
// interpolation, continuing where the previous call ended; at most `room` frames are written.
// Returns the frames written. A ratio of exactly 1 copies the input.
int fe_audio_stretch(fe_audio_stretch_state* state, const std::int16_t* in, int frames,
                     double ratio, std::int16_t* out, int room);

// Queues silence until the device holds the latency target: the device never starts from an empty
// queue (open, flush, resume, underrun).
void fe_audio_prime();

// Scales one frame's sound (interleaved stereo), resamples it by the rate control's ratio and
// queues it through the stream, counting underruns and drops. Nothing happens while no device or
// stream is open.
void fe_audio_queue(const std::int16_t* samples, int frames);
