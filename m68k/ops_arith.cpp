// The out-of-line operations whose bodies m68k/m68k_ops.h holds: moves, additions, subtractions,
// comparisons, logical and single-operand operations, shifts, bit operations, LEA and EXG.
#include "m68k/m68k.h"
#include "m68k/m68k_ops.h"
