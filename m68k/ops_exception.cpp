// Interrupt and exception entry, RTE, RTR and STOP.
#include "m68k/m68k.h"

namespace {

// Enters supervisor mode with the given new sr and pushes the short frame (pc, then the old sr).
void enter_supervisor(m68k_context* ctx, uint32_t new_sr) {
  const uint32_t old = ctx->sr;
  m68k_set_sr(ctx, new_sr);  // S is set in new_sr: exchanges the stacks when it was clear
  m68k_push32(ctx, ctx->pc);
  m68k_push16(ctx, old);
}

// Returns from a frame: the status word, then the program counter.
uint32_t pop_frame(m68k_context* ctx) {
  const uint32_t w = m68k_pop16(ctx);
  ctx->pc = m68k_pop32(ctx);
  return w;
}

}  // namespace

void m68k_take_interrupt(m68k_context* ctx) {
  // Only levels 1-7 exist; a damaged level must not reach the mask or the acknowledge's shift.
  uint32_t level = ctx->irq_level & 7u;
  if (level == 0) level = 1;
  enter_supervisor(ctx, (level << 8) | (ctx->sr & M68K_SR_CCR) | M68K_SR_S);
  ctx->irq_pending = 0;
  ctx->cycles += 44;
  const uint32_t vector = m68k_irq_ack(ctx);
  ctx->pc = m68k_read32((vector & 0xFF) * 4);
  ctx->stopped = 0;
  ctx->exceptions++;
}

void m68k_exception(m68k_context* ctx, uint32_t vector) {
  enter_supervisor(ctx, (ctx->sr & (M68K_SR_MASK | M68K_SR_CCR)) | M68K_SR_S);
  ctx->pc = m68k_read32(vector * 4);
  ctx->stopped = 0;
  ctx->exceptions++;
  ctx->cycles += 34;
}

void m68k_trap(m68k_context* ctx, uint32_t n) { m68k_exception(ctx, 32 + (n & 15)); }

void m68k_rte(m68k_context* ctx) { m68k_set_sr(ctx, pop_frame(ctx)); }

void m68k_rtr(m68k_context* ctx) { m68k_set_ccr(ctx, pop_frame(ctx)); }

void m68k_stop(m68k_context* ctx, uint32_t imm) {
  m68k_set_sr(ctx, imm);
  ctx->stopped = 1;
}
