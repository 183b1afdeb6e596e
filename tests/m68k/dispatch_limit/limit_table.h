// The stand-in table of the dispatch limit's tests (see limit_table.cpp).
#pragma once

#include <cstdint>

#include "m68k/dispatch.h"

inline constexpr uint32_t LIMIT_TABLE_FIRST_PC = 0x400;
