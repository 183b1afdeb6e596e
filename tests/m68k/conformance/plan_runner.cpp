/*
 * Performs one translated-instruction plan on a context and returns the address of the next
 * instruction. `xlat_run_plan` adds the plan's cycles and then acts according to its shape. An
 * operation shape goes through `call`, which uses the `XLAT_OPERATIONS` list to pick the runtime
 * function for the plan's op. `invoke` expands that function's parameter pack and passes
 * `p.args[I]` to parameter I, converted by `argument`.
 */
#include "tests/m68k/conformance/plan_runner.h"

#include <type_traits>
#include <utility>

namespace {

// The value of an argument as the member computes it (after the cost is added).
uint32_t value(const m68k_context* c, const xlat_arg& a) {
  switch (a.kind) {
    case xlat_arg_kind::constant: return a.value;
    case xlat_arg_kind::reg: return c->regs[a.value];
    // Only the low six bits of the register count, so a register holding 70 gives 6.
    case xlat_arg_kind::reg_count: return c->regs[a.value] & 63;
    case xlat_arg_kind::sr_and: return c->sr & a.value;
    case xlat_arg_kind::sr_or: return c->sr | a.value;
    // Operand arguments never reach here: `argument` returns `a.operand` directly for
    // `m68k_operand` parameters.
    case xlat_arg_kind::operand: break;
  }
  return 0;
}

// An argument converted to the type of the runtime function's parameter.
template <typename T>
T argument(const m68k_context* c, const xlat_arg& a) {
  if constexpr (std::is_same_v<T, m68k_operand>)
    return a.operand;
  else
    return static_cast<T>(value(c, a));
}

template <typename... P, size_t... I>
void invoke(void (*f)(m68k_context*, P...), m68k_context* c, const xlat_plan& p,
            std::index_sequence<I...>) {
  // Arguments are matched to parameters by position, so `p.args` must hold at least one entry per
  // parameter of `f`.
  f(c, argument<P>(c, p.args[I])...);
}

// Calls the runtime function with the plan's arguments, one for each of its parameters.
template <typename... P>
void invoke(void (*f)(m68k_context*, P...), m68k_context* c, const xlat_plan& p) {
  invoke(f, c, p, std::index_sequence_for<P...>{});
}

void call(m68k_context* c, const xlat_plan& p) {
  switch (p.op()) {
#define XLAT_RUN_OP(name, function) \
  case xlat_op::name: invoke(function, c, p); break;
    XLAT_OPERATIONS(XLAT_RUN_OP)
#undef XLAT_RUN_OP
    case xlat_op::none: break;
  }
}

}  // namespace

uint32_t xlat_run_plan(m68k_context* c, const xlat_plan& p) {
  const uint32_t next = p.pc + p.length;
  switch (p.shape()) {
    case xlat_shape::operation:
      c->cycles += p.cycles;
      // A negative `cost_count_reg` means no count cost. Otherwise the cost is 2 cycles per
      // counted step, using the same six-bit mask as `reg_count`: a register holding 70 adds 12.
      if (p.cost_count_reg >= 0) c->cycles += 2 * (c->regs[p.cost_count_reg] & 63);
      call(c, p);
      return next;
    case xlat_shape::bcc: {
      const int t = m68k_test_cond(c, p.cond);
      // A true condition costs `cycles` and goes to the target; a false one costs `cycles_alt` and
      // falls through.
      c->cycles += t ? p.cycles : p.cycles_alt;
      return t ? p.target : next;
    }
    case xlat_shape::jump: c->cycles += p.cycles; return p.target;
    case xlat_shape::nop: c->cycles += p.cycles; return next;
    case xlat_shape::call:
      c->cycles += p.cycles;
      // The return address is pushed before control moves to the target.
      m68k_push32(c, p.ret);
      return p.target;
    case xlat_shape::jsr_ea:
      c->cycles += p.cycles;
      m68k_push32(c, p.ret);
      return m68k_ea_address(c, p.target_ea);
    case xlat_shape::jmp_ea: c->cycles += p.cycles; return m68k_ea_address(c, p.target_ea);
    case xlat_shape::rts: c->cycles += p.cycles; return m68k_pop32(c);
    case xlat_shape::rte:
      c->cycles += p.cycles;
      m68k_rte(c);
      // `m68k_rte` sets `c->pc`, which is read only after the call.
      return c->pc;
    // No cycles are added here; a nonzero result from `m68k_dbcc` goes to the target.
    case xlat_shape::dbcc: return m68k_dbcc(c, p.dreg, p.cond) ? p.target : next;
  }
  return next;
}
