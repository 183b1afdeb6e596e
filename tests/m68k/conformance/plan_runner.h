// Test-only runner: performs an instruction plan on a context by calling exactly the runtime
// functions, with exactly the arguments and in exactly the order, that the member the emitter
// writes for the plan calls. Never part of the program.
#pragma once

#include <cstdint>

#include "m68k/m68k.h"
#include "tools/m68k_translator/plan.h"

uint32_t xlat_run_plan(m68k_context* c, const xlat_plan& plan);
