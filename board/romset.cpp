/*
 * Checks a ZIP archive against the member table and loads it into a machine. romset_verify first
 * looks for the first program ROM of another known revision, to give a specific refusal. It then
 * checks each member's presence, size and CRC-32, gathering the missing names into a bounded list.
 * romset_load clears the machine, verifies the archive and allocates zeroed ROM buffers. It then
 * extracts each member and lays it out with romset_place, decodes the graphics, seeds the EEPROM
 * and resets. romset_fingerprint chains a CRC-32 over all ROM buffers and caches it, keyed by the
 * prog_rom pointer, until romset_fingerprint_forget clears it.
 */
#include "board/romset.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive.h"
#include "board/machine.h"
#include "board/machine_video.h"

// These bound the layouts romset_place writes. The two program halves interleave into one buffer,
// and the Z80 image is stored twice. Each 2-byte tile word takes a 5-byte group (2097152 / 2 x 5
// bytes). Four sprite members share every 8 bytes, and the two sound halves fill one buffer.
static_assert(romset_members[ROMSET_PROG_ODD].size * 2 <= MACHINE_PROG_ROM_SIZE);
static_assert(romset_members[ROMSET_Z80].size * 2 == MACHINE_Z80_ROM_SIZE);
static_assert(romset_members[ROMSET_TILE0].size / 2 * 5 <= VIDEO_TILE_ROM_SIZE);
static_assert(romset_members[ROMSET_SPRITE0].size * 4 == VIDEO_SPRITE_ROM_SIZE);
static_assert(romset_members[ROMSET_SOUND0].size * 2 == MACHINE_SOUND_ROM_SIZE);
static_assert(romset_members[ROMSET_EEPROM].size == EEPROM_SIZE);

namespace {

// The missing list buffer is one byte longer than this, for the terminator.
constexpr std::size_t MISSING_LIST_MAX = 399;

// Zero means nothing is cached. A computed fingerprint is never 0, because it is raised to 1.
std::uint32_t fingerprint_cache = 0;
const std::uint8_t* fingerprint_cache_rom = nullptr;

// Appends `text` to the list, cutting it silently at MISSING_LIST_MAX characters.
void append_cut(char* list, const char* text) {
  std::size_t used = std::strlen(list);
  // used never exceeds MISSING_LIST_MAX, since every append stops there, so this subtraction
  // cannot wrap.
  std::size_t room = MISSING_LIST_MAX - used;
  std::size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(list + used, text, n);
  list[used + n] = '\0';
}

bool holds(const archive* ar, const char* name) { return archive_locate(ar, name) >= 0; }

}  // namespace

void romset_place(machine* m, int row, const std::uint8_t* d, std::size_t size) {
  // Rows outside the table are ignored. size is capped at the member's table size, so longer data
  // is cut and shorter data fills less.
  if (row < 0 || row >= ROMSET_FILE_COUNT) return;
  if (size > romset_members[row].size) size = romset_members[row].size;
  switch (row) {
    case ROMSET_PROG_ODD:
    case ROMSET_PROG_EVEN: {
      // The odd member fills odd addresses and the even member fills even ones, one byte every
      // second address. For example, byte 0 of the odd member goes to prog_rom[1] and byte 1 to
      // prog_rom[3].
      std::uint8_t* out = m->prog_rom + (row == ROMSET_PROG_ODD ? 1 : 0);
      for (std::size_t i = 0; i < size; ++i) out[2 * i] = d[i];
      break;
    }
    case ROMSET_Z80:
      std::memcpy(m->z80_rom, d, size);
      // A second copy at the half mark. The static_assert makes the member exactly half of
      // z80_rom, so the two copies fill it.
      std::memcpy(m->z80_rom + MACHINE_Z80_ROM_SIZE / 2, d, size);
      break;
    case ROMSET_TILE0:
    case ROMSET_TILE1: {
      // Each 16-bit word lands byte-swapped in bytes 0-1 or 2-3 of a 5-byte group.
      std::uint8_t* out = m->tile_rom + (row == ROMSET_TILE0 ? 0 : 2);
      // Example: words k=0 of TILE0 put d[1] and d[0] at out[0] and out[1], and TILE1 fills bytes
      // 2 and 3. This function leaves byte 4 of each group untouched. An odd trailing byte is
      // dropped.
      for (std::size_t k = 0; k < size / 2; ++k) {
        out[5 * k] = d[2 * k + 1];
        out[5 * k + 1] = d[2 * k];
      }
      break;
    }
    case ROMSET_SPRITE0:
    case ROMSET_SPRITE1:
    case ROMSET_SPRITE2:
    case ROMSET_SPRITE3: {
      std::uint8_t* out = m->sprite_rom + 2 * (row - ROMSET_SPRITE0);
      // Member n's 2-byte pairs land at offset 2n of each 8-byte group. For example, pair 3 of
      // SPRITE2 goes to sprite_rom[28..29].
      for (std::size_t k = 0; k < size / 2; ++k) std::memcpy(out + 8 * k, d + 2 * k, 2);
      break;
    }
    case ROMSET_SOUND0:
    case ROMSET_SOUND1:
      std::memcpy(m->sound_rom + (row == ROMSET_SOUND0 ? 0 : MACHINE_SOUND_ROM_SIZE / 2), d, size);
      break;
    case ROMSET_EEPROM: std::memcpy(m->default_eeprom, d, size); break;
    default: break;
  }
}

int romset_verify(const archive* ar, char* err, std::size_t err_size) {
  // The revision check runs only when the supported odd program ROM is absent, so an archive
  // holding both is checked as the supported set.
  if (!holds(ar, romset_file[ROMSET_PROG_ODD].name)) {
    for (const romset_variant_row& v : romset_variant) {
      if (holds(ar, v.name)) {
        std::snprintf(err, err_size,
                      "This archive is %s. Only Gorlund (ver ZK4), set 'gorlundz', is supported "
                      "because the translated program is specific to that revision.",
                      v.description);
        return 0;
      }
    }
  }

  char missing[MISSING_LIST_MAX + 1] = "";
  bool any_missing = false;
  // Missing members are collected across the whole table. A wrong size or CRC returns at once, so
  // it is reported ahead of any missing names.
  for (const romset_file_row& row : romset_file) {
    std::int64_t index = archive_locate(ar, row.name);
    if (index < 0) {
      if (any_missing) append_cut(missing, ", ");
      append_cut(missing, row.name);
      any_missing = true;
      continue;
    }
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    // A failed archive_stat is reported as a wrong size, with size still 0.
    if (!archive_stat(ar, index, &size, &crc) || size != row.size) {
      std::snprintf(
          err, err_size,
          "%s has the wrong size (%llu bytes, expected %u). The 'gorlundz' set is required.",
          row.name, static_cast<unsigned long long>(size), static_cast<unsigned>(row.size));
      return 0;
    }
    if (crc != row.crc) {
      std::snprintf(err, err_size,
                    "%s has CRC32 %08x, expected %08x: damaged or from another revision.", row.name,
                    static_cast<unsigned>(crc), static_cast<unsigned>(row.crc));
      return 0;
    }
  }
  if (any_missing) {
    std::snprintf(err, err_size,
                  "The archive is missing: %s. Use the complete 'gorlundz' set (12 files, "
                  "including gorlundz.nv).",
                  missing);
    return 0;
  }
  return 1;
}

int romset_check_archive(const char* path, char* err, std::size_t err_size) {
  // A null path is opened as an empty path and so reported as a failed open.
  if (!path) path = "";  // no path names no archive
  archive ar{};
  if (!archive_open(&ar, path)) {
    std::snprintf(err, err_size, "Cannot open '%s' as a ZIP archive.", path);
    return 0;
  }
  int ok = romset_verify(&ar, err, err_size);
  archive_close(&ar);
  return ok;
}

int romset_load(machine* m, const char* path) {
  if (!path) path = "";
  // The ROM buffers are freed before the memset, which would otherwise lose their pointers.
  // rom_path and error_text survive a failed load for the caller to show.
  machine_free_roms(m);
  std::memset(m, 0, sizeof *m);
  m->dip_byte = 0xE0;
  std::snprintf(m->rom_path, sizeof m->rom_path, "%s", path);

  archive ar{};
  if (!archive_open(&ar, path)) {
    std::snprintf(m->error_text, sizeof m->error_text, "Cannot open '%s' as a ZIP archive.", path);
    return 0;
  }
  if (!romset_verify(&ar, m->error_text, sizeof m->error_text)) {
    archive_close(&ar);
    return 0;
  }

  // calloc zeroes the buffers, so any byte a member does not cover reads as 0.
  m->prog_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_PROG_ROM_SIZE, 1));
  m->z80_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_Z80_ROM_SIZE, 1));
  m->tile_rom = static_cast<std::uint8_t*>(std::calloc(VIDEO_TILE_ROM_SIZE, 1));
  m->sprite_rom = static_cast<std::uint8_t*>(std::calloc(VIDEO_SPRITE_ROM_SIZE, 1));
  m->sound_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_SOUND_ROM_SIZE, 1));
  if (!m->prog_rom || !m->z80_rom || !m->tile_rom || !m->sprite_rom || !m->sound_rom) {
    machine_free_roms(m);
    std::snprintf(m->error_text, sizeof m->error_text, "out of memory");
    archive_close(&ar);
    return 0;
  }

  // Every member must come out whole and match its CRC-32: a set that loads with a hole in
  // it would run a damaged program.
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row) {
    std::size_t size = 0;
    std::int64_t index = archive_locate(&ar, romset_file[row].name);
    // Verification already found every member, so this fails only when extraction itself fails.
    std::uint8_t* data = index >= 0 ? archive_extract(&ar, index, &size) : nullptr;
    if (!data) {
      machine_free_roms(m);
      std::snprintf(m->error_text, sizeof m->error_text,
                    "%s is damaged: its data does not match the archive's directory.",
                    romset_file[row].name);
      archive_close(&ar);
      return 0;
    }
    romset_place(m, row, data, size);
    // romset_place copies the data, so the extracted buffer is released at once.
    std::free(data);
  }
  archive_close(&ar);

  if (!video_decode_graphics(m)) {
    machine_free_roms(m);
    std::snprintf(m->error_text, sizeof m->error_text, "out of memory decoding graphics");
    return 0;
  }
  // The EEPROM starts from the default image placed above, before machine_reset runs with every
  // ROM in place.
  eeprom_init(&m->eeprom, m->default_eeprom);
  machine_reset(m);
  return 1;
}

std::uint32_t romset_fingerprint(const machine* m) {
  // Returns 0 while any ROM buffer is absent. state_parse compares against this value.
  if (!m->prog_rom || !m->z80_rom || !m->tile_rom || !m->sprite_rom || !m->sound_rom) return 0;
  // A cache hit needs only the same prog_rom pointer; romset_fingerprint_forget clears it.
  if (fingerprint_cache && m->prog_rom == fingerprint_cache_rom) return fingerprint_cache;
  std::uint32_t crc = 0;
  crc = archive_crc32(crc, m->prog_rom, MACHINE_PROG_ROM_SIZE);
  crc = archive_crc32(crc, m->z80_rom, MACHINE_Z80_ROM_SIZE);
  crc = archive_crc32(crc, m->tile_rom, VIDEO_TILE_ROM_SIZE);
  crc = archive_crc32(crc, m->sprite_rom, VIDEO_SPRITE_ROM_SIZE);
  crc = archive_crc32(crc, m->sound_rom, MACHINE_SOUND_ROM_SIZE);
  // 0 is kept for "no ROMs / no cache", so computed values 0 and 1 both become 1.
  if (crc <= 1) crc = 1;
  fingerprint_cache = crc;
  fingerprint_cache_rom = m->prog_rom;
  return crc;
}

void romset_fingerprint_forget() {
  fingerprint_cache = 0;
  fingerprint_cache_rom = nullptr;
}
