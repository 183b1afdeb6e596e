// The stand-in program of the dispatch tests.
//
// 0x000400-0x000404 a straight run of three members (4 cycles each; 0x000400 counts its calls)
// that falls through to 0x000406, which has no member; LOOP_PC a loop of 10 cycles on itself,
// and WAIT_PC the same loop marked as a wait loop; 0x000600 returns 0xFFFFFFFF (16 cycles);
// 0x002000, 0x187550 and 0x41AB64 share one start slot of the index. The level 7 autovector
// points at 0x000800, which has no member.
#pragma once

#include <cstdint>

inline constexpr uint32_t colliding_pcs[] = {0x002000, 0x187550, 0x41AB64};
inline constexpr uint32_t COLLIDING_ABSENT_PC = 0x2248C0;  // same slot, no member

inline constexpr uint32_t LOOP_PC = 0x000500;
inline constexpr uint32_t WAIT_PC = 0x000510;

extern int calls_of_0x400;
