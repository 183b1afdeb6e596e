/*
 * Saves and restores a whole machine as a blob. One set of visitor functions serves both
 * directions. The stream's mode picks writing, which appends and grows the buffer, or reading,
 * which consumes from pos. So saving and loading walk the very same field order. A blob holds a
 * header with magic, version, ROM set fingerprint and translated code count at offsets 0, 8, 12
 * and 16. Tagged, length-framed chunks follow, then a CRC-32 of all bytes before it. state_parse
 * checks the header and checksum and reads into a copy of the machine, then range-checks it.
 * state_load overwrites the live machine only after that succeeds.
 */
#include "board/state.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "archive/archive.h"
#include "board/machine.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "sound/z80.h"

namespace {

constexpr char MAGIC[8] = {'G', 'R', 'T', 'M', 'C', 'O', 'R', 'E'};
// The first buffer is 256 KiB (0x40000 bytes). room doubles it from there.
constexpr std::uint64_t FIRST_CAPACITY = 0x40000;

// A state whose processors are further than this from the scanline count cannot come from a
// running machine: a frame would run practically forever to catch up.
constexpr std::uint64_t CYCLE_SLACK_LINES = 4;

// Writing: makes room for `n` more bytes. False (with the error set) when that fails.
bool room(state_stream* s, std::uint64_t n) {
  if (s->size + n <= s->capacity) return true;
  // Doubles until the new bytes fit. Example: size 0x3FFF0 plus 0x20 needs 0x80000. If realloc
  // fails, the old buffer stays owned by the stream.
  std::uint64_t capacity = s->capacity ? s->capacity : FIRST_CAPACITY;
  while (capacity < s->size + n) capacity *= 2;
  auto* grown = static_cast<std::uint8_t*>(std::realloc(s->data, capacity));
  if (!grown) {
    s->error = STATE_SHORT;
    return false;
  }
  s->data = grown;
  s->capacity = capacity;
  return true;
}

// Moves `n` bytes between the stream and `bytes` (already in little-endian order).
void transfer(state_stream* s, void* bytes, std::size_t n) {
  if (s->mode) {
    // Once an error is set, every later write is skipped, so the saved blob is discarded as a
    // whole.
    if (s->error || !room(s, n)) return;
    std::memcpy(s->data + s->size, bytes, n);
    s->size += n;
    return;
  }
  // A read that would run past size sets STATE_SHORT once. Then this read and all later ones
  // zero-fill their target, so the fields read as 0.
  if (!s->error && s->size - s->pos < n) s->error = STATE_SHORT;
  // If pos has passed size, the subtraction above wraps to a huge value, so this pos > size test
  // covers that case.
  if (s->error || s->pos > s->size) {
    std::memset(bytes, 0, n);
    return;
  }
  std::memcpy(bytes, s->data + s->pos, n);
  s->pos += n;
}

void put_le32(std::uint8_t* p, std::uint32_t v) {
  // Little-endian regardless of host, byte 0 lowest.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Arrays of 16-bit or 32-bit numbers, each little-endian. The host's array already holds exactly
// those bytes, so it moves as one block (a save stays far below a frame's time).
template <typename T>
void numbers(state_stream* s, T* values, std::size_t count) {
  static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
  // Arrays move as raw bytes, so a big-endian host fails to build here.
  static_assert(std::endian::native == std::endian::little, "the host's numbers are the state's");
  transfer(s, values, count * sizeof(T));
}

// Ends a chunk begun at `start` (the value state_chunk returned): stores the body length when
// writing, checks that exactly the stored length was read when reading.
void end_chunk(state_stream* s, std::uint64_t start, std::uint64_t body_begin) {
  if (s->error) return;
  // On writing, start is the offset of the zero length field that state_chunk wrote, patched now
  // with the body's byte count. On reading, start is the stored length, compared with the bytes
  // consumed.
  if (s->mode) {
    put_le32(s->data + start, static_cast<std::uint32_t>(s->size - body_begin));
  } else if (s->pos - body_begin != start) {
    // Example: a stored length of 102 whose visitor reads 100 bytes fails here, even when all the
    // values parsed.
    s->error = STATE_LAYOUT;
  }
}

// Where the body of the chunk just begun starts.
std::uint64_t body_begin(const state_stream* s) { return s->mode ? s->size : s->pos; }

void visit_m68k(state_stream* s, m68k_context* c) {
  // Field order in these visitors is the byte layout. Any change alters what blobs of the current
  // STATE_VERSION hold.
  numbers(s, c->regs, 16);
  state_u32(s, &c->pc);
  state_u16(s, &c->sr);
  state_u8(s, &c->stopped);
  state_u8(s, &c->irq_pending);
  state_u8(s, &c->irq_level);
  state_u8(s, &c->irq_vector);
  state_u64(s, &c->instructions);
  state_u64(s, &c->exceptions);
  state_u64(s, &c->cycles);
  state_u32(s, &c->other_sp);
}

void visit_z80(state_stream* s, z80_context* c) {
  std::uint8_t* main_regs[8] = {&c->A, &c->F, &c->B, &c->C, &c->D, &c->E, &c->H, &c->L};
  // One byte each, in the order A F B C D E H L.
  for (std::uint8_t* r : main_regs) state_u8(s, r);
  state_block(s, c->alt_regs, sizeof c->alt_regs);
  std::uint8_t* bytes[10] = {&c->I,           &c->R,       &c->IFF1,        &c->IFF2,
                             &c->IM,          &c->halted,  &c->irq_request, &c->nmi_line,
                             &c->nmi_pending, &c->ei_delay};
  for (std::uint8_t* b : bytes) state_u8(s, b);
  std::uint16_t* pairs[5] = {&c->IX, &c->IY, &c->SP, &c->pc, &c->wz};
  for (std::uint16_t* p : pairs) state_u16(s, p);
  state_u64(s, &c->cycles);
  state_u64(s, &c->instructions);
}

void visit_video(state_stream* s, video_state* v) {
  numbers(s, v->vram, sizeof v->vram / 2);
  numbers(s, v->tessel_regs, 32);
  numbers(s, v->tessel_regsb, 4);
  state_u32(s, &v->vram_page);
  numbers(s, v->layer_x, 4);
  numbers(s, v->layer_y, 4);
  numbers(s, v->layer_w, 4);
  numbers(s, v->layer_h, 4);
  numbers(s, v->scroll_x, 4);
  numbers(s, v->scroll_y, 4);
  state_u32(s, &v->active_layer);
  state_u32(s, &v->association);
  numbers(s, v->page_layer, 16);
  numbers(s, v->layer_enable, 4);
  numbers(s, v->page_enable, 16);
  state_u32(s, &v->tile_rom_bank);
  state_block(s, v->sprigg_regs, sizeof v->sprigg_regs);
  numbers(s, v->sprigg_wregs, 8);
  numbers(s, v->sprite_ram, 2048);
  state_block(s, v->priorel_regs, sizeof v->priorel_regs);
  numbers(s, v->blendel_regs, 16);
  numbers(s, v->coproc_regs, 32);
  numbers(s, v->palette, 4096);
}

void visit_eeprom(state_stream* s, eeprom_state* e) {
  state_block(s, e->data, sizeof e->data);
  std::uint8_t* bytes[6] = {&e->state, &e->cs, &e->clk, &e->di, &e->lock, &e->last_cmd};
  for (std::uint8_t* b : bytes) state_u8(s, b);
  state_u16(s, &e->addr);
  state_u32(s, &e->count);
  state_u32(s, &e->cmd);
  state_u32(s, &e->shift);
  state_u64(s, &e->busy_until);
  state_u64(s, &e->cs_rise);
  state_u32(s, &e->dirty);
}

void visit_sonette(state_stream* s, sonette_state* chip) {
  state_block(s, chip->registers, sizeof chip->registers);
  state_block(s, chip->start_shadow, sizeof chip->start_shadow);
  numbers(s, chip->ram, SONETTE_RAM_WORDS);
  for (sonette_channel& ch : chip->channels) {
    // The signed fields move as their 32-bit patterns, so negative values round-trip exactly.
    state_u32(s, reinterpret_cast<std::uint32_t*>(&ch.position));
    state_u32(s, &ch.fraction);
    state_u32(s, reinterpret_cast<std::uint32_t*>(&ch.last));
    state_u32(s, reinterpret_cast<std::uint32_t*>(&ch.previous));
  }
  state_u32(s, &chip->reverb_pos);
  state_u32(s, &chip->port_pos);
  state_u32(s, &chip->port_size);
  state_u32(s, &chip->port_bank);
  for (float& g : chip->gain) {
    std::uint32_t bits;
    // The float's bit pattern is stored, so the gain round-trips exactly.
    std::memcpy(&bits, &g, 4);
    state_u32(s, &bits);
    std::memcpy(&g, &bits, 4);
  }
  state_u8(s, &chip->options);
  state_u8(s, &chip->timer_out);
  state_u8(s, &chip->timer_on);
  state_u32(s, &chip->timer_rate);
  state_u32(s, &chip->timer_count);
}

// Values that later index tables, divide or bound a loop, checked after a parse: a blob can pass
// its checksum and still hold values no running machine produces.
bool in_range(const machine* c) {
  char ignored[128];
  // The chips' own checks come first. Their messages are discarded, since the caller gets a single
  // refusal text.
  if (!video_check_state(&c->video, ignored, sizeof ignored)) return false;
  if (!z80_check_state(&c->z80, ignored, sizeof ignored)) return false;
  for (const sonette_state& chip : c->sonette)
    if (!sonette_check_state(&chip, ignored, sizeof ignored)) return false;
  // Limits: irq_level at most 7, line below 256, sample_phase below 1000, a known EEPROM state,
  // and volume at most 64.
  if (c->m68k.irq_level > 7 || c->line >= MACHINE_LINES_PER_FRAME ||
      c->sample_phase >= MACHINE_SAMPLE_UNITS || c->eeprom.state > EEPROM_DONE ||
      c->master_volume > 64)
    return false;
  // Both processors run to targets derived from line_count; a count far from its target would
  // make the next frame run practically forever (or not at all).
  auto near = [](std::uint64_t cycles, std::uint64_t target, std::uint64_t per_line) {
    std::uint64_t slack = CYCLE_SLACK_LINES * per_line;
    // Example: line_count 100 gives a 68000 target of 105600 and a slack of 4224, so cycles must
    // lie in 101376-109824. The Z80 target is 52800, with a slack of 2112.
    return cycles + slack >= target && cycles <= target + slack;
  };
  // This keeps line_count x 1056 and the added slack from overflowing 64 bits.
  if (c->line_count > (UINT64_MAX >> 12)) return false;
  return near(c->m68k.cycles, c->line_count * MACHINE_CYCLES_PER_LINE, MACHINE_CYCLES_PER_LINE) &&
         near(c->z80.cycles, c->line_count * MACHINE_Z80_CYCLES_PER_LINE,
              MACHINE_Z80_CYCLES_PER_LINE);
}

void fail(char* err, std::size_t err_size, const char* text) {
  // A null or zero-size buffer gets no text.
  if (err && err_size) std::snprintf(err, err_size, "%s", text);
}

}  // namespace

void state_u8(state_stream* s, std::uint8_t* field) { transfer(s, field, 1); }

void state_u16(state_stream* s, std::uint16_t* field) {
  std::uint8_t b[2] = {static_cast<std::uint8_t>(*field), static_cast<std::uint8_t>(*field >> 8)};
  transfer(s, b, 2);
  // In read mode the field is replaced only after the transfer. A failed read therefore leaves it
  // 0 from the zero-filled bytes.
  if (!s->mode) *field = static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

void state_u32(state_stream* s, std::uint32_t* field) {
  std::uint8_t b[4];
  put_le32(b, *field);
  transfer(s, b, 4);
  if (!s->mode) *field = get_le32(b);
}

void state_u64(state_stream* s, std::uint64_t* field) {
  std::uint32_t low = static_cast<std::uint32_t>(*field);
  std::uint32_t high = static_cast<std::uint32_t>(*field >> 32);
  // Stored as two little-endian halves, low first, which matches one little-endian 64-bit value.
  state_u32(s, &low);
  state_u32(s, &high);
  if (!s->mode) *field = static_cast<std::uint64_t>(high) << 32 | low;
}

void state_block(state_stream* s, void* block, std::size_t size) { transfer(s, block, size); }

std::uint64_t state_chunk(state_stream* s, const char tag[4]) {
  // Writes the tag and then a zero placeholder length, and returns the placeholder's offset for
  // end_chunk to patch.
  if (s->mode) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, tag, 4);
    transfer(s, bytes, 4);
    std::uint64_t at = s->size;
    std::uint32_t zero = 0;
    state_u32(s, &zero);
    return at;
  }
  std::uint8_t bytes[4];
  transfer(s, bytes, 4);
  // A wrong tag sets STATE_LAYOUT. Every later read then zero-fills.
  if (s->error || std::memcmp(bytes, tag, 4) != 0) s->error = STATE_LAYOUT;
  std::uint32_t length = 0;
  state_u32(s, &length);
  // In read mode the stored length is returned, for end_chunk to check against.
  return length;
}

void state_visit(state_stream* s, machine* m) {
  struct chunk {
    const char* tag;
    void (*body)(state_stream*, machine*);
  };
  // The chunk order is fixed here and must match between saving and loading. A tag has exactly
  // four characters, so some are padded with a space.
  static const chunk chunks[] = {
      {"M68K", [](state_stream* st, machine* r) { visit_m68k(st, &r->m68k); }},
      {"Z80 ", [](state_stream* st, machine* r) { visit_z80(st, &r->z80); }},
      {"RAM ",
       [](state_stream* st, machine* r) {
         state_block(st, r->main_ram, sizeof r->main_ram);
         state_block(st, r->work_ram, sizeof r->work_ram);
       }},
      {"SCNX",
       [](state_stream* st, machine* r) {
         state_block(st, r->scanlet_ram, sizeof r->scanlet_ram);
         state_block(st, r->scanlet_regs, sizeof r->scanlet_regs);
       }},
      {"TKLX", [](state_stream* st,
                  machine* r) { state_block(st, r->tickel_regs, sizeof r->tickel_regs); }},
      {"VID ", [](state_stream* st, machine* r) { visit_video(st, &r->video); }},
      {"EEP ", [](state_stream* st, machine* r) { visit_eeprom(st, &r->eeprom); }},
      {"SND ",
       [](state_stream* st, machine* r) {
         state_block(st, r->z80_ram, sizeof r->z80_ram);
         state_block(st, r->z80_ram_e230, sizeof r->z80_ram_e230);
         state_block(st, r->z80_ram_e630, sizeof r->z80_ram_e630);
         std::uint8_t* bytes[7] = {&r->sound_latch1, &r->sound_latch2, &r->sound_reply,
                                   &r->z80_control,  &r->timer_prev,   &r->master_volume,
                                   &r->sound_control};
         for (std::uint8_t* b : bytes) state_u8(st, b);
       }},
      {"SNTX",
       [](state_stream* st, machine* r) {
         visit_sonette(st, &r->sonette[0]);
         visit_sonette(st, &r->sonette[1]);
       }},
      {"MISC",
       [](state_stream* st, machine* r) {
         state_u8(st, &r->dip_byte);
         state_u8(st, &r->irq_bits);
         state_u32(st, &r->rng_seed);
         state_u64(st, &r->frame_count);
         state_u64(st, &r->line_count);
         state_u16(st, &r->line);
         state_u32(st, &r->sample_phase);
         state_u32(st, &r->reset_flag);
       }},
  };
  for (const chunk& c : chunks) {
    // begin is taken after the tag and length, so the stored length covers only the body.
    std::uint64_t start = state_chunk(s, c.tag);
    std::uint64_t begin = body_begin(s);
    c.body(s, m);
    end_chunk(s, start, begin);
  }
}

std::uint8_t* state_save(machine* m, std::size_t* size_out) {
  state_stream s{};
  s.mode = 1;
  // The buffer is owned by the stream until it is returned. The caller releases it with free.
  s.data = static_cast<std::uint8_t*>(std::malloc(FIRST_CAPACITY));
  if (!s.data) return nullptr;
  s.capacity = FIRST_CAPACITY;

  std::uint8_t header[STATE_HEADER_SIZE];
  std::memcpy(header, MAGIC, 8);
  put_le32(header + 8, STATE_VERSION);
  // Ties the state to the loaded ROM set; state_parse refuses a state whose fingerprint differs.
  put_le32(header + 12, romset_fingerprint(m));
  put_le32(header + 16, m68k_code_count());
  state_block(&s, header, sizeof header);
  state_visit(&s, m);
  if (!s.error) {
    // The checksum covers the header and every chunk. It is appended last as 4 little-endian
    // bytes.
    std::uint32_t crc = archive_crc32(0, s.data, static_cast<std::size_t>(s.size));
    state_u32(&s, &crc);
  }
  if (s.error) {
    std::free(s.data);
    return nullptr;
  }
  if (size_out) *size_out = static_cast<std::size_t>(s.size);
  return s.data;
}

machine* state_parse(const machine* m, const std::uint8_t* blob, std::size_t length, char* err,
                     std::size_t err_size) {
  // Fewer than 24 bytes cannot hold the 20 header bytes read below plus the 4-byte checksum.
  if (!blob || length <= 23) {
    fail(err, err_size, "state file is truncated");
    return nullptr;
  }
  if (std::memcmp(blob, MAGIC, 8) != 0) {
    fail(err, err_size, "not a Gorlund save state");
    return nullptr;
  }
  // The checksum is checked before the version, so a damaged blob is reported as damaged, whatever
  // its version field holds.
  if (get_le32(blob + length - 4) != archive_crc32(0, blob, length - 4)) {
    fail(err, err_size, "state is damaged (checksum mismatch)");
    return nullptr;
  }
  std::uint32_t version = get_le32(blob + 8);
  if (version != STATE_VERSION) {
    char text[96];
    std::snprintf(text, sizeof text, "state format version %u is not supported (expected %u)",
                  static_cast<unsigned>(version), static_cast<unsigned>(STATE_VERSION));
    fail(err, err_size, text);
    return nullptr;
  }
  // With no ROMs loaded the fingerprint is 0, which a computed fingerprint never equals.
  if (get_le32(blob + 12) != romset_fingerprint(m)) {
    fail(err, err_size, "state was made with a different ROM set");
    return nullptr;
  }
  auto* copy = static_cast<machine*>(std::malloc(sizeof(machine)));
  if (!copy) {
    fail(err, err_size, "out of memory");
    return nullptr;
  }
  // Parsing into a copy leaves the live machine untouched on any failure. Fields the stream does
  // not carry, such as ROM pointers and rom_path, come from m.
  std::memcpy(copy, m, sizeof(machine));

  state_stream s{};
  s.mode = 0;
  s.data = const_cast<std::uint8_t*>(blob);  // read mode never writes
  // size stops before the checksum, and pos starts past the header.
  s.size = length - 4;
  s.pos = STATE_HEADER_SIZE;
  state_visit(&s, copy);
  const char* refusal = nullptr;
  // pos must land exactly on the checksum, so bytes after the last chunk are refused too.
  if (s.error || s.pos != length - 4 || !in_range(copy)) {
    refusal = "state has an unexpected layout or is truncated";
  } else if (!m68k_has_code(copy->m68k.pc) && !copy->m68k.stopped) {
    refusal = "state resumes at 68000 code this build has not translated";
  } else if (!z80_has_code(copy->z80.pc) && !copy->z80.halted) {
    refusal = "state resumes at Z80 code this build has not translated";
  }
  if (refusal) {
    fail(err, err_size, refusal);
    std::free(copy);
    return nullptr;
  }
  return copy;
}

int state_check(machine* m, const std::uint8_t* blob, std::size_t length, char* err,
                std::size_t err_size) {
  machine* copy = state_parse(m, blob, length, err, err_size);
  if (!copy) return 0;
  // A dry run: the parsed copy is only freed. The copy shares m's ROM pointers, so only its own
  // struct is released.
  std::free(copy);
  return 1;
}

int state_load(machine* m, const std::uint8_t* blob, std::size_t length, char* err,
               std::size_t err_size) {
  machine* copy = state_parse(m, blob, length, err, err_size);
  if (!copy) return 0;
  std::memcpy(m, copy, sizeof(machine));
  std::free(copy);
  // input_word is zeroed rather than restored. machine_make_current then registers m again as the
  // running machine.
  m->input_word = 0;
  machine_make_current(m);
  return 1;
}
