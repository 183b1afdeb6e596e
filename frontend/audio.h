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

// Scales one frame's sound (interleaved stereo) and queues it through the stream, counting
// underruns and drops. Nothing happens while no device or stream is open.
void fe_audio_queue(const std::int16_t* samples, int frames);
