// The board test set on a machine of the benchmarks' own, with the translated 68000 program's
// index built. A benchmark program that cannot have it stops at once.
#pragma once

#include <cstdlib>

#include "board/machine.h"
#include "board/romset.h"
#include "board/scheduler.h"
#include "m68k/dispatch.h"

// A new machine with the set loaded and run `frames` frames (past its reset code and self-test).
inline machine* bench_test_set(int frames) {
  machine* m = static_cast<machine*>(std::calloc(1, sizeof(machine)));
  if (!m || !romset_load(m, GORLUND_ROMSET_ARCHIVE) || !m68k_dispatch_build(nullptr, 0))
    std::abort();
  for (int i = 0; i < frames; i++) machine_run_frame(m, 0, nullptr, nullptr);
  return m;
}

// The one machine the program's benchmarks share, made by the first call (its `frames` counts).
inline machine* bench_loaded_machine(int frames) {
  static machine* const m = bench_test_set(frames);
  return m;
}
