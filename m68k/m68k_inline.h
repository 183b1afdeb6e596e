// The runtime's hottest pieces, inline: operand access (folded into every operation), the
// condition test and the stack moves that translated branches, calls and returns use directly, and
// the small helpers the operations share. Included by m68k/m68k.h; include that instead.
#pragma once

#include "m68k/m68k.h"

// Operand access is folded into every operation that uses it, never called out of line.
#define M68K_ALWAYS_INLINE inline __attribute__((always_inline))

// ---- Sizes and descriptor fields ---------------------------------------------------------------

// Every size other than 1 and 2 is a long.
constexpr uint32_t m68k_size_mask(int size) {
  return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}
constexpr uint32_t m68k_size_msb(int size) {
  return size == 1 ? 0x80u : size == 2 ? 0x8000u : 0x80000000u;
}
constexpr int m68k_size_bits(int size) { return size == 1 ? 8 : size == 2 ? 16 : 32; }

constexpr uint32_t m68k_sext16(uint32_t x) { return uint32_t(int32_t(int16_t(uint16_t(x)))); }

constexpr int m68k_op_mode(m68k_operand op) { return int(op.ea & 0xFF); }
// Register 0-7 (only the low three bits count, so a damaged descriptor stays inside regs).
constexpr int m68k_op_reg(m68k_operand op) { return int((op.ea >> 8) & 7); }
constexpr uint32_t m68k_op_disp(m68k_operand op) { return uint32_t(op.ea >> 32); }
// The index register of modes 6 and 8, 0-15 as in regs.
constexpr int m68k_op_xreg(m68k_operand op) { return int((op.ea >> 16) & 15); }

// The value the index register of modes 6 and 8 contributes.
M68K_ALWAYS_INLINE uint32_t m68k_op_index(const m68k_context* ctx, m68k_operand op) {
  const uint32_t x = ctx->regs[m68k_op_xreg(op)];
  return (op.ea & (uint64_t(1) << 20)) ? x : m68k_sext16(x);
}

// The step of (An)+ and -(An): the size, but 2 for a byte through A7.
constexpr uint32_t m68k_op_step(int reg, int size) {
  return size == 1 ? (reg == 7 ? 2u : 1u) : size == 2 ? 2u : 4u;
}

// ---- Bus access by size ------------------------------------------------------------------------
// ROM and RAM inside the open windows are read and written here; everything else goes through
// the bus functions.

M68K_ALWAYS_INLINE uint32_t m68k_load_be16(const uint8_t* p) { return uint32_t(p[0] << 8 | p[1]); }

M68K_ALWAYS_INLINE uint32_t m68k_load_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The offset of an access of the size at address inside the window when the whole access lies
// there, else -1.
M68K_ALWAYS_INLINE int64_t m68k_window_offset(const m68k_bus_window& w, uint32_t address,
                                              int size) {
  if (size == 1) {
    const uint32_t o = (address & 0xFFFFFF) - w.start;
    return o < w.size ? int64_t(o) : -1;
  }
  const uint32_t o = (address & 0xFFFFFE) - w.start;
  return o < (size == 2 ? w.size : w.long_limit) ? int64_t(o) : -1;
}

M68K_ALWAYS_INLINE uint32_t m68k_window_read(const uint8_t* p, int size) {
  return size == 1 ? p[0] : size == 2 ? m68k_load_be16(p) : m68k_load_be32(p);
}

M68K_ALWAYS_INLINE uint32_t m68k_bus_read(uint32_t address, int size) {
  const m68k_bus_windows& w = m68k_bus_direct;
  const int64_t in_ram = m68k_window_offset(w.ram, address, size);
  if (in_ram >= 0) return m68k_window_read(w.ram.base + in_ram, size);
  const int64_t in_rom = m68k_window_offset(w.rom, address, size);
  if (in_rom >= 0) return m68k_window_read(w.rom.base + in_rom, size);
  if (size == 1) return m68k_read8(address);
  if (size == 2) return m68k_read16(address);
  return m68k_read32(address);
}

M68K_ALWAYS_INLINE void m68k_bus_write(uint32_t address, int size, uint32_t value) {
  const m68k_bus_window& ram = m68k_bus_direct.ram;
  const int64_t in_ram = m68k_window_offset(ram, address, size);
  if (in_ram >= 0) {
    uint8_t* p = ram.base + in_ram;
    if (size == 1) {
      p[0] = uint8_t(value);
    } else if (size == 2) {
      p[0] = uint8_t(value >> 8);
      p[1] = uint8_t(value);
    } else {
      p[0] = uint8_t(value >> 24);
      p[1] = uint8_t(value >> 16);
      p[2] = uint8_t(value >> 8);
      p[3] = uint8_t(value);
    }
    return;
  }
  if (size == 1)
    m68k_write8(address, uint8_t(value));
  else if (size == 2)
    m68k_write16(address, uint16_t(value));
  else
    m68k_write32(address, value);
}

// ---- Condition codes ---------------------------------------------------------------------------

// Replaces the condition codes named in `which` with those of `flags`; the rest of sr stays.
M68K_ALWAYS_INLINE void m68k_set_flags(m68k_context* ctx, uint32_t which, uint32_t flags) {
  ctx->sr = uint16_t((ctx->sr & ~which) | (flags & which));
}

// X as 0 or 1.
inline uint32_t m68k_x_bit(const m68k_context* ctx) { return (ctx->sr & M68K_SR_X) ? 1u : 0u; }

// Z of the extended and decimal operations: cleared by a non-zero result, otherwise kept, so
// that a chain over a multi-word number leaves Z set only when every word was 0.
inline uint32_t m68k_sticky_z(const m68k_context* ctx, uint32_t r) {
  return r != 0 ? 0u : (ctx->sr & M68K_SR_Z);
}

// N and Z of a result already reduced to the size.
constexpr uint32_t m68k_nz(uint32_t r, int size) {
  return ((r & m68k_size_msb(size)) ? M68K_SR_N : 0u) | (r == 0 ? M68K_SR_Z : 0u);
}

// ---- Operand access ----------------------------------------------------------------------------

M68K_ALWAYS_INLINE uint32_t m68k_ea_address(const m68k_context* ctx, m68k_operand op) {
  const int reg = m68k_op_reg(op);
  switch (m68k_op_mode(op)) {
    case M68K_MODE_DREG: return ctx->regs[reg];
    case M68K_MODE_AREG:
    case M68K_MODE_IND:
    case M68K_MODE_POSTINC:
    case M68K_MODE_PREDEC: return ctx->regs[8 + reg];
    case M68K_MODE_DISP: return ctx->regs[8 + reg] + m68k_op_disp(op);
    case M68K_MODE_INDEX: return ctx->regs[8 + reg] + m68k_op_disp(op) + m68k_op_index(ctx, op);
    case M68K_MODE_ABS: return op.ext;
    case M68K_MODE_PCINDEX: return op.ext + m68k_op_index(ctx, op);
    case M68K_MODE_IMM: return op.ext;
    default: return 0;
  }
}

// Register and immediate operands answer in the switch; every memory mode only forms its
// address there, so that the bus access is written once and a member's constant mode leaves
// exactly one behind.
M68K_ALWAYS_INLINE uint32_t m68k_read_operand(m68k_context* ctx, m68k_operand op, int size) {
  const int reg = m68k_op_reg(op);
  uint32_t* an = &ctx->regs[8 + reg];
  uint32_t address;
  switch (m68k_op_mode(op)) {
    case M68K_MODE_DREG: return ctx->regs[reg] & m68k_size_mask(size);
    case M68K_MODE_AREG: return *an & m68k_size_mask(size);
    case M68K_MODE_IMM: return op.ext & m68k_size_mask(size);
    case M68K_MODE_POSTINC:
      address = *an;
      *an = address + m68k_op_step(reg, size);
      break;
    case M68K_MODE_PREDEC:
      *an -= m68k_op_step(reg, size);
      address = *an;
      break;
    case M68K_MODE_IND:
    case M68K_MODE_DISP:
    case M68K_MODE_INDEX:
    case M68K_MODE_ABS:
    case M68K_MODE_PCINDEX: address = m68k_ea_address(ctx, op); break;
    default: address = 0; break;
  }
  return m68k_bus_read(address, size);
}

// As for reads: (An)+ steps An after the write, -(An) before it.
M68K_ALWAYS_INLINE void m68k_write_operand(m68k_context* ctx, m68k_operand op, int size,
                                           uint32_t value) {
  const int reg = m68k_op_reg(op);
  uint32_t* an = &ctx->regs[8 + reg];
  uint32_t address;
  uint32_t step_after = 0;
  switch (m68k_op_mode(op)) {
    case M68K_MODE_DREG: {
      const uint32_t m = m68k_size_mask(size);
      ctx->regs[reg] = (ctx->regs[reg] & ~m) | (value & m);
      return;
    }
    case M68K_MODE_AREG: *an = value; return;
    case M68K_MODE_POSTINC:
      address = *an;
      step_after = m68k_op_step(reg, size);
      break;
    case M68K_MODE_PREDEC:
      *an -= m68k_op_step(reg, size);
      address = *an;
      break;
    case M68K_MODE_IND:
    case M68K_MODE_DISP:
    case M68K_MODE_INDEX:
    case M68K_MODE_ABS:
    case M68K_MODE_PCINDEX:
    case M68K_MODE_IMM: address = m68k_ea_address(ctx, op); break;
    default: address = 0; break;
  }
  m68k_bus_write(address, size, value);
  if (step_after) *an = address + step_after;
}

M68K_ALWAYS_INLINE m68k_operand m68k_resolve_dst(m68k_context* ctx, m68k_operand op, int size) {
  const int reg = m68k_op_reg(op);
  uint32_t* an = &ctx->regs[8 + reg];
  switch (m68k_op_mode(op)) {
    case M68K_MODE_DREG:
    case M68K_MODE_AREG:
    case M68K_MODE_IMM: return op;
    case M68K_MODE_POSTINC: {
      const uint32_t address = *an;
      *an = address + m68k_op_step(reg, size);
      return m68k_operand{M68K_MODE_ABS, address};
    }
    case M68K_MODE_PREDEC: *an -= m68k_op_step(reg, size); return m68k_operand{M68K_MODE_ABS, *an};
    case M68K_MODE_IND:
    case M68K_MODE_DISP:
    case M68K_MODE_INDEX:
    case M68K_MODE_ABS:
    case M68K_MODE_PCINDEX: return m68k_operand{M68K_MODE_ABS, m68k_ea_address(ctx, op)};
    default: return m68k_operand{M68K_MODE_ABS, 0};
  }
}

// ---- Stack and conditions ----------------------------------------------------------------------

inline void m68k_push16(m68k_context* ctx, uint32_t value) {
  ctx->regs[15] -= 2;
  m68k_bus_write(ctx->regs[15], 2, value);
}

inline uint16_t m68k_pop16(m68k_context* ctx) {
  const uint16_t value = uint16_t(m68k_bus_read(ctx->regs[15], 2));
  ctx->regs[15] += 2;
  return value;
}

inline void m68k_push32(m68k_context* ctx, uint32_t value) {
  ctx->regs[15] -= 4;
  m68k_bus_write(ctx->regs[15], 4, value);
}

inline uint32_t m68k_pop32(m68k_context* ctx) {
  const uint32_t value = m68k_bus_read(ctx->regs[15], 4);
  ctx->regs[15] += 4;
  return value;
}

inline int m68k_test_cond(const m68k_context* ctx, int cc) {
  const uint32_t sr = ctx->sr;
  const bool c = sr & M68K_SR_C, v = sr & M68K_SR_V, z = sr & M68K_SR_Z, n = sr & M68K_SR_N;
  switch (cc & 15) {
    case 0: return 1;
    case 1: return 0;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return !z && n == v;
    default: return z || n != v;
  }
}
