// Placeholder for controllers and input until the real ones land: no controllers are opened.
#include "frontend/app.h"

void fe_scan_controllers() { g_app.pad_count = 0; }

void fe_inputs_release() {
  fe_input_state& s = g_app.input_state;
  s.word = 0;
  for (int i = 0; i < FE_MAX_INPUTS; ++i) {
    s.pulse[i] = 0;
    s.prev[i] = 1;
  }
  if (g_app.desc->set_inputs) g_app.desc->set_inputs(0);
}
