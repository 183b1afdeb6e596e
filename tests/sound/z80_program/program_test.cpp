// The board test set's Z80 program through the adapter: commands through the latches and the
// interrupt, replies, NMIs, the chips' output, the data ports, the banked window, the self-test
// and the deliberate jump into untranslated code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/adapter.h"
#include "board/machine.h"
#include "board/memory_map.h"
#include "tests/sound/z80_program/board_set.h"
#include "testrom/defs.h"
#include "tools/shell.h"
#include "tools/testrom_gen/samples.h"
#include "tools/z80_translator/runner.h"
#include "tools/z80_translator/translate.h"

namespace {

// Commands of testrom/z80/main.s.
enum : std::uint8_t {
  cmd_ping = 0,
  cmd_play = 1,
  cmd_keyoff = 2,
  cmd_freeze = 3,
  cmd_port_rom = 4,
  cmd_port_ram = 5,
  cmd_bank = 6,
  cmd_selftest = 7,
  cmd_jump = 8,
  cmd_silence = 9,
  cmd_nmis = 10,
  cmd_timer = 11,
  cmd_port_wrap = 12,
};

// The sound program's variables, as offsets into z80_ram.
constexpr std::uint16_t VAR_NMI_COUNT = TESTROM_Z80_NMI_COUNT - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_IRQ_COUNT = TESTROM_Z80_IRQ_COUNT - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_DIGEST = TESTROM_Z80_DIGEST - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_TRACKED_AT = TESTROM_Z80_TRACKED_AT - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_PORT_RESULT = TESTROM_Z80_PORT_RESULT - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_COPY_AREA = TESTROM_Z80_COPY_AREA - TESTROM_Z80_RAM;
constexpr std::uint16_t VAR_BANK_RESULT = TESTROM_Z80_BANK_RESULT - TESTROM_Z80_RAM;
constexpr std::uint16_t SELFTEST_ENTRY = TESTROM_Z80_SELFTEST_ENTRY;

class Z80ProgramTest : public BoardSetTest {
 protected:
  void SetUp() override {
    BoardSetTest::SetUp();
    if (HasFatalFailure()) return;
    // Both output channels on at unit gain: master volume 40.
    m68k_map_write16(0x268000, 0x03, 0x00FF);
    m68k_map_write16(0x268004, 0x00, 0x00FF);
    for (int i = 0; i < 40; i++) m68k_map_write16(0x268006, 0x01, 0x00FF);
    // The program's reset and chip set-up, the 68000 program's own sequence of commands (one a
    // frame from its fifth frame on, ending silent) and its scene's start, which starts the
    // tune: stopped, so that only what the tests send is heard and no command of the 68000
    // program meets theirs.
    run_m68k_sound();
    until_tune();
    stop_tune();
    irq_count_ = ram16(VAR_IRQ_COUNT);
  }
  std::uint16_t ram16(std::uint16_t offset) const {
    return static_cast<std::uint16_t>(m_->z80_ram[offset] | m_->z80_ram[offset + 1] << 8);
  }
  // The output from the first non-zero sample of either channel on.
  void from_first_sound(std::vector<int>* left, std::vector<int>* right) const {
    size_t first = 0;
    while (first < right_.size() && right_[first] == 0 && left_[first] == 0) first++;
    left->assign(left_.begin() + static_cast<long>(first), left_.end());
    right->assign(right_.begin() + static_cast<long>(first), right_.end());
  }

  std::uint16_t irq_count_ = 0;  // commands taken before the test's own
};

TEST_F(Z80ProgramTest, ResetCopiesAndSetsUpTheChips) {
  static const std::uint8_t initial[17] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87, 0x98,
                                           0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F, 0x77};
  EXPECT_EQ(std::memcmp(m_->z80_ram + VAR_COPY_AREA, initial, sizeof initial), 0);
  EXPECT_EQ(m_->sonette[0].registers[0x22F], 0x31);
  EXPECT_EQ(m_->sonette[1].registers[0x22F], 0x11);
  EXPECT_EQ(m_->sonette[0].timer_rate, 0xFFu + 38u);
  EXPECT_EQ(m_->z80_control, 0x10);
  EXPECT_EQ(m_->z80.IM, 1);
  EXPECT_EQ(m_->z80.halted, 1);  // waiting in the main loop
  EXPECT_EQ(m_->z80.IFF1, 1);
}

TEST_F(Z80ProgramTest, ReplyLatchRoundTrips) {
  for (std::uint8_t v : {0x00, 0x5A, 0xFF}) EXPECT_EQ(command(cmd_ping, v), 0xFF ^ v);
  EXPECT_EQ(command(0x40, 0), 0xFF);  // outside the table
  EXPECT_EQ(ram16(VAR_IRQ_COUNT), irq_count_ + 4);
  EXPECT_EQ(m_->z80.irq_request, 0);
}

TEST_F(Z80ProgramTest, TimerNmisPerFrame) {
  // Rate 0xFF + 38 = 293: the output inverts every 7,200 / 293 samples, so a rising edge comes
  // every 49.1 samples: 16 or 17 in a frame of 811 samples.
  std::uint16_t before = ram16(VAR_NMI_COUNT);
  for (int i = 0; i < 5; i++) {
    ASSERT_EQ(frames(1), 0);
    const std::uint16_t now = ram16(VAR_NMI_COUNT);
    EXPECT_GE(now - before, 16);
    EXPECT_LE(now - before, 17);
    before = now;
  }
  EXPECT_EQ(command(cmd_nmis, 0), static_cast<std::uint8_t>(ram16(VAR_NMI_COUNT)));
  // A faster timer: rate 0x80 + 38 = 166 gives a rising edge every 86.7 samples... per frame
  // 811 x 166 / 14,400 = 9.3: one edge per 2 x 7,200 / 166 samples.
  command(cmd_timer, 0x80);
  EXPECT_EQ(m_->sonette[0].timer_rate, 0x80u + 38u);
  before = ram16(VAR_NMI_COUNT);
  ASSERT_EQ(frames(1), 0);
  EXPECT_GE(ram16(VAR_NMI_COUNT) - before, 9);
  EXPECT_LE(ram16(VAR_NMI_COUNT) - before, 10);
}

TEST_F(Z80ProgramTest, ConstantSamplePlaysItsExactValue) {
  left_.clear();
  right_.clear();
  EXPECT_EQ(command(cmd_play, 0, 2), 0);
  std::vector<int> left, right;
  from_first_sound(&left, &right);
  ASSERT_GE(right.size(), TESTROM_SND_CONST8_LENGTH + 10);
  // Byte 0x40 at volume 0 and gain 1.0, panned fully right: 0x40 x 64 on the right only.
  for (std::uint32_t i = 0; i < TESTROM_SND_CONST8_LENGTH; i++) {
    ASSERT_EQ(right[i], 0x40 * 64) << i;
    ASSERT_EQ(left[i], 0) << i;
  }
  for (std::uint32_t i = TESTROM_SND_CONST8_LENGTH; i < right.size(); i++)
    ASSERT_EQ(right[i], 0) << i;
  EXPECT_EQ(m_->sonette[0].registers[0x22C] & 0x01, 0);  // stopped at the marker
}

TEST_F(Z80ProgramTest, ReverseRampOnADoubleGainChannel) {
  left_.clear();
  right_.clear();
  command(cmd_play, 7, 3);  // chip 1 channel 7, gain 2.0: byte b gives b x 128
  std::vector<int> left, right;
  from_first_sound(&left, &right);
  ASSERT_GE(right.size(), 256u);
  int i = 0;
  for (int b = 127; b >= -127; b--, i++) {
    if (b == 0) {
      ASSERT_EQ(right[static_cast<size_t>(i)], 0);
      continue;
    }
    ASSERT_EQ(right[static_cast<size_t>(i)], b * 128) << i;
  }
  EXPECT_EQ(right[static_cast<size_t>(i)], 0);
}

TEST_F(Z80ProgramTest, ReverbReturnsEightSamplesLater) {
  left_.clear();
  right_.clear();
  command(cmd_play, 8, 2);  // chip 2 channel 0: reverb volume 0, delay 0x40
  std::vector<int> left, right;
  from_first_sound(&left, &right);
  ASSERT_GE(right.size(), 20u);
  // The direct sound 4096 on the right; from the ninth sample on the return adds the send,
  // 16,384 x 0.25 x 0.5 = 2048, to both channels.
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(right[static_cast<size_t>(i)], 4096) << i;
    EXPECT_EQ(left[static_cast<size_t>(i)], 0) << i;
  }
  for (int i = 8; i < 16; i++) {
    EXPECT_EQ(right[static_cast<size_t>(i)], 4096 + 2048) << i;
    EXPECT_EQ(left[static_cast<size_t>(i)], 2048) << i;
  }
}

TEST_F(Z80ProgramTest, KeyOffAndFreeze) {
  command(cmd_play, 2);  // chip 1 channel 2 loops
  EXPECT_EQ(m_->sonette[0].registers[0x22C] & 0x04, 0x04);
  EXPECT_EQ(command(cmd_keyoff, 2), 0x04);
  EXPECT_EQ(m_->sonette[0].registers[0x22C] & 0x04, 0);
  command(cmd_play, 11);  // chip 2 channel 3 loops
  EXPECT_EQ(m_->sonette[1].registers[0x22C] & 0x08, 0x08);
  EXPECT_EQ(command(cmd_freeze, 0x09), 0x91);  // chip 2 frozen
  EXPECT_EQ(command(cmd_keyoff, 0x0B), 0x08);
  EXPECT_EQ(m_->sonette[1].registers[0x22C] & 0x08, 0x08);  // frozen: key off changes nothing
  EXPECT_EQ(command(cmd_freeze, 0x08), 0x11);
  command(cmd_silence, 0);
  EXPECT_EQ(m_->sonette[0].registers[0x22C], 0);
  EXPECT_EQ(m_->sonette[1].registers[0x22C], 0);
}

TEST_F(Z80ProgramTest, DataPorts) {
  // ROM bank 3 through chip 1's port: the bank's head marker.
  const std::uint8_t head[4] = {testrom_bank_head(3, 0), testrom_bank_head(3, 1),
                                testrom_bank_head(3, 2), testrom_bank_head(3, 3)};
  EXPECT_EQ(command(cmd_port_rom, 3), head[0] ^ head[1] ^ head[2] ^ head[3]);
  EXPECT_EQ(std::memcmp(m_->z80_ram + VAR_PORT_RESULT, head, 4), 0);
  // Chip RAM written and read back through the port.
  EXPECT_EQ(command(cmd_port_ram, 0x77), 0xAA ^ 0xBB ^ 0x77);
  const std::uint8_t back[4] = {0xAA, 0xBB, 0x77, 0x00};
  EXPECT_EQ(std::memcmp(m_->z80_ram + VAR_PORT_RESULT, back, 4), 0);
  // 0x4000 writes bring the position back to byte 0.
  EXPECT_EQ(command(cmd_port_wrap, 0, 4), 0xC3);
  EXPECT_EQ(m_->sonette[0].port_pos, 1u);
}

TEST_F(Z80ProgramTest, BankedWindow) {
  struct Case {
    std::uint8_t bank;
    std::uint8_t marker;  // the 128 KB image repeats from bank 8 on
  };
  for (const Case& c : {Case{3, 3}, Case{7, 7}, Case{9, 1}, Case{15, 7}}) {
    EXPECT_EQ(command(cmd_bank, c.bank), c.marker);
    const std::uint8_t expected[4] = {c.marker, static_cast<std::uint8_t>(0xFF - c.marker), 0xA5,
                                      0x5A};
    EXPECT_EQ(std::memcmp(m_->z80_ram + VAR_BANK_RESULT, expected, 4), 0) << int(c.bank);
    EXPECT_EQ(m_->z80_control, 0x10 | c.bank);
  }
  EXPECT_EQ(command(cmd_bank, 0), 0xF3);  // bank 0 is the program's own start: DI
}

// The self-test through the translated members gives the digest that the translator's runner
// computes from the same bytes.
TEST_F(Z80ProgramTest, SelfTestDigestMatchesTheRunner) {
  const std::uint8_t low = command(cmd_selftest, 0);
  const std::uint16_t translated = ram16(VAR_DIGEST);
  EXPECT_EQ(low, translated & 0xFF);

  machine* copy = static_cast<machine*>(std::calloc(1, sizeof(machine)));
  copy->z80_rom = static_cast<std::uint8_t*>(std::malloc(MACHINE_Z80_ROM_SIZE));
  std::memcpy(copy->z80_rom, m_->z80_rom, MACHINE_Z80_ROM_SIZE);
  copy->sound_rom = static_cast<std::uint8_t*>(std::calloc(1, MACHINE_SOUND_ROM_SIZE));
  machine_reset(copy);
  z80_context& z = copy->z80;
  z.SP = 0xDFFE;  // as inside the interrupt handler's call
  z80_push(&z, 0xFFFF);
  z.pc = SELFTEST_ENTRY;
  int steps = 0;
  while (z.pc != 0xFFFF && steps++ < 100000) {
    std::uint8_t bytes[4];
    for (int i = 0; i < 4; i++) bytes[i] = z80_read8(static_cast<std::uint16_t>(z.pc + i));
    xlat_z80_plan plan;
    char why[160];
    ASSERT_EQ(xlat_z80_decode(bytes, z.pc, &plan, why, sizeof why), 1) << std::hex << z.pc << why;
    z.pc = static_cast<std::uint16_t>(xlat_z80_run_plan(&z, plan));
  }
  EXPECT_EQ(z.pc, 0xFFFF);
  const std::uint16_t run =
      static_cast<std::uint16_t>(copy->z80_ram[VAR_DIGEST] | copy->z80_ram[VAR_DIGEST + 1] << 8);
  EXPECT_EQ(run, translated);
  EXPECT_NE(run, 0);
  machine_free_roms(copy);
  std::free(copy);
  machine_make_current(m_);
}

// The self-test's JP (HL) whose HL was loaded several instructions and a jump over data before
// it (testrom/z80/idioms.s, which stores HL on the way) goes to code that only the tracking of
// HL finds: the build's translation with the set's hints has a member there, one without the
// tracking has none.
TEST_F(Z80ProgramTest, TrackedJumpLeadsToCodeTheGapsHide) {
  command(cmd_selftest, 0);
  const std::uint16_t target = ram16(VAR_TRACKED_AT);
  ASSERT_NE(target, 0);
  xlat_z80_hints hints;
  char msg[256];
  ASSERT_EQ(
      xlat_z80_parse_hints(tool_read_text(GORLUND_TESTSET_Z80_HINTS), &hints, msg, sizeof msg), 1)
      << msg;
  EXPECT_TRUE(hints.entries.empty());
  EXPECT_TRUE(hints.tables.empty());
  for (bool tracking : {true, false}) {
    xlat_z80_translation t;
    xlat_z80_translate(m_->z80_rom, MACHINE_Z80_ROM_SIZE, hints, tracking, &t);
    EXPECT_TRUE(t.refused.empty());
    bool found = false;
    for (const xlat_z80_member_plan& m : t.members) found = found || m.plan.address == target;
    EXPECT_EQ(found, tracking) << std::hex << target;
  }
}

TEST_F(Z80ProgramTest, JumpIntoTheBankedWindowStopsTheFrame) {
  send(cmd_jump, 0);
  std::string err;
  testing::internal::CaptureStderr();
  EXPECT_EQ(frames(1, &err), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Z80: missing translated code at 8000\n");
  EXPECT_EQ(err,
            "The Z80 sound program reached address 8000, which has no translated code in this "
            "build.");
  EXPECT_EQ(z80_missing_pc(), 0x8000);
  EXPECT_EQ(m_->z80.pc, 0x8000);
}

}  // namespace
