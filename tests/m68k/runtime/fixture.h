// Shared set-up of the runtime tests: a cleared context in supervisor mode over the flat memory,
// and short names for operand descriptors.
#pragma once

#include <gtest/gtest.h>

#include "m68k/m68k.h"
#include "tests/m68k/flatbus/flat_bus.h"
#include "tests/m68k/flatbus/operands.h"

// Condition-code shorthands for tables.
constexpr uint16_t X = M68K_SR_X, N = M68K_SR_N, Z = M68K_SR_Z, V = M68K_SR_V, C = M68K_SR_C;

class Runtime : public ::testing::Test {
 protected:
  m68k_context ctx{};

  void SetUp() override {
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
