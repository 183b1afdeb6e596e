// What the flow analysis asks of a routine or an interrupt handler, found by following every
// path from its entry through the program's bytes: the register pairs it gives back to the code
// it returns to, and whether it may set IFF1 (enable the maskable interrupt).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/z80_translator/translate.h"

// Register pairs as bits: BC, DE and HL, then their alternates BC', DE' and HL' (bit i is pair
// i; a pair's number in the encoding is its bit's place).
inline constexpr int XLAT_Z80_PAIRS = 6;
inline constexpr int XLAT_Z80_MAIN_PAIRS = 3;
inline constexpr int XLAT_Z80_HL = 2;
inline constexpr std::uint8_t XLAT_Z80_ALL_PAIRS = (1u << XLAT_Z80_PAIRS) - 1;

// The main pairs the instruction may write, as bits. The exchanges (EX DE,HL, EXX, EX (SP),HL),
// which move values instead, are not counted here.
std::uint8_t xlat_z80_pair_writes(const xlat_z80_plan& p);

// Decodes the instruction at `address` of the program `memory` (XLAT_Z80_CODE_LIMIT + 4 bytes
// readable). Returns 1 with the plan when it is an accepted instruction that ends below the code
// limit, else 0 with the reason in why.
int xlat_z80_decode_at(const std::uint8_t* memory, std::uint32_t address, xlat_z80_plan* plan,
                       std::string* why);

// What a call of a routine (or an interrupt taken to its handler) gives back. Known when every
// path from the entry was followed to its returns, each with SP back where the entry found it
// and the return address not written: a path that runs into bytes that do not decode ends there
// (the program stops), and one that never returns leaves nothing to give back. Unknown when a
// path jumps through HL, loads SP, returns from elsewhere, takes the return address off the
// stack and then jumps or calls, calls a routine that is unknown, recursive, nested too deep or
// writes into its caller's stack, or joins another with SP elsewhere. A value pushed stays in its stack slot until it is popped,
// exchanged by EX (SP),HL or pushed over: nothing else is presumed to write the stack above SP.
struct xlat_z80_effect {
  bool known = false;
  bool keeps_stack = false;                 // nothing written above the return address (into
                                            // the caller's stack)
  std::uint8_t holds[XLAT_Z80_PAIRS] = {};  // each pair at every return: the pairs whose value
                                            // at the entry it holds
  bool enables = false;  // a path reaches EI, RETN or RETI, or calls a routine that may
};

// Summaries found so far, by entry.
struct xlat_z80_summaries {
  const std::uint8_t* memory = nullptr;  // as for xlat_z80_decode_at
  std::unordered_map<std::uint32_t, xlat_z80_effect> effects;
  std::vector<std::uint32_t> busy;  // routines whose effects are being found
};

xlat_z80_effect xlat_z80_effect_of(xlat_z80_summaries* s, std::uint32_t entry);

// Whether the handler at `entry` gives HL back to the code it interrupts.
bool xlat_z80_gives_hl_back(xlat_z80_summaries* s, std::uint32_t entry);

// Whether running the routine at `entry` (the routines it calls included) may set IFF1: its
// effect is unknown (it may go anywhere), or it enables.
bool xlat_z80_may_enable(xlat_z80_summaries* s, std::uint32_t entry);
