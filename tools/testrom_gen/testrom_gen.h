// The board test set generator: builds the 12 members of the project's own ROM set from the two
// assembled programs and generated data, and packs them into a ZIP archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/romset_table.h"

// The members of the set, indexed by romset_row, each sized as the table says and zero-filled
// before the generators run.
struct testrom_set {
  std::vector<std::uint8_t> member[ROMSET_FILE_COUNT];
};

// Fills the tile members (ROMSET_TILE0, ROMSET_TILE1) and the sprite members (ROMSET_SPRITE0-3)
// in their interleave, so that the loader's placement reproduces the intended pictures.
void testrom_make_graphics(testrom_set& set);

// Fills the sound sample members (ROMSET_SOUND0, ROMSET_SOUND1).
void testrom_make_samples(testrom_set& set);

// One member of an archive to write.
struct testrom_zip_entry {
  std::string name;
  std::vector<std::uint8_t> data;
  bool crc_given = false;  // record `crc` in the headers instead of the data's own CRC-32
  std::uint32_t crc = 0;
};

// Writes a ZIP archive of the entries in their order, deterministically (fixed time stamps, no
// extra fields), as tool_write_if_changed does (tools/shell.h). Level 0 stores the data; 1-9
// deflate it (a member that does not shrink is stored). Returns false with a reason in `error`.
bool testrom_write_zip(const char* path, const std::vector<testrom_zip_entry>& entries, int level,
                       std::string* error);
