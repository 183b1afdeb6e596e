// Finding the instruction starts of a 68000 program: vectors, recursive descent, jump-table
// idioms, jump targets from constant addresses tracked through address registers and a linear
// sweep of the gaps, repeated until nothing new is found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/m68k_translator/plan.h"

// Checked-in knowledge about one ROM set that the analysis cannot find by itself.
struct xlat_hints {
  std::vector<uint32_t> starts;  // further instruction starts
  std::vector<uint32_t> misses;  // addresses the program reaches on purpose without code
};

// Parses a hints file in the translators' syntax (tools/shell.h): "entry ADDRESS" or
// "miss ADDRESS". Returns 1, or 0 with a message naming the line.
int xlat_parse_hints(const char* text, xlat_hints* hints, char* msg, size_t msg_size);

struct xlat_stats {
  uint32_t members = 0;
  uint32_t by_stat[static_cast<int>(xlat_stat::count)] = {};  // members by their row's category
  uint32_t overlapping = 0;            // members that begin inside an earlier decoded instruction
  uint32_t fall_through_missing = 0;   // straight-line members whose next address has no member
  uint32_t jump_target_missing = 0;    // jumps and calls to a constant target without a member
  uint32_t branch_target_missing = 0;  // conditional branches and DBcc with such a target
  uint32_t odd_targets = 0;            // constant targets at odd addresses
  uint32_t jump_tables = 0;            // indirect jumps whose table was recognised
  uint32_t table_entries = 0;          // starts found in those tables
  uint32_t complete_tables = 0;        // tables shown to hold every entry their jump can take
  uint32_t tracked_targets = 0;        // JSR (An) and JMP (An) whose An held a tracked constant
  uint32_t swept_starts = 0;           // starts found by the linear sweep
  uint32_t units = 0;                  // 8 KB blocks holding code

  uint32_t count(xlat_stat s) const { return by_stat[static_cast<int>(s)]; }
};

struct xlat_program {
  std::vector<xlat_plan> members;  // ascending by address
  uint32_t region_end = 0;         // end of the program region that was analysed
  xlat_stats stats;
};

// Analyses the program image (big-endian bytes from address 0). strict: fail when the flow
// from the vectors reaches an address without code that the hints do not name as a miss (the
// message names what led there: a vector, a branch, a call's return, a table entry, a tracked
// constant and its load). tracking: follow JSR (An) and JMP (An) whose An holds a constant that
// LEA or MOVEA of an immediate put there earlier in the routine. A constant is kept across a
// call when the callee gives the register back, and only in registers that the handlers of the
// board's interrupts give back. A routine's summary ends a path where no instruction can be (the
// program stops there), and knows no routine that goes on once its return address is dropped.
// A call or jump through a recognised jump table goes to the table's entries only when they are
// shown to be all it can take: the index that selects the entry is set by MOVEQ, compared by
// CMPI #N and past BHI or BCC, or masked by ANDI, then only scaled (ADD Dn,Dn, LSL or ASL #k)
// so that each value it can hold selects an entry, on code that nothing enters between the bound
// and the jump, and the interrupt handlers give back the registers that carry it; otherwise what
// it does is not known. That rests on one presumption: nothing writes a stack slot a routine
// saved a register in but through A7 (no store through a pointer that a caller derived from A7
// before the call, none to an absolute address of the stack). Returns 1, or 0 with the reason
// in msg.
int xlat_analyse(const uint8_t* image, uint32_t size, const xlat_hints& hints, bool strict,
                 bool tracking, xlat_program* out, char* msg, size_t msg_size);

// The statistics as text, one figure a line.
std::string xlat_format_stats(const xlat_program& program);
