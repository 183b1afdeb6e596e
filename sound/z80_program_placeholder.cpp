// Placeholder until the build translates the sound program: a program with no members.
#include "sound/z80.h"

const z80_program_entry z80_program_entries[1] = {{0, nullptr}};
const std::size_t z80_program_entry_count = 0;
