/*
 * Defines the table that the dispatch tests build their index from. Each row pairs a PC with a
 * member that adds a cycle cost to the context and returns the next PC, and the member at 0x000400
 * also counts its calls.
 */
#include "tests/m68k/dispatch/test_table.h"

#include "m68k/dispatch.h"
#include "m68k/m68k.h"

int calls_of_0x400;

namespace {

template <uint32_t Next, uint32_t Cost>
uint32_t step(m68k_context* c) {
  c->cycles += Cost;
  return Next;
}

uint32_t counted(m68k_context* c) {
  calls_of_0x400++;
  c->cycles += 4;
  return 0x000402;
}

}  // namespace

const m68k_dispatch_entry m68k_dispatch_table[] = {
    {0x000400, counted},
    {0x000402, step<0x000404, 4>},
    {0x000404, step<0x000406, 4>},
    {LOOP_PC, step<LOOP_PC, 10>},
    {WAIT_PC | M68K_ENTRY_WAIT, step<WAIT_PC, 10>},
    {0x000600, step<0xFFFFFFFF, 16>},
    {0x002000, step<0x002002, 6>},
    {0x187550, step<0x187552, 8>},
    {0x41AB64, step<0x41AB66, 12>},
};
const uint32_t m68k_dispatch_count = sizeof m68k_dispatch_table / sizeof m68k_dispatch_table[0];
