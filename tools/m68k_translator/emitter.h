// The emitter: renders instruction plans as C++ members.
#pragma once

#include <string>

#include "tools/m68k_translator/plan.h"

// Appends the definition of one member named name (m68k_insn_XXXXXX unless the caller needs
// another name) to out. The member takes `m68k_context*` and returns the next address.
void xlat_emit_member(const xlat_plan& plan, const char* name, std::string* out);

// The conventional member name for an address: m68k_insn_XXXXXX.
std::string xlat_member_name(uint32_t pc);
