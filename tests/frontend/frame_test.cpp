#include <malloc.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/frame.h"
#include "frontend/rom.h"
#include "tests/frontend/play_fixture.h"

namespace {

class FrameTest : public PlayTest {
 protected:
  void start_with_rewind(int mb = 64) {
    ASSERT_TRUE(start());
    g_app.settings.rewind = 1;
    g_app.settings.rewind_mb = mb;
    fe_rewind_reset();
  }
  // A history entry of `size` counted bytes (only its header is really allocated).
  static fe_rewind_entry* entry() {
    return static_cast<fe_rewind_entry*>(std::calloc(1, sizeof(fe_rewind_entry)));
  }
};

// run_frame entries with other behaviour than the fake game's.
int report_5000_frames(std::int16_t* audio, std::int32_t* frames, char*, std::size_t) {
  for (int i = 0; i < 800 * 2; ++i) audio[i] = 1000;
  *frames = 5000;
  return 0;
}

int take_ten_ms(std::int16_t*, std::int32_t* frames, char*, std::size_t) {
  PlayTest::ticks += 10000;
  *frames = 0;
  return 0;
}

// A large, very compressible state.
std::uint8_t* big_state(std::size_t* size) {
  *size = 300000;
  return static_cast<std::uint8_t*>(std::calloc(1, *size));
}

}  // namespace

TEST_F(FrameTest, SoundIsLimitedToTheFrameBuffer) {
  ASSERT_TRUE(start());
  fe_audio_state& a = g_app.audio_out;
  ASSERT_NE(a.device, 0u);
  ASSERT_EQ(a.obtained.freq, 48000);
  ASSERT_EQ(a.obtained.channels, 2);
  SDL_PauseAudioDevice(a.device, 1);  // nothing is played: the queue shows exactly what was queued
  fe_audio_flush();
  Uint32 primed = SDL_GetQueuedAudioSize(a.device);  // the latency target's silence
  g_app.desc_copy.run_frame = report_5000_frames;
  fe_run_frame();
  // The buffer holds the adapter's 800 frames at most, whatever the report says (on target, the
  // sound goes in as it is).
  EXPECT_EQ(SDL_GetQueuedAudioSize(a.device) - primed, 800u * 4);
}

TEST_F(FrameTest, FrameTimeIsAnAverage) {
  ASSERT_TRUE(start());
  g_app.desc_copy.run_frame = take_ten_ms;
  fe_run_frame();
  EXPECT_NEAR(g_app.frame_ms, 0.5, 1e-9);
  fe_run_frame();
  EXPECT_NEAR(g_app.frame_ms, 0.5 * 0.95 + 0.5, 1e-9);
  EXPECT_EQ(g_app.total_frames, 2u);
  EXPECT_EQ(g_app.fps_window_frames, 2u);
}

TEST_F(FrameTest, FatalFrameStopsTheGameAndSkipsTheRest) {
  start_with_rewind();
  char nv[FE_PATH_SIZE];
  fe_nvram_path(nv, sizeof nv);
  for (int i = 0; i < 3; ++i) fe_run_frame();
  std::remove(nv);
  g_app.total_frames = 119;
  fake.fail_frame = 1;
  fe_run_frame();
  EXPECT_EQ(g_app.total_frames, 120u);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.rewind_ring.count, 0);  // no snapshot at frame 120
  EXPECT_FALSE(exists(nv));               // nor the EEPROM save
  EXPECT_STREQ(g_app.message.title, "The game stopped");
  std::string text = g_app.message.text;
  EXPECT_EQ(
      text.rfind(
          "The fake program reached address 123456.\n\nThe native translation does not interpret "
          "instructions, so it stops instead of guessing. Your autosave and slots are unaffected. "
          "The log has details:\n",
          0),
      0u);
}

TEST_F(FrameTest, EepromFileIsSavedEvery120Frames) {
  ASSERT_TRUE(start());
  char nv[FE_PATH_SIZE];
  fe_nvram_path(nv, sizeof nv);
  ASSERT_FALSE(exists(nv));  // a first run: the file is written at the first save point
  for (int i = 0; i < 119; ++i) fe_run_frame();
  EXPECT_FALSE(exists(nv));
  fe_run_frame();
  EXPECT_TRUE(exists(nv));
}

// A disk that refuses the EEPROM file: the frame's saves back off, twice the wait after every
// failure up to a minute, and the log tells of the first failure and of the recovery only.
TEST_F(FrameTest, EepromSavesOnAFailingDiskBackOffAndAreLoggedOnce) {
  ASSERT_TRUE(start());
  static std::vector<std::uint64_t> tries;
  tries.clear();
  g_app.desc_copy.nvram_get = [](std::uint8_t* buffer, std::size_t capacity) {
    tries.push_back(g_app.total_frames);
    return fake_adapter.nvram_get(buffer, capacity);
  };
  char nv[FE_PATH_SIZE];
  fe_nvram_path(nv, sizeof nv);
  for (int i = 0; i < FE_NVRAM_EVERY; ++i) fe_run_frame();
  ASSERT_TRUE(exists(nv));
  // The nvram folder becomes unwritable (for root too): a file stands in its place.
  const std::string folder = g_app.nvram_dir, moved = folder + ".away";
  ASSERT_EQ(std::rename(folder.c_str(), moved.c_str()), 0);
  write_text(folder, "in the way");
  fake_write_nvram(3, 0x33);
  tries.clear();
  const std::uint64_t first = g_app.total_frames + FE_NVRAM_EVERY;
  for (int i = 0; i < 20000 && tries.size() < 8; ++i) fe_run_frame();
  ASSERT_EQ(tries.size(), 8u);
  std::vector<std::uint64_t> waits;
  for (std::size_t i = 1; i < tries.size(); ++i) waits.push_back(tries[i] - tries[i - 1]);
  EXPECT_EQ(tries[0], first);
  const std::uint64_t e = FE_NVRAM_EVERY, max = FE_NVRAM_WAIT_MAX;
  EXPECT_EQ(waits, (std::vector<std::uint64_t>{2 * e, 4 * e, 8 * e, 16 * e, max, max, max}));
  EXPECT_EQ(max, 60u * 60u);  // a minute of frames

  // Writable again: the next try saves, and the saves return to their pace.
  ASSERT_EQ(std::remove(folder.c_str()), 0);
  ASSERT_EQ(std::rename(moved.c_str(), folder.c_str()), 0);
  const std::uint64_t last = tries.back();
  while (g_app.total_frames < last + max + 4 * e) fe_run_frame();
  EXPECT_EQ(read_bytes(nv)[3], 0x33);
  EXPECT_EQ(tries.size(), 9u);  // the recovery; later saves find nothing changed
  EXPECT_EQ(tries.back(), last + max);
  fake_write_nvram(4, 0x44);
  for (int i = 0; i < FE_NVRAM_EVERY; ++i) fe_run_frame();
  EXPECT_EQ(read_bytes(nv)[4], 0x44);

  int failed = 0, again = 0;
  for (const std::string& l : log_lines(log())) {
    failed += l.rfind("NVRAM save failed: ", 0) == 0;
    again += l == "NVRAM saved again: " + std::string(nv);
  }
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(again, 1);
  EXPECT_TRUE(log_has(log(), "NVRAM save failed: " + std::string(nv)));
}

TEST_F(FrameTest, SnapshotsEveryFourthFrameAtTheirPackedSize) {
  start_with_rewind();
  g_app.desc_copy.save_state = big_state;
  for (int i = 0; i < 11; ++i) fe_run_frame();
  const fe_rewind_ring& r = g_app.rewind_ring;
  ASSERT_EQ(r.count, 2);  // frames 4 and 8
  std::uint64_t total = 0;
  for (int i = 0; i < r.count; ++i) {
    fe_rewind_entry* e = r.entries[(r.head + i) % r.capacity];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->raw_length, 300000u);
    EXPECT_EQ(r.sizes[(r.head + i) % r.capacity], 8u + e->packed_length);
    // The block holds the packed data only, not the whole compression buffer.
    EXPECT_LT(malloc_usable_size(e), 8u + e->packed_length + 64);
    EXPECT_LT(e->packed_length, compressBound(300000) / 100);
    total += 8 + e->packed_length;
  }
  EXPECT_EQ(r.bytes, total);
}

TEST_F(FrameTest, HistoryKeepsWithinItsBudget) {
  start_with_rewind(16);
  fe_rewind_ring& r = g_app.rewind_ring;
  EXPECT_EQ(r.budget, 16u << 20);
  for (int i = 0; i < 400; ++i) fe_rewind_insert(entry(), 100000);
  EXPECT_EQ(r.count, 167);  // 16 MiB / 100,000 bytes
  EXPECT_LE(r.bytes, r.budget);
  // A snapshot larger than the whole budget is kept alone.
  fe_rewind_insert(entry(), 20u << 20);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.bytes, 20u << 20);
  fe_rewind_insert(entry(), 30u << 20);
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.bytes, 30u << 20);
}

TEST_F(FrameTest, HistoryDropsTheOldestBeyondItsCapacity) {
  start_with_rewind(512);
  fe_rewind_ring& r = g_app.rewind_ring;
  for (int i = 0; i < FE_REWIND_CAPACITY + 10; ++i) fe_rewind_insert(entry(), 8);
  EXPECT_EQ(r.count, FE_REWIND_CAPACITY);
  EXPECT_EQ(r.head, 10);
  EXPECT_EQ(r.bytes, 8u * FE_REWIND_CAPACITY);
}

TEST_F(FrameTest, ResetFollowsTheSwitch) {
  ASSERT_TRUE(start());
  fe_rewind_ring& r = g_app.rewind_ring;
  g_app.settings.rewind = 0;
  fe_rewind_reset();
  EXPECT_EQ(r.entries, nullptr);
  EXPECT_EQ(r.capacity, 0);
  for (int i = 0; i < 8; ++i) fe_run_frame();  // no history: nothing captured, nothing breaks
  g_app.settings.rewind = 1;
  g_app.settings.rewind_mb = 32;
  r.rewinding = 1;
  fe_rewind_reset();
  EXPECT_NE(r.entries, nullptr);
  EXPECT_EQ(r.capacity, FE_REWIND_CAPACITY);
  EXPECT_EQ(r.budget, 32u << 20);
  EXPECT_EQ(r.rewinding, 1);  // not the history's to clear
}

TEST_F(FrameTest, AStepBackRemovesASnapshotThatDoesNotLoad) {
  start_with_rewind();
  for (int i = 0; i < 8; ++i) fe_run_frame();
  fe_rewind_ring& r = g_app.rewind_ring;
  ASSERT_EQ(r.count, 2);
  fe_rewind_entry* newest = r.entries[(r.head + 1) % r.capacity];
  std::memset(reinterpret_cast<std::uint8_t*>(newest) + sizeof *newest, 0xFF,
              newest->packed_length);
  EXPECT_FALSE(fe_rewind_step_back());
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(fake.counter, 8u);  // the game continues where it was
  EXPECT_EQ(r.bytes, r.sizes[r.head]);
}

TEST_F(FrameTest, EveryNewRunStartsAnEmptyHistory) {
  start_with_rewind();
  fe_rewind_follow_run();  // the first pass sees the run start
  for (int i = 0; i < 8; ++i) fe_run_frame();
  fe_rewind_follow_run();
  EXPECT_EQ(g_app.rewind_ring.count, 2);  // still the same run
  g_app.running = 0;
  fe_rewind_follow_run();
  EXPECT_EQ(g_app.rewind_ring.count, 2);
  g_app.running = 1;  // started again, say by a state load from the menu
  fe_rewind_follow_run();
  EXPECT_EQ(g_app.rewind_ring.count, 0);
  EXPECT_NE(g_app.rewind_ring.entries, nullptr);
}
