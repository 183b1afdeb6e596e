// The stand-in table of the dispatch limit's tests: M68K_DISPATCH_LIMIT rows at 0x400, 0x402, ...
// (a program of nothing but 2-byte instructions, the densest there is), every row's member one
// instruction of 4 cycles that goes on to the next address. Each test program says how many of
// the rows count (m68k_dispatch_count).
#include "tests/m68k/dispatch_limit/limit_table.h"

#include "m68k/m68k.h"

namespace {

uint32_t next(m68k_context* c) {
  c->cycles += 4;
  return c->pc + 2;
}

// The rows, counted by __COUNTER__ from here: ROWS_n writes 2^n of them.
constexpr uint32_t COUNTER_BASE = __COUNTER__ + 1;

}  // namespace

#define ROW() {LIMIT_TABLE_FIRST_PC + 2u * (__COUNTER__ - COUNTER_BASE), next},
#define ROWS_0(r) r()
#define ROWS_1(r) ROWS_0(r) ROWS_0(r)
#define ROWS_2(r) ROWS_1(r) ROWS_1(r)
#define ROWS_3(r) ROWS_2(r) ROWS_2(r)
#define ROWS_4(r) ROWS_3(r) ROWS_3(r)
#define ROWS_5(r) ROWS_4(r) ROWS_4(r)
#define ROWS_6(r) ROWS_5(r) ROWS_5(r)
#define ROWS_7(r) ROWS_6(r) ROWS_6(r)
#define ROWS_8(r) ROWS_7(r) ROWS_7(r)
#define ROWS_9(r) ROWS_8(r) ROWS_8(r)
#define ROWS_10(r) ROWS_9(r) ROWS_9(r)
#define ROWS_11(r) ROWS_10(r) ROWS_10(r)
#define ROWS_12(r) ROWS_11(r) ROWS_11(r)
#define ROWS_13(r) ROWS_12(r) ROWS_12(r)
#define ROWS_14(r) ROWS_13(r) ROWS_13(r)
#define ROWS_15(r) ROWS_14(r) ROWS_14(r)
#define ROWS_16(r) ROWS_15(r) ROWS_15(r)
#define ROWS_17(r) ROWS_16(r) ROWS_16(r)

const m68k_dispatch_entry m68k_dispatch_table[] = {ROWS_17(ROW)};
static_assert(sizeof m68k_dispatch_table / sizeof m68k_dispatch_table[0] == M68K_DISPATCH_LIMIT,
              "ROWS_17 writes M68K_DISPATCH_LIMIT rows");
