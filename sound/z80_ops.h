// The operations of the translated sound program, as inline helpers.
//
// Every translated member is one call of a z80_i_* function below with its constants folded
// in: it counts the refresh, adds the instruction's T-states, performs the instruction on the
// context (memory only through z80_read8 / z80_write8 / z80_port_out) and returns the address
// of the next instruction. The translator's runner calls the very same functions, so the
// emitted program and the runner cannot disagree.
//
// Operand codes, as in the instruction encoding:
//   r   0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A   (6, the (HL) operand, has shapes of its own)
//   rr  0 BC, 1 DE, 2 HL, 3 SP (AF for PUSH and POP)
//   alu 0 ADD, 1 ADC, 2 SUB, 3 SBC, 4 AND, 5 XOR, 6 OR, 7 CP
//   cc  0 NZ, 1 Z, 2 NC, 3 C, 4 PO, 5 PE, 6 P, 7 M
//   rot 0 RLC, 2 RL, 3 RR, 4 SLA, 5 SRA, 7 SRL
//   idx 0 IX, 1 IY
// `next` is always the address that follows the instruction.
#pragma once

#include <cstdint>

#include "sound/z80.h"
#include "sound/z80_bus.h"

// always_inline is a GCC and Clang attribute. It makes each member's one folded call compile to
// straight-line code.
#define Z80_INLINE inline __attribute__((always_inline))

using z80_u8 = std::uint8_t;
using z80_u16 = std::uint16_t;
using z80_u32 = std::uint32_t;

// ---- Context access -------------------------------------------------------------------------

Z80_INLINE z80_u8& z80_reg(z80_context* z, int r) {
  // Any code outside 0 to 5, 6 included, falls to default and names A.
  switch (r) {
    case 0: return z->B;
    case 1: return z->C;
    case 2: return z->D;
    case 3: return z->E;
    case 4: return z->H;
    case 5: return z->L;
    default: return z->A;
  }
}

// The high byte comes first: H 0x12 and L 0x34 give 0x1234.
Z80_INLINE z80_u16 z80_hl(const z80_context* z) { return static_cast<z80_u16>(z->H << 8 | z->L); }
Z80_INLINE z80_u16 z80_bc(const z80_context* z) { return static_cast<z80_u16>(z->B << 8 | z->C); }
Z80_INLINE z80_u16 z80_de(const z80_context* z) { return static_cast<z80_u16>(z->D << 8 | z->E); }

// Only bits 15 to 0 of v are kept. A carry in bit 16 from the 32-bit sums of ADC and SBC HL is
// dropped here, after the flags have read it.
Z80_INLINE void z80_set_pair(z80_u8& hi, z80_u8& lo, unsigned v) {
  hi = static_cast<z80_u8>(v >> 8);
  lo = static_cast<z80_u8>(v);
}

// rr: 0 BC, 1 DE, 2 HL, 3 SP.
Z80_INLINE z80_u16 z80_pair(const z80_context* z, int rr) {
  // Any rr above 2 gives SP. The AF meaning of code 3 is handled inside the PUSH and POP members,
  // not here.
  switch (rr) {
    case 0: return z80_bc(z);
    case 1: return z80_de(z);
    case 2: return z80_hl(z);
    default: return z->SP;
  }
}

Z80_INLINE void z80_set_rr(z80_context* z, int rr, unsigned v) {
  switch (rr) {
    case 0: z80_set_pair(z->B, z->C, v); break;
    case 1: z80_set_pair(z->D, z->E, v); break;
    case 2: z80_set_pair(z->H, z->L, v); break;
    default: z->SP = static_cast<z80_u16>(v); break;
  }
}

// Any nonzero idx selects IY.
Z80_INLINE z80_u16& z80_index(z80_context* z, int idx) { return idx ? z->IY : z->IX; }

// (IX+d): d is the signed displacement.
Z80_INLINE z80_u16 z80_index_address(z80_context* z, int idx, int d) {
  // The sum is taken in int and then cut to 16 bits, so it wraps: IX 0x0005 with d of -6 gives
  // 0xFFFF.
  return static_cast<z80_u16>(z80_index(z, idx) + d);
}

Z80_INLINE void z80_refresh(z80_context* z, unsigned k) {
  // Only the low seven bits count, and bit 7 is kept. R 0x7F plus 1 gives 0x00, and R 0xFF plus 1
  // gives 0x80.
  z->R = static_cast<z80_u8>((z->R & 0x80) | ((z->R + k) & 0x7F));
}

// Refresh count and cost: the first two steps of every member.
Z80_INLINE void z80_begin(z80_context* z, unsigned refresh, unsigned cost) {
  z80_refresh(z, refresh);
  // The members with a cost that depends on the branch outcome, and LDIR, call z80_refresh
  // themselves and add their cycles later.
  z->cycles += cost;
}

Z80_INLINE bool z80_condition(const z80_context* z, int cc) {
  // cc >> 1 picks the flag: 0 and 1 test Z, 2 and 3 test C, 4 and 5 test P/V, 6 and 7 test S. An
  // odd cc wants the flag set. For example, cc 2 (NC) is true when C is clear, and cc 7 (M) is
  // true when S is set.
  static constexpr z80_u8 masks[4] = {Z80_FLAG_Z, Z80_FLAG_C, Z80_FLAG_PV, Z80_FLAG_S};
  const bool set = (z->F & masks[(cc >> 1) & 3]) != 0;
  return (cc & 1) ? set : !set;
}

// ---- Bus ------------------------------------------------------------------------------------

Z80_INLINE z80_u16 z80_read16(z80_u16 address) {
  // The low byte is read first from address and the high byte from address + 1. The +1 wraps, so
  // 0xFFFF pairs with 0x0000.
  const z80_u8 lo = z80_read8(address);
  const z80_u8 hi = z80_read8(static_cast<z80_u16>(address + 1));
  return static_cast<z80_u16>(hi << 8 | lo);
}

// The low byte goes to address and the high byte to address + 1, which is the same little-endian
// order z80_read16 reads.
Z80_INLINE void z80_write16(z80_u16 address, unsigned v) {
  z80_write8(address, static_cast<z80_u8>(v));
  z80_write8(static_cast<z80_u16>(address + 1), static_cast<z80_u8>(v >> 8));
}

Z80_INLINE void z80_push(z80_context* z, unsigned v) {
  // SP drops before the write, so the word sits at the new SP, with the low byte at the lower
  // address. SP 0x0000 wraps to 0xFFFE.
  z->SP = static_cast<z80_u16>(z->SP - 2);
  z80_write16(z->SP, v);
}

Z80_INLINE z80_u16 z80_pop(z80_context* z) {
  // The word is read before SP rises by two, the mirror of z80_push.
  const z80_u16 v = z80_read16(z->SP);
  z->SP = static_cast<z80_u16>(z->SP + 2);
  return v;
}

// ---- Arithmetic and flags -------------------------------------------------------------------

Z80_INLINE void z80_add8(z80_context* z, unsigned s, unsigned carry) {
  const unsigned a = z->A;
  // t keeps the carry in bit 8. A 0xFF plus 1 gives t 0x100 and r 0, which sets Z and C.
  const unsigned t = a + s + carry;
  const z80_u8 r = static_cast<z80_u8>(t);
  z->A = r;
  // H is the carry into bit 4, read from a ^ s ^ t. P/V is set when both operands have the same
  // sign and the result's sign differs. For example, 0x7F + 0x01 gives 0x80 with S, H and P/V set
  // and C clear.
  z->F = static_cast<z80_u8>(z80_sz53_table[r] | ((a ^ s ^ t) & 0x10) |
                             ((~(a ^ s) & (s ^ t) & 0x80) ? 0x04 : 0) | (t >= 0x100 ? 0x01 : 0));
}

// SUB, SBC and CP share the flag rule; CP keeps A and takes bits 5 and 3 from the operand.
Z80_INLINE z80_u8 z80_sub8_flags(unsigned a, unsigned s, unsigned carry, z80_u8& r) {
  const unsigned t = a - s - carry;  // unsigned: a borrow wraps into the high bits
  r = static_cast<z80_u8>(t);
  // C is set when a < s + carry. For example, a 0x00, s 0x00 and carry 1 give r 0xFF with S, H, N
  // and C set. P/V is set when the operands differ in sign and the result's sign differs from a.
  return static_cast<z80_u8>(z80_sz53_table[r] | ((a ^ s ^ r) & 0x10) |
                             (((a ^ s) & (a ^ r) & 0x80) ? 0x04 : 0) | 0x02 |
                             (a < s + carry ? 0x01 : 0));
}

Z80_INLINE void z80_sub8(z80_context* z, unsigned s, unsigned carry) {
  z80_u8 r;
  z->F = z80_sub8_flags(z->A, s, carry, r);
  z->A = r;
}

Z80_INLINE void z80_cp8(z80_context* z, unsigned s) {
  z80_u8 r;
  const z80_u8 f = z80_sub8_flags(z->A, s, 0, r);
  // The result r is thrown away, so A is unchanged. The mask 0xD7 clears bits 5 and 3 of the
  // subtraction's flags so the operand's can be used.
  z->F = static_cast<z80_u8>((f & 0xD7) | (s & 0x28));
}

Z80_INLINE void z80_alu(z80_context* z, int op, unsigned s) {
  // The carry is taken before any case writes F, because ADC and SBC need the old value.
  const unsigned c = z->F & 0x01;
  switch (op) {
    case 0: z80_add8(z, s, 0); break;
    case 1: z80_add8(z, s, c); break;
    case 2: z80_sub8(z, s, 0); break;
    case 3: z80_sub8(z, s, c); break;
    case 4:
      z->A = static_cast<z80_u8>(z->A & s);
      // AND sets H on top of the parity table byte. XOR and OR use that byte alone, so H, N and C
      // end up clear for all three.
      z->F = static_cast<z80_u8>(z80_sz53p_table[z->A] | 0x10);
      break;
    case 5:
      z->A = static_cast<z80_u8>(z->A ^ s);
      z->F = z80_sz53p_table[z->A];
      break;
    case 6:
      z->A = static_cast<z80_u8>(z->A | s);
      z->F = z80_sz53p_table[z->A];
      break;
    default: z80_cp8(z, s); break;
  }
}

Z80_INLINE z80_u8 z80_inc8(z80_context* z, unsigned v) {
  const z80_u8 r = static_cast<z80_u8>(v + 1);
  // Only C survives from the old F. The table is indexed by the result, not the operand.
  z->F = static_cast<z80_u8>((z->F & 0x01) | z80_inc_table[r]);
  return r;
}

Z80_INLINE z80_u8 z80_dec8(z80_context* z, unsigned v) {
  const z80_u8 r = static_cast<z80_u8>(v - 1);
  z->F = static_cast<z80_u8>((z->F & 0x01) | z80_dec_table[r]);
  return r;
}

// CB rotates and shifts: rot 0 RLC, 2 RL, 3 RR, 4 SLA, 5 SRA, 7 SRL.
Z80_INLINE z80_u8 z80_rotate(z80_context* z, int rot, unsigned v) {
  // The old carry is read before F is overwritten, because RL and RR feed it into the result.
  const unsigned c = z->F & 0x01;
  unsigned r, out;
  switch (rot) {
    case 0:
      r = (v << 1 | v >> 7) & 0xFF;
      out = v >> 7;
      break;
    case 2:
      r = (v << 1 | c) & 0xFF;
      out = v >> 7;
      break;
    case 3:
      // For RR, the old carry goes into bit 7 and bit 0 goes out to C.
      r = (c << 7) | (v >> 1);
      out = v & 1;
      break;
    case 4:
      r = (v << 1) & 0xFF;
      out = v >> 7;
      break;
    case 5:
      // For SRA, bit 7 is kept, so the sign is copied: 0x81 gives 0xC0 with C set.
      r = (v & 0x80) | (v >> 1);
      out = v & 1;
      break;
    default:
      // The default case serves SRL (rot 7): bit 7 becomes 0.
      r = v >> 1;
      out = v & 1;
      break;
  }
  // out is 0 or 1 and lands in C. The parity table byte leaves H and N clear.
  z->F = static_cast<z80_u8>(out | z80_sz53p_table[r]);
  return static_cast<z80_u8>(r);
}

// BIT b on value v; `xy` supplies bits 5 and 3 (the value itself, or the high byte of wz).
Z80_INLINE void z80_bit(z80_context* z, int b, unsigned v, unsigned xy) {
  // v & (1 << b) isolates the tested bit. Its table byte gives Z and P/V when the bit is clear,
  // and S only for bit 7 set. The mask 0xC7 drops the table's bits 5 and 3 in favour of xy. H is
  // always set and C is kept. For example, b 0 with v 0xFE indexes 0 and gives Z and P/V.
  z->F = static_cast<z80_u8>((z->F & 0x01) | (z80_bit_table[v & (1u << b)] & 0xC7) | (xy & 0x28) |
                             0x10);
}

// ADD HL,q and ADD IX,q. Unsigned arithmetic: the carry is bit 16 of the sum.
Z80_INLINE z80_u16 z80_add16(z80_context* z, unsigned hl, unsigned q) {
  // t is 32 bits, so the carry sits in bit 16: HL 0xFFFF plus 1 gives 0x0000 with C set. S, Z and
  // P/V are kept. H is the carry into bit 12, and Y and X come from the result's high byte.
  const z80_u32 t = hl + q;
  z->wz = static_cast<z80_u16>(hl + 1);
  z->F = static_cast<z80_u8>((z->F & 0xC4) | (((hl ^ q ^ t) >> 8) & 0x10) | ((t >> 16) & 0x01) |
                             ((t >> 8) & 0x28));
  return static_cast<z80_u16>(t);
}

Z80_INLINE void z80_adc_hl(z80_context* z, unsigned q) {
  const unsigned hl = z80_hl(z);
  const z80_u32 t = hl + q + (z->F & 0x01u);
  z->wz = static_cast<z80_u16>(hl + 1);
  z80_set_pair(z->H, z->L, t);
  // Unlike ADD, Z tests all 16 bits of the result. P/V is the signed overflow at bit 15, and S, Y
  // and X come from the high byte.
  z->F = static_cast<z80_u8>(((t >> 8) & 0xA8) | ((t & 0xFFFF) == 0 ? 0x40 : 0) |
                             (((hl ^ q ^ t) >> 8) & 0x10) |
                             ((~(hl ^ q) & (q ^ t) & 0x8000) ? 0x04 : 0) | ((t >> 16) & 0x01));
}

// SBC HL,q in unsigned 32-bit arithmetic: a borrow sets bit 16 (and every bit above it).
Z80_INLINE void z80_sbc_hl(z80_context* z, unsigned q) {
  const unsigned hl = z80_hl(z);
  // HL 0x0000 minus 0 with carry 1 gives t 0xFFFFFFFF, so HL becomes 0xFFFF with S and C set and Z
  // clear.
  const z80_u32 t = hl - q - (z->F & 0x01u);
  z->wz = static_cast<z80_u16>(hl + 1);
  z80_set_pair(z->H, z->L, t);
  z->F = static_cast<z80_u8>(
      ((t >> 8) & 0xA8) | ((t & 0xFFFF) == 0 ? 0x40 : 0) | (((hl ^ q ^ t) >> 8) & 0x10) |
      (((hl ^ q) & (hl ^ t) & 0x8000) ? 0x04 : 0) | 0x02 | ((t >> 16) & 0x01));
}

// ---- Members: loads -------------------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_nop(z80_context* z, z80_u32 next, int, int, int) {
  // Every member has the shape (context, next, three ints). The ints a member does not use are
  // left unnamed, so the translator can emit one call form for all of them.
  z80_begin(z, 1, 4);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_r_r(z80_context* z, z80_u32 next, int dst, int src, int) {
  z80_begin(z, 1, 4);
  z80_reg(z, dst) = z80_reg(z, src);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_r_n(z80_context* z, z80_u32 next, int r, int n, int) {
  // The immediate value is cut to 8 bits.
  z80_begin(z, 1, 7);
  z80_reg(z, r) = static_cast<z80_u8>(n);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_r_hl(z80_context* z, z80_u32 next, int r, int, int) {
  z80_begin(z, 1, 7);
  z80_reg(z, r) = z80_read8(z80_hl(z));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_hl_r(z80_context* z, z80_u32 next, int r, int, int) {
  z80_begin(z, 1, 7);
  z80_write8(z80_hl(z), z80_reg(z, r));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_hl_n(z80_context* z, z80_u32 next, int, int n, int) {
  // LD (HL),n costs 10 T-states against 7 for LD (HL),r, because it has an extra operand byte to
  // fetch.
  z80_begin(z, 1, 10);
  z80_write8(z80_hl(z), static_cast<z80_u8>(n));
  return next;
}

// LD A,(BC) / LD A,(DE): rr 0 or 1.
Z80_INLINE z80_u32 z80_i_ld_a_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 7);
  z->A = z80_read8(z80_pair(z, rr));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_rr_a(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 7);
  z80_write8(z80_pair(z, rr), z->A);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_a_mem(z80_context* z, z80_u32 next, int, int, int nn) {
  // nn is the folded 16-bit address. The cost of 13 covers the two address bytes.
  z80_begin(z, 1, 13);
  z->A = z80_read8(static_cast<z80_u16>(nn));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_mem_a(z80_context* z, z80_u32 next, int, int, int nn) {
  z80_begin(z, 1, 13);
  z80_write8(static_cast<z80_u16>(nn), z->A);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_rr_nn(z80_context* z, z80_u32 next, int rr, int, int nn) {
  z80_begin(z, 1, 10);
  z80_set_rr(z, rr, static_cast<unsigned>(nn));
  return next;
}

// LD rr,(nn): prefix 0 for the one-byte LD HL,(nn), 1 for the ED forms.
Z80_INLINE z80_u32 z80_i_ld_rr_mem(z80_context* z, z80_u32 next, int rr, int ed, int nn) {
  // The ED forms count two refreshes and 20 T-states; LD HL,(nn) counts one and 16. Both leave wz
  // at nn + 1.
  z80_begin(z, ed ? 2 : 1, ed ? 20 : 16);
  z80_set_rr(z, rr, z80_read16(static_cast<z80_u16>(nn)));
  z->wz = static_cast<z80_u16>(nn + 1);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_mem_rr(z80_context* z, z80_u32 next, int rr, int ed, int nn) {
  // The pair is written low byte at nn, high byte at nn + 1.
  z80_begin(z, ed ? 2 : 1, ed ? 20 : 16);
  z80_write16(static_cast<z80_u16>(nn), z80_pair(z, rr));
  z->wz = static_cast<z80_u16>(nn + 1);
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_sp_hl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 6);
  z->SP = z80_hl(z);
  return next;
}

Z80_INLINE z80_u32 z80_i_push(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 11);
  // For PUSH, code 3 means AF, with A as the high byte, instead of the SP that z80_pair would
  // give.
  z80_push(z, rr == 3 ? static_cast<unsigned>(z->A << 8 | z->F) : z80_pair(z, rr));
  return next;
}

Z80_INLINE z80_u32 z80_i_pop(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 10);
  const z80_u16 v = z80_pop(z);
  // POP AF puts the high byte in A and the low byte in F.
  if (rr == 3)
    z80_set_pair(z->A, z->F, v);
  else
    z80_set_rr(z, rr, v);
  return next;
}

// ---- Members: exchanges ---------------------------------------------------------------------

Z80_INLINE void z80_swap(z80_u8& a, z80_u8& b) {
  const z80_u8 t = a;
  a = b;
  b = t;
}

Z80_INLINE z80_u32 z80_i_ex_af(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  // alt_regs[0] is A' and alt_regs[1] is F', matching the field comment.
  z80_swap(z->A, z->alt_regs[0]);
  z80_swap(z->F, z->alt_regs[1]);
  return next;
}

Z80_INLINE z80_u32 z80_i_exx(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  // EXX swaps BC, DE and HL with alt_regs[2] to alt_regs[7] and leaves A and F alone.
  z80_swap(z->B, z->alt_regs[2]);
  z80_swap(z->C, z->alt_regs[3]);
  z80_swap(z->D, z->alt_regs[4]);
  z80_swap(z->E, z->alt_regs[5]);
  z80_swap(z->H, z->alt_regs[6]);
  z80_swap(z->L, z->alt_regs[7]);
  return next;
}

Z80_INLINE z80_u32 z80_i_ex_de_hl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  z80_swap(z->D, z->H);
  z80_swap(z->E, z->L);
  return next;
}

Z80_INLINE z80_u32 z80_i_ex_sp_hl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 19);
  // Both stack bytes are read before either is written, so the old stack word ends up in HL and
  // the old HL on the stack. wz then takes the new HL.
  const z80_u8 lo = z80_read8(z->SP);
  const z80_u8 hi = z80_read8(static_cast<z80_u16>(z->SP + 1));
  z80_write8(z->SP, z->L);
  z80_write8(static_cast<z80_u16>(z->SP + 1), z->H);
  z->H = hi;
  z->L = lo;
  z->wz = z80_hl(z);
  return next;
}

// ---- Members: 8-bit arithmetic and logic ----------------------------------------------------

Z80_INLINE z80_u32 z80_i_alu_r(z80_context* z, z80_u32 next, int op, int r, int) {
  z80_begin(z, 1, 4);
  z80_alu(z, op, z80_reg(z, r));
  return next;
}

Z80_INLINE z80_u32 z80_i_alu_n(z80_context* z, z80_u32 next, int op, int n, int) {
  z80_begin(z, 1, 7);
  z80_alu(z, op, static_cast<z80_u8>(n));
  return next;
}

Z80_INLINE z80_u32 z80_i_alu_hl(z80_context* z, z80_u32 next, int op, int, int) {
  z80_begin(z, 1, 7);
  z80_alu(z, op, z80_read8(z80_hl(z)));
  return next;
}

Z80_INLINE z80_u32 z80_i_inc_r(z80_context* z, z80_u32 next, int r, int, int) {
  z80_begin(z, 1, 4);
  // A reference, so the register is read and written in place.
  z80_u8& reg = z80_reg(z, r);
  reg = z80_inc8(z, reg);
  return next;
}

Z80_INLINE z80_u32 z80_i_dec_r(z80_context* z, z80_u32 next, int r, int, int) {
  z80_begin(z, 1, 4);
  z80_u8& reg = z80_reg(z, r);
  reg = z80_dec8(z, reg);
  return next;
}

Z80_INLINE z80_u32 z80_i_inc_hl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 11);
  // The address is taken once, so the read and the write hit the same byte.
  const z80_u16 address = z80_hl(z);
  const z80_u8 r = z80_inc8(z, z80_read8(address));
  z80_write8(address, r);
  return next;
}

Z80_INLINE z80_u32 z80_i_dec_hl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 11);
  const z80_u16 address = z80_hl(z);
  const z80_u8 r = z80_dec8(z, z80_read8(address));
  z80_write8(address, r);
  return next;
}

Z80_INLINE z80_u32 z80_i_neg(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 2, 8);
  const unsigned a = z->A;
  // 0u - a wraps: A 0x01 gives 0xFF with H and C set. P/V is set only for 0x80, which stays 0x80.
  // C is clear only when A was 0.
  const z80_u8 r = static_cast<z80_u8>(0u - a);
  z->A = r;
  z->F = static_cast<z80_u8>(z80_sz53_table[r] | ((a ^ r) & 0x10) | (a == 0x80 ? 0x04 : 0) | 0x02 |
                             (a != 0 ? 0x01 : 0));
  return next;
}

Z80_INLINE z80_u32 z80_i_daa(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  const unsigned a = z->A;
  // The low digit is corrected by 6 when H is set or the digit is above 9. The high digit is
  // corrected by 0x60 when C is set or A is above 0x99. For example, A 0x9A with N clear gives a
  // low correction of 6 (m 0xA0), then a high one (r 0x00).
  const unsigned low = ((z->F & Z80_FLAG_H) || (a & 0x0F) > 9) ? 6 : 0;
  const unsigned high = ((z->F & Z80_FLAG_C) || a > 0x99) ? 0x60 : 0;
  unsigned m, r;
  // N marks that the last operation was a subtraction, so the corrections are subtracted instead
  // of added.
  if (z->F & Z80_FLAG_N) {
    m = (a - low) & 0xFF;
    r = (m - high) & 0xFF;
  } else {
    m = (a + low) & 0xFF;
    r = (m + high) & 0xFF;
  }
  z->A = static_cast<z80_u8>(r);
  // N and the old C are kept, and C is also set when A was above 0x99. H is the change in bit 4
  // from a to m. For 0x9A the result is 0x00 with Z, P/V, H and C set.
  z->F = static_cast<z80_u8>((z->F & 0x03) | (a > 0x99 ? 0x01 : 0) | ((a ^ m) & 0x10) |
                             z80_sz53p_table[r]);
  return next;
}

Z80_INLINE z80_u32 z80_i_cpl(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  z->A = static_cast<z80_u8>(~z->A);
  // S, Z, P/V and C are kept. H and N are set, and bits 5 and 3 come from the new A.
  z->F = static_cast<z80_u8>((z->F & 0xC5) | (z->A & 0x28) | 0x12);
  return next;
}

Z80_INLINE z80_u32 z80_i_scf(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  // S, Z and P/V are kept, H and N are cleared, and C is set. Bits 5 and 3 come from A.
  z->F = static_cast<z80_u8>((z->F & 0xC4) | (z->A & 0x28) | 0x01);
  return next;
}

Z80_INLINE z80_u32 z80_i_ccf(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  const unsigned c = z->F & 0x01;
  // The old C is moved into H, and the final ^ 0x01 inverts C. For example, C 1 gives H set and C
  // clear.
  z->F = static_cast<z80_u8>(((z->F & 0xC5) | (c << 4) | (z->A & 0x28)) ^ 0x01);
  return next;
}

// The four accumulator rotates: rot 0 RLCA, 1 RRCA, 2 RLA, 3 RRA.
Z80_INLINE z80_u32 z80_i_rot_a(z80_context* z, z80_u32 next, int rot, int, int) {
  z80_begin(z, 1, 4);
  // The old carry is taken before F is rewritten, because RLA and RRA feed it back in.
  const unsigned a = z->A, c = z->F & 0x01u;
  unsigned r, out;
  switch (rot) {
    case 0:
      r = (a << 1 | a >> 7) & 0xFF;
      out = a >> 7;
      break;
    case 1:
      r = (a >> 1 | a << 7) & 0xFF;
      out = a & 1;
      break;
    case 2:
      r = (a << 1 | c) & 0xFF;
      out = a >> 7;
      break;
    default:
      r = (c << 7) | (a >> 1);
      out = a & 1;
      break;
  }
  z->A = static_cast<z80_u8>(r);
  // Unlike the CB rotates, these keep S, Z and P/V (0xC4) and clear only H and N.
  z->F = static_cast<z80_u8>((z->F & 0xC4) | out | (r & 0x28));
  return next;
}

// ---- Members: 16-bit arithmetic -------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_inc_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 6);
  // No flags change. z80_set_rr cuts the sum to 16 bits, so 0xFFFF + 1 gives 0x0000.
  z80_set_rr(z, rr, z80_pair(z, rr) + 1u);
  return next;
}

Z80_INLINE z80_u32 z80_i_dec_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 6);
  z80_set_rr(z, rr, z80_pair(z, rr) - 1u);
  return next;
}

Z80_INLINE z80_u32 z80_i_add_hl_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 1, 11);
  // HL is read twice: as the first operand, and again by z80_pair when rr is 2, so ADD HL,HL
  // doubles it.
  z80_set_pair(z->H, z->L, z80_add16(z, z80_hl(z), z80_pair(z, rr)));
  return next;
}

Z80_INLINE z80_u32 z80_i_adc_hl_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  // These are ED forms: two refreshes and 15 T-states. The flags come from z80_adc_hl and
  // z80_sbc_hl.
  z80_begin(z, 2, 15);
  z80_adc_hl(z, z80_pair(z, rr));
  return next;
}

Z80_INLINE z80_u32 z80_i_sbc_hl_rr(z80_context* z, z80_u32 next, int rr, int, int) {
  z80_begin(z, 2, 15);
  z80_sbc_hl(z, z80_pair(z, rr));
  return next;
}

// ---- Members: CB prefix ---------------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_rot_r(z80_context* z, z80_u32 next, int rot, int r, int) {
  // CB forms count two refreshes. The rotated value goes back into the same register.
  z80_begin(z, 2, 8);
  z80_u8& reg = z80_reg(z, r);
  reg = z80_rotate(z, rot, reg);
  return next;
}

Z80_INLINE z80_u32 z80_i_bit_r(z80_context* z, z80_u32 next, int b, int r, int) {
  z80_begin(z, 2, 8);
  const z80_u8 v = z80_reg(z, r);
  // The register form takes bits 5 and 3 from the value it tests.
  z80_bit(z, b, v, v);
  return next;
}

Z80_INLINE z80_u32 z80_i_bit_hl(z80_context* z, z80_u32 next, int b, int, int) {
  z80_begin(z, 2, 12);
  // The (HL) form takes bits 5 and 3 from the high byte of wz, whatever the last instruction that
  // wrote wz left there.
  z80_bit(z, b, z80_read8(z80_hl(z)), z->wz >> 8);
  return next;
}

Z80_INLINE z80_u32 z80_i_set_r(z80_context* z, z80_u32 next, int b, int r, int) {
  z80_begin(z, 2, 8);
  // b is the bit number 0 to 7, so 1u << b is the single bit to set. The register form changes no
  // flags.
  z80_reg(z, r) |= static_cast<z80_u8>(1u << b);
  return next;
}

Z80_INLINE z80_u32 z80_i_res_r(z80_context* z, z80_u32 next, int b, int r, int) {
  z80_begin(z, 2, 8);
  z80_reg(z, r) &= static_cast<z80_u8>(~(1u << b));
  return next;
}

Z80_INLINE z80_u32 z80_i_set_hl(z80_context* z, z80_u32 next, int b, int, int) {
  z80_begin(z, 2, 15);
  const z80_u16 address = z80_hl(z);
  // This is a read-modify-write of one byte, with no flag change.
  z80_write8(address, static_cast<z80_u8>(z80_read8(address) | (1u << b)));
  return next;
}

Z80_INLINE z80_u32 z80_i_res_hl(z80_context* z, z80_u32 next, int b, int, int) {
  z80_begin(z, 2, 15);
  const z80_u16 address = z80_hl(z);
  z80_write8(address, static_cast<z80_u8>(z80_read8(address) & ~(1u << b)));
  return next;
}

// ---- Members: IX and IY ---------------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_ld_ix_nn(z80_context* z, z80_u32 next, int idx, int, int nn) {
  // The DD and FD forms count two refreshes. idx chooses which index register is loaded.
  z80_begin(z, 2, 14);
  z80_index(z, idx) = static_cast<z80_u16>(nn);
  return next;
}

Z80_INLINE z80_u32 z80_i_push_ix(z80_context* z, z80_u32 next, int idx, int, int) {
  z80_begin(z, 2, 15);
  z80_push(z, z80_index(z, idx));
  return next;
}

Z80_INLINE z80_u32 z80_i_pop_ix(z80_context* z, z80_u32 next, int idx, int, int) {
  z80_begin(z, 2, 14);
  z80_index(z, idx) = z80_pop(z);
  return next;
}

// ADD IX,rr: rr 2 names the index register itself.
Z80_INLINE z80_u32 z80_i_add_ix_rr(z80_context* z, z80_u32 next, int idx, int rr, int) {
  z80_begin(z, 2, 15);
  z80_u16& ix = z80_index(z, idx);
  // With rr 2, the index register is added to itself (ADD IX,IX), not HL. The flags and wz come
  // from z80_add16.
  ix = z80_add16(z, ix, rr == 2 ? ix : z80_pair(z, rr));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_r_ixd(z80_context* z, z80_u32 next, int idx, int r, int d) {
  z80_begin(z, 2, 19);
  // All the (IX+d) forms recompute the address from the index register and the folded signed d.
  z80_reg(z, r) = z80_read8(z80_index_address(z, idx, d));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_ixd_r(z80_context* z, z80_u32 next, int idx, int r, int d) {
  z80_begin(z, 2, 19);
  z80_write8(z80_index_address(z, idx, d), z80_reg(z, r));
  return next;
}

Z80_INLINE z80_u32 z80_i_ld_ixd_n(z80_context* z, z80_u32 next, int idx, int n, int d) {
  z80_begin(z, 2, 19);
  z80_write8(z80_index_address(z, idx, d), static_cast<z80_u8>(n));
  return next;
}

Z80_INLINE z80_u32 z80_i_alu_ixd(z80_context* z, z80_u32 next, int idx, int op, int d) {
  z80_begin(z, 2, 19);
  z80_alu(z, op, z80_read8(z80_index_address(z, idx, d)));
  return next;
}

Z80_INLINE z80_u32 z80_i_inc_ixd(z80_context* z, z80_u32 next, int idx, int, int d) {
  z80_begin(z, 2, 23);
  // The address is computed twice. It gives the same value both times, because z80_inc8 writes
  // only F between the two calls.
  const z80_u8 r = z80_inc8(z, z80_read8(z80_index_address(z, idx, d)));
  z80_write8(z80_index_address(z, idx, d), r);
  return next;
}

Z80_INLINE z80_u32 z80_i_dec_ixd(z80_context* z, z80_u32 next, int idx, int, int d) {
  z80_begin(z, 2, 23);
  const z80_u8 r = z80_dec8(z, z80_read8(z80_index_address(z, idx, d)));
  z80_write8(z80_index_address(z, idx, d), r);
  return next;
}

Z80_INLINE z80_u32 z80_i_bit_ixd(z80_context* z, z80_u32 next, int idx, int b, int d) {
  z80_begin(z, 2, 20);
  // wz takes the effective address, and its high byte then supplies bits 5 and 3 of F.
  z->wz = z80_index_address(z, idx, d);
  z80_bit(z, b, z80_read8(z->wz), z->wz >> 8);
  return next;
}

Z80_INLINE z80_u32 z80_i_set_ixd(z80_context* z, z80_u32 next, int idx, int b, int d) {
  z80_begin(z, 2, 23);
  const z80_u8 v = z80_read8(z80_index_address(z, idx, d));
  z80_write8(z80_index_address(z, idx, d), static_cast<z80_u8>(v | (1u << b)));
  return next;
}

Z80_INLINE z80_u32 z80_i_res_ixd(z80_context* z, z80_u32 next, int idx, int b, int d) {
  z80_begin(z, 2, 23);
  const z80_u8 v = z80_read8(z80_index_address(z, idx, d));
  z80_write8(z80_index_address(z, idx, d), static_cast<z80_u8>(v & ~(1u << b)));
  return next;
}

// ---- Members: control flow ------------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_jp(z80_context* z, z80_u32, int, int, int target) {
  z80_begin(z, 1, 10);
  // JP ignores next. The target goes both into wz and out as the next address.
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_jp_cc(z80_context* z, z80_u32 next, int cc, int, int target) {
  z80_begin(z, 1, 10);
  // JP cc costs 10 T-states either way. A jump not taken leaves wz unchanged.
  if (!z80_condition(z, cc)) return next;
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_jp_hl(z80_context* z, z80_u32, int, int, int) {
  z80_begin(z, 1, 4);
  // JP (HL) returns HL itself and does not touch wz.
  return z80_hl(z);
}

Z80_INLINE z80_u32 z80_i_jr(z80_context* z, z80_u32, int, int, int target) {
  z80_begin(z, 1, 12);
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_jr_cc(z80_context* z, z80_u32 next, int cc, int, int target) {
  // The refresh is counted first. The cost depends on the outcome: 7 T-states when not taken and
  // 12 when taken.
  z80_refresh(z, 1);
  if (!z80_condition(z, cc)) {
    z->cycles += 7;
    return next;
  }
  z->cycles += 12;
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_djnz(z80_context* z, z80_u32 next, int, int, int target) {
  z80_refresh(z, 1);
  // B is decremented before the test. B 1 falls through at 8 T-states, while B 0 wraps to 0xFF and
  // loops 255 more times.
  z->B = static_cast<z80_u8>(z->B - 1);
  if (z->B == 0) {
    z->cycles += 8;
    return next;
  }
  z->cycles += 13;
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_call(z80_context* z, z80_u32 next, int, int, int target) {
  z80_begin(z, 1, 17);
  // next is pushed as the return address, so a later z80_i_ret pops it and resumes there.
  z80_push(z, next);
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_call_cc(z80_context* z, z80_u32 next, int cc, int, int target) {
  z80_refresh(z, 1);
  if (!z80_condition(z, cc)) {
    // A call not taken costs 10 T-states and pushes nothing; a taken call costs 17.
    z->cycles += 10;
    return next;
  }
  z->cycles += 17;
  z80_push(z, next);
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_rst(z80_context* z, z80_u32 next, int, int, int target) {
  // target is the folded restart address. Otherwise this matches CALL, at 11 T-states.
  z80_begin(z, 1, 11);
  z80_push(z, next);
  z->wz = static_cast<z80_u16>(target);
  return static_cast<z80_u32>(target);
}

Z80_INLINE z80_u32 z80_i_ret(z80_context* z, z80_u32, int, int, int) {
  z80_begin(z, 1, 10);
  // The popped address goes to wz and is also returned as the next address.
  z->wz = z80_pop(z);
  return z->wz;
}

Z80_INLINE z80_u32 z80_i_ret_cc(z80_context* z, z80_u32 next, int cc, int, int) {
  z80_refresh(z, 1);
  if (!z80_condition(z, cc)) {
    // A return not taken costs 5 T-states; a taken return costs 11 and pops.
    z->cycles += 5;
    return next;
  }
  z->cycles += 11;
  z->wz = z80_pop(z);
  return z->wz;
}

// RETN and RETI behave alike.
Z80_INLINE z80_u32 z80_i_retn(z80_context* z, z80_u32, int, int, int) {
  z80_begin(z, 2, 14);
  z->wz = z80_pop(z);
  // IFF1 is restored from IFF2, which interrupt entry can leave holding the state from before an
  // NMI.
  z->IFF1 = z->IFF2;
  return z->wz;
}

// ---- Members: processor control -------------------------------------------------------------

Z80_INLINE z80_u32 z80_i_di(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  z->IFF1 = z->IFF2 = 0;
  return next;
}

Z80_INLINE z80_u32 z80_i_ei(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  z->IFF1 = z->IFF2 = 1;
  // ei_delay makes the run loop hold off the maskable interrupt for one iteration, so the
  // instruction after EI runs first.
  z->ei_delay = 1;
  return next;
}

Z80_INLINE z80_u32 z80_i_im1(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 2, 8);
  // IM 1 and IM 0 enter at the same Z80_IRQ_ENTRY, so only IM 1 needs a member here.
  z->IM = 1;
  return next;
}

// HALT returns its own address; the run loop waits out the slice and steps past it on an
// interrupt.
Z80_INLINE z80_u32 z80_i_halt(z80_context* z, z80_u32 next, int, int, int) {
  z80_begin(z, 1, 4);
  z->halted = 1;
  // HALT is one byte, so next - 1 is its own address, and the run loop sees it again until an
  // interrupt. The mask wraps next 0 to 0xFFFF.
  return (next - 1) & 0xFFFF;
}

Z80_INLINE z80_u32 z80_i_out_n_a(z80_context* z, z80_u32 next, int, int n, int) {
  z80_begin(z, 1, 11);
  // A forms the high byte of the port and n the low byte: A 0x12 with n 0x34 gives port 0x1234.
  z80_port_out(static_cast<z80_u16>(z->A << 8 | n), z->A);
  return next;
}

// LDIR: one transfer per execution; repeats by returning its own address. The cost is added
// after the two bus accesses.
Z80_INLINE z80_u32 z80_i_ldir(z80_context* z, z80_u32 next, int, int, int) {
  z80_refresh(z, 2);
  const z80_u16 hl = z80_hl(z), de = z80_de(z);
  const z80_u8 v = z80_read8(hl);
  z80_write8(de, v);
  // n is the copied byte plus A. Its bit 3 becomes X and its bit 1 moves to bit 5 as Y. For
  // example, v 0x05 with A 0x03 gives n 0x08, so X is set and Y is clear.
  const unsigned n = (v + z->A) & 0xFF;
  const z80_u16 bc = static_cast<z80_u16>(z80_bc(z) - 1);
  z80_set_pair(z->H, z->L, hl + 1u);
  z80_set_pair(z->D, z->E, de + 1u);
  z80_set_pair(z->B, z->C, bc);
  // S, Z and C are kept, and H and N are cleared. P/V stays set while BC is nonzero after the
  // decrement.
  z->F = static_cast<z80_u8>((z->F & 0xC1) | (n & 0x08) | ((n & 0x02) << 4) | (bc ? 0x04 : 0));
  // BC reaching 0 ends the copy at 16 T-states. A BC of 0 at the start wraps to 0xFFFF, so 65536
  // bytes are copied.
  if (bc == 0) {
    z->cycles += 16;
    return next;
  }
  z->cycles += 21;
  // LDIR is two bytes (ED B0), so next - 2 is its own address. wz is set to that address plus 1
  // while the copy repeats.
  const z80_u32 self = (next - 2) & 0xFFFF;
  z->wz = static_cast<z80_u16>(self + 1);
  return self;
}
