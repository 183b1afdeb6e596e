#include "tools/m68k_translator/flow.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "board/scheduler.h"
#include "m68k/dispatch.h"
#include "tools/m68k_translator/decoder.h"
#include "tools/shell.h"

namespace {

constexpr uint32_t FIRST_CODE = 0x400;   // the vector table below has no members
constexpr uint32_t TABLE_LIMIT = 256;    // most entries taken from one jump table
constexpr uint32_t TABLE_LOOK_BACK = 8;  // instructions searched before an indexed jump
constexpr unsigned AREG_COUNT = 8;       // A0-A7, whose constants the tracking follows
constexpr unsigned REG_COUNT = 16;       // D0-D7 and A0-A7, numbered as in xlat_reg_writes
constexpr unsigned SP = XLAT_SP_REG;     // A7, the stack pointer
constexpr uint16_t ALL_REGS = 0xFFFF;    // a mask of every register
constexpr uint8_t ALL_AREGS = 0xFF;      // a mask of every address register
constexpr size_t CALL_DEPTH = 256;       // nested calls a routine's summary looks into
constexpr int32_t RETURN_ADDRESS = 4;    // the bytes a call pushes and RTS takes back
constexpr int32_t EXCEPTION_FRAME = 6;   // the status and return address RTE takes back
constexpr uint32_t AUTOVECTOR = 24;      // the vector of interrupt level n is AUTOVECTOR + n
constexpr unsigned IRQ_LEVELS[] = {MACHINE_LEVEL5, MACHINE_LEVEL6};  // the board raises these

void format(char* msg, size_t msg_size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void format(char* msg, size_t msg_size, const char* fmt, ...) {
  if (!msg || msg_size == 0) return;
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(msg, msg_size, fmt, ap);
  va_end(ap);
}

int32_t sext16(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

uint16_t reg_bit(unsigned r) { return static_cast<uint16_t>(1u << r); }
// The address registers of a mask of every register, A0 in bit 0.
uint8_t aregs(uint16_t mask) { return static_cast<uint8_t>(mask >> XLAT_AREG); }

// The descriptor's fields, as the runtime reads them.
int operand_mode(const m68k_operand& o) { return m68k_op_mode(o); }
unsigned operand_reg(const m68k_operand& o) { return static_cast<unsigned>(m68k_op_reg(o)); }
unsigned operand_index(const m68k_operand& o) { return static_cast<unsigned>(m68k_op_xreg(o)); }
bool index_long(const m68k_operand& o) { return (o.ea >> 20) & 1; }
// Whether o is the data register dn.
bool is_dreg(const m68k_operand& o, unsigned dn) {
  return operand_mode(o) == M68K_MODE_DREG && operand_reg(o) == dn;
}

// Where a visit came from: the flow from the vectors (and the tables it uses), or the sweep.
enum : uint8_t { VISIT_FLOW = 1, VISIT_SWEPT = 2 };

// How the flow came to an address, for the strict mode's messages.
enum class reach : uint8_t {
  vector,   // the exception vector at from
  hint,     // a start that the hints file names
  next,     // the fall-through of the instruction at from
  target,   // the constant target of the branch, jump or call at from
  ret,      // the return address of the call at from
  table,    // entry via of the table that the indexed jump or call at from uses
  tracked,  // the constant that the instruction at via loaded, jumped through at from
  sweep,    // a start of the sweep
};

// What the tracking knows of one address register at an instruction: no path has reached it
// yet, every path leaves the same constant in it, or the paths disagree or leave something else.
enum : uint8_t { AREG_UNREACHED = 0, AREG_KNOWN = 1, AREG_UNKNOWN = 2 };

// The address registers at one instruction, with the instruction that loaded each constant.
struct areg_state {
  uint32_t value[AREG_COUNT] = {};
  uint32_t source[AREG_COUNT] = {};
  uint8_t kind[AREG_COUNT] = {};
};

// Joins what one path brings into what the instruction holds; 1 when that changed it.
bool join_state(areg_state* into, const areg_state& path) {
  bool changed = false;
  for (unsigned r = 0; r < AREG_COUNT; r++) {
    uint8_t k = path.kind[r];
    if (k == AREG_UNREACHED || into->kind[r] == AREG_UNKNOWN) continue;
    if (into->kind[r] == AREG_UNREACHED) {
      into->kind[r] = k;
      into->value[r] = path.value[r];
      into->source[r] = path.source[r];
    } else if (k == AREG_UNKNOWN || path.value[r] != into->value[r]) {
      into->kind[r] = AREG_UNKNOWN;
    } else {
      continue;
    }
    changed = true;
  }
  return changed;
}

void forget(areg_state* s, uint8_t mask) {
  for (unsigned r = 0; r < AREG_COUNT; r++)
    if (mask & (1u << r)) s->kind[r] = AREG_UNKNOWN;
}

// What a call does for its caller: the registers the callee may leave changed (A7 always
// counts), and whether it gives the stack back as it found it: A7 back at its value before the
// call and nothing written at or above it. Unknown: every register, the stack lost.
struct routine_effect {
  uint16_t writes = ALL_REGS;
  bool keeps_stack = false;
};

// What one instruction does with the stack, against A7 before it.
struct stack_use {
  bool lost = false;  // it moves A7, or lets A7's value out, in a way not followed here
  int32_t step = 0;   // what it adds to A7
  int32_t lo = 0;     // the bytes it writes, [lo, hi); none when equal
  int32_t hi = 0;
  uint16_t saves = 0;            // registers (not A7) it stores whole (a long) in a slot...
  uint16_t restores = 0;         // ...or loads whole from one
  int32_t slot[REG_COUNT] = {};  // where
};

// What a routine's summary knows of D0-D7 and A0-A6 at one of its instructions, against the
// routine's entry: untouched; its entry value saved in a stack slot (whatever the register holds
// now); taken back from that slot (its entry value again, if A7 is back at the return); anything
// else.
enum : uint8_t { REG_UNTOUCHED = 1, REG_SAVED = 2, REG_RESTORED = 3, REG_WRITTEN = 4 };

// A routine's registers and stack at one of its instructions, over the paths from its entry.
struct frame_state {
  bool reached = false;
  bool offset_known = true;
  bool above = false;              // a write at or above A7's entry value (the return address
                                   // or the caller's frame)
  bool frame_written = false;      // a write into what the return takes: the return address (or
                                   // an exception's frame)
  int32_t frame = RETURN_ADDRESS;  // the bytes above the entry value that the return takes
  int32_t offset = 0;              // A7 less its entry value
  uint8_t kind[REG_COUNT] = {};    // D0-D7 and A0-A6; A7 is the offset
  int32_t slot[REG_COUNT] = {};    // REG_SAVED: the offset of the slot holding the entry value
  areg_state regs;                 // the constants in the registers, for the indirect calls
};

frame_state entry_frame(int32_t frame) {
  frame_state s;
  s.reached = true;
  s.frame = frame;
  std::fill(s.kind, s.kind + SP, REG_UNTOUCHED);
  forget(&s.regs, ALL_AREGS);
  return s;
}

// A7 has moved in a way not followed: no saved slot can be found again.
void lose_stack(frame_state* s) {
  s->offset_known = false;
  for (unsigned r = 0; r < SP; r++)
    if (s->kind[r] == REG_SAVED) s->kind[r] = REG_WRITTEN;
}

// Joins what one path brings into what the instruction holds; 1 when that changed it. Paths
// that disagree on A7 lose the stack, on a register write it (untouched and taken back join
// as taken back: the entry value, if A7 is back).
bool join_frame(frame_state* into, const frame_state& path) {
  if (!into->reached) {
    *into = path;
    return true;
  }
  bool changed = false;
  if (into->offset_known && (!path.offset_known || path.offset != into->offset)) {
    lose_stack(into);
    changed = true;
  }
  if (path.above && !into->above) {
    into->above = true;
    changed = true;
  }
  if (path.frame_written && !into->frame_written) {
    into->frame_written = true;
    changed = true;
  }
  if (join_state(&into->regs, path.regs)) changed = true;
  for (unsigned r = 0; r < SP; r++) {
    uint8_t k = into->kind[r], p = path.kind[r];
    if (k == p && (k != REG_SAVED || into->slot[r] == path.slot[r])) continue;
    bool entry_value =
        (k == REG_UNTOUCHED || k == REG_RESTORED) && (p == REG_UNTOUCHED || p == REG_RESTORED);
    uint8_t joined = entry_value ? REG_RESTORED : REG_WRITTEN;
    if (joined != k) {
      into->kind[r] = joined;
      changed = true;
    }
  }
  return changed;
}

// The frame after an instruction that uses the stack as u and writes the registers in writes
// (a call: the callee's effect). A save keeps a register's entry value in its slot; a restore
// gives it back only from that slot; a slot is lost when something is written over it or A7
// rises above it.
void step_frame(frame_state* s, const stack_use& u, uint16_t writes) {
  uint16_t taken_back = 0;
  if (u.lost) {
    lose_stack(s);
  } else if (s->offset_known) {
    const int32_t base = s->offset;
    const bool writing = u.hi > u.lo;
    if (writing && base + u.hi > 0) s->above = true;
    if (writing && base + u.hi > 0 && base + u.lo < s->frame) s->frame_written = true;
    for (unsigned r = 0; r < SP; r++) {
      const uint16_t bit = reg_bit(r);
      uint8_t& k = s->kind[r];
      if (writing && k == REG_SAVED && s->slot[r] < base + u.hi && base + u.lo < s->slot[r] + 4)
        k = REG_WRITTEN;
      if ((u.saves & bit) && (k == REG_UNTOUCHED || k == REG_RESTORED)) {
        k = REG_SAVED;
        s->slot[r] = base + u.slot[r];
      }
      if (u.restores & bit) {
        k = k == REG_SAVED && s->slot[r] == base + u.slot[r] ? REG_RESTORED : REG_WRITTEN;
        taken_back |= bit;
      }
    }
    s->offset += u.step;
    for (unsigned r = 0; r < SP; r++)
      if (s->kind[r] == REG_SAVED && s->slot[r] < s->offset) s->kind[r] = REG_WRITTEN;
  }
  for (unsigned r = 0; r < SP; r++) {
    uint8_t& k = s->kind[r];
    if ((writes & ~taken_back & reg_bit(r)) && (k == REG_UNTOUCHED || k == REG_RESTORED))
      k = REG_WRITTEN;
  }
}

// A recognised jump table: its entries, and what the proof that they are all the jump can take
// looks at (see table_complete).
struct jump_table {
  std::vector<uint32_t> entries;  // the starts taken from it
  std::vector<uint32_t> indexes;  // the index values that select them, ascending
  uint32_t selector = 0;  // the instruction whose index register selects the entry: the read of
                          // the table, or the indexed jump itself
  uint32_t first = 0;     // the first instruction the recognition rests on (the selector, or
                          // the LEA of the table's base)
  uint16_t carries = 0;   // the registers that carry the selection from there to the jump
};

// The values an index register can hold at one point: lo, lo + step, ... up to hi, of its low
// width bytes (zero-extended).
struct index_range {
  uint64_t lo, hi, step;
  unsigned width;
};

// The left shift by which q scales the data register dn, when it is ADD Dn,Dn or LSL or ASL #k
// of a word or long; 0 for anything else.
unsigned scale_shift(const xlat_plan& q, unsigned dn) {
  const bool word_or_long = q.size >= 2;
  if (q.insn == xlat_insn::add_to_dn && word_or_long && is_dreg(q.args[0].operand, dn) &&
      is_dreg(q.args[1].operand, dn))
    return 1;
  if ((q.insn == xlat_insn::lsl_imm || q.insn == xlat_insn::asl_imm) && word_or_long &&
      is_dreg(q.args[2].operand, dn))
    return q.args[1].value;
  return 0;
}

// A word offset read from a table, as it stands in its data register: its low word, and its
// high word once EXT.L has made it known.
struct offset_value {
  uint32_t value;
  bool whole;
};

// What q does to the offset in dn between its read and the jump: ANDI.W with an even mask,
// EXT.L, or a scaling (see scale_shift). False when q is none of these.
bool adjust_offset(const xlat_plan& q, unsigned dn, offset_value* v) {
  if (unsigned k = scale_shift(q, dn)) {
    const uint32_t low = (v->value << k) & 0xFFFF;
    v->value = q.size == 4 ? v->value << k : (v->value & 0xFFFF0000u) | low;
    return true;
  }
  if (q.insn == xlat_insn::andi && q.size == 2 && is_dreg(q.args[1].operand, dn) &&
      !(q.args[0].value & 1)) {
    v->value &= 0xFFFF0000u | q.args[0].value;
    return true;
  }
  if (q.insn == xlat_insn::ext && q.args[1].value == 4 && (q.args[0].value & 7) == dn) {
    v->value = static_cast<uint32_t>(sext16(v->value));
    v->whole = true;
    return true;
  }
  return false;
}

class analyser {
 public:
  analyser(const uint8_t* image, uint32_t size, uint32_t end, const xlat_hints& hints, bool strict,
           bool tracking)
      : image_(image),
        size_(size),
        end_(end),
        hints_(hints),
        strict_(strict),
        tracking_(tracking),
        at_(size / 2 + 8, -1),
        entry_(size / 2 + 8, 0),
        refused_(size / 2 + 8, 0),
        reached_(size / 2 + 8, 0),
        covered_(size / 2 + 8, 0),
        ends_at_(size / 2 + 8, -1),
        noted_(size / 2 + 8, 0),
        targeted_(size / 2 + 8, 0),
        run_into_(size / 2 + 8, 0) {}

  void run(xlat_stats* stats) {
    // The reset vector and every exception vector that points at code.
    for (uint32_t v = 1; v < 256; v++) {
      uint32_t a = read32(v * 4);
      if (v == 1 || (a != 0 && !(a & 1) && a >= FIRST_CODE && a < end_))
        enter(a, {v * 4, VISIT_FLOW, reach::vector});
    }
    for (uint32_t a : hints_.starts) enter(a, {a, VISIT_FLOW, reach::hint});
    for (;;) {
      drain();
      tables(stats);
      if (!queue_.empty()) continue;
      if (tracking_) {
        track(VISIT_FLOW, stats);
        track(VISIT_FLOW | VISIT_SWEPT, stats);
        if (!queue_.empty()) continue;
      }
      sweep(stats);
      if (queue_.empty()) break;
    }
    interrupt_writes_ = -1;
    for (const auto& [pc, table] : tables_)
      if (table_complete(pc, table)) stats->complete_tables++;
  }

  std::vector<xlat_plan> plans;
  std::vector<std::string> errors;

  bool has_member(uint32_t a) const { return !(a & 1) && a < size_ && at_[a / 2] >= 0; }

 private:
  // Where a visit comes from (see reach).
  struct source {
    uint32_t from;
    uint8_t origin;
    reach why;
    uint32_t via = 0;
  };
  struct item {
    uint32_t addr;
    source src;
  };

  const uint8_t* image_;
  uint32_t size_, end_;
  const xlat_hints& hints_;
  bool strict_;
  bool tracking_;
  std::vector<int32_t> at_;
  std::vector<uint8_t> entry_;  // by origin: a routine begins here (a vector, call, table entry)
  std::vector<uint8_t> refused_;
  std::vector<uint8_t> reached_;
  std::vector<uint8_t> covered_;
  std::vector<int32_t> ends_at_;
  std::vector<uint8_t> noted_;     // decodings whose targets and fall-through are counted below
  std::vector<uint8_t> targeted_;  // the constant target of some decoded instruction
  std::vector<uint8_t> run_into_;  // decoded instructions that fall through to here (up to 2)
  std::vector<uint8_t> table_done_;
  std::vector<uint8_t> resolved_;  // JSR or JMP (An) whose target the tracking gave
  std::unordered_map<uint32_t, routine_effect> effects_;  // by routine: what a call does
  std::vector<uint32_t> summarised_;     // the routines in effects_, in the order found
  std::unordered_set<uint32_t> busy_;    // routines whose effects are being found
  std::unordered_set<uint32_t> leaned_;  // busy routines whose recursion was presumed
  std::unordered_set<uint32_t> unkept_;  // routines presumed wrongly to give the stack back
  std::unordered_map<uint32_t, xlat_plan> aside_;    // decodings for summaries only
  int interrupt_writes_ = -1;                        // interrupt_writes() once found
  std::unordered_map<uint32_t, jump_table> tables_;  // by indexed jump
  std::vector<item> queue_;

  uint32_t read16(uint32_t a) const {
    return a + 1 < size_ ? static_cast<uint32_t>((image_[a] << 8) | image_[a + 1]) : 0xFFFF;
  }
  uint32_t read32(uint32_t a) const { return (read16(a) << 16) | read16(a + 2); }

  bool is_miss(uint32_t a) const {
    return std::find(hints_.misses.begin(), hints_.misses.end(), a) != hints_.misses.end();
  }
  bool in_region(uint32_t a) const { return !(a & 1) && a >= FIRST_CODE && a < end_; }

  void push(uint32_t a, const source& src) { queue_.push_back({a, src}); }
  // A routine's entry: the tracking knows nothing of the registers there.
  void enter(uint32_t a, const source& src) {
    if (!(a & 1) && a / 2 < entry_.size()) entry_[a / 2] |= src.origin;
    push(a, src);
  }

  // The instruction at a as a report names it: "BEQ.S $404 at 000400".
  std::string named(uint32_t a) const {
    char buf[96];
    if (has_member(a))
      snprintf(buf, sizeof buf, "%s at %06X", plans[static_cast<size_t>(at_[a / 2])].text, a);
    else
      snprintf(buf, sizeof buf, "the instruction at %06X", a);
    return buf;
  }

  void fail(const char* what, uint32_t a, const source& src) {
    std::string how;
    char buf[64];
    switch (src.why) {
      case reach::vector:
        snprintf(buf, sizeof buf, "the address in vector %u (at %06X)", src.from / 4, src.from);
        how = buf;
        break;
      case reach::hint: how = "a start that the hints file names"; break;
      case reach::next: how = "where " + named(src.from) + " goes on"; break;
      case reach::target: how = "the target of " + named(src.from); break;
      case reach::ret: how = "the return address of " + named(src.from); break;
      case reach::table:
        snprintf(buf, sizeof buf, "entry %u of the jump table of ", src.via);
        how = buf + named(src.from);
        break;
      case reach::tracked:
        how = "the constant that " + named(src.via) + " loaded, taken by " + named(src.from);
        break;
      case reach::sweep: how = "a start of the sweep"; break;
    }
    char line[320];
    snprintf(line, sizeof line, "the flow reaches %06X, %s: it is %s", a, what, how.c_str());
    errors.push_back(line);
  }

  // Counts what a decoding leads into, once per start: its constant target, and the next
  // address when it falls through.
  void note(const xlat_plan& p) {
    if (p.pc / 2 >= noted_.size() || noted_[p.pc / 2]) return;
    noted_[p.pc / 2] = 1;
    if (xlat_has_target(p) && !(p.target & 1) && p.target / 2 < targeted_.size())
      targeted_[p.target / 2] = 1;
    const uint32_t e = p.pc + p.length;
    if (xlat_falls_through(p) && e / 2 < run_into_.size() && run_into_[e / 2] < 2)
      run_into_[e / 2]++;
  }

  // Whether code may come to a otherwise than from the instruction that runs straight into it:
  // an entry, a branch's target, or a second decoding that falls through to it.
  bool entered(uint32_t a) const {
    return entry_[a / 2] || targeted_[a / 2] || run_into_[a / 2] > 1;
  }

  // The member index at a, decoding it when first asked; -1 when the words do not decode.
  int32_t decode_at(uint32_t a) {
    if (!in_region(a) || is_miss(a)) return -1;
    if (at_[a / 2] >= 0) return at_[a / 2];
    if (refused_[a / 2]) return -1;
    xlat_plan p;
    xlat_code code{image_, 0, size_};
    if (!xlat_decode(code, a, &p)) {
      refused_[a / 2] = 1;
      return -1;
    }
    int32_t idx = static_cast<int32_t>(plans.size());
    plans.push_back(p);
    table_done_.push_back(0);
    resolved_.push_back(0);
    at_[a / 2] = idx;
    note(p);
    for (uint32_t w = a; w < a + p.length && w / 2 < covered_.size(); w += 2) covered_[w / 2] = 1;
    uint32_t e = a + p.length;
    if (e / 2 < ends_at_.size() && ends_at_[e / 2] < 0) ends_at_[e / 2] = idx;
    return idx;
  }

  void drain() {
    while (!queue_.empty()) {
      item it = queue_.back();
      queue_.pop_back();
      visit(it);
    }
  }

  void visit(const item& it) {
    uint32_t a = it.addr;
    bool flow = it.src.origin == VISIT_FLOW;
    if (!in_region(a) || is_miss(a) || (a / 2 < refused_.size() && refused_[a / 2])) {
      if (flow && strict_ && !is_miss(a)) {
        fail((a & 1)         ? "an odd address"
             : !in_region(a) ? "an address outside the program"
                             : "a word that does not decode",
             a, it.src);
      }
      return;
    }
    uint8_t seen = reached_[a / 2];
    if (flow ? (seen & VISIT_FLOW) : (seen != 0)) return;
    reached_[a / 2] = static_cast<uint8_t>(seen | it.src.origin);
    int32_t idx = decode_at(a);
    if (idx < 0) {
      if (flow && strict_) fail("a word that does not decode", a, it.src);
      return;
    }
    const xlat_plan p = plans[static_cast<size_t>(idx)];
    const bool call = p.shape() == xlat_shape::call || p.shape() == xlat_shape::jsr_ea;
    if (xlat_falls_through(p))
      push(p.pc + p.length, {a, it.src.origin, call ? reach::ret : reach::next});
    if (p.shape() == xlat_shape::call)
      enter(p.target, {a, it.src.origin, reach::target});
    else if (xlat_has_target(p))
      push(p.target, {a, it.src.origin, reach::target});
  }

  // Up to TABLE_LOOK_BACK instructions that run straight into the one at a, nearest first.
  std::vector<const xlat_plan*> predecessors(uint32_t a) const {
    std::vector<const xlat_plan*> out;
    uint32_t cur = a;
    while (out.size() < TABLE_LOOK_BACK && cur / 2 < ends_at_.size()) {
      int32_t j = ends_at_[cur / 2];
      if (j < 0) break;
      const xlat_plan* q = &plans[static_cast<size_t>(j)];
      if (!xlat_falls_through(*q) || q->shape() == xlat_shape::call ||
          q->shape() == xlat_shape::jsr_ea)
        break;
      out.push_back(q);
      cur = q->pc;
    }
    return out;
  }

  // Whether a is known to hold code the flow executes (where a table must end).
  bool flow_code(uint32_t a) const {
    return a / 2 < reached_.size() && (reached_[a / 2] & VISIT_FLOW);
  }

  void tables(xlat_stats* stats) {
    for (size_t i = 0; i < plans.size(); i++) {
      if (table_done_[i]) continue;
      const xlat_plan p = plans[i];
      if (p.shape() != xlat_shape::jmp_ea && p.shape() != xlat_shape::jsr_ea) continue;
      if (!reached_[p.pc / 2]) continue;
      table_done_[i] = 1;
      uint8_t origin = (reached_[p.pc / 2] & VISIT_FLOW) ? VISIT_FLOW : VISIT_SWEPT;
      jump_table t;
      bool found = operand_mode(p.target_ea) == M68K_MODE_PCINDEX ? pc_indexed_table(p, &t)
                                                                  : long_table(p, &t);
      if (!found) continue;
      stats->jump_tables++;
      stats->table_entries += static_cast<uint32_t>(t.entries.size());
      for (size_t k = 0; k < t.entries.size(); k++)
        enter(t.entries[k], {p.pc, origin, reach::table, static_cast<uint32_t>(k)});
      tables_[p.pc] = std::move(t);
    }
  }

  // The instruction at a for a routine's summary: the member when there is one, else the
  // decoding kept aside (the flow may not have reached a called routine yet); null when the words
  // there do not decode.
  const xlat_plan* code_at(uint32_t a) {
    if (has_member(a)) return &plans[static_cast<size_t>(at_[a / 2])];
    if (!in_region(a) || is_miss(a) || refused_[a / 2]) return nullptr;
    auto found = aside_.find(a);
    if (found == aside_.end()) {
      xlat_plan p;
      xlat_code code{image_, 0, size_};
      if (!xlat_decode(code, a, &p)) return nullptr;
      note(p);
      found = aside_.emplace(a, p).first;
    }
    return &found->second;
  }

  // What MOVEM does with the stack: from -(A7) or (A7)+ it moves A7 over its registers, and
  // MOVEM.L saves or restores them (in the order of the registers).
  static stack_use movem_stack_use(const xlat_plan& q) {
    stack_use u;
    const uint32_t mask = q.args[0].value;
    const m68k_operand& ea = q.args[1].operand;
    const int mode = operand_mode(ea);
    const unsigned size = q.args[2].value;
    if (mask & reg_bit(SP)) {
      u.lost = true;  // A7 itself among the registers
    } else if ((mode == M68K_MODE_PREDEC || mode == M68K_MODE_POSTINC) &&
               XLAT_AREG + operand_reg(ea) == SP) {
      const bool store = q.op() == xlat_op::movem_store;
      const int32_t bytes = static_cast<int32_t>(__builtin_popcount(mask) * size);
      u.step = store ? -bytes : bytes;
      if (store) u.lo = -bytes;  // to [lo, 0)
      int32_t at = u.lo;
      for (unsigned r = 0; r < SP && size == 4; r++) {
        if (!(mask & reg_bit(r))) continue;
        (store ? u.saves : u.restores) |= reg_bit(r);
        u.slot[r] = at;
        at += 4;
      }
    }
    return u;
  }

  // What q does with the stack (calls and returns aside): MOVEM.L, MOVE.L and MOVEA.L of whole
  // registers to and from slots addressed through A7, reads and writes through A7, and A7 moved
  // by -(A7), (A7)+, ADDQ, SUBQ, ADDA and SUBA of an immediate and LEA (d16,A7),A7. Any other
  // change of A7, and any use of its value but as the base of those accesses, loses the stack:
  // A7 read as a register (MOVEA, a store of it, EXG), as an index, or copied into another
  // register by LEA, whose copy may write the slots unseen.
  static stack_use stack_use_of(const xlat_plan& q) {
    const xlat_op op = q.op();
    if (op == xlat_op::movem_store || op == xlat_op::movem_load) return movem_stack_use(q);
    const unsigned a7 = SP - XLAT_AREG;  // A7 as an operand's register
    stack_use u;
    if (op == xlat_op::movep) {  // alternate bytes from (d16,An)
      if (q.args[0].value == a7 && q.args[4].value) {
        u.lo = static_cast<int32_t>(q.args[1].value);
        u.hi = u.lo + 2 * static_cast<int32_t>(q.args[3].value) - 1;
      }
      return u;
    }
    if ((op == xlat_op::adda || op == xlat_op::suba || op == xlat_op::lea ||
         op == xlat_op::movea) &&
        q.args[1].value == a7) {  // A7 as a whole
      const m68k_operand& src = q.args[0].operand;
      const int mode = operand_mode(src);
      if (op != xlat_op::lea && op != xlat_op::movea && mode == M68K_MODE_IMM) {
        int32_t v = q.args[2].value == 2 ? sext16(src.ext) : static_cast<int32_t>(src.ext);
        u.step = op == xlat_op::adda ? v : -v;
      } else if (op == xlat_op::lea && operand_reg(src) == a7 &&
                 (mode == M68K_MODE_IND || mode == M68K_MODE_DISP)) {
        u.step = static_cast<int32_t>(m68k_op_disp(src));
      } else {
        u.lost = true;
      }
      return u;
    }
    const int dest = xlat_written_operand(q);
    const unsigned size = std::max<unsigned>(q.size, 1);            // memory holds a byte at least
    const int32_t push = static_cast<int32_t>(std::max(size, 2u));  // A7 steps by words
    bool moved = false;                                             // the step is q's own
    int through_sp = 0;
    for (int i = 0; i < q.argc; i++) {
      const xlat_arg& arg = q.args[i];
      if (arg.kind != xlat_arg_kind::operand) continue;
      const m68k_operand& o = arg.operand;
      const int mode = operand_mode(o);
      if ((mode == M68K_MODE_INDEX || mode == M68K_MODE_PCINDEX) && operand_index(o) == SP)
        u.lost = true;
      if (mode == M68K_MODE_DREG || mode >= M68K_MODE_ABS || operand_reg(o) != a7) continue;
      through_sp++;
      int32_t at = 0;
      switch (mode) {
        case M68K_MODE_AREG:
          if (i == dest && (op == xlat_op::addq || op == xlat_op::subq)) {
            int32_t v = static_cast<int32_t>(q.args[0].value);
            u.step = op == xlat_op::addq ? v : -v;
            moved = true;
          } else {
            u.lost = true;  // A7's value read
          }
          continue;
        case M68K_MODE_IND:
        case M68K_MODE_DISP:
          if (op == xlat_op::lea) {  // the address itself, into another register
            u.lost = true;
            continue;
          }
          at = static_cast<int32_t>(m68k_op_disp(o));
          break;
        case M68K_MODE_POSTINC:
          u.step = push;
          moved = true;
          break;
        case M68K_MODE_PREDEC:
          at = u.step = -push;
          moved = true;
          break;
        default: u.lost = true; continue;  // (d8,A7,Xn)
      }
      if (i == dest) {
        u.lo = at;
        u.hi = at + static_cast<int32_t>(size);
      }
      if (size != 4) continue;
      const int saved = xlat_reg_number(q.args[0].operand);  // MOVE.L Rn,<slot>
      const int restored = op == xlat_op::movea            ? int(XLAT_AREG + q.args[1].value)
                           : op == xlat_op::move && i == 0 ? xlat_reg_number(q.args[1].operand)
                                                           : -1;  // <slot>,Rn
      if (op == xlat_op::move && i == 1 && saved >= 0 && unsigned(saved) != SP) {
        u.saves = reg_bit(static_cast<unsigned>(saved));
        u.slot[saved] = at;
      } else if (restored >= 0 && i == 0) {
        u.restores = reg_bit(static_cast<unsigned>(restored));
        u.slot[restored] = at;
      }
    }
    if ((through_sp > 1 && moved) || ((xlat_reg_writes(q) & reg_bit(SP)) && !moved)) u.lost = true;
    return u;
  }

  // What a call of the routine at a does for its caller; unknown when that is not known (a jump
  // through a register, a call whose target is not known, a word that does not decode, calls
  // nested too deep). A recursion counts as writing every register; it is presumed to give the
  // stack back, and when the routine then does not, what was found with the presumption is
  // found again without it.
  routine_effect effect_of(uint32_t a) {
    auto known = effects_.find(a);
    if (known != effects_.end()) return known->second;
    if (busy_.count(a)) {
      leaned_.insert(a);
      return {ALL_REGS, !unkept_.count(a)};
    }
    if (busy_.size() >= CALL_DEPTH) return {};
    busy_.insert(a);
    const size_t mark = summarised_.size();
    routine_effect e = summarise(a, false);
    if (leaned_.erase(a) && !e.keeps_stack) {
      for (size_t i = mark; i < summarised_.size(); i++) effects_.erase(summarised_[i]);
      summarised_.resize(mark);
      unkept_.insert(a);
      e = summarise(a, false);
      leaned_.erase(a);
    }
    busy_.erase(a);
    effects_.emplace(a, e);
    summarised_.push_back(a);
    return e;
  }

  // Follows the routine at a (an interrupt handler: handler) from its entry to its returns,
  // each instruction with what the paths to it did to A7 and to the other registers (see
  // step_frame). A register counts as left alone when on every path to every return it is
  // untouched, or taken back from the slot it was saved in. A return is one to the caller (the
  // interrupted code) only when it is the routine's kind of return, A7 is back at its entry value
  // and nothing was written over what it takes. A path that goes on once A7 has risen above its
  // entry value (or moved in a way not followed) has dropped what the return takes: it leaves
  // the routine some way the summary does not know, and the routine is unknown, as it is at any
  // other return. A path ends where no instruction can be (a word that does not decode, an
  // address outside the program or a hinted miss): the translated program stops there.
  routine_effect summarise(uint32_t a, bool handler) {
    std::unordered_map<uint32_t, frame_state> at;
    at[a] = entry_frame(handler ? EXCEPTION_FRAME : RETURN_ADDRESS);
    std::vector<uint32_t> todo{a};
    routine_effect out{reg_bit(SP), true};
    while (!todo.empty()) {
      uint32_t pc = todo.back();
      todo.pop_back();
      const xlat_plan* q = code_at(pc);
      if (!q) continue;  // the program stops there
      frame_state s = at[pc];
      if (!s.offset_known || s.offset > 0) return {};  // what the return takes is dropped
      std::vector<uint32_t> next;
      switch (q->shape()) {
        case xlat_shape::rts:
        case xlat_shape::rte: {
          if ((q->shape() == xlat_shape::rte) != handler || s.offset != 0 || s.frame_written)
            return {};
          if (s.above) out.keeps_stack = false;
          for (unsigned r = 0; r < SP; r++)
            if (s.kind[r] == REG_SAVED || s.kind[r] == REG_WRITTEN) out.writes |= reg_bit(r);
          continue;
        }
        case xlat_shape::jmp_ea:
          next = indirect_targets(*q, s.regs);
          if (next.empty()) return {};
          break;
        case xlat_shape::call:
        case xlat_shape::jsr_ea: {
          routine_effect callee = callee_effect(*q, s.regs);
          stack_use u;
          u.lost = !callee.keeps_stack;
          step_frame(&s, u, callee.writes);
          break;
        }
        default: step_frame(&s, stack_use_of(*q), xlat_reg_writes(*q)); break;
      }
      s.regs = transfer(*q, at[pc].regs);
      if (xlat_falls_through(*q)) next.push_back(q->pc + q->length);
      if (xlat_has_target(*q) && q->shape() != xlat_shape::call) next.push_back(q->target);
      for (uint32_t t : next)
        if (join_frame(&at[t], s)) todo.push_back(t);
    }
    // A table was taken as complete before the walk had decoded all of the routine: code found
    // later may enter the stretch between the bound and the jump (see table_complete).
    for (const auto& [pc, s] : at) {
      const xlat_plan* q = code_at(pc);
      if (q && (q->shape() == xlat_shape::jmp_ea || q->shape() == xlat_shape::jsr_ea) &&
          indirect_targets(*q, s.regs).empty())
        return {};
    }
    return out;
  }

  // Where JSR or JMP through An or (d8,PC,Xn) goes: the constant in An, or the entries of its
  // table when they are shown to be all it can take (table_complete); none when neither is
  // known.
  std::vector<uint32_t> indirect_targets(const xlat_plan& q, const areg_state& regs) {
    const unsigned an = operand_reg(q.target_ea) & 7;
    if (operand_mode(q.target_ea) == M68K_MODE_IND && regs.kind[an] == AREG_KNOWN)
      return {regs.value[an]};
    auto table = tables_.find(q.pc);
    if (table == tables_.end() || !table_complete(q.pc, table->second)) return {};
    return table->second.entries;
  }

  // What the call q does, with the constants regs before it: its callee's effect, or the
  // effects of every callee it may have together; unknown when they are not known.
  routine_effect callee_effect(const xlat_plan& q, const areg_state& regs) {
    if (q.shape() == xlat_shape::call) return effect_of(q.target);
    std::vector<uint32_t> targets = indirect_targets(q, regs);
    if (targets.empty()) return {};
    routine_effect out{0, true};
    for (uint32_t t : targets) {
      routine_effect e = effect_of(t);
      out.writes |= e.writes;
      out.keeps_stack = out.keeps_stack && e.keeps_stack;
    }
    return out;
  }

  // The registers that some interrupt handler may not give back to the code it interrupts
  // (every one when a handler is unknown or writes into that code's stack). An interrupt may
  // come after any instruction.
  // The handlers are summarised with the registers found so far presumed, from none, until
  // no handler adds one.
  uint16_t interrupt_writes() {
    if (interrupt_writes_ >= 0) return static_cast<uint16_t>(interrupt_writes_);
    uint16_t presumed = 0;
    for (;;) {
      interrupt_writes_ = presumed;
      forget_effects();
      uint16_t found = presumed;
      for (unsigned level : IRQ_LEVELS) {
        uint32_t a = read32(4 * (AUTOVECTOR + level));
        if (!in_region(a)) continue;  // no handler: the program stops there anyway
        routine_effect e = summarise(a, true);
        found |= e.keeps_stack ? e.writes & ~reg_bit(SP) : ALL_REGS;  // RTE takes A7 back
      }
      if (found == presumed) return found;
      presumed = found;
    }
  }

  // Drops the summaries found so far (they depend on the tables and the interrupt handlers).
  void forget_effects() {
    effects_.clear();
    summarised_.clear();
    unkept_.clear();
  }

  // The registers after q along its fall-through or its constant target (intraprocedural),
  // from those before it.
  areg_state transfer(const xlat_plan& q, const areg_state& in) {
    areg_state out = in;
    forget(&out, aregs(xlat_reg_writes(q)));
    const m68k_operand& src = q.args[0].operand;
    if (q.op() == xlat_op::lea && operand_mode(src) == M68K_MODE_ABS) {
      unsigned an = q.args[1].value & 7;  // absolute or PC-relative: resolved at decoding
      out.kind[an] = AREG_KNOWN;
      out.value[an] = src.ext;
      out.source[an] = q.pc;
    } else if (q.op() == xlat_op::movea && operand_mode(src) == M68K_MODE_IMM) {
      unsigned an = q.args[1].value & 7;
      out.kind[an] = AREG_KNOWN;
      out.value[an] = q.args[2].value == 2 ? static_cast<uint32_t>(sext16(src.ext)) : src.ext;
      out.source[an] = q.pc;
    } else if (q.shape() == xlat_shape::call || q.shape() == xlat_shape::jsr_ea) {
      forget(&out, aregs(callee_effect(q, in).writes));
    }
    forget(&out, aregs(interrupt_writes()));
    return out;
  }

  // Follows constant addresses in A0-A7 through the instructions that the given origins reach:
  // LEA of an absolute or PC-relative address and MOVEA of an immediate load a constant, every
  // other write forgets it, and where paths join a constant stays only when they all agree.
  // JSR (An) and JMP (An) with a constant An lead to it. The flow's own instructions are
  // tracked along the flow's paths alone, so that data decoded by the sweep cannot spoil them.
  void track(uint8_t origins, xlat_stats* stats) {
    interrupt_writes_ = -1;
    interrupt_writes();
    size_t n = plans.size();
    std::vector<areg_state> state(n);
    std::vector<uint8_t> queued(n, 0);
    std::vector<int32_t> work;
    auto in_set = [&](uint32_t a) { return has_member(a) && (reached_[a / 2] & origins); };
    areg_state unknown;
    forget(&unknown, ALL_AREGS);
    for (size_t i = 0; i < n; i++) {
      uint32_t pc = plans[i].pc;
      if (!in_set(pc) || !(entry_[pc / 2] & origins)) continue;
      state[i] = unknown;
      work.push_back(static_cast<int32_t>(i));
      queued[i] = 1;
    }
    while (!work.empty()) {
      size_t i = static_cast<size_t>(work.back());
      work.pop_back();
      queued[i] = 0;
      const xlat_plan& q = plans[i];
      areg_state out = transfer(q, state[i]);
      uint32_t next[2];
      int count = 0;
      if (xlat_falls_through(q)) next[count++] = q.pc + q.length;
      if (xlat_has_target(q) && q.shape() != xlat_shape::call) next[count++] = q.target;
      for (int k = 0; k < count; k++) {
        if (!in_set(next[k])) continue;
        size_t j = static_cast<size_t>(at_[next[k] / 2]);
        if (join_state(&state[j], out) && !queued[j]) {
          queued[j] = 1;
          work.push_back(static_cast<int32_t>(j));
        }
      }
    }
    for (size_t i = 0; i < n; i++) {
      const xlat_plan& q = plans[i];
      if (resolved_[i] || !in_set(q.pc) || operand_mode(q.target_ea) != M68K_MODE_IND ||
          (q.shape() != xlat_shape::jsr_ea && q.shape() != xlat_shape::jmp_ea))
        continue;
      unsigned an = operand_reg(q.target_ea) & 7;
      if (state[i].kind[an] != AREG_KNOWN) continue;
      // The flow's jumps are resolved by the flow's pass, the sweep's by the pass over both.
      bool flow = (reached_[q.pc / 2] & VISIT_FLOW) != 0;
      if (flow != (origins == VISIT_FLOW)) continue;
      resolved_[i] = 1;
      stats->tracked_targets++;
      enter(state[i].value[an],
            {q.pc, flow ? VISIT_FLOW : VISIT_SWEPT, reach::tracked, state[i].source[an]});
    }
  }

  // JMP or JSR (d8,PC,Xn): a table of word offsets that an indexed MOVE.W reads into Xn, when
  // that is what last wrote Xn but for ANDI.W with an even mask, EXT.L and a scaling by ADD Xn,Xn
  // or LSL or ASL #k after it (the offsets are taken through them), or else (or when that table
  // has no entries) a list of BRA instructions at the base.
  bool pc_indexed_table(const xlat_plan& p, jump_table* t) {
    const uint32_t base = p.target_ea.ext;
    const unsigned xn = operand_index(p.target_ea);
    std::vector<const xlat_plan*> adjusts;  // between the read and the jump, nearest first
    for (const xlat_plan* q : predecessors(p.pc)) {
      if (!(xlat_reg_writes(*q) & reg_bit(xn))) continue;
      offset_value any{0, false};
      if (xn < XLAT_AREG && adjust_offset(*q, xn, &any)) {  // one of the adjustments
        adjusts.push_back(q);
        continue;
      }
      const m68k_operand& src = q->args[0].operand;
      if (q->op() != xlat_op::move || q->args[2].value != 2 ||
          operand_mode(src) != M68K_MODE_PCINDEX || !is_dreg(q->args[1].operand, xn))
        break;  // Xn written otherwise
      uint32_t table = src.ext, limit = end_;
      for (uint32_t k = 0; k < TABLE_LIMIT; k++) {
        uint32_t e = table + 2 * k;
        if (e >= limit || flow_code(e)) break;
        offset_value v{read16(e), false};
        for (size_t j = adjusts.size(); j-- > 0;) adjust_offset(*adjusts[j], xn, &v);
        if (index_long(p.target_ea) && !v.whole) break;
        uint32_t target = base + (v.whole ? v.value : static_cast<uint32_t>(sext16(v.value)));
        if (!in_region(target)) break;
        if (target > table) limit = std::min(limit, target);
        t->entries.push_back(target);
        t->indexes.push_back(2 * k);
      }
      if (t->entries.empty()) break;
      t->selector = t->first = q->pc;
      t->carries = reg_bit(xn);
      return true;
    }
    for (uint32_t a = base; t->entries.size() < TABLE_LIMIT && (read16(a) >> 8) == 0x60;) {
      t->entries.push_back(a);
      t->indexes.push_back(a - base);
      a += (read16(a) & 0xFF) == 0 ? 4 : 2;
    }
    t->selector = t->first = p.pc;
    return !t->entries.empty();
  }

  // JMP or JSR (An) after MOVEA.L from a table of long addresses, (d8,PC,Xn) or (d8,Am,Xn) with
  // Am loaded by LEA: each the last instruction before that writes the register (An loaded by
  // LEA itself is the tracking's).
  bool long_table(const xlat_plan& p, jump_table* t) {
    const unsigned an = XLAT_AREG + operand_reg(p.target_ea);
    std::vector<const xlat_plan*> before = predecessors(p.pc);
    // The last writer of r among the instructions from before[from] on, or null.
    auto writer = [&](size_t from, unsigned r) -> const xlat_plan* {
      for (size_t i = from; i < before.size(); i++)
        if (xlat_reg_writes(*before[i]) & reg_bit(r)) return before[i];
      return nullptr;
    };
    const xlat_plan* q = writer(0, an);
    if (!q || q->op() != xlat_op::movea || q->args[2].value != 4) return false;
    const m68k_operand& src = q->args[0].operand;
    uint32_t table;
    t->selector = t->first = q->pc;
    t->carries = reg_bit(an);
    if (operand_mode(src) == M68K_MODE_PCINDEX) {
      table = src.ext;
    } else if (operand_mode(src) == M68K_MODE_INDEX) {
      const unsigned am = XLAT_AREG + operand_reg(src);
      size_t after =
          static_cast<size_t>(std::find(before.begin(), before.end(), q) - before.begin());
      const xlat_plan* lea = writer(after + 1, am);
      if (!lea || lea->op() != xlat_op::lea || operand_mode(lea->args[0].operand) != M68K_MODE_ABS)
        return false;
      table = lea->args[0].operand.ext + m68k_op_disp(src);
      t->first = lea->pc;
      t->carries |= reg_bit(am);
    } else {
      return false;
    }
    for (uint32_t k = 0; k < TABLE_LIMIT; k++) {
      uint32_t e = table + 4 * k;
      if (flow_code(e)) break;
      uint32_t target = read32(e);
      if (!in_region(target)) break;
      t->entries.push_back(target);
      t->indexes.push_back(4 * k);
    }
    return !t->entries.empty();
  }

  // Whether the entries of the table that the indexed jump at pc uses are all it can take. They
  // are when the index that selects the entry is bounded on the way there: set by MOVEQ #c, or
  // compared by CMPI #N and then past BHI (at most N) or BCC (below N) without the branch, or
  // masked by ANDI #m, and after that only scaled, by ADD Dn,Dn or LSL or ASL #k, so that every
  // value it can hold selects an entry; and when nothing comes into the code from there to the
  // jump but the instruction before, and the interrupt handlers give back the registers that
  // carry the selection.
  bool table_complete(uint32_t pc, const jump_table& t) {
    std::vector<const xlat_plan*> chain = predecessors(pc);  // the jump, then back from it
    chain.insert(chain.begin(), &plans[static_cast<size_t>(at_[pc / 2])]);
    auto position = [&](uint32_t a) {
      size_t i = 0;
      while (i < chain.size() && chain[i]->pc != a) i++;
      return i;
    };
    const size_t selector = position(t.selector), first = position(t.first);
    if (first == chain.size()) return false;
    const m68k_operand& ix = selector == 0 ? chain[0]->target_ea : chain[selector]->args[0].operand;
    const unsigned x = operand_index(ix);
    if (x >= XLAT_AREG) return false;
    // Back from the selector to the bound (its position in chain), with the scalings between.
    index_range r{};
    size_t bound = 0;
    std::vector<const xlat_plan*> scalings;
    for (size_t i = selector + 1; i < chain.size() && !bound; i++) {
      const xlat_plan& q = *chain[i];
      if (!(xlat_reg_writes(q) & reg_bit(x))) {
        const bool past = q.shape() == xlat_shape::bcc && (q.cond == 2 || q.cond == 4);  // HI, CC
        const xlat_plan* c = i + 1 < chain.size() ? chain[i + 1] : nullptr;
        if (past && c && c->op() == xlat_op::cmpi && is_dreg(c->args[1].operand, x)) {
          const uint32_t n = c->args[0].value & ((1ull << (8 * c->size)) - 1);
          if (q.cond == 4 && n == 0) return false;
          r = {0, q.cond == 2 ? n : n - 1u, 1, c->size};
          bound = i + 1;
        }
        continue;
      }
      if (scale_shift(q, x)) {
        scalings.push_back(&q);
      } else if (q.op() == xlat_op::moveq) {
        r = {q.args[0].value, q.args[0].value, 1, 4};
        bound = i;
      } else if (q.op() == xlat_op::andi && is_dreg(q.args[1].operand, x)) {
        const uint32_t m = q.args[0].value & static_cast<uint32_t>((1ull << (8 * q.size)) - 1);
        r = {0, m, m ? m & (~m + 1) : 1, q.size};
        bound = i;
      } else {
        return false;
      }
    }
    if (!bound) return false;
    for (size_t j = scalings.size(); j-- > 0;) {
      const xlat_plan& q = *scalings[j];
      const unsigned k = scale_shift(q, x);
      if (q.size < r.width) {  // only the low part: it must hold the whole value
        if (r.hi >> (8 * q.size)) return false;
        r.width = q.size;
      }
      if ((r.hi << k) >> (8 * r.width)) return false;
      r.lo <<= k;
      r.hi <<= k;
      r.step <<= k;
    }
    // The index as the selector takes it: a word sign-extended, or the whole register.
    const unsigned used = index_long(ix) ? 4 : 2;
    if (r.width < used || r.hi >= (1ull << (8 * used - 1))) return false;
    if ((r.hi - r.lo) / r.step >= 4 * TABLE_LIMIT) return false;
    for (uint64_t v = r.lo; v <= r.hi; v += r.step)
      if (!std::binary_search(t.indexes.begin(), t.indexes.end(), static_cast<uint32_t>(v)))
        return false;
    for (size_t i = 0; i < std::max(bound, first); i++)
      if (entered(chain[i]->pc)) return false;
    return !(interrupt_writes() & (reg_bit(x) | t.carries));
  }

  // Decodes every gap of the program region, resuming after each word that does not decode. A
  // start that the one before it runs into is no routine's entry.
  void sweep(xlat_stats* stats) {
    uint32_t run_into = 0;  // where the last start continues straight on, 0 when it does not
    for (uint32_t a = FIRST_CODE; a < end_; a += 2) {
      if (covered_[a / 2] || refused_[a / 2] || is_miss(a)) continue;
      int32_t idx = decode_at(a);
      if (idx < 0) continue;
      stats->swept_starts++;
      if (a == run_into)
        push(a, {a, VISIT_SWEPT, reach::sweep});
      else
        enter(a, {a, VISIT_SWEPT, reach::sweep});
      const xlat_plan& p = plans[static_cast<size_t>(idx)];
      run_into = xlat_falls_through(p) ? a + p.length : 0;
      a += p.length - 2;
    }
  }
};

// End of the program region: the end of the last word that is not padding (0x0000 or 0xFFFF).
uint32_t region_end(const uint8_t* image, uint32_t size) {
  uint32_t end = size & ~1u;
  while (end > FIRST_CODE) {
    uint32_t w = static_cast<uint32_t>((image[end - 2] << 8) | image[end - 1]);
    if (w != 0 && w != 0xFFFF) break;
    end -= 2;
  }
  return end;
}

}  // namespace

int xlat_parse_hints(const char* text, xlat_hints* hints, char* msg, size_t msg_size) {
  static constexpr tool_hint_form forms[] = {
      {"entry", 1, "entry ADDRESS (even, 0x400 or above)"},
      {"miss", 1, "miss ADDRESS"},
  };
  static_assert(tool_hint_forms_fit(forms));
  constexpr int form_count = static_cast<int>(sizeof forms / sizeof forms[0]);
  std::vector<tool_hint> lines;
  if (!tool_parse_hints(text, forms, form_count, 0xFFFFFF, &lines, msg, msg_size)) return 0;
  for (const tool_hint& h : lines) {
    const uint32_t a = h.value[0];
    if (h.form == 1) {
      hints->misses.push_back(a);
    } else if (a & 1 || a < FIRST_CODE) {
      return tool_hint_refuse(h.line, forms, form_count, msg, msg_size);
    } else {
      hints->starts.push_back(a);
    }
  }
  return 1;
}

int xlat_analyse(const uint8_t* image, uint32_t size, const xlat_hints& hints, bool strict,
                 bool tracking, xlat_program* out, char* msg, size_t msg_size) {
  *out = xlat_program{};
  if (size < FIRST_CODE + 2) {
    format(msg, msg_size, "the program image (%u bytes) ends before address %06X", size,
           FIRST_CODE);
    return 0;
  }
  uint32_t end = region_end(image, size);
  analyser a(image, size, end, hints, strict, tracking);
  xlat_stats& st = out->stats;
  a.run(&st);
  if (!a.errors.empty()) {
    format(msg, msg_size, "%s%s", a.errors[0].c_str(),
           a.errors.size() > 1 ? " (and further addresses)" : "");
    return 0;
  }
  out->region_end = end;
  out->members = a.plans;
  std::sort(out->members.begin(), out->members.end(),
            [](const xlat_plan& x, const xlat_plan& y) { return x.pc < y.pc; });

  if (out->members.size() >= M68K_DISPATCH_LIMIT) {
    format(msg, msg_size, "%zu members: the dispatch table holds fewer than %u",
           out->members.size(), unsigned(M68K_DISPATCH_LIMIT));
    return 0;
  }
  uint32_t max_end = 0;
  uint32_t last_block = 0xFFFFFFFF;
  for (const xlat_plan& p : out->members) {
    if (p.pc < FIRST_CODE) {
      format(msg, msg_size, "a member at %06X lies in the vector table", p.pc);
      return 0;
    }
    st.members++;
    if (p.pc < max_end) st.overlapping++;
    max_end = std::max(max_end, p.pc + p.length);
    if (p.pc >> 13 != last_block) {
      st.units++;
      last_block = p.pc >> 13;
    }
    st.by_stat[static_cast<int>(p.row().stat)]++;
    if ((p.shape() == xlat_shape::operation || p.shape() == xlat_shape::nop) &&
        !a.has_member(p.pc + p.length))
      st.fall_through_missing++;
    if (xlat_has_target(p)) {
      if (p.target & 1) st.odd_targets++;
      if (!a.has_member(p.target)) {
        if (p.shape() == xlat_shape::bcc || p.shape() == xlat_shape::dbcc)
          st.branch_target_missing++;
        else
          st.jump_target_missing++;
      }
    }
  }
  return 1;
}

std::string xlat_format_stats(const xlat_program& prog) {
  const xlat_stats& s = prog.stats;
  std::string out;
  char buf[160];
  auto line = [&](const char* fmt, auto... v) {
    snprintf(buf, sizeof buf, fmt, v...);
    out += buf;
    out += '\n';
  };
  uint32_t first = prog.members.empty() ? 0 : prog.members.front().pc;
  uint32_t last = prog.members.empty() ? 0 : prog.members.back().pc;
  // The units as runs of consecutive blocks: "00-36, 39, 3E".
  std::string blocks;
  for (size_t i = 0; i < prog.members.size();) {
    uint32_t b = prog.members[i].pc >> 13, e = b;
    while (i < prog.members.size() && prog.members[i].pc >> 13 <= e + 1)
      e = prog.members[i++].pc >> 13;
    snprintf(buf, sizeof buf, b == e ? "%s%02X" : "%s%02X-%02X", blocks.empty() ? "" : ", ", b, e);
    blocks += buf;
  }
  line("members: %u, from %06X to %06X, in %u units (blocks %s)", s.members, first, last, s.units,
       blocks.c_str());
  uint32_t operation = 0;
  for (int i = 0; i < XLAT_OPERATION_STAT_COUNT; i++) operation += s.by_stat[i];
  auto n = [&s](xlat_stat k) { return s.count(k); };
  using k = xlat_stat;
  line("  operation: %u", operation);
  line("  Bcc: %u (%u short, %u word)", n(k::bcc_short) + n(k::bcc_word), n(k::bcc_short),
       n(k::bcc_word));
  line("  RTS: %u", n(k::rts));
  line("  BSR and JSR to a constant target: %u (%u BSR.S, %u of 4 bytes, %u JSR abs.L)",
       n(k::bsr_short) + n(k::call_4) + n(k::jsr_abs_l), n(k::bsr_short), n(k::call_4),
       n(k::jsr_abs_l));
  line("  BRA, JMP to a constant target, NOP: %u (%u at 10 cycles, %u JMP abs.L, %u NOP)",
       n(k::jump_10) + n(k::jmp_abs_l) + n(k::nop), n(k::jump_10), n(k::jmp_abs_l), n(k::nop));
  line("  JSR through (An) or (d8,PC,Xn): %u (%u and %u)", n(k::jsr_an) + n(k::jsr_pc_index),
       n(k::jsr_an), n(k::jsr_pc_index));
  line("  JMP through (An) or (d8,PC,Xn): %u (%u and %u)", n(k::jmp_an) + n(k::jmp_pc_index),
       n(k::jmp_an), n(k::jmp_pc_index));
  line("  DBcc: %u", n(k::dbcc));
  line("  RTE: %u", n(k::rte));
  out += "operations:";
  for (int i = 0; i < XLAT_OPERATION_STAT_COUNT; i++) {
    if (!s.by_stat[i]) continue;
    snprintf(buf, sizeof buf, " %s %u;", xlat_stat_name(static_cast<xlat_stat>(i)), s.by_stat[i]);
    out += buf;
  }
  out += '\n';
  line("overlapping starts: %u", s.overlapping);
  line("straight-line members falling through to no member: %u", s.fall_through_missing);
  line("jumps and calls with a target without a member: %u", s.jump_target_missing);
  line("conditional branches with a target without a member: %u", s.branch_target_missing);
  line("odd targets: %u", s.odd_targets);
  line(
      "jump tables: %u with %u entries (%u shown complete); targets from tracked constants: %u; "
      "starts found by the sweep: %u",
      s.jump_tables, s.table_entries, s.complete_tables, s.tracked_targets, s.swept_starts);
  return out;
}
