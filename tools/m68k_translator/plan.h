// Instruction plans: what the decoder makes of the words at one address, and what the emitter
// (and the test runner) turn into one translated member.
#pragma once

#include <cstddef>
#include <cstdint>

// A constant operand descriptor, laid out like the runtime's operand: ea holds the mode in bits
// 0-7, the register in 8-15, the index register in 16-19, a long index in bit 20 and the signed
// displacement in bits 32-63; ext holds the resolved address, base or immediate.
struct xlat_operand {
  uint64_t ea;
  uint32_t ext;
};

// Addressing forms as the instruction encodes them (the descriptor folds absolute short, absolute
// long and (d16,PC) into one mode, but their costs and legality differ).
enum class xlat_form : uint8_t {
  dreg,     // Dn
  areg,     // An
  ind,      // (An)
  postinc,  // (An)+
  predec,   // -(An)
  disp,     // (d16,An)
  index,    // (d8,An,Xn)
  abs_w,    // (xxx).W
  abs_l,    // (xxx).L
  pc_disp,  // (d16,PC)
  pc_index, // (d8,PC,Xn)
  imm,      // #data
};

// The runtime operation an operation member calls. The order is free; names follow the runtime.
enum class xlat_op : uint8_t {
  none,
  move, movea, moveq, lea,
  add, sub, and_, or_, eor, cmp,
  adda, suba, cmpa,
  addi, subi, ori, eori, andi, cmpi, addq, subq,
  clr, neg, negx, not_, tst,
  swap, ext, exg,
  mulu, muls, divu, divs,
  shift, bitop,
  movem_store, movem_load, movep,
  abcd, sbcd, addx_reg, subx_reg,
  set_sr, andi_ccr, ori_ccr, eori_ccr, set_usp,
  count
};

// How one argument of the operation call is formed.
enum class xlat_arg_kind : uint8_t {
  constant,   // the value itself (register numbers, sizes, kinds, immediates)
  operand,    // a constant operand descriptor
  reg,        // the whole 32-bit value of regs[value], read after the cost is added
  reg_count,  // regs[value] AND 63 (a shift count taken from a register)
  sr_and,     // sr AND value
  sr_or,      // sr OR value
};

struct xlat_arg {
  xlat_arg_kind kind;
  uint32_t value;
  xlat_operand operand;
};

// Member shapes: an operation, or one of the control-flow shapes.
enum class xlat_shape : uint8_t {
  operation,  // add cost; one operation call; return pc + length
  bcc,        // t = test_cond(cond); add taken or not-taken cost; return target or pc + length
  jump,       // BRA, JMP to a constant target: add cost; return target
  nop,        // add cost; return pc + 2
  call,       // BSR, JSR to a constant target: add cost; push return; return target
  jsr_ea,     // JSR (An), JSR (d8,PC,Xn): add cost; push return; return ea_address(target_ea)
  jmp_ea,     // JMP (An), JMP (d8,PC,Xn): add cost; return ea_address(target_ea)
  rts,        // add cost; return pop32
  rte,        // add cost; rte; return pc
  dbcc,       // r = dbcc(dreg, cond); return target or pc + length
};

// Statistics categories of the operation members, in the order the figures are reported.
enum class xlat_stat : uint8_t {
  move, bitop, ori, moveq, cmpi, addq, lea, add, tst, movea, andi, clr, subq, shift, cmp, neg,
  subi, sub, addi, adda, and_, cmpa, or_, swap, movem_store, not_, eor, ext, exg, movem_load,
  ori_ccr, movep, eori, andi_ccr, mulu, sbcd, suba, sr_write, divu, muls, negx, abcd, subx, addx,
  eori_ccr, move_usp, divs,
  count
};

constexpr int xlat_max_args = 6;

struct xlat_plan {
  uint32_t pc = 0;
  uint8_t length = 0;             // bytes, 2-10
  xlat_shape shape = xlat_shape::operation;
  xlat_op op = xlat_op::none;
  xlat_stat stat = xlat_stat::move;
  uint8_t argc = 0;
  xlat_arg args[xlat_max_args] = {};
  uint32_t cycles = 0;            // constant cost; for bcc the taken cost
  uint32_t cycles_alt = 0;        // bcc: the not-taken cost
  int8_t cost_count_reg = -1;     // shift by register: 0-7, cost adds 2 x (Dn AND 63)
  uint8_t cond = 0;               // bcc, dbcc
  uint8_t dreg = 0;               // dbcc counter register
  uint32_t target = 0;            // bcc, dbcc, jump, call
  uint32_t ret = 0;               // call, jsr_ea: the pushed return address
  xlat_operand target_ea = {};    // jsr_ea, jmp_ea
  char text[64] = {};             // disassembly for comments and reports
};

// Whether a plan's member may continue at pc + length (the fall-through of the flow analysis).
bool xlat_falls_through(const xlat_plan& plan);
// Whether a plan has a constant target (bcc, dbcc, jump, call).
bool xlat_has_target(const xlat_plan& plan);

const char* xlat_op_name(xlat_op op);      // runtime function name, "m68k_move" and so on
const char* xlat_stat_name(xlat_stat stat);

// Builds an operand descriptor.
xlat_operand xlat_make_operand(unsigned mode, unsigned reg, unsigned index_reg, bool index_long,
                               int32_t displacement, uint32_t ext);
