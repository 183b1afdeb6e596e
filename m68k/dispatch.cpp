// Dispatch index over the translated program's table, and the run loop.
#include "m68k/dispatch.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "m68k/m68k.h"

namespace {

// Twice as many slots as the largest table has rows: a table can never fill the index, so one slot
// always stays empty and every search ends.
constexpr uint32_t HASH_SLOTS = 2 * M68K_DISPATCH_LIMIT;
static_assert(std::has_single_bit(HASH_SLOTS), "a slot number is the low bits of a hash");
constexpr uint32_t HASH_MASK = HASH_SLOTS - 1;
constexpr int HASH_BITS = std::countr_zero(HASH_SLOTS);

constexpr uint32_t RING_SLOTS = M68K_PC_RING_SLOTS;

// One slot of the index: the PC (0 = empty), the position of its row in the table (with
// SLOT_WAIT for a wait loop) and that row's member, side by side so that a search touches one
// cache line and no table row.
struct hash_slot {
  uint32_t key;
  uint32_t index;
  m68k_member function;
};

constexpr uint32_t SLOT_WAIT = 0x80000000u;
static_assert(M68K_DISPATCH_LIMIT <= SLOT_WAIT, "a row's position leaves SLOT_WAIT clear");

// A miss's report: the most recent PCs it shows (of the ring), and the misses of the process that
// are reported (later ones are only counted, so that a program lost among untranslated addresses
// cannot flood the standard error stream).
constexpr uint32_t REPORT_PCS = 24;
constexpr uint64_t REPORTED_MISSES = 32;
static_assert(REPORT_PCS <= RING_SLOTS, "the report shows PCs the ring holds");

}  // namespace

// Process-wide: built once, never saved.
static hash_slot m68k_dispatch_hash[HASH_SLOTS];
static uint8_t m68k_dispatch_built;
// By table row: the slot where the search for the next row starts, the instruction that follows
// when a member does not branch. The run loop brings that slot to the cache while the member
// runs; built with the index.
static uint32_t m68k_next_start[M68K_DISPATCH_LIMIT];

// Process-wide run-loop record: never reset, never saved.
static uint32_t m68k_pc_ring[RING_SLOTS];
static uint32_t m68k_pc_ring_pos;
static uint32_t m68k_miss_pc;
static uint64_t m68k_misses;

uint32_t m68k_pc_hash(uint32_t pc) {
  uint32_t a = pc & 0xFFFFFEu;
  uint32_t h = (a ^ (a >> 17)) * 0x9E3779B1u;
  return ((h >> 1) & HASH_MASK) ^ (h >> (32 - HASH_BITS));
}

int m68k_dispatch_build(char* err, size_t err_size) {
  if (m68k_dispatch_built) return 1;
  const uint32_t count = m68k_dispatch_count;
  if (count >= M68K_DISPATCH_LIMIT) {
    if (err && err_size)
      std::snprintf(err, err_size,
                    "the 68000 program's dispatch table has %u rows: its index holds fewer than %u",
                    unsigned(count), unsigned(M68K_DISPATCH_LIMIT));
    return 0;
  }
  for (uint32_t i = 0; i < count; i++) {
    uint32_t pc = uint32_t(m68k_dispatch_table[i].pc);
    if (pc == 0) continue;  // 0 marks an empty slot; no member lives there
    uint32_t slot = m68k_pc_hash(pc);
    while (m68k_dispatch_hash[slot].key != 0) slot = (slot + 1) & HASH_MASK;
    const uint32_t wait = (m68k_dispatch_table[i].pc & M68K_ENTRY_WAIT) ? SLOT_WAIT : 0;
    m68k_dispatch_hash[slot] = {pc, i | wait, m68k_dispatch_table[i].function};
    if (i + 1 < count) m68k_next_start[i] = m68k_pc_hash(uint32_t(m68k_dispatch_table[i + 1].pc));
  }
  m68k_dispatch_built = 1;
  return 1;
}

// The slot of pc, or null, searched from slot. An empty slot ends the search before any key is
// compared, so address 0 (the empty key) never finds a member.
[[gnu::noinline]] static const hash_slot* probe(uint32_t pc, uint32_t slot) {
  for (;;) {
    const hash_slot& s = m68k_dispatch_hash[slot];
    if (s.key == 0) return nullptr;
    if (s.key == pc) return &s;
    slot = (slot + 1) & HASH_MASK;
  }
}

// The slot of pc, or null. Most searches end at the first slot, which the run loop tests without
// a call; the first slot of address 0 may be empty, so 0 always takes the full search.
static inline const hash_slot* find_slot(uint32_t pc) {
  const uint32_t slot = m68k_pc_hash(pc);
  const hash_slot* s = &m68k_dispatch_hash[slot];
  if (s->key == pc && pc != 0) [[likely]]
    return s;
  return probe(pc, slot);
}

static inline m68k_member find_member(uint32_t pc) {
  const hash_slot* s = find_slot(pc);
  return s ? s->function : nullptr;
}

uint32_t m68k_dispatch(m68k_context* context, uint32_t pc) {
  m68k_member member = find_member(pc);
  return member ? member(context) : M68K_NO_MEMBER;
}

int m68k_has_code(uint32_t pc) {
  m68k_dispatch_build(nullptr, 0);
  return find_member(pc) != nullptr;
}

uint32_t m68k_code_count() { return m68k_dispatch_count; }

void m68k_pc_ring_read(uint32_t ring[M68K_PC_RING_SLOTS], uint32_t* position) {
  for (uint32_t i = 0; i < RING_SLOTS; i++) ring[i] = m68k_pc_ring[i];
  *position = m68k_pc_ring_pos;
}

uint32_t m68k_missing_pc() { return m68k_miss_pc; }

uint64_t m68k_miss_count() { return m68k_misses; }

// The report of a miss: the address, the most recent PCs (newest first, the missing one
// included) and the registers.
static void report_miss(const m68k_context* c) {
  std::fprintf(stderr, "missing translated code at %06X (after %llu instructions)\n", c->pc,
               (unsigned long long)c->instructions);
  std::fputs("last PCs:", stderr);
  for (uint32_t k = 1; k <= REPORT_PCS; k++)
    std::fprintf(stderr, " %06X", m68k_pc_ring[(m68k_pc_ring_pos - k) % RING_SLOTS]);
  const uint32_t* r = c->regs;
  std::fprintf(stderr,
               "\nregisters: D0=%08X D1=%08X D2=%08X D3=%08X A0=%08X A1=%08X A2=%08X A3=%08X "
               "A4=%08X A5=%08X A6=%08X A7=%08X\n",
               r[0], r[1], r[2], r[3], r[8], r[9], r[10], r[11], r[12], r[13], r[14], r[15]);
}

// The iteration that dispatches the wait loop at here (its slot): calls the member, and when it
// branched to itself short of target, takes the remaining executions at once. Those iterations
// would all find what this one found: the member changes nothing but cycles, instructions and
// the ring, and nothing else changes inside the run loop, so no interrupt becomes acceptable and
// stopped stays clear; each would record the PC in the ring at pos onwards, call the member and
// count it, until cycles reaches target. Counts its instructions into c and returns the number
// of ring slots it used beyond pos.
// Out of line, so that the common iteration keeps nothing of it across the member's call.
[[gnu::noinline]] static uint32_t run_wait(m68k_context* c, const hash_slot* slot, uint32_t here,
                                           uint64_t target, uint32_t pos) {
  const uint64_t before = c->cycles;
  c->pc = slot->function(c);
  c->instructions++;
  const uint64_t cost = c->cycles - before;
  if (c->pc != here || c->cycles >= target || cost == 0) return 0;
  const uint64_t n = (target - c->cycles + cost - 1) / cost;
  const uint32_t written = n < RING_SLOTS ? uint32_t(n) : RING_SLOTS;
  for (uint32_t k = 0; k < written; k++) m68k_pc_ring[(pos + k) % RING_SLOTS] = here;
  c->cycles += n * cost;
  c->instructions += n;
  return uint32_t(n);  // the counter wraps as n single steps would
}

// Whether stopped or irq_pending is set, read as one: both are tested before every dispatch and
// are almost always clear.
static_assert(offsetof(m68k_context, irq_pending) == offsetof(m68k_context, stopped) + 1);
static inline bool held(const m68k_context* c) {
  uint16_t both;
  std::memcpy(&both, reinterpret_cast<const unsigned char*>(c) + offsetof(m68k_context, stopped),
              sizeof both);
  return both != 0;
}

// The loop itself, while the bus's windows are open.
static int run_loop(m68k_context* context, uint64_t target) {
  m68k_context* c = context;
  // The PC, the ring position and the instructions of this call live in registers while the
  // loop runs; c->pc is stored after every instruction (interrupt entry reads it), the ring
  // position and the count on every exit.
  uint32_t pc = c->pc;
  uint32_t pos = m68k_pc_ring_pos;
  uint64_t done = 0;
  int result = 0;
  while (c->cycles < target) {
    m68k_pc_ring[pos % RING_SLOTS] = pc;
    pos++;

    if (held(c)) [[unlikely]] {
      if (c->irq_pending && (c->irq_level == 7 || ((c->sr >> 8) & 7) < c->irq_level)) {
        m68k_take_interrupt(c);
        done++;
        pc = c->pc;
        continue;
      }
      if (c->stopped) {
        c->cycles = target;
        break;
      }
    }

    // A member may itself return 0xFFFFFFFF (a popped or computed address); that is a PC
    // like any other, and only the search for it on the next iteration decides the miss.
    const hash_slot* slot = find_slot(pc);
    if (!slot) [[unlikely]] {
      c->instructions += done;
      done = 0;
      m68k_pc_ring_pos = pos;
      m68k_miss_pc = pc;
      m68k_misses++;
      if (m68k_misses <= REPORTED_MISSES) report_miss(c);
      result = -1;
      break;
    }
    __builtin_prefetch(&m68k_dispatch_hash[m68k_next_start[slot->index & ~SLOT_WAIT]]);
    if (slot->index & SLOT_WAIT) [[unlikely]] {
      pos += run_wait(c, slot, pc, target, pos);
      pc = c->pc;
      continue;
    }
    pc = slot->function(c);
    c->pc = pc;
    done++;
  }
  c->instructions += done;
  m68k_pc_ring_pos = pos;
  return result;
}

int m68k_run(m68k_context* context, uint64_t target) {
  if (context->cycles >= target) return 0;
  m68k_bus_windows_open();
  const int result = run_loop(context, target);
  m68k_bus_windows_close();
  return result;
}
