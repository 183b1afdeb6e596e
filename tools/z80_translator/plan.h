// The translator's plan of one Z80 instruction: which member shape performs it, with which
// constants, and where control can go next.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/z80_ops.h"

enum class xlat_z80_shape : std::uint8_t {
#define Z80_SHAPE_ENUM(name) name,
  Z80_SHAPES(Z80_SHAPE_ENUM)
#undef Z80_SHAPE_ENUM
};

const char* xlat_z80_shape_name(xlat_z80_shape shape);

// How control leaves the instruction, for the flow analysis.
enum class xlat_z80_flow : std::uint8_t {
  next,         // straight on
  jump,         // to target only (JP, JR)
  branch,       // to target or straight on (JP cc, JR cc, DJNZ)
  call,         // to target, and back to straight on (CALL, CALL cc, RST)
  ret,          // nowhere known (RET, RETN, RETI)
  ret_or_next,  // RET cc
  computed,     // JP (HL)
};

struct xlat_z80_plan {
  std::uint16_t address = 0;
  std::uint8_t length = 0;
  std::uint8_t bytes[4] = {};
  xlat_z80_shape shape = xlat_z80_shape::nop;
  int x = 0, y = 0, n = 0;  // the member's constants, as z80_ops.h documents per shape
  xlat_z80_flow flow = xlat_z80_flow::next;
  std::uint16_t target = 0;  // for jump, branch and call
  std::uint32_t next() const { return (address + length) & 0xFFFFu; }
};

// Decodes the instruction at `address` from `bytes` (at least 4 readable). Returns 1 with the
// plan, or 0 with the reason in `why` when the instruction is one the sound program never uses.
int xlat_z80_decode(const std::uint8_t* bytes, std::uint16_t address, xlat_z80_plan* plan,
                    char* why, std::size_t why_size);

// The instruction in assembler notation, for the comments of the emitted program.
void xlat_z80_disassemble(const xlat_z80_plan& plan, char* text, std::size_t text_size);
