// The eight shifts and rotates, and BTST, BCHG, BCLR and BSET.
#include "m68k/m68k.h"

namespace {

// Result of one helper: m68k_shift writes r back and sets C, and X except for ROL and ROR, from c.
struct shifted {
  uint32_t r;  // result, reduced to the size
  uint32_t c;  // the last bit shifted out, 0 or 1
};

// v reduced to a width of w bits (8, 16 or 32), n in 1-63.
shifted shift_left(uint32_t v, uint32_t n, int w, uint32_t m) {
  // Below the width, c is bit w - n of v, the last bit to leave the top: w 8, v 0x81, n 1 gives r
  // 0x02 and c 1. At n equal to w only bit 0 is left to leave, and past that only zeros leave.
  if (n < uint32_t(w)) return {(v << n) & m, (v >> (w - n)) & 1};
  return {0, n == uint32_t(w) ? (v & 1) : 0u};
}

shifted shift_right_arithmetic(uint32_t v, uint32_t n, int w, uint32_t m) {
  const bool negative = (v >> (w - 1)) & 1;
  if (n < uint32_t(w)) {
    // ~(m >> n) & m is the top n bits of the width: w 8, n 3 gives 0xE0.
    const uint32_t fill = negative ? ~(m >> n) & m : 0u;  // copies of the sign entering at the top
    return {(v >> n) | fill, (v >> (n - 1)) & 1};
  }
  // From n equal to the width on, every bit and the last bit out are copies of the sign.
  return {negative ? m : 0u, negative ? 1u : 0u};
}

shifted shift_right_logical(uint32_t v, uint32_t n, int w) {
  if (n < uint32_t(w)) return {v >> n, (v >> (n - 1)) & 1};
  return {0, n == uint32_t(w) ? (v >> (w - 1)) & 1 : 0u};
}

shifted rotate(uint32_t v, uint32_t n, int w, uint32_t m, bool left) {
  // Whole turns are dropped, so w 8, n 9 rotates by 1. With k 0, C still comes from the bit that
  // would have wrapped last.
  const uint32_t k = n % uint32_t(w);
  uint32_t r = v;
  if (k != 0) r = left ? ((v << k) | (v >> (w - k))) & m : ((v >> k) | (v << (w - k))) & m;
  return {r, left ? (r & 1) : (r >> (w - 1)) & 1};
}

// Rotation through X: a (w + 1)-bit quantity, so n steps equal n mod (w + 1) steps.
shifted rotate_extend(uint32_t v, uint32_t n, int w, uint32_t m, uint32_t x, bool left) {
  const uint32_t msb = uint32_t(1) << (w - 1);
  // Moves one bit per step and never takes more than w steps: w 32, n 63 runs 63 mod 33 = 30
  // steps. Each step moves X in at one end and the bit leaving the other end into X.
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

}  // namespace

void m68k_shift(m68k_context* ctx, int kind, uint32_t count, m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t v = m68k_read_operand(ctx, dst, size);
  // Only six count bits are used, so a register count of 64 acts as 0.
  const uint32_t n = count & 63;
  // A zero count writes nothing and leaves X alone; N and Z come from the operand, and V and C are
  // cleared.
  if (n == 0) {
    m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(v, size));
    return;
  }
  const int w = m68k_size_bits(size);
  const uint32_t m = m68k_size_mask(size);
  const uint32_t x = m68k_x_bit(ctx);
  shifted s;
  switch (kind & 7) {
    case M68K_ASL:
    case M68K_LSL: s = shift_left(v, n, w, m); break;
    case M68K_ASR: s = shift_right_arithmetic(v, n, w, m); break;
    case M68K_LSR: s = shift_right_logical(v, n, w); break;
    case M68K_ROL: s = rotate(v, n, w, m, true); break;
    case M68K_ROR: s = rotate(v, n, w, m, false); break;
    case M68K_ROXL: s = rotate_extend(v, n, w, m, x, true); break;
    default: s = rotate_extend(v, n, w, m, x, false); break;
  }
  m68k_write_operand(ctx, dst, size, s.r);

  uint32_t f = m68k_nz(s.r, size) | (s.c ? M68K_SR_C : 0u);
  // ASL compares only the first and the last sign bit.
  if ((kind & 7) == M68K_ASL && ((s.r ^ v) & m68k_size_msb(size))) f |= M68K_SR_V;
  // ROL and ROR keep X; every other kind copies C into X, clearing X when C is 0.
  const bool keeps_x = (kind & 7) == M68K_ROL || (kind & 7) == M68K_ROR;
  if (!keeps_x && s.c) f |= M68K_SR_X;
  m68k_set_flags(ctx, keeps_x ? M68K_SR_NZVC : M68K_SR_CCR, f);
}

void m68k_bitop(m68k_context* ctx, int kind, uint32_t bit, m68k_operand destination) {
  uint32_t mask;
  m68k_operand dst;
  int size;
  // A data register is tested as 32 bits with the bit number modulo 32; any other operand is one
  // byte with the bit number modulo 8, so bit 10 is bit 2.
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
  // Z reflects the bit before any change; only Z is touched, and BTST writes nothing.
  m68k_set_flags(ctx, M68K_SR_Z, (v & mask) ? 0u : M68K_SR_Z);
  switch (kind & 3) {
    case M68K_BTST: return;
    case M68K_BCHG: m68k_write_operand(ctx, dst, size, v ^ mask); return;
    case M68K_BCLR: m68k_write_operand(ctx, dst, size, v & ~mask); return;
    default: m68k_write_operand(ctx, dst, size, v | mask); return;
  }
}
