// The built-in font: the atlas inflated into one white texture whose alpha is the coverage, and
// text measured and drawn glyph by glyph from it.

#include <cstdio>
#include <cstdlib>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/ui/trace.h"
#include "frontend/ui/ui.h"

namespace {

// Returned for any byte sequence that encodes no character.
constexpr std::uint32_t REPLACEMENT_CHAR = 0xFFFD;
constexpr std::uint32_t SURROGATE_FIRST = 0xD800, SURROGATE_LAST = 0xDFFF;
constexpr std::uint32_t LAST_CODE_POINT = 0x10FFFF;
// The least code point a sequence of a lead and 1, 2 or 3 continuation bytes encodes; a smaller
// one is an overlong form (C0 AF would be '/').
constexpr std::uint32_t least_code_point[4] = {0, 0x80, 0x800, 0x10000};

// Nominal advances summed; a code point without a glyph counts as the replacement glyph.
double advance_sum(const char* text) {
  double sum = 0;
  for (const char* p = text; std::uint32_t cp = ui_utf8_next(&p);)
    sum += ui_glyphs[ui_glyph_index(cp)].advance;
  return sum;
}

}  // namespace

// Decodes one code point and moves *p past it; at the terminator it returns 0 without moving, and
// 0 is returned nowhere else. A stray continuation byte costs one byte; a cut-short sequence stops
// before the breaking byte, so the terminator is never passed. C3 A9 gives 0x03 << 6 | 0x29 =
// 0xE9.
std::uint32_t ui_utf8_next(const char** p) {
  const auto* s = reinterpret_cast<const unsigned char*>(*p);
  unsigned lead = *s;
  if (lead == 0) return 0;
  ++s;
  int more;
  std::uint32_t cp;
  if (lead < 0x80) {
    *p = reinterpret_cast<const char*>(s);
    return lead;
  } else if (lead < 0xC0) {
    *p = reinterpret_cast<const char*>(s);
    return REPLACEMENT_CHAR;
  } else if (lead < 0xE0) {
    more = 1;
    cp = lead & 0x1F;
  } else if (lead < 0xF0) {
    more = 2;
    cp = lead & 0x0F;
  } else {
    more = 3;
    cp = lead & 0x07;
  }
  const std::uint32_t least = least_code_point[more];
  for (; more > 0; --more, ++s) {
    // A byte that does not continue the sequence starts the next step.
    if ((*s & 0xC0) != 0x80) {
      *p = reinterpret_cast<const char*>(s);
      return REPLACEMENT_CHAR;
    }
    cp = cp << 6 | (*s & 0x3F);
  }
  *p = reinterpret_cast<const char*>(s);
  // Overlong forms, surrogates and values beyond Unicode encode no character.
  if (cp < least || (cp >= SURROGATE_FIRST && cp <= SURROGATE_LAST) || cp > LAST_CODE_POINT)
    return REPLACEMENT_CHAR;
  return cp;
}

// Advances are at UI_FONT_SIZE (44) and scale linearly: a sum of 88 at size 22 is 44 pixels.
std::int32_t ui_text_width(const char* text, std::int32_t size) {
  return static_cast<std::int32_t>(advance_sum(text) * size / UI_FONT_SIZE + 0.5);
}

// 58 at size 44; size 22 gives 29.
std::int32_t ui_line_height(std::int32_t size) {
  return static_cast<std::int32_t>(size / static_cast<double>(UI_FONT_SIZE) * UI_FONT_LINE + 0.5);
}

std::int32_t ui_draw_text(SDL_Renderer* renderer, const char* text, std::int32_t x, std::int32_t y,
                          std::int32_t size, std::uint32_t colour, int align) {
  // Traced before the font check, so a call is traced even when nothing is drawn.
  ui_trace_text(text, x, y, size, colour, align);
  SDL_Texture* font = g_app.font_texture;
  if (!font || !text) return 0;
  // Measured first to place the left edge: right alignment ends the text at x, centre splits it
  // around x.
  std::int32_t width = ui_text_width(text, size);
  std::int32_t left = align == UI_ALIGN_RIGHT    ? x - width
                      : align == UI_ALIGN_CENTRE ? x - width / 2
                                                 : x;
  // The atlas is white, so colour and alpha modulation tint it, in the fill colours' byte order.
  SDL_SetTextureColorMod(font, colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF);
  SDL_SetTextureAlphaMod(font, colour >> 24);
  double scale = size / static_cast<double>(UI_FONT_SIZE);
  double pen = left;
  for (const char* p = text; std::uint32_t cp = ui_utf8_next(&p);) {
    const ui_glyph& g = ui_glyphs[ui_glyph_index(cp)];
    // Spaces draw nothing but advance the pen.
    if (cp != ' ') {
      SDL_Rect src{g.x, g.y, g.w, g.h};
      // Position rounded, size rounded up so a scaled glyph is not cut a pixel short.
      SDL_Rect dst{static_cast<int>(g.x_offset * scale + pen + 0.5), y,
                   static_cast<int>(g.w * scale + 0.99), static_cast<int>(g.h * scale + 0.99)};
      SDL_RenderCopy(renderer, font, &src, &dst);
    }
    pen += g.advance * scale;
  }
  return width;
}

bool ui_font_create(SDL_Renderer* renderer) {
  // The inflated atlas must be exactly UI_ATLAS_BYTES; any other length fails, and buffers are
  // freed on every failure path.
  auto* coverage = static_cast<std::uint8_t*>(std::malloc(UI_ATLAS_BYTES));
  if (!coverage) return false;
  std::size_t length = UI_ATLAS_BYTES;
  if (!archive_uncompress(coverage, &length, ui_font_atlas_z, ui_font_atlas_z_size) ||
      length != UI_ATLAS_BYTES) {
    std::free(coverage);
    return false;
  }
  auto* texels = static_cast<std::uint32_t*>(std::malloc(UI_ATLAS_BYTES * sizeof(std::uint32_t)));
  if (!texels) {
    std::free(coverage);
    return false;
  }
  // White texels whose alpha is the coverage.
  for (std::size_t i = 0; i < UI_ATLAS_BYTES; ++i)
    texels[i] = static_cast<std::uint32_t>(coverage[i]) << 24 | 0x00FFFFFFu;
  std::free(coverage);
  g_app.font_texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, UI_ATLAS_W, UI_ATLAS_H);
  if (!g_app.font_texture) {
    std::free(texels);
    return false;
  }
  SDL_UpdateTexture(g_app.font_texture, nullptr, texels,
                    UI_ATLAS_W * static_cast<int>(sizeof(std::uint32_t)));
  SDL_SetTextureBlendMode(g_app.font_texture, SDL_BLENDMODE_BLEND);
  // Linear filtering, as glyphs are drawn scaled from the 44-pixel atlas.
  SDL_SetTextureScaleMode(g_app.font_texture, SDL_ScaleModeLinear);
  std::free(texels);
  return true;
}

// Cleared so a second call does nothing and ui_draw_text draws nothing until the font is made
// again.
void ui_font_destroy() {
  if (g_app.font_texture) SDL_DestroyTexture(g_app.font_texture);
  g_app.font_texture = nullptr;
}
