// The Z80 memory map, alone and under the run loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/machine.h"
#include "sound/z80.h"
#include "sound/z80_bus.h"
#include "tests/sound/z80_runtime/z80_members.h"

namespace {

// A machine record with a Z80 ROM of its own, made current, and a dispatch table whose members
// the test installs by hand (restored afterwards).
class Z80BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    m_->z80_rom = static_cast<std::uint8_t*>(std::calloc(1, MACHINE_Z80_ROM_SIZE));
    m_->sound_rom = static_cast<std::uint8_t*>(std::calloc(1, MACHINE_SOUND_ROM_SIZE));
    machine_reset(m_);
    // z80_dispatch_table is global and install overwrites entries in it, so a copy is taken here
    // for TearDown to put back; otherwise a member installed by one test would stay for the next.
    saved_.assign(z80_dispatch_table, z80_dispatch_table + Z80_DISPATCH_SIZE);
  }
  void TearDown() override {
    std::copy(saved_.begin(), saved_.end(), z80_dispatch_table);
    machine_free_roms(m_);
    std::free(m_);
  }
  z80_context& z() { return m_->z80; }
  void install(std::uint16_t address, z80_member member) { z80_dispatch_table[address] = member; }

  machine* m_ = nullptr;
  std::vector<z80_member> saved_;
};

TEST_F(Z80BusTest, RomAndBankedWindow) {
  for (std::uint32_t i = 0; i < MACHINE_Z80_ROM_SIZE; i++)
    m_->z80_rom[i] = static_cast<std::uint8_t>(i * 7 + (i >> 14));
  struct Case {
    std::uint8_t control;
    std::uint16_t address;
    std::uint32_t rom;
  };
  // The window 0x8000-0xBFFF reads ROM at (control & 0x0F) x 0x4000 plus the offset into the
  // window: control 0x0F at 0xBFFF gives 0x3C000 + 0x3FFF = 0x3FFFF, and the high bits of 0xF2 are
  // ignored, giving bank 2.
  const Case cases[] = {{0x00, 0x0000, 0x0000},  {0x00, 0x7FFF, 0x7FFF}, {0x13, 0x8000, 0xC000},
                        {0x0F, 0xBFFF, 0x3FFFF}, {0xF2, 0x8123, 0x8123}, {0x00, 0x8000, 0x0000}};
  for (const Case& c : cases) {
    m_->z80_control = c.control;
    EXPECT_EQ(z80_read8(c.address), m_->z80_rom[c.rom]) << std::hex << c.address;
  }
  // Control is still 0 from the last case, so 0x9000 maps to ROM 0x1000; neither byte holds 0x55
  // beforehand, so a write that got through would show.
  z80_write8(0x4000, 0x55);
  z80_write8(0x9000, 0x55);
  EXPECT_NE(m_->z80_rom[0x4000], 0x55);
  EXPECT_NE(m_->z80_rom[0x1000], 0x55);
}

TEST_F(Z80BusTest, RamBlocks) {
  struct Case {
    std::uint16_t address;
    std::uint8_t* cell;
  };
  // Each block is checked at both ends: 0xC000-0xDFFF is z80_ram, and 0xE230-0xE3FF and
  // 0xE630-0xE7FF are separate arrays of 0x1D0 bytes each.
  const Case cases[] = {{0xC000, &m_->z80_ram[0]},      {0xDFFF, &m_->z80_ram[0x1FFF]},
                        {0xE230, &m_->z80_ram_e230[0]}, {0xE3FF, &m_->z80_ram_e230[0x1CF]},
                        {0xE630, &m_->z80_ram_e630[0]}, {0xE7FF, &m_->z80_ram_e630[0x1CF]}};
  std::uint8_t v = 0x11;
  for (const Case& c : cases) {
    z80_write8(c.address, v);
    EXPECT_EQ(*c.cell, v) << std::hex << c.address;
    EXPECT_EQ(z80_read8(c.address), v);
    // Each case uses its own value, so a read that reached another case's cell would differ.
    v = static_cast<std::uint8_t>(v + 0x22);
  }
}

// Chip 1's registers are at 0xE000 and chip 2's at 0xE400, register n at base + n; 0x22B is tried
// on both to bound each window.
TEST_F(Z80BusTest, ChipRegisterWindows) {
  z80_write8(0xE003, 0x40);  // chip 1, channel 0 volume
  z80_write8(0xE403, 0x41);  // chip 2
  EXPECT_EQ(m_->sonette[0].registers[0x003], 0x40);
  EXPECT_EQ(m_->sonette[1].registers[0x003], 0x41);
  z80_write8(0xE22B, 0x12);
  EXPECT_EQ(z80_read8(0xE22B), 0x12);  // last register of chip 1
  EXPECT_EQ(m_->sonette[0].registers[0x22B], 0x12);
  z80_write8(0xE62B, 0x34);
  EXPECT_EQ(m_->sonette[1].registers[0x22B], 0x34);
}

// Bank 3 starts at sound ROM 0x60000, 0x20000 per bank; bit 0x10 of 0xE22F enables the port, and
// each read of 0xE22D returns the next byte, so three reads leave port_pos at 3.
TEST_F(Z80BusTest, DataPortReadAdvancesOnEveryBusRead) {
  for (int i = 0; i < 4; i++) m_->sound_rom[0x60000 + i] = static_cast<std::uint8_t>(0xA0 + i);
  z80_write8(0xE22E, 3);     // bank 3
  z80_write8(0xE22F, 0x10);  // data-port reads enabled
  EXPECT_EQ(z80_read8(0xE22D), 0xA0);
  EXPECT_EQ(z80_read8(0xE22D), 0xA1);
  EXPECT_EQ(z80_read8(0xE22D), 0xA2);
  EXPECT_EQ(m_->sonette[0].port_pos, 3u);
}

TEST_F(Z80BusTest, LatchesReplyAndUnmappedAddresses) {
  m_->sound_latch1 = 0x12;
  m_->sound_latch2 = 0x34;
  EXPECT_EQ(z80_read8(0xF002), 0x12);
  EXPECT_EQ(z80_read8(0xF003), 0x34);
  for (std::uint16_t address : {0xF000, 0xF001, 0xF800, 0xE800, 0xEFFF, 0xF801, 0xFFFF})
    EXPECT_EQ(z80_read8(address), 0xFF) << std::hex << address;
  z80_write8(0xF000, 0x77);
  EXPECT_EQ(m_->sound_reply, 0x77);
  z80_write8(0xF002, 0x99);
  z80_write8(0xF003, 0x99);
  EXPECT_EQ(m_->sound_latch1, 0x12);
  EXPECT_EQ(m_->sound_latch2, 0x34);
  // Comparing the whole record byte by byte checks that these writes change nothing anywhere in
  // it, not only in the fields named.
  const machine before = *m_;
  for (std::uint16_t address : {0xE800, 0xF001, 0xF004, 0xF801, 0xFFFF}) z80_write8(address, 0x5A);
  EXPECT_EQ(std::memcmp(&before, m_, sizeof before), 0);
}

// With bit 4 (0x10) set the line stays high; a write with it clear lowers the line, but the edge
// already latched in nmi_pending remains, so that NMI is still taken.
TEST_F(Z80BusTest, ControlByteLowersTheNmiLineWhenBit4IsClear) {
  z80_set_nmi(&m_->z80, 1);
  z80_write8(0xF800, 0x10);
  EXPECT_EQ(m_->z80.nmi_line, 1);
  EXPECT_EQ(m_->z80_control, 0x10);
  z80_write8(0xF800, 0xE3);
  EXPECT_EQ(m_->z80.nmi_line, 0);
  EXPECT_EQ(m_->z80_control, 0xE3);
  EXPECT_EQ(m_->z80.nmi_pending, 1);  // a pending edge is not withdrawn
}

TEST_F(Z80BusTest, PortsDoNothing) {
  EXPECT_EQ(z80_port_in(0x1234), 0xFF);
  const machine before = *m_;
  z80_port_out(0x1234, 0x12);
  EXPECT_EQ(std::memcmp(&before, m_, sizeof before), 0);
}

// The IM 1 entry pushes the return address to 0x0FFE-0x0FFF, which lies in ROM: SP still moves
// down by 2 but the ROM keeps its zero, and after the nop at 0x0038 pc is 0x0039.
TEST_F(Z80BusTest, EntryWithTheStackInRomLosesTheReturnAddress) {
  install(0x0038, z80_test_nop);
  z().pc = 0x0100;
  z().SP = 0x1000;
  z().IM = 1;
  z().IFF1 = 1;
  z80_set_irq(&z(), 1);
  EXPECT_EQ(z80_run(&z(), 1), 0);
  EXPECT_EQ(z().SP, 0x0FFE);
  EXPECT_EQ(m_->z80_rom[0x0FFE], 0);
  EXPECT_EQ(z().pc, 0x0039);
}

}  // namespace
