// The emitted members of the compiled subset of the test vectors (generated at build time).
#pragma once

#include <cstdint>

struct m68k_context;

struct compiled_member {
  const char* family;  // null ends the list
  uint32_t index;      // position of the vector in its family file
  uint32_t pc;         // the instruction's address
  uint32_t length;     // its length in bytes
  uint32_t (*function)(m68k_context*);
};

extern const compiled_member compiled_members[];
