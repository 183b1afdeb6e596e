/*
 * Renders one decoded instruction plan as the text of a C++ function that takes an
 * `m68k_context*`, adds the instruction's cycles, performs it and returns the address to run next.
 * Each piece of text goes through a fixed 256-byte buffer before it is appended. Arguments are
 * rendered by kind: constants, operand descriptors, register reads, the shift count `n`, or
 * status-register expressions. Conditional shapes choose between two constant addresses at run
 * time, calls push their return address before returning the target, and computed jumps return the
 * address their operand yields.
 */
#include "tools/m68k_translator/emitter.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

void appendf(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string* out, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // `vsnprintf` reports the full length it wanted, so output of 256 or more characters is clamped
  // to the 255 that fit; a zero or negative result appends nothing.
  if (n > 0)
    out->append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// A constant argument: small non-negative values as hexadecimal int literals, values with bit 31
// set as negative decimals, so that the literal converts without warnings to the parameter's
// type whether that is signed or unsigned.
void append_constant(std::string* out, uint32_t v) {
  // For example, 7 gives "7", 0x1F gives "0x1F" and 0xFFFFFFFE gives "-2".
  if (v < 10) {
    appendf(out, "%u", v);
  } else if (v < 0x80000000u) {
    appendf(out, "0x%X", v);
  } else if (v == 0x80000000u) {
    // 2147483648 does not fit an `int`, so negating that literal would not give an `int`; the
    // expression form stays in `int`.
    out->append("(-2147483647 - 1)");
  } else {
    appendf(out, "%d", static_cast<int32_t>(v));
  }
}

void append_operand(std::string* out, const m68k_operand& o) {
  appendf(out, "m68k_operand{0x%" PRIX64 "ull, 0x%Xu}", o.ea, o.ext);
}

void append_arg(std::string* out, const xlat_arg& a) {
  switch (a.kind) {
    case xlat_arg_kind::constant: append_constant(out, a.value); break;
    case xlat_arg_kind::operand: append_operand(out, a.operand); break;
    case xlat_arg_kind::reg: appendf(out, "c->regs[%u]", a.value); break;
    case xlat_arg_kind::reg_count: out->append("n"); break;
    case xlat_arg_kind::sr_and: appendf(out, "c->sr & 0x%X", a.value); break;
    case xlat_arg_kind::sr_or: appendf(out, "c->sr | 0x%X", a.value); break;
  }
}

}  // namespace

std::string xlat_member_name(uint32_t pc) {
  char buf[32];
  // Six zero-padded hex digits: pc 0x400 gives "m68k_insn_000400".
  snprintf(buf, sizeof buf, "m68k_insn_%06X", pc);
  return buf;
}

void xlat_emit_member(const xlat_plan& p, const char* name, std::string* out) {
  appendf(out, "// %06X  %s\n", p.pc, p.text);
  appendf(out, "uint32_t %s(m68k_context* c) {\n", name);
  // The fall-through address, e.g. pc 0x400 with length 4 gives 0x404.
  uint32_t next = p.pc + p.length;
  switch (p.shape()) {
    case xlat_shape::operation:
      if (p.cost_count_reg >= 0) {
        // The count register is taken modulo 64 and costs 2 cycles per step: a count of 70 gives n
        // = 6, adding 12 cycles.
        appendf(out, "  const uint32_t n = c->regs[%d] & 63;\n", p.cost_count_reg);
        appendf(out, "  c->cycles += %u + 2 * n;\n", p.cycles);
      } else {
        appendf(out, "  c->cycles += %u;\n", p.cycles);
      }
      appendf(out, "  %s(c", xlat_op_name(p.op()));
      for (int i = 0; i < p.argc; i++) {
        out->append(", ");
        append_arg(out, p.args[i]);
      }
      out->append(");\n");
      appendf(out, "  return 0x%Xu;\n", next);
      break;
    case xlat_shape::bcc:
      appendf(out, "  const int t = m68k_test_cond(c, %u);\n", p.cond);
      // `cycles` is charged when the branch is taken, `cycles_alt` when it falls through.
      appendf(out, "  c->cycles += t ? %u : %u;\n", p.cycles, p.cycles_alt);
      appendf(out, "  return t ? 0x%Xu : 0x%Xu;\n", p.target, next);
      break;
    case xlat_shape::nop:
      appendf(out, "  c->cycles += %u;\n", p.cycles);
      appendf(out, "  return 0x%Xu;\n", next);
      break;
    case xlat_shape::jump:
    case xlat_shape::call:
    case xlat_shape::jmp_ea:
    case xlat_shape::jsr_ea: {
      // A jump to a fixed or a computed target; the calls push their return address first.
      const bool call = p.shape() == xlat_shape::call || p.shape() == xlat_shape::jsr_ea;
      const bool computed = p.shape() == xlat_shape::jmp_ea || p.shape() == xlat_shape::jsr_ea;
      appendf(out, "  c->cycles += %u;\n", p.cycles);
      if (call) appendf(out, "  m68k_push32(c, 0x%Xu);\n", p.ret);
      if (computed) {
        out->append("  return m68k_ea_address(c, ");
        append_operand(out, p.target_ea);
        out->append(");\n");
      } else {
        appendf(out, "  return 0x%Xu;\n", p.target);
      }
      break;
    }
    case xlat_shape::rts:
      appendf(out, "  c->cycles += %u;\n", p.cycles);
      out->append("  return m68k_pop32(c);\n");
      break;
    case xlat_shape::rte:
      appendf(out, "  c->cycles += %u;\n", p.cycles);
      out->append("  m68k_rte(c);\n");
      // The next address comes from the context after `m68k_rte`, not from a constant.
      out->append("  return c->pc;\n");
      break;
    case xlat_shape::dbcc:
      // No cycles line is emitted for this shape; a nonzero result from `m68k_dbcc` selects the
      // target, zero selects `next`.
      appendf(out, "  return m68k_dbcc(c, %u, %u) ? 0x%Xu : 0x%Xu;\n", p.dreg, p.cond, p.target,
              next);
      break;
  }
  out->append("}\n");
}
