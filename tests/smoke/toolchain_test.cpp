// Checks the host toolchain assumptions the rest of the tree relies on.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

TEST(Toolchain, LittleEndianHostWithExactWidthIntegers) {
  EXPECT_EQ(std::endian::native, std::endian::little);
  EXPECT_EQ(sizeof(std::uint64_t), 8u);
  EXPECT_EQ(sizeof(double), 8u);
}
