// The dispatch table over the translated program.
#include <gtest/gtest.h>

#include "sound/z80.h"

namespace {

// Addresses at or above 0x8000 miss on both lookups, including 0x18000, which lies past 16 bits.
TEST(Z80Dispatch, UntranslatedAddressesMiss) {
  z80_dispatch_build();
  z80_context z{};
  for (std::uint32_t address : {0x8000u, 0xFFFFu, 0x18000u}) {
    EXPECT_EQ(z80_dispatch(&z, address), Z80_NO_CODE) << std::hex << address;
    EXPECT_EQ(z80_has_code(address), 0);
  }
  EXPECT_EQ(z80_has_code(0x0000), 1);  // every program has its reset entry
  std::uint32_t empty = 0;
  while (empty < Z80_DISPATCH_SIZE && z80_dispatch_table[empty]) empty++;
  ASSERT_LT(empty, Z80_DISPATCH_SIZE) << "the program fills every address below 0x8000";
  EXPECT_EQ(z80_dispatch(&z, empty), Z80_NO_CODE) << std::hex << empty;
  EXPECT_EQ(z80_has_code(empty), 0) << std::hex << empty;
  EXPECT_GT(z80_code_count(), 0u);
  std::uint32_t filled = 0;
  // This counts the non-null slots, so z80_code_count must equal the number of installed members.
  for (z80_member member : z80_dispatch_table) filled += member != nullptr;
  EXPECT_EQ(filled, z80_code_count());
}

}  // namespace
