// The blob's byte layout field by field, and the round trip of every field the chunks carry.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/board/state/testset/loaded_set.h"

namespace {

// Fills every field the chunks carry with noise from the seed (inverted: the complement of the
// same noise, so that every byte differs from the plain fill), then brings the fields a parse
// checks into the range a running machine keeps them in. Fields no chunk carries stay.
void fill_carried(machine* m, std::uint32_t seed, bool inverted) {
  // Snapshot of the record before the noise goes in, kept on the heap because the record holds
  // whole RAM and ROM buffers; the fields no chunk carries are copied back from it below.
  auto kept = std::make_unique<machine>();
  std::memcpy(kept.get(), m, sizeof(machine));
  auto* bytes = reinterpret_cast<std::uint8_t*>(m);
  // A linear congruential generator seeded per call, so the same seed always gives the same fill,
  // and the round-trip test can rebuild exactly the bytes it expects.
  std::uint32_t x = seed;
  for (std::size_t i = 0; i < sizeof(machine); ++i) {
    x = x * 1664525u + 1013904223u;
    // Takes the top byte of the state, whose bits vary more than the low ones of such a generator.
    // With inverted set, each byte is the complement of the plain one: 0x3A becomes 0xC5, so no
    // byte matches between the two fills before the range clamps below.
    bytes[i] = static_cast<std::uint8_t>((x >> 24) ^ (inverted ? 0xFF : 0));
  }
  // Not carried: the ROM buffers, their counts and the default EEPROM image (one run of fields),
  // the inputs, the frame's end line, the path and the last error.
  const std::size_t roms = offsetof(machine, prog_rom);
  // Copies back everything from prog_rom up to, but not including, main_ram. This depends on the
  // ROM buffers, their counts and the default EEPROM image lying together just before main_ram in
  // the record; a carried field placed in that span would keep its old value.
  std::memcpy(bytes + roms, reinterpret_cast<std::uint8_t*>(kept.get()) + roms,
              offsetof(machine, main_ram) - roms);
  // Restored one by one, so that the noise reaches only what the chunks carry.
  m->input_word = kept->input_word;
  m->end_line = kept->end_line;
  std::memcpy(m->rom_path, kept->rom_path, sizeof m->rom_path);
  std::memcpy(m->error_text, kept->error_text, sizeof m->error_text);

  // Parked processors resume anywhere.
  m->m68k.stopped = 1;
  // Three bits: 0 to 7, the levels a 68000 interrupt priority takes.
  m->m68k.irq_level &= 7;
  z80_context& z = m->z80;
  // Each of these flags is kept to 0 or 1.
  for (std::uint8_t* flag :
       {&z.IFF1, &z.IFF2, &z.irq_request, &z.nmi_line, &z.nmi_pending, &z.ei_delay})
    *flag &= 1;
  // 0, 1 or 2, the Z80 interrupt modes.
  z.IM %= 3;
  z.halted = 1;

  video_state& v = m->video;
  // Keeps the page in 0 to 16. For example, noise of 200 gives 200 % 17 = 13.
  v.vram_page %= 17;
  for (int n = 0; n < 4; ++n) {
    // Each layer rectangle value is reduced to 0 to 3.
    v.layer_x[n] &= 3;
    v.layer_y[n] &= 3;
    v.layer_w[n] &= 3;
    v.layer_h[n] &= 3;
  }
  v.active_layer &= 3;
  v.association &= 1;
  // Maps the owner to -1 to 3, converting to unsigned first so that negative noise cannot give a
  // negative remainder. For example, 0xFFFFFFFF is 4294967295, which is divisible by 5, so the
  // remainder is 0 and the owner becomes -1.
  for (std::int32_t& owner : v.page_layer)
    owner = static_cast<std::int32_t>(static_cast<std::uint32_t>(owner) % 5) - 1;
  // Keeps the bank below VIDEO_TILE_BANKS.
  v.tile_rom_bank %= VIDEO_TILE_BANKS;

  for (sonette_state& chip : m->sonette) {
    // The mask keeps the position inside the reverb RAM only while SONETTE_RAM_WORDS is a power of
    // two.
    chip.reverb_pos &= SONETTE_RAM_WORDS - 1;
    chip.port_bank &= 0xFF;
    // The size follows from the bank: the RAM size for the RAM bank, the ROM bank size for any
    // other. It must be set before the next line, which divides by it.
    chip.port_size =
        chip.port_bank == SONETTE_PORT_BANK_RAM ? SONETTE_RAM_BYTES : SONETTE_PORT_ROM_BANK_SIZE;
    chip.port_pos %= chip.port_size;
    for (float& g : chip.gain) {
      std::uint32_t bits;
      std::memcpy(&bits, &g, 4);
      // Random bits can spell NaN or infinity, so the gain becomes one of 64 quarter steps from 0
      // to 15.75. Bits ending in 43 give 43 / 4 = 10.75.
      g = static_cast<float>(bits % 64) / 4.0f;
    }
    chip.timer_out &= 1;
    chip.timer_on &= 1;
    // Keeps the rate from SONETTE_TIMER_RATE_BASE to SONETTE_TIMER_RATE_BASE + 255.
    chip.timer_rate = SONETTE_TIMER_RATE_BASE + (chip.timer_rate & 0xFF);
    // Keeps the count below one period.
    chip.timer_count %= SONETTE_TIMER_PERIOD;
    for (sonette_channel& ch : chip.channels) {
      // The fraction is kept to 16 bits. last and previous are cut to the int16 range and
      // sign-extended, so 0x18000 becomes -32768.
      ch.fraction &= 0xFFFF;
      ch.last = static_cast<std::int16_t>(ch.last);
      ch.previous = static_cast<std::int16_t>(ch.previous);
    }
  }

  m->line &= 0xFF;
  m->sample_phase %= 1000;
  m->eeprom.state %= 6;
  m->master_volume %= 65;
  // Kept to 40 bits, so that multiplying by 1056 stays far inside 64 bits. It must be masked
  // before the two lines below use it.
  m->line_count &= 0xFFFFFFFFFFull;
  // Ties both cycle counts to the line count: 1056 cycles per line for the 68000 and 528 for the
  // Z80, plus a small remainder. With line_count 10, the 68000 count lands in 10560 to 10815 and
  // the Z80 count in 5280 to 5311.
  m->m68k.cycles = m->line_count * 1056 + (m->m68k.cycles & 0xFF);
  m->z80.cycles = m->line_count * 528 + (m->z80.cycles & 0x1F);
}

// Uses the machine m and the save and load helpers of LoadedSet unchanged.
class Fields : public LoadedSet {};

TEST_F(Fields, ChunksStartWhereTheFormatPutsThem) {
  const state_bytes b = save();
  // Each chunk is an 8-byte tag and length followed by its body. The last one, MISC at 339371 with
  // 32 bytes, ends at 339411, and the 4-byte checksum trailer brings the blob to 339415.
  ASSERT_EQ(b.size(), 339415u);
  const struct {
    const char* tag;
    std::size_t offset;
    std::uint32_t length;
  } chunks[] = {
      {"M68K", 20, 102},       {"Z80 ", 130, 52},      {"RAM ", 190, 126976},
      {"SCNX", 127174, 16400}, {"TKLX", 143582, 16},   {"VID ", 143606, 152128},
      {"EEP ", 295742, 168},   {"SND ", 295918, 9127}, {"SNTX", 305053, 34310},
      {"MISC", 339371, 32},
  };
  // Each row's offset is the previous row's offset plus 8 plus its length: 20 + 8 + 102 = 130 for
  // the Z80 chunk.
  for (const auto& c : chunks) {
    EXPECT_EQ(std::string(b.begin() + c.offset, b.begin() + c.offset + 4), c.tag) << c.offset;
    EXPECT_EQ(blob_le32(&b[c.offset + 4]), c.length) << c.tag;
  }
  // Checks the raw bytes as well, so the length 102 (0x66) is shown to be stored little-endian and
  // not only read back as such.
  EXPECT_EQ(std::memcmp(&b[20], "M68K\x66\0\0\0", 8), 0);
  // The trailer is the CRC-32 of the 339411 bytes in front of it.
  EXPECT_EQ(blob_le32(&b[339411]), archive_crc32(0, b.data(), 339411));
}

// One field: the chunk, its offset in the body, its width and its value in the record.
struct field {
  // Tag of the chunk whose body holds the field.
  const char* tag;
  // Byte offset from the start of that body, not from the blob.
  std::size_t offset;
  // Bytes the field takes in the blob, 1 to 8.
  int width;
  // Reads the field from a record, widened to 64 bits. Callers mask it to width before comparing
  // it with blob bytes.
  std::function<std::uint64_t(const machine&)> value;
};

// Compares floats by their bit pattern, which is what the blob holds. memcpy reads the bits
// without breaking aliasing rules.
std::uint64_t float_bits(float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// A sample of fields: every scalar, and the first and last element of each array. The per-element
// check of whole spans is done by EveryCarriedFieldRoundTrips. The M68K and Z80 bodies are packed:
// the last M68K field at 98 with width 4 gives the length 102. RAM is 0x10000 + 0xF000 = 126976
// bytes. SND is 8192 + 464 + 464 + 7 one-byte fields = 9127.
std::vector<field> format_fields() {
  std::vector<field> f = {
      {"M68K", 0, 4, [](const machine& r) { return r.m68k.regs[0]; }},
      {"M68K", 28, 4, [](const machine& r) { return r.m68k.regs[7]; }},
      {"M68K", 32, 4, [](const machine& r) { return r.m68k.regs[8]; }},
      {"M68K", 60, 4, [](const machine& r) { return r.m68k.regs[15]; }},
      {"M68K", 64, 4, [](const machine& r) { return r.m68k.pc; }},
      {"M68K", 68, 2, [](const machine& r) { return r.m68k.sr; }},
      {"M68K", 70, 1, [](const machine& r) { return r.m68k.stopped; }},
      {"M68K", 71, 1, [](const machine& r) { return r.m68k.irq_pending; }},
      {"M68K", 72, 1, [](const machine& r) { return r.m68k.irq_level; }},
      {"M68K", 73, 1, [](const machine& r) { return r.m68k.irq_vector; }},
      {"M68K", 74, 8, [](const machine& r) { return r.m68k.instructions; }},
      {"M68K", 82, 8, [](const machine& r) { return r.m68k.exceptions; }},
      {"M68K", 90, 8, [](const machine& r) { return r.m68k.cycles; }},
      {"M68K", 98, 4, [](const machine& r) { return r.m68k.other_sp; }},
      {"Z80 ", 0, 1, [](const machine& r) { return r.z80.A; }},
      {"Z80 ", 1, 1, [](const machine& r) { return r.z80.F; }},
      {"Z80 ", 2, 1, [](const machine& r) { return r.z80.B; }},
      {"Z80 ", 3, 1, [](const machine& r) { return r.z80.C; }},
      {"Z80 ", 4, 1, [](const machine& r) { return r.z80.D; }},
      {"Z80 ", 5, 1, [](const machine& r) { return r.z80.E; }},
      {"Z80 ", 6, 1, [](const machine& r) { return r.z80.H; }},
      {"Z80 ", 7, 1, [](const machine& r) { return r.z80.L; }},
      {"Z80 ", 8, 1, [](const machine& r) { return r.z80.alt_regs[0]; }},
      {"Z80 ", 15, 1, [](const machine& r) { return r.z80.alt_regs[7]; }},
      {"Z80 ", 16, 1, [](const machine& r) { return r.z80.I; }},
      {"Z80 ", 17, 1, [](const machine& r) { return r.z80.R; }},
      {"Z80 ", 18, 1, [](const machine& r) { return r.z80.IFF1; }},
      {"Z80 ", 19, 1, [](const machine& r) { return r.z80.IFF2; }},
      {"Z80 ", 20, 1, [](const machine& r) { return r.z80.IM; }},
      {"Z80 ", 21, 1, [](const machine& r) { return r.z80.halted; }},
      {"Z80 ", 22, 1, [](const machine& r) { return r.z80.irq_request; }},
      {"Z80 ", 23, 1, [](const machine& r) { return r.z80.nmi_line; }},
      {"Z80 ", 24, 1, [](const machine& r) { return r.z80.nmi_pending; }},
      {"Z80 ", 25, 1, [](const machine& r) { return r.z80.ei_delay; }},
      {"Z80 ", 26, 2, [](const machine& r) { return r.z80.IX; }},
      {"Z80 ", 28, 2, [](const machine& r) { return r.z80.IY; }},
      {"Z80 ", 30, 2, [](const machine& r) { return r.z80.SP; }},
      {"Z80 ", 32, 2, [](const machine& r) { return r.z80.pc; }},
      {"Z80 ", 34, 2, [](const machine& r) { return r.z80.wz; }},
      {"Z80 ", 36, 8, [](const machine& r) { return r.z80.cycles; }},
      {"Z80 ", 44, 8, [](const machine& r) { return r.z80.instructions; }},
      {"RAM ", 0, 1, [](const machine& r) { return r.main_ram[0]; }},
      {"RAM ", BLOB_RUN_OFFSET(main_ram, main_ram[1]), 1,
       [](const machine& r) { return r.main_ram[1]; }},
      {"RAM ", BLOB_RUN_OFFSET(main_ram, main_ram[0xFFFF]), 1,
       [](const machine& r) { return r.main_ram[0xFFFF]; }},
      {"RAM ", BLOB_RUN_OFFSET(main_ram, work_ram), 1,
       [](const machine& r) { return r.work_ram[0]; }},
      {"RAM ", BLOB_RUN_OFFSET(main_ram, work_ram[0xEFFF]), 1,
       [](const machine& r) { return r.work_ram[0xEFFF]; }},
      {"SCNX", 0, 1, [](const machine& r) { return r.scanlet_ram[0]; }},
      {"SCNX", BLOB_RUN_OFFSET(scanlet_ram, scanlet_ram[0x3FFF]), 1,
       [](const machine& r) { return r.scanlet_ram[0x3FFF]; }},
      {"SCNX", BLOB_RUN_OFFSET(scanlet_ram, scanlet_regs), 1,
       [](const machine& r) { return r.scanlet_regs[0]; }},
      {"SCNX", BLOB_RUN_OFFSET(scanlet_ram, scanlet_regs[15]), 1,
       [](const machine& r) { return r.scanlet_regs[15]; }},
      {"TKLX", 0, 1, [](const machine& r) { return r.tickel_regs[0]; }},
      {"TKLX", BLOB_RUN_OFFSET(tickel_regs, tickel_regs[15]), 1,
       [](const machine& r) { return r.tickel_regs[15]; }},
      {"VID ", 0, 2, [](const machine& r) { return r.video.vram[0]; }},
      {"VID ", offsetof(video_state, vram[VIDEO_PAGES * VIDEO_PAGE_WORDS - 1]), 2,
       [](const machine& r) { return r.video.vram[VIDEO_PAGES * VIDEO_PAGE_WORDS - 1]; }},
      {"VID ", offsetof(video_state, tessel_regs), 2,
       [](const machine& r) { return r.video.tessel_regs[0]; }},
      {"VID ", offsetof(video_state, tessel_regs[31]), 2,
       [](const machine& r) { return r.video.tessel_regs[31]; }},
      {"VID ", offsetof(video_state, tessel_regsb), 2,
       [](const machine& r) { return r.video.tessel_regsb[0]; }},
      {"VID ", offsetof(video_state, tessel_regsb[3]), 2,
       [](const machine& r) { return r.video.tessel_regsb[3]; }},
      {"VID ", offsetof(video_state, vram_page), 4,
       [](const machine& r) { return r.video.vram_page; }},
      {"VID ", offsetof(video_state, layer_x), 4,
       [](const machine& r) { return r.video.layer_x[0]; }},
      {"VID ", offsetof(video_state, layer_y), 4,
       [](const machine& r) { return r.video.layer_y[0]; }},
      {"VID ", offsetof(video_state, layer_w), 4,
       [](const machine& r) { return r.video.layer_w[0]; }},
      {"VID ", offsetof(video_state, layer_h), 4,
       [](const machine& r) { return r.video.layer_h[0]; }},
      {"VID ", offsetof(video_state, layer_h[3]), 4,
       [](const machine& r) { return r.video.layer_h[3]; }},
      {"VID ", offsetof(video_state, scroll_x), 4,
       [](const machine& r) { return r.video.scroll_x[0]; }},
      {"VID ", offsetof(video_state, scroll_y), 4,
       [](const machine& r) { return r.video.scroll_y[0]; }},
      {"VID ", offsetof(video_state, active_layer), 4,
       [](const machine& r) { return r.video.active_layer; }},
      {"VID ", offsetof(video_state, association), 4,
       [](const machine& r) { return r.video.association; }},
      {"VID ", offsetof(video_state, page_layer), 4,
       [](const machine& r) { return r.video.page_layer[0]; }},
      {"VID ", offsetof(video_state, page_layer[15]), 4,
       [](const machine& r) { return r.video.page_layer[15]; }},
      {"VID ", offsetof(video_state, layer_enable), 4,
       [](const machine& r) { return r.video.layer_enable[0]; }},
      {"VID ", offsetof(video_state, page_enable), 4,
       [](const machine& r) { return r.video.page_enable[0]; }},
      {"VID ", offsetof(video_state, page_enable[15]), 4,
       [](const machine& r) { return r.video.page_enable[15]; }},
      {"VID ", offsetof(video_state, tile_rom_bank), 4,
       [](const machine& r) { return r.video.tile_rom_bank; }},
      {"VID ", offsetof(video_state, sprigg_regs), 1,
       [](const machine& r) { return r.video.sprigg_regs[0]; }},
      {"VID ", offsetof(video_state, sprigg_regs[7]), 1,
       [](const machine& r) { return r.video.sprigg_regs[7]; }},
      {"VID ", offsetof(video_state, sprigg_wregs), 2,
       [](const machine& r) { return r.video.sprigg_wregs[0]; }},
      {"VID ", offsetof(video_state, sprigg_wregs[7]), 2,
       [](const machine& r) { return r.video.sprigg_wregs[7]; }},
      {"VID ", offsetof(video_state, sprite_ram), 2,
       [](const machine& r) { return r.video.sprite_ram[0]; }},
      {"VID ", offsetof(video_state, sprite_ram[2047]), 2,
       [](const machine& r) { return r.video.sprite_ram[2047]; }},
      {"VID ", offsetof(video_state, priorel_regs), 1,
       [](const machine& r) { return r.video.priorel_regs[0]; }},
      {"VID ", offsetof(video_state, priorel_regs[127]), 1,
       [](const machine& r) { return r.video.priorel_regs[127]; }},
      {"VID ", offsetof(video_state, blendel_regs), 2,
       [](const machine& r) { return r.video.blendel_regs[0]; }},
      {"VID ", offsetof(video_state, blendel_regs[15]), 2,
       [](const machine& r) { return r.video.blendel_regs[15]; }},
      {"VID ", offsetof(video_state, coproc_regs), 2,
       [](const machine& r) { return r.video.coproc_regs[0]; }},
      {"VID ", offsetof(video_state, coproc_regs[31]), 2,
       [](const machine& r) { return r.video.coproc_regs[31]; }},
      {"VID ", offsetof(video_state, palette), 2,
       [](const machine& r) { return r.video.palette[0]; }},
      {"VID ", offsetof(video_state, palette[4095]), 2,
       [](const machine& r) { return r.video.palette[4095]; }},
      {"EEP ", 0, 1, [](const machine& r) { return r.eeprom.data[0]; }},
      {"EEP ", 127, 1, [](const machine& r) { return r.eeprom.data[127]; }},
      {"EEP ", 128, 1, [](const machine& r) { return r.eeprom.state; }},
      {"EEP ", 129, 1, [](const machine& r) { return r.eeprom.cs; }},
      {"EEP ", 130, 1, [](const machine& r) { return r.eeprom.clk; }},
      {"EEP ", 131, 1, [](const machine& r) { return r.eeprom.di; }},
      {"EEP ", 132, 1, [](const machine& r) { return r.eeprom.lock; }},
      {"EEP ", 133, 1, [](const machine& r) { return r.eeprom.last_cmd; }},
      {"EEP ", 134, 2, [](const machine& r) { return r.eeprom.addr; }},
      {"EEP ", 136, 4, [](const machine& r) { return r.eeprom.count; }},
      {"EEP ", 140, 4, [](const machine& r) { return r.eeprom.cmd; }},
      {"EEP ", 144, 4, [](const machine& r) { return r.eeprom.shift; }},
      {"EEP ", 148, 8, [](const machine& r) { return r.eeprom.busy_until; }},
      {"EEP ", 156, 8, [](const machine& r) { return r.eeprom.cs_rise; }},
      {"EEP ", 164, 4, [](const machine& r) { return r.eeprom.dirty; }},
      {"SND ", 0, 1, [](const machine& r) { return r.z80_ram[0]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_ram[0x1FFF]), 1,
       [](const machine& r) { return r.z80_ram[0x1FFF]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_ram_e230), 1,
       [](const machine& r) { return r.z80_ram_e230[0]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_ram_e230[463]), 1,
       [](const machine& r) { return r.z80_ram_e230[463]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_ram_e630), 1,
       [](const machine& r) { return r.z80_ram_e630[0]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_ram_e630[463]), 1,
       [](const machine& r) { return r.z80_ram_e630[463]; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, sound_latch1), 1,
       [](const machine& r) { return r.sound_latch1; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, sound_latch2), 1,
       [](const machine& r) { return r.sound_latch2; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, sound_reply), 1,
       [](const machine& r) { return r.sound_reply; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, z80_control), 1,
       [](const machine& r) { return r.z80_control; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, timer_prev), 1,
       [](const machine& r) { return r.timer_prev; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, master_volume), 1,
       [](const machine& r) { return r.master_volume; }},
      {"SND ", BLOB_RUN_OFFSET(z80_ram, sound_control), 1,
       [](const machine& r) { return r.sound_control; }},
      {"MISC", 0, 1, [](const machine& r) { return r.dip_byte; }},
      {"MISC", 1, 1, [](const machine& r) { return r.irq_bits; }},
      {"MISC", 2, 4, [](const machine& r) { return r.rng_seed; }},
      {"MISC", 6, 8, [](const machine& r) { return r.frame_count; }},
      {"MISC", 14, 8, [](const machine& r) { return r.line_count; }},
      {"MISC", 22, 2, [](const machine& r) { return r.line; }},
      {"MISC", 24, 4, [](const machine& r) { return r.sample_phase; }},
      {"MISC", 28, 4, [](const machine& r) { return r.reset_flag; }},
  };
  // Both sound chips, the second 17,155 bytes after the first.
  for (int c = 0; c < 2; ++c) {
    // Chip c's fields sit 17155 * c bytes into the body. The last field, timer_count at 17151 with
    // width 4, ends at 17155, so two chips fill the chunk's 34310 bytes.
    const std::size_t base = 17155 * static_cast<std::size_t>(c);
    // Captures c by value, so each closure still reads its own chip after the loop has ended.
    auto chip = [c](const machine& r) -> const sonette_state& { return r.sonette[c]; };
    // Up to the RAM the offsets follow the record through offsetof. Past it they are plain numbers
    // because the tail is packed: 16 bytes per channel (channel 7's previous at 16980 + 7 * 16 =
    // 17092), and timer_rate at the odd offset 17147.
    const std::vector<field> fields = {
        {"SNTX", 0, 1, [chip](const machine& r) { return chip(r).registers[0]; }},
        {"SNTX", offsetof(sonette_state, registers[559]), 1,
         [chip](const machine& r) { return chip(r).registers[559]; }},
        {"SNTX", offsetof(sonette_state, start_shadow), 1,
         [chip](const machine& r) { return chip(r).start_shadow[0][0]; }},
        {"SNTX", offsetof(sonette_state, start_shadow[7][2]), 1,
         [chip](const machine& r) { return chip(r).start_shadow[7][2]; }},
        {"SNTX", offsetof(sonette_state, ram), 2,
         [chip](const machine& r) { return static_cast<std::uint16_t>(chip(r).ram[0]); }},
        {"SNTX", offsetof(sonette_state, ram[8191]), 2,
         [chip](const machine& r) { return static_cast<std::uint16_t>(chip(r).ram[8191]); }},
        {"SNTX", 16968, 4,
         [chip](const machine& r) {
           // Cast so that a negative position yields its 32 stored bits.
           return static_cast<std::uint32_t>(chip(r).channels[0].position);
         }},
        {"SNTX", 16972, 4, [chip](const machine& r) { return chip(r).channels[0].fraction; }},
        {"SNTX", 16976, 4,
         [chip](const machine& r) { return static_cast<std::uint32_t>(chip(r).channels[0].last); }},
        {"SNTX", 16980, 4,
         [chip](const machine& r) {
           return static_cast<std::uint32_t>(chip(r).channels[0].previous);
         }},
        {"SNTX", 17092, 4,
         [chip](const machine& r) {
           return static_cast<std::uint32_t>(chip(r).channels[7].previous);
         }},
        {"SNTX", 17096, 4, [chip](const machine& r) { return chip(r).reverb_pos; }},
        {"SNTX", 17100, 4, [chip](const machine& r) { return chip(r).port_pos; }},
        {"SNTX", 17104, 4, [chip](const machine& r) { return chip(r).port_size; }},
        {"SNTX", 17108, 4, [chip](const machine& r) { return chip(r).port_bank; }},
        {"SNTX", 17112, 4, [chip](const machine& r) { return float_bits(chip(r).gain[0]); }},
        {"SNTX", 17140, 4, [chip](const machine& r) { return float_bits(chip(r).gain[7]); }},
        {"SNTX", 17144, 1, [chip](const machine& r) { return chip(r).options; }},
        {"SNTX", 17145, 1, [chip](const machine& r) { return chip(r).timer_out; }},
        {"SNTX", 17146, 1, [chip](const machine& r) { return chip(r).timer_on; }},
        {"SNTX", 17147, 4, [chip](const machine& r) { return chip(r).timer_rate; }},
        {"SNTX", 17151, 4, [chip](const machine& r) { return chip(r).timer_count; }},
    };
    // Taken by value, so shifting the offset leaves the chip's table as written.
    for (field one : fields) {
      one.offset += base;
      f.push_back(one);
    }
  }
  return f;
}

TEST_F(Fields, EveryFieldAtItsOffsetAndWidth) {
  // Seed 7 makes the stored values differ from field to field, so a field read at the wrong offset
  // or width is unlikely to match.
  fill_carried(m, 7, false);
  const state_bytes b = save();
  // The noise in the fields does not change the blob's size.
  ASSERT_EQ(b.size(), STATE_BLOB_SIZE);
  for (const field& f : format_fields()) {
    // Walks the chunks again for each field. The header comes first, so no body starts at 0, and 0
    // can only mean that the tag is missing.
    const std::size_t body = blob_body(b, f.tag);
    ASSERT_NE(body, 0u) << f.tag;
    // Width 8 is handled on its own because shifting 1ull by 64 is undefined. Width 2 gives
    // 0xFFFF, so a sign-extended -2 compares as 0xFFFE, the bytes the blob holds.
    const std::uint64_t mask = f.width == 8 ? ~0ull : (1ull << (8 * f.width)) - 1;
    EXPECT_EQ(blob_le(&b[body + f.offset], f.width), f.value(*m) & mask)
        << f.tag << " +" << f.offset;
  }
}

// Every carried field round-trips: the live record is overwritten with the complement of the
// saved one (so every carried byte differs) before the load brings the saved values back.
TEST_F(Fields, EveryCarriedFieldRoundTrips) {
  // The same seed as the complement fill below, so the two fills differ in every carried byte.
  fill_carried(m, 11, false);
  const state_bytes saved = save();
  auto expected = std::make_unique<machine>();
  // The expected values are taken after the save, from the record the blob was made of.
  std::memcpy(expected.get(), m, sizeof(machine));

  fill_carried(m, 11, true);
  // A nonzero input word that the load is expected to clear.
  m->input_word = 0x1234;
  ASSERT_EQ(load(saved), "ok");
  EXPECT_EQ(m->input_word, 0u);
  // The load leaves m as the machine the emulator treats as current.
  EXPECT_EQ(machine_current, m);

  // Field-by-field checks name the tag and offset of any mismatch. The span comparisons below then
  // cover every byte in between.
  for (const field& f : format_fields())
    EXPECT_EQ(f.value(*m), f.value(*expected)) << f.tag << " +" << f.offset;
  const machine& e = *expected;
  auto same = [](const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; };
  // All 16 registers at once, beyond the four the table samples.
  EXPECT_TRUE(same(m->m68k.regs, e.m68k.regs, sizeof e.m68k.regs));
  EXPECT_TRUE(same(m->z80.alt_regs, e.z80.alt_regs, sizeof e.z80.alt_regs));
  // 68000 memories from main_ram to tickel_regs, then the video block: no gaps between them.
  EXPECT_TRUE(
      same(m->main_ram, e.main_ram,
           offsetof(machine, tickel_regs) + sizeof e.tickel_regs - offsetof(machine, main_ram)));
  EXPECT_TRUE(same(&m->video, &e.video, sizeof e.video));
  EXPECT_TRUE(same(m->eeprom.data, e.eeprom.data, sizeof e.eeprom.data));
  // From z80_ram through sound_control, which is one byte wide, hence the + 1.
  EXPECT_TRUE(same(m->z80_ram, e.z80_ram,
                   offsetof(machine, sound_control) + 1 - offsetof(machine, z80_ram)));
  for (int c = 0; c < 2; ++c) {
    // got and want are the loaded chip and the chip that was saved.
    const sonette_state& got = m->sonette[c];
    const sonette_state& want = e.sonette[c];
    // Registers to the gains: arrays of bytes, words and 32-bit fields without gaps.
    EXPECT_TRUE(same(&got, &want, offsetof(sonette_state, options))) << "chip " << c;
  }
  EXPECT_EQ(save(), saved);  // saved, loaded, saved again: the same bytes
}

TEST_F(Fields, TwoSavesGiveIdenticalBytes) {
  // A save of the untouched loaded machine.
  state_bytes fresh = save();
  // Saving does not change the machine or depend on anything that changes between calls.
  EXPECT_EQ(save(), fresh);
  fill_carried(m, 3, false);
  state_bytes filled = save();
  EXPECT_EQ(save(), filled);
  // Shows that the fill reaches the blob, so the equalities above are not comparing unchanged
  // bytes.
  EXPECT_NE(filled, fresh);
}

}  // namespace
