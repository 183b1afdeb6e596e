#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "tests/frontend/play_fixture.h"

namespace {

using AudioTest = PlayTest;

bool log_starts(const std::string& log_path, const std::string& prefix) {
  for (const std::string& l : log_lines(log_path))
    if (l.rfind(prefix, 0) == 0) return true;
  return false;
}

}  // namespace

TEST(AudioRules, BufferSizeFromLatency) {
  struct row {
    int latency, frames;
  } rows[] = {{16, 256},  {23, 256},  {24, 512},   {43, 512},   {44, 1024}, {64, 1024},
              {87, 1024}, {88, 2048}, {171, 2048}, {172, 4096}, {250, 4096}};
  for (const row& r : rows) EXPECT_EQ(fe_audio_buffer_frames(r.latency), r.frames) << r.latency;
}

TEST(AudioRules, VolumeGainAndScaling) {
  EXPECT_EQ(fe_audio_gain(80, 0), 204);
  EXPECT_EQ(fe_audio_gain(100, 0), 256);
  EXPECT_EQ(fe_audio_gain(0, 0), 0);
  EXPECT_EQ(fe_audio_gain(100, 1), 0);
  const std::int16_t in[] = {1000, -1000, 32767, -32768, 1};
  std::int16_t out[5];
  fe_audio_scale(in, out, 5, 204);
  EXPECT_EQ(out[0], 796);
  EXPECT_EQ(out[1], -797);  // arithmetic shift rounds down
  EXPECT_EQ(out[4], 0);
  fe_audio_scale(in, out, 5, 256);
  EXPECT_EQ(std::vector<std::int16_t>(out, out + 5), std::vector<std::int16_t>(in, in + 5));
}

TEST(AudioRules, QueueLimit) {
  EXPECT_EQ(fe_audio_queue_limit(64, 192000), 32256);
  EXPECT_EQ(fe_audio_queue_limit(16, 192000), 13824);
  EXPECT_EQ(fe_audio_queue_limit(64, 176400), 29568);  // 44,100 Hz: 176 whole bytes a millisecond
  EXPECT_EQ(fe_audio_queue_limit(64, 999), -1);
}

TEST_F(AudioTest, OpensWithTheLatencyBufferAndLogs) {
  write_text(path("settings.ini"), "");
  ASSERT_TRUE(start());
  EXPECT_TRUE(log_has(log(), "audio: 48000 Hz, 2 ch, buffer 1024 samples, target latency 64 ms"));
  g_app.settings.latency_ms = 24;
  g_app.audio_out.drops = 3;
  fe_audio_open();
  EXPECT_EQ(g_app.audio_out.obtained.samples, 512);
  EXPECT_NE(g_app.audio_out.stream, nullptr);
  EXPECT_EQ(g_app.audio_out.drops, 3);  // reopening keeps the counters
  EXPECT_EQ(SDL_GetAudioDeviceStatus(g_app.audio_out.device), SDL_AUDIO_PLAYING);
}

TEST_F(AudioTest, UnknownDeviceFallsBackToTheDefault) {
  ASSERT_TRUE(start());
  std::snprintf(g_app.settings.device, sizeof g_app.settings.device, "%s", "No Such Device");
  fe_audio_open();
  EXPECT_NE(g_app.audio_out.device, 0u);
  EXPECT_TRUE(log_starts(log(), "audio device 'No Such Device' unavailable ("));
  EXPECT_TRUE(log_starts(log(), "audio: 48000 Hz"));
}

TEST_F(AudioTest, WithoutAudioTheGameRunsSilently) {
  ASSERT_TRUE(start());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  fe_audio_open();
  EXPECT_EQ(g_app.audio_out.device, 0u);
  EXPECT_EQ(g_app.audio_out.stream, nullptr);
  EXPECT_TRUE(log_starts(log(), "audio disabled: "));
  for (int i = 0; i < 3; ++i) fe_run_frame();
  EXPECT_EQ(g_app.total_frames, 3u);
}

TEST_F(AudioTest, UnderrunsCountOnlyAfterTheFirst120Frames) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  SDL_PauseAudioDevice(a.device, 1);
  std::vector<std::int16_t> samples(800 * 2, 100);
  SDL_ClearQueuedAudio(a.device);  // the device ran dry
  g_app.total_frames = 120;
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.underruns, 0);
  SDL_ClearQueuedAudio(a.device);
  g_app.total_frames = 121;
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.underruns, 1);
  fe_audio_queue(samples.data(), 800);  // the queue is not empty now
  EXPECT_EQ(a.underruns, 1);
  // The log describes the first ten underruns and drops, then says once that it stops.
  for (int i = 0; i < 12; ++i) {
    SDL_ClearQueuedAudio(a.device);
    fe_audio_queue(samples.data(), 800);
  }
  EXPECT_EQ(a.underruns, 13);
  int described = 0, stopped = 0;
  for (const std::string& l : log_lines(log())) {
    described += l.rfind("audio underrun at frame 121: ", 0) == 0 &&
                 l.find(" ms since the last frame's sound, which left ") != std::string::npos;
    stopped += l == "audio: further underruns and drops are counted, not described";
  }
  EXPECT_EQ(described, 10);
  EXPECT_EQ(stopped, 1);
}

// The device never starts from an empty queue: opening, flushing and running dry all fill it with
// silence to the latency target (64 ms of 48,000 Hz 16-bit stereo: 12,288 bytes) first.
TEST_F(AudioTest, TheQueueStartsAtTheLatencyTarget) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  SDL_PauseAudioDevice(a.device, 1);
  fe_audio_open();
  SDL_PauseAudioDevice(a.device, 1);
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device), 12288u);
  std::vector<std::int16_t> samples(800 * 2, 100);
  fe_audio_queue(samples.data(), 800);
  fe_audio_flush();
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device), 12288u);
  SDL_ClearQueuedAudio(a.device);
  fe_audio_queue(samples.data(), 800);
  EXPECT_GE(SDL_GetQueuedAudioSize(a.device), 12288u + 3000);
  EXPECT_EQ(fe_audio_target_bytes(64, 192000, 4), 12288);
  EXPECT_EQ(fe_audio_target_bytes(16, 176400, 4), 2820);  // 44,100 Hz: whole frames
}

TEST_F(AudioTest, ChunksAreDroppedBeyondTheLatencyTarget) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  g_app.settings.latency_ms = 16;  // at most 13,824 bytes may be waiting
  SDL_PauseAudioDevice(a.device, 1);
  fe_audio_flush();
  std::vector<std::int16_t> samples(800 * 2, 100);
  // A chunk goes in while at most the limit waits, and is dropped once more does.
  for (int i = 0; i < 8; ++i) {
    Uint32 before = SDL_GetQueuedAudioSize(a.device);
    int drops = a.drops;
    fe_audio_queue(samples.data(), 800);
    Uint32 after = SDL_GetQueuedAudioSize(a.device);
    if (before > 13824u) {
      EXPECT_EQ(a.drops, drops + 1) << i;
      EXPECT_EQ(after, before) << i;
    } else {
      EXPECT_EQ(a.drops, drops) << i;
      EXPECT_GT(after, before + 2700) << i;  // a frame's sound, resampled by at most 8.5%
    }
  }
  EXPECT_GE(a.drops, 2);
  EXPECT_TRUE(log_starts(log(), "audio drop at frame "));
  // Muted sound is still queued.
  fe_audio_flush();
  g_app.settings.mute = 1;
  Uint32 primed = SDL_GetQueuedAudioSize(a.device);
  fe_audio_queue(samples.data(), 800);
  EXPECT_GT(SDL_GetQueuedAudioSize(a.device), primed + 2700);
}

TEST(AudioRules, StretchCopiesAtOneAndResamplesLinearly) {
  fe_audio_stretch_state s{};
  std::vector<std::int16_t> in(200);
  for (int i = 0; i < 100; ++i) in[2 * i] = in[2 * i + 1] = static_cast<std::int16_t>(10 * i);
  std::vector<std::int16_t> out(400);
  EXPECT_EQ(fe_audio_stretch(&s, in.data(), 100, 1.0, out.data(), 200), 100);
  EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
  // Slower: more frames, every one on the line through the input, continuing across calls.
  fe_audio_stretch_state t{};
  int first = fe_audio_stretch(&t, in.data(), 100, 1.25, out.data(), 200);
  EXPECT_EQ(first, 124);  // positions 0, 0.8, ... 98.4 (99.2 is past the last frame)
  EXPECT_EQ(out[2 * 1], 8);
  EXPECT_EQ(out[2 * 123], 984);
  std::vector<std::int16_t> next(200);
  for (int i = 0; i < 100; ++i)
    next[2 * i] = next[2 * i + 1] = static_cast<std::int16_t>(1000 + 10 * i);
  EXPECT_EQ(fe_audio_stretch(&t, next.data(), 100, 1.25, out.data(), 200), 125);
  EXPECT_EQ(out[0], 992);  // between the last frame of the first call and the first of this one
  // Faster: fewer frames; and never more than the room.
  fe_audio_stretch_state u{};
  EXPECT_EQ(fe_audio_stretch(&u, in.data(), 100, 0.5, out.data(), 200), 50);
  EXPECT_EQ(out[2 * 10], 200);
  fe_audio_stretch_state v{};
  EXPECT_EQ(fe_audio_stretch(&v, in.data(), 100, 1.0, out.data(), 30), 30);
}

// The rate control keeps the queue at its target: the sound is resampled by the measured ratio of
// the device's pace to the game's, and nudged from the queue's fill.
TEST(AudioRules, RateControlFollowsThePaceAndTheFill) {
  fe_audio_rate r;
  fe_audio_rate_reset(&r);
  EXPECT_EQ(fe_audio_rate_update(&r, 1000, 1000, 0, 800), 1.0);  // nothing measured yet: as it is
  for (int i = 0; i < 2000; ++i)
    fe_audio_rate_update(&r, 3000, 1000, 800, 800);  // same pace, far too full
  EXPECT_DOUBLE_EQ(r.measured, 1.0);
  EXPECT_DOUBLE_EQ(r.nudge, -FE_AUDIO_MAX_NUDGE);
  fe_audio_rate_reset(&r);
  for (int i = 0; i < 2000; ++i)
    fe_audio_rate_update(&r, 1000, 1000, 784, 800);  // the device takes 2% less
  EXPECT_NEAR(r.measured, 0.98, 1e-4);
  EXPECT_NEAR(fe_audio_rate_update(&r, 1000, 1000, 784, 800), 0.98, 1e-4);
  fe_audio_rate_reset(&r);
  for (int i = 0; i < 2000; ++i)
    fe_audio_rate_update(&r, 0, 1000, 1600, 800);  // empty, the device twice as fast
  EXPECT_DOUBLE_EQ(r.measured, 1 + FE_AUDIO_MAX_PACE);
  EXPECT_DOUBLE_EQ(r.nudge, FE_AUDIO_MAX_NUDGE);
  EXPECT_EQ(fe_audio_rate_update(&r, 1000, 0, 800, 800), 1.0);  // no target: nothing to follow
}

// A model of the queue: the device takes 1,024 frames at its own rate, the game adds a frame's
// sound per frame at its pace. Whatever the two clocks, the queue settles at the target with no
// underrun and no drop (64 ms: target 3,072 frames, drops beyond 8,064), and after a stall of
// either side at 100 s (the device taking nothing for a while, or the game's frames held up and
// then run at once, as exact pacing catches up) it comes back to the target. A stall longer than
// the queue can take costs drops or an underrun in its own second, and nothing after: the silence
// filled in or the sound dropped then is not made up for a second time.
TEST(AudioRules, RateControlHoldsTheQueueAgainstDifferentClocks) {
  struct row {
    double game_fps;                  // frames run a second (59.19: exact pacing; 60: display sync)
    double device_hz;                 // frames the device plays a second
    double device_stall, game_stall;  // seconds
  };
  const row rows[] = {
      {59.1856, 48000, 0, 0},    {60, 48000, 0, 0},        {61, 48000, 0, 0},
      {59, 48000, 0, 0},         {59.1856, 47100, 0, 0},   {60, 47100, 0, 0},
      {59.1856, 48000, 0.08, 0}, {60, 47100, 0.08, 0},     {59.1856, 48000, 0, 0.03},
      {61, 48000, 0, 0.03},      {59.1856, 48000, 0.2, 0}, {60, 47100, 0.2, 0},
      {59.1856, 48000, 0, 0.1},  {60, 48000, 0, 0.1}};
  for (const row& r : rows) {
    fe_audio_rate rate;
    fe_audio_rate_reset(&rate);
    fe_audio_stretch_state s{};
    std::vector<std::int16_t> in(812 * 2), out(4672 * 2);
    double queued = 3072, queued_after = 3072, device_clock = 0;
    bool device_stalled = false;
    int events = 0, late_events = 0;
    double settled_min = 1e9, settled_max = 0;
    const int frames = static_cast<int>(300 * r.game_fps);
    for (int f = 0; f < frames; ++f) {
      double now = std::max(f / r.game_fps, f / r.game_fps < 100 ? 0 : 100 + r.game_stall);
      if (!device_stalled && device_clock >= 100) {
        device_clock += r.device_stall;
        device_stalled = true;
      }
      for (; device_clock <= now; device_clock += 1024 / r.device_hz)
        queued = queued > 1024 ? queued - 1024 : 0;
      double taken = queued_after - queued;
      // 3.168 samples a line, 256 lines: 811 frames of sound, 812 every 125th frame.
      int n = static_cast<int>(std::floor((f + 1) * 811.008) - std::floor(f * 811.008));
      double ratio = fe_audio_rate_update(&rate, queued * 4, 3072 * 4, taken, n);
      int got = fe_audio_stretch(&s, in.data(), n, ratio, out.data(), 4672);
      bool event = false;
      if (queued == 0) {  // an underrun: the device starts again from the target
        event = true;
        queued = 3072;
        fe_audio_rate_shed(&rate, -3072);
      }
      if (queued > 8064) {
        event = true;
        fe_audio_rate_shed(&rate, got);
      } else {
        queued += got;
      }
      queued_after = queued;
      events += event;
      late_events += event && now > 101 + r.game_stall;
      if (now > 150) {
        settled_min = std::min(settled_min, queued);
        settled_max = std::max(settled_max, queued);
      }
    }
    char name[96];
    std::snprintf(name, sizeof name, "%g fps, %g Hz, stalls %g s / %g s", r.game_fps, r.device_hz,
                  r.device_stall, r.game_stall);
    bool overflows = r.device_stall > 0.1 || r.game_stall > 0.05;
    EXPECT_EQ(events > 0, overflows) << name;
    EXPECT_EQ(late_events, 0) << name;
    EXPECT_GT(settled_min, 1024) << name;
    EXPECT_LT(settled_max, 3072 + 2 * 1024) << name;
  }
}

TEST_F(AudioTest, DiskDriverPlaysTheScaledSamples) {
  std::string out = path("audio.raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  ASSERT_TRUE(start({}));  // the menu is open: the device is paused
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  fe_audio_state& a = g_app.audio_out;
  ASSERT_NE(a.device, 0u);
  g_app.settings.volume = 50;  // gain 128: every sample halves
  std::vector<std::int16_t> samples(800 * 2);
  for (int i = 0; i < 1600; ++i) samples[i] = static_cast<std::int16_t>(2 * (i + 1));
  // The device ran unpaused for a moment at start-up and may have taken from the queue since:
  // filled to the target again while paused, the queue makes the rate control leave the sound as
  // it is.
  SDL_PauseAudioDevice(a.device, 1);
  fe_audio_flush();
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.ratio, 1.0);
  SDL_PauseAudioDevice(a.device, 0);
  for (int wait = 0; wait < 200 && SDL_GetQueuedAudioSize(a.device) > 0; ++wait) SDL_Delay(5);
  SDL_CloseAudioDevice(a.device);  // flushes the file
  a.device = 0;
  std::vector<std::uint8_t> bytes = read_bytes(out);
  std::vector<std::int16_t> played(bytes.size() / 2);
  for (std::size_t i = 0; i < played.size(); ++i)
    played[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  std::vector<std::int16_t> expected(1600);
  for (int i = 0; i < 1600; ++i) expected[i] = static_cast<std::int16_t>(i + 1);
  bool found = false;
  for (std::size_t i = 0; i + expected.size() <= played.size() && !found; ++i)
    found = played[i] == 1 &&
            std::equal(expected.begin(), expected.end(), played.begin() + static_cast<long>(i));
  EXPECT_TRUE(found) << bytes.size() << " bytes played";
}
