// Status register, stack pointers, condition codes and DBcc.
#include "m68k/m68k.h"

namespace {

// Makes A7 the stack pointer of the mode that S of new_sr selects.
void switch_stack(m68k_context* ctx, uint32_t new_sr) {
  // Swaps only when S changes, so other_sp holds the stack pointer of the mode that is not in
  // effect.
  if ((new_sr ^ ctx->sr) & M68K_SR_S) {
    const uint32_t sp = ctx->regs[15];
    ctx->regs[15] = ctx->other_sp;
    ctx->other_sp = sp;
  }
}

}  // namespace

// Stacks are swapped before sr is stored, because switch_stack compares the new S against the
// current one.
void m68k_set_sr(m68k_context* ctx, uint32_t value) {
  const uint32_t sr = value & M68K_SR_VALID;
  switch_stack(ctx, sr);
  ctx->sr = uint16_t(sr);
}

void m68k_move_to_sr(m68k_context* ctx, m68k_operand source, int size) {
  m68k_set_sr(ctx, m68k_read_operand(ctx, source, size));
}

void m68k_move_from_sr(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_write_operand(ctx, destination, size, ctx->sr);
}

void m68k_move_from_ccr(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_write_operand(ctx, destination, size, ctx->sr & M68K_SR_CCR);
}

// The user stack pointer is A7 in user mode and other_sp in supervisor mode.
void m68k_set_usp(m68k_context* ctx, uint32_t value) {
  if (ctx->sr & M68K_SR_S)
    ctx->other_sp = value;
  else
    ctx->regs[15] = value;
}

uint32_t m68k_get_usp(const m68k_context* ctx) {
  return (ctx->sr & M68K_SR_S) ? ctx->other_sp : ctx->regs[15];
}

void m68k_set_ccr(m68k_context* ctx, uint32_t value) {
  ctx->sr = uint16_t((ctx->sr & 0xFF00) | (value & M68K_SR_CCR));
}

void m68k_move_to_ccr(m68k_context* ctx, m68k_operand source, int size) {
  m68k_set_ccr(ctx, m68k_read_operand(ctx, source, size));
}

void m68k_ori_ccr(m68k_context* ctx, uint32_t imm) {
  ctx->sr = uint16_t(ctx->sr | (imm & M68K_SR_CCR));
}

void m68k_andi_ccr(m68k_context* ctx, uint32_t imm) {
  // ORing in 0xFF00 keeps the upper byte, so only condition codes can be cleared.
  ctx->sr = uint16_t(ctx->sr & ((imm & M68K_SR_CCR) | 0xFF00));
}

void m68k_eori_ccr(m68k_context* ctx, uint32_t imm) {
  ctx->sr = uint16_t(ctx->sr ^ (imm & M68K_SR_CCR));
}

// Returns 1 when the branch is taken. A true condition ends the loop with the counter untouched.
// Otherwise the low word drops by one, wrapping 0 to 0xFFFF, and the loop ends once the counter
// was already 0, so a start of 3 branches three times.
int m68k_dbcc(m68k_context* ctx, int dreg, int cc) {
  if (m68k_test_cond(ctx, cc)) {
    ctx->cycles += 12;
    return 0;
  }
  uint32_t& d = ctx->regs[dreg & 7];
  const uint32_t counter = d & 0xFFFF;
  d = (d & 0xFFFF0000u) | ((counter - 1) & 0xFFFF);
  if (counter != 0) {
    ctx->cycles += 10;
    return 1;
  }
  ctx->cycles += 14;
  return 0;
}
