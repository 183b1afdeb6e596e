// Fitting texts into the room a layout gives them: a long line broken into pieces at spaces and
// slashes, a text shortened from its start so that its end (a path's file name) stays readable,
// one shortened in its middle so that both its beginning and its end stay, and one shortened at
// its end so that it reads from its start.
#include <cstdio>
#include <cstring>

#include "frontend/ui/ui.h"

namespace {

const char* skip_code_points(const char* p, int n) {
  while (n-- > 0 && ui_utf8_next(&p)) {}
  return p;
}

bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The first `length` bytes of `text` are no wider than `limit` at `size`.
bool piece_fits(const char* text, std::size_t length, std::int32_t size, std::int32_t limit) {
  char piece[UI_PIECE_MAX + 1];
  std::memcpy(piece, text, length);
  piece[length] = '\0';
  return ui_text_width(piece, size) <= limit;
}

// The text, or when it is wider than `limit` at `size` (or longer than the buffer), as many of its
// code points as fit around "...": of every n kept, (n + 1) / 2 from its beginning and n / 2 from
// its end with `both_ends`, else all n from its beginning.
void fit_around(const char* text, std::int32_t size, std::int32_t limit, bool both_ends, char* out,
                std::size_t out_size) {
  if (out_size == 0) return;
  std::snprintf(out, out_size, "%s", text);
  if (std::strlen(text) < out_size && ui_text_width(out, size) <= limit) return;
  int total = 0;
  for (const char* p = text; ui_utf8_next(&p);) ++total;
  auto keep = [&](int n) {
    int head = both_ends ? (n + 1) / 2 : n, tail = n - head;
    const char* head_end = skip_code_points(text, head);
    const char* rest = skip_code_points(text, total - tail);
    std::snprintf(out, out_size, "%.*s...%s", static_cast<int>(head_end - text), text, rest);
  };
  // Code points kept around the "...": the most for which the whole still fits in both the
  // room and the buffer.
  int fits = 0, too_wide = total;
  while (too_wide - fits > 1) {
    int n = (fits + too_wide) / 2;
    keep(n);
    bool whole = std::strlen(out) + 1 < out_size;
    if (whole && ui_text_width(out, size) <= limit)
      fits = n;
    else
      too_wide = n;
  }
  keep(fits);
}

}  // namespace

std::size_t ui_text_piece(const char* text, std::size_t n, std::size_t max_bytes, std::int32_t size,
                          std::int32_t limit) {
  if (max_bytes > UI_PIECE_MAX) max_bytes = UI_PIECE_MAX;
  std::size_t piece = n < max_bytes ? n : max_bytes;
  while (piece > 1 && utf8_continuation(text[piece])) --piece;
  while (!piece_fits(text, piece, size, limit)) {
    std::size_t cut = 0;
    for (std::size_t i = piece - 1; i >= 1 && cut == 0; --i) {
      if (text[i] == ' ' || text[i] == '/' || text[i] == '\\') cut = i;
    }
    if (cut == 0) {
      cut = piece - 1;
      while (cut > 0 && utf8_continuation(text[cut])) --cut;
    }
    if (cut == 0) break;
    piece = cut;
  }
  return piece;
}

void ui_fit_end(const char* text, std::int32_t size, std::int32_t limit, char* out,
                std::size_t out_size) {
  if (out_size == 0) return;
  std::snprintf(out, out_size, "%s", text);
  std::size_t n = std::strlen(text);
  if (n < out_size && ui_text_width(out, size) <= limit) return;
  // Characters leave from the front until "..." and the rest fit (the rest always fits the buffer).
  const char* p = text;
  if (out_size > 4 && n > out_size - 4) p = text + (n - (out_size - 4));
  while (utf8_continuation(*p)) ++p;
  for (; *p; ui_utf8_next(&p)) {
    std::snprintf(out, out_size, "...%s", p);
    if (ui_text_width(out, size) <= limit) return;
  }
  std::snprintf(out, out_size, "...");
}

void ui_fit_middle(const char* text, std::int32_t size, std::int32_t limit, char* out,
                   std::size_t out_size) {
  fit_around(text, size, limit, true, out, out_size);
}

void ui_fit_start(const char* text, std::int32_t size, std::int32_t limit, char* out,
                  std::size_t out_size) {
  fit_around(text, size, limit, false, out, out_size);
}

std::int32_t ui_fit_size(const char* text, std::int32_t size, std::int32_t limit) {
  std::int32_t width = ui_text_width(text, size);
  if (width <= limit) return size;
  // The proportional size first, then down a pixel at a time where rounding still overflows.
  if (width > 0 && limit > 0) size = size * limit / width;
  while (size > 1 && ui_text_width(text, size) > limit) --size;
  return size;
}

const char* ui_next_line(const char* text, std::size_t max_bytes, std::int32_t size,
                         std::int32_t limit, bool last, char* out, std::size_t out_size) {
  if (out_size == 0) return text;
  out[0] = '\0';
  std::size_t n = std::strcspn(text, "\n");
  if (n == 0) return *text ? text + 1 : text;
  if (last) {
    // The rest of the line, shortened in its middle when it is wider than the room.
    char rest[UI_LINE_REST_MAX];
    std::size_t k = n < sizeof rest - 1 ? n : sizeof rest - 1;
    while (k > 0 && k < n && utf8_continuation(text[k])) --k;
    std::memcpy(rest, text, k);
    rest[k] = '\0';
    ui_fit_middle(rest, size, limit, out, out_size);
    text += n;
    return *text ? text + 1 : text;
  }
  std::size_t piece =
      ui_text_piece(text, n, max_bytes < out_size ? max_bytes : out_size - 1, size, limit);
  std::memcpy(out, text, piece);
  out[piece] = '\0';
  text += piece;
  // The space or line break that ended the line goes with it.
  if (*text == ' ' || *text == '\n') ++text;
  return text;
}

void ui_draw_lines(SDL_Renderer* renderer, const char* text, std::size_t line_bytes, std::int32_t x,
                   std::int32_t y, std::int32_t bottom, std::int32_t size, std::int32_t limit,
                   std::uint32_t colour, int align) {
  char line[UI_LINE_REST_MAX];
  if (line_bytes == 0) return;
  if (line_bytes > sizeof line) line_bytes = sizeof line;
  std::int32_t step = ui_line_height(size);
  for (const char* p = text; *p; y += step) {
    bool last = y + 2 * step > bottom;
    p = ui_next_line(p, line_bytes - 1, size, limit, last, line, line_bytes);
    ui_draw_text(renderer, line, x, y, size, colour, align);
    if (last) break;
  }
}
