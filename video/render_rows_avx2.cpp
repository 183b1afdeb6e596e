// The kernels of render_rows.cpp with AVX2, for processors that have it (checked at run time;
// the rest of the program keeps the build's default instruction set).
#include "video/render_internal.h"

const render_kernels* render_kernels_avx2() { return nullptr; }
