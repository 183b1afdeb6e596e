// The Z80 sound processor: its context, flag tables, interrupt lines, run loop and the dispatch
// table of the translated sound program. Its memory is reached through sound/z80_bus.h.
#pragma once

#include <cstddef>
#include <cstdint>

// The complete state of the Z80. Register pairs are formed high byte first (AF = A x 256 + F).
struct z80_context {
  std::uint8_t A, F, B, C, D, E, H, L;
  std::uint8_t alt_regs[8];  // A' F' B' C' D' E' H' L'
  std::uint16_t IX, IY;
  std::uint16_t SP;
  std::uint16_t pc;  // written only by the run loop and by interrupt entry
  std::uint16_t wz;  // internal address latch (MEMPTR)
  std::uint8_t I;
  std::uint8_t R;              // bits 0-6 count, bit 7 never changes by counting
  std::uint8_t IFF1, IFF2;     // adjacent: DI and EI set both in one store
  std::uint8_t IM;             // 0, 1 or 2
  std::uint8_t halted;         // set by HALT, cleared when an interrupt is taken
  std::uint8_t irq_request;    // level of the maskable interrupt request
  std::uint8_t nmi_line;       // last level driven onto the NMI input
  std::uint8_t nmi_pending;    // a rising NMI edge not yet taken
  std::uint8_t ei_delay;       // set by EI: blocks the maskable interrupt for one iteration
  std::uint64_t cycles;        // T-states since reset
  std::uint64_t instructions;  // translated instructions since reset
};

// Flag bits of F.
enum : std::uint8_t {
  Z80_FLAG_C = 0x01,
  Z80_FLAG_N = 0x02,
  Z80_FLAG_PV = 0x04,
  Z80_FLAG_X = 0x08,
  Z80_FLAG_H = 0x10,
  Z80_FLAG_Y = 0x20,
  Z80_FLAG_Z = 0x40,
  Z80_FLAG_S = 0x80,
};

// Ready-made flag bytes indexed by an 8-bit result; built once, never changed afterwards.
extern std::uint8_t z80_sz53_table[256];
extern std::uint8_t z80_bit_table[256];
extern std::uint8_t z80_sz53p_table[256];
extern std::uint8_t z80_inc_table[256];
extern std::uint8_t z80_dec_table[256];
extern std::uint8_t z80_flag_tables_built;

void z80_build_flag_tables();
void z80_reset(z80_context* context);

// Checks a context restored from outside (a save state) for values the processor can never hold.
// Returns 1 when it is sound, else 0 with a one-line reason in msg.
int z80_check_state(const z80_context* context, char* msg, std::size_t msg_size);

// Where the processor enters the program: at reset, for the maskable interrupt (in IM 0 the
// data bus reads 0xFF, RST 38H, so IM 0 and IM 1 alike) and for the NMI.
enum : std::uint16_t { Z80_RESET_ENTRY = 0x0000, Z80_IRQ_ENTRY = 0x0038, Z80_NMI_ENTRY = 0x0066 };

// Interrupt lines and run loop.
void z80_set_irq(z80_context* context, int level);
void z80_set_nmi(z80_context* context, int level);
std::uint16_t z80_missing_pc();
// Runs until cycles reaches target (absolute T-states). 0, or -1 on an untranslated address.
int z80_run(z80_context* context, std::uint64_t target);

// The translated sound program: one member per instruction address.
using z80_member = std::uint32_t (*)(z80_context* context);

inline constexpr std::uint32_t Z80_NO_CODE = 0xFFFFFFFFu;
inline constexpr std::size_t Z80_DISPATCH_SIZE = 0x8000;

extern z80_member z80_dispatch_table[Z80_DISPATCH_SIZE];
extern std::uint8_t z80_dispatch_built;

// The members as the translator emits them, in address order (defined by the generated program).
struct z80_program_entry {
  std::uint16_t address;
  z80_member member;
};
extern const z80_program_entry z80_program_entries[];
extern const std::size_t z80_program_entry_count;

void z80_dispatch_build();
// The address is taken as 16 bits. Returns the member's result, or Z80_NO_CODE. Inline: the run
// loop calls it for every instruction.
inline std::uint32_t z80_dispatch(z80_context* context, std::uint32_t address) {
  address &= 0xFFFF;
  if (address >= Z80_DISPATCH_SIZE) return Z80_NO_CODE;
  const z80_member member = z80_dispatch_table[address];
  return member ? member(context) : Z80_NO_CODE;
}

int z80_has_code(std::uint32_t address);
std::uint32_t z80_code_count();
