// MOVEM, PEA, MOVEP, LINK, UNLK, NEGX and the decimal operations ABCD, SBCD and NBCD.
#include "m68k/m68k.h"

namespace {

// The flags of a decimal result with a carry (X = C).
uint32_t carry_flags(bool carry) { return carry ? (M68K_SR_X | M68K_SR_C) : 0u; }

}  // namespace

// ---- Block moves -------------------------------------------------------------------------------

void m68k_movem_store(m68k_context* ctx, uint32_t mask, m68k_operand destination, int size) {
  // Word moves take 2 bytes per register and long moves 4; mask bit i selects regs[i].
  const int step = size == 2 ? 2 : 4;
  // Predecrement walks A7 down to D0, decrementing An before each write, so D0 lands lowest and An
  // ends at the last address written.
  if (m68k_op_mode(destination) == M68K_MODE_PREDEC) {
    uint32_t& an = ctx->regs[8 + m68k_op_reg(destination)];
    for (int i = 15; i >= 0; i--) {
      if (mask & (1u << i)) {
        an -= uint32_t(step);
        m68k_bus_write(an, step, ctx->regs[i]);
      }
    }
    return;
  }
  // Every other mode computes the address once and stores D0 up through A7 at rising addresses.
  uint32_t address = m68k_ea_address(ctx, destination);
  for (int i = 0; i < 16; i++) {
    if (mask & (1u << i)) {
      m68k_bus_write(address, step, ctx->regs[i]);
      address += uint32_t(step);
    }
  }
  if (m68k_op_mode(destination) == M68K_MODE_POSTINC)
    ctx->regs[8 + m68k_op_reg(destination)] = address;
}

// Word loads are sign-extended to 32 bits, into data registers as well.
void m68k_movem_load(m68k_context* ctx, uint32_t mask, m68k_operand source, int size) {
  const int step = size == 2 ? 2 : 4;
  uint32_t address = m68k_ea_address(ctx, source);
  for (int i = 0; i < 16; i++) {
    if (mask & (1u << i)) {
      ctx->regs[i] = step == 2 ? m68k_sext16(m68k_read16(address)) : m68k_read32(address);
      address += uint32_t(step);
    }
  }
  // This write-back comes after the loop, so it replaces any value the loop loaded into the same
  // register.
  if (m68k_op_mode(source) == M68K_MODE_POSTINC) ctx->regs[8 + m68k_op_reg(source)] = address;
}

// Bytes sit at every other address; a long with d = 0x11223344 puts 0x11, 0x22, 0x33 and 0x44 at
// address, +2, +4 and +6.
void m68k_movep(m68k_context* ctx, int areg, int32_t displacement, int dreg, int size,
                int to_memory) {
  const int n = size == 4 ? 4 : 2;
  const uint32_t address = ctx->regs[8 + (areg & 7)] + uint32_t(displacement);
  uint32_t& d = ctx->regs[dreg & 7];
  if (to_memory) {
    for (int k = 0; k < n; k++)
      m68k_write8(address + 2 * uint32_t(k), uint8_t(d >> (8 * (n - 1 - k))));
    return;
  }
  uint32_t v = 0;
  for (int k = 0; k < n; k++) v = (v << 8) | m68k_read8(address + 2 * uint32_t(k));
  // A word read keeps the upper half of d.
  d = n == 4 ? v : (d & 0xFFFF0000u) | v;
}

// ---- Addresses and frames ----------------------------------------------------------------------

void m68k_pea(m68k_context* ctx, m68k_operand operand) {
  m68k_push32(ctx, m68k_ea_address(ctx, operand));
}

// With SP = 0x1000 and displacement -8: An is pushed (SP = 0xFFC), An = 0xFFC, then SP = 0xFF4.
void m68k_link(m68k_context* ctx, int areg, int32_t displacement) {
  uint32_t& an = ctx->regs[8 + (areg & 7)];
  m68k_push32(ctx, an);
  an = ctx->regs[15];
  ctx->regs[15] += uint32_t(displacement);
}

// SP must take An's value before the pop, since the saved An lies at that address.
void m68k_unlk(m68k_context* ctx, int areg) {
  ctx->regs[15] = ctx->regs[8 + (areg & 7)];
  ctx->regs[8 + (areg & 7)] = m68k_pop32(ctx);
}

// ---- NEGX and decimal arithmetic ---------------------------------------------------------------

void m68k_negx(m68k_context* ctx, m68k_operand destination, int size) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, size);
  const uint32_t v = m68k_read_operand(ctx, dst, size);
  const uint32_t x = m68k_x_bit(ctx);
  const uint32_t r = (0u - v - x) & m68k_size_mask(size);
  m68k_write_operand(ctx, dst, size, r);
  const uint32_t msb = m68k_size_msb(size);
  // X and C are set unless both v and X are 0; V is set when v and r both have the sign bit, as
  // byte 0x80 with X = 0 gives r = 0x80.
  uint32_t f = carry_flags(v != 0 || x != 0) | m68k_sticky_z(ctx, r);
  if (r & msb) f |= M68K_SR_N;
  if (v & r & msb) f |= M68K_SR_V;
  m68k_set_flags(ctx, M68K_SR_CCR, f);
}

void m68k_abcd(m68k_context* ctx, m68k_operand source, m68k_operand destination) {
  const uint32_t s = m68k_read_operand(ctx, source, 1);
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, 1);
  const uint32_t d = m68k_read_operand(ctx, dst, 1);
  // A low digit of 10 or more gets 6 added, carrying into the high digit: 0x19 + 0x28 gives lo =
  // 23, sum 0x47.
  uint32_t lo = (s & 0x0F) + (d & 0x0F) + m68k_x_bit(ctx);
  if (lo >= 10) lo += 6;
  const uint32_t sum = (s & 0xF0) + (d & 0xF0) + lo;
  // 0x99 + 0x01 gives sum 0xA0, so r = 0x00 with carry.
  const bool carry = sum >= 0x9A;
  const uint32_t r = carry ? (sum - 0xA0) & 0xFF : sum;
  const uint32_t nv = (r & 0x80) ? (M68K_SR_N | M68K_SR_V) : 0u;
  m68k_set_flags(ctx, M68K_SR_CCR, carry_flags(carry) | nv | m68k_sticky_z(ctx, r));
  m68k_write_operand(ctx, dst, 1, r);
}

void m68k_sbcd(m68k_context* ctx, m68k_operand source, m68k_operand destination) {
  const uint32_t s = m68k_read_operand(ctx, source, 1);
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, 1);
  const uint32_t d = m68k_read_operand(ctx, dst, 1);
  // Unsigned 32-bit arithmetic: a negative intermediate is a large value.
  const uint32_t lo = (d & 0x0F) - (s & 0x0F) - m68k_x_bit(ctx);
  // For 0x42 - 0x15, lo wraps and r0 = 0x2D; the low-digit borrow then subtracts 6, giving 0x27.
  // For 0x00 - 0x01, r0 wraps past 0x9A, gets 0xA0 added and drops 6, giving 0x99 with carry.
  const uint32_t r0 = lo + (d & 0xF0) - (s & 0xF0);
  const bool carry = r0 >= 0x9A;
  uint32_t r = carry ? r0 + 0xA0 : r0;
  if (lo >= 10) r -= 6;
  uint32_t f = carry_flags(carry) | m68k_sticky_z(ctx, r & 0xFF);
  if (r & 0x80) f |= M68K_SR_N;
  if (r0 & ~r & 0x80) f |= M68K_SR_V;
  m68k_set_flags(ctx, M68K_SR_CCR, f);
  m68k_write_operand(ctx, dst, 1, r & 0xFF);
}

void m68k_nbcd(m68k_context* ctx, m68k_operand destination) {
  const m68k_operand dst = m68k_resolve_dst(ctx, destination, 1);
  const uint32_t d = m68k_read_operand(ctx, dst, 1);
  const uint32_t e = 0u - d - m68k_x_bit(ctx);
  // A zero low byte, from d = 0 with X = 0 or d = 0xFF with X = 1, writes nothing, leaves Z,
  // clears X, V and C and sets N.
  if ((e & 0xFF) == 0) {
    m68k_set_flags(ctx, M68K_SR_X | M68K_SR_N | M68K_SR_V | M68K_SR_C, M68K_SR_N);
    return;
  }
  const uint32_t t = (e + 0x9A) & 0xFF;
  // d = 0x25 gives t = 0x75 directly; d = 0x10 gives t = 0x8A, whose low digit 0xA takes the other
  // form, yielding 0x90.
  const uint32_t r = (t & 0x0F) == 0x0A ? (e + 0xAA) & 0xF0 : t;
  uint32_t f = carry_flags(true) | m68k_sticky_z(ctx, r);
  if (r & 0x80) f |= M68K_SR_N;
  if (~t & r & 0x80) f |= M68K_SR_V;
  m68k_set_flags(ctx, M68K_SR_CCR, f);
  m68k_write_operand(ctx, dst, 1, r);
}
