// The runtime's operations against the 68000 single-step vectors: each vector's instruction is
// decoded here into the operation and operands a translated instruction would pass, run on the
// flat memory, and the registers, status register and memory compared with the vector's final
// state. Vectors with a trace or address-error exception, and the exceptions the runtime does not
// have (privilege violation, division by zero), are left out.
#include <cstdlib>
#include <cstring>

#include "tests/m68k/conformance/vectors.h"
#include "tests/m68k/runtime/fixture.h"

namespace {

// Loads a vector's RAM and registers over a cleared flat memory (A7 from usp or ssp by S, the other
// in other_sp; pc = the opcode's address).
void apply(const cpuvec_state& s, m68k_context* ctx) {
  flatbus_reset();
  for (const auto& [address, word] : s.ram) flatbus_poke16(address, word);
  *ctx = m68k_context{};
  for (int i = 0; i < 8; i++) ctx->regs[i] = s.d[i];
  for (int i = 0; i < 7; i++) ctx->regs[8 + i] = s.a[i];
  ctx->sr = uint16_t(s.sr);
  const bool super = s.sr & M68K_SR_S;
  ctx->regs[15] = super ? s.ssp : s.usp;
  ctx->other_sp = super ? s.usp : s.ssp;
  ctx->pc = s.pc - 4;
}

// A set trace bit or an address error: exceptions the runtime does not have.
bool has_exception(const cpuvec_test& v) {
  if (v.initial.sr & M68K_SR_T) return true;
  for (const cpuvec_transaction& t : v.transactions)
    if (t.kind == 4 || t.kind == 5) return true;
  return false;
}

// Registers, both stack pointers, sr and the listed RAM against a final state: "" when they agree,
// else one line per difference.
std::string compare(const cpuvec_state& e, const m68k_context* ctx) {
  std::string out;
  auto check = [&](const std::string& what, uint32_t expected, uint32_t actual) {
    if (expected != actual) {
      char line[64];
      std::snprintf(line, sizeof line, ": expected %08X, got %08X\n", expected, actual);
      out += what + line;
    }
  };
  static const char* const names[15] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                        "A0", "A1", "A2", "A3", "A4", "A5", "A6"};
  for (int i = 0; i < 15; i++) check(names[i], i < 8 ? e.d[i] : e.a[i - 8], ctx->regs[i]);
  check("SR", e.sr, ctx->sr);
  const bool super = ctx->sr & M68K_SR_S;
  check("USP", e.usp, super ? ctx->other_sp : ctx->regs[15]);
  check("SSP", e.ssp, super ? ctx->regs[15] : ctx->other_sp);
  for (const auto& [address, word] : e.ram) {
    char where[32];
    std::snprintf(where, sizeof where, "word at %06X", address & 0xFFFFFF);
    check(where, word, flatbus_peek16(address));
  }
  return out;
}

constexpr int size_of(uint32_t bits)  // the 68000's usual 2-bit size field: 0 byte, 1 word, 2 long
{
  return bits == 0 ? 1 : bits == 1 ? 2 : 4;
}

int8_t s8(uint32_t v) { return int8_t(uint8_t(v)); }
int16_t s16(uint32_t v) { return int16_t(uint16_t(v)); }

// Decodes the extension words of one instruction (read from the flat memory, where the vector
// placed them) into operand descriptors, and adds up the effective-address time.
struct decoder {
  uint32_t cursor;  // address of the next extension word
  uint64_t ea_time = 0;

  uint16_t word() {
    const uint16_t w = flatbus_peek16(cursor);
    cursor += 2;
    return w;
  }
  uint32_t imm(int size) {
    if (size == 4) {
      const uint32_t hi = word();
      return hi << 16 | word();
    }
    return size == 1 ? word() & 0xFFu : word();
  }
  m68k_operand ea(uint32_t mode, uint32_t reg, int size) {
    const bool longsz = size == 4;
    switch (mode) {
      case 0: return Dn(int(reg));
      case 1: return An(int(reg));
      case 2: ea_time += longsz ? 8 : 4; return Ind(int(reg));
      case 3: ea_time += longsz ? 8 : 4; return PostInc(int(reg));
      case 4: ea_time += longsz ? 10 : 6; return PreDec(int(reg));
      case 5: ea_time += longsz ? 12 : 8; return Disp(int(reg), s16(word()));
      case 6: {
        ea_time += longsz ? 14 : 10;
        const uint16_t w = word();
        return Index(int(reg), w >> 12, (w & 0x0800) != 0, s8(w));
      }
      default: break;
    }
    switch (reg) {
      case 0: ea_time += longsz ? 12 : 8; return Abs(uint32_t(int32_t(s16(word()))));
      case 1: ea_time += longsz ? 16 : 12; return Abs(imm(4));
      case 2: {
        ea_time += longsz ? 12 : 8;
        const uint32_t base = cursor;
        return Abs(base + uint32_t(int32_t(s16(word()))));
      }
      case 3: {
        ea_time += longsz ? 14 : 10;
        const uint32_t base = cursor;
        const uint16_t w = word();
        return PcIndex(base + uint32_t(int32_t(s8(w))), w >> 12, (w & 0x0800) != 0);
      }
      default: ea_time += longsz ? 8 : 4; return Imm(imm(size));
    }
  }
};

// Where this runtime's rules part from the chip's, or an outcome needs an exception the runtime
// does not have. Skips leave the vector out; the others take the named flags from our own rule
// instead of the vector.
enum rule_id : int {
  rule_outside,
  rule_exception,
  rule_privilege,
  rule_divide_by_zero,
  rule_bcd_digits,
  rule_movem_predec,
  rule_bcd_v,
  rule_asl_v,
  rule_rox_zero,
  rule_nbcd_zero,
  rule_count
};

const cpuvec_rule rules[rule_count] = {
    {"outside the operations", true,
     "an instruction this check does not turn into a runtime operation"},
    {"trace or address error", true,
     "the trace bit is set, or a word or long access at an odd address: exceptions the runtime "
     "does not have"},
    {"privilege", true,
     "a privileged instruction in user mode: there is no privilege violation, it runs"},
    {"divide by zero", true,
     "division by zero: flags N and V with the destination unchanged instead of the exception"},
    {"BCD digits", true,
     "ABCD, SBCD and NBCD of bytes with a digit above 9: the chip's results are undefined"},
    {"MOVEM -(An) with An", true,
     "MOVEM to -(An) with An in the list: the store writes An as already lowered"},
    {"BCD V", false, "ABCD, SBCD and NBCD: V by our rule (the chip leaves it undefined)"},
    {"ASL V", false, "ASL by 2 or more: V compares only the first and the last sign bit"},
    {"ROXL/ROXR by 0", false, "ROXL and ROXR by a register count of 0: C is cleared, not set to X"},
    {"NBCD of zero", false,
     "NBCD of 0 with X clear (0 - d - X is 0, nothing is written): N = 1 and V = 0 by our rule, "
     "the chip "
     "clears N"},
};

// What a family's run did: whether the vector applies, and which extra checks hold.
struct outcome {
  bool run = false;
  int skip = rule_outside;    // the rule that left the vector out, when it did not run
  bool check_cycles = false;  // the operation adds the instruction's time beyond the EA time
  bool check_pc = false;      // the operation sets pc
  uint16_t sr_differs = 0;    // flags where this runtime's rule and the processor differ
  int sr_rule = -1;           // the rule naming them
};

outcome skipped(int rule) {
  outcome out;
  out.skip = rule;
  return out;
}

bool valid_bcd(uint32_t byte) { return (byte & 0x0F) <= 9 && (byte >> 4) <= 9; }

// The byte an operand holds, without moving any register.
uint32_t peek_byte(const m68k_context* ctx, m68k_operand op) {
  m68k_context probe = *ctx;
  return m68k_read_operand(&probe, op, 1);
}

bool supervisor(const m68k_context* ctx) { return ctx->sr & M68K_SR_S; }

// Runs the vector's instruction; opcode at ctx->pc.
outcome run_family(const std::string& family, m68k_context* ctx, decoder& dec) {
  const uint32_t op = dec.word();
  const uint32_t mode = (op >> 3) & 7, reg = op & 7, rx = (op >> 9) & 7;
  const std::string base = family.substr(0, family.find('.'));
  outcome out;
  out.run = true;

  if (base == "MULU" || base == "MULS" || base == "DIVU" || base == "DIVS") {
    const m68k_operand src = dec.ea(mode, reg, 2);
    if (base[0] == 'D') {
      m68k_context probe = *ctx;
      if (m68k_read_operand(&probe, src, 2) == 0) return skipped(rule_divide_by_zero);
    }
    if (base == "MULU") m68k_mulu(ctx, src, int(rx));
    if (base == "MULS") m68k_muls(ctx, src, int(rx));
    if (base == "DIVU") m68k_divu(ctx, src, int(rx));
    if (base == "DIVS") m68k_divs(ctx, src, int(rx));
    out.check_cycles = true;
  } else if (base == "ABCD" || base == "SBCD" || base == "NBCD") {
    // Digits above 9 and V are undefined for the processor; this runtime has its own rule.
    out.sr_differs = M68K_SR_V;
    out.sr_rule = rule_bcd_v;
    if (base == "NBCD") {
      const m68k_operand d = dec.ea(mode, reg, 1);
      const uint32_t dv = peek_byte(ctx, d);
      if (!valid_bcd(dv)) return skipped(rule_bcd_digits);
      if (dv == 0 && !(ctx->sr & M68K_SR_X)) {
        out.sr_differs = M68K_SR_N | M68K_SR_V;
        out.sr_rule = rule_nbcd_zero;
      }
      m68k_nbcd(ctx, d);
      return out;
    }
    const bool mem = op & 8;
    const m68k_operand s = mem ? PreDec(int(reg)) : Dn(int(reg)),
                       d = mem ? PreDec(int(rx)) : Dn(int(rx));
    m68k_context probe = *ctx;
    const uint32_t sv = m68k_read_operand(&probe, s, 1), dv = m68k_read_operand(&probe, d, 1);
    if (!valid_bcd(sv) || !valid_bcd(dv)) return skipped(rule_bcd_digits);
    base == "ABCD" ? m68k_abcd(ctx, s, d) : m68k_sbcd(ctx, s, d);
  } else if (base == "ADDX" || base == "SUBX") {
    const int size = size_of((op >> 6) & 3);
    const bool add = base == "ADDX";
    if (op & 8)
      add ? m68k_add(ctx, PreDec(int(reg)), PreDec(int(rx)), size, 1)
          : m68k_sub(ctx, PreDec(int(reg)), PreDec(int(rx)), size, 1);
    else
      add ? m68k_addx_reg(ctx, Dn(int(reg)), int(rx), size)
          : m68k_subx_reg(ctx, Dn(int(reg)), int(rx), size);
  } else if (base == "NEGX" || base == "NEG" || base == "NOT" || base == "CLR" || base == "TST") {
    const int size = size_of((op >> 6) & 3);
    const m68k_operand d = dec.ea(mode, reg, size);
    if (base == "NEGX") m68k_negx(ctx, d, size);
    if (base == "NEG") m68k_neg(ctx, d, size);
    if (base == "NOT") m68k_not(ctx, d, size);
    if (base == "CLR") m68k_clr(ctx, d, size);
    if (base == "TST") m68k_tst(ctx, d, size);
  } else if (base == "ASL" || base == "ASR" || base == "LSL" || base == "LSR" || base == "ROL" ||
             base == "ROR" || base == "ROXL" || base == "ROXR") {
    static const int kinds[4] = {M68K_ASL, M68K_LSL, M68K_ROXL, M68K_ROL};
    const int dir = (op & 0x100) ? 0 : 1;
    // ASL sets V from the first and the last sign bit only; the processor from every step.
    if (base == "ASL") {
      out.sr_differs = M68K_SR_V;
      out.sr_rule = rule_asl_v;
    }
    if (((op >> 6) & 3) == 3) {  // memory word, one bit
      m68k_shift(ctx, kinds[(op >> 9) & 3] + dir, 1, dec.ea(mode, reg, 2), 2);
    } else {
      const int kind = kinds[(op >> 3) & 3] + dir;
      const uint32_t count = (op & 0x20) ? ctx->regs[rx] & 63 : (rx == 0 ? 8 : rx);
      // A rotate through X by 0 clears C here; the processor copies X into it.
      if (count == 0 && (kind == M68K_ROXL || kind == M68K_ROXR)) {
        out.sr_differs = M68K_SR_C;
        out.sr_rule = rule_rox_zero;
      }
      m68k_shift(ctx, kind, count, Dn(int(reg)), size_of((op >> 6) & 3));
    }
  } else if (base == "BTST" || base == "BCHG" || base == "BCLR" || base == "BSET") {
    const int kind = int((op >> 6) & 3);
    const uint32_t bit = (op & 0x100) ? ctx->regs[rx] : dec.word() & 0xFFu;
    m68k_bitop(ctx, kind, bit, dec.ea(mode, reg, 1));
  } else if (base == "EXT") {
    m68k_ext(ctx, int(reg), ((op >> 6) & 7) == 3 ? 4 : 2);
  } else if (base == "SWAP") {
    m68k_swap(ctx, int(reg));
  } else if (base == "EXG") {
    const uint32_t kind = (op >> 3) & 0x1F;
    m68k_exg(ctx, int(rx) + (kind == 0x09 ? 8 : 0), int(reg) + (kind == 0x08 ? 0 : 8));
  } else if (base == "MOVEM") {
    const uint32_t mask = dec.word();
    const int size = (op & 0x40) ? 4 : 2;
    const m68k_operand ea = dec.ea(mode, reg, size);
    if (op & 0x400) {
      m68k_movem_load(ctx, mask, ea, size);
    } else {
      uint32_t m = mask;
      if (mode == 4) {  // the predecrement form lists the registers in reverse order
        m = 0;
        for (int i = 0; i < 16; i++)
          if (mask & (1u << i)) m |= 1u << (15 - i);
        // An in its own list: stored as already lowered here, as it was by the processor.
        if (m & (1u << (8 + reg))) return skipped(rule_movem_predec);
      }
      m68k_movem_store(ctx, m, ea, size);
    }
  } else if (base == "MOVEP") {
    const uint32_t opmode = (op >> 6) & 3;
    m68k_movep(ctx, int(reg), s16(dec.word()), int(rx), (opmode & 1) ? 4 : 2, opmode >= 2);
  } else if (base == "LEA") {
    m68k_lea(ctx, dec.ea(mode, reg, 4), int(rx));
  } else if (base == "PEA") {
    m68k_pea(ctx, dec.ea(mode, reg, 4));
  } else if (base == "LINK") {
    m68k_link(ctx, int(reg), s16(dec.word()));
  } else if (base == "UNLINK") {
    m68k_unlk(ctx, int(reg));
  } else if (base == "ADD" || base == "SUB" || base == "AND" || base == "OR" || base == "CMP" ||
             base == "EOR") {
    const uint32_t top = op >> 12;
    if (top == 0) {  // ORI, ANDI, SUBI, ADDI, EORI, CMPI
      const int size = size_of((op >> 6) & 3);
      const uint32_t i = dec.imm(size);
      const m68k_operand d = dec.ea(mode, reg, size);
      switch ((op >> 9) & 7) {
        case 0: m68k_ori(ctx, i, d, size); break;
        case 1: m68k_andi(ctx, i, d, size); break;
        case 2: m68k_subi(ctx, i, d, size); break;
        case 3: m68k_addi(ctx, i, d, size); break;
        case 5: m68k_eori(ctx, i, d, size); break;
        case 6: m68k_cmpi(ctx, i, d, size); break;
        default: return skipped(rule_outside);
      }
    } else if (top == 5) {  // ADDQ, SUBQ
      const int size = size_of((op >> 6) & 3);
      const uint32_t q = rx == 0 ? 8 : rx;
      const m68k_operand d = dec.ea(mode, reg, size);
      (op & 0x100) ? m68k_subq(ctx, q, d, size) : m68k_addq(ctx, q, d, size);
    } else {
      const uint32_t opmode = (op >> 6) & 7;
      const int size = size_of(opmode & 3);
      const bool to_ea = opmode & 4;
      if (top == 0xB && to_ea && mode == 1) {
        m68k_cmp(ctx, PostInc(int(reg)), PostInc(int(rx)), size);
      } else {
        const m68k_operand e = dec.ea(mode, reg, size);
        const m68k_operand s = to_ea ? Dn(int(rx)) : e, d = to_ea ? e : Dn(int(rx));
        switch (top) {
          case 0xD: m68k_add(ctx, s, d, size, 0); break;
          case 0x9: m68k_sub(ctx, s, d, size, 0); break;
          case 0xC: m68k_and(ctx, s, d, size); break;
          case 0x8: m68k_or(ctx, s, d, size); break;
          default: to_ea ? m68k_eor(ctx, s, d, size) : m68k_cmp(ctx, s, d, size); break;
        }
      }
    }
  } else if (base == "ADDA" || base == "SUBA" || base == "CMPA") {
    const int size = (op & 0x100) ? 4 : 2;
    const m68k_operand s = dec.ea(mode, reg, size);
    if (base == "ADDA") m68k_adda(ctx, s, int(rx), size);
    if (base == "SUBA") m68k_suba(ctx, s, int(rx), size);
    if (base == "CMPA") m68k_cmpa(ctx, s, int(rx), size);
  } else if (base == "MOVE" || base == "MOVEA") {
    if (family == "MOVE.q") {
      m68k_moveq(ctx, uint32_t(int32_t(s8(op))), int(rx));
    } else {
      const int size = ((op >> 12) & 3) == 1 ? 1 : ((op >> 12) & 3) == 3 ? 2 : 4;
      const m68k_operand s = dec.ea(mode, reg, size);
      const uint32_t dmode = (op >> 6) & 7;
      if (dmode == 1)
        m68k_movea(ctx, s, int(rx), size);
      else
        m68k_move(ctx, s, dec.ea(dmode, rx, size), size);
    }
  } else if (family == "MOVEtoCCR") {
    m68k_move_to_ccr(ctx, dec.ea(mode, reg, 2), 2);
  } else if (family == "MOVEfromSR") {
    m68k_move_from_sr(ctx, dec.ea(mode, reg, 2), 2);
  } else if (family == "ANDItoCCR" || family == "ORItoCCR" || family == "EORItoCCR") {
    const uint32_t i = dec.word();
    if (family[0] == 'A') m68k_andi_ccr(ctx, i);
    if (family[0] == 'O') m68k_ori_ccr(ctx, i);
    if (family[0] == 'E') m68k_eori_ccr(ctx, i);
  } else if (!supervisor(ctx) &&
             (family == "MOVEtoSR" || family == "ANDItoSR" || family == "ORItoSR" ||
              family == "EORItoSR" || family == "MOVEtoUSP" || family == "MOVEfromUSP" ||
              family == "RTE" || family == "STOP")) {
    return skipped(rule_privilege);
  } else if (family == "MOVEtoSR") {
    m68k_move_to_sr(ctx, dec.ea(mode, reg, 2), 2);
  } else if (family == "ANDItoSR" || family == "ORItoSR" || family == "EORItoSR") {
    const uint32_t i = dec.word();
    const uint32_t sr = ctx->sr;
    m68k_set_sr(ctx, family[0] == 'A' ? sr & i : family[0] == 'O' ? sr | i : sr ^ i);
  } else if (family == "MOVEtoUSP") {
    m68k_set_usp(ctx, ctx->regs[8 + reg]);
  } else if (family == "MOVEfromUSP") {
    ctx->regs[8 + reg] = m68k_get_usp(ctx);
  } else if (family == "RTE" || family == "RTR") {
    family == "RTE" ? m68k_rte(ctx) : m68k_rtr(ctx);
    out.check_pc = true;
  } else if (family == "TRAP") {
    ctx->pc += 2;  // the frame holds the address of the next instruction
    m68k_trap(ctx, op & 15);
    out.check_pc = out.check_cycles = true;
  } else if (family == "DBcc") {
    m68k_dbcc(ctx, int(reg), int((op >> 8) & 15));
    out.check_cycles = true;
  } else {
    return skipped(rule_outside);
  }
  return out;
}

const char* const families[] = {
    "ABCD",      "SBCD",       "NBCD",      "ADD.b",       "ADD.w",    "ADD.l",     "SUB.b",
    "SUB.w",     "SUB.l",      "ADDX.b",    "ADDX.w",      "ADDX.l",   "SUBX.b",    "SUBX.w",
    "SUBX.l",    "ADDA.w",     "ADDA.l",    "SUBA.w",      "SUBA.l",   "CMPA.w",    "CMPA.l",
    "AND.b",     "AND.w",      "AND.l",     "OR.b",        "OR.w",     "OR.l",      "EOR.b",
    "EOR.w",     "EOR.l",      "CMP.b",     "CMP.w",       "CMP.l",    "NEG.b",     "NEG.w",
    "NEG.l",     "NEGX.b",     "NEGX.w",    "NEGX.l",      "NOT.b",    "NOT.w",     "NOT.l",
    "CLR.b",     "CLR.w",      "CLR.l",     "TST.b",       "TST.w",    "TST.l",     "MULU",
    "MULS",      "DIVU",       "DIVS",      "ASL.b",       "ASL.w",    "ASL.l",     "ASR.b",
    "ASR.w",     "ASR.l",      "LSL.b",     "LSL.w",       "LSL.l",    "LSR.b",     "LSR.w",
    "LSR.l",     "ROL.b",      "ROL.w",     "ROL.l",       "ROR.b",    "ROR.w",     "ROR.l",
    "ROXL.b",    "ROXL.w",     "ROXL.l",    "ROXR.b",      "ROXR.w",   "ROXR.l",    "BTST",
    "BCHG",      "BCLR",       "BSET",      "EXT.w",       "EXT.l",    "SWAP",      "EXG",
    "MOVEM.w",   "MOVEM.l",    "MOVEP.w",   "MOVEP.l",     "LEA",      "PEA",       "LINK",
    "UNLINK",    "MOVE.b",     "MOVE.w",    "MOVE.l",      "MOVEA.w",  "MOVEA.l",   "MOVE.q",
    "MOVEtoCCR", "MOVEfromSR", "MOVEtoSR",  "ANDItoCCR",   "ORItoCCR", "EORItoCCR", "ANDItoSR",
    "ORItoSR",   "EORItoSR",   "MOVEtoUSP", "MOVEfromUSP", "RTE",      "RTR",       "TRAP",
    "DBcc",
};

struct family_tally {
  int total = 0, run = 0, failed = 0;
  int by_rule[rule_count] = {};
};

// Runs one vector of a family and compares; "" or one line per difference. Counts it in the tally.
std::string check_vector(const std::string& family, const cpuvec_test& v, family_tally* tally) {
  tally->total++;
  if (has_exception(v)) {
    tally->by_rule[rule_exception]++;
    return "";
  }
  m68k_context ctx;
  apply(v.initial, &ctx);
  decoder dec{ctx.pc};
  const outcome out = run_family(family, &ctx, dec);
  if (!out.run) {
    tally->by_rule[out.skip]++;
    return "";
  }
  tally->run++;
  cpuvec_state expected = v.final;
  if ((expected.sr ^ ctx.sr) & out.sr_differs) tally->by_rule[out.sr_rule]++;
  expected.sr = (expected.sr & ~uint32_t(out.sr_differs)) | (ctx.sr & out.sr_differs);
  std::string diff = compare(expected, &ctx);
  if (out.check_cycles && ctx.cycles + dec.ea_time != v.cycles)
    diff += "cycles: expected " + std::to_string(v.cycles) + ", got " +
            std::to_string(ctx.cycles + dec.ea_time) + "\n";
  if (out.check_pc && ctx.pc != v.final.pc - 4)
    diff +=
        "pc: expected " + std::to_string(v.final.pc - 4) + ", got " + std::to_string(ctx.pc) + "\n";
  if (!diff.empty()) tally->failed++;
  return diff;
}

void print_tally_header() {
  std::printf("%-12s %5s %5s %6s", "family", "total", "run", "failed");
  for (const cpuvec_rule& r : rules) std::printf(" | %s", r.name);
  std::printf("\n");
}

void print_tally(const char* family, const family_tally& t) {
  std::printf("%-12s %5d %5d %6d", family, t.total, t.run, t.failed);
  for (int r = 0; r < rule_count; r++) std::printf(" %d", t.by_rule[r]);
  std::printf("\n");
}

TEST(Vectors, RulesHaveReasons) {
  for (const cpuvec_rule& r : rules) {
    EXPECT_TRUE(r.name && *r.name);
    EXPECT_GT(std::strlen(r.reason), 20u);
  }
}

// The chip's own outcome for NBCD -(A7) of a zero byte with X clear, as the full vector sets hold
// it (SR 0x0400 before and after): our rule sets N where the chip clears it, and the table says so.
TEST(Vectors, NbcdOfZeroFollowsItsRule) {
  cpuvec_test v{};
  v.name = "NBCD -(A7) of zero";
  v.initial.sr = 0x0400;  // user mode, X and Z clear
  v.initial.usp = 0x3000;
  v.initial.ssp = 0x8000;
  v.initial.pc = 0x1000 + 4;
  v.initial.ram = {{0x1000, 0x4827}, {0x1002, 0x4E71}, {0x2FFE, 0x0055}};
  v.final = v.initial;
  v.final.usp = 0x2FFE;  // A7 steps by 2 for a byte
  v.final.pc = 0x1002 + 4;
  family_tally tally;
  EXPECT_EQ(check_vector("NBCD", v, &tally), "");
  EXPECT_EQ(tally.run, 1);
  EXPECT_EQ(tally.by_rule[rule_nbcd_zero], 1);
  // With X set the result is 0x99 and N follows it: no rule applies.
  v.initial.sr = 0x0410;
  v.final.sr = 0x0419;  // X, N, C
  v.final.ram = {{0x1000, 0x4827}, {0x1002, 0x4E71}, {0x2FFE, 0x9955}};
  family_tally with_x;
  EXPECT_EQ(check_vector("NBCD", v, &with_x), "");
  EXPECT_EQ(with_x.by_rule[rule_nbcd_zero], 0);
}

TEST(Vectors, RuntimeOperationsAgreeWithTheSingleStepVectors) {
  const std::string dir = cpuvec_folder(std::getenv("GORLUND_SOURCE_DIR"));
  if (dir.empty())
    GTEST_SKIP() << "68000 test vectors not found (../shared/cputests beside the repository or "
                    "GORLUND_CPUTESTS)";

  int total_run = 0, total_failed = 0;
  print_tally_header();
  for (const char* family : families) {
    std::vector<cpuvec_test> vectors;
    std::string error;
    family_tally tally;
    if (!cpuvec_read_file(dir + "/" + family + ".json.bin.gz", &vectors, &error))
      ADD_FAILURE() << error;
    for (const cpuvec_test& v : vectors) {
      std::string diff = check_vector(family, v, &tally);
      if (!diff.empty()) ADD_FAILURE() << family << " / " << v.name << "\n" << diff;
    }
    total_run += tally.run;
    total_failed += tally.failed;
    print_tally(family, tally);
  }
  std::printf("%d passed, %d failed\n", total_run - total_failed, total_failed);
  EXPECT_GT(total_run, 10000);
}

}  // namespace
