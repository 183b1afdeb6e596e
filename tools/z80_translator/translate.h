// The translation of a Z80 program: flow analysis from the entry points and jump tables,
// linear decoding of the gaps, and the emitted C++ members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sound/z80.h"
#include "tools/z80_translator/plan.h"

// Nothing at or above is translated: the program is what the dispatch table covers.
inline constexpr std::uint32_t XLAT_Z80_CODE_LIMIT = Z80_DISPATCH_SIZE;

// The checked-in hints of one ROM set.
struct xlat_z80_hints {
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
int xlat_z80_parse_hints(const std::string& text, xlat_z80_hints* hints, char* msg,
                         std::size_t msg_size);

// How a member was found: the flow from the entry points, a table (hinted, or a JP (HL) target
// proven by an LD HL,nn before it), the linear decoding of the gaps, or the flow from code found
// in the gaps.
enum class xlat_z80_origin : std::uint8_t { flow, table, gap, gap_flow };

struct xlat_z80_member_plan {
  xlat_z80_plan plan;
  xlat_z80_origin origin;
};

struct xlat_z80_refusal {
  std::uint16_t address;
  bool deliberate;  // named by a miss hint
  std::string why;
  std::string from;  // how the flow came there: "by JP 0040 at 0000", "after CALL 0200 at 0100"
};

struct xlat_z80_translation {
  std::vector<xlat_z80_member_plan> members;  // sorted by address
  std::vector<xlat_z80_refusal> refused;      // refused instructions reached by the flow
  std::uint32_t tracked_targets = 0;          // JP (HL) targets from a tracked LD HL,nn
  std::uint32_t targets_outside = 0;  // flow targets at or above the code limit (left as misses)
  std::uint32_t targets_missing = 0;  // jumps, calls and branches to no member below it
  std::uint32_t overlapping = 0;      // members starting inside another member
};

// Translates the program whose first XLAT_Z80_CODE_LIMIT bytes are `rom` (shorter images read as
// 0xFF). With `tracking`, the constant of each LD HL,nn is followed to the JP (HL) it reaches;
// in the proven flow only where no interrupt that may come on the way changes HL: the handlers
// at 0x0038 and 0x0066 give HL back (routines.h says how that is found), or the maskable
// interrupt cannot come there (IFF1 clear all the way) and the NMI handler gives it back.
void xlat_z80_translate(const std::uint8_t* rom, std::size_t size, const xlat_z80_hints& hints,
                        bool tracking, xlat_z80_translation* out);

// The statistics, one category a line.
std::string xlat_z80_format_stats(const xlat_z80_translation& t);

// The C++ text of one member named `name`.
std::string xlat_z80_emit_member(const xlat_z80_plan& plan, const std::string& name);

// The emitted program: `chunks` files of members (by address range) and the entry table, in
// that order. Deterministic for a given translation.
inline constexpr int XLAT_Z80_UNIT_COUNT = GORLUND_Z80_UNITS;  // as the build lists them
std::vector<std::string> xlat_z80_emit_program(const xlat_z80_translation& t);
