#include "tools/m68k_translator/plan.h"

bool xlat_falls_through(const xlat_plan& plan) {
  switch (plan.shape) {
    case xlat_shape::operation:
    case xlat_shape::bcc:
    case xlat_shape::nop:
    case xlat_shape::dbcc:
    case xlat_shape::call:    // the callee returns here
    case xlat_shape::jsr_ea:
      return true;
    case xlat_shape::jump:
    case xlat_shape::jmp_ea:
    case xlat_shape::rts:
    case xlat_shape::rte:
      return false;
  }
  return false;
}

bool xlat_has_target(const xlat_plan& plan) {
  return plan.shape == xlat_shape::bcc || plan.shape == xlat_shape::dbcc ||
         plan.shape == xlat_shape::jump || plan.shape == xlat_shape::call;
}

const char* xlat_op_name(xlat_op op) {
  static const char* const names[] = {
      "",
      "m68k_move", "m68k_movea", "m68k_moveq", "m68k_lea",
      "m68k_add", "m68k_sub", "m68k_and", "m68k_or", "m68k_eor", "m68k_cmp",
      "m68k_adda", "m68k_suba", "m68k_cmpa",
      "m68k_addi", "m68k_subi", "m68k_ori", "m68k_eori", "m68k_andi", "m68k_cmpi", "m68k_addq",
      "m68k_subq",
      "m68k_clr", "m68k_neg", "m68k_negx", "m68k_not", "m68k_tst",
      "m68k_swap", "m68k_ext", "m68k_exg",
      "m68k_mulu", "m68k_muls", "m68k_divu", "m68k_divs",
      "m68k_shift", "m68k_bitop",
      "m68k_movem_store", "m68k_movem_load", "m68k_movep",
      "m68k_abcd", "m68k_sbcd", "m68k_addx_reg", "m68k_subx_reg",
      "m68k_set_sr", "m68k_andi_ccr", "m68k_ori_ccr", "m68k_eori_ccr", "m68k_set_usp",
  };
  static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(xlat_op::count));
  return names[static_cast<size_t>(op)];
}

const char* xlat_stat_name(xlat_stat stat) {
  static const char* const names[] = {
      "MOVE", "bit operations", "ORI", "MOVEQ", "CMPI", "ADDQ", "LEA", "ADD", "TST", "MOVEA",
      "ANDI", "CLR", "SUBQ", "shifts and rotates", "CMP and CMPM", "NEG", "SUBI", "SUB", "ADDI",
      "ADDA", "AND", "CMPA", "OR", "SWAP", "MOVEM to memory", "NOT", "EOR", "EXT", "EXG",
      "MOVEM to registers", "ORI to CCR", "MOVEP", "EORI", "ANDI to CCR", "MULU", "SBCD", "SUBA",
      "MOVE, ANDI and ORI to SR", "DIVU", "MULS", "NEGX", "ABCD", "SUBX", "ADDX", "EORI to CCR",
      "MOVE to USP", "DIVS",
  };
  static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(xlat_stat::count));
  return names[static_cast<size_t>(stat)];
}

xlat_operand xlat_make_operand(unsigned mode, unsigned reg, unsigned index_reg, bool index_long,
                               int32_t displacement, uint32_t ext) {
  xlat_operand o;
  o.ea = (mode & 0xFFu) | ((reg & 0xFFu) << 8) | ((index_reg & 0xFu) << 16) |
         (index_long ? (1u << 20) : 0u) |
         (static_cast<uint64_t>(static_cast<uint32_t>(displacement)) << 32);
  o.ext = ext;
  return o;
}
