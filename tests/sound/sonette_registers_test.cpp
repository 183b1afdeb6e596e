// Sonette chip: reset, register file, start-address latching, data port, timer and the check of a
// restored chip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "sound/sonette.h"
#include "tests/sound/sonette_fixture.h"

// Every byte of the state is first filled with 0x5A, so any field the reset leaves untouched shows
// up as nonzero. The gains are nonzero here, so the reset keeps them. The options value 4 is the
// bit that enables start-address latching.
TEST_F(SonetteTest, ResetClearsEverythingButTheGains) {
  std::memset(chip_, 0x5A, sizeof *chip_);
  for (float& g : chip().gain) g = 0.5f;
  sonette_reset(chip_);
  for (float g : chip().gain) EXPECT_EQ(g, 0.5f);
  EXPECT_EQ(chip().options, 4);
  EXPECT_EQ(chip().port_size, 0x20000u);
  EXPECT_EQ(chip().port_pos, 0u);
  EXPECT_EQ(chip().port_bank, 0u);
  EXPECT_EQ(chip().reverb_pos, 0u);
  EXPECT_EQ(chip().timer_rate, 0u);
  EXPECT_EQ(chip().timer_count, 0u);
  EXPECT_EQ(chip().timer_on, 0);
  EXPECT_EQ(chip().timer_out, 0);
  for (uint8_t r : chip().registers) ASSERT_EQ(r, 0);
  for (int16_t w : chip().ram) ASSERT_EQ(w, 0);
  for (const sonette_channel& ch : chip().channels) {
    EXPECT_EQ(ch.position, 0);
    EXPECT_EQ(ch.fraction, 0u);
    EXPECT_EQ(ch.last, 0);
    EXPECT_EQ(ch.previous, 0);
  }
}

// The first gain alone decides: with gain[0] at zero, the reset sets every gain to 1.0, even
// though the other seven held 3.0.
TEST_F(SonetteTest, ResetSetsUnitGainsWhenTheFirstGainIsZero) {
  for (float& g : chip().gain) g = 3.0f;
  chip().gain[0] = 0.0f;
  sonette_reset(chip_);
  for (float g : chip().gain) EXPECT_EQ(g, 1.0f);
}

// The checks are consistent with a volume step of 0.5625 dB below a 0.25 base: entry 64 is 0.25 x
// 10^(-36/20). They also match pan entries of sqrt(p/14): 7 gives sqrt(0.5) and 14 gives 1.
TEST(SonetteTables, VolumeAndPan) {
  sonette_build_tables();
  EXPECT_EQ(sonette_volume_table[0], 0.25);
  EXPECT_NEAR(sonette_volume_table[64], 0.25 * std::pow(10.0, -36.0 / 20.0), 1e-15);
  EXPECT_NEAR(sonette_volume_table[255], 0.25 * std::pow(10.0, -0.5625 * 255 / 20.0), 1e-18);
  EXPECT_EQ(sonette_pan_table[0], 0.0);
  EXPECT_EQ(sonette_pan_table[7], std::sqrt(0.5));
  EXPECT_EQ(sonette_pan_table[14], 1.0);
}

// With control bit 0 set, the start bytes of channel 1 (0x2C-0x2E) go to start_shadow. A key-on of
// bit 1 (0x02) then copies them into the registers. With control 0x00 they land at once.
TEST_F(SonetteTest, StartAddressLatching) {
  struct Case {
    uint8_t control;
    bool latched;
  };
  for (Case c : {Case{0x01, true}, Case{0x00, false}, Case{0x81, true}}) {
    SCOPED_TRACE(c.control);
    sonette_reset(chip_);
    write(SONETTE_REG_CONTROL, c.control);
    write(0x2C, 0x12);
    write(0x2D, 0x34);
    write(0x2E, 0x05);
    // The three bytes read little-endian: 0x12, 0x34 and 0x05 form 0x053412.
    EXPECT_EQ(start_register(1), c.latched ? 0u : 0x053412u);
    if (c.latched) {
      EXPECT_EQ(chip().start_shadow[1][0], 0x12);
      EXPECT_EQ(chip().start_shadow[1][1], 0x34);
      EXPECT_EQ(chip().start_shadow[1][2], 0x05);
    }
    write(SONETTE_REG_KEY_ON, 0x02);
    EXPECT_EQ(start_register(1), 0x053412u);
    // Only the keyed channel receives shadow bytes; channel 0 keeps its zero start.
    EXPECT_EQ(start_register(0), 0u);
  }
}

// With options cleared, even a set control bit 0 lets the start byte 0x0C land directly.
TEST_F(SonetteTest, LatchingNeedsOptionBitTwo) {
  chip().options = 0;
  write(SONETTE_REG_CONTROL, 0x01);
  write(0x0C, 0x77);
  EXPECT_EQ(chip().registers[0x0C], 0x77);
  // Only the start bytes latch: the loop address and registers above 0xFF land directly.
  chip().options = 4;
  write(0x08, 0x66);
  write(0x10C, 0x55);
  EXPECT_EQ(chip().registers[0x08], 0x66);
  EXPECT_EQ(chip().registers[0x10C], 0x55);
}

// A key-on ORs the value into the active set and a key-off clears its bits: 0x0F | 0x30 = 0x3F and
// 0xFF & ~0x0F = 0xF0. With control 0x81 the set is left as seeded.
TEST_F(SonetteTest, KeyOnAndKeyOff) {
  struct Case {
    uint8_t control;
    uint8_t active_before;
    uint32_t reg;
    uint8_t value;
    uint8_t active_after;
  };
  const Case cases[] = {
      {0x01, 0x00, SONETTE_REG_KEY_ON, 0x81, 0x81},
      {0x01, 0x0F, SONETTE_REG_KEY_ON, 0x30, 0x3F},
      {0x01, 0xFF, SONETTE_REG_KEY_OFF, 0x0F, 0xF0},
      {0x81, 0x00, SONETTE_REG_KEY_ON, 0xFF, 0x00},  // frozen: the active set stays
      {0x81, 0xFF, SONETTE_REG_KEY_OFF, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.reg << " " << int(c.value));
    sonette_reset(chip_);
    write(SONETTE_REG_CONTROL, c.control);
    // The active register is seeded directly, so the test does not depend on an earlier key-on.
    chip().registers[SONETTE_REG_ACTIVE] = c.active_before;
    write(c.reg, c.value);
    EXPECT_EQ(chip().registers[SONETTE_REG_ACTIVE], c.active_after);
    EXPECT_EQ(read(c.reg), c.value);  // the register keeps the value written
  }
}

// Under freeze the key-on still moves the latched 0xAB into register 0x0C but does not set channel
// 0 active. The key-on register still reads back what was written.
TEST_F(SonetteTest, FrozenKeyOnStillCopiesLatchedStart) {
  write(SONETTE_REG_CONTROL, 0x81);
  write(0x0C, 0xAB);
  write(SONETTE_REG_KEY_ON, 0x01);
  EXPECT_EQ(chip().registers[0x0C], 0xAB);
  EXPECT_FALSE(active(0));
  EXPECT_EQ(read(SONETTE_REG_KEY_ON), 0x01);
}

TEST_F(SonetteTest, ActiveRegisterIsDirectlyWritable) {
  write(SONETTE_REG_ACTIVE, 0x5A);
  EXPECT_EQ(read(SONETTE_REG_ACTIVE), 0x5A);
}

// 0x22B is the last register kept, and 0x230 and up are dropped. Writes there are ignored and
// reads give 0. The value 0xFFFFFFFF checks that a huge index is rejected too.
TEST_F(SonetteTest, RegistersOutsideTheFileAreIgnored) {
  for (uint32_t reg : {0x230u, 0x231u, 0x3FFu, 0xFFFFFFFFu}) {
    write(reg, 0x55);
    EXPECT_EQ(read(reg), 0);
  }
  write(0x22B, 0x99);
  write(0x150, 0x98);
  EXPECT_EQ(read(0x22B), 0x99);
  EXPECT_EQ(read(0x150), 0x98);
}

// Bank value 0x80 selects chip RAM, whose window is 0x4000 bytes. Port bytes fill the RAM words
// low byte first, so 0xAA then 0xBB make ram[0] = 0xBBAA.
TEST_F(SonetteTest, DataPortWritesAndReadsChipRam) {
  write(SONETTE_REG_PORT_BANK, 0x80);
  EXPECT_EQ(chip().port_size, 0x4000u);
  write(SONETTE_REG_PORT, 0xAA);
  write(SONETTE_REG_PORT, 0xBB);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(chip().ram);
  EXPECT_EQ(bytes[0], 0xAA);
  EXPECT_EQ(bytes[1], 0xBB);
  EXPECT_EQ(chip().ram[0], int16_t(0xBBAA));
  // Without SONETTE_CONTROL_PORT_READ in control, a read returns 0 and leaves port_pos at 2.
  EXPECT_EQ(read(SONETTE_REG_PORT), 0x0);  // reads disabled: 0 without moving
  EXPECT_EQ(chip().port_pos, 2u);
  // Writing the bank again resets port_pos to 0, so the reads start from byte 0.
  write(SONETTE_REG_PORT_BANK, 0x80);  // rewinds
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_PORT_READ);
  EXPECT_EQ(read(SONETTE_REG_PORT), 0xAA);
  EXPECT_EQ(read(SONETTE_REG_PORT), 0xBB);
  EXPECT_EQ(chip().port_pos, 2u);
}

// After 0x4000 writes the position wraps to 0. The next byte overwrites byte 0, while byte 0x3FFF
// keeps uint8_t(0x3FFF * 7).
TEST_F(SonetteTest, DataPortRamWrapsAfter16K) {
  write(SONETTE_REG_PORT_BANK, 0x80);
  for (int i = 0; i < 0x4000; i++) write(SONETTE_REG_PORT, uint8_t(i * 7));
  EXPECT_EQ(chip().port_pos, 0u);
  write(SONETTE_REG_PORT, 0xEE);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(chip().ram)[0], 0xEE);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(chip().ram)[0x3FFF], uint8_t(0x3FFF * 7));
}

// A ROM bank b starts at b x 0x20000, so bank 3 gives 0x60000. Its window is 0x20000 bytes, and
// reading past the last byte wraps port_pos to 0.
TEST_F(SonetteTest, DataPortRomBankReadsAndWraps) {
  struct Case {
    uint8_t bank;
    uint32_t first;  // sound ROM offset of the bank's first byte
  };
  // Bank 0x40 lies past the 4 MB ROM and folds back modulo its size.
  for (Case c :
       {Case{3, 0x60000}, Case{0, 0}, Case{0x1F, 0x3E0000}, Case{0x40, 0}, Case{0x7F, 0x3E0000}}) {
    SCOPED_TRACE(int(c.bank));
    rom_[c.first] = 0x11;
    rom_[c.first + 1] = 0x22;
    rom_[c.first + 0x1FFFF] = 0x33;
    write(SONETTE_REG_CONTROL, SONETTE_CONTROL_PORT_READ);
    write(SONETTE_REG_PORT_BANK, c.bank);
    EXPECT_EQ(chip().port_size, 0x20000u);
    EXPECT_EQ(read(SONETTE_REG_PORT), 0x11);
    EXPECT_EQ(read(SONETTE_REG_PORT), 0x22);
    // These reads advance over bytes 2 to 0x1FFFE, leaving the next read on the window's last
    // byte.
    for (int i = 2; i < 0x1FFFF; i++) read(SONETTE_REG_PORT);
    EXPECT_EQ(read(SONETTE_REG_PORT), 0x33);
    EXPECT_EQ(chip().port_pos, 0u);
    EXPECT_EQ(read(SONETTE_REG_PORT), 0x11);
    // The marked bytes are cleared so the next bank sees zeros at these offsets.
    rom_[c.first] = rom_[c.first + 1] = rom_[c.first + 0x1FFFF] = 0;
  }
}

// Bank 1 is ROM, so a port write only advances the position; neither the ROM nor the RAM changes.
// With the ROM removed, a read returns 0 but still advances.
TEST_F(SonetteTest, DataPortWithoutRomReadsZeroAndRomWritesOnlyMove) {
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_PORT_READ);
  write(SONETTE_REG_PORT_BANK, 1);
  rom_[0x20000] = 0x99;
  write(SONETTE_REG_PORT, 0x42);  // a ROM bank: only the position moves
  EXPECT_EQ(chip().port_pos, 1u);
  EXPECT_EQ(rom_[0x20000], 0x99);
  for (int16_t w : chip().ram) ASSERT_EQ(w, 0);
  sonette_set_rom(nullptr, 0);
  EXPECT_EQ(read(SONETTE_REG_PORT), 0);
  EXPECT_EQ(chip().port_pos, 2u);
}

// The rate is value + 38, added to the count each tick. The output inverts when the count reaches
// 7200, keeping the remainder. For 0xFF the rate is 293: 24 ticks give 7032 and 25 give 7325,
// leaving 125.
TEST_F(SonetteTest, TimerInvertsEveryPeriod) {
  struct Case {
    uint8_t value;
    int first_inversion;  // tick on which the output first inverts
  };
  for (Case c : {Case{0xFF, 25}, Case{0x00, 190}, Case{0x80, 44}}) {
    SCOPED_TRACE(int(c.value));
    sonette_reset(chip_);
    write(SONETTE_REG_CONTROL, SONETTE_CONTROL_TIMER);
    write(SONETTE_REG_TIMER, c.value);
    EXPECT_EQ(chip().timer_rate, c.value + 38u);
    for (int t = 1; t < c.first_inversion; t++) ASSERT_EQ(sonette_timer_tick(chip_, 1), 0) << t;
    EXPECT_EQ(sonette_timer_tick(chip_, 1), 1);
    // The remainder is first_inversion x rate - 7200. For 0x80, 44 x 166 - 7200 = 104.
    EXPECT_EQ(chip().timer_count, c.first_inversion * (c.value + 38u) - 7200);
  }
}

// Both states start from the same byte copy and advance by the same totals in each round, so batch
// and single ticks are compared cumulatively.
TEST_F(SonetteTest, TimerManyTicksAtOnceMatchSingleTicks) {
  sonette_state other{};
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_TIMER);
  write(SONETTE_REG_TIMER, 0x37);
  std::memcpy(&other, chip_, sizeof other);
  for (int n : {1, 7, 100, 1000, 12345}) {
    uint8_t out = 0;
    for (int k = 0; k < n; k++) out = sonette_timer_tick(&other, 1);
    EXPECT_EQ(sonette_timer_tick(chip_, n), out) << n;
    EXPECT_EQ(chip().timer_count, other.timer_count) << n;
  }
}

TEST_F(SonetteTest, TimerIdleCases) {
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_TIMER);
  // The rate stays 0 until the timer register is written, so no amount of ticks moves the count.
  EXPECT_EQ(sonette_timer_tick(chip_, 1000), 0);  // never written: off
  EXPECT_EQ(chip().timer_count, 0u);
  write(SONETTE_REG_TIMER, 0xFF);
  EXPECT_EQ(sonette_timer_tick(chip_, 0), 0);
  // Zero and negative tick counts change neither the count nor the output.
  EXPECT_EQ(sonette_timer_tick(chip_, -5), 0);
  EXPECT_EQ(chip().timer_count, 0u);
  EXPECT_EQ(sonette_timer_tick(chip_, 25), 1);
  // Control without bit 5 forces the output low; the count keeps running but no longer inverts.
  write(SONETTE_REG_CONTROL, 0x01);
  EXPECT_EQ(chip().timer_out, 0);
  EXPECT_EQ(sonette_timer_tick(chip_, 100), 0);
  // The count is now 125 ticks x 293 = 36625, which leaves 36625 mod 7200 = 625.
  EXPECT_EQ(chip().timer_count, (125 * 293) % 7200u);
  // Rewriting the timer restarts it.
  write(SONETTE_REG_CONTROL, SONETTE_CONTROL_TIMER);
  write(SONETTE_REG_TIMER, 0xFF);
  // Writing the timer register sets the count back to 0.
  EXPECT_EQ(chip().timer_count, 0u);
}

// A fresh chip passes, as does one with a RAM bank and timer value 0 (rate 38). Each lambda then
// breaks one field. The refused values mark the bounds: reverb_pos below 0x2000, a port size
// matching the bank, finite gains from 0 to 16, 0/1 flags, rate 38-293, count below 7200 and
// 16-bit samples.
TEST_F(SonetteTest, CheckStateAcceptsRunningChipsAndRefusesImpossibleValues) {
  char msg[160];
  EXPECT_EQ(sonette_check_state(chip_, msg, sizeof msg), 1);
  write(SONETTE_REG_PORT_BANK, 0x80);
  write(SONETTE_REG_TIMER, 0);
  EXPECT_EQ(sonette_check_state(chip_, msg, sizeof msg), 1);

  const std::function<void(sonette_state&)> breaks[] = {
      [](sonette_state& s) { s.reverb_pos = 0x2000; },
      [](sonette_state& s) { s.port_pos = 0x4000; },
      [](sonette_state& s) { s.port_size = 0x20000; },
      [](sonette_state& s) { s.port_bank = 0x180; },
      [](sonette_state& s) { s.port_bank = 3; },  // size stays 0x4000 for a ROM bank
      [](sonette_state& s) { s.gain[3] = NAN; },
      [](sonette_state& s) { s.gain[0] = INFINITY; },
      [](sonette_state& s) { s.gain[7] = -1.0f; },
      [](sonette_state& s) { s.gain[5] = 16.5f; },
      [](sonette_state& s) { s.timer_out = 2; },
      [](sonette_state& s) { s.timer_on = 7; },
      [](sonette_state& s) { s.timer_rate = 37; },
      [](sonette_state& s) { s.timer_rate = 294; },
      [](sonette_state& s) { s.timer_count = 7200; },
      // A whole unit of phase is left only by a stop, which silences the channel.
      [](sonette_state& s) {
        // A phase of a whole unit or more is refused only together with a nonzero last value.
        s.channels[2].fraction = 0x10000;
        s.channels[2].last = 1;
      },
      [](sonette_state& s) { s.channels[6].last = 32768; },
      [](sonette_state& s) { s.channels[1].previous = -32769; },
  };
  int k = 0;
  for (const auto& corrupt : breaks) {
    SCOPED_TRACE(k++);
    sonette_state copy;
    // Each corruption goes on a copy, so chip_ stays valid for the next case and for the extremes
    // checked below.
    std::memcpy(&copy, chip_, sizeof copy);
    corrupt(copy);
    // The message is cleared first, so finding "sound chip" shows that the check itself wrote it.
    msg[0] = 0;
    EXPECT_EQ(sonette_check_state(&copy, msg, sizeof msg), 0);
    EXPECT_NE(std::string(msg).find("sound chip"), std::string::npos) << msg;
  }

  // Extremes that a running chip can hold pass.
  chip().gain[4] = 16.0f;
  chip().channels[0].last = -32768;
  chip().channels[0].previous = 32767;
  chip().channels[0].fraction = 0xFFFF;
  chip().channels[1].fraction = 0x10000;  // silent after a stop at an end marker
  // With last at 0, even the largest phase passes.
  chip().channels[2].fraction = 0xFFFFFFFF;
  chip().channels[0].position = -1;  // never matches a start address: the channel restarts
  // 0x3FFF is the last byte of the RAM window selected above.
  chip().port_pos = 0x3FFF;
  chip().reverb_pos = 0x1FFF;
  chip().timer_count = 7199;
  EXPECT_EQ(sonette_check_state(chip_, msg, sizeof msg), 1);
}
