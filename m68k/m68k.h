// The 68000 processor state and the runtime operations that translated 68000 instructions call.
//
// Every operation takes the context first, receives its operands as m68k_operand descriptors
// with a size of 1, 2 or 4 bytes (any other size is handled as 4), reaches memory only through
// the bus functions of m68k/m68k_bus.h and writes the condition codes into sr before it returns.
// Nothing here throws, allocates or has state outside the context.
#pragma once

#include <cstdint>

#include "m68k/m68k_bus.h"

// The complete state of the emulated 68000 (the first part of the machine record).
struct m68k_context {
  uint32_t regs[16];      // 0-7 D0-D7, 8-15 A0-A7; A7 is always the active stack pointer
  uint32_t pc;            // address of the next instruction
  uint16_t sr;            // T 0x8000, S 0x2000, mask 0x0700, X N Z V C 0x1F
  uint8_t stopped;        // 1 after STOP until an interrupt or exception is entered
  uint8_t irq_pending;    // 1 while an interrupt request waits
  uint8_t irq_level;      // level 1-7 of the waiting request (0 is taken as 1)
  uint8_t irq_vector;     // autovector of the waiting request (24 + level)
  uint64_t instructions;  // translated instructions executed since reset, plus interrupts taken
  uint64_t exceptions;    // exceptions and interrupts taken since reset
  uint64_t cycles;        // clock cycles since reset
  uint32_t other_sp;      // the stack pointer of the mode that is not active

  // Every field, a field added later too (not the padding between them).
  bool operator==(const m68k_context&) const = default;
};

// An operand as a translated instruction passes it: the addressing mode with everything that
// could be resolved ahead of time already resolved.
//   ea bits 0-7 mode (0-9), 8-15 register 0-7, 16-19 index register 0-15 (as in regs),
//   bit 20 long index (Xn.L), 32-63 signed displacement of modes 5 and 6.
//   ext: the address of mode 7, the PC-relative base of mode 8, the immediate of mode 9.
struct m68k_operand {
  uint64_t ea;
  uint32_t ext;
};

// Addressing modes of m68k_operand.
enum : int {
  M68K_MODE_DREG = 0,     // Dn
  M68K_MODE_AREG = 1,     // An
  M68K_MODE_IND = 2,      // (An)
  M68K_MODE_POSTINC = 3,  // (An)+
  M68K_MODE_PREDEC = 4,   // -(An)
  M68K_MODE_DISP = 5,     // (d16,An)
  M68K_MODE_INDEX = 6,    // (d8,An,Xn)
  M68K_MODE_ABS = 7,      // (xxx).W, (xxx).L, (d16,PC): the address in ext
  M68K_MODE_PCINDEX = 8,  // (d8,PC,Xn): the base in ext
  M68K_MODE_IMM = 9,      // #imm in ext
};

// Status register bits.
inline constexpr uint16_t M68K_SR_C = 0x0001;
inline constexpr uint16_t M68K_SR_V = 0x0002;
inline constexpr uint16_t M68K_SR_Z = 0x0004;
inline constexpr uint16_t M68K_SR_N = 0x0008;
inline constexpr uint16_t M68K_SR_X = 0x0010;
inline constexpr uint16_t M68K_SR_NZVC = 0x000F;
inline constexpr uint16_t M68K_SR_CCR = 0x001F;
inline constexpr uint16_t M68K_SR_MASK = 0x0700;
inline constexpr uint16_t M68K_SR_S = 0x2000;
inline constexpr uint16_t M68K_SR_T = 0x8000;
inline constexpr uint16_t M68K_SR_VALID = 0xA71F;  // the bits a whole-register write keeps

// Shift kinds of m68k_shift and bit-operation kinds of m68k_bitop.
enum : int {
  M68K_ASL = 0,
  M68K_ASR = 1,
  M68K_LSL = 2,
  M68K_LSR = 3,
  M68K_ROL = 4,
  M68K_ROR = 5,
  M68K_ROXL = 6,
  M68K_ROXR = 7,
};
enum : int { M68K_BTST = 0, M68K_BCHG = 1, M68K_BCLR = 2, M68K_BSET = 3 };

// Builds a descriptor: mode, register 0-7, index register 0-15 and whether it is used whole,
// displacement, ext.
constexpr m68k_operand m68k_make_operand(int mode, int reg = 0, int index = 0,
                                         bool index_long = false, int32_t displacement = 0,
                                         uint32_t ext = 0) {
  return m68k_operand{(uint64_t(uint32_t(mode)) & 0xFF) | (uint64_t(uint32_t(reg) & 0xFF) << 8) |
                          (uint64_t(uint32_t(index) & 0xF) << 16) |
                          (uint64_t(index_long ? 1 : 0) << 20) |
                          (uint64_t(uint32_t(displacement)) << 32),
                      ext};
}

// ---- Operand access --------------------------------------------------------------------------
// The effective address (Dn's value for mode 0, An's for modes 1-4 without a step); changes nothing.
inline uint32_t m68k_ea_address(const m68k_context* ctx, m68k_operand op);
// The operand's value zero-extended from the size; (An)+ and -(An) step An.
inline uint32_t m68k_read_operand(m68k_context* ctx, m68k_operand op, int size);
// Stores the value: the low part of Dn, all of An, or the bus for memory and immediate operands.
inline void m68k_write_operand(m68k_context* ctx, m68k_operand op, int size, uint32_t value);
// A memory operand reduced to its absolute address (mode 7), with the step of (An)+ or -(An)
// applied once; register and immediate operands come back unchanged.
inline m68k_operand m68k_resolve_dst(m68k_context* ctx, m68k_operand op, int size);

// ---- Stack, status register and conditions -----------------------------------------------------
inline void m68k_push16(m68k_context* ctx, uint32_t value);
inline uint16_t m68k_pop16(m68k_context* ctx);
inline void m68k_push32(m68k_context* ctx, uint32_t value);
inline uint32_t m68k_pop32(m68k_context* ctx);
void m68k_set_sr(m68k_context* ctx, uint32_t value);
void m68k_move_to_sr(m68k_context* ctx, m68k_operand source, int size);
void m68k_move_from_sr(m68k_context* ctx, m68k_operand destination, int size);
void m68k_move_from_ccr(m68k_context* ctx, m68k_operand destination, int size);
void m68k_set_usp(m68k_context* ctx, uint32_t value);
uint32_t m68k_get_usp(const m68k_context* ctx);
void m68k_set_ccr(m68k_context* ctx, uint32_t value);
void m68k_move_to_ccr(m68k_context* ctx, m68k_operand source, int size);
void m68k_ori_ccr(m68k_context* ctx, uint32_t imm);
void m68k_andi_ccr(m68k_context* ctx, uint32_t imm);
void m68k_eori_ccr(m68k_context* ctx, uint32_t imm);
// 1 when condition cc (0-15, taken modulo 16) holds for sr.
inline int m68k_test_cond(const m68k_context* ctx, int cc);
// DBcc on data register dreg; adds the whole cost; 1 when the branch is taken.
int m68k_dbcc(m68k_context* ctx, int dreg, int cc);

// The operations whose bodies m68k/m68k_ops.h holds. A unit that defines M68K_FOLD_OPERATIONS
// (the translated program's) gets them from there as always-inline functions instead.
#ifndef M68K_FOLD_OPERATIONS

// ---- Data movement and integer arithmetic ------------------------------------------------------
void m68k_move(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size);
void m68k_movea(m68k_context* ctx, m68k_operand source, int areg, int size);
void m68k_moveq(m68k_context* ctx, uint32_t value, int dreg);
void m68k_lea(m68k_context* ctx, m68k_operand operand, int areg);
// rx, ry: 0-15 as in regs.
void m68k_exg(m68k_context* ctx, int rx, int ry);
void m68k_add(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size,
              int extend);
void m68k_sub(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size,
              int extend);
void m68k_addi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_subi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_addq(m68k_context* ctx, uint32_t quick, m68k_operand destination, int size);
void m68k_subq(m68k_context* ctx, uint32_t quick, m68k_operand destination, int size);
void m68k_addx_reg(m68k_context* ctx, m68k_operand source, int reg, int size);
void m68k_subx_reg(m68k_context* ctx, m68k_operand source, int reg, int size);
void m68k_adda(m68k_context* ctx, m68k_operand source, int areg, int size);
void m68k_suba(m68k_context* ctx, m68k_operand source, int areg, int size);
void m68k_cmp(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size);
void m68k_cmpi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_cmpa(m68k_context* ctx, m68k_operand source, int areg, int size);
void m68k_and(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size);
void m68k_or(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size);
void m68k_eor(m68k_context* ctx, m68k_operand source, m68k_operand destination, int size);
void m68k_andi(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_ori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_eori(m68k_context* ctx, uint32_t imm, m68k_operand destination, int size);
void m68k_not(m68k_context* ctx, m68k_operand destination, int size);
void m68k_clr(m68k_context* ctx, m68k_operand destination, int size);
void m68k_tst(m68k_context* ctx, m68k_operand destination, int size);
void m68k_neg(m68k_context* ctx, m68k_operand destination, int size);
void m68k_swap(m68k_context* ctx, int dreg);
void m68k_ext(m68k_context* ctx, int dreg, int size);

// ---- Shifts, rotates and bit operations --------------------------------------------------------
// kind: M68K_ASL..M68K_ROXR; count 1-8 immediate or a register's value AND 63.
void m68k_shift(m68k_context* ctx, int kind, uint32_t count, m68k_operand destination, int size);
// kind: M68K_BTST..M68K_BSET; bit: the immediate bit number or the bit-number register's value.
void m68k_bitop(m68k_context* ctx, int kind, uint32_t bit, m68k_operand destination);

#endif  // M68K_FOLD_OPERATIONS

// ---- Multiply and divide (each adds its data-dependent cost) -----------------------------------
void m68k_mulu(m68k_context* ctx, m68k_operand source, int dreg);
void m68k_muls(m68k_context* ctx, m68k_operand source, int dreg);
void m68k_divu(m68k_context* ctx, m68k_operand source, int dreg);
void m68k_divs(m68k_context* ctx, m68k_operand source, int dreg);

// ---- Block moves, frames and decimal arithmetic ------------------------------------------------
// mask: bit i selects regs[i] (bit 0 D0 .. bit 15 A7) for every addressing mode.
void m68k_movem_store(m68k_context* ctx, uint32_t mask, m68k_operand destination, int size);
void m68k_movem_load(m68k_context* ctx, uint32_t mask, m68k_operand source, int size);
void m68k_movep(m68k_context* ctx, int areg, int32_t displacement, int dreg, int size,
                int to_memory);
void m68k_negx(m68k_context* ctx, m68k_operand destination, int size);
void m68k_abcd(m68k_context* ctx, m68k_operand source, m68k_operand destination);
void m68k_sbcd(m68k_context* ctx, m68k_operand source, m68k_operand destination);
void m68k_pea(m68k_context* ctx, m68k_operand operand);
void m68k_link(m68k_context* ctx, int areg, int32_t displacement);
void m68k_unlk(m68k_context* ctx, int areg);
void m68k_nbcd(m68k_context* ctx, m68k_operand destination);

// ---- Exceptions, interrupts and return ---------------------------------------------------------
// Enters the pending interrupt (the run loop has accepted it and counts the instruction).
void m68k_take_interrupt(m68k_context* ctx);
void m68k_rte(m68k_context* ctx);
void m68k_exception(m68k_context* ctx, uint32_t vector);
void m68k_trap(m68k_context* ctx, uint32_t n);
void m68k_rtr(m68k_context* ctx);
void m68k_stop(m68k_context* ctx, uint32_t imm);

#include "m68k/m68k_inline.h"
#ifdef M68K_FOLD_OPERATIONS
#include "m68k/m68k_ops.h"
#endif
