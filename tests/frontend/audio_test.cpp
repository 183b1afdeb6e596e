#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/frame.h"
#include "frontend/screens.h"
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

// A step longer than a frame (a ratio below 1) can leave the next output frame a little after the
// first frame of the next call; it is taken from there, not from that first frame.
TEST(AudioRules, StretchKeepsItsPlaceAcrossCallsAtAnyRatio) {
  std::vector<std::int16_t> in(202), next(202), out(404);
  for (int i = 0; i < 101; ++i) {
    in[2 * i] = in[2 * i + 1] = static_cast<std::int16_t>(8 * i);
    next[2 * i] = next[2 * i + 1] = static_cast<std::int16_t>(808 + 8 * i);
  }
  fe_audio_stretch_state s{};
  EXPECT_EQ(fe_audio_stretch(&s, in.data(), 101, 0.8, out.data(), 202), 81);  // 0 ... 100
  EXPECT_NEAR(s.position, 0.25, 1e-9);
  EXPECT_EQ(fe_audio_stretch(&s, next.data(), 101, 0.8, out.data(), 202), 80);
  EXPECT_EQ(out[0], 810);  // 0.25 frames into the second call
  // Counting alone (no output) gives the same frames and leaves the same place, at every ratio.
  for (double ratio : {0.8, 0.97, 0.995, 1.0, 1.003, 1.25}) {
    fe_audio_stretch_state written{}, counted{};
    for (int call = 0; call < 50; ++call) {
      int n = 800 + call % 3;
      std::vector<std::int16_t> sound(2 * n, 1);
      std::vector<std::int16_t> room(4000);
      ASSERT_EQ(fe_audio_stretch(&written, sound.data(), n, ratio, room.data(), 2000),
                fe_audio_stretch(&counted, nullptr, n, ratio, nullptr, 2000))
          << ratio << " " << call;
      ASSERT_EQ(written.position, counted.position) << ratio << " " << call;
    }
  }
}

// Where the division that counts the output frames rounds up to a whole number, the last position
// it counts lies a rounding error past the last input frame: that frame belongs to the next call,
// between this call's last frame and its first, and nothing is read beyond the input.
TEST(AudioRules, StretchNeverReadsPastTheLastFrame) {
  struct row {
    double ratio;
    int frames;
    double position;  // where the previous call left the next output frame
    int written;
  } rows[] = {{0.969, 161, 0.041279669762632414, 155},
              {0.95, 578, 0.15789473684213909, 548},
              {0.982, 548, 0.15682281059070696, 537}};
  for (const row& r : rows) {
    std::vector<std::int16_t> in(2 * static_cast<std::size_t>(r.frames), 100), out(2 * 1000);
    fe_audio_stretch_state s{};
    s.position = r.position;
    EXPECT_EQ(fe_audio_stretch(&s, in.data(), r.frames, r.ratio, out.data(), 1000), r.written)
        << r.ratio;
    EXPECT_GT(s.position, -1) << r.ratio;
    EXPECT_LT(s.position, 0) << r.ratio;
  }
}

// The rate control's ratio is the base, nudged by the queue's level averaged over many frames:
// within 0.5% of the base, moving by at most 0.01% a frame, and back at the base (no nudge) after
// a restart.
TEST(AudioRules, RateControlNudgesSlowlyAndWithinBounds) {
  struct row {
    double queued;  // bytes queued at every frame, against a target of 1,000
    double sign;    // the nudge's direction once it has settled
  } rows[] = {{3000, -1}, {0, 1}, {1000, 0}, {1050, -1}, {950, 1}};
  for (const row& r : rows) {
    fe_audio_rate rate;
    fe_audio_rate_reset(&rate, 0.99);
    double last = 0.99;
    for (int i = 0; i < 3000; ++i) {
      double ratio = fe_audio_rate_update(&rate, r.queued, r.queued, 1000);
      ASSERT_LE(std::fabs(ratio / 0.99 - 1), FE_AUDIO_MAX_NUDGE + 1e-12) << r.queued << " " << i;
      ASSERT_LE(std::fabs(ratio / last - 1), FE_AUDIO_MAX_NUDGE_STEP + 1e-12)
          << r.queued << " " << i;
      last = ratio;
    }
    EXPECT_EQ(rate.nudge > 0 ? 1 : rate.nudge < 0 ? -1 : 0, r.sign) << r.queued;
    if (r.queued == 0 || r.queued == 3000) {
      EXPECT_DOUBLE_EQ(std::fabs(rate.nudge), FE_AUDIO_MAX_NUDGE) << r.queued;
    }
    fe_audio_rate_restart(&rate);
    EXPECT_EQ(rate.base, 0.99);
    EXPECT_EQ(fe_audio_rate_update(&rate, 1000, 1000, 1000), 0.99);  // on target: the base
  }
  fe_audio_rate rate;
  fe_audio_rate_reset(&rate, 1);
  EXPECT_EQ(fe_audio_rate_update(&rate, 5000, 5000, 0), 1.0);  // no target: nothing to follow
}

namespace {

// A model of the device queue over a long run. The device plays `device_hz` frames a second (off
// its nominal rate by `device_drift`) and takes them in whole chunks of `chunk` frames; the stream
// converts the game's 48,000 Hz to the device's nominal rate. The game runs `game_fps` frames a
// second: its own rate under exact pacing (`refresh_hz` 0), or one frame per refresh of a display
// that SDL reports at `refresh_hz`. The queue starts at the latency target; at 100 s the device
// can stop taking for `device_stall` seconds, or the game's frames be held up for `game_stall`
// seconds and then run at once, as exact pacing catches up.
struct queue_model {
  double game_fps;
  int refresh_hz;
  int device_hz;
  double device_drift;
  int chunk;
  int latency_ms;
  double seconds;
  double device_stall, game_stall;
};

struct queue_outcome {
  int underruns = 0, drops = 0, gaps = 0;  // gaps: a chunk taken from a queue that held less
  int late = 0;                            // any of them after the first second, out of a stall's
  double offset = 0;                       // largest |ratio / base - 1|
  double step = 0;                         // largest |ratio / previous ratio - 1|
};

constexpr double STALL_AT = 100;

queue_outcome run_queue_model(const queue_model& m) {
  constexpr double GAME_HZ = 59.18560606060606, GAME_RATE = 48000;
  constexpr int BYTES = 4;  // 16-bit stereo
  const double base = m.refresh_hz ? GAME_HZ / m.refresh_hz : 1;
  const std::int64_t target =
      fe_audio_target_bytes(m.latency_ms, std::int64_t{m.device_hz} * BYTES, BYTES) / BYTES;
  const std::int64_t limit =
      fe_audio_queue_limit(m.latency_ms, std::int64_t{m.device_hz} * BYTES) / BYTES;
  fe_audio_rate rate;
  fe_audio_rate_reset(&rate, base);
  fe_audio_stretch_state stretch{};
  queue_outcome o;
  std::int64_t queued = target, queued_after = target;
  double converted = 0, last_ratio = base;
  const double take_every = m.chunk / (m.device_hz * (1 + m.device_drift));
  double next_take = 0;
  bool device_stalled = false;
  const long frames = static_cast<long>(m.seconds * m.game_fps);
  // Samples a frame: 3.168 a line, 256 lines (811 frames, 812 every 125th frame).
  constexpr double SOUND_PER_FRAME = GAME_RATE / GAME_HZ;
  for (long f = 0; f < frames; ++f) {
    double due = f / m.game_fps;
    double now = due >= STALL_AT && due < STALL_AT + m.game_stall ? STALL_AT + m.game_stall : due;
    bool in_stall = now >= STALL_AT && now < STALL_AT + 1 + m.game_stall + m.device_stall;
    bool counts = now > 1 && !in_stall;
    if (!device_stalled && next_take >= STALL_AT) {
      next_take += m.device_stall;
      device_stalled = true;
    }
    for (; next_take <= now; next_take += take_every) {
      if (queued < m.chunk) {
        ++o.gaps;
        o.late += counts;
      }
      queued = queued > m.chunk ? queued - m.chunk : 0;
    }
    int n =
        static_cast<int>(std::floor((f + 1) * SOUND_PER_FRAME) - std::floor(f * SOUND_PER_FRAME));
    double ratio = fe_audio_rate_update(&rate, static_cast<double>(queued * BYTES),
                                        static_cast<double>(queued_after * BYTES),
                                        static_cast<double>(target * BYTES));
    if (f > 0) {
      o.offset = std::max(o.offset, std::fabs(ratio / base - 1));
      o.step = std::max(o.step, std::fabs(ratio / last_ratio - 1));
    }
    last_ratio = ratio;
    converted += fe_audio_stretch(&stretch, nullptr, n, ratio, nullptr, 1 << 20) *
                 static_cast<double>(m.device_hz) / GAME_RATE;
    auto out = static_cast<std::int64_t>(converted);
    converted -= static_cast<double>(out);
    // The frame step's own decision, on the model's queue.
    fe_audio_chunk_plan plan = fe_audio_chunk_decide(queued, limit, static_cast<std::uint64_t>(f));
    if (plan.prime) {
      if (plan.underrun) {
        ++o.underruns;
        o.late += counts;
      }
      queued = target;
      rate.level = 1;
      plan.drop = fe_audio_chunk_decide(queued, limit, static_cast<std::uint64_t>(f)).drop;
    }
    if (plan.drop) {
      ++o.drops;
      o.late += counts;
    } else {
      queued += out;
    }
    queued_after = queued;
  }
  return o;
}

}  // namespace

// Over a simulated hour, whatever the pacing, the device's rate and the size of the chunks it
// takes, the queue stays between empty and the drop limit from the first second on, and the pitch
// stays within 0.5% of the pacing's base and moves by at most 0.01% from one frame to the next.
// The nudge carries what the base does not know: a display refreshing off the whole number SDL
// reports (59.19 times a second at "59 Hz": 0.32%; 59.94 at "60 Hz") and a device clock 0.1% off
// its rate.
TEST(AudioRules, RateControlHoldsTheQueueForAnHour) {
  struct pace {
    double game_fps;
    int refresh_hz;
  } paces[] = {{59.18560606060606, 0}, {59.19, 0}, {59.19, 59}, {60, 60}, {61, 61}, {59.94, 60}};
  struct device {
    int chunk, latency_ms;
  } devices[] = {{256, 16}, {1024, 64}, {4096, 172}};
  for (const pace& p : paces)
    for (int hz : {48000, 47100, 44100})
      for (const device& d : devices)
        for (double drift : {0.0, 0.001, -0.001}) {
          queue_model m{p.game_fps, p.refresh_hz, hz, drift, d.chunk, d.latency_ms, 3600, 0, 0};
          queue_outcome o = run_queue_model(m);
          char name[128];
          std::snprintf(name, sizeof name, "%g fps (display %d Hz), %d Hz %+g, chunks of %d",
                        p.game_fps, p.refresh_hz, hz, drift, d.chunk);
          EXPECT_EQ(o.late, 0) << name << ": " << o.underruns << " underruns, " << o.drops
                               << " drops, " << o.gaps << " gaps";
          EXPECT_LE(o.offset, FE_AUDIO_MAX_NUDGE + 1e-9) << name;
          EXPECT_LE(o.step, FE_AUDIO_MAX_NUDGE_STEP + 1e-9) << name;
        }
}

// A stall of either side at 100 s that the queue can take costs nothing; a longer one costs drops
// or an underrun in its own second and nothing after: the silence filled in or the sound dropped
// then is not made up for later.
TEST(AudioRules, RateControlRecoversFromStalls) {
  struct row {
    double game_fps;
    int refresh_hz, chunk, latency_ms;
    double device_stall, game_stall;  // seconds
    bool overflows;                   // more than the queue can take
  } rows[] = {
      {59.18560606060606, 0, 1024, 64, 0.04, 0, false},
      {60, 60, 1024, 64, 0.04, 0, false},
      {59.18560606060606, 0, 1024, 64, 0, 0.03, false},
      {61, 61, 1024, 64, 0, 0.03, false},
      {59.18560606060606, 0, 1024, 64, 0.2, 0, true},
      {60, 60, 1024, 64, 0.2, 0, true},
      {59.18560606060606, 0, 1024, 64, 0, 0.1, true},
      {60, 60, 1024, 64, 0, 0.1, true},
      {59.18560606060606, 0, 256, 16, 0, 0.1, true},
      {59.18560606060606, 0, 4096, 172, 0.5, 0, true},
      {59.18560606060606, 0, 4096, 172, 0, 0.25, true},
  };
  for (const row& r : rows) {
    queue_model m{r.game_fps,   r.refresh_hz, 48000,          0,           r.chunk,
                  r.latency_ms, 300,          r.device_stall, r.game_stall};
    queue_outcome o = run_queue_model(m);
    char name[128];
    std::snprintf(name, sizeof name, "%g fps, chunks of %d, stalls %g s / %g s", r.game_fps,
                  r.chunk, r.device_stall, r.game_stall);
    EXPECT_EQ(o.underruns + o.drops + o.gaps > 0, r.overflows) << name;
    EXPECT_EQ(o.late, 0) << name << ": " << o.underruns << " underruns, " << o.drops << " drops, "
                         << o.gaps << " gaps";
    EXPECT_LE(o.offset, FE_AUDIO_MAX_NUDGE + 1e-9) << name;
    EXPECT_LE(o.step, FE_AUDIO_MAX_NUDGE_STEP + 1e-9) << name;
  }
}

// A flush, a pause (the menu opening) and a resume (the menu closing) start the nudge from
// nothing and keep the pacing's base; exact pacing sets the base to 1.
TEST_F(AudioTest, FlushPauseAndResumeKeepTheBaseAndDropTheNudge) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  EXPECT_EQ(a.rate.base, 1.0);
  auto nudged = [&a] {
    fe_audio_set_base(0.98);
    a.rate.nudge = 0.004;
    a.rate.level = 1.3;
  };
  nudged();
  fe_audio_flush();
  EXPECT_EQ(a.rate.nudge, 0);
  EXPECT_EQ(a.rate.level, 1);
  EXPECT_EQ(a.rate.base, 0.98);
  nudged();
  fe_menu_open(FE_SCREEN_PAUSED);
  EXPECT_EQ(a.rate.nudge, 0);
  nudged();
  fe_menu_close();
  EXPECT_EQ(a.rate.nudge, 0);
  EXPECT_EQ(a.rate.level, 1);
  EXPECT_EQ(a.rate.base, 0.98);
  EXPECT_EQ(SDL_GetAudioDeviceStatus(a.device), SDL_AUDIO_PLAYING);
  // The software renderer never waits for the display: the game runs at its own rate.
  pass_after(20);
  EXPECT_EQ(a.rate.base, 1.0);
  fe_audio_set_base(2);  // no display sync comes this far from 1
  EXPECT_EQ(a.rate.base, 1 + FE_AUDIO_MAX_BASE_OFFSET);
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
