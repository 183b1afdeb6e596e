// The bus's direct windows (m68k/m68k_bus.h): closed until the run loop opens them.
#include <initializer_list>

#include "m68k/m68k_bus.h"

m68k_bus_windows m68k_bus_direct;

void m68k_bus_windows_open() {
  m68k_bus_windows& w = m68k_bus_direct;
  w = {};
  m68k_bus_open(&w);
  for (m68k_bus_window* x : {&w.rom, &w.ram}) {
    if (!x->base) x->size = 0;
    x->size &= ~1u;
    x->long_limit = x->size >= 4 ? x->size - 2 : 0;
  }
}

void m68k_bus_windows_close() { m68k_bus_direct = {}; }
