// The board test set's scenes through the adapter, as the frontend drives them: the stress scene
// that both starts held at power-on select.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/scheduler.h"
#include "tests/video/scene.h"
#include "video/video.h"

namespace {

// The results block at the start of main RAM (testrom/m68k/defs.inc).
constexpr uint32_t r_scene = 0xA0, r_scene_frames = 0xA4, r_queue_sent = 0xA8;
constexpr uint32_t scene_demo = 1, scene_stress = 2;

class Cartridge : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char err[256] = "";
    loaded_ = adapter_load_rom(GORLUND_TESTSET_ARCHIVE, err, sizeof err);
    if (!loaded_) std::fprintf(stderr, "%s\n", err);
  }
  static void TearDownTestSuite() { adapter_unload(); }
  void SetUp() override {
    ASSERT_TRUE(loaded_) << "the board test set did not load";
    adapter_reset();
    m_ = adapter_machine;
  }

  // Runs n frames with this input word; false (with the message) when one fails.
  testing::AssertionResult frames(int n, uint32_t inputs = 0) {
    int16_t audio[2 * machine_max_audio_frames];
    for (int i = 0; i < n; i++) {
      adapter_set_inputs(inputs);
      int32_t count = 0;
      char err[256] = "";
      if (adapter_run_frame(audio, &count, err, sizeof err) != 0) return testing::AssertionFailure() << err;
    }
    return testing::AssertionSuccess();
  }
  uint32_t result(uint32_t offset) const {
    const uint8_t* p = m_->main_ram + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  }
  scene picture() const {
    scene s;
    adapter_render(s.picture.data());
    return s;
  }

  static inline int loaded_ = 0;
  machine* m_ = nullptr;
};

TEST_F(Cartridge, BothStartsHeldAtPowerOnChooseTheStressScene) {
  const uint32_t starts = ADAPTER_IN_START | ADAPTER_IN_START << 8;
  ASSERT_TRUE(frames(40, starts));
  ASSERT_TRUE(frames(20));
  ASSERT_EQ(result(r_scene), scene_stress);
  EXPECT_GT(result(r_scene_frames), 10u);
  EXPECT_EQ(result(r_queue_sent), 1u);  // the sound program's every-channel command
  const video_state& v = m_->video;
  for (int s = 0; s < 256; s++) ASSERT_TRUE(v.sprite_ram[8 * s] & 0x8000) << "sprite " << s;
  EXPECT_EQ(v.tessel_regs[5], 0);  // every layer line by line
  EXPECT_EQ(v.priorel_regs[33], 0x79);  // every layer blended
  EXPECT_EQ(v.priorel_regs[45], 0x1F);
  EXPECT_EQ(m_->sonette[0].registers[0x22C], 0xFF);  // every channel playing
  EXPECT_EQ(m_->sonette[1].registers[0x22C], 0xFF);
  // The scene moves.
  const scene before = picture();
  ASSERT_TRUE(frames(1));
  const scene after = picture();
  before.save_png("testset_stress");
  EXPECT_NE(before.picture, after.picture);
}

}  // namespace
