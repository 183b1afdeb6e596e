// The small 68000 and Z80 programs that stand in for the translated ones in the board tests.
//
// 68000: 0x000400 an idle loop (returns itself), 0x000500 and 0x000600 the level 5 and level 6
// handlers (count, then RTE), 0x000700 a jump to 0x000900, which has no member.
// Z80: 0x0000 an idle loop, 0x0066 the NMI handler (counts and logs, returns to 0).
#pragma once

#include <cstdint>

struct test_program_log {
  uint32_t m68k_cost = 8;       // cycles of one pass of the 68000 idle loop
  uint32_t z80_cost = 4;        // T-states of one pass of the Z80 idle loop
  int first_request_line = -1;  // scanline at which the idle loop first saw a request
  int level5_taken = 0;
  int level6_taken = 0;
  int level5_line = -1;
  int level6_line = -1;
  int nmi_taken = 0;
  bool nmi_lowers_line = false;  // the NMI handler lowers the line, so that every edge counts
  static constexpr int nmi_log_size = 64;
  uint64_t nmi_cycles[nmi_log_size] = {};  // the Z80's cycles as each of the first NMIs began
};

extern test_program_log program_log;

// Points the level 5 and 6 autovectors at the handlers and clears the log.
struct machine;
void test_program_install(machine* m);
