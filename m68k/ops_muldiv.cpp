// MULU, MULS, DIVU and DIVS, with their data-dependent cycle costs. Division by zero and quotient
// overflow are ordinary results: N and V set, Z and C clear, the register unchanged.
#include <bit>

#include "m68k/m68k.h"

namespace {

void product(m68k_context* ctx, int dreg, uint32_t p) {
  ctx->regs[dreg & 7] = p;
  m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(p, 4));
}

void quotient(m68k_context* ctx, int dreg, uint32_t q, uint32_t remainder) {
  ctx->regs[dreg & 7] = (remainder << 16) | (q & 0xFFFF);
  m68k_set_flags(ctx, M68K_SR_NZVC, m68k_nz(q & 0xFFFF, 2));
}

void division_fails(m68k_context* ctx) { m68k_set_flags(ctx, M68K_SR_NZVC, M68K_SR_N | M68K_SR_V); }

// The cost steps of an unsigned division that does not overflow.
uint32_t divu_cycles(uint32_t dividend, uint32_t divisor) {
  uint32_t x = dividend;
  const uint32_t h = divisor << 16;
  uint32_t c = 38;
  for (int i = 0; i < 15; i++) {
    if (x & 0x80000000u) {
      x = (x << 1) - h;
    } else {
      x <<= 1;
      if (x >= h) {
        x -= h;
        c += 1;
      } else {
        c += 2;
      }
    }
  }
  return 2 * c;
}

}  // namespace

void m68k_mulu(m68k_context* ctx, m68k_operand source, int dreg) {
  const uint32_t s = m68k_read_operand(ctx, source, 2);
  ctx->cycles += 38 + 2 * uint32_t(std::popcount(s));
  product(ctx, dreg, (ctx->regs[dreg & 7] & 0xFFFF) * s);
}

void m68k_muls(m68k_context* ctx, m68k_operand source, int dreg) {
  const uint32_t s = m68k_read_operand(ctx, source, 2);
  ctx->cycles += 38 + 2 * uint32_t(std::popcount((s ^ (s << 1)) & 0xFFFF));
  const int32_t a = int16_t(uint16_t(ctx->regs[dreg & 7]));
  const int32_t b = int16_t(uint16_t(s));
  product(ctx, dreg, uint32_t(int64_t(a) * b));
}

void m68k_divu(m68k_context* ctx, m68k_operand source, int dreg) {
  const uint32_t s = m68k_read_operand(ctx, source, 2);
  const uint32_t dividend = ctx->regs[dreg & 7];
  if (s == 0) {
    ctx->cycles += 38;
    division_fails(ctx);
    return;
  }
  if ((dividend >> 16) >= s) {
    ctx->cycles += 10;
    division_fails(ctx);
    return;
  }
  ctx->cycles += divu_cycles(dividend, s);
  quotient(ctx, dreg, dividend / s, dividend % s);
}

void m68k_divs(m68k_context* ctx, m68k_operand source, int dreg) {
  const uint32_t s = m68k_read_operand(ctx, source, 2);
  const int64_t dividend = int32_t(ctx->regs[dreg & 7]);
  const int64_t divisor = int16_t(uint16_t(s));
  if (divisor == 0) {
    ctx->cycles += 38;
    division_fails(ctx);
    return;
  }
  const uint64_t a = uint64_t(dividend < 0 ? -dividend : dividend);  // up to 2^31
  const uint64_t b = uint64_t(divisor < 0 ? -divisor : divisor);     // up to 32768
  if ((a >> 16) >= b) {
    ctx->cycles += dividend >= 0 ? 16 : 18;
    division_fails(ctx);
    return;
  }
  // Zero bits among bits 15..1 of the quotient's magnitude (which is below 65536 here).
  const uint32_t qm = uint32_t(a / b);
  const uint32_t zeros = 15 - uint32_t(std::popcount(qm & 0xFFFEu));
  const uint32_t base = divisor >= 0 ? (dividend >= 0 ? 60 : 63) : (dividend >= 0 ? 61 : 62);
  ctx->cycles += 2 * (base + zeros);

  const int64_t q = dividend / divisor;  // 64-bit: no quotient here is out of range
  const int64_t remainder = dividend - q * divisor;
  if (q < -32768 || q > 32767) {
    division_fails(ctx);
    return;
  }
  quotient(ctx, dreg, uint32_t(q), uint32_t(remainder));
}
