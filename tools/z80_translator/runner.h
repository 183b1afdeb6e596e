// Executes a plan through the same inline helpers that the emitted member calls. For tests:
// the system itself never interprets.
#pragma once

#include "sound/z80_ops.h"
#include "tools/z80_translator/plan.h"

inline std::uint32_t xlat_z80_run_plan(z80_context* z, const xlat_z80_plan& p) {
  switch (p.shape) {
#define Z80_SHAPE_CASE(name) \
  case xlat_z80_shape::name: return z80_i_##name(z, p.next(), p.x, p.y, p.n);
    XLAT_Z80_SHAPES(Z80_SHAPE_CASE)
#undef Z80_SHAPE_CASE
  }
  return Z80_NO_CODE;
}
