// The save-state blob: layout, round trip and every refusal.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "board/machine.h"
#include "board/romset.h"
#include "board/state.h"
#include "tests/board/board_fixture.h"

namespace {

using blob = std::vector<std::uint8_t>;

// Reads four bytes as a little-endian value: bytes 78 56 34 12 give 0x12345678. The top byte is
// shifted as uint32_t, so the shift cannot overflow int.
std::uint32_t le32(const blob& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

void set_le32(blob& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Rewrites the trailing CRC-32 over everything before it, so a damaged blob gets past the checksum
// and reaches the check under test.
void fix_crc(blob& b) { set_le32(b, b.size() - 4, archive_crc32(0, b.data(), b.size() - 4)); }

// The machine loaded with the translated set. Its processors are parked (stopped, halted), since
// this test binary carries no translated code for them to resume at.
class State : public testing::Test {
 protected:
  // One machine for the whole suite, so the archive is loaded once. Each test resets it in SetUp.
  static machine* m;

  static void SetUpTestSuite() {
    m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
    ASSERT_EQ(romset_load(m, translated_set_path()), 1) << m->error_text;
  }
  static void TearDownTestSuite() {
    machine_free_roms(m);
    std::free(m);
    m = nullptr;
  }
  void SetUp() override {
    machine_reset(m);
    // Both processors are parked before every test, since this binary has no translated code for
    // them to resume at.
    m->m68k.stopped = 1;
    m->z80.halted = 1;
  }

  static blob save() {
    std::size_t size = 0;
    std::uint8_t* data = state_save(m, &size);
    EXPECT_NE(data, nullptr);
    blob b(data, data + size);
    // The buffer from state_save is freed by the caller with std::free.
    std::free(data);
    return b;
  }

  static std::string check(const blob& b) {
    char err[128] = "";
    // Returns "ok" or the error text, cut to 128 bytes.
    return state_check(m, b.data(), b.size(), err, sizeof err) ? "ok" : err;
  }

  // Fills the fields the chunks carry with values a running machine could hold.
  static void scribble() {
    std::uint32_t x = 12345;
    // A linear congruential generator with a fixed seed, so scribble writes the same values every
    // time and two saves can be compared byte by byte.
    auto next = [&x] { return x = x * 1103515245u + 12345u; };
    for (auto& r : m->m68k.regs) r = next();
    m->m68k.sr = 0x2304;
    m->m68k.irq_level = 6;
    m->m68k.irq_vector = 30;
    // A value wider than 32 bits, so both halves of the saved field are tested.
    m->m68k.instructions = 0x123456789ull;
    m->m68k.exceptions = 77;
    m->m68k.other_sp = 0x20F000;
    m->z80.A = 0x12;
    m->z80.alt_regs[7] = 0x99;
    m->z80.IX = 0xBEEF;
    m->z80.IM = 1;
    m->z80.instructions = 5555;
    for (auto& b : m->main_ram) b = static_cast<std::uint8_t>(next() >> 24);
    m->work_ram[0xEFFF] = 0x5A;
    m->scanlet_regs[15] = 3;
    m->tickel_regs[0] = 4;
    m->video.vram[1000] = 0x1234;
    m->video.palette[4095] = 0x7FFF;
    m->video.sprite_ram[7] = 0xABCD;
    m->eeprom.data[9] = 0x44;
    m->eeprom.busy_until = 0x100000000ull;
    m->eeprom.dirty = 1;
    m->z80_ram[100] = 0x66;
    m->sound_latch2 = 0x21;
    m->master_volume = 40;
    m->sonette[1].ram[8191] = -1234;
    m->sonette[0].gain[5] = 0.75f;
    m->sonette[0].channels[3].position = 0x1234;
    m->dip_byte = 0x30;
    m->irq_bits = 0x40;
    m->rng_seed = 0xCAFEBABE;
    m->frame_count = 1000;
    // line_count is 256000, and the cycle counts below stay in step with it, at 1056 and 528
    // cycles a line plus a few. The refusal cases show that counts far from this are rejected.
    m->line_count = 256000;
    m->line = 17;
    m->sample_phase = 640;
    m->m68k.cycles = 256000ull * 1056 + 12;
    m->z80.cycles = 256000ull * 528 + 3;
  }
};

machine* State::m = nullptr;

TEST_F(State, BlobLayout) {
  blob b = save();
  ASSERT_EQ(b.size(), STATE_BLOB_SIZE);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "GRTMCORE");
  // After the 8-byte magic: version 1 at offset 8, the set's fingerprint at 12, and the blob's CRC
  // in its last four bytes.
  EXPECT_EQ(le32(b, 8), 1u);
  EXPECT_EQ(le32(b, 12), romset_fingerprint(m));
  EXPECT_EQ(le32(b, b.size() - 4), archive_crc32(0, b.data(), b.size() - 4));

  const struct {
    const char* tag;
    std::uint32_t length;
  } chunks[] = {
      {"M68K", 102},    {"Z80 ", 52},  {"RAM ", 126976}, {"SCNX", 16400}, {"TKLX", 16},
      {"VID ", 152128}, {"EEP ", 168}, {"SND ", 9127},   {"SNTX", 34310}, {"MISC", 32},
  };
  // Chunks sit back to back from the header: a 4-byte tag, a little-endian length, then the body.
  // The walk must end exactly at the CRC.
  std::size_t at = STATE_HEADER_SIZE;
  for (const auto& c : chunks) {
    EXPECT_EQ(std::string(b.begin() + at, b.begin() + at + 4), c.tag) << at;
    EXPECT_EQ(le32(b, at + 4), c.length) << c.tag;
    at += 8 + c.length;
  }
  EXPECT_EQ(at, b.size() - 4);
}

TEST_F(State, FieldsLandAtTheirOffsets) {
  scribble();
  blob b = save();
  std::size_t m68k = STATE_HEADER_SIZE + 8;
  // In the M68K body, regs[15] is at offset 60, and the 64-bit instruction count is at 74, low
  // half first.
  EXPECT_EQ(le32(b, m68k + 60), m->m68k.regs[15]);
  EXPECT_EQ(le32(b, m68k + 74), 0x23456789u);  // instructions, low half first
  EXPECT_EQ(le32(b, m68k + 78), 0x1u);
  std::size_t z80 = m68k + 102 + 8;
  // In the Z80 body, A is at 0, alt_regs[7] at 15, and IX at 26.
  EXPECT_EQ(b[z80], 0x12);
  EXPECT_EQ(b[z80 + 15], 0x99);
  EXPECT_EQ(b[z80 + 26], 0xEF);  // IX, little-endian
  EXPECT_EQ(b[z80 + 27], 0xBE);
  std::size_t ram = z80 + 52 + 8;
  EXPECT_EQ(std::memcmp(&b[ram], m->main_ram, 65536), 0);  // as the 68000 sees it
  // MISC is the last chunk, its 32 bytes just before the CRC: dip_byte at 0, rng_seed at 2, line
  // at 22, sample_phase at 24.
  std::size_t misc = b.size() - 4 - 32;
  EXPECT_EQ(b[misc], 0x30);
  EXPECT_EQ(le32(b, misc + 2), 0xCAFEBABEu);
  EXPECT_EQ(b[misc + 22], 17);
  EXPECT_EQ(le32(b, misc + 24), 640u);
}

TEST_F(State, TwoSavesAreIdenticalAndARoundTripKeepsEveryField) {
  scribble();
  blob first = save();
  // Two saves of an unchanged machine give the same bytes.
  EXPECT_EQ(save(), first);

  machine saved;
  // A copy of the whole record, buffer pointers included, to compare against after the load.
  std::memcpy(&saved, m, sizeof saved);
  // Disturb the live machine, including fields no chunk carries.
  machine_reset(m);
  m->m68k.stopped = 1;
  m->z80.halted = 1;
  m->input_word = 0xFFFF;
  m->end_line = 200;
  m->dip_byte = 0xF0;
  char err[128] = "";
  ASSERT_EQ(state_load(m, first.data(), first.size(), err, sizeof err), 1) << err;
  // The load sets the input word to 0 and does not keep the live 0xFFFF.
  EXPECT_EQ(m->input_word, 0u);
  EXPECT_EQ(m->end_line, 200);   // not carried: the live value stays
  EXPECT_EQ(m->dip_byte, 0x30);  // the state's, not the one set before
  EXPECT_EQ(m->prog_rom, saved.prog_rom);
  EXPECT_EQ(machine_current, m);
  // The two fields the state does not restore are copied back, so the memcmp shows every other
  // byte matches the saved record.
  m->input_word = saved.input_word;
  m->end_line = saved.end_line;
  EXPECT_EQ(std::memcmp(m, &saved, sizeof saved), 0);
  EXPECT_EQ(save(), first);  // saved, loaded and saved again: the same bytes
}

// One damaged blob per case and the message it must give.
struct refusal {
  const char* label;
  std::function<void(blob&)> damage;
  const char* message;
};

std::size_t chunk_at(const blob& b, const char* tag) {
  std::size_t at = STATE_HEADER_SIZE;
  while (at + 8 <= b.size() && std::memcmp(&b[at], tag, 4) != 0) at += 8 + le32(b, at + 4);
  return at;
}

TEST_F(State, RefusesDamagedAndForeignBlobs) {
  scribble();
  const blob good = save();
  // Adding 8 skips the tag and length to reach each chunk's body.
  const std::size_t misc = chunk_at(good, "MISC") + 8;
  const std::size_t m68k = chunk_at(good, "M68K") + 8;
  const std::size_t z80 = chunk_at(good, "Z80 ") + 8;
  const std::size_t eep = chunk_at(good, "EEP ") + 8;
  const std::size_t snd = chunk_at(good, "SND ") + 8;
  const char* layout = "state has an unexpected layout or is truncated";
  const std::vector<refusal> cases = {
      {"23 bytes", [](blob& b) { b.resize(23); }, "state file is truncated"},
      {"magic",
       [](blob& b) {
         // The CRC is fixed after the change, so the magic check is what refuses the blob.
         b[3] = 'X';
         fix_crc(b);
       },
       "not a Gorlund save state"},
      {"one byte in the version field", [](blob& b) { b[8] ^= 1; },
       "state is damaged (checksum mismatch)"},
      {"one byte of RAM", [](blob& b) { b[5000] ^= 0x80; }, "state is damaged (checksum mismatch)"},
      {"version 2",
       [](blob& b) {
         set_le32(b, 8, 2);
         fix_crc(b);
       },
       "state format version 2 is not supported (expected 1)"},
      {"another set",
       [](blob& b) {
         // One bit of the fingerprint differs.
         set_le32(b, 12, le32(b, 12) ^ 1);
         fix_crc(b);
       },
       "state was made with a different ROM set"},
      {"header alone",
       [](blob& b) {
         // 24 bytes hold the header and CRC with no chunks, while 23 bytes count as truncated.
         b.resize(24);
         fix_crc(b);
       },
       layout},
      {"cut after the header and one chunk",
       [](blob& b) {
         // Keeps the header, the M68K chunk (8 + 102 bytes) and the CRC.
         b.erase(b.begin() + STATE_HEADER_SIZE + 110, b.end() - 4);
         fix_crc(b);
       },
       layout},
      {"MISC body of 33 bytes",
       [misc](blob& b) {
         // The length field four bytes before the body says 33, and one byte is inserted to match,
         // so only the length itself is wrong.
         set_le32(b, misc - 4, 33);
         b.insert(b.end() - 4, 0);
         fix_crc(b);
       },
       layout},
      {"two chunks swapped",
       [](blob& b) {
         // Moves the TKLX chunk (8 + 16 = 24 bytes) in front of SCNX. Sizes are unchanged, so only
         // the order is wrong.
         std::size_t tk = chunk_at(b, "TKLX");
         blob swapped(b.begin(), b.begin() + chunk_at(b, "SCNX"));
         swapped.insert(swapped.end(), b.begin() + tk, b.begin() + tk + 24);
         swapped.insert(swapped.end(), b.begin() + chunk_at(b, "SCNX"), b.begin() + tk);
         swapped.insert(swapped.end(), b.begin() + tk + 24, b.end());
         b = swapped;
         fix_crc(b);
       },
       layout},
      {"interrupt level 8",
       [m68k](blob& b) {
         // Byte 72 of the M68K body is the interrupt level.
         b[m68k + 72] = 8;
         fix_crc(b);
       },
       layout},
      {"scanline 256",
       [misc](blob& b) {
         // The scanline is written little-endian as 256.
         b[misc + 22] = 0;
         b[misc + 23] = 1;
         fix_crc(b);
       },
       layout},
      {"sample phase 1000",
       [misc](blob& b) {
         // A sample phase of 1000 is refused, while the 640 that scribble sets passes.
         set_le32(b, misc + 24, 1000);
         fix_crc(b);
       },
       layout},
      {"EEPROM state 6",
       [eep](blob& b) {
         // The EEPROM state byte follows the 128 data bytes.
         b[eep + 128] = 6;
         fix_crc(b);
       },
       layout},
      {"master volume 65",
       [snd](blob& b) {
         // A master volume of 65 is refused, while the 40 that scribble sets passes.
         b[snd + 9125] = 65;
         fix_crc(b);
       },
       layout},
      {"68000 far behind its scanlines",
       [m68k](blob& b) {
         // Clearing the 64-bit cycle count at offset 90 puts the 68000 far behind line_count.
         set_le32(b, m68k + 90, 0);
         set_le32(b, m68k + 94, 0);
         fix_crc(b);
       },
       layout},
      {"Z80 far ahead of its scanlines",
       [z80](blob& b) {
         // Raising this byte of the Z80 body puts its cycle count far ahead of line_count.
         b[z80 + 43] = 0x10;
         fix_crc(b);
       },
       layout},
      {"68000 resumes without translated code",
       [m68k](blob& b) {
         // Clearing byte 70 lets the 68000 resume, and this binary has no translated code there.
         b[m68k + 70] = 0;
         fix_crc(b);
       },
       "state resumes at 68000 code this build has not translated"},
      {"Z80 resumes without translated code",
       [z80](blob& b) {
         b[z80 + 21] = 0;                   // not halted
         b[z80 + 32] = b[z80 + 33] = 0xFF;  // pc 0xFFFF: past the sound program
         fix_crc(b);
       },
       "state resumes at Z80 code this build has not translated"},
  };
  machine before;
  // Each refused load must leave the live record byte for byte as it was, so no field is written
  // before the checks pass.
  std::memcpy(&before, m, sizeof before);
  for (const refusal& c : cases) {
    blob b = good;
    c.damage(b);
    EXPECT_EQ(check(b), c.message) << c.label;
    char err[128] = "";
    EXPECT_EQ(state_load(m, b.data(), b.size(), err, sizeof err), 0) << c.label;
    ASSERT_EQ(std::memcmp(m, &before, sizeof before), 0) << c.label << ": the live machine changed";
  }
  char err[4] = "abc";
  // A null blob is refused, and the message is cut to three characters and a terminator. A null
  // error buffer of size 0 is also accepted.
  EXPECT_EQ(state_check(m, nullptr, 0, err, sizeof err), 0);
  EXPECT_STREQ(err, "sta");  // cut to the caller's buffer
  EXPECT_EQ(state_check(m, nullptr, 0, nullptr, 0), 0);
}

TEST_F(State, InstructionCountIsNeverChecked) {
  blob b = save();
  // Changing offset 16 of the header, with the CRC fixed, still passes the check.
  set_le32(b, 16, 1);
  fix_crc(b);
  EXPECT_EQ(check(b), "ok");
}

TEST(Fingerprint, IsForgottenWhenTheBuffersAreFreed) {
  machine* m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
  // A record with no buffers has a fingerprint of 0.
  EXPECT_EQ(romset_fingerprint(m), 0u);
  auto buffer = [](std::size_t size) { return static_cast<std::uint8_t*>(std::calloc(size, 1)); };
  auto fill = [m, &buffer](std::uint8_t* prog_rom, std::uint8_t first) {
    m->prog_rom = prog_rom;
    m->z80_rom = buffer(MACHINE_Z80_ROM_SIZE);
    m->tile_rom = buffer(VIDEO_TILE_ROM_SIZE);
    m->sprite_rom = buffer(VIDEO_SPRITE_ROM_SIZE);
    m->sound_rom = buffer(MACHINE_SOUND_ROM_SIZE);
    m->prog_rom[0] = first;
  };
  // The next set gets the very program ROM buffer of the last, whatever the allocator does: the
  // test keeps it and lets a stand-in be freed in its place.
  std::uint8_t* const prog_rom = buffer(MACHINE_PROG_ROM_SIZE);
  fill(prog_rom, 1);
  std::uint32_t a = romset_fingerprint(m);
  EXPECT_GT(a, 1u);
  // A fresh buffer takes prog_rom's place, so machine_free_roms frees that one and prog_rom
  // survives for the next fill.
  m->prog_rom = buffer(MACHINE_PROG_ROM_SIZE);
  machine_free_roms(m);
  // The same buffer address with a different first byte must give a new fingerprint, so no
  // fingerprint is remembered across machine_free_roms.
  fill(prog_rom, 2);
  std::uint32_t b = romset_fingerprint(m);
  EXPECT_NE(a, b);
  machine_free_roms(m);
  std::free(m);
}

}  // namespace
