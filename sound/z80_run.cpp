// The Z80's interrupt lines and its run loop: the only place where interrupts are taken, where
// HALT is waited out and where pc changes.
#include <cstdio>

#include "sound/z80_ops.h"

namespace {

std::uint16_t z80_miss_pc;

// Interrupt entry: leave a HALT behind, push the return address.
void z80_enter(z80_context* z) {
  if (z->halted) {
    z->halted = 0;
    z->pc = static_cast<std::uint16_t>(z->pc + 1);
  }
  z80_push(z, z->pc);
}

}  // namespace

void z80_set_irq(z80_context* z, int level) { z->irq_request = level ? 1 : 0; }

void z80_set_nmi(z80_context* z, int level) {
  if (level && !z->nmi_line) z->nmi_pending = 1;
  z->nmi_line = level ? 1 : 0;
}

std::uint16_t z80_missing_pc() { return z80_miss_pc; }

namespace {

// Interrupts and HALT, the uncommon part of an iteration. Returns 1 when the slice ends here
// (HALT burns it), else 0.
[[gnu::noinline]] int z80_interrupts_and_halt(z80_context* z, std::uint64_t target) {
  if (z->nmi_pending) {
    z->nmi_pending = 0;
    z->IFF1 = 0;
    z80_enter(z);
    z->pc = z->wz = Z80_NMI_ENTRY;
    z->cycles += 11;
    z80_refresh(z, 1);
  } else if (z->irq_request && z->IFF1 && !z->ei_delay) {
    z->IFF1 = z->IFF2 = 0;
    z->irq_request = 0;
    z80_refresh(z, 1);
    z80_enter(z);
    if (z->IM >= 2) {
      // The data bus reads 0xFF during the acknowledge.
      const std::uint16_t table = static_cast<std::uint16_t>(z->I << 8 | 0xFF);
      z->pc = z80_read16(table);
      z->cycles += 19;
    } else {
      z->pc = Z80_IRQ_ENTRY;
      z->cycles += 13;
    }
    z->wz = z->pc;
  }
  z->ei_delay = 0;
  if (!z->halted) return 0;
  // Burn the rest of the slice in 4-T-state steps, each one refresh.
  const std::uint64_t steps = (target - z->cycles + 3) / 4;
  z->cycles += 4 * steps;
  z80_refresh(z, static_cast<unsigned>(steps & 0x7F));
  return 1;
}

}  // namespace

int z80_run(z80_context* z, std::uint64_t target) {
  if (z->cycles >= target) return 0;
  do {
    if (__builtin_expect(z->nmi_pending | z->irq_request | z->halted, 0)) {
      if (z80_interrupts_and_halt(z, target)) return 0;
    } else {
      z->ei_delay = 0;
    }
    const std::uint32_t next = z80_dispatch(z, z->pc);
    if (next == Z80_NO_CODE) {
      z80_miss_pc = z->pc;
      std::fprintf(stderr, "Z80: missing translated code at %04X\n", z->pc);
      return -1;
    }
    z->pc = static_cast<std::uint16_t>(next);
    z->instructions++;
  } while (z->cycles < target);
  return 0;
}
