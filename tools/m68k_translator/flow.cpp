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

constexpr uint32_t FIRST_CODE = 0x400;     // the vector table below has no members
constexpr uint32_t TABLE_LIMIT = 256;      // most entries taken from one jump table
constexpr uint32_t TABLE_LOOK_BACK = 8;    // instructions searched before an indexed jump
constexpr unsigned AREG_COUNT = 8;         // A0-A7
constexpr unsigned SP = 7;                 // A7, the stack pointer
constexpr uint8_t ALL_AREGS = 0xFF;        // a mask of every address register
constexpr size_t CALL_DEPTH = 256;         // nested calls a routine's summary looks into
constexpr int32_t RETURN_ADDRESS = 4;      // the bytes a call pushes and RTS takes back
constexpr int32_t EXCEPTION_FRAME = 6;     // the status and return address RTE takes back
constexpr uint32_t AUTOVECTOR = 24;        // the vector of interrupt level n is AUTOVECTOR + n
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

// The descriptor's fields, as the runtime reads them.
int operand_mode(const m68k_operand& o) { return m68k_op_mode(o); }
unsigned operand_reg(const m68k_operand& o) { return static_cast<unsigned>(m68k_op_reg(o)); }
unsigned operand_index(const m68k_operand& o) { return static_cast<unsigned>(m68k_op_xreg(o)); }

// Where a visit came from: the flow from the vectors (and the tables it uses), or the sweep.
enum : uint8_t { VISIT_FLOW = 1, VISIT_SWEPT = 2 };

// What the tracking knows of one address register at an instruction: no path has reached it
// yet, every path leaves the same constant in it, or the paths disagree or leave something else.
enum : uint8_t { AREG_UNREACHED = 0, AREG_KNOWN = 1, AREG_UNKNOWN = 2 };

// The address registers at one instruction.
struct areg_state {
  uint32_t value[AREG_COUNT] = {};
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

// What a call does for its caller: the address registers the callee may leave changed (A7
// always counts), and whether it gives the stack back as it found it: A7 back at its value
// before the call and nothing written at or above it. Unknown: every register, the stack lost.
struct routine_effect {
  uint8_t writes = ALL_AREGS;
  bool keeps_stack = false;
};

// What one instruction does with the stack, against A7 before it.
struct stack_use {
  bool lost = false;  // it moves A7, or lets A7's value out, in a way not followed here
  int32_t step = 0;   // what it adds to A7
  int32_t lo = 0;     // the bytes it writes, [lo, hi); none when equal
  int32_t hi = 0;
  uint8_t saves = 0;              // A0-A6 it stores whole (a long) in a slot...
  uint8_t restores = 0;           // ...or loads whole from one
  int32_t slot[AREG_COUNT] = {};  // where
};

// What a routine's summary knows of A0-A6 at one of its instructions, against the routine's
// entry: untouched; its entry value saved in a stack slot (whatever the register holds now);
// taken back from that slot (its entry value again, if A7 is back at the return); anything else.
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
  uint8_t kind[AREG_COUNT] = {};   // A0-A6; A7 is the offset
  int32_t slot[AREG_COUNT] = {};   // REG_SAVED: the offset of the slot holding the entry value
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

// The frame after an instruction that uses the stack as u and writes the address registers in
// writes (a call: the callee's effect). A save keeps a register's entry value in its slot; a
// restore gives it back only from that slot; a slot is lost when something is written over it
// or A7 rises above it.
void step_frame(frame_state* s, const stack_use& u, uint8_t writes) {
  uint8_t taken_back = 0;
  if (u.lost) {
    lose_stack(s);
  } else if (s->offset_known) {
    const int32_t base = s->offset;
    const bool writing = u.hi > u.lo;
    if (writing && base + u.hi > 0) s->above = true;
    if (writing && base + u.hi > 0 && base + u.lo < s->frame) s->frame_written = true;
    for (unsigned r = 0; r < SP; r++) {
      const uint8_t bit = static_cast<uint8_t>(1u << r);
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
    if ((writes & ~taken_back & (1u << r)) && (k == REG_UNTOUCHED || k == REG_RESTORED))
      k = REG_WRITTEN;
  }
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
        ends_at_(size / 2 + 8, -1) {}

  void run(xlat_stats* stats) {
    // The reset vector and every exception vector that points at code.
    for (uint32_t v = 1; v < 256; v++) {
      uint32_t a = read32(v * 4);
      if (v == 1 || (a != 0 && !(a & 1) && a >= FIRST_CODE && a < end_))
        enter(a, v * 4, VISIT_FLOW);
    }
    for (uint32_t a : hints_.starts) enter(a, a, VISIT_FLOW);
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
  }

  std::vector<xlat_plan> plans;
  std::vector<std::string> errors;

  bool has_member(uint32_t a) const { return !(a & 1) && a < size_ && at_[a / 2] >= 0; }

 private:
  struct item {
    uint32_t addr;
    uint32_t from;
    uint8_t origin;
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
  std::vector<uint8_t> table_done_;
  std::vector<uint8_t> resolved_;  // JSR or JMP (An) whose target the tracking gave
  std::unordered_map<uint32_t, routine_effect> effects_;  // by routine: what a call does
  std::vector<uint32_t> summarised_;     // the routines in effects_, in the order found
  std::unordered_set<uint32_t> busy_;    // routines whose effects are being found
  std::unordered_set<uint32_t> leaned_;  // busy routines whose recursion was presumed
  std::unordered_set<uint32_t> unkept_;  // routines presumed wrongly to give the stack back
  std::unordered_map<uint32_t, xlat_plan> aside_;  // decodings for summaries only
  int interrupt_writes_ = -1;                      // interrupt_writes() once found
  std::unordered_map<uint32_t, std::vector<uint32_t>> table_entries_;  // by indexed jump
  std::vector<item> queue_;

  uint32_t read16(uint32_t a) const {
    return a + 1 < size_ ? static_cast<uint32_t>((image_[a] << 8) | image_[a + 1]) : 0xFFFF;
  }
  uint32_t read32(uint32_t a) const { return (read16(a) << 16) | read16(a + 2); }

  bool is_miss(uint32_t a) const {
    return std::find(hints_.misses.begin(), hints_.misses.end(), a) != hints_.misses.end();
  }
  bool in_region(uint32_t a) const { return !(a & 1) && a >= FIRST_CODE && a < end_; }

  void push(uint32_t a, uint32_t from, uint8_t origin) { queue_.push_back({a, from, origin}); }
  // A routine's entry: the tracking knows nothing of the registers there.
  void enter(uint32_t a, uint32_t from, uint8_t origin) {
    if (!(a & 1) && a / 2 < entry_.size()) entry_[a / 2] |= origin;
    push(a, from, origin);
  }

  void fail(const char* what, uint32_t a, uint32_t from) {
    char buf[160];
    snprintf(buf, sizeof buf, "the flow from %06X reaches %06X, %s", from, a, what);
    errors.push_back(buf);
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
    bool flow = it.origin == VISIT_FLOW;
    if (!in_region(a) || is_miss(a) || (a / 2 < refused_.size() && refused_[a / 2])) {
      if (flow && strict_ && !is_miss(a)) {
        fail((a & 1)         ? "an odd address"
             : !in_region(a) ? "an address outside the program"
                             : "a word that does not decode",
             a, it.from);
      }
      return;
    }
    uint8_t seen = reached_[a / 2];
    if (flow ? (seen & VISIT_FLOW) : (seen != 0)) return;
    reached_[a / 2] = static_cast<uint8_t>(seen | it.origin);
    int32_t idx = decode_at(a);
    if (idx < 0) {
      if (flow && strict_) fail("a word that does not decode", a, it.from);
      return;
    }
    const xlat_plan p = plans[static_cast<size_t>(idx)];
    if (xlat_falls_through(p)) push(p.pc + p.length, a, it.origin);
    if (p.shape() == xlat_shape::call)
      enter(p.target, a, it.origin);
    else if (xlat_has_target(p))
      push(p.target, a, it.origin);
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
      uint32_t found = operand_mode(p.target_ea) == M68K_MODE_PCINDEX ? pc_indexed_table(p, origin)
                                                                      : long_table(p, origin);
      if (found) {
        stats->jump_tables++;
        stats->table_entries += found;
      }
    }
  }

  // An entry of the table that the indexed jump or call at pc uses.
  void table_entry(uint32_t pc, uint32_t entry, uint8_t origin) {
    table_entries_[pc].push_back(entry);
    enter(entry, pc, origin);
  }

  // The address registers q may change (their own values, not the memory they point at); a
  // call's callee is not q's.
  static uint8_t areg_writes(const xlat_plan& q) {
    uint8_t out = 0;
    switch (q.op()) {
      case xlat_op::lea:
      case xlat_op::movea:
      case xlat_op::adda:
      case xlat_op::suba: out |= static_cast<uint8_t>(1u << (q.args[1].value & 7)); break;
      case xlat_op::exg:
        for (int i = 0; i < 2; i++)
          if (q.args[i].value >= 8) out |= static_cast<uint8_t>(1u << (q.args[i].value & 7));
        break;
      case xlat_op::movem_load: out |= static_cast<uint8_t>(q.args[0].value >> 8); break;
      case xlat_op::set_sr:  // leaving the supervisor state exchanges the stack pointers
        if (q.args[0].kind != xlat_arg_kind::sr_or && !(q.args[0].value & M68K_SR_S)) out |= 0x80;
        break;
      case xlat_op::set_usp: out |= 0x80; break;
      default: break;
    }
    for (int i = 0; i < q.argc; i++) {  // An as a destination, (An)+ and -(An) step An
      if (q.args[i].kind != xlat_arg_kind::operand) continue;
      int mode = operand_mode(q.args[i].operand);
      if (mode == M68K_MODE_POSTINC || mode == M68K_MODE_PREDEC ||
          (mode == M68K_MODE_AREG && i > 0))
        out |= static_cast<uint8_t>(1u << (operand_reg(q.args[i].operand) & 7));
    }
    if (q.shape() == xlat_shape::call || q.shape() == xlat_shape::jsr_ea) out |= 0x80;  // the push
    return out;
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
      found = aside_.emplace(a, p).first;
    }
    return &found->second;
  }

  // The argument of q that it writes as an operand (a data register or memory), -1 for none:
  // the destination of the two-operand forms, the operand of the one-operand ones. MOVEM and
  // MOVEP name their memory otherwise; the address register forms name An by its number.
  static int written_operand(const xlat_plan& q) {
    switch (q.op()) {
      case xlat_op::move:
      case xlat_op::add:
      case xlat_op::sub:
      case xlat_op::and_:
      case xlat_op::or_:
      case xlat_op::eor:
      case xlat_op::addi:
      case xlat_op::subi:
      case xlat_op::ori:
      case xlat_op::eori:
      case xlat_op::andi:
      case xlat_op::addq:
      case xlat_op::subq:
      case xlat_op::abcd:
      case xlat_op::sbcd: return 1;
      case xlat_op::clr:
      case xlat_op::neg:
      case xlat_op::negx:
      case xlat_op::not_: return 0;
      case xlat_op::shift: return 2;
      case xlat_op::bitop: return q.args[0].value == M68K_BTST ? -1 : 2;
      default: return -1;
    }
  }

  // What MOVEM does with the stack: from -(A7) or (A7)+ it moves A7 over its registers, and
  // MOVEM.L saves or restores the address registers among them (in the order of the registers).
  static stack_use movem_stack_use(const xlat_plan& q) {
    stack_use u;
    const uint32_t mask = q.args[0].value;
    const m68k_operand& ea = q.args[1].operand;
    const int mode = operand_mode(ea);
    const unsigned size = q.args[2].value;
    if (mask & (1u << (8 + SP))) {
      u.lost = true;  // A7 itself among the registers
    } else if ((mode == M68K_MODE_PREDEC || mode == M68K_MODE_POSTINC) && operand_reg(ea) == SP) {
      const bool store = q.op() == xlat_op::movem_store;
      const int32_t bytes = static_cast<int32_t>(__builtin_popcount(mask) * size);
      u.step = store ? -bytes : bytes;
      if (store) u.lo = -bytes;  // to [lo, 0)
      int32_t at = u.lo;
      for (unsigned i = 0; i < 16 && size == 4; i++) {
        if (!(mask & (1u << i))) continue;
        if (i >= 8) {
          (store ? u.saves : u.restores) |= static_cast<uint8_t>(1u << (i - 8));
          u.slot[i - 8] = at;
        }
        at += 4;
      }
    }
    return u;
  }

  // What q does with the stack (calls and returns aside): MOVEM.L, MOVE.L and MOVEA.L of whole
  // address registers to and from slots addressed through A7, reads and writes through A7, and
  // A7 moved by -(A7), (A7)+, ADDQ, SUBQ, ADDA and SUBA of an immediate and LEA (d16,A7),A7.
  // Any other change of A7, and any use of its value but as the base of those accesses, loses
  // the stack: A7 read as a register (MOVEA, a store of it, EXG), as an index, or copied into
  // another register by LEA, whose copy may write the slots unseen.
  static stack_use stack_use_of(const xlat_plan& q) {
    const xlat_op op = q.op();
    if (op == xlat_op::movem_store || op == xlat_op::movem_load) return movem_stack_use(q);
    stack_use u;
    if (op == xlat_op::movep) {  // alternate bytes from (d16,An)
      if (q.args[0].value == SP && q.args[4].value) {
        u.lo = static_cast<int32_t>(q.args[1].value);
        u.hi = u.lo + 2 * static_cast<int32_t>(q.args[3].value) - 1;
      }
      return u;
    }
    if ((op == xlat_op::adda || op == xlat_op::suba || op == xlat_op::lea ||
         op == xlat_op::movea) &&
        q.args[1].value == SP) {  // A7 as a whole
      const m68k_operand& src = q.args[0].operand;
      const int mode = operand_mode(src);
      if (op != xlat_op::lea && op != xlat_op::movea && mode == M68K_MODE_IMM) {
        int32_t v = q.args[2].value == 2 ? sext16(src.ext) : static_cast<int32_t>(src.ext);
        u.step = op == xlat_op::adda ? v : -v;
      } else if (op == xlat_op::lea && operand_reg(src) == SP &&
                 (mode == M68K_MODE_IND || mode == M68K_MODE_DISP)) {
        u.step = static_cast<int32_t>(m68k_op_disp(src));
      } else {
        u.lost = true;
      }
      return u;
    }
    const int dest = written_operand(q);
    const unsigned size = std::max<unsigned>(q.size, 1);            // memory holds a byte at least
    const int32_t push = static_cast<int32_t>(std::max(size, 2u));  // A7 steps by words
    bool moved = false;                                             // the step is q's own
    int through_sp = 0;
    for (int i = 0; i < q.argc; i++) {
      const xlat_arg& arg = q.args[i];
      if (arg.kind != xlat_arg_kind::operand) continue;
      const m68k_operand& o = arg.operand;
      const int mode = operand_mode(o);
      if ((mode == M68K_MODE_INDEX || mode == M68K_MODE_PCINDEX) && operand_index(o) == 8 + SP)
        u.lost = true;
      if (mode == M68K_MODE_DREG || mode >= M68K_MODE_ABS || operand_reg(o) != SP) continue;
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
      const m68k_operand& src = q.args[0].operand;
      if (op == xlat_op::move && i == 1 && size == 4 && operand_mode(src) == M68K_MODE_AREG &&
          operand_reg(src) != SP) {
        u.saves = static_cast<uint8_t>(1u << operand_reg(src));
        u.slot[operand_reg(src)] = at;
      } else if (op == xlat_op::movea && size == 4) {
        u.restores = static_cast<uint8_t>(1u << q.args[1].value);
        u.slot[q.args[1].value] = at;
      }
    }
    if ((through_sp > 1 && moved) || ((areg_writes(q) & 0x80) && !moved)) u.lost = true;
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
      return {ALL_AREGS, !unkept_.count(a)};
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
  // each instruction with what the paths to it did to A7 and to A0-A6 (see step_frame). A
  // register counts as left alone when on every path to every return it is untouched, or taken
  // back from the slot it was saved in. A return is one to the caller (the interrupted code)
  // only when it is the routine's kind of return, A7 is back at its entry value and nothing was
  // written over what it takes; anywhere else it may go to code that writes any register, and
  // the routine is unknown.
  routine_effect summarise(uint32_t a, bool handler) {
    std::unordered_map<uint32_t, frame_state> at;
    at[a] = entry_frame(handler ? EXCEPTION_FRAME : RETURN_ADDRESS);
    std::vector<uint32_t> todo{a};
    routine_effect out{0x80, true};
    while (!todo.empty()) {
      uint32_t pc = todo.back();
      todo.pop_back();
      const xlat_plan* q = code_at(pc);
      if (!q && is_miss(pc)) continue;  // the program stops there
      if (!q) return {};
      frame_state s = at[pc];
      std::vector<uint32_t> next;
      switch (q->shape()) {
        case xlat_shape::rts:
        case xlat_shape::rte: {
          const bool back = s.offset_known && s.offset == 0;
          if ((q->shape() == xlat_shape::rte) != handler || !back || s.frame_written) return {};
          if (s.above) out.keeps_stack = false;
          for (unsigned r = 0; r < SP; r++)
            if (s.kind[r] == REG_SAVED || s.kind[r] == REG_WRITTEN)
              out.writes |= static_cast<uint8_t>(1u << r);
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
        default: step_frame(&s, stack_use_of(*q), areg_writes(*q)); break;
      }
      s.regs = transfer(*q, at[pc].regs);
      if (xlat_falls_through(*q)) next.push_back(q->pc + q->length);
      if (xlat_has_target(*q) && q->shape() != xlat_shape::call) next.push_back(q->target);
      for (uint32_t t : next)
        if (join_frame(&at[t], s)) todo.push_back(t);
    }
    return out;
  }

  // Where JSR or JMP through An or (d8,PC,Xn) goes: the constant in An, or the entries of its
  // table (a recognised table is presumed to hold every entry the program uses); none when
  // neither is known.
  std::vector<uint32_t> indirect_targets(const xlat_plan& q, const areg_state& regs) const {
    const unsigned an = operand_reg(q.target_ea) & 7;
    if (operand_mode(q.target_ea) == M68K_MODE_IND && regs.kind[an] == AREG_KNOWN)
      return {regs.value[an]};
    auto table = table_entries_.find(q.pc);
    return table == table_entries_.end() ? std::vector<uint32_t>{} : table->second;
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

  // The address registers that some interrupt handler may not give back to the code it
  // interrupts (every one when a handler is unknown or writes into that code's stack). An
  // interrupt may come after any instruction.
  // The handlers are summarised with the registers found so far presumed, from none, until
  // no handler adds one.
  uint8_t interrupt_writes() {
    if (interrupt_writes_ >= 0) return static_cast<uint8_t>(interrupt_writes_);
    uint8_t presumed = 0;
    for (;;) {
      interrupt_writes_ = presumed;
      forget_effects();
      uint8_t found = presumed;
      for (unsigned level : IRQ_LEVELS) {
        uint32_t a = read32(4 * (AUTOVECTOR + level));
        if (!in_region(a)) continue;  // no handler: the program stops there anyway
        routine_effect e = summarise(a, true);
        found |= e.keeps_stack ? e.writes & ~(1u << SP) : ALL_AREGS;  // RTE takes A7 back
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
    forget(&out, areg_writes(q));
    const m68k_operand& src = q.args[0].operand;
    if (q.op() == xlat_op::lea && operand_mode(src) == M68K_MODE_ABS) {
      unsigned an = q.args[1].value & 7;  // absolute or PC-relative: resolved at decoding
      out.kind[an] = AREG_KNOWN;
      out.value[an] = src.ext;
    } else if (q.op() == xlat_op::movea && operand_mode(src) == M68K_MODE_IMM) {
      unsigned an = q.args[1].value & 7;
      out.kind[an] = AREG_KNOWN;
      out.value[an] = q.args[2].value == 2 ? static_cast<uint32_t>(sext16(src.ext)) : src.ext;
    } else if (q.shape() == xlat_shape::call || q.shape() == xlat_shape::jsr_ea) {
      forget(&out, callee_effect(q, in).writes);
    }
    forget(&out, interrupt_writes());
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
      enter(state[i].value[an], q.pc, flow ? VISIT_FLOW : VISIT_SWEPT);
    }
  }

  // The registers q may change, D0-D7 in bits 0-7 and A0-A7 in bits 8-15.
  static uint16_t reg_writes(const xlat_plan& q) {
    uint16_t d = 0;
    const int dest = written_operand(q);
    if (dest >= 0 && operand_mode(q.args[dest].operand) == M68K_MODE_DREG)
      d |= static_cast<uint16_t>(1u << operand_reg(q.args[dest].operand));
    switch (q.op()) {
      case xlat_op::swap:
      case xlat_op::ext: d |= static_cast<uint16_t>(1u << (q.args[0].value & 7)); break;
      case xlat_op::moveq:
      case xlat_op::mulu:
      case xlat_op::muls:
      case xlat_op::divu:
      case xlat_op::divs:
      case xlat_op::addx_reg:
      case xlat_op::subx_reg: d |= static_cast<uint16_t>(1u << (q.args[1].value & 7)); break;
      case xlat_op::movep:
        if (!q.args[4].value) d |= static_cast<uint16_t>(1u << (q.args[2].value & 7));
        break;
      case xlat_op::exg:
        for (int i = 0; i < 2; i++)
          if (q.args[i].value < 8) d |= static_cast<uint16_t>(1u << q.args[i].value);
        break;
      case xlat_op::movem_load: d |= static_cast<uint16_t>(q.args[0].value & 0xFF); break;
      default: break;
    }
    if (q.shape() == xlat_shape::dbcc) d |= static_cast<uint16_t>(1u << (q.dreg & 7));
    return static_cast<uint16_t>(d | (areg_writes(q) << 8));
  }

  // JMP or JSR (d8,PC,Xn): a table of word offsets that an indexed MOVE.W reads into Xn, when
  // that is what last wrote Xn, or else (or when that table has no entries) a list of BRA
  // instructions at the base.
  uint32_t pc_indexed_table(const xlat_plan& p, uint8_t origin) {
    uint32_t base = p.target_ea.ext;
    unsigned xn = operand_index(p.target_ea);
    for (const xlat_plan* q : predecessors(p.pc)) {
      if (!(reg_writes(*q) & (1u << xn))) continue;
      const m68k_operand& src = q->args[0].operand;
      if (q->op() != xlat_op::move || q->args[2].value != 2 ||
          operand_mode(src) != M68K_MODE_PCINDEX ||
          operand_mode(q->args[1].operand) != M68K_MODE_DREG)
        break;  // Xn written otherwise
      uint32_t table = src.ext, limit = end_, n = 0;
      for (uint32_t k = 0; k < TABLE_LIMIT; k++) {
        uint32_t e = table + 2 * k;
        if (e >= limit || flow_code(e)) break;
        uint32_t t = base + static_cast<uint32_t>(sext16(read16(e)));
        if (!in_region(t)) break;
        if (t > table) limit = std::min(limit, t);
        table_entry(p.pc, t, origin);
        n++;
      }
      if (n) return n;
      break;
    }
    uint32_t n = 0;
    for (uint32_t a = base; n < TABLE_LIMIT && (read16(a) >> 8) == 0x60; n++) {
      table_entry(p.pc, a, origin);
      a += (read16(a) & 0xFF) == 0 ? 4 : 2;
    }
    return n;
  }

  // JMP or JSR (An) after MOVEA.L from a table of long addresses, (d8,PC,Xn) or (d8,Am,Xn) with
  // Am loaded by LEA (An loaded by LEA itself is the tracking's).
  uint32_t long_table(const xlat_plan& p, uint8_t origin) {
    unsigned an = operand_reg(p.target_ea);
    std::vector<const xlat_plan*> before = predecessors(p.pc);
    for (size_t i = 0; i < before.size(); i++) {
      const xlat_plan* q = before[i];
      if (q->op() == xlat_op::lea && q->args[1].value == an) return 0;  // An set otherwise
      if (q->op() != xlat_op::movea || q->args[1].value != an || q->args[2].value != 4) continue;
      const m68k_operand& src = q->args[0].operand;
      uint32_t table;
      if (operand_mode(src) == M68K_MODE_PCINDEX) {
        table = src.ext;
      } else if (operand_mode(src) == M68K_MODE_INDEX) {
        unsigned am = operand_reg(src);
        const xlat_plan* lea = nullptr;
        for (size_t j = i + 1; j < before.size() && !lea; j++)
          if (before[j]->op() == xlat_op::lea && before[j]->args[1].value == am) lea = before[j];
        if (!lea || operand_mode(lea->args[0].operand) != M68K_MODE_ABS) return 0;
        table = lea->args[0].operand.ext + m68k_op_disp(src);
      } else {
        return 0;
      }
      uint32_t n = 0;
      for (uint32_t k = 0; k < TABLE_LIMIT; k++) {
        uint32_t e = table + 4 * k;
        if (flow_code(e)) break;
        uint32_t t = read32(e);
        if (!in_region(t)) break;
        table_entry(p.pc, t, origin);
        n++;
      }
      return n;
    }
    return 0;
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
        push(a, a, VISIT_SWEPT);
      else
        enter(a, a, VISIT_SWEPT);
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
      "jump tables: %u with %u entries; targets from tracked constants: %u; starts found by the "
      "sweep: %u",
      s.jump_tables, s.table_entries, s.tracked_targets, s.swept_starts);
  return out;
}
