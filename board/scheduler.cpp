// The frame scheduler: scanline by scanline, vertical interrupts, the 68000's share of the
// line, then the line's audio samples with the Z80 and the sound chips, and the final mix.
#include "board/scheduler.h"

#include <cmath>

#include "board/machine.h"
#include "m68k/dispatch.h"
#include "m68k/m68k.h"
#include "sound/sonette.h"
#include "sound/z80.h"

namespace {

// The frame's mix accumulators, filled by the sound chips.
int32_t mix_right[MACHINE_MAX_AUDIO_FRAMES];
int32_t mix_left[MACHINE_MAX_AUDIO_FRAMES];

// Clamps, then truncates toward zero: 40000.7 gives 32767 and -1.9 gives -1.
int16_t to_sample(double v) {
  if (v > 32767.0) v = 32767.0;
  if (v < -32768.0) v = -32768.0;
  return int16_t(v);
}

// The vertical interrupts due as scanline m->line begins.
void line_interrupts(machine* m) {
  if (m->line == MACHINE_LEVEL5_LINE && (m->video.sprigg_regs[5] & MACHINE_LEVEL5_ENABLE))
    machine_request_interrupt(m, MACHINE_LEVEL5);
  else if (m->line == MACHINE_LEVEL6_LINE)
    machine_request_interrupt(m, MACHINE_LEVEL6);
}

}  // namespace

void machine_request_interrupt(machine* m, uint8_t bit) {
  uint8_t old = m->irq_bits;
  m->irq_bits = uint8_t(old | (1u << bit));
  uint8_t level = bit;
  // Only levels above the new one that were already pending can win. Example: with 6 pending and 5
  // requested, the level stays 6.
  for (uint8_t higher = 7; higher > bit; higher--) {
    if (old & (1u << higher)) {
      level = higher;
      break;
    }
  }
  m->m68k.irq_pending = 1;
  m->m68k.irq_level = level;
  // level | 0x18 equals 24 + level for levels 1-7, the 68000 autovector. Level 6 gives 0x1E.
  m->m68k.irq_vector = uint8_t(level | 0x18);
}

void machine_begin_line(machine* m) {
  line_interrupts(m);
  // line_count is raised before the processors run, so this line's targets use the new count.
  m->line_count++;
}

int32_t machine_line_m68k(machine* m, uint64_t cycles_per_line) {
  // The target is absolute, line_count x cycles, so overshoot past one line's end is taken from
  // the next line.
  return m68k_run(&m->m68k, m->line_count * cycles_per_line) != 0 ? MACHINE_FRAME_M68K_MISS
                                                                  : MACHINE_FRAME_OK;
}

int32_t machine_line_sound(machine* m, int32_t status, int32_t* right, int32_t* left,
                           uint32_t* taken) {
  // The remainder is below one sample; a damaged one must not turn a line into millions of
  // samples.
  const uint32_t t = m->sample_phase % MACHINE_SAMPLE_UNITS + MACHINE_LINE_SAMPLE_UNITS;
  // Example: phase 168 gives t = 3336, n = 3 and a new phase of 336. Phase 832 gives t = 4000, n =
  // 4 and phase 0, so a line yields 3 or 4 samples.
  const uint32_t n = t / MACHINE_SAMPLE_UNITS;
  m->sample_phase = t % MACHINE_SAMPLE_UNITS;
  // line_count - 1 because machine_begin_line already counted this line.
  const uint64_t line_start = (m->line_count - 1) * MACHINE_Z80_CYCLES_PER_LINE;
  for (uint32_t k = 1; k <= n; k++) {
    uint8_t tick = sonette_timer_tick(&m->sonette[0], 1);
    // NMI only on the timer's rising edge, not while the tick stays high.
    if ((m->z80_control & MACHINE_Z80_NMI_ENABLE) && tick && !m->timer_prev)
      z80_set_nmi(&m->z80, 1);
    m->timer_prev = tick;
    // After a miss the Z80 is not run again this frame, but timers and rendering go on.
    if (status == MACHINE_FRAME_OK &&
        z80_run(&m->z80, line_start + MACHINE_Z80_CYCLES_PER_LINE * k / n) != 0)
      status = MACHINE_FRAME_Z80_MISS;
    // Samples beyond MACHINE_MAX_AUDIO_FRAMES are dropped. Both chips render into the same slot.
    if (*taken < MACHINE_MAX_AUDIO_FRAMES) {
      sonette_render(&m->sonette[0], m->sound_rom, MACHINE_SOUND_ROM_SIZE, right + *taken,
                     left + *taken, 1);
      sonette_render(&m->sonette[1], m->sound_rom, MACHINE_SOUND_ROM_SIZE, right + *taken,
                     left + *taken, 1);
      ++*taken;
    }
  }
  return status;
}

bool machine_end_line(machine* m) {
  m->line = uint16_t((m->line + 1u) % MACHINE_LINES_PER_FRAME);
  return m->line == m->end_line;
}

void machine_mix_audio(const int32_t* left, const int32_t* right, uint32_t count,
                       uint8_t master_volume, uint8_t sound_control, int16_t* audio) {
  // Volume 40 gives 1.0, 50 gives 2.0, 30 gives 0.5 and 64 gives about 5.28.
  const double g = std::pow(2.0, (double(master_volume) - 40.0) / 10.0);
  const double left_gain = (sound_control & 2) ? g : 0.0;
  const double right_gain = (sound_control & 1) ? g : 0.0;
  for (uint32_t j = 0; j < count; j++) {
    audio[2 * j] = to_sample(left[j] * left_gain);
    audio[2 * j + 1] = to_sample(right[j] * right_gain);
  }
}

int32_t machine_run_frame(machine* m, uint32_t cycles_per_line_x256, int16_t* audio,
                          int32_t* frames) {
  // Set first, so anything that reaches the machine through machine_current during this frame sees
  // m.
  machine_current = m;
  sonette_set_rom(m->sound_rom, MACHINE_SOUND_ROM_SIZE);

  // The fraction is dropped: 270336 (1056 x 256) gives 1056.
  const uint64_t cpl = cycles_per_line_x256 ? cycles_per_line_x256 >> 8 : MACHINE_CYCLES_PER_LINE;
  // Cleared because the chips add into these accumulators.
  for (uint32_t j = 0; j < MACHINE_MAX_AUDIO_FRAMES; j++) mix_right[j] = mix_left[j] = 0;
  uint32_t taken = 0;
  int32_t status = MACHINE_FRAME_OK;

  // A frame is at most 256 lines, whatever end_line holds.
  for (uint32_t lines = 0; lines < MACHINE_LINES_PER_FRAME; lines++) {
    machine_begin_line(m);
    status = machine_line_m68k(m, cpl);
    status = machine_line_sound(m, status, mix_right, mix_left, &taken);
    // On a miss the frame stops after the whole line, with line already advanced.
    if (machine_end_line(m) || status != MACHINE_FRAME_OK) break;
  }

  if (audio)
    machine_mix_audio(mix_left, mix_right, taken, m->master_volume, m->sound_control, audio);
  if (frames) *frames = int32_t(taken);
  // Counted even when the frame stopped on a miss.
  m->frame_count++;
  return status;
}
