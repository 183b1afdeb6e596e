// The translator's knowledge of the 68000 as tables: the addressing forms with their runtime mode
// and address times, the runtime operations a member may call, the statistics categories, and one
// row per instruction form with its member shape, operation, category, mnemonic, the registers
// it writes and cycle rule. The decoder picks a row for every instruction it accepts; the emitter,
// the statistics, the flow analysis and the test runner read the row.
#pragma once

#include <cstddef>
#include <cstdint>

#include "m68k/m68k.h"

// ---- Addressing forms ----------------------------------------------------------------------

// Addressing forms as the instruction encodes them (the runtime's descriptor folds absolute
// short, absolute long and (d16,PC) into one mode, but their costs and legality differ).
enum class xlat_form : uint8_t {
  dreg,      // Dn
  areg,      // An
  ind,       // (An)
  postinc,   // (An)+
  predec,    // -(An)
  disp,      // (d16,An)
  index,     // (d8,An,Xn)
  abs_w,     // (xxx).W
  abs_l,     // (xxx).L
  pc_disp,   // (d16,PC)
  pc_index,  // (d8,PC,Xn)
  imm,       // #data
  count
};

struct xlat_form_row {
  int mode;          // the runtime descriptor's mode (M68K_MODE_...)
  uint8_t ea[2];     // EA(m, size), for byte or word and for long
  uint8_t write[2];  // W(m, size): MOVE's destination write time (-(An) costs as (An))
  uint8_t address;   // what the form adds to LEA's base
};

inline constexpr xlat_form_row xlat_form_table[] = {
    {M68K_MODE_DREG, {0, 0}, {0, 0}, 0},        {M68K_MODE_AREG, {0, 0}, {0, 0}, 0},
    {M68K_MODE_IND, {4, 8}, {4, 8}, 0},         {M68K_MODE_POSTINC, {4, 8}, {4, 8}, 0},
    {M68K_MODE_PREDEC, {6, 10}, {4, 8}, 0},     {M68K_MODE_DISP, {8, 12}, {8, 12}, 4},
    {M68K_MODE_INDEX, {10, 14}, {10, 14}, 8},   {M68K_MODE_ABS, {8, 12}, {8, 12}, 4},
    {M68K_MODE_ABS, {12, 16}, {12, 16}, 8},     {M68K_MODE_ABS, {8, 12}, {8, 12}, 4},
    {M68K_MODE_PCINDEX, {10, 14}, {10, 14}, 8}, {M68K_MODE_IMM, {4, 8}, {4, 8}, 0},
};
static_assert(sizeof xlat_form_table / sizeof xlat_form_table[0] ==
              static_cast<size_t>(xlat_form::count));

constexpr const xlat_form_row& xlat_form_info(xlat_form f) {
  return xlat_form_table[static_cast<size_t>(f)];
}

// ---- Member shapes -------------------------------------------------------------------------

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

// ---- Runtime operations --------------------------------------------------------------------

// The operations an operation member calls: the translator's name and the runtime's function,
// whose existence in m68k/m68k.h the compiler checks.
// clang-format off
#define XLAT_OPERATIONS(X)                                                                         \
  X(move, m68k_move) X(movea, m68k_movea) X(moveq, m68k_moveq) X(lea, m68k_lea) X(add, m68k_add)   \
  X(sub, m68k_sub) X(and_, m68k_and) X(or_, m68k_or) X(eor, m68k_eor) X(cmp, m68k_cmp)             \
  X(adda, m68k_adda) X(suba, m68k_suba) X(cmpa, m68k_cmpa) X(addi, m68k_addi) X(subi, m68k_subi)   \
  X(ori, m68k_ori) X(eori, m68k_eori) X(andi, m68k_andi) X(cmpi, m68k_cmpi) X(addq, m68k_addq)     \
  X(subq, m68k_subq) X(clr, m68k_clr) X(neg, m68k_neg) X(negx, m68k_negx) X(not_, m68k_not)        \
  X(tst, m68k_tst) X(swap, m68k_swap) X(ext, m68k_ext) X(exg, m68k_exg) X(mulu, m68k_mulu)         \
  X(muls, m68k_muls) X(divu, m68k_divu) X(divs, m68k_divs) X(shift, m68k_shift)                    \
  X(bitop, m68k_bitop) X(movem_store, m68k_movem_store) X(movem_load, m68k_movem_load)             \
  X(movep, m68k_movep) X(abcd, m68k_abcd) X(sbcd, m68k_sbcd) X(addx_reg, m68k_addx_reg)            \
  X(subx_reg, m68k_subx_reg) X(set_sr, m68k_set_sr) X(andi_ccr, m68k_andi_ccr)                     \
  X(ori_ccr, m68k_ori_ccr) X(eori_ccr, m68k_eori_ccr) X(set_usp, m68k_set_usp)
// clang-format on

enum class xlat_op : uint8_t {
  none,  // a control-flow member
#define XLAT_OP_ENUM(name, function) name,
  XLAT_OPERATIONS(XLAT_OP_ENUM)
#undef XLAT_OP_ENUM
};

const char* xlat_op_name(xlat_op op);  // the runtime function, "m68k_move" and so on

// ---- Statistics categories -----------------------------------------------------------------

// The operation members' categories, in the order their figures are reported, with the label.
// clang-format off
#define XLAT_OPERATION_STATS(X)                                                                    \
  X(move, "MOVE") X(bitop, "bit operations") X(ori, "ORI") X(moveq, "MOVEQ") X(cmpi, "CMPI")       \
  X(addq, "ADDQ") X(lea, "LEA") X(add, "ADD") X(tst, "TST") X(movea, "MOVEA") X(andi, "ANDI")      \
  X(clr, "CLR") X(subq, "SUBQ") X(shift, "shifts and rotates") X(cmp, "CMP and CMPM")              \
  X(neg, "NEG") X(subi, "SUBI") X(sub, "SUB") X(addi, "ADDI") X(adda, "ADDA") X(and_, "AND")       \
  X(cmpa, "CMPA") X(or_, "OR") X(swap, "SWAP") X(movem_store, "MOVEM to memory") X(not_, "NOT")    \
  X(eor, "EOR") X(ext, "EXT") X(exg, "EXG") X(movem_load, "MOVEM to registers")                    \
  X(ori_ccr, "ORI to CCR") X(movep, "MOVEP") X(eori, "EORI") X(andi_ccr, "ANDI to CCR")            \
  X(mulu, "MULU") X(sbcd, "SBCD") X(suba, "SUBA") X(sr_write, "MOVE, ANDI and ORI to SR")          \
  X(divu, "DIVU") X(muls, "MULS") X(negx, "NEGX") X(abcd, "ABCD") X(subx, "SUBX") X(addx, "ADDX")  \
  X(eori_ccr, "EORI to CCR") X(move_usp, "MOVE to USP") X(divs, "DIVS")
// clang-format on

// The control-flow members' categories, as the figures by shape split them.
// clang-format off
#define XLAT_FLOW_STATS(X)                                                                         \
  X(bcc_short) X(bcc_word) X(rts) X(bsr_short) X(call_4) X(jsr_abs_l) X(jump_10) X(jmp_abs_l)      \
  X(nop) X(jsr_an) X(jsr_pc_index) X(jmp_an) X(jmp_pc_index) X(dbcc) X(rte)
// clang-format on

enum class xlat_stat : uint8_t {
#define XLAT_STAT_ENUM(name, ...) name,
  XLAT_OPERATION_STATS(XLAT_STAT_ENUM) XLAT_FLOW_STATS(XLAT_STAT_ENUM)
#undef XLAT_STAT_ENUM
      count
};

// The operation categories come first: xlat_stat values below this are operations.
inline constexpr int XLAT_OPERATION_STAT_COUNT = static_cast<int>(xlat_stat::bcc_short);

const char* xlat_stat_name(xlat_stat stat);  // the label of an operation category

// ---- Cycle rules ---------------------------------------------------------------------------

// What an operand in memory or an immediate adds to its rule's base.
enum class xlat_time : uint8_t {
  none,     // nothing: the cost does not depend on the addressing form
  ea,       // its effective-address time, EA(m, size)
  address,  // LEA's address time
};

// The further term of a cycle rule.
enum class xlat_term : uint8_t {
  none,
  write,      // + W(destination): MOVE's destination write time
  fast_long,  // + 2 for a long whose source is Dn, An or #data
  count,      // + 2 x the immediate count of a shift
  count_reg,  // + 2 x (Dm AND 63), added by the member from the count register
  regs,       // + 4 (word) or 8 (long) for every register of the mask
};

// The cost a member adds: a base chosen by the size (byte or word, long) and by the form of the
// operand the rule reads (the source of a read, the destination of a read-modify-write), plus
// that operand's time and the further term.
struct xlat_cycles {
  uint8_t dn[2];   // the operand is Dn, or the rule reads none
  uint8_t an[2];   // the operand is An
  uint8_t mem[2];  // the operand is in memory or immediate, before its time
  xlat_time time;
  xlat_term term;
  uint8_t not_taken;  // Bcc: the cost when the branch is not taken (the base is the taken cost)
};

// A constant cost, whatever the operand.
constexpr xlat_cycles xlat_fixed(uint8_t w, uint8_t l, xlat_term term = xlat_term::none) {
  return {{w, l}, {w, l}, {w, l}, xlat_time::none, term, 0};
}
constexpr xlat_cycles xlat_fixed(uint8_t c) { return xlat_fixed(c, c); }
// base + EA(source), with a further term.
constexpr xlat_cycles xlat_read(uint8_t w, uint8_t l, xlat_term term = xlat_term::none) {
  return {{w, l}, {w, l}, {w, l}, xlat_time::ea, term, 0};
}
// By the destination: Dn, An, or memory + EA(destination).
constexpr xlat_cycles xlat_modify(uint8_t dn_w, uint8_t dn_l, uint8_t an, uint8_t mem_w,
                                  uint8_t mem_l) {
  return {{dn_w, dn_l}, {an, an}, {mem_w, mem_l}, xlat_time::ea, xlat_term::none, 0};
}
// base + LEA's address time of the operand.
constexpr xlat_cycles xlat_address(uint8_t base) {
  return {{base, base}, {base, base}, {base, base}, xlat_time::address, xlat_term::none, 0};
}
// A conditional branch: taken, not taken.
constexpr xlat_cycles xlat_branch(uint8_t taken, uint8_t not_taken) {
  return {{taken, taken},  {taken, taken},  {taken, taken},
          xlat_time::none, xlat_term::none, not_taken};
}

// The constant a member adds under rule at size (1, 2 or 4): operand is the form of the operand
// the rule reads (none when null), destination MOVE's destination, count the immediate shift
// count or the number of registers of a MOVEM mask.
uint32_t xlat_cost(const xlat_cycles& rule, unsigned size, const xlat_form* operand,
                   xlat_form destination, uint32_t count);

// ---- Register effects ----------------------------------------------------------------------

// The registers an instruction writes by its own rule: where its plan's arguments name them.
// Besides these, every (An)+ and -(An) operand steps its An.
enum class xlat_writes : uint8_t {
  none,       // no register (compares, tests, branches, the condition codes, MOVEM to memory)
  operand_0,  // the operand of argument 0, 1 or 2: its Dn or An, or memory
  operand_1,
  operand_2,
  dreg_0,  // the data register numbered by argument 0 or 1
  dreg_1,
  areg_1,   // the address register numbered by argument 1
  exg,      // the two registers of arguments 0 and 1, numbered 0-15
  movem,    // the registers of argument 0's mask
  movep,    // the data register of argument 2, when argument 4 (to memory) is 0
  counter,  // DBcc's counter
  status,   // A7, when the status written may leave the supervisor state (the other stack)
  stack,    // A7: a call's push, a return's pop, the user stack pointer
};

// ---- Instruction forms ---------------------------------------------------------------------

// The eight shifts and rotates of one form (imm: #q,Dn; reg: Dm,Dn; mem: a memory word), in the
// order of their kinds.
// clang-format off
#define XLAT_SHIFT_ROWS(X, form, rule)                                          \
  X(asl_##form, "ASL.s", operation, shift, M68K_ASL, shift, operand_2, rule)    \
  X(asr_##form, "ASR.s", operation, shift, M68K_ASR, shift, operand_2, rule)    \
  X(lsl_##form, "LSL.s", operation, shift, M68K_LSL, shift, operand_2, rule)    \
  X(lsr_##form, "LSR.s", operation, shift, M68K_LSR, shift, operand_2, rule)    \
  X(rol_##form, "ROL.s", operation, shift, M68K_ROL, shift, operand_2, rule)    \
  X(ror_##form, "ROR.s", operation, shift, M68K_ROR, shift, operand_2, rule)    \
  X(roxl_##form, "ROXL.s", operation, shift, M68K_ROXL, shift, operand_2, rule) \
  X(roxr_##form, "ROXR.s", operation, shift, M68K_ROXR, shift, operand_2, rule)
// clang-format on

// One row per instruction form: id, mnemonic, member shape, runtime operation, kind (the first
// argument of m68k_shift and m68k_bitop), statistics category, the registers it writes and cycle
// rule. In a mnemonic,
// "cc" stands for the condition's name and a final ".s" for the size (.B, .W, .L). The rows of
// one form of the shifts and of the bit operations follow in the order of their kinds.
// clang-format off
#define XLAT_INSNS(X)                                                                             \
  /* Data movement */                                                                             \
  X(move, "MOVE.s", operation, move, 0, move, operand_1, xlat_read(4, 4, xlat_term::write))       \
  X(movea, "MOVEA.s", operation, movea, 0, movea, areg_1, xlat_read(4, 4))                        \
  X(moveq, "MOVEQ", operation, moveq, 0, moveq, dreg_1, xlat_fixed(4))                            \
  X(lea, "LEA", operation, lea, 0, lea, areg_1, xlat_address(4))                                  \
  X(movem_store_predec, "MOVEM.s", operation, movem_store, 0, movem_store, none,                  \
    xlat_fixed(8, 8, xlat_term::regs))                                                            \
  X(movem_store_abs_l, "MOVEM.s", operation, movem_store, 0, movem_store, none,                   \
    xlat_fixed(16, 16, xlat_term::regs))                                                          \
  X(movem_load, "MOVEM.s", operation, movem_load, 0, movem_load, movem,                           \
    xlat_fixed(12, 12, xlat_term::regs))                                                          \
  X(movep, "MOVEP.s", operation, movep, 0, movep, movep, xlat_fixed(16, 24))                      \
  X(swap, "SWAP", operation, swap, 0, swap, dreg_0, xlat_fixed(4))                                \
  X(ext, "EXT.s", operation, ext, 0, ext, dreg_0, xlat_fixed(4))                                  \
  X(exg, "EXG", operation, exg, 0, exg, exg, xlat_fixed(6))                                       \
  /* Arithmetic and logic into a data register, and from one into memory */                       \
  X(add_to_dn, "ADD.s", operation, add, 0, add, operand_1, xlat_read(4, 6, xlat_term::fast_long)) \
  X(sub_to_dn, "SUB.s", operation, sub, 0, sub, operand_1, xlat_read(4, 6, xlat_term::fast_long)) \
  X(and_to_dn, "AND.s", operation, and_, 0, and_, operand_1,                                      \
    xlat_read(4, 6, xlat_term::fast_long))                                                        \
  X(or_to_dn, "OR.s", operation, or_, 0, or_, operand_1, xlat_read(4, 6, xlat_term::fast_long))   \
  X(add_to_mem, "ADD.s", operation, add, 0, add, operand_1, xlat_modify(0, 0, 0, 8, 12))          \
  X(sub_to_mem, "SUB.s", operation, sub, 0, sub, operand_1, xlat_modify(0, 0, 0, 8, 12))          \
  X(and_to_mem, "AND.s", operation, and_, 0, and_, operand_1, xlat_modify(0, 0, 0, 8, 12))        \
  X(or_to_mem, "OR.s", operation, or_, 0, or_, operand_1, xlat_modify(0, 0, 0, 8, 12))            \
  X(eor, "EOR.s", operation, eor, 0, eor, operand_1, xlat_modify(4, 8, 0, 8, 12))                 \
  X(cmp, "CMP.s", operation, cmp, 0, cmp, none, xlat_read(4, 6))                                  \
  X(cmpm, "CMPM.s", operation, cmp, 0, cmp, none, xlat_fixed(12, 20))                             \
  X(adda, "ADDA.s", operation, adda, 0, adda, areg_1, xlat_read(8, 6, xlat_term::fast_long))      \
  X(suba, "SUBA.s", operation, suba, 0, suba, areg_1, xlat_read(8, 6, xlat_term::fast_long))      \
  X(cmpa, "CMPA.s", operation, cmpa, 0, cmpa, none, xlat_read(6, 6))                              \
  /* Immediate and quick */                                                                       \
  X(addi, "ADDI.s", operation, addi, 0, addi, operand_1, xlat_modify(8, 16, 0, 12, 20))           \
  X(subi, "SUBI.s", operation, subi, 0, subi, operand_1, xlat_modify(8, 16, 0, 12, 20))           \
  X(ori, "ORI.s", operation, ori, 0, ori, operand_1, xlat_modify(8, 16, 0, 12, 20))               \
  X(eori, "EORI.s", operation, eori, 0, eori, operand_1, xlat_modify(8, 16, 0, 12, 20))           \
  X(andi, "ANDI.s", operation, andi, 0, andi, operand_1, xlat_modify(8, 14, 0, 12, 20))           \
  X(cmpi, "CMPI.s", operation, cmpi, 0, cmpi, none, xlat_modify(8, 14, 0, 8, 12))                 \
  X(addq, "ADDQ.s", operation, addq, 0, addq, operand_1, xlat_modify(4, 8, 8, 8, 12))             \
  X(subq, "SUBQ.s", operation, subq, 0, subq, operand_1, xlat_modify(4, 8, 8, 8, 12))             \
  /* One operand */                                                                               \
  X(negx, "NEGX.s", operation, negx, 0, negx, operand_0, xlat_modify(4, 6, 0, 8, 12))             \
  X(clr, "CLR.s", operation, clr, 0, clr, operand_0, xlat_modify(4, 6, 0, 8, 12))                 \
  X(neg, "NEG.s", operation, neg, 0, neg, operand_0, xlat_modify(4, 6, 0, 8, 12))                 \
  X(not_, "NOT.s", operation, not_, 0, not_, operand_0, xlat_modify(4, 6, 0, 8, 12))              \
  X(tst, "TST.s", operation, tst, 0, tst, none, xlat_read(4, 4))                                  \
  /* Multiply and divide: the operation adds the rest */                                          \
  X(mulu, "MULU.W", operation, mulu, 0, mulu, dreg_1, xlat_read(0, 0))                            \
  X(muls, "MULS.W", operation, muls, 0, muls, dreg_1, xlat_read(0, 0))                            \
  X(divu, "DIVU.W", operation, divu, 0, divu, dreg_1, xlat_read(0, 0))                            \
  X(divs, "DIVS.W", operation, divs, 0, divs, dreg_1, xlat_read(0, 0))                            \
  /* Decimal and extended arithmetic */                                                           \
  X(abcd_reg, "ABCD", operation, abcd, 0, abcd, operand_1, xlat_fixed(6))                         \
  X(abcd_mem, "ABCD", operation, abcd, 0, abcd, operand_1, xlat_fixed(18))                        \
  X(sbcd_reg, "SBCD", operation, sbcd, 0, sbcd, operand_1, xlat_fixed(6))                         \
  X(sbcd_mem, "SBCD", operation, sbcd, 0, sbcd, operand_1, xlat_fixed(18))                        \
  X(addx_reg, "ADDX.s", operation, addx_reg, 0, addx, dreg_1, xlat_fixed(4, 8))                   \
  X(addx_mem, "ADDX.s", operation, add, 0, addx, operand_1, xlat_fixed(18, 30))                   \
  X(subx_reg, "SUBX.s", operation, subx_reg, 0, subx, dreg_1, xlat_fixed(4, 8))                   \
  X(subx_mem, "SUBX.s", operation, sub, 0, subx, operand_1, xlat_fixed(18, 30))                   \
  /* Shifts and rotates by an immediate count, by a register's count, of a memory word */         \
  XLAT_SHIFT_ROWS(X, imm, xlat_fixed(6, 8, xlat_term::count))                                     \
  XLAT_SHIFT_ROWS(X, reg, xlat_fixed(6, 8, xlat_term::count_reg))                                 \
  XLAT_SHIFT_ROWS(X, mem, xlat_modify(0, 0, 0, 8, 8))                                             \
  /* Bit operations with the bit number in a register, and immediate (EA at byte size) */         \
  X(btst_reg, "BTST", operation, bitop, M68K_BTST, bitop, none, xlat_modify(6, 6, 0, 4, 4))       \
  X(bchg_reg, "BCHG", operation, bitop, M68K_BCHG, bitop, operand_2, xlat_modify(8, 8, 0, 8, 8))  \
  X(bclr_reg, "BCLR", operation, bitop, M68K_BCLR, bitop, operand_2,                              \
    xlat_modify(10, 10, 0, 8, 8))                                                                 \
  X(bset_reg, "BSET", operation, bitop, M68K_BSET, bitop, operand_2, xlat_modify(8, 8, 0, 8, 8))  \
  X(btst_imm, "BTST", operation, bitop, M68K_BTST, bitop, none, xlat_modify(10, 10, 0, 8, 8))     \
  X(bchg_imm, "BCHG", operation, bitop, M68K_BCHG, bitop, operand_2,                              \
    xlat_modify(12, 12, 0, 12, 12))                                                               \
  X(bclr_imm, "BCLR", operation, bitop, M68K_BCLR, bitop, operand_2,                              \
    xlat_modify(14, 14, 0, 12, 12))                                                               \
  X(bset_imm, "BSET", operation, bitop, M68K_BSET, bitop, operand_2,                              \
    xlat_modify(12, 12, 0, 12, 12))                                                               \
  /* Status register, condition codes, user stack pointer */                                      \
  X(move_to_sr, "MOVE", operation, set_sr, 0, sr_write, status, xlat_fixed(16))                   \
  X(andi_to_sr, "ANDI", operation, set_sr, 0, sr_write, status, xlat_fixed(20))                   \
  X(ori_to_sr, "ORI", operation, set_sr, 0, sr_write, status, xlat_fixed(20))                     \
  X(ori_to_ccr, "ORI", operation, ori_ccr, 0, ori_ccr, none, xlat_fixed(20))                      \
  X(andi_to_ccr, "ANDI", operation, andi_ccr, 0, andi_ccr, none, xlat_fixed(20))                  \
  X(eori_to_ccr, "EORI", operation, eori_ccr, 0, eori_ccr, none, xlat_fixed(20))                  \
  X(move_to_usp, "MOVE", operation, set_usp, 0, move_usp, stack, xlat_fixed(4))                   \
  /* Control flow (m68k_dbcc adds the cost of its outcome) */                                     \
  X(bcc_s, "Bcc.S", bcc, none, 0, bcc_short, none, xlat_branch(10, 8))                            \
  X(bcc_w, "Bcc.W", bcc, none, 0, bcc_word, none, xlat_branch(10, 12))                            \
  X(bra_s, "BRA.S", jump, none, 0, jump_10, none, xlat_fixed(10))                                 \
  X(bra_w, "BRA.W", jump, none, 0, jump_10, none, xlat_fixed(10))                                 \
  X(jmp_abs_w, "JMP", jump, none, 0, jump_10, none, xlat_fixed(10))                               \
  X(jmp_pc_disp, "JMP", jump, none, 0, jump_10, none, xlat_fixed(10))                             \
  X(jmp_abs_l, "JMP", jump, none, 0, jmp_abs_l, none, xlat_fixed(12))                             \
  X(nop, "NOP", nop, none, 0, nop, none, xlat_fixed(4))                                           \
  X(bsr_s, "BSR.S", call, none, 0, bsr_short, stack, xlat_fixed(18))                              \
  X(bsr_w, "BSR.W", call, none, 0, call_4, stack, xlat_fixed(18))                                 \
  X(jsr_abs_w, "JSR", call, none, 0, call_4, stack, xlat_fixed(18))                               \
  X(jsr_pc_disp, "JSR", call, none, 0, call_4, stack, xlat_fixed(18))                             \
  X(jsr_abs_l, "JSR", call, none, 0, jsr_abs_l, stack, xlat_fixed(20))                            \
  X(jsr_ind, "JSR", jsr_ea, none, 0, jsr_an, stack, xlat_fixed(16))                               \
  X(jsr_pc_index, "JSR", jsr_ea, none, 0, jsr_pc_index, stack, xlat_fixed(22))                    \
  X(jmp_ind, "JMP", jmp_ea, none, 0, jmp_an, none, xlat_fixed(8))                                 \
  X(jmp_pc_index, "JMP", jmp_ea, none, 0, jmp_pc_index, none, xlat_fixed(14))                     \
  X(rts, "RTS", rts, none, 0, rts, stack, xlat_fixed(16))                                         \
  X(rte, "RTE", rte, none, 0, rte, stack, xlat_fixed(20))                                         \
  X(dbcc, "DBcc", dbcc, none, 0, dbcc, counter, xlat_fixed(0))
// clang-format on

enum class xlat_insn : uint8_t {
#define XLAT_INSN_ENUM(id, ...) id,
  XLAT_INSNS(XLAT_INSN_ENUM)
#undef XLAT_INSN_ENUM
      count
};

struct xlat_insn_row {
  const char* mnemonic;
  xlat_shape shape;
  xlat_op op;
  uint8_t kind;
  xlat_stat stat;
  xlat_writes writes;
  xlat_cycles cycles;
};

inline constexpr xlat_insn_row xlat_insn_table[] = {
#define XLAT_INSN_ROW(id, mnemonic, shape, op, kind, stat, writes, cycles) \
  {mnemonic, xlat_shape::shape, xlat_op::op, kind, xlat_stat::stat, xlat_writes::writes, cycles},
    XLAT_INSNS(XLAT_INSN_ROW)
#undef XLAT_INSN_ROW
};
static_assert(sizeof xlat_insn_table / sizeof xlat_insn_table[0] ==
              static_cast<size_t>(xlat_insn::count));

constexpr const xlat_insn_row& xlat_row(xlat_insn insn) {
  return xlat_insn_table[static_cast<size_t>(insn)];
}

// The row of kind k in the group of rows that starts at first (the shifts and bit operations of
// one form).
constexpr xlat_insn xlat_kind_row(xlat_insn first, unsigned k) {
  return static_cast<xlat_insn>(static_cast<unsigned>(first) + k);
}

// The instruction's text for comments and reports: the row's mnemonic with the condition's name
// and the size filled in, then the operands.
void xlat_insn_text(xlat_insn insn, unsigned size, unsigned cond, const char* operands, char* text,
                    size_t text_size);
