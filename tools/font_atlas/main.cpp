// font_atlas FONT OUTPUT.cpp
// Rasterises the typeface at the nominal size into the built-in font's atlas: one cell a line
// tall per glyph, in code-point order, packed left to right in rows. Writes the glyph table and
// the zlib stream of the atlas as C++ source, and prints the telling metrics. Fails (exit 1) when
// a glyph is missing, a cell leaves the atlas or the stream does not inflate to the atlas size.
// The output is rewritten only when its text changes.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "frontend/ui/font_layout.h"
#include "tools/shell.h"

namespace {

constexpr int PAD = 2;  // empty pixels either side of a glyph's advance box
constexpr std::uint32_t SOFT_HYPHEN = 0xAD;

void append(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string& s, const char* format, ...) {
  char buf[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  s += buf;
}

int fail(const char* format, const char* what, unsigned long value) {
  std::fprintf(stderr, "font_atlas: ");
  std::fprintf(stderr, format, what, value);
  std::fprintf(stderr, "\n");
  return TOOL_EXIT_FAILED;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: font_atlas FONT OUTPUT.cpp\n");
    return TOOL_EXIT_USAGE;
  }
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return fail("%s: FreeType does not start (%lu)", "", 0);
  FT_Face face;
  if (FT_New_Face(lib, argv[1], 0, &face)) {
    FT_Done_FreeType(lib);
    return fail("%s: cannot open the typeface (%lu)", argv[1], 0);
  }
  FT_Set_Pixel_Sizes(face, 0, UI_FONT_SIZE);

  // The line's ascent and descent, centred in the line height, place the baseline.
  double scale = static_cast<double>(UI_FONT_SIZE) / face->units_per_EM;
  double ascent = face->ascender * scale, descent = -face->descender * scale;
  int baseline = static_cast<int>(std::lround((UI_FONT_LINE - ascent - descent) / 2 + ascent));

  std::vector<std::uint8_t> atlas(UI_ATLAS_BYTES, 0);
  ui_glyph glyphs[UI_GLYPH_COUNT] = {};
  int pen_x = 0, row = 0, widest = 0, status = 0;
  int ink_top = UI_FONT_LINE, ink_bottom = 0;  // rows the ink reaches within a line
  for (int i = 0; i < UI_GLYPH_COUNT && status == 0; ++i) {
    std::uint32_t cp = ui_glyph_code_point(i);
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_RENDER)) {
      status = fail("%s glyph U+%04lX is missing", "", cp);
      break;
    }
    FT_GlyphSlot g = face->glyph;
    // The soft hyphen is invisible unless a line breaks at it, which this text never does.
    bool blank = cp == SOFT_HYPHEN;
    double advance = blank ? 0.0 : g->advance.x / 64.0;
    int ink_left = g->bitmap_left, ink_right = g->bitmap_left + static_cast<int>(g->bitmap.width);
    int left = -PAD, right = static_cast<int>(std::lround(advance)) + PAD;
    if (!blank && g->bitmap.width > 0) {
      // Keep one empty column inside the cell where the ink passes the padded box.
      if (ink_left - 1 < left) left = ink_left - 1;
      if (ink_right + 1 > right) right = ink_right + 1;
    }
    int w = right - left;
    if (pen_x + w > UI_ATLAS_W) {
      pen_x = 0;
      ++row;
    }
    if (row >= UI_ATLAS_ROWS) {
      status = fail("%s glyph U+%04lX does not fit the atlas", "", cp);
      break;
    }
    ui_glyph& out = glyphs[i];
    out = ui_glyph{static_cast<std::int16_t>(pen_x),
                   static_cast<std::int16_t>(row * UI_FONT_LINE),
                   static_cast<std::int16_t>(w),
                   UI_FONT_LINE,
                   static_cast<float>(advance),
                   static_cast<std::int16_t>(left),
                   0};
    if (!blank) {
      int top = baseline - g->bitmap_top;
      if (top < 0 || top + static_cast<int>(g->bitmap.rows) > UI_FONT_LINE) {
        status = fail("%s glyph U+%04lX leaves its line", "", cp);
        break;
      }
      if (g->bitmap.rows > 0 && top < ink_top) ink_top = top;
      if (top + static_cast<int>(g->bitmap.rows) > ink_bottom)
        ink_bottom = top + static_cast<int>(g->bitmap.rows);
      for (unsigned r = 0; r < g->bitmap.rows; ++r) {
        const std::uint8_t* src = g->bitmap.buffer + static_cast<long>(r) * g->bitmap.pitch;
        std::uint8_t* dst =
            &atlas[static_cast<std::size_t>(out.y + top + static_cast<int>(r)) * UI_ATLAS_W];
        for (unsigned c = 0; c < g->bitmap.width; ++c)
          dst[out.x + ink_left - left + static_cast<int>(c)] = src[c];
      }
    }
    if (advance > glyphs[widest].advance) widest = i;
    pen_x += w;
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  if (status) return status;

  std::size_t packed_size = archive_compress_bound(UI_ATLAS_BYTES);
  std::vector<std::uint8_t> packed(packed_size);
  if (!archive_compress(packed.data(), &packed_size, atlas.data(), UI_ATLAS_BYTES, 9))
    return fail("%s the atlas does not compress (%lu)", "", 0);
  std::vector<std::uint8_t> check(UI_ATLAS_BYTES + 1);
  std::size_t check_size = check.size();
  if (!archive_uncompress(check.data(), &check_size, packed.data(), packed_size) ||
      check_size != UI_ATLAS_BYTES)
    return fail("%s the atlas inflates to %lu bytes", "", static_cast<unsigned long>(check_size));

  const ui_glyph &space = glyphs[0], &question = glyphs[UI_GLYPH_REPLACEMENT],
                 &a = glyphs[ui_glyph_index('A')];
  std::printf(
      "font_atlas: %s: space advance %.3f w %d; \"?\" x %d w %d; \"A\" x %d w %d; largest advance "
      "%.3f (U+%04X); "
      "%d rows; ink on lines %d-%d; stream %lu bytes\n",
      argv[1], space.advance, space.w, question.x, question.w, a.x, a.w, glyphs[widest].advance,
      ui_glyph_code_point(widest), row + 1, ink_top, ink_bottom - 1,
      static_cast<unsigned long>(packed_size));

  std::string text = "// Generated by tools/font_atlas from the typeface; do not edit.\n";
  text +=
      "#include \"frontend/ui/font_layout.h\"\n\nconst ui_glyph ui_glyphs[UI_GLYPH_COUNT] = {\n";
  for (const ui_glyph& g : glyphs)
    append(text, "  {%d, %d, %d, %d, %.6ff, %d, %d},\n", g.x, g.y, g.w, g.h,
           static_cast<double>(g.advance), g.x_offset, g.y_offset);
  text += "};\n\nconst std::uint8_t ui_font_atlas_z[] = {";
  for (std::size_t i = 0; i < packed_size; ++i)
    append(text, "%s%u,", i % 24 ? "" : "\n  ", packed[i]);
  append(text, "\n};\n\nconst std::size_t ui_font_atlas_z_size = %lu;\n",
         static_cast<unsigned long>(packed_size));
  char msg[512];
  if (!tool_write_if_changed(argv[2], text, msg, sizeof msg)) return fail("%s", msg, 0);
  return 0;
}
