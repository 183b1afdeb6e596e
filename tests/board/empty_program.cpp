// Stands in for the translated 68000 program: no instruction has translated code, so the board's
// tests do not depend on what the translator makes of the set.
#include "m68k/dispatch.h"

const m68k_dispatch_entry m68k_dispatch_table[1] = {{0, nullptr}};
const uint32_t m68k_dispatch_count = 0;
