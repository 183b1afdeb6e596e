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
  return false;
}

bool xlat_has_target(const xlat_plan& plan) {
  xlat_shape s = plan.shape();
  return s == xlat_shape::bcc || s == xlat_shape::dbcc || s == xlat_shape::jump ||
         s == xlat_shape::call;
}
