// One input of the state-check fuzz target, shared with the regression test that replays the
// inputs the fuzzer once found. An input is either a blob of its own or, when it starts with 'P',
// a list of patches to a real state (so that crafted values reach the range checks with the
// layout intact). Either way it is made to pass the header and checksum checks, checked against
// the live machine (which must not change), and when it is accepted, loaded into a scratch copy
// that then runs a frame and draws a picture.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "board/machine.h"
#include "board/machine_video.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "board/state.h"
#include "tests/board/state/testset/blob.h"
#include "video/video.h"

struct state_fuzz_machines {
  machine* live;      // the loaded set, never to be changed by a check
  machine* pristine;  // a copy of it, to tell
  machine* scratch;   // accepted states run here
  state_bytes seed;   // a real state of the live machine, the base of patch inputs
};

// Blob ranges of the fields that are not bulk memory: the processors, the video registers and
// derived layout, the EEPROM protocol, the sound latches, both chips' registers and channel
// state, and the counters. Patches aimed at these are where crafted values matter.
struct state_fuzz_range {
  std::size_t begin, end;
};
inline constexpr state_fuzz_range state_fuzz_scalars[] = {
    {20, 190},                               // M68K, Z80 (with their framing)
    {143614 + 139264, 143614 + 139616},      // Tessel registers, layout, Sprigg registers
    {143614 + 143712, 143614 + 143936},      // Priorel, Blendel, coprocessor registers
    {295742, 295918},                        // EEP
    {295926 + 9120, 295926 + 9127},          // latches, volume, sound control
    {305061, 305061 + 584},                  // first chip: registers, start shadow
    {305061 + 16968, 305061 + 17155},        // first chip: channels, port, gains, timer
    {305061 + 17155, 305061 + 17155 + 584},  // second chip
    {305061 + 17155 + 16968, 305061 + 2 * 17155},
    {339371, 339411},  // MISC
};

// Patch records of 8 bytes: a 24-bit position, a control byte (bits 0-1: width - 1; bit 7: the
// position counts within the ranges above), then the value, little-endian.
inline state_bytes state_fuzz_patched(const state_bytes& seed, const std::uint8_t* data,
                                      std::size_t size) {
  state_bytes blob = seed;
  std::size_t scalar_total = 0;
  for (const auto& r : state_fuzz_scalars) scalar_total += r.end - r.begin;
  for (std::size_t at = 1; at + 8 <= size; at += 8) {
    const std::uint8_t* p = data + at;
    std::size_t pos = p[0] | p[1] << 8 | static_cast<std::size_t>(p[2]) << 16;
    const int width = (p[3] & 3) + 1;
    if (p[3] & 0x80) {
      pos %= scalar_total;
      for (const auto& r : state_fuzz_scalars) {
        if (pos < r.end - r.begin) {
          pos += r.begin;
          break;
        }
        pos -= r.end - r.begin;
      }
    } else {
      pos %= blob.size() - 4;
    }
    for (int k = 0; k < width && pos + k < blob.size() - 4; ++k) blob[pos + k] = p[4 + k];
  }
  return blob;
}

// Outcome of one input.
enum state_fuzz_outcome { STATE_FUZZ_LIVE_CHANGED, STATE_FUZZ_REFUSED, STATE_FUZZ_RAN };

inline state_fuzz_outcome state_fuzz_one(const state_fuzz_machines& f, const std::uint8_t* data,
                                         std::size_t size) {
  state_bytes blob = size > 0 && data[0] == 'P' && f.seed.size() == STATE_BLOB_SIZE
                         ? state_fuzz_patched(f.seed, data, size)
                         : state_bytes(data, data + size);
  blob_make_plausible(blob.data(), blob.size(), romset_fingerprint(f.live));
  char err[128];
  const int ok = state_check(f.live, blob.data(), blob.size(), err, sizeof err);
  if (std::memcmp(f.live, f.pristine, sizeof(machine)) != 0) return STATE_FUZZ_LIVE_CHANGED;
  if (!ok) return STATE_FUZZ_REFUSED;
  std::memcpy(f.scratch, f.live, sizeof(machine));
  if (!state_load(f.scratch, blob.data(), blob.size(), err, sizeof err))
    std::abort();  // the check passed
  static std::int16_t audio[2 * MACHINE_MAX_AUDIO_FRAMES];
  static std::uint32_t picture[VIDEO_WIDTH * VIDEO_HEIGHT];
  machine_run_frame(f.scratch, 0, audio, nullptr);
  video_render(f.scratch, picture);
  machine_make_current(f.live);
  return STATE_FUZZ_RAN;
}
