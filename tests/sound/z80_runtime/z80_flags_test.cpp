// Z80 context reset, flag tables and the check of a restored context.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "sound/z80.h"

TEST(Z80Reset, PowerOnValues) {
  z80_context z;
  // Every byte starts at 0x5A, so each zero or 0xFF checked below proves z80_reset wrote that
  // field.
  std::memset(&z, 0x5A, sizeof z);
  z80_reset(&z);
  EXPECT_EQ(z.A, 0xFF);
  EXPECT_EQ(z.F, 0xFF);
  EXPECT_EQ(z.SP, 0xFFFF);
  EXPECT_EQ(z.pc, 0);
  EXPECT_EQ(z.IM, 0);
  EXPECT_EQ(z.IFF1, 0);
  EXPECT_EQ(z.IFF2, 0);
  EXPECT_EQ(z.cycles, 0u);
  EXPECT_EQ(z.instructions, 0u);
  EXPECT_EQ(z.IX, 0);
  EXPECT_EQ(z.IY, 0);
  for (std::uint8_t b : z.alt_regs) EXPECT_EQ(b, 0);
}

TEST(Z80Flags, TableEntries) {
  z80_build_flag_tables();
  struct Case {
    const std::uint8_t* table;
    unsigned index;
    std::uint8_t expected;
  };
  // These follow the Z80 flag bits S 0x80, Z 0x40, Y 0x20, H 0x10, X 0x08, P/V 0x04 and N 0x02.
  // For example, sz53p of 0xFF is S, Y, X and even parity, giving 0xAC. The inc table is indexed
  // by the result: 0x00 comes from 0xFF and sets Z and H, giving 0x50. The dec entry for 0x7F is
  // the overflow out of 0x80 with half-borrow, giving 0x3E.
  const Case cases[] = {
      {z80_sz53p_table, 0x00, 0x44}, {z80_sz53p_table, 0xFF, 0xAC}, {z80_sz53p_table, 0x01, 0x00},
      {z80_inc_table, 0x00, 0x50},   {z80_inc_table, 0x80, 0x94},   {z80_dec_table, 0x00, 0x42},
      {z80_dec_table, 0x7F, 0x3E},   {z80_dec_table, 0xFF, 0xBA},   {z80_sz53_table, 0x00, 0x40},
      {z80_sz53_table, 0x28, 0x28},  {z80_bit_table, 0x00, 0x44},   {z80_bit_table, 0x80, 0x80},
  };
  for (const Case& c : cases) EXPECT_EQ(c.table[c.index], c.expected) << std::hex << c.index;
  // Bit 0 is zero in all 256 entries of all five tables, so the carry never comes from a table.
  for (const std::uint8_t* t :
       {z80_sz53_table, z80_bit_table, z80_sz53p_table, z80_inc_table, z80_dec_table})
    for (unsigned v = 0; v < 256; v++) EXPECT_EQ(t[v] & 0x01, 0) << "no table holds the carry";
}

TEST(Z80Flags, SecondResetLeavesTablesUnchanged) {
  z80_context z;
  z80_reset(&z);
  std::array<std::uint8_t, 256 * 5> before{};
  const std::uint8_t* tables[] = {z80_sz53_table, z80_bit_table, z80_sz53p_table, z80_inc_table,
                                  z80_dec_table};
  for (int i = 0; i < 5; i++) std::memcpy(before.data() + 256 * i, tables[i], 256);
  // The tables copied after the first reset must match byte for byte after the second one.
  z80_reset(&z);
  for (int i = 0; i < 5; i++) EXPECT_EQ(std::memcmp(before.data() + 256 * i, tables[i], 256), 0);
}

TEST(Z80CheckState, RefusesImpossibleValues) {
  z80_context z;
  z80_reset(&z);
  char msg[128];
  // A freshly reset context passes the check.
  EXPECT_EQ(z80_check_state(&z, msg, sizeof msg), 1);
  struct Case {
    std::uint8_t z80_context::*field;
    std::uint8_t value;
  };
  // Each case puts one field just out of range: IM above 2, or a 0/1 field above 1.
  const Case bad[] = {{&z80_context::IM, 3},          {&z80_context::IFF1, 2},
                      {&z80_context::IFF2, 0xFF},     {&z80_context::halted, 2},
                      {&z80_context::irq_request, 7}, {&z80_context::nmi_line, 2},
                      {&z80_context::nmi_pending, 2}, {&z80_context::ei_delay, 2}};
  for (const Case& c : bad) {
    // A fresh copy for each case means only one field differs from a valid context. Clearing msg
    // lets the EXPECT_NE prove that a refusal writes a message.
    z80_context broken = z;
    broken.*c.field = c.value;
    msg[0] = 0;
    EXPECT_EQ(z80_check_state(&broken, msg, sizeof msg), 0);
    EXPECT_NE(msg[0], 0);
  }
  // The upper bounds themselves, IM 2 and each flag at 1, are accepted.
  z.IM = 2;
  z.IFF1 = z.IFF2 = z.halted = 1;
  EXPECT_EQ(z80_check_state(&z, msg, sizeof msg), 1);
}
