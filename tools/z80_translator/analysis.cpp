// Flow analysis: which addresses of the Z80 program get members.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/shell.h"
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

// Where an origin's members come from: the proven flow (the entry points, the hinted tables and
// the JP (HL) targets they prove), or the gaps. Code found in the gaps may be data decoded as
// code, so what it reaches is decoded where it can be, but a refusal there is no error and the
// hinted data stays undecoded.
bool proven(xlat_z80_origin origin) {
  return origin == xlat_z80_origin::flow || origin == xlat_z80_origin::table;
}

struct analysis {
  std::uint8_t memory[XLAT_Z80_CODE_LIMIT + 4];
  const xlat_z80_hints& hints;
  xlat_z80_translation& out;
  std::vector<int> member_at = std::vector<int>(XLAT_Z80_CODE_LIMIT, -1);  // index into members
  std::vector<bool> refused_at = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<bool> reported_at = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<bool> covered = std::vector<bool>(XLAT_Z80_CODE_LIMIT, false);
  std::vector<std::pair<std::uint32_t, xlat_z80_origin>> work;
  std::vector<bool> tracked;  // by member: an LD HL,nn whose constant was followed
  bool tracking;

  analysis(const std::uint8_t* rom, std::size_t size, const xlat_z80_hints& h, bool track,
           xlat_z80_translation& t)
      : hints(h), out(t), tracking(track) {
    std::memset(memory, 0xFF, sizeof memory);
    std::memcpy(memory, rom, std::min<std::size_t>(size, XLAT_Z80_CODE_LIMIT));
  }

  // Decodes at `address`; 1 with the plan when it is an accepted instruction that ends below
  // the code limit.
  int decode(std::uint32_t address, xlat_z80_plan* plan, std::string* why) {
    char reason[160];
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

  void add(const xlat_z80_plan& plan, xlat_z80_origin origin) {
    member_at[plan.address] = static_cast<int>(out.members.size());
    out.members.push_back({plan, origin});
    tracked.push_back(false);
    for (int i = 0; i < plan.length; i++) covered[plan.address + i] = true;
  }

  void push(std::uint32_t address, xlat_z80_origin origin) {
    if (address >= XLAT_Z80_CODE_LIMIT) {
      if (proven(origin)) out.targets_outside++;
      return;
    }
    work.push_back({address, origin});
  }

  // Whether the instruction leaves HL as it is (memory through (HL) aside). Every shape not
  // named here may change H or L.
  static bool keeps_hl(const xlat_z80_plan& p) {
    constexpr int H = 4, L = 5, HL = 2;  // register and pair numbers of the encoding
    switch (p.shape) {
      case xlat_z80_shape::ld_r_r:
      case xlat_z80_shape::ld_r_n:
      case xlat_z80_shape::ld_r_hl:
      case xlat_z80_shape::inc_r:
      case xlat_z80_shape::dec_r: return p.x != H && p.x != L;
      case xlat_z80_shape::rot_r:
      case xlat_z80_shape::set_r:
      case xlat_z80_shape::res_r:
      case xlat_z80_shape::ld_r_ixd: return p.y != H && p.y != L;
      case xlat_z80_shape::ld_rr_nn:
      case xlat_z80_shape::ld_rr_mem:
      case xlat_z80_shape::inc_rr:
      case xlat_z80_shape::dec_rr:
      case xlat_z80_shape::pop: return p.x != HL;
      case xlat_z80_shape::nop:
      case xlat_z80_shape::ld_hl_r:
      case xlat_z80_shape::ld_hl_n:
      case xlat_z80_shape::ld_a_rr:
      case xlat_z80_shape::ld_rr_a:
      case xlat_z80_shape::ld_a_mem:
      case xlat_z80_shape::ld_mem_a:
      case xlat_z80_shape::ld_mem_rr:
      case xlat_z80_shape::ld_sp_hl:
      case xlat_z80_shape::push:
      case xlat_z80_shape::ex_af:
      case xlat_z80_shape::alu_r:
      case xlat_z80_shape::alu_n:
      case xlat_z80_shape::alu_hl:
      case xlat_z80_shape::inc_hl:
      case xlat_z80_shape::dec_hl:
      case xlat_z80_shape::neg:
      case xlat_z80_shape::daa:
      case xlat_z80_shape::cpl:
      case xlat_z80_shape::scf:
      case xlat_z80_shape::ccf:
      case xlat_z80_shape::rot_a:
      case xlat_z80_shape::bit_r:
      case xlat_z80_shape::bit_hl:
      case xlat_z80_shape::set_hl:
      case xlat_z80_shape::res_hl:
      case xlat_z80_shape::ld_ix_nn:
      case xlat_z80_shape::push_ix:
      case xlat_z80_shape::pop_ix:
      case xlat_z80_shape::add_ix_rr:
      case xlat_z80_shape::ld_ixd_r:
      case xlat_z80_shape::ld_ixd_n:
      case xlat_z80_shape::alu_ixd:
      case xlat_z80_shape::inc_ixd:
      case xlat_z80_shape::dec_ixd:
      case xlat_z80_shape::bit_ixd:
      case xlat_z80_shape::set_ixd:
      case xlat_z80_shape::res_ixd:
      case xlat_z80_shape::di:
      case xlat_z80_shape::ei:
      case xlat_z80_shape::im1:
      case xlat_z80_shape::out_n_a:
      case xlat_z80_shape::jp:
      case xlat_z80_shape::jr: return true;
      default: return false;
    }
  }

  // Follows the constant of each LD HL,nn through the code after it, straight on and through
  // unconditional jumps, as long as nothing else writes HL: a JP (HL) reached that way goes to
  // nn. A target is proven when both the load and the jump are. Returns the number of new
  // targets.
  std::uint32_t track_hl() {
    std::uint32_t found = 0;
    for (size_t i = 0; i < out.members.size(); i++) {
      const xlat_z80_member_plan load = out.members[i];
      if (tracked[i] || load.plan.shape != xlat_z80_shape::ld_rr_nn || load.plan.x != 2) continue;
      tracked[i] = true;
      std::vector<std::uint32_t> passed;
      std::uint32_t at = load.plan.next();
      while (at < XLAT_Z80_CODE_LIMIT && member_at[at] >= 0 &&
             std::find(passed.begin(), passed.end(), at) == passed.end()) {
        passed.push_back(at);
        const xlat_z80_member_plan& m = out.members[static_cast<size_t>(member_at[at])];
        if (m.plan.shape == xlat_z80_shape::jp_hl) {
          out.tracked_targets++;
          found++;
          push(static_cast<std::uint32_t>(load.plan.n), proven(load.origin) && proven(m.origin)
                                                            ? xlat_z80_origin::table
                                                            : xlat_z80_origin::gap_flow);
          break;
        }
        if (!keeps_hl(m.plan)) break;
        if (m.plan.flow == xlat_z80_flow::next)
          at = m.plan.next();
        else if (m.plan.flow == xlat_z80_flow::jump)
          at = m.plan.target;
        else
          break;
      }
    }
    return found;
  }

  // Where control can go after a member of the given origin.
  void successors(const xlat_z80_plan& plan, xlat_z80_origin origin) {
    const xlat_z80_origin next = proven(origin) ? xlat_z80_origin::flow : xlat_z80_origin::gap_flow;
    switch (plan.flow) {
      case xlat_z80_flow::next:
      case xlat_z80_flow::ret_or_next: push(plan.next(), next); break;
      case xlat_z80_flow::jump: push(plan.target, next); break;
      case xlat_z80_flow::branch:
      case xlat_z80_flow::call:
        push(plan.next(), next);
        push(plan.target, next);
        break;
      case xlat_z80_flow::ret: break;
      case xlat_z80_flow::computed: break;  // the tracking of HL may give its target
    }
  }

  void refuse(std::uint32_t address, const std::string& why) {
    reported_at[address] = true;
    const bool deliberate =
        std::find(hints.misses.begin(), hints.misses.end(), address) != hints.misses.end();
    out.refused.push_back({static_cast<std::uint16_t>(address), deliberate, why});
  }

  void follow() {
    while (!work.empty()) {
      const auto [address, origin] = work.back();
      work.pop_back();
      if (member_at[address] >= 0) continue;
      if (!proven(origin) && (refused_at[address] || is_data(address))) continue;
      if (refused_at[address] && reported_at[address]) continue;
      xlat_z80_plan plan;
      std::string why;
      if (!decode(address, &plan, &why)) {
        refused_at[address] = true;
        if (proven(origin)) refuse(address, why);
        continue;
      }
      add(plan, origin);
      successors(plan, origin);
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
        if (!refused_at[address] && decode(address, &plan, &why)) {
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

  void run() {
    for (std::uint32_t start : {0x0000u, 0x0038u, 0x0066u}) push(start, xlat_z80_origin::flow);
    for (std::uint16_t entry : hints.entries) push(entry, xlat_z80_origin::flow);
    follow_all();
    for (const xlat_z80_hints::table& table : hints.tables)
      for (std::uint32_t k = 0; k < table.count; k++) {
        const std::uint32_t at = table.address + 2 * k;
        if (at + 1 >= XLAT_Z80_CODE_LIMIT) break;
        push(static_cast<std::uint32_t>(memory[at] | memory[at + 1] << 8), xlat_z80_origin::table);
        follow_all();
      }
    // The gaps and what their code reaches, until nothing new turns up.
    while (decode_gaps()) follow_all();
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
      const bool targeted = m.plan.flow == xlat_z80_flow::jump ||
                            m.plan.flow == xlat_z80_flow::branch ||
                            m.plan.flow == xlat_z80_flow::call;
      if (targeted && m.plan.target < XLAT_Z80_CODE_LIMIT && member_at[m.plan.target] < 0)
        out.targets_missing++;
    }
  }
};

}  // namespace

void xlat_z80_translate(const std::uint8_t* rom, std::size_t size, const xlat_z80_hints& hints,
                        bool tracking, xlat_z80_translation* out) {
  *out = xlat_z80_translation{};
  auto work = std::make_unique<analysis>(rom, size, hints, tracking, *out);
  work->run();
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
    char line[256];
    std::snprintf(line, sizeof line, "  refused at %04X%s: %s\n", r.address,
                  r.deliberate ? " (deliberate)" : "", r.why.c_str());
    text += line;
  }
  return text;
}
