// Z80 context reset, the flag tables and the check of a restored context.
#include "sound/z80.h"

#include <cstdio>
#include <cstring>

// S, Y and X are copied from bits 7, 5 and 3 of the value, and Z is set only for zero. For
// example, 0x00 gives 0x40 and 0xA8 gives 0xA8. The other tables add their own P/V, H and N bits
// on top of this byte.
std::uint8_t z80_sz53_table[256];
std::uint8_t z80_bit_table[256];
std::uint8_t z80_sz53p_table[256];
std::uint8_t z80_inc_table[256];
std::uint8_t z80_dec_table[256];
// Once this is set, z80_build_flag_tables returns at once, so the tables are filled only on the
// first call.
std::uint8_t z80_flag_tables_built;

void z80_build_flag_tables() {
  if (z80_flag_tables_built) return;
  for (unsigned v = 0; v < 256; v++) {
    const std::uint8_t sz53 = static_cast<std::uint8_t>((v & 0xA8) | (v == 0 ? 0x40 : 0));
    const bool even_parity = (__builtin_popcount(v) & 1) == 0;
    z80_sz53_table[v] = sz53;
    // For BIT, P/V follows Z, so a zero value gives 0x44 and any other value gives its plain sz53
    // byte.
    z80_bit_table[v] = static_cast<std::uint8_t>(sz53 | (v == 0 ? 0x04 : 0));
    z80_sz53p_table[v] = static_cast<std::uint8_t>(sz53 | (even_parity ? 0x04 : 0));
    // This table is indexed by the result of INC. H is set when the low nibble wrapped to 0, and
    // P/V is set only for 0x80, the overflow from 0x7F. For example, a result of 0x80 gives S, H
    // and P/V (0x94).
    z80_inc_table[v] =
        static_cast<std::uint8_t>(sz53 | ((v & 0x0F) == 0 ? 0x10 : 0) | (v == 0x80 ? 0x04 : 0));
    // This table is indexed by the result of DEC. N is always set, H is set when the low nibble
    // borrowed to 0xF, and P/V is set only for 0x7F, the overflow from 0x80.
    z80_dec_table[v] = static_cast<std::uint8_t>(sz53 | 0x02 | ((v & 0x0F) == 0x0F ? 0x10 : 0) |
                                                 (v == 0x7F ? 0x04 : 0));
  }
  z80_flag_tables_built = 1;
}

void z80_reset(z80_context* context) {
  z80_build_flag_tables();
  // Clearing the whole context leaves pc at 0, IFF1 and IFF2 at 0, IM at 0 and both counters at 0.
  // Only A, F and SP are then set to all ones.
  std::memset(context, 0, sizeof *context);
  context->A = 0xFF;
  context->F = 0xFF;
  context->SP = 0xFFFF;
}

int z80_check_state(const z80_context* context, char* msg, std::size_t msg_size) {
  const struct {
    const char* name;
    std::uint8_t value;
  } flags[] = {
      {"IFF1", context->IFF1},         {"IFF2", context->IFF2},
      {"halted", context->halted},     {"irq_request", context->irq_request},
      {"nmi_line", context->nmi_line}, {"nmi_pending", context->nmi_pending},
      {"ei_delay", context->ei_delay},
  };
  // snprintf cuts the message to msg_size. IM is tested before the one-bit fields, so its message
  // wins.
  if (context->IM > 2) {
    std::snprintf(msg, msg_size, "The Z80 state holds interrupt mode %u, which does not exist.",
                  static_cast<unsigned>(context->IM));
    return 0;
  }
  // Only the first field above 1 is reported.
  for (const auto& flag : flags) {
    if (flag.value > 1) {
      std::snprintf(msg, msg_size, "The Z80 state holds %u in %s, which can only be 0 or 1.",
                    static_cast<unsigned>(flag.value), flag.name);
      return 0;
    }
  }
  return 1;
}
