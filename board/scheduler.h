// The board's clock: one video frame of scanlines with the 68000, the Z80, the sound chips
// and the vertical interrupts interleaved, and the frame's audio mix.
#pragma once

#include <cstdint>

struct machine;

// Fixed rates: per scanline 1056 68000 cycles, 528 Z80 T-states and 3.168 audio samples.
inline constexpr uint32_t MACHINE_CYCLES_PER_LINE = 1056;
inline constexpr uint32_t MACHINE_Z80_CYCLES_PER_LINE = 528;
inline constexpr uint32_t MACHINE_MAX_AUDIO_FRAMES = 1024;

// Status of machine_run_frame.
enum : int32_t {
  MACHINE_FRAME_OK = 0,
  MACHINE_FRAME_M68K_MISS = 1,  // the 68000 program reached an address without translated code
  MACHINE_FRAME_Z80_MISS = 2,   // the Z80 program did
};

// The vertical interrupts due as scanline m->line begins: level 6 at line 24 and, while the sprite
// chip enables it (bit 4 of its register 5), level 5 at line 248.
void machine_line_interrupts(machine* m);

// Runs one frame from the current scanline to end_line. cycles_per_line_x256 is the 68000's
// cycles per line in 1/256 units (0: 1056). audio receives the frame's interleaved stereo
// frames (left first; room for 1024 needed) unless null; frames receives their number unless
// null. Returns a MACHINE_FRAME_* status.
int32_t machine_run_frame(machine* m, uint32_t cycles_per_line_x256, int16_t* audio,
                          int32_t* frames);

// The frame's final mix: count frames of the left and right accumulators scaled by the master
// volume (40 unit gain, each 10 steps doubling), each channel only while its bit of
// sound_control is set (bit 1 left, bit 0 right), clamped to 16 bits and truncated toward
// zero, into audio (left first).
void machine_mix_audio(const int32_t* left, const int32_t* right, uint32_t count,
                       uint8_t master_volume, uint8_t sound_control, int16_t* audio);
