// The test trace's recorders (the trace itself is declared in ui.h).
#pragma once

#include <cstdint>

void ui_trace_text(const char* text, std::int32_t x, std::int32_t y, std::int32_t size,
                   std::uint32_t colour, int align);
void ui_trace_item(const char* label, const char* value, const char* help, std::int32_t x,
                   std::int32_t y, int enabled, bool has_delta);
