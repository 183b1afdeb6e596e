// A Z80 after reset on the flat bus (memory cleared), with the dispatch table of the translated
// program, whose members the test installs by hand (restored afterwards).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/z80.h"
#include "tests/sound/z80_flatbus/flat_bus.h"
#include "tests/sound/z80_runtime/z80_members.h"

class Z80Test : public ::testing::Test {
 protected:
  void SetUp() override {
    z80_flatbus_reset();
    z80_reset(&z_);
    z80_dispatch_build();
    saved_.assign(z80_dispatch_table, z80_dispatch_table + Z80_DISPATCH_SIZE);
  }
  void TearDown() override { std::copy(saved_.begin(), saved_.end(), z80_dispatch_table); }
  z80_context& z() { return z_; }
  void install(std::uint16_t address, z80_member member) { z80_dispatch_table[address] = member; }
  void clear(std::uint16_t address) { z80_dispatch_table[address] = nullptr; }

  z80_context z_{};
  std::vector<z80_member> saved_;
};
