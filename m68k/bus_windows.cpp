// The bus's direct windows (m68k/m68k_bus.h): closed until the run loop opens them.
#include "m68k/m68k_bus.h"

m68k_bus_windows m68k_bus_direct;
