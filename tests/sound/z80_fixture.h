// A machine record with a Z80 ROM of its own, made current, and a dispatch table whose members
// the test installs by hand (restored afterwards).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/machine.h"
#include "sound/z80_ops.h"

class Z80MachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    m_->z80_rom = static_cast<std::uint8_t*>(std::calloc(1, MACHINE_Z80_ROM_SIZE));
    m_->sound_rom = static_cast<std::uint8_t*>(std::calloc(1, MACHINE_SOUND_ROM_SIZE));
    machine_reset(m_);
    saved_.assign(z80_dispatch_table, z80_dispatch_table + Z80_DISPATCH_SIZE);
  }
  void TearDown() override {
    std::copy(saved_.begin(), saved_.end(), z80_dispatch_table);
    machine_free_roms(m_);
    std::free(m_);
  }
  z80_context& z() { return m_->z80; }
  void install(std::uint16_t address, z80_member member) { z80_dispatch_table[address] = member; }
  void clear(std::uint16_t address) { z80_dispatch_table[address] = nullptr; }

  machine* m_ = nullptr;
  std::vector<z80_member> saved_;
};

// Members for hand-made programs: each performs its instruction at the current pc.
inline std::uint32_t z80_test_nop(z80_context* z) { return z80_i_nop(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_ei(z80_context* z) { return z80_i_ei(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_di(z80_context* z) { return z80_i_di(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_halt(z80_context* z) { return z80_i_halt(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_ldir(z80_context* z) { return z80_i_ldir(z, z->pc + 2u, 0, 0, 0); }
inline std::uint32_t z80_test_retn(z80_context* z) { return z80_i_retn(z, z->pc + 2u, 0, 0, 0); }
