// Members for hand-made Z80 programs: each performs its instruction at the current pc.
#pragma once

#include <cstdint>

#include "sound/z80_ops.h"

inline std::uint32_t z80_test_nop(z80_context* z) { return z80_i_nop(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_ei(z80_context* z) { return z80_i_ei(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_di(z80_context* z) { return z80_i_di(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_halt(z80_context* z) { return z80_i_halt(z, z->pc + 1u, 0, 0, 0); }
inline std::uint32_t z80_test_ldir(z80_context* z) { return z80_i_ldir(z, z->pc + 2u, 0, 0, 0); }
inline std::uint32_t z80_test_retn(z80_context* z) { return z80_i_retn(z, z->pc + 2u, 0, 0, 0); }
