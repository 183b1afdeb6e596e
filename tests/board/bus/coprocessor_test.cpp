// The coprocessor's fill, collision and angle commands, started through the memory map, and
// the bounds that keep bad register values from running away.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/coprocessor.h"
#include "board/memory_map.h"
#include "tests/board/bus/test_machine.h"

namespace {

class Coprocessor : public ::testing::Test {
 protected:
  test_machine tm;
  machine* m = tm.m;

  uint16_t* regs() { return m->video.coproc_regs; }
  void set_pair(int high, uint32_t value) {
    regs()[high] = uint16_t(value >> 16);
    regs()[high + 1] = uint16_t(value);
  }
  // Starts a command the way the game does: a word write to register 0.
  void command(uint8_t operation, uint8_t n) {
    m68k_write16(0x25C000, uint16_t(operation << 8 | n));
  }

  void fill(uint32_t start, uint32_t length, uint16_t word, uint8_t n, uint8_t operation = 0x97) {
    set_pair(7, start);
    set_pair(10, length);
    regs()[13] = word;
    command(operation, n);
  }
  uint32_t main_words_equal(uint16_t word) {
    uint32_t count = 0;
    for (uint32_t a = 0x200000; a < 0x210000; a += 2) count += m68k_read16(a) == word;
    return count;
  }
};

// ---- Fill ---------------------------------------------------------------------------------

TEST_F(Coprocessor, FillWritesTheBlockLengthNPlusOneTimes) {
  fill(0x200000, 0x100, 0xABCD, 0);
  EXPECT_EQ(main_words_equal(0xABCD), 128u);
  EXPECT_EQ(m68k_read16(0x2000FE), 0xABCD);
  EXPECT_EQ(m68k_read16(0x200100), 0x0000);

  fill(0x200000, 0x100, 0x1234, 3, 0x9F);
  EXPECT_EQ(main_words_equal(0x1234), 512u);
  EXPECT_EQ(m68k_read16(0x2003FE), 0x1234);
  EXPECT_EQ(m68k_read16(0x200400), 0x0000);
}

TEST_F(Coprocessor, FillOfNothingAndFillOfRom) {
  fill(0x200000, 0, 0xABCD, 200);
  EXPECT_EQ(main_words_equal(0xABCD), 0u);

  fill(0x001000, 0x100, 0xABCD, 0);
  EXPECT_EQ(m68k_read16(0x001000), 0x0000);
}

TEST_F(Coprocessor, FillOverItsOwnRegistersStoresWithoutStartingACommand) {
  // The fill word is a fill command over the same registers: started again by each store to
  // register 0 it would recurse without end. It is only stored.
  fill(0x25C000, 0x40, 0x9700, 0);
  for (int r = 0; r < 32; r++) EXPECT_EQ(regs()[r], 0x9700) << r;
  // The next command from the 68000 runs as usual.
  fill(0x200000, 0x2, 0x4444, 0);
  EXPECT_EQ(main_words_equal(0x4444), 1u);
}

struct bounded_fill {
  const char* what;
  uint32_t start;
  uint32_t length;
  uint8_t n;
  uint32_t main_ram_words;  // words of main RAM that receive the fill word
};

// The end is start + (n + 1) x length in 32 bits, and the addresses are 32-bit too (the map uses
// their low 24 bits); only the number of writes is bounded.
TEST_F(Coprocessor, FillsFollowTheir32BitAddressesWithBoundedWrites) {
  static_assert(COPROC_WRITE_LIMIT > 0x1000000 / 2, "the limit passes the whole space");
  const bounded_fill rows[] = {
      {"the end wraps below the start", 0xFFFFFF00, 0x1000, 0, 0},
      {"a length of 0xFFFFFFFF ends one below the start", 0x00200000, 0xFFFFFFFF, 0, 0},
      {"(n + 1) x length wraps below the start", 0x00200000, 0xFFFFFFFF, 255, 0},
      // 0x01200000-0x0120FFFE is main RAM again through the map's 24 bits.
      {"addresses past 0xFFFFFF reach main RAM", 0x00FF0000, 0x00220000, 0, 0x8000},
      {"an aliased start stops below main RAM", 0x12FF0000, 0x00100000, 0, 0},
      // The start steps from 0xFFFFFFFE to 0 and never reaches the end 0xFFFFFFFF: the write
      // limit, more words than the 24-bit space holds, stops it.
      {"a start past 0xFFFFFFFF runs to the write limit", 0xFFFFFFFE, 1, 0, 0x8000},
  };
  for (const bounded_fill& row : rows) {
    std::memset(m->main_ram, 0, sizeof m->main_ram);
    fill(row.start, row.length, 0xBEEF, row.n);
    EXPECT_EQ(main_words_equal(0xBEEF), row.main_ram_words) << row.what;
  }
}

// ---- Collision ----------------------------------------------------------------------------

struct box {
  int16_t x, dx, hx, y, dy, hy, z, dz, hz;
};

class Collision : public Coprocessor {
 protected:
  static constexpr uint32_t base = 0x200100;
  static constexpr uint32_t distance = 0x20;  // 18 bytes of object, then results

  void put_object(int k, const box& b) {
    const int16_t words[9] = {b.x, b.dx, b.hx, b.y, b.dy, b.hy, b.z, b.dz, b.hz};
    for (int w = 0; w < 9; w++) m68k_write16(base + k * distance + 2 * w, uint16_t(words[w]));
  }
  void run(uint8_t n, uint32_t h = 18, uint32_t d = distance, uint32_t first = base) {
    regs()[1] = uint16_t(h << 7);
    set_pair(2, first);
    set_pair(5, d);
    command(0xA0, n);
  }
  uint8_t result(int k, int m_index, uint32_t h = 18) {
    return m68k_read8(base + k * distance + h + m_index);
  }
};

TEST_F(Collision, TwoOverlappingObjects) {
  put_object(0, {10, 0, 5, 10, 0, 5, 10, 0, 5});
  put_object(1, {12, 0, 5, 12, 0, 5, 12, 0, 5});
  for (int k = 0; k < 2; k++)
    for (uint32_t b = 18; b < distance; b++) m68k_write8(base + k * distance + b, 0x77);
  run(1);
  EXPECT_EQ(result(0, 0), 0x80);
  for (int i = 1; i < 14; i++)
    EXPECT_EQ(result(0, i), 0x00) << i;  // the rest of object 0's results are cleared
  for (int i = 0; i < 14; i++) EXPECT_EQ(result(1, i), 0x77) << i;  // the last object is untouched
}

TEST_F(Collision, NZeroReadsAndWritesNothing) {
  m68k_write8(base + 18, 0x77);
  run(0);
  EXPECT_EQ(result(0, 0), 0x77);
}

TEST_F(Collision, EachAxisMustOverlap) {
  struct row {
    const char* what;
    box other;
    uint8_t expected;
  };
  const box me = {100, 4, 10, -50, 0, 10, 0, 0, 3};
  const row rows[] = {
      {"same place", {104, 0, 1, -50, 0, 1, 0, 0, 1}, 0x80},
      {"touching on x: centres differ by the sum of half-sizes",
       {124, 0, 10, -50, 0, 10, 0, 0, 3},
       0x00},
      {"one inside the sum on x", {123, 0, 10, -50, 0, 10, 0, 0, 3}, 0x80},
      {"offsets count: apart on x", {84, -10, 10, -50, 0, 10, 0, 0, 3}, 0x00},
      {"apart on y only", {104, 0, 10, -29, -1, 10, 0, 0, 3}, 0x00},
      {"apart on z only", {104, 0, 10, -50, 0, 10, 6, 0, 3}, 0x00},
      {"negative half-sizes never overlap", {104, 0, -20, -50, 0, 10, 0, 0, 3}, 0x00},
      {"extremes do not overflow", {-32768, -32768, 32767, -50, 0, 10, 0, 0, 3}, 0x00},
  };
  for (const row& r : rows) {
    put_object(0, me);
    put_object(1, r.other);
    run(1);
    EXPECT_EQ(result(0, 0), r.expected) << r.what;
  }
}

TEST_F(Collision, ResultsGoToTheEarlierObjectOfEachPair) {
  // Objects 0, 2 and 3 overlap each other; 1 is far away.
  put_object(0, {0, 0, 8, 0, 0, 8, 0, 0, 8});
  put_object(1, {1000, 0, 8, 0, 0, 8, 0, 0, 8});
  put_object(2, {4, 0, 8, 0, 0, 8, 0, 0, 8});
  put_object(3, {-4, 0, 8, 0, 0, 8, 0, 0, 8});
  run(3);
  EXPECT_EQ(result(0, 0), 0x00);  // 0 with 1
  EXPECT_EQ(result(0, 1), 0x80);  // 0 with 2
  EXPECT_EQ(result(0, 2), 0x80);  // 0 with 3
  EXPECT_EQ(result(1, 0), 0x00);  // 1 with 2
  EXPECT_EQ(result(1, 1), 0x00);  // 1 with 3
  EXPECT_EQ(result(2, 0), 0x80);  // 2 with 3
  EXPECT_EQ(result(2, 1), 0x00);
}

TEST_F(Collision, WrappingSpanStops) {
  m68k_write8(base + 18, 0x77);
  run(2, 18, 0x80000000u);  // base + 2 x d passes 2^32
  EXPECT_EQ(result(0, 0), 0x77);
  run(1, 18, 0);  // zero distance
  EXPECT_EQ(result(0, 0), 0x77);
}

TEST_F(Collision, ResultClearOverAHugeSpanIsCapped) {
  // One object spanning almost 2 GB: its result clear would be 2^31 byte writes. The command
  // stops after its write limit, having cleared from the first result byte onwards.
  m68k_write8(base + 18, 0x77);
  m68k_write8(base + 19, 0x77);
  run(1, 18, 0x7FFFFFFF);
  EXPECT_EQ(result(0, 0), 0x00);
  EXPECT_EQ(result(0, 1), 0x00);
}

// ---- Angle --------------------------------------------------------------------------------

TEST_F(Coprocessor, Angle) {
  struct row {
    int16_t dx, dy;
    uint16_t expected;
  };
  const row rows[] = {
      {1, 1, 224}, {-1, 1, 32},  {-1, -1, 96}, {1, -1, 160},    {5, 0, 192},
      {-5, 0, 64}, {0, 5, 0},    {0, -5, 128}, {1, 1000, 255},  {1000, 1, 192},
      {2, 1, 210}, {-2, -1, 82}, {3, -7, 145}, {-32768, 1, 64}, {32767, -32768, 160},
  };
  for (const row& r : rows) {
    regs()[12] = uint16_t(r.dx);
    regs()[13] = uint16_t(r.dy);
    command(0xC0, 0);
    EXPECT_EQ(regs()[16], r.expected) << r.dx << ", " << r.dy;
  }
}

TEST_F(Coprocessor, AngleOfZeroDrawsFromTheGenerator) {
  regs()[12] = 0;
  regs()[13] = 0;
  uint32_t seed = 0x12345678;
  for (int i = 0; i < 3; i++) {
    command(0xC0, 0);
    seed = seed * 1103515245u + 12345u;
    EXPECT_EQ(regs()[16], (seed >> 16) & 0xFF) << i;
    EXPECT_EQ(m->rng_seed, seed);
  }
}

TEST_F(Coprocessor, OtherOperationsDoNothing) {
  set_pair(7, 0x200000);
  set_pair(10, 0x10);
  regs()[13] = 0xABCD;
  regs()[12] = 5;
  for (uint8_t op : {0x00, 0x96, 0x98, 0x9E, 0xA1, 0xBF, 0xC1, 0xFF}) {
    command(op, 0);
    EXPECT_EQ(main_words_equal(0xABCD), 0u) << int(op);
    EXPECT_EQ(regs()[16], 0) << int(op);
  }
}

}  // namespace
