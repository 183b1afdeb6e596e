// Placeholder until the save-state stream lands: the fingerprint is computed directly, and
// save states are not available.
#include <cstdio>

#include "board/archive.h"
#include "board/machine.h"
#include "board/state.h"

// Chains one CRC-32 through the five ROM regions in this fixed order, so reordering the calls
// changes every fingerprint; with no program ROM it returns 0 without reading any region.
std::uint32_t romset_fingerprint(const machine* m) {
  if (!m->prog_rom) return 0;
  std::uint32_t crc = 0;
  crc = archive_crc32(crc, m->prog_rom, MACHINE_PROG_ROM_SIZE);
  crc = archive_crc32(crc, m->z80_rom, MACHINE_Z80_ROM_SIZE);
  crc = archive_crc32(crc, m->tile_rom, MACHINE_TILE_ROM_SIZE);
  crc = archive_crc32(crc, m->sprite_rom, MACHINE_SPRITE_ROM_SIZE);
  crc = archive_crc32(crc, m->sound_rom, MACHINE_SOUND_ROM_SIZE);
  return crc;
}

// Always fails: the length is set to 0 when asked for and no block is allocated, so callers have
// nothing to free.
std::uint8_t* state_save(machine*, std::size_t* size_out) {
  if (size_out) *size_out = 0;
  return nullptr;
}

// Always refuses; snprintf cuts the reason to err_size, and a null or empty buffer gets nothing.
int state_check(machine*, const std::uint8_t*, std::size_t, char* err, std::size_t err_size) {
  if (err && err_size) std::snprintf(err, err_size, "save states are not available in this build");
  return 0;
}

// Load is refused for the same reason as the check, and the machine is never touched.
int state_load(machine* m, const std::uint8_t* blob, std::size_t length, char* err, std::size_t err_size) {
  return state_check(m, blob, length, err, err_size);
}
