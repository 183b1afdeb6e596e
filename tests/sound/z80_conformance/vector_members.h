// Members emitted at build time for a fixed subset of the vectors (see emit_vectors.cpp).
#pragma once

#include <cstddef>

#include "sound/z80.h"

struct z80_vector_member {
  const char* file;  // the opcode file, e.g. "dd cb __ 46"
  int index;         // the vector's position in that file
  z80_member member;
};

extern const z80_vector_member z80_vector_members[];
extern const std::size_t z80_vector_member_count;
