// Instruction plans: what the decoder makes of the words at one address, and what the emitter
// (and the test runner) turn into one translated member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "m68k/m68k.h"
#include "tools/m68k_translator/table.h"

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
  m68k_operand operand;
};

constexpr int XLAT_MAX_ARGS = 6;

struct xlat_plan {
  uint32_t pc = 0;
  uint8_t length = 0;   // bytes, 2-10
  xlat_insn insn = {};  // the instruction form: its row of the table
  uint8_t size = 0;     // the operation size in bytes (1, 2 or 4), 0 for the forms without one
  uint8_t argc = 0;
  xlat_arg args[XLAT_MAX_ARGS] = {};
  uint32_t cycles = 0;          // constant cost; for bcc the taken cost
  uint32_t cycles_alt = 0;      // bcc: the not-taken cost
  int8_t cost_count_reg = -1;   // shift by register: 0-7, cost adds 2 x (Dn AND 63)
  uint8_t cond = 0;             // bcc, dbcc
  uint8_t dreg = 0;             // dbcc counter register
  uint32_t target = 0;          // bcc, dbcc, jump, call
  uint32_t ret = 0;             // call, jsr_ea: the pushed return address
  m68k_operand target_ea = {};  // jsr_ea, jmp_ea
  char text[64] = {};           // disassembly for comments and reports

  const xlat_insn_row& row() const { return xlat_row(insn); }
  xlat_shape shape() const { return row().shape; }
  xlat_op op() const { return row().op; }
};

// Whether a plan's member may continue at pc + length (the fall-through of the flow analysis).
bool xlat_falls_through(const xlat_plan& plan);
// Whether a plan has a constant target (bcc, dbcc, jump, call).
bool xlat_has_target(const xlat_plan& plan);

// The registers as masks: D0-D7 in bits 0-7, A0-A7 in bits 8-15 (their numbers in regs).
inline constexpr unsigned XLAT_AREG = 8;  // the bit of A0
inline constexpr unsigned XLAT_SP_REG = XLAT_AREG + 7;  // A7, the stack pointer
inline constexpr uint16_t XLAT_SP = 1u << XLAT_SP_REG;

// A data or address register operand's number in the masks (0-15), -1 for any other operand.
int xlat_reg_number(const m68k_operand& o);
// The argument that the plan writes as an operand (a register or memory), by its row; -1 for
// none.
int xlat_written_operand(const xlat_plan& plan);
// The registers the plan's instruction may change, by its row and its operands. A call's callee
// is not the call's: only its push of the return address counts.
uint16_t xlat_reg_writes(const xlat_plan& plan);
