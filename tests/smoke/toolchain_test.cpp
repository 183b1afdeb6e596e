// Checks the host toolchain assumptions the rest of the tree relies on.
#include <gtest/gtest.h>

#include <bit>

TEST(Toolchain, LittleEndianHost) { EXPECT_EQ(std::endian::native, std::endian::little); }
