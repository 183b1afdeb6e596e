// Placeholder for the Z80 interrupt lines and run loop until the sound side lands them: the
// request levels, NMI entry (no push) and dispatch to the target.
#include <cstdio>

#include "sound/z80.h"

static std::uint16_t placeholder_miss_pc;

void z80_set_irq(z80_context* context, int level)
{
    context->irq_request = level != 0;
}

void z80_set_nmi(z80_context* context, int level)
{
    if (level && !context->nmi_line)
        context->nmi_pending = 1;
    context->nmi_line = level != 0;
}

std::uint16_t z80_missing_pc()
{
    return placeholder_miss_pc;
}

int z80_run(z80_context* context, std::uint64_t target)
{
    while (context->cycles < target) {
        if (context->nmi_pending) {
            context->nmi_pending = 0;
            context->IFF1 = 0;
            context->pc = 0x0066;
            context->cycles += 11;
        }
        std::uint32_t next = z80_dispatch(context, context->pc);
        if (next == Z80_NO_CODE) {
            placeholder_miss_pc = context->pc;
            std::fprintf(stderr, "Z80: missing translated code at %04X\n", context->pc);
            return -1;
        }
        context->pc = std::uint16_t(next);
        context->instructions++;
    }
    return 0;
}
