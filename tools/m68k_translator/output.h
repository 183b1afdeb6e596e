// Writing the translated program: one unit per 8 KB block and the dispatch table.
#pragma once

#include <string>
#include <vector>

#include "tools/m68k_translator/flow.h"

// Number of unit files, as the build lists them: one per 8 KB block of the 1 MB program ROM.
// Blocks without code get a unit without members, so that the build knows the file names
// before the ROM exists.
constexpr unsigned XLAT_UNIT_COUNT = GORLUND_M68K_UNITS;

// Name of the unit file of a block: m68k_block_XX.cpp.
std::string xlat_unit_name(unsigned block);

// The text of one block's unit and of the dispatch table unit.
std::string xlat_render_unit(const xlat_program& program, unsigned block);
std::string xlat_render_table(const xlat_program& program);

// Writes every unit and the table (m68k_dispatch_table.cpp) into dir; a file whose text is
// unchanged is not rewritten. Returns 1, or 0 with the reason in msg.
int xlat_write_program(const xlat_program& program, const char* dir, char* msg, size_t msg_size);
