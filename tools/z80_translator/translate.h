// The translation of a Z80 program: flow analysis from the entry points and jump tables,
// linear decoding of the gaps, and the emitted C++ members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/z80_translator/plan.h"

// Nothing at or above is translated: the program is what the dispatch table covers.
inline constexpr std::uint32_t Z80_CODE_LIMIT = Z80_DISPATCH_SIZE;

// The checked-in hints of one ROM set.
struct z80_hints {
  struct table {
    std::uint16_t address;  // little-endian words, each the target of a JP (HL)
    std::uint16_t count;
  };
  struct range {
    std::uint16_t first, last;  // inclusive
  };
  std::vector<table> tables;
  std::vector<std::uint16_t> entries;  // further known entry points
  std::vector<std::uint16_t> misses;   // refused instructions the flow may reach on purpose
  std::vector<range> data;             // bytes that are never decoded linearly
};

// Parses hints text in the translators' syntax (tools/shell.h):
//   table ADDRESS COUNT   entry ADDRESS   miss ADDRESS   data FIRST LAST
// Returns 1, or 0 with the reason in msg.
int z80_hints_parse(const std::string& text, z80_hints* hints, char* msg, std::size_t msg_size);

// How a member was found: the flow from the entry points, a table (hinted, or a JP (HL) target
// proven by an LD HL,nn before it), the linear decoding of the gaps, or the flow from code found
// in the gaps.
enum class z80_origin : std::uint8_t { flow, table, gap, gap_flow };

struct z80_member_plan {
  z80_plan plan;
  z80_origin origin;
};

struct z80_refusal {
  std::uint16_t address;
  bool deliberate;  // named by a miss hint
  std::string why;
};

struct z80_translation {
  std::vector<z80_member_plan> members;  // sorted by address
  std::vector<z80_refusal> refused;      // refused instructions reached by the flow
  std::uint32_t tracked_targets = 0;     // JP (HL) targets from a tracked LD HL,nn
  std::uint32_t targets_outside = 0;     // flow targets at or above Z80_CODE_LIMIT (left as misses)
  std::uint32_t targets_missing = 0;     // jumps, calls and branches to no member below it
  std::uint32_t overlapping = 0;         // members starting inside another member
};

// Translates the program whose first Z80_CODE_LIMIT bytes are `rom` (shorter images read as
// 0xFF). tracking:
// follow the constant of LD HL,nn to the JP (HL) it reaches.
void z80_translate(const std::uint8_t* rom, std::size_t size, const z80_hints& hints, bool tracking,
                   z80_translation* out);

// The statistics, one category a line.
std::string z80_statistics(const z80_translation& t);

// The C++ text of one member named `name`.
std::string z80_emit_member(const z80_plan& plan, const std::string& name);

// The emitted program: `chunks` files of members (by address range) and the entry table, in
// that order. Deterministic for a given translation.
inline constexpr int Z80_EMIT_CHUNKS = GORLUND_Z80_UNITS;  // as the build lists them
std::vector<std::string> z80_emit_program(const z80_translation& t);
