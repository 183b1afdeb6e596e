// The serial EEPROM's protocol, driven pin write by pin write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/eeprom.h"

namespace {

// Plays a script of pin operations on a device and records what it shows:
//   S select, D deselect, X select with clock and data-in high in the same write,
//   0 1 clock in a bit (x is a don't-care 0), c clock with data-in 0 and record data-out,
//   o record data-out, s record the protocol state, w wait 30,000 cycles, W wait 130,000.
// Every pin write advances the cycle count by 10.
struct eeprom_driver {
  // Each driver owns its device and its own record of what it has seen, so cases share no state.
  eeprom_state e{};
  std::uint64_t t = 1000;
  std::string seen;

  // All three pins go in one call stamped with the current time, then time moves on by 10, so the
  // time of the last write is always t - 10.
  void write(unsigned di, unsigned cs, unsigned clk) {
    eeprom_write_pins(&e, di, cs, clk, t);
    t += 10;
  }

  // Chip select is kept as it is and the clock goes low then high, so the device sees one rising
  // edge with data-in already set; each bit costs 20 cycles.
  void clock(unsigned di) {
    write(di, e.cs, 0);
    write(di, e.cs, 1);
  }

  // seen accumulates across calls, and spaces or any other characters fall to the default and are
  // skipped, so scripts can be spaced for reading.
  std::string run(const char* script) {
    for (const char* p = script; *p; ++p) {
      switch (*p) {
        case 'S': write(0, 1, 0); break;
        case 'D': write(0, 0, 0); break;
        case 'X': write(1, 1, 1); break;
        case '0':
        case 'x': clock(0); break;
        case '1': clock(1); break;
        case 'c':
          clock(0);
          // Data-out is sampled after the rising edge, so it shows the bit that edge shifted out.
          seen += char('0' + eeprom_data_out(&e));
          break;
        case 'o': seen += char('0' + eeprom_data_out(&e)); break;
        case 's': seen += char('0' + e.state); break;
        case 'w': t += 30000; break;
        case 'W': t += 130000; break;
        default: break;
      }
    }
    return seen;
  }
};

// The image stores k ^ 0x39 at byte k, so byte 5 is 0x05 ^ 0x39 = 0x3C.
constexpr int ADDR = 5;
constexpr std::uint8_t BYTE = 0x3C;  // the image's byte at ADDR

// A command is a start bit 1, two operation bits, then nine address bits; with operation 00 the
// first two address bits pick enable (11), disable (00) or erase all (10) and the rest are
// don't-cares. WRITE_A5 writes 0xA5 (10100101) to address 5 and leaves chip select high, so the
// script decides when to deselect.
#define EWEN "S 1 00 11xxxxxxx D "
#define EWDS "S 1 00 00xxxxxxx D "
#define WRITE_A5 "S 1 01 000000101 10100101 "

struct protocol_case {
  const char* label;
  const char* script;
  const char* seen;
  int data;  // expected byte at ADDR; -1: every byte 0xFF
  int lock;
  int dirty;
};

// In the first case, after the twelve command bits data-out shows 0, eight clocks then give
// 00111100 = 0x3C, and two more clocks give 0 as the register shifts past the byte.
const protocol_case cases[] = {
    {"read: data-out 0 after the command, then bit 7 first; the shift register runs on below the "
     "byte",
     "S 1 10 000000101 o cccccccc cc s",
     "0"
     "00111100"
     "00"
     "3",
     BYTE, 1, 0},
    {"read ignores address bits 8-7", "S 1 10 110000101 cccccccc", "00111100", BYTE, 1, 0},
    {"deselecting ends a read", "S 1 10 000000101 cc D s o",
     "00"
     "0"
     "1",
     BYTE, 1, 0},
    {"select and clock in one write take no start bit", "X s 1 10 000000101 cccccccc",
     "1"
     "00111100",
     BYTE, 1, 0},
    {"zeros while waiting for the start bit do nothing", "S 000 s 1 10 000000101 cccccccc",
     "1"
     "00111100",
     BYTE, 1, 0},
    {"write while locked: bits taken in and dropped", WRITE_A5 "s o D",
     "0"
     "1",
     BYTE, 1, 0},
    {"write after write enable commits the byte", EWEN WRITE_A5 "s o c s",
     "5"
     "1"
     "1"
     "5",
     0xA5, 0, 1},
    {"write with operation bits 11 writes like 01", EWEN "S 1 11 000000101 10100101 s", "5", 0xA5,
     0, 1},
    {"write lands at the low 7 address bits", EWEN "S 1 01 110000101 10100101 s", "5", 0xA5, 0, 1},
    {"read back a written byte", EWEN WRITE_A5 "D w S 1 10 000000101 cccccccc", "10100101", 0xA5, 0,
     1},
    {"select during the busy time: no start bit until it has passed",
     EWEN WRITE_A5 "D S s 1 s w 1 s",
     "1"
     "1"
     "2",
     0xA5, 0, 1},
    {"a command during the busy time is ignored", EWEN WRITE_A5 "D S 1 01 000000101 11111111 s",
     "1", 0xA5, 0, 1},
    {"write disable locks again", EWEN EWDS WRITE_A5 "s", "0", BYTE, 1, 0},
    {"erase all while unlocked", EWEN "S 1 00 10xxxxxxx s D", "5", -1, 0, 1},
    {"erase all while locked changes nothing", "S 1 00 10xxxxxxx s D", "0", BYTE, 1, 0},
    {"erase all makes the device busy for 128,000 cycles",
     EWEN "S 1 00 10xxxxxxx D S 1 s w w w 1 s W 1 s",
     "1"
     "1"
     "2",
     -1, 0, 1},
    {"command 00-01 changes nothing and ends the command", "S 1 00 01xxxxxxx s 1 s D",
     "0"
     "0",
     BYTE, 1, 0},
};

class EepromProtocol : public testing::TestWithParam<protocol_case> {};

// Every byte other than ADDR is compared with the image, so a write or erase that reaches any
// other address fails; a case with data -1 instead expects the whole array at 0xFF.
TEST_P(EepromProtocol, FollowsThePinSequence) {
  const protocol_case& c = GetParam();
  std::uint8_t image[EEPROM_SIZE];
  for (int k = 0; k < EEPROM_SIZE; ++k) image[k] = static_cast<std::uint8_t>(k ^ 0x39);
  eeprom_driver d;
  eeprom_init(&d.e, image);
  // Guards that eeprom_init copied the image, so a wrong result below comes from the script.
  ASSERT_EQ(d.e.data[ADDR], BYTE);

  EXPECT_EQ(d.run(c.script), c.seen) << c.label;
  if (c.data < 0) {
    for (int k = 0; k < EEPROM_SIZE; ++k) ASSERT_EQ(d.e.data[k], 0xFF) << c.label;
  } else {
    EXPECT_EQ(d.e.data[ADDR], c.data) << c.label;
    for (int k = 0; k < EEPROM_SIZE; ++k) {
      if (k != ADDR) {
        ASSERT_EQ(d.e.data[k], image[k]) << c.label << " byte " << k;
      }
    }
  }
  EXPECT_EQ(d.e.lock, c.lock) << c.label;
  EXPECT_EQ(d.e.dirty, static_cast<std::uint32_t>(c.dirty)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Sequences, EepromProtocol, testing::ValuesIn(cases));

// addr keeps all nine address bits (110000101 gives 0x185), although reads and writes use only the
// low seven; the 00 commands leave it at 0, and 00 01 decodes as EEPROM_CMD_OTHER.
TEST(Eeprom, DecodesCommandsIntoLastCommandAndAddress) {
  struct {
    const char* script;
    std::uint8_t last_cmd;
    std::uint16_t addr;
  } rows[] = {
      {"S 1 10 110000101", EEPROM_CMD_READ, 0x185},
      {"S 1 01 000000111", EEPROM_CMD_WRITE, 0x007},
      {"S 1 00 00xxxxxxx", EEPROM_CMD_WRITE_DISABLE, 0},
      {"S 1 00 11xxxxxxx", EEPROM_CMD_WRITE_ENABLE, 0},
      {"S 1 00 10xxxxxxx", EEPROM_CMD_ERASE_ALL, 0},
      {"S 1 00 0111xxxxx", EEPROM_CMD_OTHER, 0},
  };
  for (const auto& r : rows) {
    eeprom_driver d;
    eeprom_init(&d.e, nullptr);
    d.run(r.script);
    EXPECT_EQ(d.e.last_cmd, r.last_cmd) << r.script;
    EXPECT_EQ(d.e.addr, r.addr) << r.script;
  }
}

TEST(Eeprom, ReadyLineFollowsTheBusyTime) {
  eeprom_driver d;
  eeprom_init(&d.e, nullptr);
  d.run(EWEN WRITE_A5);
  // The last pin write is the rising edge that took the final data bit, and the busy time is
  // counted from it.
  std::uint64_t committed = d.t - 10;
  EXPECT_EQ(d.e.busy_until, committed + EEPROM_WRITE_BUSY);
  EXPECT_EQ(eeprom_ready(&d.e, committed + EEPROM_WRITE_BUSY - 1), 0u);
  EXPECT_EQ(eeprom_ready(&d.e, committed + EEPROM_WRITE_BUSY), 1u);
}

TEST(Eeprom, InitWithAnImageTakesItAndClearsDirty) {
  eeprom_driver d;
  eeprom_init(&d.e, nullptr);
  // The trailing S leaves the device selected, so the init is shown to reset a selected device.
  d.run(EWEN WRITE_A5 "S");
  ASSERT_EQ(d.e.dirty, 1u);
  std::uint8_t image[EEPROM_SIZE];
  std::memset(image, 0x77, sizeof image);
  eeprom_init(&d.e, image);
  EXPECT_EQ(d.e.data[0], 0x77);
  EXPECT_EQ(d.e.data[ADDR], 0x77);
  EXPECT_EQ(d.e.dirty, 0u);
  EXPECT_EQ(d.e.lock, 1);
  EXPECT_EQ(d.e.state, EEPROM_IDLE);
  EXPECT_EQ(d.e.busy_until, 0u);
}

// A high score written just before a reset must still reach the EEPROM file: the init that
// comes with the reset keeps the contents and the dirty flag.
TEST(Eeprom, InitWithoutAnImageKeepsContentsAndDirty) {
  // The script ends selected and mid-protocol, so the checks of cs, cs_rise, shift and state show
  // the init clears the pin state while data and dirty are kept.
  eeprom_driver d;
  eeprom_init(&d.e, nullptr);
  d.run(EWEN WRITE_A5 "S");
  ASSERT_EQ(d.e.data[ADDR], 0xA5);
  eeprom_init(&d.e, nullptr);
  EXPECT_EQ(d.e.data[ADDR], 0xA5);
  EXPECT_EQ(d.e.dirty, 1u);
  EXPECT_EQ(d.e.lock, 1);
  EXPECT_EQ(d.e.state, EEPROM_IDLE);
  EXPECT_EQ(d.e.cs, 0);
  EXPECT_EQ(d.e.busy_until, 0u);
  EXPECT_EQ(d.e.cs_rise, 0u);
  EXPECT_EQ(d.e.shift, 0u);
}

}  // namespace
