// A state restores the machine exactly: after a load, the same frames with the same inputs give
// the same RAM, picture and audio as they did the first time.
#include <cstdint>
#include <vector>

#include "board/machine_video.h"
#include "board/scheduler.h"
#include "sound/sonette.h"
#include "tools/testrom_gen/samples.h"
#include "video/video.h"
#include "tests/board/state/testset/loaded_set.h"

namespace {

std::uint64_t fnv(std::uint64_t h, const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

struct frame_hashes {
  std::uint64_t ram, picture, audio;
  bool operator==(const frame_hashes&) const = default;
};

class Determinism : public LoadedSet {
 protected:
  // Over what the test set program draws and plays, the test sets a picture and a sound of its
  // own up as a game would: a palette, tilemap pages and open mixer gates; two looping channels,
  // one with a reverb send.
  static void stage() {
    video_state& v = m->video;
    std::uint32_t x = 99;
    auto next = [&x] { return static_cast<std::uint16_t>((x = x * 1664525u + 1013904223u) >> 16); };
    for (std::uint16_t& w : v.palette) w = next();
    for (std::uint16_t& w : v.vram) w = next();
    v.blendel_regs[15] = 1;
    v.priorel_regs[45] = 0x1F;
    tessel_write_reg(&v, 8, 0x03, 0xFFFF);  // layer 0: the whole grid
    tessel_write_reg(&v, 12, 0x03, 0xFFFF);
    tessel_write_reg(&v, 5, 0x01, 0xFFFF);  // layer 0 scrolls whole, not line by line

    sonette_state* chip = &m->sonette[0];
    auto write = [chip](std::uint32_t reg, std::uint32_t value, int bytes) {
      for (int k = 0; k < bytes; ++k)
        sonette_write(chip, reg + k, static_cast<std::uint8_t>(value >> (8 * k)));
    };
    write(SONETTE_REG_CONTROL, SONETTE_CONTROL_ENABLE, 1);
    write(SONETTE_CH_PITCH, 0xB000, 3);
    write(SONETTE_CH_PAN, 0x84, 1);
    write(SONETTE_CH_REVERB_VOLUME, 0x10, 1);
    write(SONETTE_CH_REVERB_DELAY, 0x2000, 2);
    write(SONETTE_CH_START, TESTROM_SND_SINE16, 3);
    write(SONETTE_CH_LOOP, TESTROM_SND_SINE16_LOOP, 3);
    write(SONETTE_REG_MODE, 0x04, 1);  // 16-bit samples
    write(SONETTE_REG_LOOP_ENABLE, 1, 1);
    write(0x20 + SONETTE_CH_PITCH, 0x5000, 3);
    write(0x20 + SONETTE_CH_START, TESTROM_SND_LOOP8, 3);
    write(0x20 + SONETTE_CH_LOOP, TESTROM_SND_LOOP8_LOOP, 3);
    write(SONETTE_REG_LOOP_ENABLE + 2, 1, 1);
    write(SONETTE_REG_KEY_ON, 0x03, 1);
    m->master_volume = 40;
    m->sound_control = 3;
  }

  // What frame i changes besides the inputs, the same in every run: a scroll and a pitch.
  static void poke(int i) {
    tessel_write_reg(&m->video, 20, static_cast<std::uint16_t>(3 * i), 0xFFFF);
    sonette_write(&m->sonette[0], SONETTE_CH_PITCH + 1,
                  static_cast<std::uint8_t>(0x80 + (i & 0x3F)));
  }

  // The input word of frame i: buttons and coins moving, never the test switch (bit 29), which
  // sends the test set program to an address without code.
  static std::uint32_t input(int i) {
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u;
    return (x ^ x >> 13) & 0x1FFFFFFF;
  }

  static std::vector<frame_hashes> run(int first, int count) {
    std::vector<frame_hashes> out;
    std::vector<std::uint32_t> picture(VIDEO_WIDTH * VIDEO_HEIGHT);
    std::int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
    for (int i = first; i < first + count; ++i) {
      machine_set_inputs(m, input(i));
      poke(i);
      std::int32_t frames = 0;
      EXPECT_EQ(machine_run_frame(m, 0, audio, &frames), MACHINE_FRAME_OK) << "frame " << i;
      video_render(m, picture.data());
      frame_hashes h{};
      h.ram = fnv(fnv(0xCBF29CE484222325ull, m->main_ram, sizeof m->main_ram), m->work_ram,
                  sizeof m->work_ram);
      h.picture =
          fnv(0xCBF29CE484222325ull, picture.data(), picture.size() * sizeof(std::uint32_t));
      h.audio = fnv(0xCBF29CE484222325ull, audio, static_cast<std::size_t>(frames) * 4);
      out.push_back(h);
    }
    return out;
  }
};

TEST_F(Determinism, SaveRunLoadRunGivesTheSameFrames) {
  stage();
  run(0, 100);
  const state_bytes at_100 = save();
  const std::vector<frame_hashes> first = run(100, 200);
  const state_bytes at_300 = save();

  ASSERT_EQ(load(at_100), "ok");
  const std::vector<frame_hashes> again = run(100, 200);
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i].ram, first[i].ram) << "RAM of frame " << 100 + i;
    EXPECT_EQ(again[i].picture, first[i].picture) << "picture of frame " << 100 + i;
    EXPECT_EQ(again[i].audio, first[i].audio) << "audio of frame " << 100 + i;
  }
  EXPECT_EQ(save(), at_300);  // the whole state, not just what was hashed

  // The run really moved: RAM, picture and sound change from frame to frame.
  EXPECT_NE(first[0].ram, first[1].ram);
  EXPECT_NE(first[0].picture, first[1].picture);
  EXPECT_NE(first[0].audio, first[1].audio);
}

}  // namespace
