// Short names for 68000 operand descriptors, for tests and benchmarks of the runtime.
#pragma once

#include "m68k/m68k.h"

// Each helper wraps m68k_make_operand for one addressing mode. Modes that need fewer fields pass 0
// or false for the rest.
constexpr m68k_operand Dn(int n) { return m68k_make_operand(M68K_MODE_DREG, n); }
constexpr m68k_operand An(int n) { return m68k_make_operand(M68K_MODE_AREG, n); }
constexpr m68k_operand Ind(int n) { return m68k_make_operand(M68K_MODE_IND, n); }
constexpr m68k_operand PostInc(int n) { return m68k_make_operand(M68K_MODE_POSTINC, n); }
constexpr m68k_operand PreDec(int n) { return m68k_make_operand(M68K_MODE_PREDEC, n); }
constexpr m68k_operand Disp(int n, int32_t d) {
  return m68k_make_operand(M68K_MODE_DISP, n, 0, false, d);
}
// Passes x and x_long through unchanged, along with the displacement.
constexpr m68k_operand Index(int n, int x, bool x_long, int32_t d) {
  return m68k_make_operand(M68K_MODE_INDEX, n, x, x_long, d);
}
// Abs, PcIndex and Imm put their address, base or value in the last argument, with register 0.
constexpr m68k_operand Abs(uint32_t address) {
  return m68k_make_operand(M68K_MODE_ABS, 0, 0, false, 0, address);
}
constexpr m68k_operand PcIndex(uint32_t base, int x, bool x_long) {
  return m68k_make_operand(M68K_MODE_PCINDEX, 0, x, x_long, 0, base);
}
constexpr m68k_operand Imm(uint32_t value) {
  return m68k_make_operand(M68K_MODE_IMM, 0, 0, false, 0, value);
}
