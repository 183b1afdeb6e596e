// Routine summaries: the register pairs a routine gives back, and whether it may enable the
// maskable interrupt.
#include "tools/z80_translator/routines.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int SP = 3;                   // the pair number of SP (AF for PUSH and POP)
constexpr int DE = 1;                   // and of DE
constexpr int RETURN_ADDRESS = 2;       // the bytes a call or an interrupt pushes, a return takes
constexpr std::size_t CALL_DEPTH = 64;  // nested calls a summary looks into

// A value pushed: its offset from SP at the routine's entry, and the entry pairs it holds.
struct slot {
  int offset;
  std::uint8_t holds;
};

// A routine's pairs and stack at one of its instructions, over the paths from its entry.
struct frame {
  int offset = 0;               // SP less its value at the entry
  bool return_written = false;  // something was written over the return address...
  bool above = false;           // ...or above it, into the caller's stack
  std::uint8_t holds[XLAT_Z80_PAIRS] = {};
  std::vector<slot> slots;
};

frame entry_frame() {
  frame f;
  for (int i = 0; i < XLAT_Z80_PAIRS; i++) f.holds[i] = static_cast<std::uint8_t>(1u << i);
  return f;
}

// Something is written at [lo, hi) against SP at the entry.
void write_stack(frame* f, int lo, int hi) {
  if (lo < RETURN_ADDRESS && hi > 0) f->return_written = true;
  if (hi > RETURN_ADDRESS) f->above = true;
  f->slots.erase(std::remove_if(f->slots.begin(), f->slots.end(),
                                [&](const slot& s) { return s.offset < hi && lo < s.offset + 2; }),
                 f->slots.end());
}

void push(frame* f, std::uint8_t holds) {
  f->offset -= 2;
  write_stack(f, f->offset, f->offset + 2);
  f->slots.push_back({f->offset, holds});
}

std::uint8_t slot_at(const frame& f, int offset) {
  for (const slot& s : f.slots)
    if (s.offset == offset) return s.holds;
  return 0;
}

// SP moves by `step`; what is left below it may be written at any time (by an interrupt).
void move_sp(frame* f, int step) {
  f->offset += step;
  f->slots.erase(std::remove_if(f->slots.begin(), f->slots.end(),
                                [&](const slot& s) { return s.offset < f->offset; }),
                 f->slots.end());
}

std::uint8_t pop(frame* f) {
  const std::uint8_t holds = slot_at(*f, f->offset);
  move_sp(f, 2);
  return holds;
}

// Joins what one path brings into what the instruction holds. Returns 1 when that changed it,
// 0 when not, -1 when the paths disagree on SP.
int join(frame* into, bool* reached, const frame& path) {
  if (!*reached) {
    *into = path;
    *reached = true;
    return 1;
  }
  if (into->offset != path.offset) return -1;
  bool changed = false;
  auto keep = [&changed](bool* flag, bool value) {
    if (value && !*flag) *flag = changed = true;
  };
  keep(&into->return_written, path.return_written);
  keep(&into->above, path.above);
  for (int i = 0; i < XLAT_Z80_PAIRS; i++) {
    const std::uint8_t both = into->holds[i] & path.holds[i];
    changed = changed || both != into->holds[i];
    into->holds[i] = both;
  }
  std::vector<slot> slots;
  for (const slot& s : into->slots) {
    const std::uint8_t both = s.holds & slot_at(path, s.offset);
    changed = changed || both != s.holds;
    if (both) slots.push_back({s.offset, both});
  }
  into->slots = std::move(slots);
  return changed ? 1 : 0;
}

// The instruction's effect on the pairs and the stack (a call's callee aside); 0 when it moves
// SP in a way not followed.
int step(const xlat_z80_plan& p, frame* f) {
  using s = xlat_z80_shape;
  const std::uint8_t writes = xlat_z80_pair_writes(p);
  for (int i = 0; i < XLAT_Z80_MAIN_PAIRS; i++)
    if (writes & (1u << i)) f->holds[i] = 0;
  switch (p.shape) {
    case s::ex_de_hl: std::swap(f->holds[DE], f->holds[XLAT_Z80_HL]); break;
    case s::exx:
      for (int i = 0; i < XLAT_Z80_MAIN_PAIRS; i++)
        std::swap(f->holds[i], f->holds[i + XLAT_Z80_MAIN_PAIRS]);
      break;
    case s::ex_sp_hl: {
      const std::uint8_t top = slot_at(*f, f->offset);
      write_stack(f, f->offset, f->offset + 2);
      f->slots.push_back({f->offset, f->holds[XLAT_Z80_HL]});
      f->holds[XLAT_Z80_HL] = top;
      break;
    }
    case s::push: push(f, p.x == SP ? 0 : f->holds[p.x]); break;
    case s::push_ix: push(f, 0); break;
    case s::pop: {
      const std::uint8_t holds = pop(f);
      if (p.x != SP) f->holds[p.x] = holds;
      break;
    }
    case s::pop_ix: pop(f); break;
    case s::inc_rr:
    case s::dec_rr:
      if (p.x == SP) move_sp(f, p.shape == s::inc_rr ? 1 : -1);
      break;
    case s::ld_rr_nn:
    case s::ld_rr_mem: return p.x != SP;
    case s::ld_sp_hl: return 0;
    default: break;
  }
  return 1;
}

// The pairs after a call of a routine with effect e, from those before it.
void apply(const xlat_z80_effect& e, frame* f) {
  std::uint8_t holds[XLAT_Z80_PAIRS] = {};
  for (int i = 0; i < XLAT_Z80_PAIRS; i++)
    for (int j = 0; j < XLAT_Z80_PAIRS; j++)
      if (e.holds[i] & (1u << j)) holds[i] |= f->holds[j];
  std::copy(holds, holds + XLAT_Z80_PAIRS, f->holds);
}

xlat_z80_effect summarise(xlat_z80_summaries* s, std::uint32_t entry) {
  struct at_state {
    bool reached = false;
    frame f;
  };
  std::unordered_map<std::uint32_t, at_state> at;
  at[entry] = {true, entry_frame()};
  std::vector<std::uint32_t> todo{entry};
  xlat_z80_effect out;
  out.keeps_stack = true;
  std::fill(out.holds, out.holds + XLAT_Z80_PAIRS, XLAT_Z80_ALL_PAIRS);
  while (!todo.empty()) {
    const std::uint32_t pc = todo.back();
    todo.pop_back();
    xlat_z80_plan p;
    std::string why;
    if (!xlat_z80_decode_at(s->memory, pc, &p, &why)) continue;  // the program stops there
    const frame before = at[pc].f;
    const bool dropped = before.offset > 0;  // the return address taken off the stack
    out.enables = out.enables || p.shape == xlat_z80_shape::ei || p.shape == xlat_z80_shape::retn;
    if (p.flow == xlat_z80_flow::ret || p.flow == xlat_z80_flow::ret_or_next) {
      if (before.offset != 0 || before.return_written) return {};
      out.keeps_stack = out.keeps_stack && !before.above;
      for (int i = 0; i < XLAT_Z80_PAIRS; i++) out.holds[i] &= before.holds[i];
    }
    frame after = before;
    if (!step(p, &after)) return {};
    std::pair<std::uint32_t, const frame*> next[2];
    int count = 0;
    frame called = after;
    switch (p.flow) {
      case xlat_z80_flow::next:
      case xlat_z80_flow::ret_or_next: next[count++] = {p.next(), &after}; break;
      case xlat_z80_flow::ret: break;
      case xlat_z80_flow::jump:
      case xlat_z80_flow::branch:
        if (dropped) return {};
        next[count++] = {p.target, &after};
        if (p.flow == xlat_z80_flow::branch) next[count++] = {p.next(), &after};
        break;
      case xlat_z80_flow::call: {
        const xlat_z80_effect callee =
            dropped ? xlat_z80_effect{} : xlat_z80_effect_of(s, p.target);
        if (!callee.known || !callee.keeps_stack) return {};
        out.enables = out.enables || callee.enables;
        apply(callee, &called);
        next[count++] = {p.next(), &called};
        if (p.shape == xlat_z80_shape::call_cc) next[count++] = {p.next(), &after};
        break;
      }
      case xlat_z80_flow::computed: return {};
    }
    for (int k = 0; k < count; k++) {
      at_state& t = at[next[k].first];
      const int joined = join(&t.f, &t.reached, *next[k].second);
      if (joined < 0) return {};
      if (joined > 0) todo.push_back(next[k].first);
    }
  }
  out.known = true;
  return out;
}

}  // namespace

std::uint8_t xlat_z80_pair_writes(const xlat_z80_plan& p) {
  using s = xlat_z80_shape;
  auto of_register = [](int r) {  // B, C, D, E, H, L in pairs; (HL) and A none
    return static_cast<std::uint8_t>(r < 2 * XLAT_Z80_MAIN_PAIRS ? 1u << (r / 2) : 0u);
  };
  auto of_pair = [](int pair) { return static_cast<std::uint8_t>(pair == SP ? 0u : 1u << pair); };
  switch (p.shape) {
    case s::ld_r_r:
    case s::ld_r_n:
    case s::ld_r_hl:
    case s::inc_r:
    case s::dec_r: return of_register(p.x);
    case s::rot_r:
    case s::set_r:
    case s::res_r:
    case s::ld_r_ixd: return of_register(p.y);
    case s::ld_rr_nn:
    case s::ld_rr_mem:
    case s::inc_rr:
    case s::dec_rr:
    case s::pop: return of_pair(p.x);
    case s::add_hl_rr:
    case s::adc_hl_rr:
    case s::sbc_hl_rr: return 1u << XLAT_Z80_HL;
    case s::djnz: return 1u;  // B
    case s::ldir: return 0x07;
    default: return 0;
  }
}

int xlat_z80_decode_at(const std::uint8_t* memory, std::uint32_t address, xlat_z80_plan* plan,
                       std::string* why) {
  char reason[160];
  if (address >= XLAT_Z80_CODE_LIMIT) {
    *why = "the address is in the banked window";
    return 0;
  }
  if (!xlat_z80_decode(memory + address, static_cast<std::uint16_t>(address), plan, reason,
                       sizeof reason)) {
    *why = reason;
    return 0;
  }
  if (address + plan->length > XLAT_Z80_CODE_LIMIT) {
    *why = "the instruction runs into the banked window";
    return 0;
  }
  return 1;
}

xlat_z80_effect xlat_z80_effect_of(xlat_z80_summaries* s, std::uint32_t entry) {
  const auto known = s->effects.find(entry);
  if (known != s->effects.end()) return known->second;
  if (s->busy.size() >= CALL_DEPTH ||
      std::find(s->busy.begin(), s->busy.end(), entry) != s->busy.end())
    return {};
  s->busy.push_back(entry);
  const xlat_z80_effect e = summarise(s, entry);
  s->busy.pop_back();
  s->effects.emplace(entry, e);
  return e;
}

bool xlat_z80_gives_hl_back(xlat_z80_summaries* s, std::uint32_t entry) {
  const xlat_z80_effect e = xlat_z80_effect_of(s, entry);
  return e.known && (e.holds[XLAT_Z80_HL] & (1u << XLAT_Z80_HL));
}

bool xlat_z80_may_enable(xlat_z80_summaries* s, std::uint32_t entry) {
  const xlat_z80_effect e = xlat_z80_effect_of(s, entry);
  return !e.known || e.enables;
}
