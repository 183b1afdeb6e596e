#include "tests/m68k/conformance/plan_runner.h"

namespace {

m68k_operand operand(const xlat_operand& o) { return m68k_operand{o.ea, o.ext}; }

// The value of an argument as the member computes it (after the cost is added).
uint32_t value(const m68k_context* c, const xlat_arg& a) {
  switch (a.kind) {
    case xlat_arg_kind::constant: return a.value;
    case xlat_arg_kind::reg: return c->regs[a.value];
    case xlat_arg_kind::reg_count: return c->regs[a.value] & 63;
    case xlat_arg_kind::sr_and: return c->sr & a.value;
    case xlat_arg_kind::sr_or: return c->sr | a.value;
    case xlat_arg_kind::operand: break;
  }
  return 0;
}

void call(m68k_context* c, const xlat_plan& p) {
  const xlat_arg* a = p.args;
  auto v = [&](int i) { return value(c, a[i]); };
  auto n = [&](int i) { return static_cast<int>(value(c, a[i])); };
  auto o = [&](int i) { return operand(a[i].operand); };
  switch (p.op) {
    case xlat_op::move: m68k_move(c, o(0), o(1), n(2)); break;
    case xlat_op::movea: m68k_movea(c, o(0), n(1), n(2)); break;
    case xlat_op::moveq: m68k_moveq(c, v(0), n(1)); break;
    case xlat_op::lea: m68k_lea(c, o(0), n(1)); break;
    case xlat_op::add: m68k_add(c, o(0), o(1), n(2), n(3)); break;
    case xlat_op::sub: m68k_sub(c, o(0), o(1), n(2), n(3)); break;
    case xlat_op::and_: m68k_and(c, o(0), o(1), n(2)); break;
    case xlat_op::or_: m68k_or(c, o(0), o(1), n(2)); break;
    case xlat_op::eor: m68k_eor(c, o(0), o(1), n(2)); break;
    case xlat_op::cmp: m68k_cmp(c, o(0), o(1), n(2)); break;
    case xlat_op::adda: m68k_adda(c, o(0), n(1), n(2)); break;
    case xlat_op::suba: m68k_suba(c, o(0), n(1), n(2)); break;
    case xlat_op::cmpa: m68k_cmpa(c, o(0), n(1), n(2)); break;
    case xlat_op::addi: m68k_addi(c, v(0), o(1), n(2)); break;
    case xlat_op::subi: m68k_subi(c, v(0), o(1), n(2)); break;
    case xlat_op::ori: m68k_ori(c, v(0), o(1), n(2)); break;
    case xlat_op::eori: m68k_eori(c, v(0), o(1), n(2)); break;
    case xlat_op::andi: m68k_andi(c, v(0), o(1), n(2)); break;
    case xlat_op::cmpi: m68k_cmpi(c, v(0), o(1), n(2)); break;
    case xlat_op::addq: m68k_addq(c, v(0), o(1), n(2)); break;
    case xlat_op::subq: m68k_subq(c, v(0), o(1), n(2)); break;
    case xlat_op::clr: m68k_clr(c, o(0), n(1)); break;
    case xlat_op::neg: m68k_neg(c, o(0), n(1)); break;
    case xlat_op::negx: m68k_negx(c, o(0), n(1)); break;
    case xlat_op::not_: m68k_not(c, o(0), n(1)); break;
    case xlat_op::tst: m68k_tst(c, o(0), n(1)); break;
    case xlat_op::swap: m68k_swap(c, n(0)); break;
    case xlat_op::ext: m68k_ext(c, n(0), n(1)); break;
    case xlat_op::exg: m68k_exg(c, n(0), n(1)); break;
    case xlat_op::mulu: m68k_mulu(c, o(0), n(1)); break;
    case xlat_op::muls: m68k_muls(c, o(0), n(1)); break;
    case xlat_op::divu: m68k_divu(c, o(0), n(1)); break;
    case xlat_op::divs: m68k_divs(c, o(0), n(1)); break;
    case xlat_op::shift: m68k_shift(c, n(0), v(1), o(2), n(3)); break;
    case xlat_op::bitop: m68k_bitop(c, n(0), v(1), o(2)); break;
    case xlat_op::movem_store: m68k_movem_store(c, v(0), o(1), n(2)); break;
    case xlat_op::movem_load: m68k_movem_load(c, v(0), o(1), n(2)); break;
    case xlat_op::movep: m68k_movep(c, n(0), static_cast<int32_t>(v(1)), n(2), n(3), n(4)); break;
    case xlat_op::abcd: m68k_abcd(c, o(0), o(1)); break;
    case xlat_op::sbcd: m68k_sbcd(c, o(0), o(1)); break;
    case xlat_op::addx_reg: m68k_addx_reg(c, o(0), n(1), n(2)); break;
    case xlat_op::subx_reg: m68k_subx_reg(c, o(0), n(1), n(2)); break;
    case xlat_op::set_sr: m68k_set_sr(c, v(0)); break;
    case xlat_op::andi_ccr: m68k_andi_ccr(c, v(0)); break;
    case xlat_op::ori_ccr: m68k_ori_ccr(c, v(0)); break;
    case xlat_op::eori_ccr: m68k_eori_ccr(c, v(0)); break;
    case xlat_op::set_usp: m68k_set_usp(c, v(0)); break;
    case xlat_op::none:
    case xlat_op::count: break;
  }
}

}  // namespace

uint32_t xlat_run_plan(m68k_context* c, const xlat_plan& p) {
  const uint32_t next = p.pc + p.length;
  switch (p.shape) {
    case xlat_shape::operation:
      c->cycles += p.cycles;
      if (p.cost_count_reg >= 0) c->cycles += 2 * (c->regs[p.cost_count_reg] & 63);
      call(c, p);
      return next;
    case xlat_shape::bcc: {
      const int t = m68k_test_cond(c, p.cond);
      c->cycles += t ? p.cycles : p.cycles_alt;
      return t ? p.target : next;
    }
    case xlat_shape::jump:
      c->cycles += p.cycles;
      return p.target;
    case xlat_shape::nop:
      c->cycles += p.cycles;
      return next;
    case xlat_shape::call:
      c->cycles += p.cycles;
      m68k_push32(c, p.ret);
      return p.target;
    case xlat_shape::jsr_ea:
      c->cycles += p.cycles;
      m68k_push32(c, p.ret);
      return m68k_ea_address(c, operand(p.target_ea));
    case xlat_shape::jmp_ea:
      c->cycles += p.cycles;
      return m68k_ea_address(c, operand(p.target_ea));
    case xlat_shape::rts:
      c->cycles += p.cycles;
      return m68k_pop32(c);
    case xlat_shape::rte:
      c->cycles += p.cycles;
      m68k_rte(c);
      return c->pc;
    case xlat_shape::dbcc:
      return m68k_dbcc(c, p.dreg, p.cond) ? p.target : next;
  }
  return next;
}
