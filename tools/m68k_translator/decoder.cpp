#include "tools/m68k_translator/decoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Sets of addressing forms, as bit masks over xlat_form.
constexpr unsigned bit(xlat_form f) { return 1u << static_cast<unsigned>(f); }
constexpr unsigned k_all = 0xFFF;
constexpr unsigned k_data = k_all & ~bit(xlat_form::areg);
constexpr unsigned k_memory = k_data & ~bit(xlat_form::dreg);
constexpr unsigned k_alterable =
    k_all & ~(bit(xlat_form::pc_disp) | bit(xlat_form::pc_index) | bit(xlat_form::imm));
constexpr unsigned k_data_alterable = k_alterable & ~bit(xlat_form::areg);
constexpr unsigned k_memory_alterable = k_data_alterable & ~bit(xlat_form::dreg);
constexpr unsigned k_control = bit(xlat_form::ind) | bit(xlat_form::disp) |
                               bit(xlat_form::index) | bit(xlat_form::abs_w) |
                               bit(xlat_form::abs_l) | bit(xlat_form::pc_disp) |
                               bit(xlat_form::pc_index);

struct ea_t {
  xlat_form form = xlat_form::dreg;
  unsigned reg = 0;
  xlat_operand op = {};
  char text[24] = {};
};

struct reader {
  const xlat_code* code;
  uint32_t pc;
  uint32_t pos;  // address of the next unread word
  bool ok = true;

  uint16_t word() {
    uint32_t off = pos - code->base;
    if (pos < code->base || off >= code->size || code->size - off < 2) {
      ok = false;
      pos += 2;
      return 0;
    }
    uint16_t w = static_cast<uint16_t>((code->bytes[off] << 8) | code->bytes[off + 1]);
    pos += 2;
    return w;
  }
  uint32_t longword() {
    uint32_t hi = word();
    return (hi << 16) | word();
  }
};

int32_t sext8(uint32_t v) { return static_cast<int8_t>(v & 0xFF); }
int32_t sext16(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

// The form that a mode and register field name, or -1 for an invalid combination.
int form_of(unsigned mode, unsigned reg) {
  if (mode < 7) return static_cast<int>(mode);
  if (reg <= 4) return 7 + static_cast<int>(reg);
  return -1;
}

// Decodes an effective address (mode and register fields), reading its extension words. size is
// the operand size in bytes (for immediates). Fails when the form is not in allowed.
bool decode_ea(reader& r, unsigned mode, unsigned reg, unsigned size, unsigned allowed, ea_t* ea) {
  int f = form_of(mode, reg);
  if (f < 0 || !(allowed & (1u << f))) return false;
  ea->form = static_cast<xlat_form>(f);
  ea->reg = reg;
  switch (ea->form) {
    case xlat_form::dreg:
      ea->op = xlat_make_operand(0, reg, 0, false, 0, 0);
      snprintf(ea->text, sizeof ea->text, "D%u", reg);
      break;
    case xlat_form::areg:
      ea->op = xlat_make_operand(1, reg, 0, false, 0, 0);
      snprintf(ea->text, sizeof ea->text, "A%u", reg);
      break;
    case xlat_form::ind:
      ea->op = xlat_make_operand(2, reg, 0, false, 0, 0);
      snprintf(ea->text, sizeof ea->text, "(A%u)", reg);
      break;
    case xlat_form::postinc:
      ea->op = xlat_make_operand(3, reg, 0, false, 0, 0);
      snprintf(ea->text, sizeof ea->text, "(A%u)+", reg);
      break;
    case xlat_form::predec:
      ea->op = xlat_make_operand(4, reg, 0, false, 0, 0);
      snprintf(ea->text, sizeof ea->text, "-(A%u)", reg);
      break;
    case xlat_form::disp: {
      int32_t d = sext16(r.word());
      ea->op = xlat_make_operand(5, reg, 0, false, d, 0);
      snprintf(ea->text, sizeof ea->text, "(%d,A%u)", d, reg);
      break;
    }
    case xlat_form::index:
    case xlat_form::pc_index: {
      uint32_t ext_at = r.pos;
      uint32_t w = r.word();
      unsigned xn = (w >> 12) & 15;  // bit 15 selects An: 8-15 as in regs
      bool xl = (w & 0x800) != 0;
      int32_t d = sext8(w);
      char xname[8];
      snprintf(xname, sizeof xname, "%c%u.%c", xn >= 8 ? 'A' : 'D', xn & 7, xl ? 'L' : 'W');
      if (ea->form == xlat_form::index) {
        ea->op = xlat_make_operand(6, reg, xn, xl, d, 0);
        snprintf(ea->text, sizeof ea->text, "(%d,A%u,%s)", d, reg, xname);
      } else {
        uint32_t base = ext_at + static_cast<uint32_t>(d);
        ea->op = xlat_make_operand(8, 0, xn, xl, 0, base);
        snprintf(ea->text, sizeof ea->text, "($%X,PC,%s)", base, xname);
      }
      break;
    }
    case xlat_form::abs_w: {
      uint32_t a = static_cast<uint32_t>(sext16(r.word()));
      ea->op = xlat_make_operand(7, 0, 0, false, 0, a);
      snprintf(ea->text, sizeof ea->text, "$%X.W", a);
      break;
    }
    case xlat_form::abs_l: {
      uint32_t a = r.longword();
      ea->op = xlat_make_operand(7, 0, 0, false, 0, a);
      snprintf(ea->text, sizeof ea->text, "$%X.L", a);
      break;
    }
    case xlat_form::pc_disp: {
      uint32_t ext_at = r.pos;
      uint32_t a = ext_at + static_cast<uint32_t>(sext16(r.word()));
      ea->op = xlat_make_operand(7, 0, 0, false, 0, a);
      snprintf(ea->text, sizeof ea->text, "($%X,PC)", a);
      break;
    }
    case xlat_form::imm: {
      uint32_t v = size == 4 ? r.longword() : size == 2 ? r.word() : (r.word() & 0xFFu);
      ea->op = xlat_make_operand(9, 0, 0, false, 0, v);
      snprintf(ea->text, sizeof ea->text, "#$%X", v);
      break;
    }
  }
  return r.ok;
}

// Effective-address time of a source (or read-modify-write destination) operand.
uint32_t ea_time(xlat_form f, unsigned size) {
  bool l = size == 4;
  switch (f) {
    case xlat_form::dreg:
    case xlat_form::areg: return 0;
    case xlat_form::ind:
    case xlat_form::postinc: return l ? 8 : 4;
    case xlat_form::predec: return l ? 10 : 6;
    case xlat_form::disp:
    case xlat_form::abs_w:
    case xlat_form::pc_disp: return l ? 12 : 8;
    case xlat_form::index:
    case xlat_form::pc_index: return l ? 14 : 10;
    case xlat_form::abs_l: return l ? 16 : 12;
    case xlat_form::imm: return l ? 8 : 4;
  }
  return 0;
}

// MOVE's destination write time; a predecrement destination costs as (An).
uint32_t write_time(xlat_form f, unsigned size) {
  if (f == xlat_form::dreg || f == xlat_form::areg) return 0;
  if (f == xlat_form::predec) return size == 4 ? 8 : 4;
  return ea_time(f, size);
}

unsigned size_of_field(unsigned ss) { return ss == 0 ? 1 : ss == 1 ? 2 : ss == 2 ? 4 : 0; }
char size_letter(unsigned size) { return size == 1 ? 'B' : size == 2 ? 'W' : 'L'; }

class builder {
 public:
  builder(const xlat_code& code, uint32_t pc, xlat_plan* plan) : r{&code, pc, pc}, p(plan) {
    *p = xlat_plan{};
    p->pc = pc;
  }
  reader r;
  xlat_plan* p;

  void constant(uint32_t v) { arg(xlat_arg_kind::constant, v, {}); }
  void operand(const ea_t& e) { arg(xlat_arg_kind::operand, 0, e.op); }
  void operand(const xlat_operand& o) { arg(xlat_arg_kind::operand, 0, o); }
  void arg(xlat_arg_kind k, uint32_t v, const xlat_operand& o) {
    xlat_arg& a = p->args[p->argc++];
    a.kind = k;
    a.value = v;
    a.operand = o;
  }
  void operation(xlat_op op, xlat_stat stat, uint32_t cycles) {
    p->shape = xlat_shape::operation;
    p->op = op;
    p->stat = stat;
    p->cycles = cycles;
  }
  void text(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(p->text, sizeof p->text, fmt, ap);
    va_end(ap);
  }
  int finish() {
    if (!r.ok) return 0;
    p->length = static_cast<uint8_t>(r.pos - r.pc);
    return 1;
  }
};

const char* const k_cond_names[16] = {"T",  "F",  "HI", "LS", "CC", "CS", "NE", "EQ",
                                      "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};

// Line 0: immediates, bit operations, MOVEP.
int decode_line0(builder& b, uint16_t op) {
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  if (op & 0x100) {
    unsigned dn = (op >> 9) & 7;
    if (mode == 1) {  // MOVEP
      unsigned opmode = (op >> 6) & 3;
      unsigned size = (opmode & 1) ? 4 : 2;
      unsigned to_memory = opmode >> 1;
      int32_t d = sext16(b.r.word());
      b.operation(xlat_op::movep, xlat_stat::movep, size == 4 ? 24 : 16);
      b.constant(reg);
      b.constant(static_cast<uint32_t>(d));
      b.constant(dn);
      b.constant(size);
      b.constant(to_memory);
      if (to_memory)
        b.text("MOVEP.%c D%u,(%d,A%u)", size_letter(size), dn, d, reg);
      else
        b.text("MOVEP.%c (%d,A%u),D%u", size_letter(size), d, reg, dn);
      return b.finish();
    }
    // Bit operation with the bit number in Dn.
    unsigned kind = (op >> 6) & 3;
    unsigned allowed = kind == 0 ? k_data : k_data_alterable;
    ea_t dst;
    if (!decode_ea(b.r, mode, reg, 1, allowed, &dst)) return 0;
    static const uint32_t reg_dn[4] = {6, 8, 10, 8};
    static const uint32_t mem[4] = {4, 8, 8, 8};
    uint32_t cycles = dst.form == xlat_form::dreg ? reg_dn[kind]
                      : dst.form == xlat_form::imm ? 8
                                                   : mem[kind] + ea_time(dst.form, 1);
    b.operation(xlat_op::bitop, xlat_stat::bitop, cycles);
    b.constant(kind);
    b.arg(xlat_arg_kind::reg, dn, {});
    b.operand(dst);
    static const char* const names[4] = {"BTST", "BCHG", "BCLR", "BSET"};
    b.text("%s D%u,%s", names[kind], dn, dst.text);
    return b.finish();
  }

  unsigned group = (op >> 9) & 7;
  unsigned ss = (op >> 6) & 3;
  if (group == 4) {  // static bit operation
    unsigned kind = ss;
    uint32_t bitno = b.r.word() & 0xFF;
    unsigned allowed = kind == 0 ? (k_data & ~bit(xlat_form::imm)) : k_data_alterable;
    ea_t dst;
    if (!decode_ea(b.r, mode, reg, 1, allowed, &dst)) return 0;
    static const uint32_t imm_dn[4] = {10, 12, 14, 12};
    static const uint32_t mem[4] = {8, 12, 12, 12};
    uint32_t cycles =
        dst.form == xlat_form::dreg ? imm_dn[kind] : mem[kind] + ea_time(dst.form, 1);
    b.operation(xlat_op::bitop, xlat_stat::bitop, cycles);
    b.constant(kind);
    b.constant(bitno);
    b.operand(dst);
    static const char* const names[4] = {"BTST", "BCHG", "BCLR", "BSET"};
    b.text("%s #%u,%s", names[kind], bitno, dst.text);
    return b.finish();
  }
  if (group == 7) return 0;  // MOVES and friends: not a 68000 instruction

  // ORI, ANDI, SUBI, ADDI, EORI, CMPI (group 0, 1, 2, 3, 5, 6).
  if (op == 0x003C || op == 0x023C || op == 0x0A3C) {  // to CCR
    uint32_t imm = b.r.word() & 0xFF;
    xlat_op o = group == 0 ? xlat_op::ori_ccr : group == 1 ? xlat_op::andi_ccr : xlat_op::eori_ccr;
    xlat_stat s = group == 0   ? xlat_stat::ori_ccr
                  : group == 1 ? xlat_stat::andi_ccr
                               : xlat_stat::eori_ccr;
    b.operation(o, s, 20);
    b.constant(imm);
    b.text("%s #$%X,CCR", group == 0 ? "ORI" : group == 1 ? "ANDI" : "EORI", imm);
    return b.finish();
  }
  if (op == 0x007C || op == 0x027C) {  // ORI, ANDI to SR (EORI to SR is not supported)
    uint32_t imm = b.r.word();
    b.operation(xlat_op::set_sr, xlat_stat::sr_write, 20);
    b.arg(group == 0 ? xlat_arg_kind::sr_or : xlat_arg_kind::sr_and, imm, {});
    b.text("%s #$%X,SR", group == 0 ? "ORI" : "ANDI", imm);
    return b.finish();
  }
  unsigned size = size_of_field(ss);
  if (size == 0 || group == 4) return 0;
  uint32_t raw = size == 4 ? b.r.longword() : size == 2 ? b.r.word() : (b.r.word() & 0xFF);
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, k_data_alterable, &dst)) return 0;
  bool dn = dst.form == xlat_form::dreg;
  uint32_t e = ea_time(dst.form, size);
  bool sign_extend = group == 2 || group == 3 || group == 6;
  uint32_t imm = raw;
  if (sign_extend && size == 1) imm = static_cast<uint32_t>(sext8(raw));
  if (sign_extend && size == 2) imm = static_cast<uint32_t>(sext16(raw));
  uint32_t cycles;
  xlat_op o;
  xlat_stat s;
  const char* name;
  switch (group) {
    case 0: o = xlat_op::ori; s = xlat_stat::ori; name = "ORI"; break;
    case 1: o = xlat_op::andi; s = xlat_stat::andi; name = "ANDI"; break;
    case 2: o = xlat_op::subi; s = xlat_stat::subi; name = "SUBI"; break;
    case 3: o = xlat_op::addi; s = xlat_stat::addi; name = "ADDI"; break;
    case 5: o = xlat_op::eori; s = xlat_stat::eori; name = "EORI"; break;
    default: o = xlat_op::cmpi; s = xlat_stat::cmpi; name = "CMPI"; break;
  }
  if (o == xlat_op::cmpi)
    cycles = dn ? (size == 4 ? 14 : 8) : (size == 4 ? 12 : 8) + e;
  else if (dn)
    cycles = size == 4 ? (o == xlat_op::andi ? 14 : 16) : 8;
  else
    cycles = (size == 4 ? 20 : 12) + e;
  b.operation(o, s, cycles);
  b.constant(imm);
  b.operand(dst);
  b.constant(size);
  b.text("%s.%c #$%X,%s", name, size_letter(size), raw, dst.text);
  return b.finish();
}

// Lines 1-3: MOVE and MOVEA.
int decode_move(builder& b, uint16_t op) {
  unsigned line = op >> 12;
  unsigned size = line == 1 ? 1 : line == 3 ? 2 : 4;
  unsigned dmode = (op >> 6) & 7, dreg = (op >> 9) & 7;
  ea_t src, dst;
  unsigned src_allowed = size == 1 ? k_data : k_all;
  if (!decode_ea(b.r, (op >> 3) & 7, op & 7, size, src_allowed, &src)) return 0;
  if (dmode == 1) {
    if (size == 1) return 0;
    b.operation(xlat_op::movea, xlat_stat::movea, 4 + ea_time(src.form, size));
    b.operand(src);
    b.constant(dreg);
    b.constant(size);
    b.text("MOVEA.%c %s,A%u", size_letter(size), src.text, dreg);
    return b.finish();
  }
  if (!decode_ea(b.r, dmode, dreg, size, k_data_alterable, &dst)) return 0;
  b.operation(xlat_op::move, xlat_stat::move,
              4 + ea_time(src.form, size) + write_time(dst.form, size));
  b.operand(src);
  b.operand(dst);
  b.constant(size);
  b.text("MOVE.%c %s,%s", size_letter(size), src.text, dst.text);
  return b.finish();
}

// MOVEM: registers to -(An) or absolute long; (An)+ to registers.
int decode_movem(builder& b, uint16_t op) {
  bool load = (op & 0x400) != 0;
  unsigned size = (op & 0x40) ? 4 : 2;
  uint32_t mask = b.r.word();
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  unsigned allowed = load ? bit(xlat_form::postinc)
                          : (bit(xlat_form::predec) | bit(xlat_form::abs_l));
  ea_t e;
  if (!decode_ea(b.r, mode, reg, size, allowed, &e)) return 0;
  if (e.form == xlat_form::predec) {  // the encoding holds the list in reverse order
    uint32_t m = 0;
    for (int i = 0; i < 16; i++)
      if (mask & (1u << i)) m |= 1u << (15 - i);
    mask = m;
  }
  uint32_t count = static_cast<uint32_t>(__builtin_popcount(mask));
  uint32_t k = size == 4 ? 8 : 4;
  uint32_t base = load ? 12 : e.form == xlat_form::predec ? 8 : 16;
  b.operation(load ? xlat_op::movem_load : xlat_op::movem_store,
              load ? xlat_stat::movem_load : xlat_stat::movem_store, base + k * count);
  b.constant(mask);
  b.operand(e);
  b.constant(size);
  if (load)
    b.text("MOVEM.%c %s,#$%04X", size_letter(size), e.text, mask);
  else
    b.text("MOVEM.%c #$%04X,%s", size_letter(size), mask, e.text);
  return b.finish();
}

// JMP and JSR in the forms the program uses.
int decode_jump(builder& b, uint16_t op, bool is_jsr) {
  unsigned allowed = bit(xlat_form::ind) | bit(xlat_form::abs_w) | bit(xlat_form::abs_l) |
                     bit(xlat_form::pc_disp) | bit(xlat_form::pc_index);
  ea_t e;
  if (!decode_ea(b.r, (op >> 3) & 7, op & 7, 4, allowed, &e)) return 0;
  const char* name = is_jsr ? "JSR" : "JMP";
  b.text("%s %s", name, e.text);
  if (!b.finish()) return 0;
  xlat_plan* p = b.p;
  p->ret = p->pc + p->length;
  if (e.form == xlat_form::ind || e.form == xlat_form::pc_index) {
    p->shape = is_jsr ? xlat_shape::jsr_ea : xlat_shape::jmp_ea;
    p->target_ea = e.op;
    bool ind = e.form == xlat_form::ind;
    p->cycles = is_jsr ? (ind ? 16 : 22) : (ind ? 8 : 14);
    return 1;
  }
  p->shape = is_jsr ? xlat_shape::call : xlat_shape::jump;
  p->target = e.op.ext;
  bool abs_l = e.form == xlat_form::abs_l;
  p->cycles = is_jsr ? (abs_l ? 20 : 18) : (abs_l ? 12 : 10);
  return 1;
}

// Line 4: miscellaneous.
int decode_line4(builder& b, uint16_t op) {
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  if ((op & 0x1C0) == 0x1C0) {  // LEA
    unsigned an = (op >> 9) & 7;
    ea_t src;
    if (!decode_ea(b.r, mode, reg, 4, k_control, &src)) return 0;
    uint32_t cycles = 12;
    if (src.form == xlat_form::ind) cycles = 4;
    else if (src.form == xlat_form::disp || src.form == xlat_form::abs_w ||
             src.form == xlat_form::pc_disp)
      cycles = 8;
    b.operation(xlat_op::lea, xlat_stat::lea, cycles);
    b.operand(src);
    b.constant(an);
    b.text("LEA %s,A%u", src.text, an);
    return b.finish();
  }
  if (op & 0x100) return 0;  // CHK
  unsigned ss = (op >> 6) & 3;
  switch ((op >> 8) & 0xF) {
    case 0x0:    // NEGX
    case 0x2:    // CLR
    case 0x4:    // NEG
    case 0x6: {  // NOT
      if (ss == 3) {
        if (op != 0x46FC) return 0;  // MOVE from SR, MOVE to CCR, MOVE to SR from an operand
        uint32_t imm = b.r.word();
        b.operation(xlat_op::set_sr, xlat_stat::sr_write, 16);
        b.constant(imm);
        b.text("MOVE #$%X,SR", imm);
        return b.finish();
      }
      unsigned size = size_of_field(ss);
      ea_t dst;
      if (!decode_ea(b.r, mode, reg, size, k_data_alterable, &dst)) return 0;
      uint32_t cycles = dst.form == xlat_form::dreg ? (size == 4 ? 6 : 4)
                                                    : (size == 4 ? 12 : 8) + ea_time(dst.form, size);
      static const xlat_op ops[4] = {xlat_op::negx, xlat_op::clr, xlat_op::neg, xlat_op::not_};
      static const xlat_stat stats[4] = {xlat_stat::negx, xlat_stat::clr, xlat_stat::neg,
                                         xlat_stat::not_};
      static const char* const names[4] = {"NEGX", "CLR", "NEG", "NOT"};
      unsigned i = (op >> 9) & 3;
      b.operation(ops[i], stats[i], cycles);
      b.operand(dst);
      b.constant(size);
      b.text("%s.%c %s", names[i], size_letter(size), dst.text);
      return b.finish();
    }
    case 0x8:
      if (ss == 1 && mode == 0) {
        b.operation(xlat_op::swap, xlat_stat::swap, 4);
        b.constant(reg);
        b.text("SWAP D%u", reg);
        return b.finish();
      }
      if (ss >= 2 && mode == 0) {
        unsigned size = ss == 2 ? 2 : 4;
        b.operation(xlat_op::ext, xlat_stat::ext, 4);
        b.constant(reg);
        b.constant(size);
        b.text("EXT.%c D%u", size_letter(size), reg);
        return b.finish();
      }
      if (ss >= 2) return decode_movem(b, op);
      return 0;  // NBCD, PEA
    case 0xA: {  // TST (TAS and ILLEGAL are not supported)
      if (ss == 3) return 0;
      unsigned size = size_of_field(ss);
      ea_t src;
      if (!decode_ea(b.r, mode, reg, size, k_data_alterable, &src)) return 0;
      b.operation(xlat_op::tst, xlat_stat::tst, 4 + ea_time(src.form, size));
      b.operand(src);
      b.constant(size);
      b.text("TST.%c %s", size_letter(size), src.text);
      return b.finish();
    }
    case 0xC:
      if (ss >= 2) return decode_movem(b, op);
      return 0;
    case 0xE:
      if (ss == 2) return decode_jump(b, op, true);
      if (ss == 3) return decode_jump(b, op, false);
      if (op >= 0x4E60 && op <= 0x4E67) {
        b.operation(xlat_op::set_usp, xlat_stat::move_usp, 4);
        b.arg(xlat_arg_kind::reg, 8 + reg, {});
        b.text("MOVE A%u,USP", reg);
        return b.finish();
      }
      if (op == 0x4E71) {
        b.p->shape = xlat_shape::nop;
        b.p->cycles = 4;
        b.text("NOP");
        return b.finish();
      }
      if (op == 0x4E73) {
        b.p->shape = xlat_shape::rte;
        b.p->cycles = 20;
        b.text("RTE");
        return b.finish();
      }
      if (op == 0x4E75) {
        b.p->shape = xlat_shape::rts;
        b.p->cycles = 16;
        b.text("RTS");
        return b.finish();
      }
      return 0;  // TRAP, LINK, UNLK, MOVE USP,An, RESET, STOP, TRAPV, RTR
    default:
      return 0;
  }
}

// Line 5: ADDQ, SUBQ, DBF (Scc and DBcc with other conditions are not supported).
int decode_line5(builder& b, uint16_t op) {
  unsigned ss = (op >> 6) & 3;
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  if (ss == 3) {
    unsigned cond = (op >> 8) & 0xF;
    if (mode != 1 || cond != 1) return 0;
    uint32_t ext_at = b.r.pos;
    uint32_t target = ext_at + static_cast<uint32_t>(sext16(b.r.word()));
    b.p->shape = xlat_shape::dbcc;
    b.p->cond = static_cast<uint8_t>(cond);
    b.p->dreg = static_cast<uint8_t>(reg);
    b.p->target = target;
    b.text("DB%s D%u,$%X", k_cond_names[cond], reg, target);
    return b.finish();
  }
  unsigned size = size_of_field(ss);
  unsigned q = (op >> 9) & 7;
  if (q == 0) q = 8;
  bool sub = (op & 0x100) != 0;
  unsigned allowed = size == 1 ? k_data_alterable : k_alterable;
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, allowed, &dst)) return 0;
  uint32_t cycles = dst.form == xlat_form::dreg   ? (size == 4 ? 8 : 4)
                    : dst.form == xlat_form::areg ? 8
                                                  : (size == 4 ? 12 : 8) + ea_time(dst.form, size);
  b.operation(sub ? xlat_op::subq : xlat_op::addq, sub ? xlat_stat::subq : xlat_stat::addq, cycles);
  b.constant(q);
  b.operand(dst);
  b.constant(size);
  b.text("%s.%c #%u,%s", sub ? "SUBQ" : "ADDQ", size_letter(size), q, dst.text);
  return b.finish();
}

// Line 6: Bcc, BRA, BSR.
int decode_line6(builder& b, uint16_t op) {
  unsigned cond = (op >> 8) & 0xF;
  uint32_t d8 = op & 0xFF;
  uint32_t target;
  bool word = d8 == 0;
  if (word)
    target = b.r.pc + 2 + static_cast<uint32_t>(sext16(b.r.word()));
  else
    target = b.r.pc + 2 + static_cast<uint32_t>(sext8(d8));
  if (!b.finish()) return 0;
  xlat_plan* p = b.p;
  p->target = target;
  p->cond = static_cast<uint8_t>(cond);
  if (cond == 0) {
    p->shape = xlat_shape::jump;
    p->cycles = 10;
    b.text("BRA.%c $%X", word ? 'W' : 'S', target);
  } else if (cond == 1) {
    p->shape = xlat_shape::call;
    p->cycles = 18;
    p->ret = p->pc + p->length;
    b.text("BSR.%c $%X", word ? 'W' : 'S', target);
  } else {
    p->shape = xlat_shape::bcc;
    p->cycles = 10;
    p->cycles_alt = word ? 12 : 8;
    b.text("B%s.%c $%X", k_cond_names[cond], word ? 'W' : 'S', target);
  }
  return 1;
}

// EOR Dn,<data alterable>.
int decode_eor(builder& b, unsigned rx, unsigned size, unsigned mode, unsigned reg) {
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, k_data_alterable, &dst)) return 0;
  uint32_t cycles = dst.form == xlat_form::dreg ? (size == 4 ? 8 : 4)
                                                : (size == 4 ? 12 : 8) + ea_time(dst.form, size);
  b.operation(xlat_op::eor, xlat_stat::eor, cycles);
  b.operand(xlat_make_operand(0, rx, 0, false, 0, 0));
  b.operand(dst);
  b.constant(size);
  b.text("EOR.%c D%u,%s", size_letter(size), rx, dst.text);
  return b.finish();
}

// Lines 8, 9, B, C, D: OR, SUB, CMP/EOR, AND, ADD with their special rows.
int decode_arith(builder& b, uint16_t op) {
  unsigned line = op >> 12;
  unsigned rx = (op >> 9) & 7;
  unsigned opmode = (op >> 6) & 7;
  unsigned mode = (op >> 3) & 7, reg = op & 7;

  if (opmode == 3 || opmode == 7) {
    if (line == 0x9 || line == 0xD || line == 0xB) {  // SUBA, ADDA, CMPA
      unsigned size = opmode == 3 ? 2 : 4;
      ea_t src;
      if (!decode_ea(b.r, mode, reg, size, k_all, &src)) return 0;
      uint32_t e = ea_time(src.form, size);
      bool fast = src.form == xlat_form::dreg || src.form == xlat_form::areg ||
                  src.form == xlat_form::imm;
      if (line == 0xB) {
        b.operation(xlat_op::cmpa, xlat_stat::cmpa, 6 + e);
      } else {
        uint32_t cycles = size == 2 ? 8 + e : (fast ? 8 : 6) + e;
        bool sub = line == 0x9;
        b.operation(sub ? xlat_op::suba : xlat_op::adda, sub ? xlat_stat::suba : xlat_stat::adda,
                    cycles);
      }
      b.operand(src);
      b.constant(rx);
      b.constant(size);
      b.text("%s.%c %s,A%u", line == 0xB ? "CMPA" : line == 0x9 ? "SUBA" : "ADDA",
             size_letter(size), src.text, rx);
      return b.finish();
    }
    // DIVU, DIVS (line 8), MULU, MULS (line C).
    ea_t src;
    if (!decode_ea(b.r, mode, reg, 2, k_data, &src)) return 0;
    bool is_signed = opmode == 7;
    xlat_op o;
    xlat_stat s;
    const char* name;
    if (line == 0x8) {
      o = is_signed ? xlat_op::divs : xlat_op::divu;
      s = is_signed ? xlat_stat::divs : xlat_stat::divu;
      name = is_signed ? "DIVS" : "DIVU";
    } else {
      o = is_signed ? xlat_op::muls : xlat_op::mulu;
      s = is_signed ? xlat_stat::muls : xlat_stat::mulu;
      name = is_signed ? "MULS" : "MULU";
    }
    b.operation(o, s, ea_time(src.form, 2));
    b.operand(src);
    b.constant(rx);
    b.text("%s.W %s,D%u", name, src.text, rx);
    return b.finish();
  }

  unsigned size = size_of_field(opmode & 3);
  bool to_memory = (opmode & 4) != 0;

  if (to_memory && mode <= 1) {
    // Register-form specials: SBCD/ABCD (byte), SUBX/ADDX, CMPM, EXG.
    if (line == 0x8 || (line == 0xC && size == 1)) {
      if (size != 1) return 0;  // line 8 opmodes 5, 6 with modes 0, 1: not 68000 instructions
      bool add = line == 0xC;
      xlat_op o = add ? xlat_op::abcd : xlat_op::sbcd;
      xlat_stat s = add ? xlat_stat::abcd : xlat_stat::sbcd;
      const char* name = add ? "ABCD" : "SBCD";
      if (mode == 0) {
        b.operation(o, s, 6);
        b.operand(xlat_make_operand(0, reg, 0, false, 0, 0));
        b.operand(xlat_make_operand(0, rx, 0, false, 0, 0));
        b.text("%s D%u,D%u", name, reg, rx);
      } else {
        b.operation(o, s, 18);
        b.operand(xlat_make_operand(4, reg, 0, false, 0, 0));
        b.operand(xlat_make_operand(4, rx, 0, false, 0, 0));
        b.text("%s -(A%u),-(A%u)", name, reg, rx);
      }
      return b.finish();
    }
    if (line == 0xC) {  // EXG: Dx,Dy and Ax,Ay only
      if (opmode == 5 && mode == 0) {
        b.operation(xlat_op::exg, xlat_stat::exg, 6);
        b.constant(rx);
        b.constant(reg);
        b.text("EXG D%u,D%u", rx, reg);
        return b.finish();
      }
      if (opmode == 5 && mode == 1) {
        b.operation(xlat_op::exg, xlat_stat::exg, 6);
        b.constant(8 + rx);
        b.constant(8 + reg);
        b.text("EXG A%u,A%u", rx, reg);
        return b.finish();
      }
      return 0;
    }
    if (line == 0xB) {
      if (mode == 0) return decode_eor(b, rx, size, mode, reg);  // EOR Dn,Dn
      // CMPM (Ay)+,(Ax)+
      b.operation(xlat_op::cmp, xlat_stat::cmp, size == 4 ? 20 : 12);
      b.operand(xlat_make_operand(3, reg, 0, false, 0, 0));
      b.operand(xlat_make_operand(3, rx, 0, false, 0, 0));
      b.constant(size);
      b.text("CMPM.%c (A%u)+,(A%u)+", size_letter(size), reg, rx);
      return b.finish();
    }
    // ADDX, SUBX.
    bool add = line == 0xD;
    const char* name = add ? "ADDX" : "SUBX";
    xlat_stat s = add ? xlat_stat::addx : xlat_stat::subx;
    if (mode == 0) {
      b.operation(add ? xlat_op::addx_reg : xlat_op::subx_reg, s, size == 4 ? 8 : 4);
      b.operand(xlat_make_operand(0, reg, 0, false, 0, 0));
      b.constant(rx);
      b.constant(size);
      b.text("%s.%c D%u,D%u", name, size_letter(size), reg, rx);
    } else {
      b.operation(add ? xlat_op::add : xlat_op::sub, s, size == 4 ? 30 : 18);
      b.operand(xlat_make_operand(4, reg, 0, false, 0, 0));
      b.operand(xlat_make_operand(4, rx, 0, false, 0, 0));
      b.constant(size);
      b.constant(1);
      b.text("%s.%c -(A%u),-(A%u)", name, size_letter(size), reg, rx);
    }
    return b.finish();
  }

  if (line == 0xB && to_memory) return decode_eor(b, rx, size, mode, reg);

  xlat_op o;
  xlat_stat s;
  const char* name;
  switch (line) {
    case 0x8: o = xlat_op::or_; s = xlat_stat::or_; name = "OR"; break;
    case 0x9: o = xlat_op::sub; s = xlat_stat::sub; name = "SUB"; break;
    case 0xB: o = xlat_op::cmp; s = xlat_stat::cmp; name = "CMP"; break;
    case 0xC: o = xlat_op::and_; s = xlat_stat::and_; name = "AND"; break;
    default: o = xlat_op::add; s = xlat_stat::add; name = "ADD"; break;
  }
  bool logical = o == xlat_op::or_ || o == xlat_op::and_;
  bool extend_arg = o == xlat_op::add || o == xlat_op::sub;
  xlat_operand dn = xlat_make_operand(0, rx, 0, false, 0, 0);
  if (!to_memory) {  // <ea>,Dn
    unsigned allowed = (logical || size == 1) ? k_data : k_all;
    ea_t src;
    if (!decode_ea(b.r, mode, reg, size, allowed, &src)) return 0;
    uint32_t e = ea_time(src.form, size);
    bool fast = src.form == xlat_form::dreg || src.form == xlat_form::areg ||
                src.form == xlat_form::imm;
    uint32_t cycles;
    if (o == xlat_op::cmp)
      cycles = (size == 4 ? 6 : 4) + e;
    else
      cycles = size == 4 ? (fast ? 8 : 6) + e : 4 + e;
    b.operation(o, s, cycles);
    b.operand(src);
    b.operand(dn);
    b.constant(size);
    if (extend_arg) b.constant(0);
    b.text("%s.%c %s,D%u", name, size_letter(size), src.text, rx);
    return b.finish();
  }
  // Dn,<memory>
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, k_memory_alterable, &dst)) return 0;
  b.operation(o, s, (size == 4 ? 12 : 8) + ea_time(dst.form, size));
  b.operand(dn);
  b.operand(dst);
  b.constant(size);
  if (extend_arg) b.constant(0);
  b.text("%s.%c D%u,%s", name, size_letter(size), rx, dst.text);
  return b.finish();
}

// Line E: shifts and rotates.
int decode_shift(builder& b, uint16_t op) {
  unsigned ss = (op >> 6) & 3;
  bool left = (op & 0x100) != 0;
  static const char* const names[8] = {"ASL", "ASR", "LSL", "LSR", "ROL", "ROR", "ROXL", "ROXR"};
  auto kind_of = [left](unsigned type) -> unsigned {
    switch (type) {
      case 0: return left ? 0 : 1;
      case 1: return left ? 2 : 3;
      case 2: return left ? 6 : 7;
      default: return left ? 4 : 5;
    }
  };
  if (ss == 3) {  // memory word, one bit
    if (op & 0x800) return 0;
    unsigned kind = kind_of((op >> 9) & 3);
    ea_t dst;
    if (!decode_ea(b.r, (op >> 3) & 7, op & 7, 2, k_memory_alterable, &dst)) return 0;
    b.operation(xlat_op::shift, xlat_stat::shift, 8 + ea_time(dst.form, 2));
    b.constant(kind);
    b.constant(1);
    b.operand(dst);
    b.constant(2);
    b.text("%s.W %s", names[kind], dst.text);
    return b.finish();
  }
  unsigned size = size_of_field(ss);
  unsigned kind = kind_of((op >> 3) & 3);
  unsigned dn = op & 7;
  unsigned c = (op >> 9) & 7;
  uint32_t base = size == 4 ? 8 : 6;
  xlat_operand dst = xlat_make_operand(0, dn, 0, false, 0, 0);
  if (op & 0x20) {  // count in a register
    b.operation(xlat_op::shift, xlat_stat::shift, base);
    b.p->cost_count_reg = static_cast<int8_t>(c);
    b.constant(kind);
    b.arg(xlat_arg_kind::reg_count, c, {});
    b.operand(dst);
    b.constant(size);
    b.text("%s.%c D%u,D%u", names[kind], size_letter(size), c, dn);
  } else {
    unsigned q = c == 0 ? 8 : c;
    b.operation(xlat_op::shift, xlat_stat::shift, base + 2 * q);
    b.constant(kind);
    b.constant(q);
    b.operand(dst);
    b.constant(size);
    b.text("%s.%c #%u,D%u", names[kind], size_letter(size), q, dn);
  }
  return b.finish();
}

}  // namespace

int xlat_decode(const xlat_code& code, uint32_t pc, xlat_plan* plan) {
  builder b(code, pc, plan);
  uint16_t op = b.r.word();
  if (!b.r.ok) return 0;
  int ok = 0;
  switch (op >> 12) {
    case 0x0: ok = decode_line0(b, op); break;
    case 0x1:
    case 0x2:
    case 0x3: ok = decode_move(b, op); break;
    case 0x4: ok = decode_line4(b, op); break;
    case 0x5: ok = decode_line5(b, op); break;
    case 0x6: ok = decode_line6(b, op); break;
    case 0x7:
      if (op & 0x100) break;
      b.operation(xlat_op::moveq, xlat_stat::moveq, 4);
      b.constant(static_cast<uint32_t>(sext8(op)));
      b.constant((op >> 9) & 7);
      b.text("MOVEQ #%d,D%u", sext8(op), (op >> 9) & 7);
      ok = b.finish();
      break;
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: ok = decode_arith(b, op); break;
    case 0xE: ok = decode_shift(b, op); break;
    default: break;  // line A, line F
  }
  if (!ok) *plan = xlat_plan{};
  return ok;
}
