// The bodies of the operations that translated members call most: moves, additions,
// subtractions, comparisons, logical and single-operand operations, shifts, bit operations, LEA
// and EXG. Each rule is written once, here.
//
// The runtime compiles them out of line (m68k/ops_arith.cpp): those are the functions that
// m68k/m68k.h declares, which the tests, the conformance suites and the rest of the runtime call.
// A unit of the translated program defines M68K_FOLD_OPERATIONS before it includes m68k/m68k.h;
// it then gets these same bodies as always-inline functions of its own, so that a member's
// constant operands fold into its operation: no operand decoding, no size test, no call.
#pragma once

#include "m68k/m68k.h"

#ifdef M68K_FOLD_OPERATIONS
#define M68K_OPERATION static M68K_ALWAYS_INLINE
#else
#define M68K_OPERATION
#endif

// ---- Flag rules --------------------------------------------------------------------------------

// The flags of d + s + e (s and d reduced to the size), with r the reduced sum. The extended
// forms keep Z when the result is 0.
M68K_ALWAYS_INLINE uint32_t m68k_add_flags(const m68k_context* ctx, uint32_t s, uint32_t d,
                                           uint32_t e, uint32_t r, int size, int extend) {
  const uint32_t msb = m68k_size_msb(size);
  uint32_t f = (r & msb) ? M68K_SR_N : 0u;
  if (uint64_t(s) + d + e > m68k_size_mask(size)) f |= M68K_SR_C | M68K_SR_X;
  if ((d ^ r) & ~(s ^ d) & msb) f |= M68K_SR_V;
  return f | (extend ? m68k_sticky_z(ctx, r) : (r == 0 ? M68K_SR_Z : 0u));
}

// N, V and C of d - s - e, with r the reduced difference.
M68K_ALWAYS_INLINE uint32_t m68k_sub_nvc(uint32_t s, uint32_t d, uint32_t e, uint32_t r, int size) {
  const uint32_t msb = m68k_size_msb(size);
  uint32_t f = (r & msb) ? M68K_SR_N : 0u;
  if (uint64_t(s) + e > d) f |= M68K_SR_C;
  if ((s ^ d) & (d ^ r) & msb) f |= M68K_SR_V;
  return f;
}

// All five flags of d - s - e; X follows C.
M68K_ALWAYS_INLINE uint32_t m68k_sub_flags(const m68k_context* ctx, uint32_t s, uint32_t d,
                                           uint32_t e, uint32_t r, int size, int extend) {
  const uint32_t f = m68k_sub_nvc(s, d, e, r, size);
  return f | ((f & M68K_SR_C) ? M68K_SR_X : 0u) |
         (extend ? m68k_sticky_z(ctx, r) : (r == 0 ? M68K_SR_Z : 0u));
}

// Flags of a move, logical or test result: NZ, V = C = 0, X kept.
M68K_ALWAYS_INLINE void m68k_logic_flags(m68k_context* ctx, uint32_t r, int size) {
  m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(r, size));
}

// ---- Shared steps ------------------------------------------------------------------------------

// destination = destination + s + e (s already reduced to the size).
M68K_ALWAYS_INLINE void m68k_add_to(m68k_context* ctx, uint32_t s, m68k_operand destination,
                                    int size, int extend) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t e = extend ? m68k_x_bit(ctx) : 0u;
  const uint32_t r = (s + d + e) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  m68k_set_flags(ctx, M68K_SR_CCR, m68k_add_flags(ctx, s, d, e, r, size, extend));
}

// destination = destination - s - e (s already reduced to the size).
M68K_ALWAYS_INLINE void m68k_sub_from(m68k_context* ctx, uint32_t s, m68k_operand destination,
                                      int size, int extend) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t e = extend ? m68k_x_bit(ctx) : 0u;
  const uint32_t r = (d - s - e) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  m68k_set_flags(ctx, M68K_SR_CCR, m68k_sub_flags(ctx, s, d, e, r, size, extend));
}

// ADDX or SUBX into the low byte, low word or whole of regs[reg] (s already reduced to the size).
M68K_ALWAYS_INLINE void m68k_extend_reg(m68k_context* ctx, uint32_t s, int reg, int size,
                                        bool subtract) {
  const uint32_t m = m68k_size_mask(size);
  uint32_t& dn = ctx->regs[reg & 15];
  const uint32_t d = dn & m;
  const uint32_t e = m68k_x_bit(ctx);
  const uint32_t r = (subtract ? d - s - e : s + d + e) & m;
  dn = (dn & ~m) | r;
  m68k_set_flags(ctx, M68K_SR_CCR,
                 subtract ? m68k_sub_flags(ctx, s, d, e, r, size, 1)
                          : m68k_add_flags(ctx, s, d, e, r, size, 1));
}

// d - s for CMP, CMPI (s and d reduced to the size); X is not touched.
M68K_ALWAYS_INLINE void m68k_compare(m68k_context* ctx, uint32_t s, uint32_t d, int size) {
  const uint32_t r = (d - s) & m68k_size_mask(size);
  m68k_set_flags(ctx, M68K_SR_NZVC, m68k_sub_nvc(s, d, 0, r, size) | (r == 0 ? M68K_SR_Z : 0u));
}

enum class m68k_logic { and_, or_, eor };

M68K_ALWAYS_INLINE void m68k_logic_to(m68k_context* ctx, m68k_logic op, uint32_t s,
                                      m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  uint32_t r = op == m68k_logic::and_ ? (d & s) : op == m68k_logic::or_ ? (d | s) : (d ^ s);
  r &= m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  m68k_logic_flags(ctx, r, size);
}

// The source of ADDA, SUBA, CMPA, MOVEA: a word is sign-extended.
M68K_ALWAYS_INLINE uint32_t m68k_address_source(m68k_context* ctx, m68k_operand source, int size) {
  const uint32_t s = m68k_read_operand(ctx, source, size);
  return size == 2 ? m68k_sext16(s) : s;
}

// ---- Moves -------------------------------------------------------------------------------------

M68K_OPERATION void m68k_move(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                              int size) {
  const uint32_t v = m68k_read_operand(ctx, source, size);
  m68k_write_operand(ctx, destination, size, v);
  m68k_logic_flags(ctx, v, size);
}

M68K_OPERATION void m68k_movea(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] = m68k_address_source(ctx, source, size);
}

M68K_OPERATION void m68k_moveq(m68k_context* ctx, uint32_t value, int dreg) {
  ctx->regs[dreg & 7] = value;
  m68k_logic_flags(ctx, value, 4);
}

M68K_OPERATION void m68k_lea(m68k_context* ctx, m68k_operand operand, int areg) {
  ctx->regs[8 + (areg & 7)] = m68k_ea_address(ctx, operand);
}

M68K_OPERATION void m68k_exg(m68k_context* ctx, int rx, int ry) {
  const uint32_t t = ctx->regs[rx & 15];
  ctx->regs[rx & 15] = ctx->regs[ry & 15];
  ctx->regs[ry & 15] = t;
}

// ---- Additions and subtractions ----------------------------------------------------------------

M68K_OPERATION void m68k_add(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                             int size, int extend) {
  m68k_add_to(ctx, m68k_read_operand(ctx, source, size), destination, size, extend);
}

M68K_OPERATION void m68k_sub(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                             int size, int extend) {
  m68k_sub_from(ctx, m68k_read_operand(ctx, source, size), destination, size, extend);
}

M68K_OPERATION void m68k_addi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  m68k_add_to(ctx, imm & m68k_size_mask(size), destination, size, 0);
}

M68K_OPERATION void m68k_subi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  m68k_sub_from(ctx, imm & m68k_size_mask(size), destination, size, 0);
}

M68K_OPERATION void m68k_addq(m68k_context* ctx, uint32_t quick, m68k_operand destination,
                              int size) {
  if (m68k_op_mode(destination) == M68K_MODE_AREG)
    ctx->regs[8 + m68k_op_reg(destination)] += quick;
  else
    m68k_add_to(ctx, quick & m68k_size_mask(size), destination, size, 0);
}

M68K_OPERATION void m68k_subq(m68k_context* ctx, uint32_t quick, m68k_operand destination,
                              int size) {
  if (m68k_op_mode(destination) == M68K_MODE_AREG)
    ctx->regs[8 + m68k_op_reg(destination)] -= quick;
  else
    m68k_sub_from(ctx, quick & m68k_size_mask(size), destination, size, 0);
}

M68K_OPERATION void m68k_addx_reg(m68k_context* ctx, m68k_operand source, int reg, int size) {
  m68k_extend_reg(ctx, m68k_read_operand(ctx, source, size), reg, size, false);
}

M68K_OPERATION void m68k_subx_reg(m68k_context* ctx, m68k_operand source, int reg, int size) {
  m68k_extend_reg(ctx, m68k_read_operand(ctx, source, size), reg, size, true);
}

// ---- Address arithmetic and comparisons --------------------------------------------------------

M68K_OPERATION void m68k_adda(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] += m68k_address_source(ctx, source, size);
}

M68K_OPERATION void m68k_suba(m68k_context* ctx, m68k_operand source, int areg, int size) {
  ctx->regs[8 + (areg & 7)] -= m68k_address_source(ctx, source, size);
}

M68K_OPERATION void m68k_cmp(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                             int size) {
  const uint32_t s = m68k_read_operand(ctx, source, size);
  const uint32_t d = m68k_read_operand(ctx, destination, size);
  m68k_compare(ctx, s, d, size);
}

M68K_OPERATION void m68k_cmpi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  const uint32_t d = m68k_read_operand(ctx, destination, size);
  m68k_compare(ctx, imm & m68k_size_mask(size), d, size);
}

M68K_OPERATION void m68k_cmpa(m68k_context* ctx, m68k_operand source, int areg, int size) {
  const uint32_t t = m68k_address_source(ctx, source, size);
  m68k_compare(ctx, t, ctx->regs[8 + (areg & 7)], 4);
}

// ---- Logical operations ------------------------------------------------------------------------

M68K_OPERATION void m68k_and(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                             int size) {
  m68k_logic_to(ctx, m68k_logic::and_, m68k_read_operand(ctx, source, size), destination, size);
}

M68K_OPERATION void m68k_or(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                            int size) {
  m68k_logic_to(ctx, m68k_logic::or_, m68k_read_operand(ctx, source, size), destination, size);
}

M68K_OPERATION void m68k_eor(m68k_context* ctx, m68k_operand source, m68k_operand destination,
                             int size) {
  m68k_logic_to(ctx, m68k_logic::eor, m68k_read_operand(ctx, source, size), destination, size);
}

M68K_OPERATION void m68k_andi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  m68k_logic_to(ctx, m68k_logic::and_, imm, destination, size);
}

M68K_OPERATION void m68k_ori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  m68k_logic_to(ctx, m68k_logic::or_, imm, destination, size);
}

M68K_OPERATION void m68k_eori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size) {
  m68k_logic_to(ctx, m68k_logic::eor, imm, destination, size);
}

M68K_OPERATION void m68k_not(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_logic_to(ctx, m68k_logic::eor, 0xFFFFFFFFu, destination, size);
}

// ---- Single-operand operations -----------------------------------------------------------------

M68K_OPERATION void m68k_clr(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_write_operand(ctx, destination, size, 0);
  m68k_set_flags(ctx, M68K_SR_NZVC, M68K_SR_Z);
}

M68K_OPERATION void m68k_tst(m68k_context* ctx, m68k_operand destination, int size) {
  m68k_logic_flags(ctx, m68k_read_operand(ctx, destination, size), size);
}

M68K_OPERATION void m68k_neg(m68k_context* ctx, m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t d = m68k_read_operand(ctx, dst, size);
  const uint32_t r = (0u - d) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  uint32_t f = m68k_nz(r, size);
  if (d != 0) f |= M68K_SR_X | M68K_SR_C;
  if (d == m68k_size_msb(size)) f |= M68K_SR_V;
  m68k_set_flags(ctx, M68K_SR_CCR, f);
}

M68K_OPERATION void m68k_swap(m68k_context* ctx, int dreg) {
  uint32_t& d = ctx->regs[dreg & 7];
  d = (d << 16) | (d >> 16);
  m68k_logic_flags(ctx, d, 4);
}

M68K_OPERATION void m68k_ext(m68k_context* ctx, int dreg, int size) {
  uint32_t& d = ctx->regs[dreg & 7];
  if (size == 2) {
    const uint32_t w = uint32_t(int32_t(int8_t(uint8_t(d)))) & 0xFFFF;
    d = (d & 0xFFFF0000u) | w;
    m68k_logic_flags(ctx, w, 2);
  } else {
    d = m68k_sext16(d);
    m68k_logic_flags(ctx, d, 4);
  }
}

// ---- Shifts and rotates ------------------------------------------------------------------------

struct m68k_shifted {
  uint32_t r;  // result, reduced to the size
  uint32_t c;  // the last bit shifted out, 0 or 1
};

// v reduced to a width of w bits (8, 16 or 32), n in 1-63.
M68K_ALWAYS_INLINE m68k_shifted m68k_shift_left(uint32_t v, uint32_t n, int w, uint32_t m) {
  if (n < uint32_t(w)) return {(v << n) & m, (v >> (w - n)) & 1};
  return {0, n == uint32_t(w) ? (v & 1) : 0u};
}

M68K_ALWAYS_INLINE m68k_shifted m68k_shift_right_arithmetic(uint32_t v, uint32_t n, int w,
                                                            uint32_t m) {
  const bool negative = (v >> (w - 1)) & 1;
  if (n < uint32_t(w)) {
    const uint32_t fill = negative ? ~(m >> n) & m : 0u;  // copies of the sign entering at the top
    return {(v >> n) | fill, (v >> (n - 1)) & 1};
  }
  return {negative ? m : 0u, negative ? 1u : 0u};
}

M68K_ALWAYS_INLINE m68k_shifted m68k_shift_right_logical(uint32_t v, uint32_t n, int w) {
  if (n < uint32_t(w)) return {v >> n, (v >> (n - 1)) & 1};
  return {0, n == uint32_t(w) ? (v >> (w - 1)) & 1 : 0u};
}

M68K_ALWAYS_INLINE m68k_shifted m68k_rotate(uint32_t v, uint32_t n, int w, uint32_t m, bool left) {
  const uint32_t k = n % uint32_t(w);
  uint32_t r = v;
  if (k != 0) r = left ? ((v << k) | (v >> (w - k))) & m : ((v >> k) | (v << (w - k))) & m;
  return {r, left ? (r & 1) : (r >> (w - 1)) & 1};
}

// Rotation through X: a (w + 1)-bit quantity, so n steps equal n mod (w + 1) steps.
M68K_ALWAYS_INLINE m68k_shifted m68k_rotate_extend(uint32_t v, uint32_t n, int w, uint32_t m,
                                                   uint32_t x, bool left) {
  const uint32_t msb = uint32_t(1) << (w - 1);
  for (uint32_t i = n % uint32_t(w + 1); i > 0; i--) {
    uint32_t out;
    if (left) {
      out = (v & msb) ? 1u : 0u;
      v = ((v << 1) | x) & m;
    } else {
      out = v & 1;
      v = (v >> 1) | (x ? msb : 0u);
    }
    x = out;
  }
  return {v, x};
}

M68K_OPERATION void m68k_shift(m68k_context* ctx, int kind, uint32_t count,
                               m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t v = m68k_read_operand(ctx, dst, size);
  const uint32_t n = count & 63;
  if (n == 0) {
    m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(v, size));
    return;
  }
  const int w = m68k_size_bits(size);
  const uint32_t m = m68k_size_mask(size);
  const uint32_t x = m68k_x_bit(ctx);
  m68k_shifted s;
  switch (kind & 7) {
    case M68K_ASL:
    case M68K_LSL: s = m68k_shift_left(v, n, w, m); break;
    case M68K_ASR: s = m68k_shift_right_arithmetic(v, n, w, m); break;
    case M68K_LSR: s = m68k_shift_right_logical(v, n, w); break;
    case M68K_ROL: s = m68k_rotate(v, n, w, m, true); break;
    case M68K_ROR: s = m68k_rotate(v, n, w, m, false); break;
    case M68K_ROXL: s = m68k_rotate_extend(v, n, w, m, x, true); break;
    default: s = m68k_rotate_extend(v, n, w, m, x, false); break;
  }
  m68k_write_operand(ctx, dst, size, s.r);

  uint32_t f = m68k_nz(s.r, size) | (s.c ? M68K_SR_C : 0u);
  // ASL compares only the first and the last sign bit.
  if ((kind & 7) == M68K_ASL && ((s.r ^ v) & m68k_size_msb(size))) f |= M68K_SR_V;
  const bool keeps_x = (kind & 7) == M68K_ROL || (kind & 7) == M68K_ROR;
  if (!keeps_x && s.c) f |= M68K_SR_X;
  m68k_set_flags(ctx, keeps_x ? M68K_SR_NZVC : M68K_SR_CCR, f);
}

// ---- Bit operations ----------------------------------------------------------------------------

M68K_OPERATION void m68k_bitop(m68k_context* ctx, int kind, uint32_t bit,
                               m68k_operand destination) {
  uint32_t mask;
  m68k_operand dst;
  int size;
  if (m68k_op_mode(destination) == M68K_MODE_DREG) {
    dst = destination;
    size = 4;
    mask = uint32_t(1) << (bit & 31);
  } else {
    dst = m68k_resolve_dst(ctx, destination, 1);
    size = 1;
    mask = uint32_t(1) << (bit & 7);
  }
  const uint32_t v = m68k_read_operand(ctx, dst, size);
  m68k_set_flags(ctx, M68K_SR_Z, (v & mask) ? 0u : M68K_SR_Z);
  switch (kind & 3) {
    case M68K_BTST: return;
    case M68K_BCHG: m68k_write_operand(ctx, dst, size, v ^ mask); return;
    case M68K_BCLR: m68k_write_operand(ctx, dst, size, v & ~mask); return;
    default: m68k_write_operand(ctx, dst, size, v | mask); return;
  }
}

#undef M68K_OPERATION
