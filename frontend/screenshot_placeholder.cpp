// Placeholder for PNG output until the real one lands: nothing is written.
#include "frontend/app.h"

int fe_png_write(const char*, const std::uint8_t*, int, int) { return 0; }
