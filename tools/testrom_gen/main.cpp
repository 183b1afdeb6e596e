// testrom_gen --m68k PROGRAM.bin --z80 PROGRAM.bin --out gorlundz.zip
// Builds the board test set: splits the assembled 68000 program into its even-byte and odd-byte
// members, places the Z80 program, generates the graphics, the sound samples and the default
// EEPROM image, and packs the 12 members into a ZIP archive. The same inputs always give the
// same archive, byte for byte.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "tools/shell.h"
#include "tools/testrom_gen/testrom_gen.h"

namespace {

// The default EEPROM image: a recognisable pattern (byte k differs from its neighbours), so that
// a test can tell it from an erased device and from a shifted copy.
void make_default_eeprom(std::vector<std::uint8_t>& image) {
  for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<std::uint8_t>(k * 37 + 11);
}

}  // namespace

int main(int argc, char** argv) {
  const char* m68k_path = nullptr;
  const char* z80_path = nullptr;
  const char* out_path = nullptr;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--m68k"))
      m68k_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--z80"))
      z80_path = argv[i + 1];
    else if (!std::strcmp(argv[i], "--out"))
      out_path = argv[i + 1];
  }
  if (!m68k_path || !z80_path || !out_path) {
    std::fprintf(stderr,
                 "usage: testrom_gen --m68k PROGRAM.bin --z80 PROGRAM.bin --out ARCHIVE.zip\n");
    return TOOL_EXIT_USAGE;
  }

  testrom_set set;
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row)
    set.member[row].assign(romset_members[row].size, 0);

  int read = 0;
  std::string program = tool_read_text(m68k_path, &read);
  if (!read) {
    std::fprintf(stderr, "testrom_gen: cannot read %s\n", m68k_path);
    return TOOL_EXIT_FAILED;
  }
  std::size_t half = romset_members[ROMSET_PROG_EVEN].size;
  if (program.size() > 2 * half) {
    std::fprintf(stderr, "testrom_gen: the 68000 program (%zu bytes) exceeds %zu bytes\n",
                 program.size(), 2 * half);
    return TOOL_EXIT_FAILED;
  }
  for (std::size_t i = 0; i < program.size(); ++i)
    set.member[i % 2 ? ROMSET_PROG_ODD : ROMSET_PROG_EVEN][i / 2] =
        static_cast<std::uint8_t>(program[i]);

  program = tool_read_text(z80_path, &read);
  if (!read) {
    std::fprintf(stderr, "testrom_gen: cannot read %s\n", z80_path);
    return TOOL_EXIT_FAILED;
  }
  if (program.size() > set.member[ROMSET_Z80].size()) {
    std::fprintf(stderr, "testrom_gen: the Z80 program (%zu bytes) exceeds %zu bytes\n",
                 program.size(), set.member[ROMSET_Z80].size());
    return TOOL_EXIT_FAILED;
  }
  std::copy(program.begin(), program.end(), set.member[ROMSET_Z80].begin());

  testrom_make_graphics(set);
  testrom_make_samples(set);
  make_default_eeprom(set.member[ROMSET_EEPROM]);

  std::vector<testrom_zip_entry> entries(ROMSET_FILE_COUNT);
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row) {
    entries[row].name = romset_members[row].name;
    entries[row].data = std::move(set.member[row]);
  }
  std::string error;
  if (!testrom_write_zip(out_path, entries, 6, &error)) {
    std::fprintf(stderr, "testrom_gen: %s\n", error.c_str());
    return TOOL_EXIT_FAILED;
  }
  return 0;
}
