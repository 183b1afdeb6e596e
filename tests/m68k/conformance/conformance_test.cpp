// The translator against independent single-instruction vectors: every vector's instruction is
// decoded, its plan runs on a flat 24-bit memory (and, for the compiled subset, its emitted member
// runs), and the data and address registers, SR, RAM and cycle count must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "m68k/m68k.h"
#include "tests/m68k/conformance/compiled_members.h"
#include "tests/m68k/conformance/plan_runner.h"
#include "tests/m68k/conformance/vectors.h"
#include "tests/m68k/flatbus/flat_bus.h"
#include "tools/m68k_translator/decoder.h"

namespace {

// Bits of the status register as the vectors store it: the five condition codes in the low byte, S
// (supervisor) and T (trace) in the high byte; skip_rule reads T and S, and run chooses the active
// stack pointer by S.
constexpr uint16_t FLAG_C = 0x01, FLAG_V = 0x02, FLAG_Z = 0x04, FLAG_N = 0x08, FLAG_X = 0x10,
                   FLAG_S = 0x2000, k_t = 0x8000;

// Where our rules part from the chip's, or an outcome needs an exception the system does not
// have. Skips leave the vector out; the others compare it against our own rule instead.
enum rule_id : int {
  // Never returned by skip_rule: PlansMatchTheVectors counts it when decode_vector returns 0.
  rule_outside,
  rule_trace,
  rule_address_error,
  rule_privilege,
  rule_divide_by_zero,
  rule_divide_overflow,
  rule_bcd_nv,
  rule_bcd_digits,
  rule_asl_v,
  rule_rox_zero,
  rule_movem_predec,
  rule_bitop_cycles,
  rule_jsr_a7,
  rule_andi_long_dn_cycles,
  // Sizes k_rules and family_tally::by_rule, so each new rule needs a k_rules row at the same
  // position; print_tallies prints names in k_rules order and counts by enum index.
  rule_count
};

// Rows follow rule_id order. The second field is true on exactly the rows whose vectors are never
// run (undecodable, or left out by skip_rule) and false on those where adjust rewrites the
// expectation.
const cpuvec_rule k_rules[rule_count] = {
    {"outside the forms", true,
     "the instruction is not among the forms the translator accepts: it has no member and "
     "reaching it is a miss at run time"},
    {"trace", true, "the trace bit is set: trace exceptions do not exist, T is stored only"},
    {"address error", true,
     "a word or long access at an odd address: there is no address error, the bus ignores bit 0"},
    {"privilege", true,
     "a privileged instruction in user mode: there is no privilege violation, it runs"},
    {"divide by zero", true,
     "division by zero: flags N and V with the destination unchanged instead of the exception"},
    {"divide overflow", false,
     "division overflow: N = 1, Z = 0, V = 1, C = 0 by our rule (the chip leaves N and Z "
     "undefined)"},
    {"BCD N and V", false,
     "ABCD and SBCD: N from bit 7 of the result, V by our rule (the chip leaves them undefined)"},
    {"BCD digits", false,
     "ABCD and SBCD of bytes with a digit above 9: result and flags by our rule (the chip's are "
     "undefined)"},
    {"ASL V", false, "ASL by 2 or more: V compares only the first and the last sign bit"},
    {"ROXL/ROXR by 0", false, "ROXL and ROXR by a register count of 0: C is cleared, not set to X"},
    {"MOVEM -(An) with An", false,
     "MOVEM to -(An) with An in the list: the store writes An as already lowered"},
    {"bit operation cycles", false,
     "bit operations on a data register, and BTST Dm,#data: one cost per form whatever the bit "
     "number"},
    {"JSR through A7", false,
     "JSR (A7) and JSR (d8,PC,A7.x): the target is computed after the return address is pushed"},
    {"ANDI.L #imm,Dn cycles", false, "ANDI.L #imm,Dn: 14 cycles by our rule, 16 on the chip"},
};

// One family's counts. total counts every vector read (or, for emitted members, every member
// compared); passed and failed count only vectors that ran; by_rule counts both skips and applied
// rules, so a vector can appear in by_rule and in passed. failures keeps at most three messages.
struct family_tally {
  int total = 0, passed = 0, failed = 0;
  int by_rule[rule_count] = {};
  std::vector<std::string> failures;
};

// Our decimal rules, for bytes with digits above 9 where the chip's results are undefined.
struct bcd_result {
  uint32_t r;
  uint32_t sr;  // X N Z V C as the rule leaves them, from the incoming sr
};

// Example: s=0x99, d=0x01, X=0: lo=10, corrected to 16; sum=0x90+16=0xA0 ≥ 0x9A, so r=0x00 with X
// and C set. Z is left as it came in, since the result is zero.
bcd_result abcd_rule(uint32_t s, uint32_t d, uint32_t sr) {
  uint32_t x = (sr & FLAG_X) ? 1 : 0;
  uint32_t lo = (s & 0x0F) + (d & 0x0F) + x;
  if (lo >= 10) lo += 6;
  uint32_t sum = (s & 0xF0) + (d & 0xF0) + lo, r;
  // Z is not cleared here: it is only cleared below when the result is nonzero, so a run of zero
  // results keeps the incoming Z.
  sr &= ~static_cast<uint32_t>(FLAG_X | FLAG_N | FLAG_V | FLAG_C);
  if (sum >= 0x9A) {
    r = (sum - 0xA0) & 0xFF;
    sr |= FLAG_X | FLAG_C;
  } else {
    r = sum & 0xFF;
  }
  // By our rule, bit 7 of the result sets N and V together.
  if (r & 0x80) sr |= FLAG_N | FLAG_V;
  if (r) sr &= ~static_cast<uint32_t>(FLAG_Z);
  return {r, sr};
}

// Example with a borrow: d=0x00, s=0x01, X=0: lo=-1 and r0=-1. Read unsigned, r0 is ≥ 0x9A, so
// r=0x9F with X and C set; lo read unsigned is ≥ 10, so r=0x99.
bcd_result sbcd_rule(uint32_t s, uint32_t d, uint32_t sr) {
  int32_t x = (sr & FLAG_X) ? 1 : 0;
  int32_t lo = static_cast<int32_t>(d & 0x0F) - static_cast<int32_t>(s & 0x0F) - x;
  int32_t r0 = lo + static_cast<int32_t>(d & 0xF0) - static_cast<int32_t>(s & 0xF0);
  int32_t r = r0;
  sr &= ~static_cast<uint32_t>(FLAG_X | FLAG_N | FLAG_V | FLAG_C);
  // The unsigned view turns a negative r0 (a borrow out of the high digit) into a large value, so
  // it takes the 0xA0 correction.
  if (static_cast<uint32_t>(r0) >= 0x9A) {
    r = r0 + 0xA0;
    sr |= FLAG_X | FLAG_C;
  }
  // Likewise, a negative lo (a borrow out of the low digit) takes the 6 correction.
  if (static_cast<uint32_t>(lo) >= 10) r -= 6;
  uint32_t ur = static_cast<uint32_t>(r);
  if (ur & 0x80) sr |= FLAG_N;
  // V is set when the correction cleared bit 7 of the uncorrected difference.
  if (static_cast<uint32_t>(r0) & ~ur & 0x80) sr |= FLAG_V;
  if (ur & 0xFF) sr &= ~static_cast<uint32_t>(FLAG_Z);
  return {ur & 0xFF, sr};
}

// Operand size in bytes (1, 2 or 4) to its value mask; any other size gives all 32 bits.
uint32_t ccr_mask(unsigned size) { return size == 1 ? 0xFF : size == 2 ? 0xFFFF : 0xFFFFFFFF; }

// Holds a reference to one vector, so it must not outlive it. skip_rule decides whether run is
// called at all.
class vector_check {
 public:
  explicit vector_check(const cpuvec_test& t) : t_(t) {}

  // The rule that leaves this vector out, or -1.
  int skip_rule(const xlat_plan& p) const {
    if (t_.initial.sr & k_t) return rule_trace;
    for (const cpuvec_transaction& x : t_.transactions)
      if (x.kind == 4 || x.kind == 5) return rule_address_error;
    bool privileged =
        p.op() == xlat_op::set_sr || p.op() == xlat_op::set_usp || p.shape() == xlat_shape::rte;
    // MOVE to SR, MOVE USP and RTE count as privileged only when S is clear in the initial state.
    if (privileged && !(t_.initial.sr & FLAG_S)) return rule_privilege;
    if (p.op() == xlat_op::divu || p.op() == xlat_op::divs)
      for (const cpuvec_transaction& x : t_.transactions)
        if (x.kind == 2 && (x.address & 0xFFFFFE) == 0x14) return rule_divide_by_zero;
    return -1;
  }

  // Runs execute on a context set up from the initial state and compares with the final state
  // (adjusted by our rules). Returns an empty string or a description of the differences;
  // *applied receives the rule that changed the expectation, or -1.
  std::string run(const xlat_plan& p, const std::function<uint32_t(m68k_context*)>& execute,
                  int* applied) {
    *applied = -1;
    // The context's D0-D7 come from d, A0-A6 go into regs 8-14, and reg 15 holds the stack pointer
    // of the current mode, with the other one in other_sp.
    const cpuvec_state& in = t_.initial;
    m68k_context c{};
    for (int i = 0; i < 8; i++) c.regs[i] = in.d[i];
    for (int i = 0; i < 7; i++) c.regs[8 + i] = in.a[i];
    bool s = in.sr & FLAG_S;
    c.regs[15] = s ? in.ssp : in.usp;
    c.other_sp = s ? in.usp : in.ssp;
    c.sr = static_cast<uint16_t>(in.sr);
    // Vectors hold pc four bytes past the instruction. In AndiLongToDnFollowsItsRule, pc 0x1004
    // starts execution at 0x1000, and the result is compared as next+4 for the same reason.
    c.pc = in.pc - 4;
    // The flat bus is global memory shared by every vector, so the cleanup at the end of run must
    // undo these pokes.
    for (const auto& [a, w] : in.ram) flatbus_poke16(a, w);
    // The log records every access made while execute runs; the cleanup uses it to zero each byte
    // written.
    flatbus_log_start();
    uint32_t next = execute(&c);
    flatbus_log_stop();

    // The expectation.
    cpuvec_state want = t_.final;
    uint32_t want_cycles = t_.cycles;
    std::map<uint32_t, uint16_t> want_ram(want.ram.begin(), want.ram.end());
    // Our rules rewrite the chip's outcome before comparing, and applied records which rule did
    // it.
    adjust(p, &want, &want_ram, &want_cycles, applied);

    std::string diff;
    char buf[160];
    // Appends only the differences, so an empty diff means a full match.
    auto mismatch = [&](const char* what, uint32_t got, uint32_t exp) {
      if (got == exp) return;
      snprintf(buf, sizeof buf, " %s=%08X(want %08X)", what, got, exp);
      diff += buf;
    };
    for (int i = 0; i < 8; i++) {
      char n[4] = {'D', static_cast<char>('0' + i), 0, 0};
      mismatch(n, c.regs[i], want.d[i]);
    }
    for (int i = 0; i < 7; i++) {
      char n[4] = {'A', static_cast<char>('0' + i), 0, 0};
      mismatch(n, c.regs[8 + i], want.a[i]);
    }
    bool fs = want.sr & FLAG_S;
    // The expected A7 and other_sp are chosen by the final S bit, so a switch of mode is checked
    // as well.
    mismatch("A7", c.regs[15], fs ? want.ssp : want.usp);
    mismatch("other_sp", c.other_sp, fs ? want.usp : want.ssp);
    mismatch("SR", c.sr, want.sr);
    mismatch("next+4", next + 4, want.pc);
    mismatch("cycles", static_cast<uint32_t>(c.cycles), want_cycles);
    for (const auto& [a, w] : want_ram) {
      uint16_t got = flatbus_peek16(a);
      if (got != w) {
        snprintf(buf, sizeof buf, " RAM[%06X]=%04X(want %04X)", a, got, w);
        diff += buf;
      }
    }
    // Leave the memory as clean as it was found.
    for (const auto& [a, w] : in.ram) flatbus_poke16(a, 0);
    for (const auto& [a, w] : want_ram) flatbus_poke16(a, 0);
    for (size_t i = 0; i < flatbus_log_count(); i++) {
      const flatbus_access& x = flatbus_log_entry(i);
      if (x.kind != 'w') continue;
      for (int k = 0; k < x.size; k++) flatbus_poke8(x.address + static_cast<uint32_t>(k), 0);
    }
    return diff;
  }

 private:
  const cpuvec_test& t_;

  // Words are big-endian: an even address reads the high byte and an odd one the low byte. A word
  // missing from the map reads 0.
  uint8_t ram_byte(const std::map<uint32_t, uint16_t>& ram, uint32_t a) const {
    auto it = ram.find(a & 0xFFFFFE);
    if (it == ram.end()) return 0;
    return static_cast<uint8_t>((a & 1) ? it->second : it->second >> 8);
  }

  // Register value by number 0-15 in a state (A7 as the active stack pointer).
  static uint32_t reg(const cpuvec_state& s, unsigned n) {
    if (n < 8) return s.d[n];
    if (n < 15) return s.a[n - 8];
    // Register 15 reads as ssp or usp by that state's own S bit.
    return (s.sr & FLAG_S) ? s.ssp : s.usp;
  }

  void adjust(const xlat_plan& p, cpuvec_state* want, std::map<uint32_t, uint16_t>* ram,
              uint32_t* cycles, int* applied) const {
    const cpuvec_state& in = t_.initial;
    auto operand_reg = [](const m68k_operand& o) { return static_cast<unsigned>((o.ea >> 8) & 7); };
    auto operand_mode = [](const m68k_operand& o) { return static_cast<unsigned>(o.ea & 0xFF); };
    switch (p.op()) {
      case xlat_op::divu:
      case xlat_op::divs:
        // A final V marks overflow. Our rule then forces N=1, Z=0 and C=0, and records the rule
        // even when the vector already agrees.
        if (want->sr & FLAG_V) {
          want->sr =
              (want->sr & ~static_cast<uint32_t>(FLAG_N | FLAG_Z | FLAG_C)) | FLAG_N | FLAG_V;
          *applied = rule_divide_overflow;
        }
        break;
      case xlat_op::abcd:
      case xlat_op::sbcd: {
        // args[0] is the source and args[1] the destination. The register number is in bits 8-10
        // of ea, and mode 0 is the data-register form.
        unsigned ry = operand_reg(p.args[0].operand), rx = operand_reg(p.args[1].operand);
        bool memory = operand_mode(p.args[0].operand) != 0;
        uint32_t s, d, ax = 0;
        if (!memory) {
          s = in.d[ry] & 0xFF;
          d = in.d[rx] & 0xFF;
        } else {
          // Both addresses are predecremented, the source first. A7 steps by 2 to keep the stack
          // even, and when both operands name the same register the destination is lowered twice:
          // with -(A7),-(A7) and A7=0x8000, ay=0x7FFE and ax=0x7FFC.
          uint32_t step_y = ry == 7 ? 2 : 1, step_x = rx == 7 ? 2 : 1;
          std::map<uint32_t, uint16_t> before(in.ram.begin(), in.ram.end());
          uint32_t ay = reg(in, 8 + ry) - step_y;
          ax = reg(in, 8 + rx) - step_x - (rx == ry ? step_y : 0);
          s = ram_byte(before, ay);
          d = ram_byte(before, ax);
        }
        bcd_result b = p.op() == xlat_op::abcd ? abcd_rule(s, d, in.sr) : sbcd_rule(s, d, in.sr);
        auto digit_above_9 = [](uint32_t v) { return (v & 0x0F) > 9 || (v >> 4) > 9; };
        // If any digit is above 9, all five flags and the result come from our rule. Otherwise
        // only N and V do, and the vector's other flags stand.
        uint32_t keep =
            digit_above_9(s) || digit_above_9(d) ? ~0x1Fu : ~static_cast<uint32_t>(FLAG_N | FLAG_V);
        uint32_t sr = (want->sr & keep) | (b.sr & ~keep & 0x1F);
        if (keep == ~0x1Fu) {
          if (memory) {
            // Only the destination byte at ax is replaced within its expected word.
            uint16_t& w = (*ram)[ax & 0xFFFFFE];
            w = (ax & 1) ? static_cast<uint16_t>((w & 0xFF00) | b.r)
                         : static_cast<uint16_t>((w & 0xFF) | (b.r << 8));
          } else {
            want->d[rx] = (want->d[rx] & ~0xFFu) | b.r;
          }
          *applied = rule_bcd_digits;
        } else if (sr != want->sr) {
          *applied = rule_bcd_nv;
        }
        want->sr = sr;
        break;
      }
      case xlat_op::shift: {
        unsigned kind = p.args[0].value;
        unsigned size = p.args[3].value;
        bool reg_form = operand_mode(p.args[2].operand) == 0;
        // A register count is taken mod 64.
        uint32_t count = p.args[1].kind == xlat_arg_kind::reg_count ? in.d[p.args[1].value] & 63
                                                                    : p.args[1].value;
        // By the rules applied, kind 0 is taken as ASL and kinds 6 and 7 as ROXL and ROXR.
        if (kind == 0 && reg_form && count >= 2) {
          unsigned dn = operand_reg(p.args[2].operand);
          // top is the sign bit of the operand size; for a word, m=0xFFFF and top=0x8000.
          uint32_t m = ccr_mask(size), top = (m >> 1) + 1;
          uint32_t v = in.d[dn] & m, r = want->d[dn] & m;
          // V compares only the original sign with the final sign. For example, word 0x4000
          // shifted left by 2 gives 0x0000: both signs are 0, so V=0, although a 1 passed through
          // the sign bit.
          uint32_t sr =
              (want->sr & ~static_cast<uint32_t>(FLAG_V)) | (((v ^ r) & top) ? FLAG_V : 0);
          if (sr != want->sr) *applied = rule_asl_v;
          want->sr = sr;
        }
        if ((kind == 6 || kind == 7) && count == 0) {
          uint32_t sr = want->sr & ~static_cast<uint32_t>(FLAG_C);
          if (sr != want->sr) *applied = rule_rox_zero;
          want->sr = sr;
        }
        break;
      }
      case xlat_op::movem_store: {
        const m68k_operand& dst = p.args[1].operand;
        // Only the predecrement destination (mode 4) with An itself in the mask is rewritten.
        if (operand_mode(dst) != 4) break;
        unsigned an = 8 + operand_reg(dst);
        uint32_t mask = p.args[0].value, size = p.args[2].value;
        if (!(mask & (1u << an))) break;
        // Lower-numbered registers lie at lower addresses. Example: mask D0, A0, A1 with
        // An=A0=0x1000 and size 4 gives final_an=0x0FF4 and A0's slot at 0x0FF8. A0 and A1 are
        // stored first, so the value written is 0x1000-8=0x0FF8.
        uint32_t below = static_cast<uint32_t>(__builtin_popcount(mask & ((1u << an) - 1)));
        uint32_t from_top = static_cast<uint32_t>(__builtin_popcount(mask >> an));
        uint32_t final_an = reg(in, an) - size * static_cast<uint32_t>(__builtin_popcount(mask));
        uint32_t address = final_an + size * below;
        uint32_t value = reg(in, an) - size * from_top;
        // A long is split into two big-endian words.
        if (size == 4) {
          (*ram)[address & 0xFFFFFE] = static_cast<uint16_t>(value >> 16);
          (*ram)[(address + 2) & 0xFFFFFE] = static_cast<uint16_t>(value);
        } else {
          (*ram)[address & 0xFFFFFE] = static_cast<uint16_t>(value);
        }
        *applied = rule_movem_predec;
        break;
      }
      case xlat_op::andi: {
        std::vector<uint8_t> words = cpuvec_instruction_bytes(t_);
        // The first opcode word with its low three bits (the register) masked must be 0x0280; the
        // test's 0x0283 names D3.
        bool long_to_dn = words.size() >= 2 && ((words[0] << 8 | words[1]) & 0xFFF8) == 0x0280;
        if (!long_to_dn) break;
        if (*cycles != 14) *applied = rule_andi_long_dn_cycles;
        *cycles = 14;
        break;
      }
      case xlat_op::bitop: {
        unsigned mode = operand_mode(p.args[2].operand);
        // Only the data-register form (mode 0) and mode 9 are covered; mode 9 costs a flat 8.
        if (mode != 0 && mode != 9) break;
        unsigned kind = p.args[0].value;
        bool dynamic = p.args[1].kind == xlat_arg_kind::reg;
        // Indexed by kind. Dynamic forms take the bit number from a register, static forms from an
        // immediate.
        static const uint32_t dyn[4] = {6, 8, 10, 8}, stat[4] = {10, 12, 14, 12};
        uint32_t c = mode == 9 ? 8 : dynamic ? dyn[kind] : stat[kind];
        if (c != *cycles) *applied = rule_bitop_cycles;
        *cycles = c;
        break;
      }
      default: break;
    }
    // The push lowers A7 by 4 before the target is formed. Example: JSR (A7) with A7=0x8000
    // targets 0x7FFC, so the expected pc is 0x8000.
    if (p.shape() == xlat_shape::jsr_ea) {
      // The target comes from the registers as they are after the push.
      const m68k_operand& t = p.target_ea;
      // Mode 2 is (An). Bits 16-19 of ea give the index register, so 15 means A7.
      unsigned mode = operand_mode(t), index = static_cast<unsigned>((t.ea >> 16) & 15);
      bool uses_a7 = mode == 2 ? operand_reg(t) == 7 : index == 15;
      if (uses_a7) {
        uint32_t a7 = reg(in, 15) - 4;
        uint32_t target;
        if (mode == 2) {
          target = a7;
        } else {
          // Bit 20 selects a long index; otherwise the low word of A7 is sign-extended.
          bool whole = (t.ea >> 20) & 1;
          target = t.ext + (whole ? a7 : static_cast<uint32_t>(static_cast<int16_t>(a7 & 0xFFFF)));
        }
        if (target + 4 != want->pc) *applied = rule_jsr_a7;
        want->pc = target + 4;
      }
    }
  }
};

// families[i] names the family read from files[i].
struct suite {
  std::string folder;
  std::vector<std::string> families;
  std::vector<std::string> files;
};

// The variable may be unset. An empty folder leaves files empty, and each suite test then skips.
suite find_suite() {
  suite s;
  const char* source = std::getenv("GORLUND_SOURCE_DIR");
  s.folder = cpuvec_folder(source);
  if (!s.folder.empty()) s.files = cpuvec_list(s.folder, &s.families);
  return s;
}

// Decodes a vector's instruction. Returns 1 with the plan, or 0 when it is outside the forms.
int decode_vector(const cpuvec_test& t, xlat_plan* plan) {
  std::vector<uint8_t> bytes = cpuvec_instruction_bytes(t);
  uint32_t pc = t.initial.pc - 4;
  xlat_code code{bytes.data(), pc, static_cast<uint32_t>(bytes.size())};
  return xlat_decode(code, pc, plan);
}

// Checks one decoded vector with execute, unless a rule leaves it out, and counts the outcome.
// Returns the differences ("" when it matched or was left out).
std::string check_vector(const cpuvec_test& t, const xlat_plan& plan,
                         const std::function<uint32_t(m68k_context*)>& execute,
                         family_tally* tally) {
  // A vector left out counts only in by_rule, never in passed or failed.
  vector_check check(t);
  int skip = check.skip_rule(plan);
  if (skip >= 0) {
    tally->by_rule[skip]++;
    return std::string();
  }
  int applied;
  std::string diff = check.run(plan, execute, &applied);
  // A vector whose expectation a rule changed still counts as passed or failed.
  if (applied >= 0) tally->by_rule[applied]++;
  (diff.empty() ? tally->passed : tally->failed)++;
  return diff;
}

void print_tallies(const char* title, const std::vector<std::string>& families,
                   const std::map<std::string, family_tally>& tallies) {
  printf("%s\n%-16s %6s %6s %6s", title, "family", "total", "passed", "failed");
  for (const cpuvec_rule& r : k_rules) printf(" | %s", r.name);
  printf("\n");
  // A family with no tally prints zeros from this empty one.
  const family_tally none;
  for (const std::string& f : families) {
    auto it = tallies.find(f);
    const family_tally& t = it == tallies.end() ? none : it->second;
    printf("%-16s %6d %6d %6d", f.c_str(), t.total, t.passed, t.failed);
    for (int r = 0; r < rule_count; r++) printf(" %d", t.by_rule[r]);
    printf("\n");
  }
}

TEST(Conformance, SkipRulesHaveReasons) {
  for (const cpuvec_rule& r : k_rules) {
    EXPECT_TRUE(r.name && *r.name);
    EXPECT_GT(strlen(r.reason), 20u);
  }
}

// The chip's cost of ANDI.L #imm,Dn as the full vector sets hold it (16 cycles): our rule's 14 is
// expected instead, and the table says so.
TEST(Conformance, AndiLongToDnFollowsItsRule) {
  // 0x0283 is ANDI.L #imm,D3 followed by a NOP. 0x12345678 & 0x0F0F0F0F = 0x02040608, and the next
  // instruction is at 0x1006, so pc is 0x100A.
  cpuvec_test t{};
  t.name = "ANDI.L #$0F0F0F0F,D3";
  t.initial.sr = 0x2700;
  t.initial.ssp = 0x8000;
  t.initial.usp = 0x9000;
  t.initial.d[3] = 0x12345678;
  t.initial.pc = 0x1000 + 4;
  t.initial.ram = {{0x1000, 0x0283}, {0x1002, 0x0F0F}, {0x1004, 0x0F0F}, {0x1006, 0x4E71}};
  t.final = t.initial;
  t.final.d[3] = 0x02040608;
  t.final.pc = 0x1006 + 4;
  // The chip's 16 cycles: adjust must rewrite them to 14 and count the rule.
  t.cycles = 16;
  xlat_plan plan;
  ASSERT_EQ(decode_vector(t, &plan), 1);
  // Clears the shared memory before the first run.
  flatbus_reset();
  family_tally tally;
  EXPECT_EQ(check_vector(
                t, plan, [&](m68k_context* c) { return xlat_run_plan(c, plan); }, &tally),
            "");
  EXPECT_EQ(tally.passed, 1);
  EXPECT_EQ(tally.by_rule[rule_andi_long_dn_cycles], 1);
  // ANDI.W #imm,Dn keeps the chip's cost: no rule applies.
  t.initial.ram = {{0x1000, 0x0243}, {0x1002, 0x0F0F}, {0x1004, 0x4E71}};
  t.final = t.initial;
  t.final.d[3] = 0x12340608;
  t.final.pc = 0x1004 + 4;
  t.cycles = 8;
  ASSERT_EQ(decode_vector(t, &plan), 1);
  family_tally word;
  EXPECT_EQ(check_vector(
                t, plan, [&](m68k_context* c) { return xlat_run_plan(c, plan); }, &word),
            "");
  EXPECT_EQ(word.by_rule[rule_andi_long_dn_cycles], 0);
}

// Every vector, through the decoder's plan and the runner.
TEST(Conformance, PlansMatchTheVectors) {
  suite s = find_suite();
  if (s.files.empty())
    GTEST_SKIP() << "the 68000 test vectors are not here (set GORLUND_CPUTESTS or place "
                    "shared/cputests beside the repository)";
  flatbus_reset();
  std::map<std::string, family_tally> tallies;
  int total_passed = 0, total_failed = 0;
  for (size_t f = 0; f < s.files.size(); f++) {
    std::vector<cpuvec_test> tests;
    std::string error;
    ASSERT_TRUE(cpuvec_read_file(s.files[f], &tests, &error)) << error;
    family_tally& tally = tallies[s.families[f]];
    for (const cpuvec_test& t : tests) {
      tally.total++;
      xlat_plan plan;
      if (!decode_vector(t, &plan)) {
        // Undecodable vectors count under rule_outside and are never run.
        tally.by_rule[rule_outside]++;
        continue;
      }
      std::string diff = check_vector(
          t, plan, [&](m68k_context* c) { return xlat_run_plan(c, plan); }, &tally);
      // At most three messages per family are kept, and each becomes one test failure below.
      if (!diff.empty() && tally.failures.size() < 3)
        tally.failures.push_back(t.name + " " + plan.text + ":" + diff);
    }
    total_passed += tally.passed;
    total_failed += tally.failed;
    for (const std::string& msg : tally.failures) ADD_FAILURE() << s.families[f] << ": " << msg;
  }
  print_tallies("Plans against the vectors", s.families, tallies);
  printf("passed %d, failed %d\n", total_passed, total_failed);
  // Fails if the folder held vectors but none passed.
  EXPECT_GT(total_passed, 0);
}

// The registers each instruction writes, as its row of the translator's table gives them (the
// flow analysis relies on them): every register that a vector without an exception changes is
// among them.
TEST(Conformance, RegisterWritesCoverEveryChange) {
  suite s = find_suite();
  if (s.files.empty())
    GTEST_SKIP() << "the 68000 test vectors are not here (set GORLUND_CPUTESTS or place "
                    "shared/cputests beside the repository)";
  // Register n (D0-D7, A0-A7) of a state, A7 being the stack pointer of its mode.
  auto reg = [](const cpuvec_state& st, unsigned n) {
    return n < 8 ? st.d[n] : n < 15 ? st.a[n - 8] : (st.sr & FLAG_S) ? st.ssp : st.usp;
  };
  int checked = 0;
  for (size_t f = 0; f < s.files.size(); f++) {
    std::vector<cpuvec_test> tests;
    std::string error;
    ASSERT_TRUE(cpuvec_read_file(s.files[f], &tests, &error)) << error;
    int reported = 0;
    for (const cpuvec_test& t : tests) {
      xlat_plan plan;
      // The same filter as the plans test: only decodable vectors that no rule leaves out.
      if (!decode_vector(t, &plan) || vector_check(t).skip_rule(plan) >= 0) continue;
      checked++;
      const uint16_t writes = xlat_reg_writes(plan);
      for (unsigned n = 0; n < 16; n++) {
        // Bit n of writes covers register n. An unchanged register outside the mask is allowed;
        // only a change the mask omits fails.
        if (reg(t.initial, n) == reg(t.final, n) || (writes & (1u << n))) continue;
        // At most three reports per file.
        if (reported++ < 3)
          ADD_FAILURE() << s.families[f] << " " << t.name << " " << plan.text << ": "
                        << (n < 8 ? 'D' : 'A') << n % 8 << " changes, the table says it does not";
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The compiled subset: the emitter's members run in place of the plans.
TEST(Conformance, EmittedMembersMatchTheVectors) {
  suite s = find_suite();
  if (s.files.empty())
    GTEST_SKIP() << "the 68000 test vectors are not here (set GORLUND_CPUTESTS or place "
                    "shared/cputests beside the repository)";
  flatbus_reset();
  std::map<std::string, std::vector<const compiled_member*>> by_family;
  // The list ends at the entry with a null family.
  for (const compiled_member* m = compiled_members; m->family; m++)
    by_family[m->family].push_back(m);
  std::map<std::string, family_tally> tallies;
  int ran = 0;
  for (size_t f = 0; f < s.files.size(); f++) {
    auto it = by_family.find(s.families[f]);
    if (it == by_family.end()) continue;
    std::vector<cpuvec_test> tests;
    std::string error;
    ASSERT_TRUE(cpuvec_read_file(s.files[f], &tests, &error)) << error;
    family_tally& tally = tallies[s.families[f]];
    for (const compiled_member* m : it->second) {
      // Members are matched to vectors by position, so an index past the file's end is skipped.
      if (m->index >= tests.size()) continue;
      const cpuvec_test& t = tests[m->index];
      xlat_plan plan;
      // A vector folder other than the one the members were emitted from: nothing to compare.
      if (t.initial.pc - 4 != m->pc || !decode_vector(t, &plan) || plan.length != m->length)
        continue;
      tally.total++;
      int before = tally.passed + tally.failed;
      std::string diff = check_vector(t, plan, m->function, &tally);
      // Counts only members that actually ran, not those a skip rule left out.
      ran += tally.passed + tally.failed - before;
      if (!diff.empty())
        ADD_FAILURE() << s.families[f] << " " << t.name << " " << plan.text << ":" << diff;
    }
  }
  print_tallies("Emitted members against the vectors", s.families, tallies);
  // The tallies print first; the test skips rather than passes when nothing ran.
  if (ran == 0) GTEST_SKIP() << "no compiled member matches these vectors";
}

}  // namespace
