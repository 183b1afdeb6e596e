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
  } rows[] = {{16, 256}, {23, 256}, {24, 512}, {43, 512}, {44, 1024}, {64, 1024},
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
  fe_audio_flush();
  g_app.total_frames = 120;
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.underruns, 0);
  fe_audio_flush();
  g_app.total_frames = 121;
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.underruns, 1);
  fe_audio_queue(samples.data(), 800);  // the queue is not empty now
  EXPECT_EQ(a.underruns, 1);
}

TEST_F(AudioTest, ChunksAreDroppedBeyondTheLatencyTarget) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  g_app.settings.latency_ms = 16;  // at most 13,824 bytes may be waiting
  SDL_PauseAudioDevice(a.device, 1);
  fe_audio_flush();
  std::vector<std::int16_t> samples(800 * 2, 100);
  for (int i = 0; i < 5; ++i) fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device), 5u * 3200);
  EXPECT_EQ(a.drops, 0);
  fe_audio_queue(samples.data(), 800);  // 16,000 bytes waiting: dropped
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(a.drops, 2);
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device), 5u * 3200);
  // Muted sound is still queued.
  fe_audio_flush();
  g_app.settings.mute = 1;
  fe_audio_queue(samples.data(), 800);
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device), 3200u);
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
  SDL_PauseAudioDevice(a.device, 1);
  fe_audio_queue(samples.data(), 800);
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
    found = played[i] == 1 && std::equal(expected.begin(), expected.end(), played.begin() + static_cast<long>(i));
  EXPECT_TRUE(found) << bytes.size() << " bytes played";
}
