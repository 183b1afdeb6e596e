// A few of the pictures of every screen (gorlund_screens) keep their checksums, so that a change to
// the font, the shapes or a layout is seen. They are drawn at 480 x 270 with the game as it is
// right after its start (a black picture), so that the test set's own scenes play no part.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/frontend/frontend_test.h"
#include "tests/frontend/ui/screens/screens.h"

namespace {

using ScreensTest = FrontendTest;

}  // namespace

TEST_F(ScreensTest, AFewPicturesKeepTheirChecksums) {
  std::vector<screens_picture> pictures;
  std::string error;
  ASSERT_TRUE(
      screens_render({GORLUND_ROMSET_ARCHIVE, path("work"), 480, 270, 0}, &pictures, &error))
      << error;
  ASSERT_EQ(pictures.size(), 24u);
  const struct {
    const char* name;
    std::uint32_t crc;
  } want[] = {
      {"main_menu", 0x5CFE5663},
      {"confirmation", 0xD82ED872},
      {"game_gadgets", 0x119C72E4},
  };
  for (const auto& w : want) {
    const screens_picture* found = nullptr;
    for (const screens_picture& p : pictures)
      if (p.name == w.name) found = &p;
    ASSERT_NE(found, nullptr) << w.name;
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, found->rgb.data(), static_cast<uInt>(found->rgb.size())));
    char got[16];
    std::snprintf(got, sizeof got, "0x%08X", crc);
    EXPECT_EQ(crc, w.crc)
        << w.name << " is now " << got
        << ": look at it (gorlund_screens --frames 0, 480x270) and store the new checksum when it "
           "is right";
  }
}
