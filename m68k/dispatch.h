// The translated 68000 program's dispatch: the table of members by address, its hash index,
// and the run loop that executes the program one member at a time.
#pragma once

#include <cstddef>
#include <cstdint>

struct m68k_context;

// A translated instruction: performs its instruction on the context, adds its cycles and
// returns the 68000 address of the next instruction (unmasked, unchecked).
using m68k_member = uint32_t (*)(m68k_context*);

// One row of the dispatch table: the instruction's address (even, below 0x1000000) in bits 0-31
// of pc, and its member. M68K_ENTRY_WAIT in pc marks a member that branches to itself and does
// nothing else but add its cycles (a wait loop).
struct m68k_dispatch_entry {
  uint64_t pc;
  m68k_member function;
};

inline constexpr uint64_t M68K_ENTRY_WAIT = uint64_t(1) << 32;

// The translated program's table, in ascending order of address, and its number of rows.
// Both are defined by the generated program (or by a test that stands in for it); a defining
// unit includes this header so that the definitions have external linkage.
extern const m68k_dispatch_entry m68k_dispatch_table[];
extern const uint32_t m68k_dispatch_count;

// The dispatch table holds fewer rows than this: the translator refuses a program of more members,
// and the index (twice as many slots, so that searches stay short and one slot always stays
// empty) refuses a table of more rows.
inline constexpr uint32_t M68K_DISPATCH_LIMIT = uint32_t(1) << 17;

// Result of m68k_dispatch when no member exists for the address.
inline constexpr uint32_t M68K_NO_MEMBER = 0xFFFFFFFFu;

// Slot of the index where the search for pc starts (below 2 x M68K_DISPATCH_LIMIT).
uint32_t m68k_pc_hash(uint32_t pc);

// Fills the index from the table; does nothing after the first call that succeeded. Returns 1, or
// 0 with the reason in err when the table has M68K_DISPATCH_LIMIT rows or more (the index is then
// left empty: no address has a member).
int m68k_dispatch_build(char* err, size_t err_size);

// Calls the member for pc and returns the next PC it returns, or m68k_no_member (context
// untouched) when pc has no member. The index must have been built.
uint32_t m68k_dispatch(m68k_context* context, uint32_t pc);

// 1 when a member exists for pc, else 0; builds the index first when needed (an index the table
// does not fit finds nothing).
int m68k_has_code(uint32_t pc);

// Number of rows of the dispatch table.
uint32_t m68k_code_count();

// Runs members until context->cycles reaches target (absolute); takes pending interrupts
// between members. A wait loop's executions up to the target are taken in one step, leaving
// everything (cycles, instructions, the PC ring) as that many calls would. Returns 0, or -1
// when the program reached an address without a member (pc is left at that address and a
// report goes to the standard error stream).
int m68k_run(m68k_context* context, uint64_t target);

// The run loop's ring of the most recent PCs.
inline constexpr uint32_t M68K_PC_RING_SLOTS = 64;

// A copy of the ring and its write counter (the next PC goes to slot *position modulo
// M68K_PC_RING_SLOTS).
void m68k_pc_ring_read(uint32_t ring[M68K_PC_RING_SLOTS], uint32_t* position);

// The address of the last miss, and the number of misses since the program started.
uint32_t m68k_missing_pc();
uint64_t m68k_miss_count();
