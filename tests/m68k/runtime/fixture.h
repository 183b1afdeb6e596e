// Shared set-up of the runtime tests: a cleared context in supervisor mode over the flat memory,
// and short names for operand descriptors.
#pragma once

#include <gtest/gtest.h>

#include "m68k/m68k.h"
#include "tests/m68k/flatbus/flat_bus.h"

inline m68k_operand Dn(int n) { return m68k_make_operand(M68K_MODE_DREG, n); }
inline m68k_operand An(int n) { return m68k_make_operand(M68K_MODE_AREG, n); }
inline m68k_operand Ind(int n) { return m68k_make_operand(M68K_MODE_IND, n); }
inline m68k_operand PostInc(int n) { return m68k_make_operand(M68K_MODE_POSTINC, n); }
inline m68k_operand PreDec(int n) { return m68k_make_operand(M68K_MODE_PREDEC, n); }
inline m68k_operand Disp(int n, int32_t d) { return m68k_make_operand(M68K_MODE_DISP, n, 0, false, d); }
inline m68k_operand Index(int n, int x, bool x_long, int32_t d)
{
    return m68k_make_operand(M68K_MODE_INDEX, n, x, x_long, d);
}
inline m68k_operand Abs(uint32_t address) { return m68k_make_operand(M68K_MODE_ABS, 0, 0, false, 0, address); }
inline m68k_operand PcIndex(uint32_t base, int x, bool x_long)
{
    return m68k_make_operand(M68K_MODE_PCINDEX, 0, x, x_long, 0, base);
}
inline m68k_operand Imm(uint32_t value) { return m68k_make_operand(M68K_MODE_IMM, 0, 0, false, 0, value); }

// Condition-code shorthands for tables.
constexpr uint16_t X = M68K_SR_X, N = M68K_SR_N, Z = M68K_SR_Z, V = M68K_SR_V, C = M68K_SR_C;

class Runtime : public ::testing::Test {
protected:
    m68k_context ctx{};

    void SetUp() override
    {
        flatbus_reset();
        ctx = m68k_context{};
        ctx.sr = 0x2700;
    }
    void TearDown() override { flatbus_log_stop(); }

    uint32_t& D(int n) { return ctx.regs[n]; }
    uint32_t& A(int n) { return ctx.regs[8 + n]; }
    uint16_t ccr() const { return ctx.sr & M68K_SR_CCR; }
    void set_ccr(uint16_t flags) { ctx.sr = uint16_t((ctx.sr & 0xFF00) | flags); }
};
