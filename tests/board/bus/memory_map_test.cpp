// The 68000 memory map: every row of the read and write tables, the byte and long accessors,
// the side effects of writes, the input ports and the interrupt acknowledge.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/memory_map.h"
#include "m68k/m68k.h"
#include "board/machine_video.h"
#include "tests/board/bus/test_machine.h"
#include "video/video.h"

namespace {

// Fixture giving each test a fresh test_machine. The map functions take no machine argument and
// act on the record in machine_current, so any test that points machine_current at a copy sets it
// back to m before it uses m.
class MemoryMap : public ::testing::Test {
 protected:
  test_machine tm;
  // Members initialise in declaration order, so tm must stay declared above m for tm.m to be valid
  // here.
  machine* m = tm.m;
};

// ---- Reads --------------------------------------------------------------------------------

struct read_row {
  // Label printed when a row fails.
  const char* what;
  // Full 32-bit address handed to the word read; some rows set bits above 23 to check that they
  // are dropped.
  uint32_t address;
  // Expected word; 0xFFFF is what unmapped and write-only locations read as in these rows.
  uint16_t expected;
};

// Fills each readable block with a recognisable word near its edges.
void fill_readable(test_machine& tm) {
  machine* m = tm.m;
  tm.set_rom_word(0x001234, 0xABCD);
  tm.set_rom_word(0x1FFFFE, 0x1FFE);
  // The RAM blocks are byte arrays read big-endian, high byte at the even index, so bytes 0x20 and
  // 0x01 read back as the word 0x2001 at 0x200000. The video arrays hold whole words.
  m->main_ram[0x0000] = 0x20;
  m->main_ram[0x0001] = 0x01;
  m->main_ram[0xFFFE] = 0x2F;
  m->main_ram[0xFFFF] = 0xFE;
  m->video.sprite_ram[0] = 0x5100;
  m->video.sprite_ram[2047] = 0x51FF;
  m->work_ram[0x0000] = 0x21;
  m->work_ram[0x0001] = 0x10;
  m->work_ram[0xEFFE] = 0x21;
  m->work_ram[0xEFFF] = 0xFE;
  m->scanlet_ram[0x0002] = 0x24;
  m->scanlet_ram[0x0003] = 0xC2;
  m->scanlet_ram[0x3FFE] = 0x4F;
  m->scanlet_ram[0x3FFF] = 0xFE;
  m->scanlet_regs[0x0E] = 0x25;
  m->scanlet_regs[0x0F] = 0x0E;
  m->video.coproc_regs[0] = 0xC000;
  m->video.coproc_regs[31] = 0xC03E;
  // Only the low lane of the reply word is driven; the read table expects 0xFF5A from this byte.
  m->sound_reply = 0x5A;
  // Tickel registers are bytes that read in the low lane with 0xFF above: register 0 at 0x260000
  // gives 0xFF60, register 15 at 0x26001E gives 0xFF6F.
  m->tickel_regs[0] = 0x60;
  m->tickel_regs[15] = 0x6F;
  // The window at 0x300000 shows the page chosen here. 0x300006 and 0x302006 both read word 3, and
  // 0x307FFE reads word 0xFFF, so the window repeats the first 0x1000 words of the page.
  m->video.vram_page = 5;
  m->video.vram[5 * VIDEO_PAGE_WORDS + 3] = 0x3006;
  m->video.vram[5 * VIDEO_PAGE_WORDS + 0xFFF] = 0x3FFF;
  m->video.palette[0] = 0x3300;
  m->video.palette[4095] = 0x3FFE;
  // Writes that land in write-only registers must not show up in reads.
  m->video.sprigg_regs[0] = 0x12;
  m->video.sprigg_wregs[6] = 0x1234;
  m->video.blendel_regs[0] = 0x1234;
  m->video.priorel_regs[0] = 0x12;
  m->video.tessel_regsb[0] = 0x1234;
  m->video.tessel_regs[0] = 0x1234;
  // Latch 1 and the volume are write-only as well; their words at 0x26800C and 0x268006 must still
  // read 0xFFFF.
  m->sound_latch1 = 0x12;
  m->master_volume = 0x12;
  // Something to read back through the two ROM windows.
  for (uint32_t i = 0; i < 0x10000; i++) {
    // Different multipliers keep neighbouring bytes and the two ROMs apart, so a window that reads
    // the wrong offset or ROM gives a different word.
    m->sprite_rom[i] = uint8_t(i * 7 + 1);
    m->tile_rom[i] = uint8_t(i * 13 + 5);
  }
}

// Each row reads one word through the raw map. An odd address reads the word at the even address
// below it, as the rows at 0x001235 and 0x268015 show.
TEST_F(MemoryMap, WordReadsFollowTheTable) {
  fill_readable(tm);
  const read_row rows[] = {
      {"program ROM", 0x001234, 0xABCD},
      {"program ROM, odd address", 0x001235, 0xABCD},
      {"program ROM, last word", 0x1FFFFE, 0x1FFE},
      {"main RAM, first word", 0x200000, 0x2001},
      {"main RAM, last word", 0x20FFFE, 0x2FFE},
      {"sprite RAM, first word", 0x210000, 0x5100},
      {"sprite RAM, last word", 0x210FFE, 0x51FF},
      {"work RAM, first word", 0x211000, 0x2110},
      {"work RAM, last word", 0x21FFFE, 0x21FE},
      {"Scanlet RAM", 0x24C002, 0x24C2},
      {"Scanlet RAM, last word", 0x24FFFE, 0x4FFE},
      {"Scanlet registers", 0x25000E, 0x250E},
      {"coprocessor register 0", 0x25C000, 0xC000},
      {"coprocessor register 31", 0x25C03E, 0xC03E},
      {"sound word 8", 0x268010, 0xFF00},
      {"sound reply", 0x268014, 0xFF5A},
      {"sound reply, odd address", 0x268015, 0xFF5A},
      {"sound control reads open", 0x268000, 0xFFFF},
      {"volume reads open", 0x268006, 0xFFFF},
      {"latch 1 reads open", 0x26800C, 0xFFFF},
      {"last sound word", 0x26801E, 0xFFFF},
      {"Tickel register 0", 0x260000, 0xFF60},
      {"Tickel register 15", 0x26001E, 0xFF6F},
      {"VRAM window", 0x300006, 0x3006},
      {"VRAM window, second copy", 0x302006, 0x3006},
      {"VRAM window, fourth copy", 0x306006, 0x3006},
      {"VRAM window, last word", 0x307FFE, 0x3FFF},
      {"palette, first word", 0x330000, 0x3300},
      {"palette, last word", 0x331FFE, 0x3FFE},
      {"address bits above 23 ignored", 0xFF200000, 0x2001},
      {"below main RAM's mirror", 0x220000, 0xFFFF},
      {"Sprigg byte registers", 0x240000, 0xFFFF},
      {"Sprigg word registers", 0x24401C, 0xFFFF},
      {"Blendel", 0x254000, 0xFFFF},
      {"Priorel", 0x258000, 0xFFFF},
      {"past the coprocessor", 0x25C040, 0xFFFF},
      {"past the Tickel registers", 0x260020, 0xFFFF},
      {"sound interrupt", 0x264000, 0xFFFF},
      {"Tessel byte registers", 0x26C000, 0xFFFF},
      {"Tessel registers", 0x270000, 0xFFFF},
      {"EEPROM pins", 0x27C000, 0xFFFF},
      {"past the VRAM window", 0x308000, 0xFFFF},
      {"past the tile ROM window", 0x312000, 0xFFFF},
      {"past the palette", 0x332000, 0xFFFF},
      {"top of the space", 0xFFFFFE, 0xFFFF},
  };
  // Every row is checked even after a failure, and the row's label names the one that failed.
  for (const read_row& row : rows)
    EXPECT_EQ(m68k_map_read16(row.address), row.expected) << row.what;
}

// The window words are compared with the chips' own ROM read functions rather than fixed values,
// so the check holds whatever ROM address those functions form from the registers set here.
TEST_F(MemoryMap, RomWindowsReadThroughTheVideoChips) {
  fill_readable(tm);
  // Sprigg registers 4 and 7 and the tile bank are fixed before reading so that both windows point
  // at known settings.
  m->video.sprigg_regs[4] = 0x07;
  m->video.sprigg_regs[7] = 0x01;
  m->video.tile_rom_bank = 0;
  for (unsigned i = 0; i < 8; i++)
    EXPECT_EQ(m68k_map_read16(0x244000 + 2 * i), sprigg_rom_read(m, i)) << i;
  // The eight ROM words end at 0x24400E; the next word starts the write-only word registers.
  EXPECT_EQ(m68k_map_read16(0x244010), 0xFFFF);  // the word registers read open
  // The tile window covers words 0 to 0xFFF; 0x312000, one past it, reads open in the table above.
  for (unsigned i : {0u, 1u, 2u, 0xFFFu})
    EXPECT_EQ(m68k_map_read16(0x310000 + 2 * i), tessel_rom_read(m, i)) << i;
}

// A byte read returns the high byte at an even address and the low byte at an odd one; a long read
// joins the word at the address with the word 2 above it.
TEST_F(MemoryMap, ByteAndLongReads) {
  fill_readable(tm);
  EXPECT_EQ(m68k_read8(0x001234), 0xAB);
  EXPECT_EQ(m68k_read8(0x001235), 0xCD);
  EXPECT_EQ(m68k_read8(0x20FFFF), 0xFE);
  EXPECT_EQ(m68k_read8(0x211001), 0x10);
  EXPECT_EQ(m68k_read8(0x210000), 0x51);  // sprite RAM: high byte of the word
  EXPECT_EQ(m68k_read8(0x268015), 0x5A);
  EXPECT_EQ(m68k_read8(0x268014), 0xFF);
  EXPECT_EQ(m68k_read16(0x001235), 0xABCD);

  // The low half is the untouched word at 0x200002, which reads 0.
  EXPECT_EQ(m68k_read32(0x200000), 0x20010000u);
  // 0x001233 gives words 0x001232 (0) and 0x001234 (0xABCD).
  EXPECT_EQ(m68k_read32(0x001233), 0x0000ABCDu);  // odd: taken as the even address below
  // A long read across the end of a block takes its second word from the next one.
  EXPECT_EQ(m68k_read32(0x20FFFE), 0x2FFE5100u);
  // The last ROM word is followed by the first main RAM word.
  EXPECT_EQ(m68k_read32(0x1FFFFE), 0x1FFE2001u);
  // Past the end of work RAM, 0x220000 is unmapped, so the low half reads 0xFFFF.
  EXPECT_EQ(m68k_read32(0x21FFFE), 0x21FEFFFFu);
  // The second word's address wraps at 24 bits.
  EXPECT_EQ(m68k_read32(0xFFFFFE), 0xFFFF0020u);
  // 0xFFFFFFFF is cut to 0xFFFFFF and taken as 0xFFFFFE, so the low half is the ROM word at
  // address 0, as in the line above.
  EXPECT_EQ(m68k_read32(0xFFFFFFFF), 0xFFFF0020u);
}

// The byte and long accessors answer RAM and ROM directly; everywhere they must give what the
// word map gives: a byte is one lane of its word, a long the word at the address and the word
// 2 above it (wrapping at 24 bits).
TEST_F(MemoryMap, ByteAndLongReadsAgreeWithTheWordMap) {
  fill_readable(tm);
  for (uint32_t i = 0; i < 0x10000; i++) {
    m->main_ram[i] = uint8_t(i * 3 + 1);
    // Work RAM is smaller than 64 KiB, so only main RAM gets the full range.
    if (i < sizeof m->work_ram) m->work_ram[i] = uint8_t(i * 5 + 2);
  }
  std::vector<uint32_t> addresses;
  // Each edge contributes 32 consecutive addresses, both parities, around a block boundary.
  for (uint32_t edge : {0x000000u, 0x1FFFF0u, 0x200000u, 0x20FFF0u, 0x210FF0u, 0x211000u, 0x21FFF0u,
                        0x24C000u, 0x24FFF0u, 0x300000u, 0xFFFFF0u})
    for (uint32_t a = edge; a < edge + 0x20; a++) addresses.push_back(a);
  // The step is odd, so the sample alternates between even and odd addresses and drifts across
  // every block.
  for (uint32_t a = 0; a < 0x1000000; a += 0x1003)  // a scattered sample of the whole space
    addresses.push_back(a);
  for (uint32_t high : {0x01000000u, 0xFF000000u})  // bits above 23 do not count
    for (uint32_t a : {0x200001u, 0x20FFFEu, 0x21FFFFu, 0xFFFFFEu}) addresses.push_back(high | a);
  for (uint32_t a : addresses) {
    const uint16_t word = m68k_map_read16(a);
    EXPECT_EQ(m68k_read16(a), word) << std::hex << a;
    // The expected byte is the lane chosen by bit 0: 0x211001 takes the low byte of the word at
    // 0x211000.
    EXPECT_EQ(m68k_read8(a), uint8_t(a & 1 ? word : word >> 8)) << std::hex << a;
    // For an odd address, a + 2 is odd too; the map takes it as the even word below, matching the
    // long read's alignment.
    EXPECT_EQ(m68k_read32(a), uint32_t(word) << 16 | m68k_map_read16(a + 2)) << std::hex << a;
  }
}

// The same for writes: a byte write is the word map's write of one lane, a long write two word
// writes, the high word first.
TEST_F(MemoryMap, ByteAndLongWritesAgreeWithTheWordMap) {
  // A raw byte copy of the whole record is used as the reference, and memcmp later checks every
  // byte, padding included, because both copies start identical.
  machine* expected = static_cast<machine*>(std::malloc(sizeof(machine)));
  // The last edge repeats 0x20FFF8 with bits above 23 set.
  for (uint32_t edge :
       {0x1FFFF8u, 0x200000u, 0x20FFF8u, 0x210FF8u, 0x21FFF8u, 0xFFFFF8u, 0xFF20FFF8u}) {
    for (uint32_t a = edge; a < edge + 0x10; a++) {
      for (int kind = 0; kind < 3; kind++) {
        // The value changes with the address so neighbouring writes leave different bytes.
        const uint32_t value = 0xA1B2C3D4u ^ (a * 0x9E3779B9u);
        std::memcpy(expected, m, sizeof(machine));
        // The reference writes go to the copy through machine_current.
        machine_current = expected;
        // A byte becomes a word write with the byte in its lane and a mask naming that lane: 0xAB
        // at an odd address is (0x00AB, 0x00FF), at an even one (0xAB00, 0xFF00).
        if (kind == 0)
          m68k_map_write16(a, a & 1 ? value & 0xFF : (value & 0xFF) << 8, a & 1 ? 0x00FF : 0xFF00);
        else if (kind == 1)
          m68k_map_write16(a, value & 0xFFFF, 0xFFFF);
        else {
          // High word at a, low word at a + 2.
          m68k_map_write16(a, value >> 16, 0xFFFF);
          m68k_map_write16(a + 2, value & 0xFFFF, 0xFFFF);
        }
        // Pointed back at m before the accessors run, so their writes land in m.
        machine_current = m;
        if (kind == 0)
          m68k_write8(a, uint8_t(value));
        else if (kind == 1)
          m68k_write16(a, uint16_t(value));
        else
          m68k_write32(a, value);
        // The whole record must match, so a stray write anywhere in the machine also fails.
        EXPECT_EQ(std::memcmp(expected, m, sizeof(machine)), 0)
            << "kind " << kind << " at " << std::hex << a;
      }
    }
  }
  std::free(expected);
}

// Reading the reply latch twice gives the same word and leaves the latch unchanged.
TEST_F(MemoryMap, ReadsHaveNoSideEffects) {
  m->sound_reply = 0x77;
  EXPECT_EQ(m68k_read16(0x268014), 0xFF77);
  EXPECT_EQ(m68k_read16(0x268014), 0xFF77);
  EXPECT_EQ(m->sound_reply, 0x77);
}

// ---- Writes -------------------------------------------------------------------------------

enum write_kind { word16, even_byte, odd_byte, long32 };

// One write and the single value that must result.
struct write_row {
  const char* what;
  write_kind kind;
  uint32_t address;
  uint32_t value;
  // Pulls the value the row checks out of the machine after the write.
  uint32_t (*observe)(const machine*);
  // Expected value after the write; 0x5A or 0x5A5A means the storage was not touched.
  uint32_t expected;
};

// Both byte kinds make the same call; the low bit of the address picks the lane, and the kind only
// labels the row.
void do_write(write_kind kind, uint32_t address, uint32_t value) {
  switch (kind) {
    case word16: m68k_write16(address, uint16_t(value)); break;
    case even_byte:
    case odd_byte: m68k_write8(address, uint8_t(value)); break;
    case long32: m68k_write32(address, value); break;
  }
}

// Joins two bytes big-endian, the layout of the RAM blocks.
uint32_t be_word(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Each row resets every location the rows observe, makes one write with the accessor its kind
// names, and checks one location. Priorel keeps the high byte of a word and Tickel the low byte,
// and the scroll row's 0xFFFFFFF0 shows the stored value sign-extends when widened.
TEST_F(MemoryMap, WritesFollowTheTable) {
  // Every observed location starts at 0x5A5A (words) or 0x5A (bytes), so that the untouched
  // lane of a byte write shows.
  const write_row rows[] = {
      {"program ROM ignores writes", word16, 0x001000, 0x1234,
       [](const machine* mm) { return be_word(mm->prog_rom + 0x1000); }, 0x5A5A},
      {"main RAM, word", word16, 0x200020, 0x1234,
       [](const machine* mm) { return be_word(mm->main_ram + 0x20); }, 0x1234},
      {"main RAM, even byte", even_byte, 0x200020, 0xAB,
       [](const machine* mm) { return be_word(mm->main_ram + 0x20); }, 0xAB5A},
      {"main RAM, odd byte", odd_byte, 0x200021, 0xAB,
       [](const machine* mm) { return be_word(mm->main_ram + 0x20); }, 0x5AAB},
      {"main RAM, odd word address", word16, 0x200021, 0x1234,
       [](const machine* mm) { return be_word(mm->main_ram + 0x20); }, 0x1234},
      {"main RAM, address bits above 23", word16, 0xAB200020, 0x1234,
       [](const machine* mm) { return be_word(mm->main_ram + 0x20); }, 0x1234},
      {"sprite RAM, word", word16, 0x210FFE, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.sprite_ram[2047]; }, 0x1234},
      {"sprite RAM, even byte merges", even_byte, 0x210002, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.sprite_ram[1]; }, 0xAB5A},
      {"sprite RAM, odd byte merges", odd_byte, 0x210003, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.sprite_ram[1]; }, 0x5AAB},
      {"work RAM, word", word16, 0x21FFFE, 0x1234,
       [](const machine* mm) { return be_word(mm->work_ram + 0xEFFE); }, 0x1234},
      {"work RAM, odd byte", odd_byte, 0x211001, 0xAB,
       [](const machine* mm) { return be_word(mm->work_ram); }, 0x5AAB},
      {"Sprigg byte registers, word", word16, 0x240004, 0x1234,
       [](const machine* mm) -> uint32_t {
         // Two byte registers read as one big-endian word, so a word at 0x240004 fills registers 4
         // and 5.
         return mm->video.sprigg_regs[4] << 8 | mm->video.sprigg_regs[5];
       },
       0x1234},
      {"Sprigg byte register 5", odd_byte, 0x240005, 0x10,
       [](const machine* mm) -> uint32_t {
         // An odd byte at 0x240005 reaches register 5 only; register 4 keeps 0x5A.
         return mm->video.sprigg_regs[4] << 8 | mm->video.sprigg_regs[5];
       },
       0x5A10},
      {"Sprigg byte register 6", even_byte, 0x240006, 0x10,
       [](const machine* mm) -> uint32_t {
         // An even byte at 0x240006 reaches register 6 only.
         return mm->video.sprigg_regs[6] << 8 | mm->video.sprigg_regs[7];
       },
       0x105A},
      {"Sprigg word register 6", word16, 0x24401C, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.sprigg_wregs[6]; }, 0x1234},
      {"Sprigg word register 0, odd byte", odd_byte, 0x244011, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.sprigg_wregs[0]; }, 0x5AAB},
      {"Sprigg ROM window ignores writes", word16, 0x24400E, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.sprigg_wregs[7]; }, 0x5A5A},
      {"Scanlet RAM", word16, 0x24FFFE, 0x1234,
       [](const machine* mm) { return be_word(mm->scanlet_ram + 0x3FFE); }, 0x1234},
      {"Scanlet registers, even byte", even_byte, 0x25000E, 0xAB,
       [](const machine* mm) { return be_word(mm->scanlet_regs + 0xE); }, 0xAB5A},
      {"Blendel register 15", word16, 0x25401E, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.blendel_regs[15]; }, 0x1234},
      {"Blendel, even byte", even_byte, 0x254000, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.blendel_regs[0]; }, 0xAB5A},
      {"Priorel, word stores the high byte", word16, 0x258002, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.priorel_regs[1]; }, 0x12},
      {"Priorel, odd byte", odd_byte, 0x258003, 0x34,
       [](const machine* mm) -> uint32_t { return mm->video.priorel_regs[1]; }, 0x34},
      {"Priorel, even byte", even_byte, 0x2580FE, 0x56,
       [](const machine* mm) -> uint32_t { return mm->video.priorel_regs[127]; }, 0x56},
      {"coprocessor register 31", word16, 0x25C03E, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.coproc_regs[31]; }, 0x1234},
      {"coprocessor register 1, odd byte", odd_byte, 0x25C003, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.coproc_regs[1]; }, 0x5AAB},
      {"Tickel, word stores the low byte", word16, 0x260002, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->tickel_regs[1]; }, 0x34},
      {"Tickel, odd byte", odd_byte, 0x26001F, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->tickel_regs[15]; }, 0xAB},
      {"Tickel, even byte does nothing", even_byte, 0x260002, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->tickel_regs[1]; }, 0x5A},
      {"sound control", odd_byte, 0x268001, 0x03,
       [](const machine* mm) -> uint32_t { return mm->sound_control; }, 0x03},
      {"sound control, word", word16, 0x268000, 0x1202,
       [](const machine* mm) -> uint32_t { return mm->sound_control; }, 0x02},
      {"sound control, even byte does nothing", even_byte, 0x268000, 0x03,
       [](const machine* mm) -> uint32_t { return mm->sound_control; }, 0x5A},
      {"latch 1", odd_byte, 0x26800D, 0x42,
       [](const machine* mm) -> uint32_t { return mm->sound_latch1; }, 0x42},
      {"latch 2", word16, 0x26800E, 0x1243,
       [](const machine* mm) -> uint32_t { return mm->sound_latch2; }, 0x43},
      {"sound word 1 is ignored", word16, 0x268002, 0x1243,
       [](const machine* mm) -> uint32_t { return mm->sound_control | mm->sound_latch1 << 8; },
       0x5A5A},
      {"reply latch is not writable", word16, 0x268014, 0x0011,
       [](const machine* mm) -> uint32_t { return mm->sound_reply; }, 0x5A},
      {"Tessel byte register 3", word16, 0x26C006, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.tessel_regsb[3]; }, 0x1234},
      {"Tessel byte register 2, odd byte", odd_byte, 0x26C005, 0x08,
       [](const machine* mm) -> uint32_t { return mm->video.tessel_regsb[2]; }, 0x5A08},
      {"Tessel register 20 (scroll)", word16, 0x270028, 0xFFF0,
       [](const machine* mm) -> uint32_t { return uint32_t(mm->video.scroll_x[0]); }, 0xFFFFFFF0},
      {"Tessel register 25 (VRAM page)", odd_byte, 0x270033, 0x0D,
       [](const machine* mm) -> uint32_t { return mm->video.vram_page; }, 5},
      {"VRAM window merges", even_byte, 0x304002, 0xAB,
       [](const machine* mm) -> uint32_t {
         // vram_page is not reset between rows, so the observer follows the page in force.
         // 0x304002 is word 0x2001 of the window, which is word 1 of that page.
         return mm->video.vram[mm->video.vram_page * VIDEO_PAGE_WORDS + 1];
       },
       0xAB5A},
      {"palette", word16, 0x331FFE, 0x1234,
       [](const machine* mm) -> uint32_t { return mm->video.palette[4095]; }, 0x1234},
      {"palette, odd byte", odd_byte, 0x330001, 0xAB,
       [](const machine* mm) -> uint32_t { return mm->video.palette[0]; }, 0x5AAB},
      {"long to main RAM", long32, 0x200040, 0x11223344,
       [](const machine*
              mm) { return be_word(mm->main_ram + 0x40) << 16 | be_word(mm->main_ram + 0x42); },
       0x11223344},
      {"long across main RAM into sprite RAM", long32, 0x20FFFE, 0x11223344,
       [](const machine* mm) -> uint32_t {
         // The high word lands at 0x20FFFE, the last main RAM word, and the low word at 0x210000,
         // sprite RAM word 0.
         return be_word(mm->main_ram + 0xFFFE) << 16 | mm->video.sprite_ram[0];
       },
       0x11223344},
      {"long to the palette", long32, 0x330004, 0x11223344,
       [](const machine* mm)
           -> uint32_t { return uint32_t(mm->video.palette[2]) << 16 | mm->video.palette[3]; },
       0x11223344},
  };
  for (const write_row& row : rows) {
    // Only the two ROM bytes the first row reads are preset.
    std::memset(m->prog_rom + 0x1000, 0x5A, 2);
    std::memset(m->main_ram, 0x5A, sizeof m->main_ram);
    std::memset(m->work_ram, 0x5A, sizeof m->work_ram);
    std::memset(m->scanlet_ram, 0x5A, sizeof m->scanlet_ram);
    std::memset(m->scanlet_regs, 0x5A, sizeof m->scanlet_regs);
    std::memset(m->tickel_regs, 0x5A, sizeof m->tickel_regs);
    video_state& v = m->video;
    std::memset(v.sprite_ram, 0x5A, sizeof v.sprite_ram);
    std::memset(v.sprigg_regs, 0x5A, sizeof v.sprigg_regs);
    std::memset(v.sprigg_wregs, 0x5A, sizeof v.sprigg_wregs);
    std::memset(v.blendel_regs, 0x5A, sizeof v.blendel_regs);
    std::memset(v.priorel_regs, 0x5A, sizeof v.priorel_regs);
    // Register 0 is not preset; the rows observe registers 1 and 31 only.
    std::memset(v.coproc_regs + 1, 0x5A, sizeof v.coproc_regs - 2);
    std::memset(v.tessel_regsb, 0x5A, sizeof v.tessel_regsb);
    std::memset(v.palette, 0x5A, sizeof v.palette);
    std::memset(v.vram, 0x5A, sizeof v.vram);
    m->sound_control = m->sound_latch1 = m->sound_latch2 = m->sound_reply = 0x5A;

    // vram_page, the scroll values and the other Tessel registers keep whatever earlier rows left
    // in them.
    do_write(row.kind, row.address, row.value);
    EXPECT_EQ(row.observe(m), row.expected) << row.what;
  }
}

// Each address gets a word write and then an odd-byte write at address + 1, and the whole record
// must stay byte-for-byte as it was. The list includes the input ports and both ROM windows.
TEST_F(MemoryMap, WritesOutsideTheTableChangeNothing) {
  machine* before = static_cast<machine*>(std::malloc(sizeof(machine)));
  std::memcpy(before, m, sizeof(machine));
  for (uint32_t address : {0x220000u, 0x240008u, 0x244000u, 0x254020u, 0x258100u, 0x25C040u,
                           0x260020u, 0x264002u, 0x268020u, 0x26C008u, 0x270040u, 0x274000u,
                           0x278000u, 0x27C002u, 0x308000u, 0x310000u, 0x332000u, 0xFFFFFEu}) {
    m68k_write16(address, 0x1234);
    m68k_write8(address + 1, 0x56);
    EXPECT_EQ(std::memcmp(before, m, sizeof(machine)), 0) << std::hex << address;
  }
  std::free(before);
}

// Every lane write to 0x264000 sets the request to 1, even with the value 0.
TEST_F(MemoryMap, SoundInterruptWriteRaisesTheZ80Request) {
  for (auto [kind, address] :
       {std::pair{word16, 0x264000u}, {even_byte, 0x264000u}, {odd_byte, 0x264001u}}) {
    m->z80.irq_request = 0;
    do_write(kind, address, 0);
    EXPECT_EQ(m->z80.irq_request, 1) << std::hex << address;
  }
}

TEST_F(MemoryMap, CoprocessorStartsOnlyWhenTheHighByteOfRegister0IsWritten) {
  // An angle command: (dx, dy) = (5, 0) gives 192 in register 16.
  m->video.coproc_regs[12] = 5;
  m->video.coproc_regs[13] = 0;

  m68k_write8(0x25C001, 0x00);  // odd byte alone: stores only
  EXPECT_EQ(m->video.coproc_regs[16], 0);
  m68k_write16(0x25C000, 0xC000);  // word: runs
  EXPECT_EQ(m->video.coproc_regs[16], 192);

  m->video.coproc_regs[16] = 0;
  // Register 0 is cleared so that the 0xC000 read below shows the byte landing in the high lane
  // with the low lane kept at 0.
  m->video.coproc_regs[0] = 0;
  m68k_write8(0x25C000, 0xC0);  // even byte: runs
  EXPECT_EQ(m->video.coproc_regs[16], 192);
  EXPECT_EQ(m->video.coproc_regs[0], 0xC000);

  m->video.coproc_regs[16] = 0;
  // The high word, 0, goes to 0x25BFFE just below the coprocessor; the low word, 0xC000, goes to
  // register 0 and starts the command.
  m68k_write32(0x25BFFE, 0x0000C000);  // the low word of a long lands on register 0
  EXPECT_EQ(m->video.coproc_regs[16], 192);
}

// A write of the low byte at 0x268005 clears the volume, and each nonzero low byte at 0x268007
// steps it up by one. Seventy steps from 0 stop at 64, so 64 is the cap.
TEST_F(MemoryMap, MasterVolumeSteps) {
  m->master_volume = 40;
  m68k_write8(0x268005, 0x00);
  EXPECT_EQ(m->master_volume, 0);
  for (int i = 0; i < 70; i++) m68k_write8(0x268007, 0x01);
  EXPECT_EQ(m->master_volume, 64);

  m->master_volume = 10;
  m68k_write16(0x268006, 0x1200);  // low byte 0: no step
  EXPECT_EQ(m->master_volume, 10);
  m68k_write8(0x268006, 0x01);  // the high lane alone: no step
  EXPECT_EQ(m->master_volume, 10);
  // Low byte 0xFF still steps by one, not by 0xFF.
  m68k_write16(0x268006, 0x00FF);
  EXPECT_EQ(m->master_volume, 11);
  m68k_write8(0x268004, 0x01);  // even byte of the clear: nothing
  EXPECT_EQ(m->master_volume, 11);
}

TEST_F(MemoryMap, EepromPinsAndReadback) {
  // Select, then clock in a read of address 3: start bit 1, operation 10, address 000000011.
  m->eeprom.data[3] = 0xA5;
  // Bit 0 drives data in, bit 1 chip select and bit 2 the clock, all through the odd byte at
  // 0x27C001.
  auto pins = [](int cs, int clk, int di) {
    m68k_write8(0x27C001, uint8_t(di | cs << 1 | clk << 2));
  };
  // The cycle count when chip select rises is recorded as cs_rise.
  m->m68k.cycles = 100;
  pins(1, 0, 0);
  EXPECT_EQ(m->eeprom.cs, 1);
  EXPECT_EQ(m->eeprom.cs_rise, 100u);
  m->m68k.cycles = 200;
  const int bits[] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1};
  // Each bit is set with the clock low and then latched by raising the clock.
  for (int bit : bits) {
    pins(1, 0, bit);
    pins(1, 1, bit);
  }
  EXPECT_EQ(m->eeprom.state, EEPROM_READING);
  EXPECT_EQ(m68k_read16(0x278002) & 1, 0);  // data-out 0 until the first data clock
  uint8_t byte = 0;
  // After each rising clock, bit 0 of the odd byte at 0x278003 gives the next data bit, most
  // significant first.
  for (int i = 0; i < 8; i++) {
    pins(1, 0, 0);
    pins(1, 1, 0);
    byte = uint8_t(byte << 1 | (m68k_read8(0x278003) & 1));
  }
  EXPECT_EQ(byte, 0xA5);

  // A word write or an even byte does not reach the pins; only the low lane does.
  m68k_write8(0x27C000, 0x00);
  EXPECT_EQ(m->eeprom.cs, 1);
  // The word's low lane is 0, so chip select drops.
  m68k_write16(0x27C000, 0xFF00);
  EXPECT_EQ(m->eeprom.cs, 0);
}

// The only difference between the two reads is bit 1 (0x02), which reads 1 once the cycle count
// reaches busy_until: 999 gives 0x00E9, 1000 gives 0x00EB.
TEST_F(MemoryMap, EepromReadyFollowsTheCycleCount) {
  m->dip_byte = 0xE0;
  m->eeprom.busy_until = 1000;
  m->m68k.cycles = 999;
  EXPECT_EQ(m68k_read16(0x278002), 0x00E9);
  m->m68k.cycles = 1000;
  EXPECT_EQ(m68k_read16(0x278002), 0x00EB);
}

TEST_F(MemoryMap, DamagedVramPageIsOpenBus) {
  // Only a damaged record holds a page past the line-RAM page; the window then answers like
  // unmapped space instead of reaching outside VRAM.
  for (uint32_t page : {17u, 0xFFFFFFFFu}) {
    m->video.vram_page = page;
    // Whatever this write does, the read below must give 0xFFFF.
    m68k_write16(0x300000, 0x1234);
    EXPECT_EQ(m68k_read16(0x300000), 0xFFFF) << page;
  }
  // Page 16 is still in range: the window's last word, 0x307FFE, is the last word of that page,
  // index 17 * VIDEO_PAGE_WORDS - 1.
  m->video.vram_page = 16;
  m68k_write16(0x307FFE, 0x1234);
  EXPECT_EQ(m->video.vram[17 * VIDEO_PAGE_WORDS - 1], 0x1234);
}

// ---- Input ports ---------------------------------------------------------------------------

struct port_row {
  const char* what;
  // Active-high inputs packed as the rows use them: bits 0 to 7 player 1, 8 to 15 player 2, 16 to
  // 23 player 3, 24 to 28 coins and service coins, bit 29 test.
  uint32_t input_word;
  // DIP switches, which show in the low byte at 0x278002.
  uint8_t dip_byte;
  // Port read after the inputs are set.
  uint32_t address;
  // Ports are active low and reorder the inputs: player 1 up (0x01) clears bit 2 and left (0x04)
  // clears bit 0 at 0x274000, with player 3 in the high byte.
  uint16_t expected;
};

// Each row sets the inputs and DIPs and reads one port word. The byte reads at the end show the
// word at 0x278002 splits into a high byte of 0 and the low byte.
TEST_F(MemoryMap, InputPortEncodings) {
  const port_row rows[] = {
      {"players 3 and 1 idle", 0, 0, 0x274000, 0xFFFF},
      {"player 2 idle", 0, 0, 0x274002, 0xFFFF},
      {"coins idle", 0, 0, 0x278000, 0xFFFF},
      {"player 1 up", 0x01, 0, 0x274000, 0xFFFB},
      {"player 1 down", 0x02, 0, 0x274000, 0xFFF7},
      {"player 1 left", 0x04, 0, 0x274000, 0xFFFE},
      {"player 1 right", 0x08, 0, 0x274000, 0xFFFD},
      {"player 1 button 1", 0x10, 0, 0x274000, 0xFFEF},
      {"player 1 button 3", 0x40, 0, 0x274000, 0xFFBF},
      {"player 1 start", 0x80, 0, 0x274000, 0xFF7F},
      {"player 1 up and right", 0x09, 0, 0x274000, 0xFFF9},
      {"player 3 up", 0x010000, 0, 0x274000, 0xFBFF},
      {"player 3 left and start", 0x840000, 0, 0x274000, 0x7EFF},
      {"player 2 left", 0x0400, 0, 0x274002, 0xFFFE},
      {"player 2 button 2", 0x2000, 0, 0x274002, 0xFFDF},
      {"player 2 does not show at 0x274000", 0xFF00, 0, 0x274000, 0xFFFF},
      {"coin 1", 1u << 24, 0, 0x278000, 0xFFFE},
      {"coin 2", 1u << 25, 0, 0x278000, 0xFFFD},
      {"coin 3", 1u << 26, 0, 0x278000, 0xFFFB},
      {"service coin 1", 1u << 27, 0, 0x278000, 0xFFEF},
      {"service coin 2", 1u << 28, 0, 0x278000, 0xFFDF},
      {"test does not show at 0x278000", 1u << 29, 0, 0x278000, 0xFFFF},
      {"EEPROM idle and ready, DIP 0xE0", 0, 0xE0, 0x278002, 0x00EB},
      {"test pressed", 1u << 29, 0xE0, 0x278002, 0x00E3},
      {"DIP 0x50", 0, 0x50, 0x278002, 0x005B},
      {"coins do not show at 0x278002", 0x1F000000, 0, 0x278002, 0x000B},
  };
  for (const port_row& row : rows) {
    machine_set_inputs(m, row.input_word);
    machine_set_dips(m, row.dip_byte);
    EXPECT_EQ(m68k_read16(row.address), row.expected) << row.what;
  }
  machine_set_inputs(m, 0);
  machine_set_dips(m, 0xE0);
  EXPECT_EQ(m68k_read8(0x278002), 0x00);
  EXPECT_EQ(m68k_read8(0x278003), 0xEB);
}

// ---- Interrupt acknowledge -----------------------------------------------------------------

struct ack_row {
  // Label printed when a row fails.
  const char* what;
  // Level before the acknowledge; only its low three bits count.
  uint8_t irq_level;
  // Pending request bits, one per level from 1 to 7.
  uint8_t irq_bits;
  // Vector returned: 24 plus the level, so level 6 gives 30.
  uint8_t vector;
  // Request bits after the bit of the level served is cleared.
  uint8_t bits_after;
  // Pending flag after the acknowledge; 0 when no request in bits 1 to 7 is left.
  uint8_t pending;
  // Highest remaining request level, or 0 when none is left.
  uint8_t level_after;
};

// The acknowledge takes the level mod 8, returns 24 plus it, clears that level's request bit and
// raises the highest remaining one among bits 1 to 7. For example, level 14 is taken as 6: vector
// 30, bits 0x60 become 0x20, and level 5 stays pending.
TEST_F(MemoryMap, InterruptAcknowledgeRetiresOneLevel) {
  const ack_row rows[] = {
      {"6 with 5 waiting", 6, 0x60, 30, 0x20, 1, 5},
      {"6 alone", 6, 0x40, 30, 0x00, 0, 0},
      {"5 alone", 5, 0x20, 29, 0x00, 0, 0},
      {"7 with 6 and 5 waiting", 7, 0xE0, 31, 0x60, 1, 6},
      {"bit 0 is never a request", 6, 0x41, 30, 0x01, 0, 0},
      {"level 0", 0, 0x40, 24, 0x40, 1, 6},
      {"level above 7 uses its low bits", 14, 0x60, 30, 0x20, 1, 5},
      {"level 255", 255, 0xC0, 31, 0x40, 1, 6},
  };
  for (const ack_row& row : rows) {
    m->irq_bits = row.irq_bits;
    m->m68k.irq_level = row.irq_level;
    m->m68k.irq_pending = 1;
    EXPECT_EQ(m68k_irq_ack(&m->m68k), row.vector) << row.what;
    EXPECT_EQ(m->irq_bits, row.bits_after) << row.what;
    EXPECT_EQ(m->m68k.irq_pending, row.pending) << row.what;
    EXPECT_EQ(m->m68k.irq_level, row.level_after) << row.what;
    // The stored vector always follows the new level: 0x18 | 5 is 29.
    EXPECT_EQ(m->m68k.irq_vector, row.level_after | 0x18) << row.what;
  }
}

}  // namespace

// ---- The runtime's direct windows ------------------------------------------------------------

// While the run loop runs, the runtime reads program ROM and main RAM and writes main RAM
// through the windows the map opens, without calling it: every access must give what the map
// gives, at the windows' edges, across the whole space and with bits above 23 set.
class DirectWindows : public MemoryMap {
 protected:
  // Fills ROM and both RAM blocks with patterns, then opens the windows on m, which must be
  // current first because the windows point into that record.
  void SetUp() override {
    for (uint32_t i = 0; i < MACHINE_PROG_ROM_SIZE; i += 2)
      tm.set_rom_word(i, uint16_t(i * 0x9E37u >> 3));
    for (uint32_t i = 0; i < sizeof m->main_ram; i++) m->main_ram[i] = uint8_t(i * 7 + 1);
    for (uint32_t i = 0; i < sizeof m->work_ram; i++) m->work_ram[i] = uint8_t(i * 5 + 3);
    machine_current = m;
    m68k_bus_windows_open();
  }
  // Closes the windows so that they do not outlive the fixture's record.
  void TearDown() override { m68k_bus_windows_close(); }

  // Addresses at each window's edges, several with bits above 23 set, plus a sample of the whole
  // space starting at 1 so it falls between the MemoryMap sample's addresses.
  static std::vector<uint32_t> addresses() {
    std::vector<uint32_t> out;
    for (uint32_t edge : {0x000000u, 0x1FFFF8u, 0x200000u, 0x20FFF8u, 0x210FF8u, 0x211000u,
                          0x21FFF8u, 0xFFFFF8u, 0xFF1FFFF8u, 0x0120FFF8u, 0x80200000u})
      for (uint32_t a = edge; a < edge + 0x10; a++) out.push_back(a);
    for (uint32_t a = 1; a < 0x1000000; a += 0x1003) out.push_back(a);
    return out;
  }
};

TEST_F(DirectWindows, OpenOnRomAndMainRam) {
  // ROM is open from its first byte over its whole size; main RAM is open at 0x200000 over its
  // whole array.
  EXPECT_EQ(m68k_bus_direct.rom.base, m->prog_rom);
  EXPECT_EQ(m68k_bus_direct.rom.size, MACHINE_PROG_ROM_SIZE);
  EXPECT_EQ(m68k_bus_direct.ram.base, m->main_ram);
  EXPECT_EQ(m68k_bus_direct.ram.start, 0x200000u);
  EXPECT_EQ(m68k_bus_direct.ram.size, sizeof m->main_ram);
}

TEST_F(DirectWindows, ReadsAgreeWithTheMap) {
  for (uint32_t a : addresses()) {
    // ASSERT stops at the first address that differs rather than flooding the log.
    ASSERT_EQ(m68k_bus_read(a, 1), m68k_read8(a)) << std::hex << a;
    ASSERT_EQ(m68k_bus_read(a, 2), m68k_read16(a)) << std::hex << a;
    ASSERT_EQ(m68k_bus_read(a, 4), m68k_read32(a)) << std::hex << a;
  }
}

TEST_F(DirectWindows, WritesAgreeWithTheMap) {
  machine* expected = static_cast<machine*>(std::malloc(sizeof(machine)));
  std::vector<uint32_t> targets;
  for (uint32_t a : addresses())
    if ((a & 0xFFFFFF) < 0x220000) targets.push_back(a);  // no device writes: their side effects
  // Only addresses below 0x220000 after masking to 24 bits are kept, covering ROM, main RAM,
  // sprite RAM and work RAM.
  for (uint32_t a : targets) {
    for (int size : {1, 2, 4}) {
      const uint32_t value = 0xA1B2C3D4u ^ (a * 0x9E3779B9u);
      std::memcpy(expected, m, sizeof(machine));
      // The windows are closed while the reference write goes to the copy, so it takes the map's
      // path only; they are reopened on m before the direct write.
      machine_current = expected;
      m68k_bus_windows_close();
      if (size == 1)
        m68k_write8(a, uint8_t(value));
      else if (size == 2)
        m68k_write16(a, uint16_t(value));
      else
        m68k_write32(a, value);
      machine_current = m;
      m68k_bus_windows_open();
      // The value's low 1, 2 or 4 bytes are written, as the map accessors did above.
      m68k_bus_write(a, size, value);
      ASSERT_EQ(std::memcmp(expected, m, sizeof(machine)), 0) << std::hex << a << " size " << size;
    }
  }
  std::free(expected);
}

// Outside the run loop the windows are closed, so that a record freed or made current later is
// never reached through them.
TEST_F(DirectWindows, ClosedOutsideTheRunLoop) {
  // Closing sets both window sizes to 0.
  m68k_bus_windows_close();
  EXPECT_EQ(m68k_bus_direct.rom.size, 0u);
  EXPECT_EQ(m68k_bus_direct.ram.size, 0u);
  m->main_ram[0x10] = 0x5A;
  // With the windows closed, the bus read still reaches main RAM through the map.
  EXPECT_EQ(m68k_bus_read(0x200010, 1), 0x5Au);  // through the map
}
