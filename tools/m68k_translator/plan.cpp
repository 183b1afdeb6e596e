/*
 * Classifies a decoded plan's control flow by its row's shape and works out which registers its
 * instruction may change. xlat_falls_through and xlat_has_target read only the shape.
 * xlat_reg_writes combines the row's writes rule with the plan's arguments, using
 * xlat_written_operand to pick the argument and xlat_reg_number to turn it into a mask bit. Any
 * (An)+ or -(An) operand adds its An on top of that.
 */
#include "tools/m68k_translator/plan.h"

bool xlat_falls_through(const xlat_plan& plan) {
  switch (plan.shape()) {
    case xlat_shape::operation:
    case xlat_shape::bcc:
    case xlat_shape::nop:
    case xlat_shape::dbcc:
    case xlat_shape::call:  // the callee returns here
    case xlat_shape::jsr_ea: return true;
    case xlat_shape::jump:
    case xlat_shape::jmp_ea:
    case xlat_shape::rts:
    case xlat_shape::rte: return false;
  }
  // Every shape is a case above, so this line is reached only for a value outside the enumeration.
  return false;
}

// jsr_ea and jmp_ea are left out because their target is computed at run time from target_ea, not
// held in target.
bool xlat_has_target(const xlat_plan& plan) {
  xlat_shape s = plan.shape();
  return s == xlat_shape::bcc || s == xlat_shape::dbcc || s == xlat_shape::jump ||
         s == xlat_shape::call;
}

int xlat_reg_number(const m68k_operand& o) {
  const int mode = m68k_op_mode(o);
  if (mode != M68K_MODE_DREG && mode != M68K_MODE_AREG) return -1;
  // A3 gives 8 + 3 = 11, bit 11 of the masks, and D5 gives 5.
  return (mode == M68K_MODE_AREG ? int(XLAT_AREG) : 0) + m68k_op_reg(o);
}

int xlat_written_operand(const xlat_plan& plan) {
  switch (plan.row().writes) {
    case xlat_writes::operand_0: return 0;
    case xlat_writes::operand_1: return 1;
    case xlat_writes::operand_2: return 2;
    default: return -1;
  }
}

uint16_t xlat_reg_writes(const xlat_plan& plan) {
  // The & 15 keeps the shift inside the 16 bits of the mask.
  auto reg = [](unsigned n) { return static_cast<uint16_t>(1u << (n & 15)); };
  const xlat_arg* a = plan.args;
  uint16_t out = 0;
  switch (plan.row().writes) {
    case xlat_writes::none: break;
    case xlat_writes::operand_0:
    case xlat_writes::operand_1:
    case xlat_writes::operand_2: {
      // A written memory operand gives -1 here, so it adds no register.
      const int r = xlat_reg_number(a[xlat_written_operand(plan)].operand);
      if (r >= 0) out |= reg(static_cast<unsigned>(r));
      break;
    }
    case xlat_writes::dreg_0: out |= reg(a[0].value & 7); break;
    case xlat_writes::dreg_1: out |= reg(a[1].value & 7); break;
    case xlat_writes::areg_1: out |= reg(XLAT_AREG + (a[1].value & 7)); break;
    // The row's rule numbers these arguments 0-15 already, so they are not masked to 7.
    case xlat_writes::exg: out |= reg(a[0].value) | reg(a[1].value); break;
    case xlat_writes::movem: out |= static_cast<uint16_t>(a[0].value); break;
    case xlat_writes::movep:
      // A nonzero argument 4 means the data goes to memory, and the register is only read.
      if (!a[4].value) out |= reg(a[2].value & 7);
      break;
    case xlat_writes::counter: out |= reg(plan.dreg & 7); break;
    case xlat_writes::status:  // an immediate without S, or an AND that may clear it
      // ORI can only set bits, so it never leaves the supervisor state. Every other status write
      // counts A7 unless its value keeps S.
      if (a[0].kind != xlat_arg_kind::sr_or && !(a[0].value & M68K_SR_S)) out |= XLAT_SP;
      break;
    case xlat_writes::stack: out |= XLAT_SP; break;
  }
  // Arguments that are not operand descriptors, such as constants and register reads, are skipped.
  for (int i = 0; i < plan.argc; i++) {  // (An)+ and -(An) step An
    if (a[i].kind != xlat_arg_kind::operand) continue;
    const int mode = m68k_op_mode(a[i].operand);
    if (mode == M68K_MODE_POSTINC || mode == M68K_MODE_PREDEC)
      out |= reg(XLAT_AREG + static_cast<unsigned>(m68k_op_reg(a[i].operand)));
  }
  return out;
}
