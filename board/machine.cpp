#include "board/machine.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "board/romset.h"
#include "board/scheduler.h"

machine* machine_current = nullptr;

// Clears the fields from `first` through `last` of the record in one step.
#define MACHINE_CLEAR_RANGE(m, first, last) \
  std::memset(&(m)->first, 0,               \
              offsetof(machine, last) + sizeof((m)->last) - offsetof(machine, first))

void machine_make_current(machine* m) {
  machine_current = m;
  sonette_set_rom(m->sound_rom, MACHINE_SOUND_ROM_SIZE);
}

void machine_reset(machine* m) {
  machine_current = m;

  std::memset(&m->m68k, 0, sizeof m->m68k);
  m->m68k.sr = 0x2700;
  if (const std::uint8_t* v = m->prog_rom) {
    m->m68k.regs[15] = static_cast<std::uint32_t>(v[0]) << 24 |
                       static_cast<std::uint32_t>(v[1]) << 16 |
                       static_cast<std::uint32_t>(v[2]) << 8 | v[3];
    m->m68k.pc =
        static_cast<std::uint32_t>(v[5]) << 16 | static_cast<std::uint32_t>(v[6]) << 8 | v[7];
  }

  MACHINE_CLEAR_RANGE(m, main_ram, tickel_regs);
  video_reset(&m->video);
  z80_reset(&m->z80);
  z80_dispatch_build();
  MACHINE_CLEAR_RANGE(m, z80_ram, sound_control);

  sonette_reset(&m->sonette[0]);
  sonette_reset(&m->sonette[1]);
  for (int ch = 4; ch < 8; ++ch) m->sonette[0].gain[ch] = 2.0f;

  eeprom_init(&m->eeprom, nullptr);

  m->irq_bits = 0;
  m->rng_seed = 0x12345678;
  m->frame_count = 0;
  m->line_count = 0;
  m->line = 0;
  if (m->end_line < 1 || m->end_line >= MACHINE_LINES_PER_FRAME) m->end_line = MACHINE_END_LINE;
  m->sample_phase = 0;
  m->reset_flag = 1;

  machine_make_current(m);
}

void machine_free_roms(machine* m) {
  // The sound chips' data ports must not keep reading a buffer that is about to go.
  if (m->sound_rom && sonette_rom == m->sound_rom) sonette_set_rom(nullptr, 0);
  // The next set may be handed the same program ROM address: its fingerprint must be computed
  // afresh.
  if (m->prog_rom) romset_fingerprint_forget();
  std::uint8_t** buffers[] = {&m->prog_rom,   &m->z80_rom, &m->tile_rom, &m->tiles,
                              &m->sprite_rom, &m->sprites, &m->sound_rom};
  for (std::uint8_t** b : buffers) {
    std::free(*b);
    *b = nullptr;
  }
  if (machine_current == m) machine_current = nullptr;
}

void machine_set_inputs(machine* m, std::uint32_t word) { m->input_word = word; }

void machine_set_dips(machine* m, std::uint8_t value) {
  m->dip_byte = static_cast<std::uint8_t>(value & 0xF0);
}
