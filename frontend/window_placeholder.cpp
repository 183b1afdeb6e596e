// Placeholder for the key capture until it lands: it ignores events.
#include "frontend/app.h"
#include "frontend/loop.h"

void ui_key_capture_event(const SDL_Event&) {}
