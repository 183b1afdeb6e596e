/*
 * Supplies the 68000 and Z80 dispatch tables that the board tests run, whose handlers charge a set
 * cost per call and record into program_log what the tests check. Each idle handler returns its
 * own address, so it loops until an interrupt or NMI enters a handler that later returns to it.
 * test_program_install clears the log and writes the level 5 and 6 autovectors, so each test calls
 * it before running frames.
 */
#include "tests/board/bus/test_program.h"

#include <gtest/gtest.h>

#include "board/machine.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "sound/z80.h"

test_program_log program_log;

namespace {

uint32_t idle(m68k_context* c) {
  c->cycles += program_log.m68k_cost;
  // Only the first line on which a pending request is seen is kept; later passes leave it.
  if (c->irq_pending && program_log.first_request_line < 0)
    program_log.first_request_line = machine_current->line;
  return 0x000400;
}

uint32_t level5(m68k_context* c) {
  c->cycles += 20;
  program_log.level5_taken++;
  program_log.level5_line = machine_current->line;
  // The RTE restores the status register and the interrupted pc, so returning c->pc resumes the
  // idle loop.
  m68k_rte(c);
  return c->pc;
}

uint32_t level6(m68k_context* c) {
  c->cycles += 20;
  program_log.level6_taken++;
  program_log.level6_line = machine_current->line;
  m68k_rte(c);
  return c->pc;
}

uint32_t to_nowhere(m68k_context* c) {
  c->cycles += 10;
  return 0x000900;
}

uint32_t z80_idle(z80_context* c) {
  c->cycles += program_log.z80_cost;
  return 0x0000;
}

uint32_t z80_nmi(z80_context* c) {
  // Past the first 64 NMIs the cycles are no longer logged, but nmi_taken still counts them.
  if (program_log.nmi_taken < test_program_log::nmi_log_size)
    program_log.nmi_cycles[program_log.nmi_taken] = c->cycles;
  c->cycles += 10;
  program_log.nmi_taken++;
  // Lowering the line here lets the next rising edge of the timer raise a new NMI.
  if (program_log.nmi_lowers_line) z80_set_nmi(c, 0);
  return 0x0000;
}

}  // namespace

const m68k_dispatch_entry m68k_dispatch_table[] = {
    {0x000400, idle},
    {0x000500, level5},
    {0x000600, level6},
    {0x000700, to_nowhere},
};
const uint32_t m68k_dispatch_count = sizeof m68k_dispatch_table / sizeof m68k_dispatch_table[0];

const z80_program_entry z80_program_entries[] = {
    {0x0000, z80_idle},
    {0x0066, z80_nmi},
};
const std::size_t z80_program_entry_count =
    sizeof z80_program_entries / sizeof z80_program_entries[0];

void test_program_install(machine* m) {
  program_log = test_program_log{};
  auto set_long = [m](uint32_t address, uint32_t value) {
    for (int i = 0; i < 4; i++) m->prog_rom[address + i] = uint8_t(value >> (24 - 8 * i));
  };
  // Vector n is read from n x 4, big-endian; levels 5 and 6 request vectors 29 and 30 (level |
  // 0x18).
  set_long(29 * 4, 0x000500);
  set_long(30 * 4, 0x000600);
  char err[128] = "";
  if (!m68k_dispatch_build(err, sizeof err)) ADD_FAILURE() << err;
}
