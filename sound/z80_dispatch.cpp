// The dispatch table: one translated member per Z80 address it covers (Z80_DISPATCH_SIZE).
#include "sound/z80.h"

z80_member z80_dispatch_table[Z80_DISPATCH_SIZE];
std::uint8_t z80_dispatch_built;

// Later calls do nothing. An entry at or above Z80_DISPATCH_SIZE is skipped, and a later entry for
// the same address overwrites an earlier one. Addresses with no entry keep the zero of static
// storage, which z80_dispatch reads as Z80_NO_CODE.
void z80_dispatch_build() {
  if (z80_dispatch_built) return;
  for (std::size_t i = 0; i < z80_program_entry_count; i++) {
    const z80_program_entry& entry = z80_program_entries[i];
    if (entry.address < Z80_DISPATCH_SIZE) z80_dispatch_table[entry.address] = entry.member;
  }
  z80_dispatch_built = 1;
}

// Builds the table if needed, so it can be called before the run loop starts.
int z80_has_code(std::uint32_t address) {
  z80_dispatch_build();
  address &= 0xFFFF;
  return address < Z80_DISPATCH_SIZE && z80_dispatch_table[address] != nullptr;
}

// This counts program entries, not filled table slots.
std::uint32_t z80_code_count() { return static_cast<std::uint32_t>(z80_program_entry_count); }
