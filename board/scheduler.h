// The board's clock: one video frame of scanlines with the 68000, the Z80, the sound chips
// and the vertical interrupts interleaved, and the frame's audio mix.
#pragma once

#include <cstdint>

struct machine;

// The board's clock, fixed by three integers: per scanline 1056 68000 cycles, 528 Z80 T-states
// and 3.168 audio samples (3168 in the thousandths that sample_phase carries), with 256 scanlines
// a frame. A 16 MHz 68000 so gives an 8 MHz Z80, 48,000 samples a second and 59.1856... frames a
// second.
inline constexpr uint32_t MACHINE_M68K_CLOCK = 16000000;
inline constexpr uint32_t MACHINE_CYCLES_PER_LINE = 1056;
inline constexpr uint32_t MACHINE_Z80_CYCLES_PER_LINE = 528;
inline constexpr uint32_t MACHINE_SAMPLE_UNITS = 1000;  // one audio sample in sample_phase's units
inline constexpr uint32_t MACHINE_LINE_SAMPLE_UNITS = 3168;  // one scanline's audio samples
inline constexpr uint32_t MACHINE_LINES_PER_FRAME = 256;
inline constexpr uint32_t MACHINE_CYCLES_PER_FRAME =
    MACHINE_CYCLES_PER_LINE * MACHINE_LINES_PER_FRAME;  // a whole frame's 68000 cycles
inline constexpr uint32_t MACHINE_MAX_AUDIO_FRAMES = 1024;
inline constexpr double MACHINE_FRAME_RATE = double(MACHINE_M68K_CLOCK) / MACHINE_CYCLES_PER_FRAME;
inline constexpr double MACHINE_AUDIO_RATE =
    double(MACHINE_M68K_CLOCK) * MACHINE_LINE_SAMPLE_UNITS /
    (double(MACHINE_CYCLES_PER_LINE) * MACHINE_SAMPLE_UNITS);
static_assert(MACHINE_AUDIO_RATE == 48000.0, "the audio rate is a whole number of hertz");

// The vertical interrupts: level 6 as scanline 24 begins, level 5 as scanline 248 begins while
// bit 4 of the sprite chip's register byte 5 enables it. They are the only interrupts the board
// raises.
inline constexpr uint8_t MACHINE_LEVEL6 = 6;
inline constexpr uint8_t MACHINE_LEVEL5 = 5;
inline constexpr uint16_t MACHINE_LEVEL6_LINE = 24;
inline constexpr uint16_t MACHINE_LEVEL5_LINE = 248;
inline constexpr uint8_t MACHINE_LEVEL5_ENABLE = 0x10;

// Requests the 68000 interrupt of level `bit`, newly set in irq_bits: the one taken is the highest
// of the new one and the higher levels already pending.
void machine_request_interrupt(machine* m, uint8_t bit);

// Bit 4 of z80_control: the first sound chip's timer edges raise the Z80's NMI while it is set;
// clearing it lowers the NMI line.
inline constexpr uint8_t MACHINE_Z80_NMI_ENABLE = 0x10;

// Status of machine_run_frame.
enum : int32_t {
  MACHINE_FRAME_OK = 0,
  MACHINE_FRAME_M68K_MISS = 1,  // the 68000 program reached an address without translated code
  MACHINE_FRAME_Z80_MISS = 2,   // the Z80 program did
};

// One scanline in the steps machine_run_frame takes, for callers that run one share of a frame
// alone.
// The vertical interrupts due as scanline m->line begins, then the line counted in line_count.
void machine_begin_line(machine* m);
// The 68000's share of the line begun: runs it until its cycles reach line_count x
// cycles_per_line. Returns MACHINE_FRAME_OK or MACHINE_FRAME_M68K_MISS.
int32_t machine_line_m68k(machine* m, uint64_t cycles_per_line);
// The line's 3 or 4 audio samples (carrying sample_phase), each with the first chip's timer tick
// and its NMI edge, the Z80's slice while status is MACHINE_FRAME_OK (sample k of n ends at
// (line_count - 1) x 528 + 528 x k / n T-states) and, while *taken is below
// MACHINE_MAX_AUDIO_FRAMES, both chips' output added into right[*taken] and left[*taken].
// Returns status, or MACHINE_FRAME_Z80_MISS when a slice failed.
int32_t machine_line_sound(machine* m, int32_t status, int32_t* right, int32_t* left,
                           uint32_t* taken);
// Moves to the next scanline; true when the frame ends there (end_line).
bool machine_end_line(machine* m);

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
