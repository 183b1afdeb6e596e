// The machine record's reset and buffer release.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "board/machine.h"

namespace {

// Fixture for one machine record, zeroed by calloc, so every field a test does not set starts at
// zero and every buffer pointer starts null.
struct machine_test : testing::Test {
  machine* m = static_cast<machine*>(std::calloc(1, sizeof(machine)));

  void SetUp() override {
    ASSERT_NE(m, nullptr);
    // Only the program ROM is allocated, so the other buffer pointers stay null and
    // machine_free_roms in TearDown must accept them.
    m->prog_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_PROG_ROM_SIZE, 1));
    // Bytes 0 to 3 give the stack pointer 0x0020FFF0 and bytes 5 to 7 give the start address
    // 0x000400, both read big-endian, as the first test checks.
    const std::uint8_t vectors[8] = {0x00, 0x20, 0xFF, 0xF0, 0x00, 0x00, 0x04, 0x00};
    std::memcpy(m->prog_rom, vectors, sizeof vectors);
  }
  void TearDown() override {
    // The ROMs are released before the record is freed, since the record holds the only pointers
    // to them.
    machine_free_roms(m);
    std::free(m);
  }
};

TEST_F(machine_test, ResetTakesTheVectorsFromTheProgramRom) {
  // A nonzero register, cycle count and stop flag, so the reset must visibly clear each of them.
  m->m68k.regs[3] = 77;
  m->m68k.cycles = 12345;
  m->m68k.stopped = 1;
  machine_reset(m);
  EXPECT_EQ(m->m68k.regs[15], 0x0020FFF0u);
  EXPECT_EQ(m->m68k.pc, 0x000400u);
  EXPECT_EQ(m->m68k.sr, 0x2700);
  EXPECT_EQ(m->m68k.regs[3], 0u);
  EXPECT_EQ(m->m68k.cycles, 0u);
  EXPECT_EQ(m->m68k.stopped, 0);

  // Setting byte 4 to 0xFF leaves the start address at 0x000400, which shows that only bytes 5 to
  // 7 are read.
  m->prog_rom[4] = 0xFF;  // byte 4 is not part of the 24-bit program counter
  machine_reset(m);
  EXPECT_EQ(m->m68k.pc, 0x000400u);
}

TEST_F(machine_test, ResetClearsRamLatchesAndCounters) {
  // Each region is filled with its own nonzero byte, so a region the reset skips would show.
  std::memset(m->main_ram, 0x11, sizeof m->main_ram);
  std::memset(m->tickel_regs, 0x22, sizeof m->tickel_regs);
  std::memset(m->z80_ram, 0x33, sizeof m->z80_ram);
  m->z80_ram_e630[0x1CF] = 1;
  m->sound_latch1 = m->sound_latch2 = m->sound_reply = 9;
  m->z80_control = 0x1F;
  m->master_volume = 40;
  m->sound_control = 3;
  m->irq_bits = 0x60;
  m->frame_count = m->line_count = 1000;
  m->line = 77;
  m->sample_phase = 999;
  // reset_flag starts at 0, so its value of 1 afterwards comes from the reset.
  m->reset_flag = 0;
  m->rng_seed = 5;
  machine_reset(m);
  for (std::uint8_t b : m->main_ram) ASSERT_EQ(b, 0);
  for (std::uint8_t b : m->tickel_regs) ASSERT_EQ(b, 0);
  for (std::uint8_t b : m->z80_ram) ASSERT_EQ(b, 0);
  EXPECT_EQ(m->z80_ram_e630[0x1CF], 0);
  EXPECT_EQ(m->sound_latch1 | m->sound_latch2 | m->sound_reply | m->z80_control | m->master_volume |
                m->sound_control,
            0);
  EXPECT_EQ(m->irq_bits, 0);
  EXPECT_EQ(m->frame_count, 0u);
  EXPECT_EQ(m->line_count, 0u);
  EXPECT_EQ(m->line, 0);
  EXPECT_EQ(m->sample_phase, 0u);
  EXPECT_EQ(m->reset_flag, 1u);
  EXPECT_EQ(m->rng_seed, 0x12345678u);
  EXPECT_EQ(machine_current, m);
  // The reset sets channels 4 to 7 of the first sonette to a gain of 2.0.
  for (int ch = 4; ch < 8; ++ch) EXPECT_EQ(m->sonette[0].gain[ch], 2.0f) << ch;
}

TEST_F(machine_test, ResetKeepsInputsDipsAndEepromContents) {
  // These fields must survive a reset, apart from the EEPROM's lock and state, which it sets.
  m->input_word = 0xFFFFFFFF;
  m->dip_byte = 0x50;
  m->eeprom.data[3] = 0xAB;
  m->eeprom.lock = 0;
  m->eeprom.dirty = 1;
  m->eeprom.state = EEPROM_WRITING;
  m->default_eeprom[0] = 0xCD;
  std::strcpy(m->rom_path, "/roms/gorlundz.zip");
  machine_reset(m);
  EXPECT_EQ(m->input_word, 0xFFFFFFFFu);
  EXPECT_EQ(m->dip_byte, 0x50);
  EXPECT_EQ(m->eeprom.data[3], 0xAB);
  EXPECT_EQ(m->eeprom.lock, 1);    // writes locked until the game enables them
  EXPECT_EQ(m->eeprom.dirty, 1u);  // a change not yet saved is still saved
  EXPECT_EQ(m->eeprom.state, EEPROM_IDLE);
  EXPECT_EQ(m->default_eeprom[0], 0xCD);
  EXPECT_STREQ(m->rom_path, "/roms/gorlundz.zip");
}

// Before and after pairs: 0, 256 and 1000 become 240, while 1, 255 and 240 stay, so only values
// from 1 to 255 are kept.
TEST_F(machine_test, EndLineIsSetOnlyWhenOutOfRange) {
  const struct {
    std::uint16_t before, after;
  } rows[] = {{0, 240}, {256, 240}, {1000, 240}, {1, 1}, {255, 255}, {240, 240}};
  for (const auto& r : rows) {
    m->end_line = r.before;
    machine_reset(m);
    EXPECT_EQ(m->end_line, r.after) << r.before;
  }
}

// tile_count stays 42 after the free, so only the buffers and the global pointers are cleared. The
// second call runs on buffers that are already null.
TEST_F(machine_test, FreeRomsIsHarmlessTwiceAndClearsCurrent) {
  m->sound_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_SOUND_ROM_SIZE, 1));
  m->tile_count = 42;
  machine_reset(m);
  ASSERT_EQ(machine_current, m);
  machine_free_roms(m);
  EXPECT_EQ(m->prog_rom, nullptr);
  EXPECT_EQ(m->sound_rom, nullptr);
  EXPECT_EQ(m->tile_count, 42u);
  EXPECT_EQ(machine_current, nullptr);
  EXPECT_EQ(sonette_rom, nullptr);
  machine_free_roms(m);
  EXPECT_EQ(m->prog_rom, nullptr);
}

// machine_current points at another record, so freeing m's ROMs must leave it alone. The test
// clears it by hand afterwards so that later tests start with no current record.
TEST_F(machine_test, FreeRomsLeavesAnotherCurrentRecord) {
  machine other{};
  machine_make_current(&other);
  machine_free_roms(m);
  EXPECT_EQ(machine_current, &other);
  machine_current = nullptr;
}

// 0xFF keeps 0xF0 and 0x0F keeps 0, so only bits 4 to 7 are stored, while the input word is stored
// whole.
TEST_F(machine_test, SetDipsKeepsBitsFourToSeven) {
  machine_set_dips(m, 0xFF);
  EXPECT_EQ(m->dip_byte, 0xF0);
  machine_set_dips(m, 0x0F);
  EXPECT_EQ(m->dip_byte, 0x00);
  machine_set_inputs(m, 0x12345678);
  EXPECT_EQ(m->input_word, 0x12345678u);
}

}  // namespace
