// Checking ROM archives against the set and loading them into the machine record.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/machine.h"
#include "board/romset.h"
#include "tests/board/board_fixture.h"

namespace {

// Releases the ROM buffers the record holds before the record itself, matching the calloc in
// new_machine.
struct machine_deleter {
  void operator()(machine* m) const {
    machine_free_roms(m);
    std::free(m);
  }
};
using machine_ptr = std::unique_ptr<machine, machine_deleter>;

// A record zeroed by calloc, so every buffer pointer starts null. The pointer is null if the
// allocation fails.
machine_ptr new_machine() {
  return machine_ptr(static_cast<machine*>(std::calloc(1, sizeof(machine))));
}

// The translated set's members in table order. A count other than ROMSET_FILE_COUNT means the set
// could not be read, and the failure names its path.
std::vector<testrom_zip_entry> set_members() {
  const auto& members = translated_set_members();
  EXPECT_EQ(members.size(), static_cast<std::size_t>(ROMSET_FILE_COUNT))
      << "cannot read " << translated_set_path();
  return members;
}

std::string upper(std::string s) {
  // The char is passed through unsigned char because std::toupper is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string check(const char* path) {
  // The buffer is pre-filled, so a failure that writes no message would show "untouched" instead
  // of an empty string.
  char err[512] = "untouched";
  int ok = romset_check_archive(path, err, sizeof err);
  return ok ? "ok" : err;
}

// The message for absent rows, where list holds the missing names joined by ", " in table order.
std::string missing_message(const std::string& list) {
  return "The archive is missing: " + list +
         ". Use the complete 'gorlundz' set (12 files, including gorlundz.nv).";
}

const char* name(int row) { return romset_file[row].name; }

TEST(RomsetTable, MembersMatchTheSupportedLayout) {
  // Expected size of each row. The last row is the 128-byte EEPROM image, which the check names
  // gorlundz.nv.
  const std::uint32_t sizes[ROMSET_FILE_COUNT] = {524288,  524288,  131072,  2097152,
                                                  2097152, 2097152, 2097152, 2097152,
                                                  2097152, 2097152, 2097152, 128};
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row) {
    EXPECT_EQ(romset_file[row].size, sizes[row]) << row;
    // Both tables must agree on every row's name.
    EXPECT_STREQ(romset_file[row].name, romset_members[row].name);
  }
  EXPECT_STREQ(romset_file[ROMSET_EEPROM].name, "gorlundz.nv");
}

TEST(RomsetVerify, TheTranslatedSetPasses) { EXPECT_EQ(check(translated_set_path()), "ok"); }

// One archive per case, built from the translated set's members; the expected message or "ok".
struct verify_case {
  const char* label;
  // Builds the archive's member list from a copy of the set's members.
  std::vector<testrom_zip_entry> (*make)(std::vector<testrom_zip_entry> members);
  // Called only after the archive is written, so it can compute its message from the set's own
  // data.
  std::string (*expected)();
};

const verify_case verify_cases[] = {
    {"upper-case names",
     [](std::vector<testrom_zip_entry> m) {
       // Upper-casing every name still passes, so names are matched without regard to case.
       for (auto& e : m) e.name = upper(e.name);
       return m;
     },
     [] { return std::string("ok"); }},
    {"extra members accepted",
     [](std::vector<testrom_zip_entry> m) {
       // An unknown file and a set name placed inside a folder are both ignored.
       m.insert(m.begin() + 3, {"readme.txt", {'h', 'i'}, false, 0});
       m.push_back({"sub/zk4_prg_o.u44", {1, 2, 3}, false, 0});
       return m;
     },
     [] { return std::string("ok"); }},
    {"the program ROM beside another revision's",
     [](std::vector<testrom_zip_entry> m) {
       // A variant revision's program ROM beside the complete set does not fail the check.
       m.push_back({romset_variant[0].name, {0}, false, 0});
       return m;
     },
     [] { return std::string("ok"); }},
    {"another revision's program ROM",
     [](std::vector<testrom_zip_entry> m) {
       // When the odd program half carries a variant's name, the message names that variant's
       // description and does not list the missing row.
       m[ROMSET_PROG_ODD].name = romset_variant[2].name;
       return m;
     },
     [] {
       return std::string("This archive is ") + romset_variant[2].description +
              ". Only Gorlund (ver ZK4), set 'gorlundz', is supported because the translated "
              "program is specific "
              "to that revision.";
     }},
    {"another revision with further members missing",
     [](std::vector<testrom_zip_entry> m) {
       // The variant is recognized under an upper-case name, and its message wins over the sound
       // member that is also missing.
       m[ROMSET_PROG_ODD].name = upper(romset_variant[5].name);
       m.erase(m.begin() + ROMSET_SOUND0);
       return m;
     },
     [] {
       return std::string("This archive is ") + romset_variant[5].description +
              ". Only Gorlund (ver ZK4), set 'gorlundz', is supported because the translated "
              "program is specific "
              "to that revision.";
     }},
    {"members in a folder",
     [](std::vector<testrom_zip_entry> m) {
       // Folder prefixes are not stripped, so every row counts as missing and all twelve names are
       // listed.
       for (auto& e : m) e.name = "gorlundz/" + e.name;
       return m;
     },
     [] {
       std::string list;
       for (int row = 0; row < ROMSET_FILE_COUNT; ++row)
         list += (row ? ", " : "") + std::string(name(row));
       return missing_message(list);
     }},
    {"two rows missing, listed in table order",
     [](std::vector<testrom_zip_entry> m) {
       // SPRITE2 is erased before Z80, so the lower index still names its intended member. The
       // message lists Z80 first, in table order, whatever the archive order.
       std::swap(m[0], m[11]);  // archive order does not matter
       m.erase(m.begin() + ROMSET_SPRITE2);
       m.erase(m.begin() + ROMSET_Z80);
       return m;
     },
     [] { return missing_message(std::string(name(ROMSET_Z80)) + ", " + name(ROMSET_SPRITE2)); }},
    {"wrong size",
     [](std::vector<testrom_zip_entry> m) {
       // One byte short gives 2097151 bytes against the expected 2097152.
       m[ROMSET_TILE1].data.pop_back();
       return m;
     },
     [] {
       return std::string(name(ROMSET_TILE1)) +
              " has the wrong size (2097151 bytes, expected 2097152). The 'gorlundz' set is "
              "required.";
     }},
    {"a wrong size ends the check before earlier missing rows are reported",
     [](std::vector<testrom_zip_entry> m) {
       // The EEPROM image grows to 4096 bytes while an earlier row is missing. Only the size error
       // is reported, so the check stops at the first wrong size.
       m[ROMSET_EEPROM].data.resize(4096);
       m.erase(m.begin() + ROMSET_PROG_EVEN);
       return m;
     },
     [] {
       return std::string(
           "gorlundz.nv has the wrong size (4096 bytes, expected 128). The 'gorlundz' set is "
           "required.");
     }},
    {"wrong CRC",
     [](std::vector<testrom_zip_entry> m) {
       // One flipped bit at offset 12345 keeps the size right but changes the CRC.
       m[ROMSET_SPRITE0].data[12345] ^= 0x40;
       return m;
     },
     [] {
       // The expected CRC is computed from the same altered data, so the message's first value
       // follows the set's actual bytes.
       const auto& d = translated_set_members()[ROMSET_SPRITE0].data;
       std::vector<std::uint8_t> changed = d;
       changed[12345] ^= 0x40;
       char text[256];
       std::snprintf(text, sizeof text,
                     "%s has CRC32 %08x, expected %08x: damaged or from another revision.",
                     name(ROMSET_SPRITE0), archive_crc32(0, changed.data(), changed.size()),
                     romset_file[ROMSET_SPRITE0].crc);
       return std::string(text);
     }},
};

class RomsetVerifyCase : public testing::TestWithParam<verify_case> {};

// Each case writes its archive to a temporary file and compares the check's result with the
// expected text. The label names the case that fails.
TEST_P(RomsetVerifyCase, ReportsTheSystemsMessage) {
  const verify_case& c = GetParam();
  temp_file file("verify.zip");
  write_archive(file, c.make(set_members()));
  EXPECT_EQ(check(file.path()), c.expected()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RomsetVerifyCase, testing::ValuesIn(verify_cases));

TEST(RomsetVerify, NotAZipArchive) {
  temp_file file("not_a.zip");
  write_text(file, "this is not an archive");
  // Plain text fails the ZIP open, and the message quotes the path.
  EXPECT_EQ(check(file.path()), std::string("Cannot open '") + file.path() + "' as a ZIP archive.");
}

TEST(RomsetVerify, MessagesAreCutToTheCallersBuffer) {
  temp_file file("not_a.zip");
  write_text(file, "x");
  // An 8-byte buffer filled with 'z' takes 7 characters and a terminator, so the message ends
  // after the space in "Cannot ".
  char err[8];
  std::memset(err, 'z', sizeof err);
  EXPECT_EQ(romset_check_archive(file.path(), err, sizeof err), 0);
  EXPECT_STREQ(err, "Cannot ");
}

// Every buffer holds its members in the documented interleave.
void expect_placed(const machine* m, const std::vector<testrom_zip_entry>& members) {
  // The two program halves alternate byte by byte: byte i of the even half lands at 2i and byte i
  // of the odd half at 2i+1.
  const auto& p_odd = members[ROMSET_PROG_ODD].data;
  const auto& p_even = members[ROMSET_PROG_EVEN].data;
  for (std::size_t i = 0; i < p_odd.size(); ++i) {
    ASSERT_EQ(m->prog_rom[2 * i], p_even[i]) << i;
    ASSERT_EQ(m->prog_rom[2 * i + 1], p_odd[i]) << i;
  }
  // Everything above the first 1 MiB of the program buffer stays zero.
  for (std::size_t i = 0x100000; i < MACHINE_PROG_ROM_SIZE; ++i) ASSERT_EQ(m->prog_rom[i], 0) << i;

  const auto& z80 = members[ROMSET_Z80].data;
  EXPECT_EQ(std::memcmp(m->z80_rom, z80.data(), z80.size()), 0);
  // The Z80 ROM appears twice, at offset 0 and again at 0x20000.
  EXPECT_EQ(std::memcmp(m->z80_rom + 0x20000, z80.data(), z80.size()), 0);

  const auto& t0 = members[ROMSET_TILE0].data;
  const auto& t1 = members[ROMSET_TILE1].data;
  // Each tile group k takes five bytes: member 0's pair swapped, member 1's pair swapped, then a
  // zero. Group 0 is t0[1], t0[0], t1[1], t1[0], 0.
  for (std::size_t k = 0; k < 1048576; ++k) {
    const std::uint8_t* g = m->tile_rom + 5 * k;
    ASSERT_TRUE(g[0] == t0[2 * k + 1] && g[1] == t0[2 * k] && g[2] == t1[2 * k + 1] &&
                g[3] == t1[2 * k] && g[4] == 0)
        << "tile group " << k;
  }
  // The tile buffer past 5 × 1048576 bytes stays zero.
  for (std::size_t i = 5 * 1048576; i < VIDEO_TILE_ROM_SIZE; ++i) ASSERT_EQ(m->tile_rom[i], 0) << i;

  // Each sprite group of eight bytes takes two bytes from each of the four members in turn,
  // unswapped. Group g holds s0[2g], s0[2g+1], s1[2g], and so on.
  for (std::size_t g = 0; g < 1048576; ++g)
    for (int j = 0; j < 4; ++j) {
      const auto& s = members[ROMSET_SPRITE0 + j].data;
      ASSERT_TRUE(m->sprite_rom[8 * g + 2 * j] == s[2 * g] &&
                  m->sprite_rom[8 * g + 2 * j + 1] == s[2 * g + 1])
          << "sprite group " << g << " member " << j;
    }

  // The two sound members lie back to back at 0 and 0x200000, and the EEPROM member goes to
  // default_eeprom.
  EXPECT_EQ(std::memcmp(m->sound_rom, members[ROMSET_SOUND0].data.data(), 0x200000), 0);
  EXPECT_EQ(std::memcmp(m->sound_rom + 0x200000, members[ROMSET_SOUND1].data.data(), 0x200000), 0);
  EXPECT_EQ(std::memcmp(m->default_eeprom, members[ROMSET_EEPROM].data.data(), 128), 0);
}

TEST(RomsetPlace, EveryMemberLandsInItsInterleave) {
  // Distinct bytes in every member, so that a misplaced byte shows.
  std::vector<testrom_zip_entry> members(ROMSET_FILE_COUNT);
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row) {
    members[row].data.resize(romset_members[row].size);
    // Each member runs an xorshift generator seeded from its row, so members differ from one
    // another and a byte from the wrong member or offset is caught.
    std::uint32_t x = 0x9E3779B9u * static_cast<std::uint32_t>(row + 1);
    for (auto& b : members[row].data) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      b = static_cast<std::uint8_t>(x);
    }
  }
  machine_ptr m = new_machine();
  // The buffers are allocated by hand because romset_place only writes into buffers that already
  // exist.
  m->prog_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_PROG_ROM_SIZE, 1));
  m->z80_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_Z80_ROM_SIZE, 1));
  m->tile_rom = static_cast<std::uint8_t*>(std::calloc(VIDEO_TILE_ROM_SIZE, 1));
  m->sprite_rom = static_cast<std::uint8_t*>(std::calloc(VIDEO_SPRITE_ROM_SIZE, 1));
  m->sound_rom = static_cast<std::uint8_t*>(std::calloc(MACHINE_SOUND_ROM_SIZE, 1));
  for (int row = 0; row < ROMSET_FILE_COUNT; ++row)
    romset_place(m.get(), row, members[row].data.data(), members[row].data.size());
  expect_placed(m.get(), members);

  // Placement never writes past a region: an oversized member is cut to its row's size.
  std::vector<std::uint8_t> big(romset_members[ROMSET_EEPROM].size + 64, 0xAB);
  // The first byte of main RAM is kept, to show that the EEPROM member 64 bytes too long writes
  // nothing there.
  std::uint8_t after = m->main_ram[0];
  romset_place(m.get(), ROMSET_EEPROM, big.data(), big.size());
  EXPECT_EQ(m->main_ram[0], after);
}

TEST(RomsetLoad, LoadsTheTranslatedSet) {
  machine_ptr m = new_machine();
  // A nonzero input word that the load must clear.
  m->input_word = 0x1234;
  ASSERT_EQ(romset_load(m.get(), translated_set_path()), 1) << m->error_text;
  expect_placed(m.get(), set_members());

  EXPECT_STREQ(m->rom_path, translated_set_path());
  // The load sets the DIP byte to 0xE0.
  EXPECT_EQ(m->dip_byte, 0xE0);
  EXPECT_EQ(m->input_word, 0u);  // the record was cleared
  EXPECT_NE(m->tiles, nullptr);
  EXPECT_NE(m->sprites, nullptr);
  // The reset read its vectors from the loaded program.
  const std::uint8_t* v = m->prog_rom;
  // The reset after loading reads the stack pointer big-endian from bytes 0 to 3 and the start
  // address from bytes 5 to 7.
  EXPECT_EQ(m->m68k.regs[15],
            static_cast<std::uint32_t>(v[0] << 24 | v[1] << 16 | v[2] << 8 | v[3]));
  EXPECT_EQ(m->m68k.pc, static_cast<std::uint32_t>(v[5] << 16 | v[6] << 8 | v[7]));
  EXPECT_EQ(m->m68k.sr, 0x2700);
  // The EEPROM starts from the set's default image, locked and clean.
  EXPECT_EQ(std::memcmp(m->eeprom.data, m->default_eeprom, 128), 0);
  EXPECT_EQ(m->eeprom.lock, 1);
  EXPECT_EQ(m->eeprom.dirty, 0u);
  EXPECT_EQ(machine_current, m.get());
}

// After a failed load, all seven buffer pointers must be null.
void expect_no_buffers(const machine* m) {
  EXPECT_EQ(m->prog_rom, nullptr);
  EXPECT_EQ(m->z80_rom, nullptr);
  EXPECT_EQ(m->tile_rom, nullptr);
  EXPECT_EQ(m->tiles, nullptr);
  EXPECT_EQ(m->sprite_rom, nullptr);
  EXPECT_EQ(m->sprites, nullptr);
  EXPECT_EQ(m->sound_rom, nullptr);
}

TEST(RomsetLoad, DamagedDataWithAnIntactDirectoryFailsTheLoad) {
  for (int row : {int(ROMSET_PROG_ODD), int(ROMSET_SOUND1), int(ROMSET_EEPROM)}) {
    std::vector<testrom_zip_entry> members = set_members();
    testrom_zip_entry& e = members[row];
    // The directory's CRC is taken from the undamaged data, then one middle byte is changed. The
    // check reads only the directory and passes, while the load compares the data and fails.
    e.crc_given = true;
    e.crc = archive_crc32(0, e.data.data(), e.data.size());
    e.data[e.data.size() / 2] ^= 0x10;
    temp_file file("damaged.zip");
    write_archive(file, members);

    EXPECT_EQ(check(file.path()), "ok") << "the directory alone looks right";
    machine_ptr m = new_machine();
    EXPECT_EQ(romset_load(m.get(), file.path()), 0);
    EXPECT_EQ(
        std::string(m->error_text),
        std::string(name(row)) + " is damaged: its data does not match the archive's directory.");
    expect_no_buffers(m.get());
  }
}

TEST(RomsetLoad, FailuresLeaveNoBuffers) {
  machine_ptr m = new_machine();
  // A first load that succeeds, so the failed load below must free its buffers and clear
  // machine_current.
  ASSERT_EQ(romset_load(m.get(), translated_set_path()), 1) << m->error_text;
  temp_file file("not_a.zip");
  write_text(file, "nothing");
  EXPECT_EQ(romset_load(m.get(), file.path()), 0);
  EXPECT_EQ(std::string(m->error_text),
            std::string("Cannot open '") + file.path() + "' as a ZIP archive.");
  expect_no_buffers(m.get());
  EXPECT_EQ(machine_current, nullptr);

  std::vector<testrom_zip_entry> members = set_members();
  // Dropping the last member removes gorlundz.nv, the only name the message then lists.
  members.pop_back();
  temp_file partial("partial.zip");
  write_archive(partial, members);
  EXPECT_EQ(romset_load(m.get(), partial.path()), 0);
  EXPECT_EQ(std::string(m->error_text), missing_message("gorlundz.nv"));
  expect_no_buffers(m.get());
}

TEST(RomsetLoad, KeepsAtMost1023CharactersOfThePath) {
  machine_ptr m = new_machine();
  // A path of 1505 characters keeps its first 1023. The error that quotes it is cut to 511
  // characters.
  std::string path = "/" + std::string(1500, 'p') + ".zip";
  EXPECT_EQ(romset_load(m.get(), path.c_str()), 0);
  EXPECT_EQ(std::strlen(m->rom_path), 1023u);
  EXPECT_EQ(std::string(m->rom_path), path.substr(0, 1023));
  EXPECT_EQ(std::strlen(m->error_text), 511u);  // the message is cut to its buffer too
}

}  // namespace
