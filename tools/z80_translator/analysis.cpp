// Flow analysis: which addresses of the Z80 program get members.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "sound/z80.h"
#include "tools/shell.h"
#include "tools/z80_translator/routines.h"
#include "tools/z80_translator/translate.h"

int xlat_z80_parse_hints(const std::string& text, xlat_z80_hints* hints, char* msg,
                         std::size_t msg_size) {
  static constexpr tool_hint_form forms[] = {
      {"table", 2, "table ADDRESS COUNT"},
      {"entry", 1, "entry ADDRESS"},
      {"miss", 1, "miss ADDRESS"},
      {"data", 2, "data FIRST LAST"},
  };
  static_assert(tool_hint_forms_fit(forms));
  constexpr int form_count = static_cast<int>(sizeof forms / sizeof forms[0]);
  *hints = xlat_z80_hints{};
  std::vector<tool_hint> lines;
  if (!tool_parse_hints(text.c_str(), forms, form_count, 0xFFFF, &lines, msg, msg_size)) return 0;
  for (const tool_hint& h : lines) {
    const auto first = static_cast<std::uint16_t>(h.value[0]);
    const auto second = static_cast<std::uint16_t>(h.value[1]);
    switch (h.form) {
      case 0: hints->tables.push_back({first, second}); break;
      case 1: hints->entries.push_back(first); break;
      case 2: hints->misses.push_back(first); break;
      default:
        if (second < first) return tool_hint_refuse(h.line, forms, form_count, msg, msg_size);
        hints->data.push_back({first, second});
    }
  }
  return 1;
}

namespace {

constexpr std::uint32_t RESET_ENTRY = Z80_RESET_ENTRY;
constexpr std::uint32_t IRQ_ENTRY = Z80_IRQ_ENTRY;
constexpr std::uint32_t NMI_ENTRY = Z80_NMI_ENTRY;

// Where an origin's members come from: the proven flow (the entry points, the hinted tables and
// the JP (HL) targets they prove), or the gaps. Code found in the gaps may be data decoded as
// code, so what it reaches is decoded where it can be, but a refusal there is no error and the
// hinted data stays undecoded.
bool proven(xlat_z80_origin origin) {
  return origin == xlat_z80_origin::flow || origin == xlat_z80_origin::table;
}

// How the flow came to an address, for the message of a refusal there.
enum class reach : std::uint8_t {
  entry,    // an entry point, or a hinted one
  after,    // straight on after the instruction at `at`, or back from the call at `at`
  target,   // the target of the jump, branch or call at `at`
  tracked,  // the JP (HL) at `at`, HL from the LD HL,nn at `other`
  table,    // entry `other` (from 0) of the table hinted at `at`
};

struct source {
  reach how = reach::entry;
  std::uint32_t at = 0;
  std::uint32_t other = 0;
};

struct work_item {
  std::uint32_t address;
  xlat_z80_origin origin;
  source from;
};

// The constant of a proven LD HL,nn followed to its JP (HL): the instructions after the load,
// the jump included.
struct stretch {
  std::uint32_t load;
  std::vector<std::uint32_t> passed;
};

// Whether IFF1 may be set before an instruction, so that the maskable interrupt may be taken
// there (none: no path of the flow reaches it).
constexpr std::uint8_t IFF_NONE = 0, IFF_CLEAR = 1, IFF_MAY_BE_SET = 2;

struct analysis {
  std::uint8_t memory[XLAT_Z80_CODE_LIMIT + 4];
  const xlat_z80_hints& hints;
  xlat_z80_translation& out;
  std::vector<int> member_at = std::vector<int>(XLAT_Z80_CODE_LIMIT, -1);  // index into members
  std::vector<bool> refused_at = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<bool> reported_at = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<bool> covered = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<work_item> work;
  std::vector<bool> tracked;  // by member: an LD HL,nn whose constant was followed
  bool tracking;
  const std::vector<std::uint32_t>& untracked;  // proven loads whose constants are not followed
  xlat_z80_summaries summaries;
  // Where the flow starts, and whether IFF1 may be set there.
  std::vector<std::pair<std::uint32_t, bool>> starts;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tracked_jumps;  // JP (HL), target
  std::vector<stretch> kept;  // the proven constants followed

  analysis(const std::uint8_t* rom, std::size_t size, const xlat_z80_hints& h, bool track,
           const std::vector<std::uint32_t>& leave, xlat_z80_translation& t)
      : hints(h), out(t), tracking(track), untracked(leave) {
    std::memset(memory, 0xFF, sizeof memory);
    std::memcpy(memory, rom, std::min<std::size_t>(size, XLAT_Z80_CODE_LIMIT));
    summaries.memory = memory;
  }

  void add(const xlat_z80_plan& plan, xlat_z80_origin origin) {
    member_at[plan.address] = static_cast<int>(out.members.size());
    out.members.push_back({plan, origin});
    tracked.push_back(false);
    for (int i = 0; i < plan.length; i++) covered[plan.address + i] = true;
  }

  void push(std::uint32_t address, xlat_z80_origin origin, source from) {
    if (address >= XLAT_Z80_CODE_LIMIT) {
      if (proven(origin)) out.targets_outside++;
      return;
    }
    work.push_back({address, origin, from});
  }

  // The entry points of the program: IFF1 is clear at the reset and in the handlers.
  void start(std::uint32_t address, bool may_be_set) {
    starts.push_back({address, may_be_set});
    push(address, xlat_z80_origin::flow, {reach::entry, address, 0});
  }

  // Whether the instruction leaves HL as it is (memory through (HL) aside) and goes straight on
  // or jumps. HALT waits for an interrupt.
  static bool keeps_hl(const xlat_z80_plan& p) {
    using s = xlat_z80_shape;
    if (p.flow != xlat_z80_flow::next && p.flow != xlat_z80_flow::jump) return false;
    if (p.shape == s::halt || p.shape == s::exx || p.shape == s::ex_de_hl || p.shape == s::ex_sp_hl)
      return false;
    return !(xlat_z80_pair_writes(p) & (1u << XLAT_Z80_HL));
  }

  // Whether IFF1 may be set before each member of the proven flow, over its paths: clear at the
  // reset and the interrupt entries, perhaps set at a hinted entry or table entry, and where
  // code found in the gaps (entered from where the analysis does not know) jumps or calls into
  // the flow; gap-decoded bytes that run straight on into it are taken for data before code.
  // EI sets it, DI clears it, and after a call it may be set when the routine called may set it.
  std::vector<std::uint8_t> iff_states() {
    std::vector<std::uint8_t> state(out.members.size(), IFF_NONE);
    std::vector<int> todo;
    auto enter = [&](std::uint32_t address, std::uint8_t iff) {
      if (address >= XLAT_Z80_CODE_LIMIT || member_at[address] < 0) return;
      const int i = member_at[address];
      if (!proven(out.members[static_cast<size_t>(i)].origin) ||
          state[static_cast<size_t>(i)] >= iff)
        return;
      state[static_cast<size_t>(i)] = iff;
      todo.push_back(i);
    };
    auto computed_targets = [&](std::uint32_t jump, std::uint8_t iff) {
      for (const auto& [from, target] : tracked_jumps)
        if (from == jump) enter(target, iff);
    };
    for (const auto& [address, may_be_set] : starts)
      enter(address, may_be_set ? IFF_MAY_BE_SET : IFF_CLEAR);
    for (const xlat_z80_member_plan& m : out.members) {
      if (proven(m.origin)) continue;
      if (m.plan.has_target()) enter(m.plan.target, IFF_MAY_BE_SET);
      if (m.plan.flow == xlat_z80_flow::computed) computed_targets(m.plan.address, IFF_MAY_BE_SET);
    }
    while (!todo.empty()) {
      const size_t i = static_cast<size_t>(todo.back());
      todo.pop_back();
      const xlat_z80_plan& p = out.members[i].plan;
      const std::uint8_t iff = p.shape == xlat_z80_shape::ei   ? IFF_MAY_BE_SET
                               : p.shape == xlat_z80_shape::di ? IFF_CLEAR
                                                               : state[i];
      const bool call = p.flow == xlat_z80_flow::call;
      if (p.has_target()) enter(p.target, iff);
      if (p.goes_on())
        enter(p.next(), call && xlat_z80_may_enable(&summaries, p.target) ? IFF_MAY_BE_SET : iff);
      if (p.flow == xlat_z80_flow::computed) computed_targets(p.address, iff);
    }
    return state;
  }

  // Whether every interrupt that may come between the load and the JP (HL) gives HL back: the
  // NMI may come before any of the instructions after the load, the maskable interrupt before
  // those where IFF1 may be set along the way. iff: iff_states(), found here when first needed.
  bool interrupts_keep_hl(const stretch& s, std::vector<std::uint8_t>* iff) {
    if (!xlat_z80_gives_hl_back(&summaries, NMI_ENTRY)) return false;
    if (xlat_z80_gives_hl_back(&summaries, IRQ_ENTRY)) return true;
    if (iff->empty()) *iff = iff_states();
    bool may_be_set = (*iff)[static_cast<size_t>(member_at[s.load])] == IFF_MAY_BE_SET;
    for (std::uint32_t at : s.passed) {
      if (may_be_set) return false;
      const xlat_z80_shape shape = out.members[static_cast<size_t>(member_at[at])].plan.shape;
      if (shape == xlat_z80_shape::ei) may_be_set = true;
      if (shape == xlat_z80_shape::di) may_be_set = false;
    }
    return true;
  }

  // Follows the constant of each LD HL,nn through the code after it, straight on and through
  // unconditional jumps, as long as nothing else writes HL: a JP (HL) reached that way goes to
  // nn. A target is proven when both the load and the jump are; then every interrupt that may
  // come on the way must give HL back, or the constant is not followed. Returns the number of
  // new targets.
  std::uint32_t track_hl() {
    std::uint32_t found = 0;
    std::vector<std::uint8_t> iff;
    for (size_t i = 0; i < out.members.size(); i++) {
      const xlat_z80_member_plan load = out.members[i];
      if (tracked[i] || load.plan.shape != xlat_z80_shape::ld_rr_nn || load.plan.x != XLAT_Z80_HL)
        continue;
      tracked[i] = true;
      stretch s{load.plan.address, {}};
      std::uint32_t at = load.plan.next();
      while (at < XLAT_Z80_CODE_LIMIT && member_at[at] >= 0 &&
             std::find(s.passed.begin(), s.passed.end(), at) == s.passed.end()) {
        s.passed.push_back(at);
        const xlat_z80_member_plan& m = out.members[static_cast<size_t>(member_at[at])];
        if (m.plan.shape == xlat_z80_shape::jp_hl) {
          const bool sure = proven(load.origin) && proven(m.origin);
          if (sure) {
            if (std::find(untracked.begin(), untracked.end(), s.load) != untracked.end() ||
                !interrupts_keep_hl(s, &iff))
              break;
            kept.push_back(s);
          }
          const auto target = static_cast<std::uint32_t>(load.plan.n);
          tracked_jumps.push_back({m.plan.address, target});
          out.tracked_targets++;
          found++;
          push(target, sure ? xlat_z80_origin::table : xlat_z80_origin::gap_flow,
               {reach::tracked, m.plan.address, s.load});
          break;
        }
        if (!keeps_hl(m.plan)) break;
        at = m.plan.flow == xlat_z80_flow::jump ? m.plan.target : m.plan.next();
      }
    }
    return found;
  }

  // The proven constants followed whose way to the jump, with all the code now found, may see
  // an interrupt that does not give HL back.
  std::vector<std::uint32_t> unsure_loads() {
    std::vector<std::uint32_t> loads;
    std::vector<std::uint8_t> iff;
    for (const stretch& s : kept)
      if (!interrupts_keep_hl(s, &iff)) loads.push_back(s.load);
    return loads;
  }

  // Where control can go after a member of the given origin (a JP (HL) goes where the tracking
  // of HL finds).
  void successors(const xlat_z80_plan& plan, xlat_z80_origin origin) {
    const xlat_z80_origin next = proven(origin) ? xlat_z80_origin::flow : xlat_z80_origin::gap_flow;
    const source after{reach::after, plan.address, 0}, target{reach::target, plan.address, 0};
    if (plan.goes_on()) push(plan.next(), next, after);
    if (plan.has_target()) push(plan.target, next, target);
  }

  // The instruction at a member's address, in assembler notation.
  std::string instruction(std::uint32_t address) {
    xlat_z80_plan plan;
    std::string why;
    char text[64] = "?";
    if (xlat_z80_decode_at(memory, address, &plan, &why))
      xlat_z80_disassemble(plan, text, sizeof text);
    return text;
  }

  // How the flow came to an address, as the message of a refusal there names it.
  std::string describe(const source& from) {
    char text[160];
    switch (from.how) {
      case reach::entry:
        std::snprintf(text, sizeof text, "%s",
                      from.at == RESET_ENTRY || from.at == IRQ_ENTRY || from.at == NMI_ENTRY
                          ? "as an entry point"
                          : "as a hinted entry point");
        break;
      case reach::after:
        std::snprintf(text, sizeof text, "after %s at %04X", instruction(from.at).c_str(), from.at);
        break;
      case reach::target:
        std::snprintf(text, sizeof text, "by %s at %04X", instruction(from.at).c_str(), from.at);
        break;
      case reach::tracked:
        std::snprintf(text, sizeof text, "by JP (HL) at %04X, HL from %s at %04X", from.at,
                      instruction(from.other).c_str(), from.other);
        break;
      case reach::table:
        std::snprintf(text, sizeof text, "by entry %u of the table hinted at %04X", from.other,
                      from.at);
        break;
    }
    return text;
  }

  void refuse(std::uint32_t address, const std::string& why, const source& from) {
    reported_at[address] = true;
    const bool deliberate =
        std::find(hints.misses.begin(), hints.misses.end(), address) != hints.misses.end();
    out.refused.push_back({static_cast<std::uint16_t>(address), deliberate, why, describe(from)});
  }

  void follow() {
    while (!work.empty()) {
      const work_item item = work.back();
      work.pop_back();
      const std::uint32_t address = item.address;
      if (member_at[address] >= 0) continue;
      if (!proven(item.origin) && (refused_at[address] || is_data(address))) continue;
      if (refused_at[address] && reported_at[address]) continue;
      xlat_z80_plan plan;
      std::string why;
      if (!xlat_z80_decode_at(memory, address, &plan, &why)) {
        refused_at[address] = true;
        if (proven(item.origin)) refuse(address, why, item.from);
        continue;
      }
      add(plan, item.origin);
      successors(plan, item.origin);
    }
  }

  bool is_data(std::uint32_t address) const {
    for (const xlat_z80_hints::range& r : hints.data)
      if (address >= r.first && address <= r.last) return true;
    return false;
  }

  // Decodes the gaps linearly, each up to where flow-decoded code or data begins, and queues
  // what the new members reach. Returns the number of new members.
  std::uint32_t decode_gaps() {
    std::uint32_t found = 0;
    std::uint32_t address = 0;
    while (address < XLAT_Z80_CODE_LIMIT) {
      if (covered[address] || is_data(address)) {
        address++;
        continue;
      }
      while (address < XLAT_Z80_CODE_LIMIT && !covered[address] && !is_data(address)) {
        xlat_z80_plan plan;
        std::string why;
        if (!refused_at[address] && xlat_z80_decode_at(memory, address, &plan, &why)) {
          add(plan, xlat_z80_origin::gap);
          successors(plan, xlat_z80_origin::gap);
          found++;
          address += plan.length;
        } else {
          refused_at[address] = true;
          address++;
        }
      }
    }
    return found;
  }

  // Follows the work and the tracked JP (HL) targets it leads to, until nothing new turns up.
  void follow_all() {
    follow();
    while (tracking && track_hl()) follow();
  }

  // Returns the proven loads whose constants turned out unsure once all the code was found
  // (none when the translation stands).
  std::vector<std::uint32_t> run() {
    start(RESET_ENTRY, false);
    start(IRQ_ENTRY, false);
    start(NMI_ENTRY, false);
    for (std::uint16_t entry : hints.entries) start(entry, true);
    follow_all();
    for (const xlat_z80_hints::table& table : hints.tables)
      for (std::uint32_t k = 0; k < table.count; k++) {
        const std::uint32_t at = table.address + 2 * k;
        if (at + 1 >= XLAT_Z80_CODE_LIMIT) break;
        const auto entry = static_cast<std::uint32_t>(memory[at] | memory[at + 1] << 8);
        starts.push_back({entry, true});
        push(entry, xlat_z80_origin::table, {reach::table, table.address, k});
        follow_all();
      }
    // The gaps and what their code reaches, until nothing new turns up.
    while (decode_gaps()) follow_all();
    std::vector<std::uint32_t> unsure = unsure_loads();
    if (!unsure.empty()) return unsure;
    std::sort(out.members.begin(), out.members.end(),
              [](const xlat_z80_member_plan& a, const xlat_z80_member_plan& b) {
                return a.plan.address < b.plan.address;
              });
    std::sort(
        out.refused.begin(), out.refused.end(),
        [](const xlat_z80_refusal& a, const xlat_z80_refusal& b) { return a.address < b.address; });
    std::uint32_t end = 0;
    for (const xlat_z80_member_plan& m : out.members) {
      if (m.plan.address < end) out.overlapping++;
      end = std::max<std::uint32_t>(end, m.plan.address + m.plan.length);
      if (m.plan.has_target() && m.plan.target < XLAT_Z80_CODE_LIMIT &&
          member_at[m.plan.target] < 0)
        out.targets_missing++;
    }
    return {};
  }
};

}  // namespace

// A proven constant found unsure at the end (code found later may reach its way with IFF1 set)
// is left alone from the start in a new translation, until none is.
void xlat_z80_translate(const std::uint8_t* rom, std::size_t size, const xlat_z80_hints& hints,
                        bool tracking, xlat_z80_translation* out) {
  std::vector<std::uint32_t> untracked;
  for (;;) {
    *out = xlat_z80_translation{};
    auto work = std::make_unique<analysis>(rom, size, hints, tracking, untracked, *out);
    const std::vector<std::uint32_t> unsure = work->run();
    if (unsure.empty()) return;
    untracked.insert(untracked.end(), unsure.begin(), unsure.end());
  }
}

std::string xlat_z80_format_stats(const xlat_z80_translation& t) {
  char outside[48];
  std::snprintf(outside, sizeof outside, "flow targets at 0x%04X or above",
                static_cast<unsigned>(XLAT_Z80_CODE_LIMIT));
  struct category {
    const char* label;
    std::uint32_t count;
  } categories[] = {
      {"members", static_cast<std::uint32_t>(t.members.size())},
      {"unconditional JP and JR", 0},
      {"JP (HL)", 0},
      {"LDIR", 0},
      {"DI", 0},
      {"EI", 0},
      {"IM 1", 0},
      {"HALT", 0},
      {"OUT (n),A", 0},
      {"RETN or RETI", 0},
      {"from the entry points", 0},
      {"from jump tables", 0},
      {"from linear decoding of gaps", 0},
      {"reached from gap-decoded code", 0},
      {"overlapping other members", t.overlapping},
      {"JP (HL) from tracked constants", t.tracked_targets},
      {outside, t.targets_outside},
      {"jumps and calls to no member", t.targets_missing},
      {"refused instructions reached", static_cast<std::uint32_t>(t.refused.size())},
  };
  for (const xlat_z80_member_plan& m : t.members) {
    switch (m.plan.shape) {
      case xlat_z80_shape::jp:
      case xlat_z80_shape::jr: categories[1].count++; break;
      case xlat_z80_shape::jp_hl: categories[2].count++; break;
      case xlat_z80_shape::ldir: categories[3].count++; break;
      case xlat_z80_shape::di: categories[4].count++; break;
      case xlat_z80_shape::ei: categories[5].count++; break;
      case xlat_z80_shape::im1: categories[6].count++; break;
      case xlat_z80_shape::halt: categories[7].count++; break;
      case xlat_z80_shape::out_n_a: categories[8].count++; break;
      case xlat_z80_shape::retn: categories[9].count++; break;
      default: break;
    }
    categories[10 + static_cast<int>(m.origin)].count++;
  }
  std::string text;
  if (!t.members.empty()) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-34s %04X to %04X\n", "member addresses",
                  t.members.front().plan.address, t.members.back().plan.address);
    text += line;
  }
  for (const category& c : categories) {
    char line[96];
    std::snprintf(line, sizeof line, "  %-34s %u\n", c.label, c.count);
    text += line;
  }
  for (const xlat_z80_refusal& r : t.refused) {
    char line[320];
    std::snprintf(line, sizeof line, "  refused at %04X%s, reached %s: %s\n", r.address,
                  r.deliberate ? " (deliberate)" : "", r.from.c_str(), r.why.c_str());
    text += line;
  }
  return text;
}
