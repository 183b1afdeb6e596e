/*
 * Records drawn texts and menu rows for tests into the buffer g_ui_trace points at, one entry per
 * call. With no trace, no buffer or a full one, each call is dropped. Strings are cut to fit their
 * fields, and null ones are stored as empty.
 */
#include "frontend/ui/trace.h"

#include <cstdio>

#include "frontend/ui/ui.h"

ui_trace* g_ui_trace = nullptr;

namespace {

ui_trace_entry* next_entry() {
  ui_trace* t = g_ui_trace;
  if (!t || !t->entries || t->count >= t->capacity) return nullptr;
  // Claims the slot and zeroes it, so fields a caller leaves unset (size, colour and align for an
  // ITEM) read 0.
  ui_trace_entry* e = &t->entries[t->count++];
  *e = ui_trace_entry{};
  return e;
}

void copy(char* dst, std::size_t size, const char* src) {
  // snprintf truncates to size and always terminates.
  std::snprintf(dst, size, "%s", src ? src : "");
}

}  // namespace

void ui_trace_text(const char* text, std::int32_t x, std::int32_t y, std::int32_t size,
                   std::uint32_t colour, int align) {
  ui_trace_entry* e = next_entry();
  if (!e) return;
  e->kind = ui_trace_entry::TEXT;
  copy(e->text, sizeof e->text, text);
  e->x = x;
  e->y = y;
  e->size = size;
  e->colour = colour;
  e->align = align;
}

void ui_trace_item(const char* label, const char* value, const char* help, std::int32_t x,
                   std::int32_t y, int enabled, bool has_delta) {
  ui_trace_entry* e = next_entry();
  if (!e) return;
  e->kind = ui_trace_entry::ITEM;
  copy(e->text, sizeof e->text, label);
  copy(e->value, sizeof e->value, value);
  copy(e->help, sizeof e->help, help);
  e->x = x;
  e->y = y;
  e->enabled = enabled;
  e->has_delta = has_delta ? 1 : 0;
}
