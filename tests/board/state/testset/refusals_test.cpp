// Refusals of the state check with the translated test set program: their order, the values no
// running machine holds, and the resume checks against the program's real members.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/scheduler.h"
#include "sound/z80.h"
#include "tests/board/state/testset/loaded_set.h"

namespace {

const char* const LAYOUT = "state has an unexpected layout or is truncated";
const char* const M68K_RESUME = "state resumes at 68000 code this build has not translated";
const char* const Z80_RESUME = "state resumes at Z80 code this build has not translated";

void put(std::uint8_t* p, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A 68000 and a Z80 address without translated code.
std::uint32_t m68k_address_without_code() {
  for (std::uint32_t pc = 0x0FFFFE;; pc -= 2)
    if (!m68k_has_code(pc)) return pc;
}
std::uint16_t z80_address_without_code() {
  for (std::uint32_t pc = 0xFFFF;; --pc)
    if (!z80_has_code(pc)) return static_cast<std::uint16_t>(pc);
}

class Refusals : public LoadedSet {
 protected:
  // A state of the running test set program (past its reset code), parsed as it is.
  static state_bytes running_state() {
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(machine_run_frame(m, 0, nullptr, nullptr), MACHINE_FRAME_OK);
    return save();
  }

  // Writes `value` (little-endian, `width` bytes) at `offset` of the chunk body and fixes the CRC.
  static state_bytes patched(state_bytes b, const char* tag, std::size_t offset,
                             std::uint64_t value, int width) {
    std::size_t body = blob_body(b, tag);
    EXPECT_NE(body, 0u) << tag;
    put(&b[body + offset], value, width);
    blob_fix_crc(b);
    return b;
  }
};

struct patch {
  const char* label;
  const char* tag;
  std::size_t offset;
  std::uint64_t value;
  int width;
};

// Fields that pass the checksum but hold values no running machine produces: each is refused
// with the layout message, and the live machine stays as it was.
TEST_F(Refusals, ValuesOutOfRange) {
  const state_bytes good = running_state();
  ASSERT_EQ(check(good), "ok");
  const std::uint64_t lines = m->line_count;
  const std::size_t chip2 = 17155;
  const std::vector<patch> cases = {
      {"68000 interrupt level 8", "M68K", 72, 8, 1},
      {"68000 cycles far behind the scanlines", "M68K", 90, lines * 1056 - 5 * 1056, 8},
      {"68000 cycles far ahead of the scanlines", "M68K", 90, lines * 1056 + 5 * 1056, 8},
      {"68000 cycles at the top of their range", "M68K", 90, ~0ull, 8},
      {"Z80 interrupt mode 3", "Z80 ", 20, 3, 1},
      {"Z80 IFF1 of 2", "Z80 ", 18, 2, 1},
      {"Z80 NMI pending of 255", "Z80 ", 24, 255, 1},
      {"Z80 cycles far behind the scanlines", "Z80 ", 36, lines * 528 - 5 * 528, 8},
      {"Z80 cycles far ahead of the scanlines", "Z80 ", 36, lines * 528 + 5 * 528, 8},
      {"VRAM page 17", "VID ", offsetof(video_state, vram_page), 17, 4},
      {"layer column 4", "VID ", offsetof(video_state, layer_x), 4, 4},
      {"layer rows of -1", "VID ", offsetof(video_state, layer_h), 0xFFFFFFFF, 4},
      {"active layer 4", "VID ", offsetof(video_state, active_layer), 4, 4},
      {"page owner 4", "VID ", offsetof(video_state, page_layer), 4, 4},
      {"page owner -2", "VID ", offsetof(video_state, page_layer[15]), 0xFFFFFFFE, 4},
      {"tile ROM bank 768", "VID ", offsetof(video_state, tile_rom_bank), 768, 4},
      {"EEPROM state 6", "EEP ", 128, 6, 1},
      {"master volume 65", "SND ", BLOB_RUN_OFFSET(z80_ram, master_volume), 65, 1},
      {"reverb position 0x2000", "SNTX", 17096, 0x2000, 4},
      {"data-port position past its size", "SNTX", chip2 + 17100, 0x20000, 4},
      {"data-port size that does not match its bank", "SNTX", 17104, 0x4000, 4},
      {"gain NaN", "SNTX", 17112, 0x7FC00000, 4},
      {"gain of 1e30", "SNTX", chip2 + 17140, 0x7149F2CA, 4},
      {"timer count 7200", "SNTX", 17151, 7200, 4},
      {"timer rate 1", "SNTX", chip2 + 17147, 1, 4},
      // The phase and the sample after it: a whole unit of phase is left only by a stop at an end
      // marker, which silences the channel.
      {"channel phase 0x10000 with a sample of 1", "SNTX", 16972, 0x10000 | 1ull << 32, 8},
      {"channel sample 40000", "SNTX", chip2 + 16976, 40000, 4},
      {"scanline 256", "MISC", 22, 256, 2},
      {"sample phase 1000", "MISC", 24, 1000, 4},
      {"scanline count whose cycle target overflows", "MISC", 14, 1ull << 62, 8},
  };
  auto before = std::make_unique<machine>();
  std::memcpy(before.get(), m, sizeof(machine));
  for (const patch& c : cases) {
    const state_bytes b = patched(good, c.tag, c.offset, c.value, c.width);
    EXPECT_EQ(check(b), LAYOUT) << c.label;
    EXPECT_EQ(load(b), LAYOUT) << c.label;
    ASSERT_EQ(std::memcmp(m, before.get(), sizeof(machine)), 0)
        << c.label << ": the live machine changed";
  }
  // The edges that a running machine can reach are accepted.
  const std::vector<patch> edges = {
      {"interrupt level 7", "M68K", 72, 7, 1},
      {"68000 cycles four lines ahead", "M68K", 90, lines * 1056 + 4 * 1056, 8},
      {"Z80 cycles four lines behind", "Z80 ", 36, lines * 528 - 4 * 528, 8},
      {"VRAM page 16", "VID ", offsetof(video_state, vram_page), 16, 4},
      {"tile ROM bank 767", "VID ", offsetof(video_state, tile_rom_bank), 767, 4},
      {"EEPROM state 5", "EEP ", 128, 5, 1},
      {"master volume 64", "SND ", BLOB_RUN_OFFSET(z80_ram, master_volume), 64, 1},
      {"scanline 255", "MISC", 22, 255, 2},
      {"sample phase 999", "MISC", 24, 999, 4},
      {"channel phase 0xFFFFFFFF, silent after a stop", "SNTX", 16972, 0xFFFFFFFF, 8},
  };
  for (const patch& c : edges)
    EXPECT_EQ(check(patched(good, c.tag, c.offset, c.value, c.width)), "ok") << c.label;
}

// The checks come in a fixed order: a blob with two faults reports the earlier one.
TEST_F(Refusals, FirstFailingCheckWins) {
  const state_bytes good = running_state();
  auto bad_magic = [](state_bytes& b) { b[0] = 'X'; };
  auto bad_version = [](state_bytes& b) { put(&b[8], 7, 4); };
  auto bad_set = [](state_bytes& b) { b[12] ^= 0x55; };
  auto bad_layout = [](state_bytes& b) { b[blob_body(b, "MISC") - 8] = 'X'; };
  auto m68k_nowhere = [](state_bytes& b) {
    put(&b[blob_body(b, "M68K") + 64], m68k_address_without_code(), 4);
    b[blob_body(b, "M68K") + 70] = 0;
  };
  auto z80_nowhere = [](state_bytes& b) {
    put(&b[blob_body(b, "Z80 ") + 32], z80_address_without_code(), 2);
    b[blob_body(b, "Z80 ") + 21] = 0;
  };
  auto fix = [](state_bytes& b) { blob_fix_crc(b); };
  auto keep_crc = [](state_bytes&) {};
  struct combo {
    const char* label;
    std::vector<std::function<void(state_bytes&)>> steps;
    const char* message;
  };
  const std::vector<combo> cases = {
      {"truncated beats magic",
       {bad_magic, [](state_bytes& b) { b.resize(23); }},
       "state file is truncated"},
      {"magic beats checksum", {bad_magic, keep_crc}, "not a Gorlund save state"},
      {"checksum beats version", {bad_version, keep_crc}, "state is damaged (checksum mismatch)"},
      {"version beats ROM set",
       {bad_version, bad_set, fix},
       "state format version 7 is not supported (expected 1)"},
      {"ROM set beats layout",
       {bad_set, bad_layout, fix},
       "state was made with a different ROM set"},
      {"layout beats the 68000 resume check", {bad_layout, m68k_nowhere, fix}, LAYOUT},
      {"68000 resume beats the Z80 resume check", {m68k_nowhere, z80_nowhere, fix}, M68K_RESUME},
      {"Z80 resume check alone", {z80_nowhere, fix}, Z80_RESUME},
  };
  for (const combo& c : cases) {
    state_bytes b = good;
    for (const auto& step : c.steps) step(b);
    EXPECT_EQ(check(b), c.message) << c.label;
  }
}

// The run loop compares all 32 bits of the PC: a PC with bits above 23 has no member, even where
// its low 24 bits do.
TEST_F(Refusals, ResumeCheckUsesTheWholePc) {
  const state_bytes good = running_state();
  const std::uint32_t pc = m->m68k.pc;
  ASSERT_TRUE(m68k_has_code(pc));
  state_bytes b = patched(good, "M68K", 70, 0, 1);  // not stopped
  EXPECT_EQ(check(b), "ok");
  EXPECT_EQ(check(patched(b, "M68K", 64, pc | 0x01000000u, 4)), M68K_RESUME);
  EXPECT_EQ(check(patched(b, "M68K", 64, pc | 0x80000000u, 4)), M68K_RESUME);
}

// A stopped 68000 or a halted Z80 resumes anywhere: the PC is only used once an interrupt is taken.
TEST_F(Refusals, ParkedProcessorsResumeWithoutMembers) {
  const state_bytes good = running_state();
  const std::uint32_t m68k_pc = m68k_address_without_code();
  const std::uint16_t z80_pc = z80_address_without_code();

  state_bytes b = patched(good, "M68K", 64, m68k_pc, 4);
  EXPECT_EQ(check(patched(b, "M68K", 70, 0, 1)), M68K_RESUME);
  b = patched(b, "M68K", 70, 1, 1);
  b = patched(b, "Z80 ", 32, z80_pc, 2);
  EXPECT_EQ(check(patched(b, "Z80 ", 21, 0, 1)), Z80_RESUME);
  b = patched(b, "Z80 ", 21, 1, 1);
  ASSERT_EQ(load(b), "ok");
  EXPECT_EQ(m->m68k.pc, m68k_pc);
  EXPECT_EQ(m->m68k.stopped, 1);
  EXPECT_EQ(m->z80.pc, z80_pc);
  EXPECT_EQ(m->z80.halted, 1);
}

}  // namespace
