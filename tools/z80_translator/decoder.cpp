// Decoder: Z80 bytes to member plans. Accepts exactly the instructions the sound program uses.
#include <cstdio>

#include "tools/z80_translator/plan.h"

namespace {

// Holds one string per entry of XLAT_Z80_SHAPES, in its order; xlat_z80_shape_name indexes it by a
// shape's integer value.
const char* const shape_names[] = {
#define Z80_SHAPE_NAME(name) #name,
    XLAT_Z80_SHAPES(Z80_SHAPE_NAME)
#undef Z80_SHAPE_NAME
};

// b points at the instruction's first byte, and decoding reads at most b[0] to b[3]. p receives
// the plan, and why/why_size receive the reason for a refusal.
struct decoder {
  const std::uint8_t* b;
  xlat_z80_plan* p;
  char* why;
  std::size_t why_size;

  // Records the length and copies that many bytes, zero-filling the rest of the four. It sets the
  // flow to `next`; flow() may override that afterwards. It returns 1 so that calls chain with &&,
  // as in make(...) && flow(...).
  int make(int length, xlat_z80_shape shape, int x = 0, int y = 0, int n = 0) {
    p->length = static_cast<std::uint8_t>(length);
    for (int i = 0; i < 4; i++) p->bytes[i] = i < length ? b[i] : 0;
    p->shape = shape;
    p->x = x;
    p->y = y;
    p->n = n;
    p->flow = xlat_z80_flow::next;
    return 1;
  }
  // The target is truncated to 16 bits, the Z80 address width.
  int flow(xlat_z80_flow kind, unsigned target = 0) {
    p->flow = kind;
    p->target = static_cast<std::uint16_t>(target);
    return 1;
  }
  // A length of 0 marks the plan as holding no instruction, and the 0 returned becomes the result
  // of xlat_z80_decode.
  int refuse(const char* what) {
    std::snprintf(why, why_size, "%s is never used by the sound program", what);
    p->length = 0;
    return 0;
  }
  // Little-endian: with b[at] = 0x34 and b[at+1] = 0x12 the result is 0x1234.
  unsigned word(int at) const { return static_cast<unsigned>(b[at] | b[at + 1] << 8); }
  // The signed displacement at offset `at` counts from the address after it. For a JR at 0x0100
  // with 0xFE (-2), this gives 0x0100 + 1 + 1 - 2 = 0x0100, a jump to itself. The mask wraps the
  // result past 0xFFFF.
  unsigned relative(int at) const {
    return (p->address + at + 1 + static_cast<std::int8_t>(b[at])) & 0xFFFFu;
  }

  int unprefixed();
  int cb();
  int ed();
  int indexed(int idx);
};

int decoder::unprefixed() {
  // The usual Z80 split of an opcode: x is bits 7-6, y bits 5-3, z bits 2-0, pp is the register
  // pair y >> 1 and q is y & 1. For example, 0x21 gives x 0, z 1, pp 2 and q 0, which is LD HL,nn.
  const unsigned op = b[0], x = op >> 6, y = (op >> 3) & 7, z = op & 7, pp = y >> 1, q = y & 1;
  using s = xlat_z80_shape;
  switch (x) {
    case 0:
      switch (z) {
        case 0:
          if (y == 0) return make(1, s::nop);
          if (y == 1) return make(1, s::ex_af);
          // DJNZ may fall through, so its flow is a branch, while JR always goes to its target.
          if (y == 2)
            return make(2, s::djnz, 0, 0, relative(1)) && flow(xlat_z80_flow::branch, relative(1));
          if (y == 3)
            return make(2, s::jr, 0, 0, relative(1)) && flow(xlat_z80_flow::jump, relative(1));
          // Opcodes with y 4-7 are JR NZ, Z, NC and C, so the condition stored in x is y - 4
          // (0-3).
          return make(2, s::jr_cc, y - 4, 0, relative(1)) &&
                 flow(xlat_z80_flow::branch, relative(1));
        case 1: return q ? make(1, s::add_hl_rr, pp) : make(3, s::ld_rr_nn, pp, 0, word(1));
        case 2:
          if (pp < 2) return make(1, q ? s::ld_a_rr : s::ld_rr_a, pp);
          // Register 2 (HL) is stored in x, and y is 0 here; the four-byte ED-prefixed form of the
          // same load stores y as 1.
          if (pp == 2) return make(3, q ? s::ld_rr_mem : s::ld_mem_rr, 2, 0, word(1));
          return make(3, q ? s::ld_a_mem : s::ld_mem_a, 0, 0, word(1));
        case 3: return make(1, q ? s::dec_rr : s::inc_rr, pp);
        // Register slot 6 is (HL), so that case becomes its own memory shape.
        case 4: return y == 6 ? make(1, s::inc_hl) : make(1, s::inc_r, y);
        case 5: return y == 6 ? make(1, s::dec_hl) : make(1, s::dec_r, y);
        case 6: return y == 6 ? make(2, s::ld_hl_n, 0, b[1]) : make(2, s::ld_r_n, y, b[1]);
        default: {
          // For z = 7, y 0-3 are the rotations of A and keep y in x to choose the name; y 4-7 need
          // no operand.
          static const s ops[] = {s::rot_a, s::rot_a, s::rot_a, s::rot_a,
                                  s::daa,   s::cpl,   s::scf,   s::ccf};
          return make(1, ops[y], y < 4 ? static_cast<int>(y) : 0);
        }
      }
    case 1:
      // Opcode 0x76, which would be LD (HL),(HL), is HALT, so it is tested before the two (HL)
      // cases.
      if (y == 6 && z == 6) return make(1, s::halt);
      if (y == 6) return make(1, s::ld_hl_r, z);
      if (z == 6) return make(1, s::ld_r_hl, y);
      return make(1, s::ld_r_r, y, z);
    // x holds the operation (ADD to CP) and y the register.
    case 2: return z == 6 ? make(1, s::alu_hl, y) : make(1, s::alu_r, y, z);
    default: break;
  }
  // Only opcodes with x = 3 reach this switch.
  switch (z) {
    case 0: return make(1, s::ret_cc, y) && flow(xlat_z80_flow::ret_or_next);
    case 1:
      if (!q) return make(1, s::pop, pp);
      if (pp == 0) return make(1, s::ret) && flow(xlat_z80_flow::ret);
      if (pp == 1) return make(1, s::exx);
      // JP (HL) has no target known from its bytes; the analysis resolves it through its tracking
      // of HL.
      if (pp == 2) return make(1, s::jp_hl) && flow(xlat_z80_flow::computed);
      return make(1, s::ld_sp_hl);
    case 2: return make(3, s::jp_cc, y, 0, word(1)) && flow(xlat_z80_flow::branch, word(1));
    case 3:
      switch (y) {
        case 0: return make(3, s::jp, 0, 0, word(1)) && flow(xlat_z80_flow::jump, word(1));
        case 1: return cb();
        // The port number is kept in y, as the disassembler prints it.
        case 2: return make(2, s::out_n_a, 0, b[1]);
        case 3: return refuse("IN A,(n)");
        case 4: return make(1, s::ex_sp_hl);
        case 5: return make(1, s::ex_de_hl);
        case 6: return make(1, s::di);
        default: return make(1, s::ei);
      }
    case 4: return make(3, s::call_cc, y, 0, word(1)) && flow(xlat_z80_flow::call, word(1));
    case 5:
      if (!q) return make(1, s::push, pp);
      if (pp == 0) return make(3, s::call, 0, 0, word(1)) && flow(xlat_z80_flow::call, word(1));
      // The DD prefix selects IX (0) and FD selects IY (1).
      if (pp == 1) return indexed(0);
      if (pp == 2) return ed();
      return indexed(1);
    case 6: return make(2, s::alu_n, y, b[1]);
    // RST's target is y * 8: opcode 0xFF has y = 7, so it calls 0x0038.
    default: return make(1, s::rst, 0, 0, y * 8) && flow(xlat_z80_flow::call, y * 8);
  }
}

// b[1] is the opcode after CB. With x = 0, the rotation or shift number y goes in x and the
// register in y, which is how rot_names and r8_names are indexed. RRC (y 1) and SLL (y 6) are
// refused.
int decoder::cb() {
  const unsigned op = b[1], x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  using s = xlat_z80_shape;
  switch (x) {
    case 0:
      if (z == 6) return refuse("A CB rotate or shift on memory");
      if (y == 1) return refuse("RRC");
      if (y == 6) return refuse("SLL");
      return make(2, s::rot_r, y, z);
    // For BIT, RES and SET, x is the bit number, y the register.
    case 1: return z == 6 ? make(2, s::bit_hl, y) : make(2, s::bit_r, y, z);
    case 2: return z == 6 ? make(2, s::res_hl, y) : make(2, s::res_r, y, z);
    default: return z == 6 ? make(2, s::set_hl, y) : make(2, s::set_r, y, z);
  }
}

// The fixed opcodes are matched first, because 0x44, 0x45, 0x4D and 0x56 fall in the z = 4, 5 and
// 6 groups refused below, and 0xB0 falls in the block group. Both RETN (0x45) and RETI (0x4D) map
// to the retn shape, and the disassembler tells them apart by the second byte.
int decoder::ed() {
  const unsigned op = b[1], x = op >> 6, y = (op >> 3) & 7, z = op & 7, pp = y >> 1, q = y & 1;
  using s = xlat_z80_shape;
  switch (op) {
    case 0x44: return make(2, s::neg);
    case 0x56: return make(2, s::im1);
    case 0x45:
    case 0x4D: return make(2, s::retn) && flow(xlat_z80_flow::ret);
    case 0xB0: return make(2, s::ldir);
    default: break;
  }
  // q = 1 is ADC HL,rr and q = 0 is SBC HL,rr.
  if (x == 1 && z == 2) return make(2, q ? s::adc_hl_rr : s::sbc_hl_rr, pp);
  // The address is the word at b[2] and b[3], after the two opcode bytes; y = 1 marks this form.
  if (x == 1 && z == 3) return make(4, q ? s::ld_rr_mem : s::ld_mem_rr, pp, 1, word(2));
  if (x == 1 && (z == 0 || z == 1)) return refuse("An IN or OUT (C) form");
  if (x == 1 && z == 4) return refuse("An undocumented form of NEG");
  if (x == 1 && z == 5) return refuse("An undocumented form of RETN");
  if (x == 1 && z == 6) return refuse("IM 0 or IM 2");
  if (x == 1 && z == 7 && y < 4) return refuse("LD with I or R");
  if (x == 1 && z == 7 && y < 6) return refuse("RLD or RRD");
  if (x == 2 && y >= 4 && z <= 3) {
    if (z == 1) return refuse("A block compare instruction");
    if (z >= 2) return refuse("A block I/O instruction");
    return refuse("LDI, LDD or LDDR");
  }
  return refuse("An undefined ED instruction");
}

// idx is 0 for IX and 1 for IY, and d is the signed displacement in b[2], used by the (IX+d)
// forms.
int decoder::indexed(int idx) {
  const unsigned op = b[1], x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  const int d = static_cast<std::int8_t>(b[2]);
  using s = xlat_z80_shape;
  switch (op) {
    case 0x21: return make(4, s::ld_ix_nn, idx, 0, word(2));
    case 0x09:
    case 0x19:
    case 0x29:
    // Only the pair number y >> 1 is stored; pair 2 is the index register itself, as in 0x29, ADD
    // IX,IX.
    case 0x39: return make(2, s::add_ix_rr, idx, static_cast<int>(y >> 1));
    case 0xE1: return make(2, s::pop_ix, idx);
    case 0xE5: return make(2, s::push_ix, idx);
    case 0x34: return make(3, s::inc_ixd, idx, 0, d);
    case 0x35: return make(3, s::dec_ixd, idx, 0, d);
    // The immediate follows the displacement, so it is b[3]; it is kept in y and the displacement
    // in n.
    case 0x36: return make(4, s::ld_ixd_n, idx, b[3], d);
    case 0x23:
    case 0x2B: return refuse("INC or DEC of an index register");
    case 0x22:
    case 0x2A: return refuse("LD of an index register from or to memory");
    case 0xE9: return refuse("JP (IX)");
    case 0xF9: return refuse("LD SP,IX");
    case 0xE3: return refuse("EX (SP),IX");
    case 0xCB: {
      // In DD CB d op, the displacement comes before the final opcode, which is therefore b[3].
      const unsigned op3 = b[3], x3 = op3 >> 6, y3 = (op3 >> 3) & 7, z3 = op3 & 7;
      if (x3 == 0) return refuse("A CB rotate or shift on memory");
      // The documented forms all have z3 = 6. BIT keeps the bit number y3 in y, and RES or SET are
      // told apart by x3.
      if (z3 != 6) return refuse("An undocumented indexed CB form");
      if (x3 == 1) return make(4, s::bit_ixd, idx, static_cast<int>(y3), d);
      return make(4, x3 == 2 ? s::res_ixd : s::set_ixd, idx, static_cast<int>(y3), d);
    }
    default: break;
  }
  // 0x76 has both y and z equal to 6 and is HALT, so it is excluded from both (IX+d) loads.
  if (x == 1 && op != 0x76 && z == 6) return make(3, s::ld_r_ixd, idx, static_cast<int>(y), d);
  if (x == 1 && op != 0x76 && y == 6) return make(3, s::ld_ixd_r, idx, static_cast<int>(z), d);
  if (x == 2 && z == 6) return make(3, s::alu_ixd, idx, static_cast<int>(y), d);
  // The remaining LD r,r' forms, ALU operations on register 4 or 5, and INC, DEC or LD n with y 4
  // or 5 are taken as using a half of the index register.
  const bool half = (x == 1 && op != 0x76) || (x == 2 && (z == 4 || z == 5)) ||
                    (x == 0 && (y == 4 || y == 5) && z >= 4 && z <= 6);
  if (half) return refuse("A half of an index register");
  return refuse("An index prefix on an instruction without (HL)");
}

}  // namespace

const char* xlat_z80_shape_name(xlat_z80_shape shape) {
  return shape_names[static_cast<int>(shape)];
}

// The plan is reset so that no field of an earlier decode remains. Its address is set before
// decoding because relative() reads it. The result is 1 for an accepted instruction, or 0 with a
// plan length of 0 and the reason in why.
int xlat_z80_decode(const std::uint8_t* bytes, std::uint16_t address, xlat_z80_plan* plan,
                    char* why, std::size_t why_size) {
  *plan = xlat_z80_plan{};
  plan->address = address;
  decoder d{bytes, plan, why, why_size};
  return d.unprefixed();
}

namespace {

// These are indexed by the encoding's register numbers, where 6 is the (HL) slot.
const char* const r8_names[] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
const char* const rr_names[] = {"BC", "DE", "HL", "SP"};
const char* const alu_names[] = {"ADD A,", "ADC A,", "SUB ", "SBC A,",
                                 "AND ",   "XOR ",   "OR ",  "CP "};
const char* const cc_names[] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
// These are indexed by the y field, so RRC and SLL keep their places even though cb() refuses
// them.
const char* const rot_names[] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
const char* const rota_names[] = {"RLCA", "RRCA", "RLA", "RRA"};

}  // namespace

void xlat_z80_disassemble(const xlat_z80_plan& p, char* t, std::size_t size) {
  using s = xlat_z80_shape;
  // For the index shapes, x selects IX (0) or IY (1).
  const char* ix = p.x ? "IY" : "IX";
  const char* r = r8_names[p.y & 7];
  // An index displacement is shown as a sign and a magnitude: -3 gives "-03" and 5 gives "+05".
  const int d = p.n;
  const char* sign = d < 0 ? "-" : "+";
  const int ad = d < 0 ? -d : d;
  switch (p.shape) {
    case s::nop: std::snprintf(t, size, "NOP"); break;
    case s::ld_r_r: std::snprintf(t, size, "LD %s,%s", r8_names[p.x], r8_names[p.y]); break;
    // For LD r,n, y holds the immediate.
    case s::ld_r_n: std::snprintf(t, size, "LD %s,%02X", r8_names[p.x], p.y); break;
    case s::ld_r_hl: std::snprintf(t, size, "LD %s,(HL)", r8_names[p.x]); break;
    case s::ld_hl_r: std::snprintf(t, size, "LD (HL),%s", r8_names[p.x]); break;
    case s::ld_hl_n: std::snprintf(t, size, "LD (HL),%02X", p.y); break;
    case s::ld_a_rr: std::snprintf(t, size, "LD A,(%s)", rr_names[p.x]); break;
    case s::ld_rr_a: std::snprintf(t, size, "LD (%s),A", rr_names[p.x]); break;
    case s::ld_a_mem: std::snprintf(t, size, "LD A,(%04X)", p.n); break;
    case s::ld_mem_a: std::snprintf(t, size, "LD (%04X),A", p.n); break;
    case s::ld_rr_nn: std::snprintf(t, size, "LD %s,%04X", rr_names[p.x], p.n); break;
    case s::ld_rr_mem: std::snprintf(t, size, "LD %s,(%04X)", rr_names[p.x], p.n); break;
    case s::ld_mem_rr: std::snprintf(t, size, "LD (%04X),%s", p.n, rr_names[p.x]); break;
    case s::ld_sp_hl: std::snprintf(t, size, "LD SP,HL"); break;
    // In PUSH and POP, pair 3 is AF rather than SP.
    case s::push: std::snprintf(t, size, "PUSH %s", p.x == 3 ? "AF" : rr_names[p.x]); break;
    case s::pop: std::snprintf(t, size, "POP %s", p.x == 3 ? "AF" : rr_names[p.x]); break;
    case s::ex_af: std::snprintf(t, size, "EX AF,AF'"); break;
    case s::exx: std::snprintf(t, size, "EXX"); break;
    case s::ex_de_hl: std::snprintf(t, size, "EX DE,HL"); break;
    case s::ex_sp_hl: std::snprintf(t, size, "EX (SP),HL"); break;
    case s::alu_r: std::snprintf(t, size, "%s%s", alu_names[p.x], r); break;
    case s::alu_n: std::snprintf(t, size, "%s%02X", alu_names[p.x], p.y); break;
    case s::alu_hl: std::snprintf(t, size, "%s(HL)", alu_names[p.x]); break;
    case s::inc_r: std::snprintf(t, size, "INC %s", r8_names[p.x]); break;
    case s::dec_r: std::snprintf(t, size, "DEC %s", r8_names[p.x]); break;
    case s::inc_hl: std::snprintf(t, size, "INC (HL)"); break;
    case s::dec_hl: std::snprintf(t, size, "DEC (HL)"); break;
    case s::neg: std::snprintf(t, size, "NEG"); break;
    case s::daa: std::snprintf(t, size, "DAA"); break;
    case s::cpl: std::snprintf(t, size, "CPL"); break;
    case s::scf: std::snprintf(t, size, "SCF"); break;
    case s::ccf: std::snprintf(t, size, "CCF"); break;
    case s::rot_a: std::snprintf(t, size, "%s", rota_names[p.x & 3]); break;
    case s::inc_rr: std::snprintf(t, size, "INC %s", rr_names[p.x]); break;
    case s::dec_rr: std::snprintf(t, size, "DEC %s", rr_names[p.x]); break;
    case s::add_hl_rr: std::snprintf(t, size, "ADD HL,%s", rr_names[p.x]); break;
    case s::adc_hl_rr: std::snprintf(t, size, "ADC HL,%s", rr_names[p.x]); break;
    case s::sbc_hl_rr: std::snprintf(t, size, "SBC HL,%s", rr_names[p.x]); break;
    case s::rot_r: std::snprintf(t, size, "%s %s", rot_names[p.x], r); break;
    case s::bit_r: std::snprintf(t, size, "BIT %d,%s", p.x, r); break;
    case s::bit_hl: std::snprintf(t, size, "BIT %d,(HL)", p.x); break;
    case s::set_r: std::snprintf(t, size, "SET %d,%s", p.x, r); break;
    case s::res_r: std::snprintf(t, size, "RES %d,%s", p.x, r); break;
    case s::set_hl: std::snprintf(t, size, "SET %d,(HL)", p.x); break;
    case s::res_hl: std::snprintf(t, size, "RES %d,(HL)", p.x); break;
    case s::ld_ix_nn: std::snprintf(t, size, "LD %s,%04X", ix, p.n); break;
    case s::push_ix: std::snprintf(t, size, "PUSH %s", ix); break;
    case s::pop_ix: std::snprintf(t, size, "POP %s", ix); break;
    case s::add_ix_rr:
      // Pair 2 under an index prefix is the index register itself.
      std::snprintf(t, size, "ADD %s,%s", ix, p.y == 2 ? ix : rr_names[p.y]);
      break;
    case s::ld_r_ixd: std::snprintf(t, size, "LD %s,(%s%s%02X)", r, ix, sign, ad); break;
    case s::ld_ixd_r: std::snprintf(t, size, "LD (%s%s%02X),%s", ix, sign, ad, r); break;
    case s::ld_ixd_n: std::snprintf(t, size, "LD (%s%s%02X),%02X", ix, sign, ad, p.y); break;
    case s::alu_ixd:
      std::snprintf(t, size, "%s(%s%s%02X)", alu_names[p.y & 7], ix, sign, ad);
      break;
    case s::inc_ixd: std::snprintf(t, size, "INC (%s%s%02X)", ix, sign, ad); break;
    case s::dec_ixd: std::snprintf(t, size, "DEC (%s%s%02X)", ix, sign, ad); break;
    case s::bit_ixd: std::snprintf(t, size, "BIT %d,(%s%s%02X)", p.y, ix, sign, ad); break;
    case s::set_ixd: std::snprintf(t, size, "SET %d,(%s%s%02X)", p.y, ix, sign, ad); break;
    case s::res_ixd: std::snprintf(t, size, "RES %d,(%s%s%02X)", p.y, ix, sign, ad); break;
    case s::jp: std::snprintf(t, size, "JP %04X", p.n); break;
    case s::jp_cc: std::snprintf(t, size, "JP %s,%04X", cc_names[p.x], p.n); break;
    case s::jp_hl: std::snprintf(t, size, "JP (HL)"); break;
    case s::jr: std::snprintf(t, size, "JR %04X", p.n); break;
    case s::jr_cc: std::snprintf(t, size, "JR %s,%04X", cc_names[p.x], p.n); break;
    case s::djnz: std::snprintf(t, size, "DJNZ %04X", p.n); break;
    case s::call: std::snprintf(t, size, "CALL %04X", p.n); break;
    case s::call_cc: std::snprintf(t, size, "CALL %s,%04X", cc_names[p.x], p.n); break;
    case s::rst: std::snprintf(t, size, "RST %02X", p.n); break;
    case s::ret: std::snprintf(t, size, "RET"); break;
    case s::ret_cc: std::snprintf(t, size, "RET %s", cc_names[p.x]); break;
    // The second byte 0x4D marks RETI; 0x45 is RETN.
    case s::retn: std::snprintf(t, size, "%s", p.bytes[1] == 0x4D ? "RETI" : "RETN"); break;
    case s::di: std::snprintf(t, size, "DI"); break;
    case s::ei: std::snprintf(t, size, "EI"); break;
    case s::im1: std::snprintf(t, size, "IM 1"); break;
    case s::halt: std::snprintf(t, size, "HALT"); break;
    case s::out_n_a: std::snprintf(t, size, "OUT (%02X),A", p.y); break;
    case s::ldir: std::snprintf(t, size, "LDIR"); break;
  }
}
