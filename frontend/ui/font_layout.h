// The built-in font's atlas layout, shared by the atlas generator (a build tool) and the text
// drawing: glyph cells one text line tall, packed left to right in rows, one coverage byte per
// pixel.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int UI_FONT_SIZE = 44;  // nominal size of the atlas, pixels
constexpr int UI_FONT_LINE = 58;  // line height at the nominal size; every cell is this tall
constexpr int UI_ATLAS_W = 1024;
constexpr int UI_ATLAS_ROWS = 6;
constexpr int UI_ATLAS_H = UI_ATLAS_ROWS * UI_FONT_LINE;
constexpr int UI_GLYPH_COUNT = 191;       // U+0020-U+007E, then U+00A0-U+00FF
constexpr int UI_GLYPH_REPLACEMENT = 31;  // "?", drawn for every code point without a glyph

constexpr std::size_t UI_ATLAS_BYTES = static_cast<std::size_t>(UI_ATLAS_W) * UI_ATLAS_H;

struct ui_glyph {
  std::int16_t x, y;      // top left of the cell in the atlas
  std::int16_t w, h;      // cell size in atlas pixels (h is the line height)
  float advance;          // pen advance at the nominal size
  std::int16_t x_offset;  // left edge of the cell relative to the pen, at the nominal size
  std::int16_t y_offset;  // always 0: cells start at the line's top
};

// The code point of glyph index i, and the glyph index of a code point (the replacement glyph for
// code points without one).
constexpr std::uint32_t ui_glyph_code_point(int i) { return i < 95 ? 32u + i : 65u + i; }
constexpr int ui_glyph_index(std::uint32_t cp) {
  if (cp >= 32 && cp <= 126) return static_cast<int>(cp - 32);
  if (cp >= 160 && cp <= 255) return static_cast<int>(cp - 65);
  return UI_GLYPH_REPLACEMENT;
}

// Generated at build time from the typeface: the glyph table and the zlib stream of the atlas.
extern const ui_glyph ui_glyphs[UI_GLYPH_COUNT];
extern const std::uint8_t ui_font_atlas_z[];
extern const std::size_t ui_font_atlas_z_size;
