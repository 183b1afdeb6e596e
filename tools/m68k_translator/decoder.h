// The 68000 decoder: turns the words at one address into an instruction plan, accepting exactly
// the instruction forms the translated program supports and refusing every other word.
#pragma once

#include <cstdint>

#include "tools/m68k_translator/plan.h"

// A window of big-endian program bytes starting at 68000 address base.
struct xlat_code {
  const uint8_t* bytes;
  uint32_t base;
  uint32_t size;
};

// Decodes the instruction at pc. Returns 1 with the plan filled, or 0 when the words at pc are
// not a supported form (or run past the window).
int xlat_decode(const xlat_code& code, uint32_t pc, xlat_plan* plan);
