// The 68000 runtime's operations as translated instructions write them: one cycle addition and
// one operation with constant operands, on registers and on RAM (a flat memory stands in for the
// board's map). These are the out-of-line operations, reaching memory through the bus functions;
// the translated units fold the same bodies and use the direct windows (bench_m68k_busy).
// Reports the time per operation.
#include <benchmark/benchmark.h>

#include "m68k/m68k.h"
#include "tests/m68k/flatbus/flat_bus.h"
#include "tests/m68k/flatbus/operands.h"

namespace {

// The base the address registers point into: fresh_context puts An at RAM + 0x1000 × (n + 1), so
// A0 = 0x201000 and A7 = 0x208000.
constexpr uint32_t RAM = 0x200000;

// Every benchmark starts from flatbus_reset and this context: supervisor state with the interrupt
// mask at 7 (SR 0x2700) and data registers of repeated bytes, Dn = 0x01010101 × (n + 1), so D2 =
// 0x03030303.
m68k_context fresh_context() {
  flatbus_reset();
  m68k_context ctx{};
  ctx.sr = 0x2700;
  for (int i = 0; i < 8; i++) ctx.regs[i] = 0x01010101u * uint32_t(i + 1);
  for (int i = 0; i < 8; i++) ctx.regs[8 + i] = RAM + 0x1000 * uint32_t(i + 1);
  return ctx;
}

// The counter is multiplied by the iterations, divided by the time and inverted, giving seconds
// per operation: 12 operations a pass over 1,000,000 passes in 0.6 s comes to 50 ns each.
void report(benchmark::State& state, int ops_per_iteration) {
  state.counters["per_op"] =
      benchmark::Counter(ops_per_iteration, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

// Each operation follows its cycle addition, as a translated instruction writes it; the timed
// figure covers both and is divided over the 12 operations.
void BM_RegisterMix(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  m68k_context* c = &ctx;
  for (auto _ : state) {
    c->cycles += 4;
    m68k_move(c, Dn(0), Dn(1), 4);
    c->cycles += 4;
    m68k_add(c, Dn(2), Dn(3), 2, 0);
    c->cycles += 4;
    m68k_moveq(c, 0x12, 4);
    c->cycles += 8;
    m68k_cmpi(c, 0xFFFFFF89, Dn(0), 1);
    c->cycles += 4;
    m68k_tst(c, Dn(5), 2);
    c->cycles += 8;
    m68k_andi(c, 0xFF, Dn(6), 2);
    c->cycles += 8;
    m68k_shift(c, M68K_LSL, 2, Dn(7), 2);
    c->cycles += 10;
    m68k_bitop(c, M68K_BTST, 3, Dn(2));
    c->cycles += 4;
    m68k_addq(c, 1, Dn(4), 2);
    c->cycles += 8;
    m68k_subi(c, 1, Dn(0), 2);
    c->cycles += 4;
    m68k_swap(c, 3);
    c->cycles += 4;
    m68k_ext(c, 1, 2);
    // Keeps the context's stores from being dropped as unused.
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 12);
}
BENCHMARK(BM_RegisterMix);

void BM_MemoryMix(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  m68k_context* c = &ctx;
  for (auto _ : state) {
    // A0, A1 and A7 are set again each pass because the post-increment, pre-decrement and CLR
    // (A1)+ forms move them; without this A7 would fall 4 bytes a pass and A0 and A1 would climb 2
    // a pass.
    c->regs[8] = RAM + 0x100;
    c->regs[9] = RAM + 0x200;
    c->regs[15] = RAM + 0x8000;
    c->cycles += 8;
    m68k_move(c, PostInc(0), Dn(1), 2);
    c->cycles += 12;
    m68k_move(c, Dn(1), PreDec(7), 4);
    c->cycles += 12;
    m68k_move(c, Disp(1, 4), Dn(2), 2);
    c->cycles += 20;
    m68k_move(c, Imm(0x08), Abs(RAM + 0x300), 1);
    c->cycles += 16;
    m68k_add(c, Dn(3), Ind(1), 2, 0);
    c->cycles += 14;
    m68k_movea(c, Index(1, 0, false, 0), 2, 4);
    c->cycles += 12;
    m68k_cmpi(c, 3, Disp(1, 2), 1);
    c->cycles += 12;
    m68k_tst(c, Abs(RAM + 0x400), 2);
    c->cycles += 12;
    m68k_clr(c, PostInc(1), 2);
    c->cycles += 16;
    m68k_bitop(c, M68K_BSET, 3, Disp(1, 1));
    c->cycles += 16;
    m68k_ori(c, 0x80, Abs(RAM + 0x500), 1);
    c->cycles += 12;
    m68k_subq(c, 1, Disp(1, 6), 2);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 12);
}
BENCHMARK(BM_MemoryMix);

void BM_MoveRegToReg(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  for (auto _ : state) {
    ctx.cycles += 4;
    m68k_move(&ctx, Dn(0), Dn(1), 4);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 1);
}
BENCHMARK(BM_MoveRegToReg);

void BM_MoveRamToReg(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  for (auto _ : state) {
    ctx.cycles += 12;
    m68k_move(&ctx, Disp(0, 8), Dn(1), 2);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 1);
}
BENCHMARK(BM_MoveRamToReg);

void BM_MulDiv(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  for (auto _ : state) {
    // No cycle additions here, so the figure is the four operations alone; D0 is set first so
    // every pass starts from the same value.
    ctx.regs[0] = 0x00123456;
    m68k_mulu(&ctx, Imm(0x60), 1);
    m68k_muls(&ctx, Dn(2), 3);
    m68k_divu(&ctx, Imm(0x1234), 0);
    m68k_divs(&ctx, Imm(0xFFF0), 4);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 4);
}
BENCHMARK(BM_MulDiv);

void BM_MovemSaveRestore15(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  for (auto _ : state) {
    // Mask 0x7FFF moves 15 longs each way, so A7 drops 60 bytes and climbs back 60, and the stack
    // stays in place across passes.
    ctx.cycles += 128;
    m68k_movem_store(&ctx, 0x7FFF, PreDec(7), 4);
    ctx.cycles += 132;
    m68k_movem_load(&ctx, 0x7FFF, PostInc(7), 4);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 2);
}
BENCHMARK(BM_MovemSaveRestore15);

void BM_CallAndReturn(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  for (auto _ : state) {
    ctx.cycles += 18;
    // Push and pop leave A7 where it was; the four counted operations are the push, the pop, the
    // condition test and the DBcc.
    m68k_push32(&ctx, 0x001B88);
    ctx.cycles += 16;
    benchmark::DoNotOptimize(m68k_pop32(&ctx));
    ctx.cycles += 10;
    benchmark::DoNotOptimize(m68k_test_cond(&ctx, 6));
    benchmark::DoNotOptimize(m68k_dbcc(&ctx, 0, 1));
  }
  report(state, 4);
}
BENCHMARK(BM_CallAndReturn);

void BM_InterruptAndRte(benchmark::State& state) {
  m68k_context ctx = fresh_context();
  // Vector 30 is the level 6 autovector (24 + 6), so the interrupt taken below fetches its handler
  // address from this long.
  flatbus_poke32(30 * 4, 0x1A8E);
  for (auto _ : state) {
    // The request is raised again each pass before it is taken, and RTE pops what the interrupt
    // pushed, returning A7 and SR so that passes repeat.
    ctx.irq_level = 6;
    ctx.irq_pending = 1;
    m68k_take_interrupt(&ctx);
    m68k_rte(&ctx);
    benchmark::DoNotOptimize(ctx);
  }
  report(state, 2);
}
BENCHMARK(BM_InterruptAndRte);

}  // namespace

BENCHMARK_MAIN();
