/*
 * Decodes one 68000 instruction at a given address of a code block into a plan: its table row, its
 * argument list, its operand descriptors, its length in bytes, its cycle cost and its disassembly
 * text. xlat_decode reads the opcode word and dispatches on its top four bits to a decoder for
 * that line. Each line decoder reads extension words through the reader held in a builder, checks
 * each effective address against a mask of allowed forms through decode_ea, and pushes the
 * arguments in the order the operation takes them. It then shows the operand text and ends with
 * builder::finish. Extension words must be read in encoding order, since every read advances the
 * shared position. Any unsupported encoding, disallowed form or read past the block returns 0 with
 * the plan reset.
 */
#include "tools/m68k_translator/decoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Sets of addressing forms, as bit masks over xlat_form.
constexpr unsigned bit(xlat_form f) { return 1u << static_cast<unsigned>(f); }
// Every form below count. The enumerators must follow form_of's numbering, modes 0-6 and then 7
// plus the register field, because decode_ea casts that number straight to xlat_form.
constexpr unsigned EA_ALL = (1u << static_cast<unsigned>(xlat_form::count)) - 1;
constexpr unsigned EA_DATA = EA_ALL & ~bit(xlat_form::areg);
// Alterable forms leave out both PC-relative forms and the immediate.
constexpr unsigned EA_ALTERABLE =
    EA_ALL & ~(bit(xlat_form::pc_disp) | bit(xlat_form::pc_index) | bit(xlat_form::imm));
constexpr unsigned EA_DATA_ALTERABLE = EA_ALTERABLE & ~bit(xlat_form::areg);
constexpr unsigned EA_MEMORY_ALTERABLE = EA_DATA_ALTERABLE & ~bit(xlat_form::dreg);
// Control forms have no register direct, postincrement, predecrement or immediate; LEA takes only
// these.
constexpr unsigned EA_CONTROL = bit(xlat_form::ind) | bit(xlat_form::disp) | bit(xlat_form::index) |
                                bit(xlat_form::abs_w) | bit(xlat_form::abs_l) |
                                bit(xlat_form::pc_disp) | bit(xlat_form::pc_index);

// One decoded effective address: its form, the raw register field, the runtime's descriptor and
// the text shown in the disassembly.
struct ea_t {
  xlat_form form = xlat_form::dreg;
  unsigned reg = 0;
  m68k_operand op = {};
  char text[24] = {};
};

// Big-endian reader over the code block. pc stays at the instruction's first word, so pos - pc is
// the length read so far.
struct reader {
  const xlat_code* code;
  uint32_t pc;
  uint32_t pos;  // address of the next unread word
  bool ok = true;

  // An out-of-range read clears ok but still advances pos by 2 and returns 0. Decoding goes on,
  // and the failure surfaces when decode_ea or finish checks ok.
  uint16_t word() {
    uint32_t off = pos - code->base;
    // pos below base would wrap off to a huge value, so it is tested first. size - off < 2 catches
    // a lone trailing byte: with base 0x1000 and size 5, pos 0x1004 gives off 4 and only one byte
    // left.
    if (pos < code->base || off >= code->size || code->size - off < 2) {
      ok = false;
      pos += 2;
      return 0;
    }
    uint16_t w = static_cast<uint16_t>((code->bytes[off] << 8) | code->bytes[off + 1]);
    pos += 2;
    return w;
  }
  // The high word comes first, as in the encoding.
  uint32_t longword() {
    uint32_t hi = word();
    return (hi << 16) | word();
  }
};

// Sign-extends the low byte, so 0xFE gives -2 and 0x7F gives 127; sext16 does the same for the low
// word.
int32_t sext8(uint32_t v) { return static_cast<int8_t>(v & 0xFF); }
int32_t sext16(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

// The form that a mode and register field name, or -1 for an invalid combination.
int form_of(unsigned mode, unsigned reg) {
  // Modes 0-6 are forms 0-6. Mode 7 uses the register field to choose forms 7-11, and register
  // values 5-7 are invalid.
  if (mode < 7) return static_cast<int>(mode);
  if (reg <= 4) return 7 + static_cast<int>(reg);
  return -1;
}

// Decodes an effective address (mode and register fields), reading its extension words, into
// the runtime's descriptor. size is the operand size in bytes (for immediates). Fails when the
// form is not in allowed.
bool decode_ea(reader& r, unsigned mode, unsigned reg, unsigned size, unsigned allowed, ea_t* ea) {
  int f = form_of(mode, reg);
  // The form is checked against the mask before any extension word is read, so a rejected address
  // consumes nothing.
  if (f < 0 || !(allowed & (1u << f))) return false;
  ea->form = static_cast<xlat_form>(f);
  ea->reg = reg;
  // Forms without a base register leave an at 0, and every form except the indexed ones leaves xn
  // at 0.
  unsigned an = 0, xn = 0;  // the descriptor's register (modes 0-6) and index register
  bool xl = false;
  int32_t d = 0;
  uint32_t ext = 0;
  switch (ea->form) {
    case xlat_form::dreg:
    case xlat_form::areg:
    case xlat_form::ind:
    case xlat_form::postinc:
    case xlat_form::predec: {
      // The register forms in their order: what comes before and after the register's name.
      static const char* const around[][2] = {
          {"", ""}, {"", ""}, {"(", ")"}, {"(", ")+"}, {"-(", ")"}};
      const auto* text = around[static_cast<int>(ea->form)];
      an = reg;
      snprintf(ea->text, sizeof ea->text, "%s%c%u%s", text[0],
               ea->form == xlat_form::dreg ? 'D' : 'A', reg, text[1]);
      break;
    }
    case xlat_form::disp:
      an = reg;
      d = sext16(r.word());
      snprintf(ea->text, sizeof ea->text, "(%d,A%u)", d, reg);
      break;
    case xlat_form::index:
    case xlat_form::pc_index: {
      // PC-relative addresses are relative to the extension word's own address, which is why pos
      // is taken before the read.
      uint32_t ext_at = r.pos;
      uint32_t w = r.word();
      // The index field's top bit selects an address register, so 0-7 are D0-D7 and 8-15 are
      // A0-A7.
      xn = (w >> 12) & 15;  // bit 15 selects An: 8-15 as in regs
      xl = (w & 0x800) != 0;
      char xname[8];
      snprintf(xname, sizeof xname, "%c%u.%c", xn >= 8 ? 'A' : 'D', xn & 7, xl ? 'L' : 'W');
      if (ea->form == xlat_form::index) {
        an = reg;
        d = sext8(w);
        snprintf(ea->text, sizeof ea->text, "(%d,A%u,%s)", d, reg, xname);
      } else {
        // For the PC-indexed form, ext holds the base address with the 8-bit displacement already
        // applied. With the extension word at 0x1002 and a low byte of 0xFE, ext is 0x1000, and
        // the index register is added at run time.
        ext = ext_at + static_cast<uint32_t>(sext8(w));
        snprintf(ea->text, sizeof ea->text, "($%X,PC,%s)", ext, xname);
      }
      break;
    }
    case xlat_form::abs_w:
      // An absolute short address is sign-extended, so $8000.W gives $FFFF8000.
      ext = static_cast<uint32_t>(sext16(r.word()));
      snprintf(ea->text, sizeof ea->text, "$%X.W", ext);
      break;
    case xlat_form::abs_l:
      ext = r.longword();
      snprintf(ea->text, sizeof ea->text, "$%X.L", ext);
      break;
    case xlat_form::pc_disp: {
      uint32_t ext_at = r.pos;
      ext = ext_at + static_cast<uint32_t>(sext16(r.word()));
      snprintf(ea->text, sizeof ea->text, "($%X,PC)", ext);
      break;
    }
    case xlat_form::imm:
      // A byte immediate still takes a whole extension word, and only its low byte is used.
      ext = size == 4 ? r.longword() : size == 2 ? r.word() : (r.word() & 0xFFu);
      snprintf(ea->text, sizeof ea->text, "#$%X", ext);
      break;
    case xlat_form::count: return false;
  }
  // All forms share one descriptor: the runtime mode of the form, the base register, the index
  // register and its width, the displacement, and ext, which is the immediate, the absolute
  // address or the resolved PC-relative base.
  ea->op = m68k_make_operand(xlat_form_info(ea->form).mode, static_cast<int>(an),
                             static_cast<int>(xn), xl, d, ext);
  // The result is r.ok, so a form whose extension words run past the block fails here even though
  // it was allowed.
  return r.ok;
}

// A data or address register as a descriptor.
m68k_operand register_operand(int mode, unsigned reg) {
  return m68k_make_operand(mode, static_cast<int>(reg));
}

// The two-bit size field gives 1, 2 or 4 bytes; 3 gives 0. Each caller either handles field 3
// before calling or rejects a 0 size.
unsigned size_of_field(unsigned ss) { return ss == 0 ? 1 : ss == 1 ? 2 : ss == 2 ? 4 : 0; }

// Fills a plan: the row of the table, the arguments, the operands' text; finish() adds the
// length, the cycle constant by the row's rule and the text.
class builder {
 public:
  // Both the start and the read position begin at pc, and the plan is cleared before pc is stored.
  builder(const xlat_code& code, uint32_t pc, xlat_plan* plan) : r{&code, pc, pc}, p(plan) {
    *p = xlat_plan{};
    p->pc = pc;
  }
  reader r;
  xlat_plan* p;

  // The instruction form and its operation size (the cost and the mnemonic depend on it).
  void insn(xlat_insn id, unsigned size = 0) {
    p->insn = id;
    p->size = static_cast<uint8_t>(size);
  }
  void constant(uint32_t v) { arg(xlat_arg_kind::constant, v, {}); }
  // Pushes the current row's kind, so insn must be called before kind.
  void kind() { constant(p->row().kind); }
  void operand(const ea_t& e) { arg(xlat_arg_kind::operand, 0, e.op); }
  void operand(const m68k_operand& o) { arg(xlat_arg_kind::operand, 0, o); }
  // The order of the arg, constant and operand calls is the order of the operation's arguments.
  void arg(xlat_arg_kind k, uint32_t v, const m68k_operand& o) {
    xlat_arg& a = p->args[p->argc++];
    a.kind = k;
    a.value = v;
    a.operand = o;
  }
  // Appends one operand to the instruction's text.
  void show(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
    // Puts a comma before every operand but the first, and adds none once the buffer is full.
    if (used_ && used_ < sizeof operands_ - 1) operands_[used_++] = ',';
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(operands_ + used_, sizeof operands_ - used_, fmt, ap);
    va_end(ap);
    // vsnprintf returns the length it wanted to write, so used_ is clamped to the last byte and
    // truncated text keeps its terminator.
    if (n > 0) used_ = std::min(used_ + static_cast<size_t>(n), sizeof operands_ - 1);
  }
  // operand: the one the row's cycle rule reads; destination: MOVE's; count: the immediate
  // shift count, the count register, or the number of registers of a MOVEM mask.
  int finish(const ea_t* operand = nullptr, const ea_t* destination = nullptr, uint32_t count = 0) {
    // Catches reads that failed outside decode_ea, such as the MOVEP displacement or an immediate
    // word.
    if (!r.ok) return 0;
    // The length counts the opcode and every extension word. MOVE.L #imm,$x.L is 2 + 4 + 4 = 10
    // bytes.
    p->length = static_cast<uint8_t>(r.pos - r.pc);
    const xlat_cycles& rule = p->row().cycles;
    // The cost rule gets the operand's form when one is given. The destination form defaults to a
    // data register when none is given.
    p->cycles = xlat_cost(rule, p->size, operand ? &operand->form : nullptr,
                          destination ? destination->form : xlat_form::dreg, count);
    p->cycles_alt = rule.not_taken;
    // For a shift by register, decode_shift passes the register number as count, so this field
    // holds a register number and not a shift count.
    if (rule.term == xlat_term::count_reg) p->cost_count_reg = static_cast<int8_t>(count);
    // The text is built only after every show call has added its operand.
    xlat_insn_text(p->insn, p->size, p->cond, operands_, p->text, sizeof p->text);
    return 1;
  }

 private:
  char operands_[80] = {};
  size_t used_ = 0;
};

// The immediate and quick forms, #value,<ea>: the value, the destination and the size are the
// operation's arguments; the caller has begun the instruction and shown the value.
int finish_value_into(builder& b, uint32_t value, const ea_t& dst, unsigned size) {
  // The immediate and quick forms share this argument order: value, destination, size.
  b.constant(value);
  b.operand(dst);
  b.constant(size);
  b.show("%s", dst.text);
  return b.finish(&dst);
}

// The address register forms, <ea>,An: the source, the register and the size are the
// operation's arguments; the caller has begun the instruction.
int finish_into_an(builder& b, const ea_t& src, unsigned an, unsigned size) {
  b.operand(src);
  b.constant(an);
  b.constant(size);
  b.show("%s", src.text);
  b.show("A%u", an);
  return b.finish(&src);
}

// Line 0: immediates, bit operations, MOVEP.
int decode_line0(builder& b, uint16_t op) {
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  if (op & 0x100) {
    unsigned dn = (op >> 9) & 7;
    if (mode == 1) {  // MOVEP
      unsigned opmode = (op >> 6) & 3;
      // Bit 0 of opmode selects a long transfer, and bit 1 selects register to memory.
      unsigned size = (opmode & 1) ? 4 : 2;
      unsigned to_memory = opmode >> 1;
      int32_t d = sext16(b.r.word());
      b.insn(xlat_insn::movep, size);
      b.constant(reg);
      b.constant(static_cast<uint32_t>(d));
      b.constant(dn);
      b.constant(size);
      b.constant(to_memory);
      if (to_memory) {
        b.show("D%u", dn);
        b.show("(%d,A%u)", d, reg);
      } else {
        b.show("(%d,A%u)", d, reg);
        b.show("D%u", dn);
      }
      return b.finish();
    }
    // Bit operation with the bit number in Dn.
    unsigned kind = (op >> 6) & 3;
    // Dynamic BTST may read an immediate; BCHG, BCLR and BSET need a data alterable destination.
    unsigned allowed = kind == M68K_BTST ? EA_DATA : EA_DATA_ALTERABLE;
    ea_t dst;
    if (!decode_ea(b.r, mode, reg, 1, allowed, &dst)) return 0;
    // The two-bit field chooses the row of this operation within the family of rows that starts at
    // btst_reg.
    b.insn(xlat_kind_row(xlat_insn::btst_reg, kind), 1);
    b.kind();
    b.arg(xlat_arg_kind::reg, dn, {});
    b.operand(dst);
    b.show("D%u", dn);
    b.show("%s", dst.text);
    return b.finish(&dst);
  }

  unsigned group = (op >> 9) & 7;
  unsigned ss = (op >> 6) & 3;
  if (group == 4) {  // static bit operation
    unsigned kind = ss;
    // The bit-number word comes before the address's extension words, so it is read first; only
    // its low byte is kept.
    uint32_t bitno = b.r.word() & 0xFF;
    unsigned allowed = kind == M68K_BTST ? (EA_DATA & ~bit(xlat_form::imm)) : EA_DATA_ALTERABLE;
    ea_t dst;
    if (!decode_ea(b.r, mode, reg, 1, allowed, &dst)) return 0;
    b.insn(xlat_kind_row(xlat_insn::btst_imm, kind), 1);
    b.kind();
    b.constant(bitno);
    b.operand(dst);
    b.show("#%u", bitno);
    b.show("%s", dst.text);
    return b.finish(&dst);
  }
  // Group 7 is rejected. Group 4 has been handled, so the groups left are 0, 1, 2, 3, 5 and 6.
  if (group == 7) return 0;  // MOVES and friends: not a 68000 instruction

  // ORI, ANDI, SUBI, ADDI, EORI, CMPI (group 0, 1, 2, 3, 5, 6).
  if (op == 0x003C || op == 0x023C || op == 0x0A3C) {  // to CCR
    uint32_t imm = b.r.word() & 0xFF;
    b.insn(group == 0   ? xlat_insn::ori_to_ccr
           : group == 1 ? xlat_insn::andi_to_ccr
                        : xlat_insn::eori_to_ccr);
    b.constant(imm);
    b.show("#$%X", imm);
    b.show("CCR");
    return b.finish();
  }
  // EORI to SR (0x0A7C) reaches the general path and is rejected there, because an immediate
  // destination is not allowed.
  if (op == 0x007C || op == 0x027C) {  // ORI, ANDI to SR (EORI to SR is not supported)
    uint32_t imm = b.r.word();
    b.insn(group == 0 ? xlat_insn::ori_to_sr : xlat_insn::andi_to_sr);
    b.arg(group == 0 ? xlat_arg_kind::sr_or : xlat_arg_kind::sr_and, imm, {});
    b.show("#$%X", imm);
    b.show("SR");
    return b.finish();
  }
  // A size field of 3 is not an immediate instruction.
  unsigned size = size_of_field(ss);
  if (size == 0) return 0;
  xlat_insn insn;
  switch (group) {
    case 0: insn = xlat_insn::ori; break;
    case 1: insn = xlat_insn::andi; break;
    case 2: insn = xlat_insn::subi; break;
    case 3: insn = xlat_insn::addi; break;
    case 5: insn = xlat_insn::eori; break;
    // Only group 6 can reach the default.
    default: insn = xlat_insn::cmpi; break;
  }
  // The immediate comes before the destination's extension words in the encoding, so it is read
  // before decode_ea.
  uint32_t raw = size == 4 ? b.r.longword() : size == 2 ? b.r.word() : (b.r.word() & 0xFF);
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, EA_DATA_ALTERABLE, &dst)) return 0;
  // ADDI, SUBI and CMPI pass a byte or word sign-extended, the logical ones zero-extended.
  bool sign_extend = group == 2 || group == 3 || group == 6;
  uint32_t imm = raw;
  if (sign_extend && size == 1) imm = static_cast<uint32_t>(sext8(raw));
  if (sign_extend && size == 2) imm = static_cast<uint32_t>(sext16(raw));
  b.insn(insn, size);
  // The text shows the raw value, while the argument carries the extended one. SUBI.B #$FF shows
  // #$FF and passes 0xFFFFFFFF.
  b.show("#$%X", raw);
  return finish_value_into(b, imm, dst, size);
}

// Lines 1-3: MOVE and MOVEA.
int decode_move(builder& b, uint16_t op) {
  unsigned line = op >> 12;
  unsigned size = line == 1 ? 1 : line == 3 ? 2 : 4;
  unsigned dmode = (op >> 6) & 7, dreg = (op >> 9) & 7;
  ea_t src, dst;
  // A byte MOVE cannot read an address register.
  unsigned src_allowed = size == 1 ? EA_DATA : EA_ALL;
  if (!decode_ea(b.r, (op >> 3) & 7, op & 7, size, src_allowed, &src)) return 0;
  // Destination mode 1 is MOVEA, which has no byte form.
  if (dmode == 1) {
    if (size == 1) return 0;
    b.insn(xlat_insn::movea, size);
    return finish_into_an(b, src, dreg, size);
  }
  // The source has already consumed its extension words, so the destination's words follow in
  // encoding order.
  if (!decode_ea(b.r, dmode, dreg, size, EA_DATA_ALTERABLE, &dst)) return 0;
  b.insn(xlat_insn::move, size);
  b.operand(src);
  b.operand(dst);
  b.constant(size);
  b.show("%s", src.text);
  b.show("%s", dst.text);
  // MOVE's cost rule reads both forms.
  return b.finish(&src, &dst);
}

// MOVEM: registers to -(An) or absolute long; (An)+ to registers.
int decode_movem(builder& b, uint16_t op) {
  // Bit 10 set means memory to registers.
  bool load = (op & 0x400) != 0;
  unsigned size = (op & 0x40) ? 4 : 2;
  // The register mask word comes before the address's extension words.
  uint32_t mask = b.r.word();
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  // Only the forms the program uses are accepted: (An)+ for loads, and -(An) or absolute long for
  // stores.
  unsigned allowed =
      load ? bit(xlat_form::postinc) : (bit(xlat_form::predec) | bit(xlat_form::abs_l));
  ea_t e;
  if (!decode_ea(b.r, mode, reg, size, allowed, &e)) return 0;
  // In the predecrement encoding, bit 0 is A7 and bit 15 is D0. Reversing the bits makes bit 0 D0
  // again, so 0x8000 becomes 0x0001, and the shown mask is the reversed one.
  if (e.form == xlat_form::predec) {  // the encoding holds the list in reverse order
    uint32_t m = 0;
    for (int i = 0; i < 16; i++)
      if (mask & (1u << i)) m |= 1u << (15 - i);
    mask = m;
  }
  b.insn(load                          ? xlat_insn::movem_load
         : e.form == xlat_form::predec ? xlat_insn::movem_store_predec
                                       : xlat_insn::movem_store_abs_l,
         size);
  b.constant(mask);
  b.operand(e);
  b.constant(size);
  if (load) {
    b.show("%s", e.text);
    b.show("#$%04X", mask);
  } else {
    b.show("#$%04X", mask);
    b.show("%s", e.text);
  }
  // The count is the number of registers moved: mask 0x00FF moves 8.
  return b.finish(&e, nullptr, static_cast<uint32_t>(__builtin_popcount(mask)));
}

// JMP and JSR in the forms the program uses.
int decode_jump(builder& b, uint16_t op, bool is_jsr) {
  // Only these five forms are accepted, as the function's own comment says.
  unsigned allowed = bit(xlat_form::ind) | bit(xlat_form::abs_w) | bit(xlat_form::abs_l) |
                     bit(xlat_form::pc_disp) | bit(xlat_form::pc_index);
  ea_t e;
  if (!decode_ea(b.r, (op >> 3) & 7, op & 7, 4, allowed, &e)) return 0;
  xlat_insn insn;
  switch (e.form) {
    case xlat_form::ind: insn = is_jsr ? xlat_insn::jsr_ind : xlat_insn::jmp_ind; break;
    case xlat_form::pc_index:
      insn = is_jsr ? xlat_insn::jsr_pc_index : xlat_insn::jmp_pc_index;
      break;
    case xlat_form::abs_w: insn = is_jsr ? xlat_insn::jsr_abs_w : xlat_insn::jmp_abs_w; break;
    case xlat_form::abs_l: insn = is_jsr ? xlat_insn::jsr_abs_l : xlat_insn::jmp_abs_l; break;
    // After the four forms named above, only pc_disp can reach the default.
    default: insn = is_jsr ? xlat_insn::jsr_pc_disp : xlat_insn::jmp_pc_disp; break;
  }
  b.insn(insn);
  b.show("%s", e.text);
  if (!b.finish()) return 0;
  xlat_plan* p = b.p;
  // The return address is the next instruction, known only once finish has set the length.
  p->ret = p->pc + p->length;
  // The jsr_ea and jmp_ea shapes keep the whole descriptor. Every other shape uses ext, the
  // absolute or PC-relative address resolved here.
  if (p->shape() == xlat_shape::jsr_ea || p->shape() == xlat_shape::jmp_ea)
    p->target_ea = e.op;
  else
    p->target = e.op.ext;
  return 1;
}

// Line 4: miscellaneous.
int decode_line4(builder& b, uint16_t op) {
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  // LEA has 111 in bits 8-6, with the address register in bits 11-9.
  if ((op & 0x1C0) == 0x1C0) {  // LEA
    unsigned an = (op >> 9) & 7;
    ea_t src;
    if (!decode_ea(b.r, mode, reg, 4, EA_CONTROL, &src)) return 0;
    b.insn(xlat_insn::lea);
    b.operand(src);
    b.constant(an);
    b.show("%s", src.text);
    b.show("A%u", an);
    return b.finish(&src);
  }
  if (op & 0x100) return 0;  // CHK
  unsigned ss = (op >> 6) & 3;
  switch ((op >> 8) & 0xF) {
    case 0x0:    // NEGX
    case 0x2:    // CLR
    case 0x4:    // NEG
    case 0x6: {  // NOT
      if (ss == 3) {
        // Only 0x46FC is accepted, which is MOVE #imm,SR.
        if (op != 0x46FC) return 0;  // MOVE from SR, MOVE to CCR, MOVE to SR from an operand
        uint32_t imm = b.r.word();
        b.insn(xlat_insn::move_to_sr);
        b.constant(imm);
        b.show("#$%X", imm);
        b.show("SR");
        return b.finish();
      }
      unsigned size = size_of_field(ss);
      ea_t dst;
      if (!decode_ea(b.r, mode, reg, size, EA_DATA_ALTERABLE, &dst)) return 0;
      static const xlat_insn insns[4] = {xlat_insn::negx, xlat_insn::clr, xlat_insn::neg,
                                         xlat_insn::not_};
      // Bits 11-8 are 0, 2, 4 or 6 here, so bits 10-9 give 0-3: NEGX, CLR, NEG, NOT.
      b.insn(insns[(op >> 9) & 3], size);
      b.operand(dst);
      b.constant(size);
      b.show("%s", dst.text);
      return b.finish(&dst);
    }
    case 0x8:
      // In the 0x48 group, a word size with mode 0 is SWAP, and sizes 2 and 3 with mode 0 are
      // EXT.W and EXT.L.
      if (ss == 1 && mode == 0) {
        b.insn(xlat_insn::swap);
        b.constant(reg);
        b.show("D%u", reg);
        return b.finish();
      }
      if (ss >= 2 && mode == 0) {
        unsigned size = ss == 2 ? 2 : 4;
        b.insn(xlat_insn::ext, size);
        b.constant(reg);
        b.constant(size);
        b.show("D%u", reg);
        return b.finish();
      }
      // Other modes with size 2 or 3 are MOVEM stores, registers to memory.
      if (ss >= 2) return decode_movem(b, op);
      return 0;  // NBCD, PEA
    case 0xA: {  // TST (TAS and ILLEGAL are not supported)
      // A size field of 3 here is TAS.
      if (ss == 3) return 0;
      unsigned size = size_of_field(ss);
      ea_t src;
      if (!decode_ea(b.r, mode, reg, size, EA_DATA_ALTERABLE, &src)) return 0;
      b.insn(xlat_insn::tst, size);
      b.operand(src);
      b.constant(size);
      b.show("%s", src.text);
      return b.finish(&src);
    }
    case 0xC:
      if (ss >= 2) return decode_movem(b, op);
      return 0;
    case 0xE:
      if (ss == 2) return decode_jump(b, op, true);
      if (ss == 3) return decode_jump(b, op, false);
      // 0x4E60-0x4E67 is MOVE An,USP. The register argument numbers address registers 8-15.
      if (op >= 0x4E60 && op <= 0x4E67) {
        b.insn(xlat_insn::move_to_usp);
        b.arg(xlat_arg_kind::reg, 8 + reg, {});
        b.show("A%u", reg);
        b.show("USP");
        return b.finish();
      }
      if (op == 0x4E71) {
        b.insn(xlat_insn::nop);
        return b.finish();
      }
      if (op == 0x4E73) {
        b.insn(xlat_insn::rte);
        return b.finish();
      }
      if (op == 0x4E75) {
        b.insn(xlat_insn::rts);
        return b.finish();
      }
      return 0;  // TRAP, LINK, UNLK, MOVE USP,An, RESET, STOP, TRAPV, RTR
    default: return 0;
  }
}

// Line 5: ADDQ, SUBQ, DBF (Scc and DBcc with other conditions are not supported).
int decode_line5(builder& b, uint16_t op) {
  unsigned ss = (op >> 6) & 3;
  unsigned mode = (op >> 3) & 7, reg = op & 7;
  // A size field of 3 is Scc or DBcc. Only DBcc (mode 1) with condition 1, DBF, is accepted.
  if (ss == 3) {
    unsigned cond = (op >> 8) & 0xF;
    if (mode != 1 || cond != 1) return 0;
    uint32_t ext_at = b.r.pos;
    // The branch target is relative to the extension word's address.
    uint32_t target = ext_at + static_cast<uint32_t>(sext16(b.r.word()));
    b.insn(xlat_insn::dbcc);
    b.p->cond = static_cast<uint8_t>(cond);
    b.p->dreg = static_cast<uint8_t>(reg);
    b.p->target = target;
    b.show("D%u", reg);
    b.show("$%X", target);
    return b.finish();
  }
  unsigned size = size_of_field(ss);
  unsigned q = (op >> 9) & 7;
  // A quick value of 0 encodes 8.
  if (q == 0) q = 8;
  bool sub = (op & 0x100) != 0;
  // ADDQ and SUBQ on an address register have no byte form.
  unsigned allowed = size == 1 ? EA_DATA_ALTERABLE : EA_ALTERABLE;
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, allowed, &dst)) return 0;
  b.insn(sub ? xlat_insn::subq : xlat_insn::addq, size);
  b.show("#%u", q);
  return finish_value_into(b, q, dst, size);
}

// Line 6: Bcc, BRA, BSR.
int decode_line6(builder& b, uint16_t op) {
  unsigned cond = (op >> 8) & 0xF;
  uint32_t d8 = op & 0xFF;
  uint32_t target;
  // An 8-bit displacement of 0 means a word displacement follows.
  bool word = d8 == 0;
  // Both displacements count from pc + 2. At pc 0x1000, d8 0xFE targets 0x1000.
  if (word)
    target = b.r.pc + 2 + static_cast<uint32_t>(sext16(b.r.word()));
  else
    target = b.r.pc + 2 + static_cast<uint32_t>(sext8(d8));
  // Condition 0 is BRA and condition 1 is BSR; every other condition is a Bcc.
  if (cond == 0)
    b.insn(word ? xlat_insn::bra_w : xlat_insn::bra_s);
  else if (cond == 1)
    b.insn(word ? xlat_insn::bsr_w : xlat_insn::bsr_s);
  else
    b.insn(word ? xlat_insn::bcc_w : xlat_insn::bcc_s);
  xlat_plan* p = b.p;
  p->target = target;
  p->cond = static_cast<uint8_t>(cond);
  b.show("$%X", target);
  if (!b.finish()) return 0;
  // Only a call gets a return address, set after finish has given the length.
  if (p->shape() == xlat_shape::call) p->ret = p->pc + p->length;
  return 1;
}

// EOR Dn,<data alterable>.
int decode_eor(builder& b, unsigned rx, unsigned size, unsigned mode, unsigned reg) {
  ea_t dst;
  if (!decode_ea(b.r, mode, reg, size, EA_DATA_ALTERABLE, &dst)) return 0;
  b.insn(xlat_insn::eor, size);
  b.operand(register_operand(M68K_MODE_DREG, rx));
  b.operand(dst);
  b.constant(size);
  b.show("D%u", rx);
  b.show("%s", dst.text);
  return b.finish(&dst);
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
      if (!decode_ea(b.r, mode, reg, size, EA_ALL, &src)) return 0;
      b.insn(line == 0xB ? xlat_insn::cmpa : line == 0x9 ? xlat_insn::suba : xlat_insn::adda, size);
      return finish_into_an(b, src, rx, size);
    }
    // DIVU, DIVS (line 8), MULU, MULS (line C).
    ea_t src;
    // Divide and multiply take a word source that is not an address register.
    if (!decode_ea(b.r, mode, reg, 2, EA_DATA, &src)) return 0;
    bool is_signed = opmode == 7;
    if (line == 0x8)
      b.insn(is_signed ? xlat_insn::divs : xlat_insn::divu, 2);
    else
      b.insn(is_signed ? xlat_insn::muls : xlat_insn::mulu, 2);
    b.operand(src);
    b.constant(rx);
    b.show("%s", src.text);
    b.show("D%u", rx);
    return b.finish(&src);
  }

  // Opmodes 3 and 7 have been handled, so the low bits here are always 0-2.
  unsigned size = size_of_field(opmode & 3);
  bool to_memory = (opmode & 4) != 0;

  // Bit 2 of opmode with a register mode is not "Dn to memory" but one of the register-form
  // special instructions.
  if (to_memory && mode <= 1) {
    // Register-form specials: SBCD/ABCD (byte), SUBX/ADDX, CMPM, EXG.
    if (line == 0x8 || (line == 0xC && size == 1)) {
      if (size != 1) return 0;  // line 8 opmodes 5, 6 with modes 0, 1: not 68000 instructions
      bool add = line == 0xC;
      if (mode == 0) {
        b.insn(add ? xlat_insn::abcd_reg : xlat_insn::sbcd_reg);
        b.operand(register_operand(M68K_MODE_DREG, reg));
        b.operand(register_operand(M68K_MODE_DREG, rx));
        b.show("D%u", reg);
        b.show("D%u", rx);
      } else {
        b.insn(add ? xlat_insn::abcd_mem : xlat_insn::sbcd_mem);
        b.operand(register_operand(M68K_MODE_PREDEC, reg));
        b.operand(register_operand(M68K_MODE_PREDEC, rx));
        b.show("-(A%u)", reg);
        b.show("-(A%u)", rx);
      }
      return b.finish();
    }
    if (line == 0xC) {  // EXG: Dx,Dy and Ax,Ay only
      // EXG is accepted only with opmode 5: mode 0 is Dx,Dy and mode 1 is Ax,Ay. Register numbers
      // 8-15 name address registers.
      if (opmode != 5) return 0;
      bool a = mode == 1;
      b.insn(xlat_insn::exg);
      b.constant((a ? 8 : 0) + rx);
      b.constant((a ? 8 : 0) + reg);
      b.show("%c%u", a ? 'A' : 'D', rx);
      b.show("%c%u", a ? 'A' : 'D', reg);
      return b.finish();
    }
    if (line == 0xB) {
      // On line B with bit 2 set, mode 0 is EOR Dn,Dn and mode 1 is CMPM.
      if (mode == 0) return decode_eor(b, rx, size, mode, reg);  // EOR Dn,Dn
      // CMPM (Ay)+,(Ax)+
      b.insn(xlat_insn::cmpm, size);
      b.operand(register_operand(M68K_MODE_POSTINC, reg));
      b.operand(register_operand(M68K_MODE_POSTINC, rx));
      b.constant(size);
      b.show("(A%u)+", reg);
      b.show("(A%u)+", rx);
      return b.finish();
    }
    // ADDX, SUBX.
    bool add = line == 0xD;
    if (mode == 0) {
      b.insn(add ? xlat_insn::addx_reg : xlat_insn::subx_reg, size);
      b.operand(register_operand(M68K_MODE_DREG, reg));
      b.constant(rx);
      b.constant(size);
      b.show("D%u", reg);
      b.show("D%u", rx);
    } else {
      b.insn(add ? xlat_insn::addx_mem : xlat_insn::subx_mem, size);
      b.operand(register_operand(M68K_MODE_PREDEC, reg));
      b.operand(register_operand(M68K_MODE_PREDEC, rx));
      b.constant(size);
      b.constant(1);
      b.show("-(A%u)", reg);
      b.show("-(A%u)", rx);
    }
    return b.finish();
  }

  // The other modes on line B with bit 2 set are EOR Dn,<ea>.
  if (line == 0xB && to_memory) return decode_eor(b, rx, size, mode, reg);

  xlat_insn to_dn, to_mem;
  switch (line) {
    case 0x8:
      to_dn = xlat_insn::or_to_dn;
      to_mem = xlat_insn::or_to_mem;
      break;
    case 0x9:
      to_dn = xlat_insn::sub_to_dn;
      to_mem = xlat_insn::sub_to_mem;
      break;
    case 0xB: to_dn = to_mem = xlat_insn::cmp; break;
    case 0xC:
      to_dn = xlat_insn::and_to_dn;
      to_mem = xlat_insn::and_to_mem;
      break;
    default:
      to_dn = xlat_insn::add_to_dn;
      to_mem = xlat_insn::add_to_mem;
      break;
  }
  // The operation of the "to Dn" row decides both the allowed forms and whether an extend argument
  // follows.
  xlat_op o = xlat_row(to_dn).op;
  bool logical = o == xlat_op::or_ || o == xlat_op::and_;
  bool extend_arg = o == xlat_op::add || o == xlat_op::sub;  // the extend flag, clear
  m68k_operand dn = register_operand(M68K_MODE_DREG, rx);
  char dn_text[12];
  snprintf(dn_text, sizeof dn_text, "D%u", rx);
  // <ea>,Dn or Dn,<memory>: the effective address is the source of one, the destination of the
  // other, and the operand the cost rule reads in both.
  unsigned allowed = to_memory ? EA_MEMORY_ALTERABLE : (logical || size == 1) ? EA_DATA : EA_ALL;
  ea_t e;
  if (!decode_ea(b.r, mode, reg, size, allowed, &e)) return 0;
  b.insn(to_memory ? to_mem : to_dn, size);
  b.operand(to_memory ? dn : e.op);
  b.operand(to_memory ? e.op : dn);
  b.constant(size);
  // ADD and SUB take one more argument after the size, a zero extend flag.
  if (extend_arg) b.constant(0);
  b.show("%s", to_memory ? dn_text : e.text);
  b.show("%s", to_memory ? e.text : dn_text);
  return b.finish(&e);
}

// Line E: shifts and rotates.
int decode_shift(builder& b, uint16_t op) {
  unsigned ss = (op >> 6) & 3;
  bool left = (op & 0x100) != 0;
  // The runtime's kind from the encoding's type (AS, LS, ROX, RO) and direction.
  auto kind_of = [left](unsigned type) -> unsigned {
    switch (type) {
      case 0: return left ? M68K_ASL : M68K_ASR;
      case 1: return left ? M68K_LSL : M68K_LSR;
      case 2: return left ? M68K_ROXL : M68K_ROXR;
      default: return left ? M68K_ROL : M68K_ROR;
    }
  };
  // A size field of 3 is a one-bit word shift of memory. Bit 11 must be clear, or the encoding is
  // rejected.
  if (ss == 3) {  // memory word, one bit
    if (op & 0x800) return 0;
    ea_t dst;
    if (!decode_ea(b.r, (op >> 3) & 7, op & 7, 2, EA_MEMORY_ALTERABLE, &dst)) return 0;
    // The memory form keeps its type in bits 10-9, while the register form uses bits 4-3.
    b.insn(xlat_kind_row(xlat_insn::asl_mem, kind_of((op >> 9) & 3)), 2);
    b.kind();
    b.constant(1);
    b.operand(dst);
    b.constant(2);
    b.show("%s", dst.text);
    return b.finish(&dst);
  }
  unsigned size = size_of_field(ss);
  unsigned kind = kind_of((op >> 3) & 3);
  unsigned dn = op & 7;
  // This field is either the immediate count or the number of the count register.
  unsigned c = (op >> 9) & 7;
  m68k_operand dst = register_operand(M68K_MODE_DREG, dn);
  if (op & 0x20) {  // count in a register
    b.insn(xlat_kind_row(xlat_insn::asl_reg, kind), size);
    b.kind();
    b.arg(xlat_arg_kind::reg_count, c, {});
    b.operand(dst);
    b.constant(size);
    b.show("D%u", c);
    b.show("D%u", dn);
    // For a shift by register, the count passed on is the register number.
    return b.finish(nullptr, nullptr, c);
  }
  // An immediate count of 0 encodes 8.
  unsigned q = c == 0 ? 8 : c;
  b.insn(xlat_kind_row(xlat_insn::asl_imm, kind), size);
  b.kind();
  b.constant(q);
  b.operand(dst);
  b.constant(size);
  b.show("#%u", q);
  b.show("D%u", dn);
  return b.finish(nullptr, nullptr, q);
}

}  // namespace

int xlat_decode(const xlat_code& code, uint32_t pc, xlat_plan* plan) {
  builder b(code, pc, plan);
  uint16_t op = b.r.word();
  // The opcode word itself lies outside the block.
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
      b.insn(xlat_insn::moveq);
      b.constant(static_cast<uint32_t>(sext8(op)));
      b.constant((op >> 9) & 7);
      b.show("#%d", sext8(op));
      b.show("D%u", (op >> 9) & 7);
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
  // Clears the plan on failure, so no partly filled plan is left behind.
  if (!ok) *plan = xlat_plan{};
  return ok;
}
