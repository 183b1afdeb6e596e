/*
 * Checks at compile time that the instruction table agrees with the runtime and with the decoder's
 * kind lookup. It also turns rows into names, cycle costs and disassembly text. xlat_cost picks a
 * base by size and operand form, then adds the form's time and the rule's further term.
 * xlat_insn_text expands the mnemonic's placeholders.
 */
#include "tools/m68k_translator/table.h"

#include <cstdio>
#include <cstring>

namespace {

// Every operation the table names is a function of the runtime.
#define XLAT_OP_DECLARED(name, function) static_assert(sizeof(&function) != 0);
// Compilation fails if any function named by the table is not declared, because taking its address
// is required here.
XLAT_OPERATIONS(XLAT_OP_DECLARED)
#undef XLAT_OP_DECLARED

// The decoder finds the row of a shift or bit operation by its kind.
constexpr bool kinds_follow(xlat_insn first, unsigned n) {
  for (unsigned k = 0; k < n; k++) {
    const xlat_insn_row& row = xlat_row(xlat_kind_row(first, k));
    if (row.kind != k || row.op != xlat_row(first).op) return false;
  }
  return true;
}
static_assert(kinds_follow(xlat_insn::asl_imm, 8) && kinds_follow(xlat_insn::asl_reg, 8) &&
              kinds_follow(xlat_insn::asl_mem, 8));
static_assert(kinds_follow(xlat_insn::btst_reg, 4) && kinds_follow(xlat_insn::btst_imm, 4));

const char* const k_cond_names[16] = {"T",  "F",  "HI", "LS", "CC", "CS", "NE", "EQ",
                                      "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};

}  // namespace

const char* xlat_op_name(xlat_op op) {
  // Entry 0 is the empty name of xlat_op::none, and the rest follow the enumeration's order, so
  // the enum value indexes directly.
  static const char* const names[] = {"",
#define XLAT_OP_NAME(name, function) #function,
                                      XLAT_OPERATIONS(XLAT_OP_NAME)
#undef XLAT_OP_NAME
  };
  return names[static_cast<size_t>(op)];
}

const char* xlat_stat_name(xlat_stat stat) {
  static const char* const names[] = {
#define XLAT_STAT_LABEL(name, label) label,
      XLAT_OPERATION_STATS(XLAT_STAT_LABEL)
#undef XLAT_STAT_LABEL
  };
  static_assert(sizeof names / sizeof names[0] == XLAT_OPERATION_STAT_COUNT);
  int i = static_cast<int>(stat);
  // Flow categories lie at or beyond the operation count and get an empty label.
  return i < XLAT_OPERATION_STAT_COUNT ? names[i] : "";
}

uint32_t xlat_cost(const xlat_cycles& rule, unsigned size, const xlat_form* operand,
                   xlat_form destination, uint32_t count) {
  // Index 1 of every two-entry field is long, index 0 covers byte and word.
  const int l = size == 4 ? 1 : 0;
  uint32_t c;
  if (!operand || *operand == xlat_form::dreg) {
    c = rule.dn[l];
  } else if (*operand == xlat_form::areg) {
    c = rule.an[l];
  } else {
    c = rule.mem[l];
    // ADD.L (An)+,Dn uses mem[1] = 6 plus EA 8 for (An)+ long, which gives 14. fast_long adds
    // nothing because the source is in memory.
    if (rule.time == xlat_time::ea) c += xlat_form_info(*operand).ea[l];
    if (rule.time == xlat_time::address) c += xlat_form_info(*operand).address;
  }
  switch (rule.term) {
    case xlat_term::none:
    // The member adds the count register's term at run time.
    case xlat_term::count_reg: break;
    case xlat_term::write: c += xlat_form_info(destination).write[l]; break;
    case xlat_term::fast_long:
      if (l && operand &&
          (*operand == xlat_form::dreg || *operand == xlat_form::areg ||
           *operand == xlat_form::imm))
        c += 2;
      break;
    case xlat_term::count: c += 2 * count; break;
    // MOVEM.L to 3 registers costs 12 + 8 × 3 = 36.
    case xlat_term::regs: c += (l ? 8 : 4) * count; break;
  }
  return c;
}

void xlat_insn_text(xlat_insn insn, unsigned size, unsigned cond, const char* operands, char* text,
                    size_t text_size) {
  const char* m = xlat_row(insn).mnemonic;
  char name[16];
  size_t n = 0;
  // The bound leaves room for a two-character insertion and the terminating zero.
  for (const char* s = m; *s && n + 3 < sizeof name; s++) {
    // Bcc.S with cond 7 becomes BEQ.S.
    if (s[0] == 'c' && s[1] == 'c') {
      for (const char* c = k_cond_names[cond & 15]; *c; c++) name[n++] = *c;
      s++;
    } else if (s[0] == '.' && s[1] == 's' && s[2] == 0) {
      name[n++] = '.';
      name[n++] = size == 1 ? 'B' : size == 2 ? 'W' : 'L';
      s++;
    } else {
      name[n++] = *s;
    }
  }
  name[n] = 0;
  // An empty operand text, as for RTS, gives the name alone with no trailing space.
  if (*operands)
    snprintf(text, text_size, "%s %s", name, operands);
  else
    snprintf(text, text_size, "%s", name);
}
