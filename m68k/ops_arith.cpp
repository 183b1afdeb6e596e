// Moves, additions, subtractions, comparisons, logical and single-operand operations.
#include "m68k/m68k.h"

namespace {

// The flags of d + s + e (s and d reduced to the size), with r the reduced sum. The extended
// forms keep Z when the result is 0.
uint32_t add_ccr(const m68k_context* ctx, uint32_t s, uint32_t d, uint32_t e, uint32_t r, int size,
                 int extend) {
  const uint32_t msb = m68k_size_msb(size);
  uint32_t f = (r & msb) ? M68K_SR_N : 0u;
  if (uint64_t(s) + d + e > m68k_size_mask(size)) f |= M68K_SR_C | M68K_SR_X;
  if ((d ^ r) & ~(s ^ d) & msb) f |= M68K_SR_V;
  return f | (extend ? m68k_sticky_z(ctx, r) : (r == 0 ? M68K_SR_Z : 0u));
}

// N, V and C of d - s - e, with r the reduced difference.
uint32_t sub_nvc(uint32_t s, uint32_t d, uint32_t e, uint32_t r, int size) {
  const uint32_t msb = m68k_size_msb(size);
  uint32_t f = (r & msb) ? M68K_SR_N : 0u;
  if (uint64_t(s) + e > d) f |= M68K_SR_C;
  if ((s ^ d) & (d ^ r) & msb) f |= M68K_SR_V;
  return f;
}

// All five flags of d - s - e; X follows C.
uint32_t sub_ccr(const m68k_context* ctx, uint32_t s, uint32_t d, uint32_t e, uint32_t r, int size,
                 int extend) {
  const uint32_t f = sub_nvc(s, d, e, r, size);
  return f | ((f & M68K_SR_C) ? M68K_SR_X : 0u) |
         (extend ? m68k_sticky_z(ctx, r) : (r == 0 ? M68K_SR_Z : 0u));
}

// destination = destination + s + e (s already reduced to the size).
void add_to(m68k_context* ctx, uint32_t s, m68k_operand destination, int size, int extend) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t e = extend ? m68k_x_bit(ctx) : 0u;
  const uint32_t r = (s + d + e) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  m68k_set_flags(ctx, M68K_SR_CCR, add_ccr(ctx, s, d, e, r, size, extend));
}

// destination = destination - s - e (s already reduced to the size).
void sub_from(m68k_context* ctx, uint32_t s, m68k_operand destination, int size, int extend) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t e = extend ? m68k_x_bit(ctx) : 0u;
  const uint32_t r = (d - s - e) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  m68k_set_flags(ctx, M68K_SR_CCR, sub_ccr(ctx, s, d, e, r, size, extend));
}

// ADDX or SUBX into the low byte, low word or whole of regs[reg] (s already reduced to the size).
void extend_reg(m68k_context* ctx, uint32_t s, int reg, int size, bool subtract) {
  const uint32_t m = m68k_size_mask(size);
  uint32_t& dn = ctx->regs[reg & 15];
  const uint32_t d = dn & m;
  const uint32_t e = m68k_x_bit(ctx);
  const uint32_t r = (subtract ? d - s - e : s + d + e) & m;
  dn = (dn & ~m) | r;
  m68k_set_flags(ctx, M68K_SR_CCR,
                 subtract ? sub_ccr(ctx, s, d, e, r, size, 1) : add_ccr(ctx, s, d, e, r, size, 1));
}

// d - s for CMP, CMPI (s and d reduced to the size); X is not touched.
void compare(m68k_context* ctx, uint32_t s, uint32_t d, int size) {
  const uint32_t r = (d - s) & m68k_size_mask(size);
  m68k_set_flags(ctx, M68K_SR_NZVC, sub_nvc(s, d, 0, r, size) | (r == 0 ? M68K_SR_Z : 0u));
}

// Flags of a move, logical or test result: NZ, V = C = 0, X kept.
void logic_flags(m68k_context* ctx, uint32_t r, int size) {
  m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(r, size));
}

enum class logic_op { and_, or_, eor };

void logic_to(m68k_context* ctx, logic_op op, uint32_t s, m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  uint32_t r = op == logic_op::and_ ? (d & s) : op == logic_op::or_ ? (d | s) : (d ^ s);
  r &= m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  logic_flags(ctx, r, size);
}

// The source of ADDA, SUBA, CMPA, MOVEA: a word is sign-extended.
uint32_t address_source(m68k_context* ctx, m68k_operand source, int size) {
  const uint32_t s = m68k_read_operand(ctx, source, size);
  return size == 2 ? m68k_sext16(s) : s;
}

}  // namespace

// ---- Moves -------------------------------------------------------------------------------------

void m68k_move(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size) {
  const uint32_t v = m68k_read_operand(ctx, source, size);
  m68k_write_operand(ctx, destination, size, v);
  logic_flags(ctx, v, size);
}

void m68k_movea(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] = address_source(ctx, source, size);
}

void m68k_moveq(m68k_context* ctx, uint32_t value, int dreg) {
  ctx->regs[dreg & 7] = value;
  logic_flags(ctx, value, 4);
}

// ---- Additions and subtractions ----------------------------------------------------------------

void m68k_add(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size,
              int extend) {
  add_to(ctx, m68k_read_operand(ctx, source, size), destination, size, extend);
}

void m68k_sub(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size,
              int extend) {
  sub_from(ctx, m68k_read_operand(ctx, source, size), destination, size, extend);
}

void m68k_addi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  add_to(ctx, imm & m68k_size_mask(size), destination, size, 0);
}

void m68k_subi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  sub_from(ctx, imm & m68k_size_mask(size), destination, size, 0);
}

void m68k_addq(m68k_context* ctx, uint32_t quick, m68k_operand destination, int size) {
  if (m68k_op_mode(destination) == M68K_MODE_AREG)
    ctx->regs[8 + m68k_op_reg(destination)] += quick;
  else
    m68k_addi(ctx, quick, destination, size);
}

void m68k_subq(m68k_context* ctx, uint32_t quick, m68k_operand destination, int size) {
  if (m68k_op_mode(destination) == M68K_MODE_AREG)
    ctx->regs[8 + m68k_op_reg(destination)] -= quick;
  else
    m68k_subi(ctx, quick, destination, size);
}

void m68k_addx_reg(m68k_context* ctx, m68k_operand source, int reg, int size) {
  extend_reg(ctx, m68k_read_operand(ctx, source, size), reg, size, false);
}

void m68k_subx_reg(m68k_context* ctx, m68k_operand source, int reg, int size) {
  extend_reg(ctx, m68k_read_operand(ctx, source, size), reg, size, true);
}

// ---- Address arithmetic and comparisons --------------------------------------------------------

void m68k_adda(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] += address_source(ctx, source, size);
}

void m68k_suba(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] -= address_source(ctx, source, size);
}

void m68k_cmp(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size) {
  const uint32_t s = m68k_read_operand(ctx, source, size);
  const uint32_t d = m68k_read_operand(ctx, destination, size);
  compare(ctx, s, d, size);
}

void m68k_cmpi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  const uint32_t d = m68k_read_operand(ctx, destination, size);
  compare(ctx, imm & m68k_size_mask(size), d, size);
}

void m68k_cmpa(m68k_context* ctx, m68k_operand source, int areg, int size) {
  const uint32_t t = address_source(ctx, source, size);
  compare(ctx, t, ctx->regs[8 + (areg & 7)], 4);
}

// ---- Logical operations ------------------------------------------------------------------------

void m68k_and(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::and_, m68k_read_operand(ctx, source, size), destination, size);
}

void m68k_or(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::or_, m68k_read_operand(ctx, source, size), destination, size);
}

void m68k_eor(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::eor, m68k_read_operand(ctx, source, size), destination, size);
}

void m68k_andi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::and_, imm, destination, size);
}

void m68k_ori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::or_, imm, destination, size);
}

void m68k_eori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::eor, imm, destination, size);
}

void m68k_not(m68k_context* ctx, m68k_operand destination, int size) {
  logic_to(ctx, logic_op::eor, 0xFFFFFFFFu, destination, size);
}

// ---- Single-operand operations -----------------------------------------------------------------

void m68k_clr(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_write_operand(ctx, destination, size, 0);
  m68k_set_flags(ctx, M68K_SR_NZVC, M68K_SR_Z);
}

void m68k_tst(m68k_context* ctx, m68k_operand destination, int size) {
  logic_flags(ctx, m68k_read_operand(ctx, destination, size), size);
}

void m68k_neg(m68k_context* ctx, m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t r = (0u - d) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  uint32_t f = m68k_nz(r, size);
  if (d != 0) f |= M68K_SR_X | M68K_SR_C;
  if (d == m68k_size_msb(size)) f |= M68K_SR_V;
  m68k_set_flags(ctx, M68K_SR_CCR, f);
}

void m68k_swap(m68k_context* ctx, int dreg) {
  uint32_t& d = ctx->regs[dreg & 7];
  d = (d << 16) | (d >> 16);
  logic_flags(ctx, d, 4);
}

void m68k_ext(m68k_context* ctx, int dreg, int size) {
  uint32_t& d = ctx->regs[dreg & 7];
  if (size == 2) {
    const uint32_t w = uint32_t(int32_t(int8_t(uint8_t(d)))) & 0xFFFF;
    d = (d & 0xFFFF0000u) | w;
    logic_flags(ctx, w, 2);
  } else {
    d = m68k_sext16(d);
    logic_flags(ctx, d, 4);
  }
}
