#include "frontend/app.h"

fe_app g_app;

std::uint64_t fe_now() { return g_app.clock ? g_app.clock() : SDL_GetPerformanceCounter(); }
