// The built-in font: the generated table and atlas, UTF-8 decoding, measuring, and glyphs read
// back from the software renderer.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "tests/frontend/ui/ui_fixture.h"

namespace {

class FontTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(ui_font_create(renderer));
  }

  static std::vector<std::uint8_t> atlas() {
    std::vector<std::uint8_t> out(UI_ATLAS_BYTES);
    uLongf length = out.size();
    EXPECT_EQ(uncompress(out.data(), &length, ui_font_atlas_z, ui_font_atlas_z_size), Z_OK);
    EXPECT_EQ(length, UI_ATLAS_BYTES);
    return out;
  }

  static double advance(char c) {
    return ui_glyphs[ui_glyph_index(static_cast<unsigned char>(c))].advance;
  }

  // Everything drawn on the black output, as a list of (x, y, red) of lit pixels.
  std::vector<std::array<int, 3>> lit() const {
    std::vector<std::array<int, 3>> out;
    for (int y = 0; y < surface->h; ++y)
      for (int x = 0; x < surface->w; ++x)
        if (std::uint32_t p = pixel(x, y)) out.push_back({x, y, static_cast<int>(p >> 16)});
    return out;
  }
};

std::vector<std::uint32_t> decode(const char* text) {
  std::vector<std::uint32_t> out;
  for (const char* p = text; std::uint32_t cp = ui_utf8_next(&p);) out.push_back(cp);
  return out;
}

}  // namespace

TEST_F(FontTest, GlyphTableFollowsTheAtlasLayout) {
  int row_x = 0, row_y = 0;
  for (int i = 0; i < UI_GLYPH_COUNT; ++i) {
    const ui_glyph& g = ui_glyphs[i];
    if (g.x != row_x) {  // a new row starts when the cell would pass the right edge
      EXPECT_EQ(g.x, 0) << i;
      EXPECT_GT(row_x + g.w, UI_ATLAS_W) << i;
      row_y += UI_FONT_LINE;
    }
    EXPECT_EQ(g.y, row_y) << i;
    EXPECT_EQ(g.h, UI_FONT_LINE) << i;
    EXPECT_EQ(g.y_offset, 0) << i;
    EXPECT_LE(g.x_offset, -2) << i;
    EXPECT_LE(g.x + g.w, UI_ATLAS_W) << i;
    EXPECT_LT(g.y, UI_ATLAS_H) << i;
    row_x = g.x + g.w;
  }
  const ui_glyph &space = ui_glyphs[0], &nbsp = ui_glyphs[ui_glyph_index(0xA0)];
  EXPECT_EQ(ui_glyph_index(0xA0), 95);
  EXPECT_EQ(nbsp.w, space.w);
  EXPECT_EQ(nbsp.advance, space.advance);
  EXPECT_NE(nbsp.x, space.x);
  EXPECT_EQ(ui_glyphs[ui_glyph_index(0xAD)].advance, 0.0f);  // soft hyphen
  EXPECT_EQ(space.x_offset, -2);
}

TEST_F(FontTest, CellsKeepAnEmptyEdgeAndTheInvisibleGlyphsAreBlank) {
  std::vector<std::uint8_t> a = atlas();
  auto at = [&](int x, int y) { return a[static_cast<std::size_t>(y) * UI_ATLAS_W + x]; };
  for (int i = 0; i < UI_GLYPH_COUNT; ++i) {
    const ui_glyph& g = ui_glyphs[i];
    int ink = 0;
    for (int y = g.y; y < g.y + g.h; ++y) {
      EXPECT_EQ(at(g.x, y), 0) << "glyph " << i << " left edge";
      EXPECT_EQ(at(g.x + g.w - 1, y), 0) << "glyph " << i << " right edge";
      for (int x = g.x; x < g.x + g.w; ++x) ink += at(x, y) != 0;
    }
    for (int x = g.x; x < g.x + g.w; ++x) EXPECT_EQ(at(x, g.y), 0) << "glyph " << i << " top edge";
    std::uint32_t cp = ui_glyph_code_point(i);
    bool blank = cp == ' ' || cp == 0xA0 || cp == 0xAD;
    EXPECT_EQ(ink == 0, blank) << "glyph " << i;
  }
}

TEST_F(FontTest, Utf8Decoding) {
  struct row {
    const char* bytes;
    std::vector<std::uint32_t> code_points;
  } rows[] = {
      {"\xC3\xA9", {0xE9}},
      {"\xC3"
       "A",
       {0xFFFD, 'A'}},
      {"\x80", {0xFFFD}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xC2\x80\xC2\x9F", {0x80, 0x9F}},
      {"\xC2\xA0", {0xA0}},
      {"\xE2\x82", {0xFFFD}},  // a NUL inside a sequence ends the text after the replacement
      {"\xF8\x90\x80\x80",
       {0x10000}},  // leads above 0xF7 keep three bits and take three more bytes
      {"a\xBF"
       "b",
       {'a', 0xFFFD, 'b'}},
      // The least and the greatest code point of each length, and what lies beyond.
      {"\xE0\xA0\x80\xF0\x90\x80\x80", {0x800, 0x10000}},
      {"\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", {0xD7FF, 0xE000, 0x10FFFF}},
      // Overlong forms encode no character: a file name's C0 AF is no '/'.
      {"\xC0\xAF.zip", {0xFFFD, '.', 'z', 'i', 'p'}},
      {"\xC1\xBF\xE0\x80\xAF\xE0\x9F\xBF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"\xF0\x80\x80\xAF\xF0\x8F\xBF\xBF\xF8\x80\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      // Surrogates, and code points above U+10FFFF.
      {"\xED\xA0\x80\xED\xBF\xBF", {0xFFFD, 0xFFFD}},
      {"\xF4\x90\x80\x80\xF7\xBF\xBF\xBF", {0xFFFD, 0xFFFD}},
  };
  for (const row& r : rows) EXPECT_EQ(decode(r.bytes), r.code_points) << r.bytes;

  struct glyph_row {
    std::uint32_t cp;
    int index;
  } glyph_rows[] = {{' ', 0},   {'~', 94},    {0xE9, 168},  {0x80, 31},
                    {0x9F, 31}, {0xA0, 95},   {0xFF, 190},  {0x7F, 31},
                    {0x1F, 31}, {0x20AC, 31}, {0xFFFD, 31}, {0x10FFFF, 31}};
  for (const glyph_row& r : glyph_rows) EXPECT_EQ(ui_glyph_index(r.cp), r.index) << r.cp;
}

TEST_F(FontTest, MeasuresFollowTheAdvances) {
  EXPECT_EQ(ui_line_height(44), 58);
  EXPECT_EQ(ui_line_height(22), 29);
  EXPECT_EQ(ui_line_height(18), 24);  // 23.73 rounds up
  EXPECT_EQ(ui_text_width("", 44), 0);
  EXPECT_EQ(ui_text_width("   ", 44), static_cast<int>(3 * advance(' ') + 0.5));
  double hello = advance('H') + advance('e') + 2 * advance('l') + advance('o');
  EXPECT_EQ(ui_text_width("Hello", 30), static_cast<int>(hello * 30 / 44 + 0.5));
  // Malformed bytes measure as the replacement glyph; U+00E9 as its own.
  EXPECT_EQ(ui_text_width("\xC3"
                          "A",
                          44),
            static_cast<int>(advance('?') + advance('A') + 0.5));
  EXPECT_EQ(ui_text_width("\xC3\xA9", 44), static_cast<int>(ui_glyphs[168].advance + 0.5));
}

TEST_F(FontTest, AtTheNominalSizeEachCellIsCopiedAsItIs) {
  std::vector<std::uint8_t> a = atlas();
  const ui_glyph& g = ui_glyphs[ui_glyph_index('A')];
  EXPECT_EQ(ui_draw_text(renderer, "A", 100, 50, 44, 0xffffffffu, UI_ALIGN_LEFT),
            static_cast<int>(g.advance + 0.5));
  int left = 100 + g.x_offset;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) {
      int want = a[static_cast<std::size_t>(g.y + y) * UI_ATLAS_W + g.x + x];
      ASSERT_NEAR(static_cast<int>(pixel(left + x, 50 + y) >> 16), want, 1) << x << "," << y;
    }
  for (const auto& p : lit()) {
    EXPECT_GE(p[0], left);
    EXPECT_LT(p[0], left + g.w);
  }
}

TEST_F(FontTest, SpacesAdvanceWithoutDrawing) {
  EXPECT_EQ(ui_draw_text(renderer, "   ", 10, 10, 44, 0xffffffffu, UI_ALIGN_LEFT),
            ui_text_width("   ", 44));
  EXPECT_TRUE(lit().empty());
  // A space moves the next glyph by its advance.
  ui_draw_text(renderer, " A", 100, 10, 44, 0xffffffffu, UI_ALIGN_LEFT);
  std::vector<std::array<int, 3>> spaced = lit();
  clear(0);
  ui_draw_text(renderer, "A", 100 + static_cast<int>(advance(' ') + 0.5), 10, 44, 0xffffffffu,
               UI_ALIGN_LEFT);
  EXPECT_EQ(lit(), spaced);
}

TEST_F(FontTest, AlignmentMovesTheWholeText) {
  const char* text = "Menu";
  int w = ui_text_width(text, 30);
  ui_draw_text(renderer, text, 200 - w / 2, 20, 30, 0xffffffffu, UI_ALIGN_LEFT);
  std::vector<std::array<int, 3>> left = lit();
  ASSERT_FALSE(left.empty());
  struct row {
    int x, align;
  } rows[] = {{200, UI_ALIGN_CENTRE}, {200 - w / 2 + w, UI_ALIGN_RIGHT}, {200 - w / 2, 7}};
  for (const row& r : rows) {
    clear(0);
    EXPECT_EQ(ui_draw_text(renderer, text, r.x, 20, 30, 0xffffffffu, r.align), w);
    EXPECT_EQ(lit(), left) << "align " << r.align;
  }
}

TEST_F(FontTest, ScaledGlyphsAndColours) {
  // "A" at half size: a cell of 18 x 29 (w x 0.5 + 0.99, h x 0.5 + 0.99), red only.
  ui_draw_text(renderer, "A", 100, 100, 22, 0xff0000ffu, UI_ALIGN_LEFT);
  const ui_glyph& g = ui_glyphs[ui_glyph_index('A')];
  int min_x = 1 << 20, max_x = -1, min_y = 1 << 20, max_y = -1;
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x)
      if (std::uint32_t p = pixel(x, y)) {
        EXPECT_EQ(p & 0x00ffff, 0u) << "only red";
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
  int dst_x = static_cast<int>(g.x_offset * 0.5 + 100 + 0.5);
  EXPECT_GE(min_x, dst_x);
  EXPECT_LT(max_x, dst_x + static_cast<int>(g.w * 0.5 + 0.99));
  EXPECT_GE(min_y, 100);
  EXPECT_LT(max_y, 100 + 29);

  // White at half opacity: the brightest pixel is about half of full coverage.
  clear(0);
  ui_draw_text(renderer, "I", 100, 100, 44, 0x80ffffffu, UI_ALIGN_LEFT);
  int brightest = 0;
  for (const auto& p : lit()) brightest = std::max(brightest, p[2]);
  EXPECT_NEAR(brightest, 128, 2);
}

TEST_F(FontTest, NothingIsDrawnWithoutTextureOrText) {
  trace_on();
  EXPECT_EQ(ui_draw_text(renderer, nullptr, 10, 10, 44, 0xffffffffu, UI_ALIGN_LEFT), 0);
  EXPECT_EQ(ui_draw_text(renderer, "", 10, 10, 44, 0xffffffffu, UI_ALIGN_LEFT), 0);
  ui_font_destroy();
  EXPECT_EQ(g_app.font_texture, nullptr);
  EXPECT_EQ(ui_draw_text(renderer, "Text", 10, 10, 44, 0xffffffffu, UI_ALIGN_LEFT), 0);
  EXPECT_TRUE(lit().empty());
  EXPECT_GT(ui_text_width("Text", 44), 0);                         // measuring needs no texture
  EXPECT_EQ(texts(), (std::vector<std::string>{"", "", "Text"}));  // every call is traced
}

// Every call sets the modulation from its own colour, an empty text included, so no caller sees
// what the one before left.
TEST_F(FontTest, EveryCallSetsTheModulation) {
  struct row {
    const char* text;
    std::uint32_t colour;
  } rows[] = {{"A", 0xff0000ffu}, {"", 0x80112233u}, {"I", 0xfffefdfcu}};
  for (const row& r : rows) {
    ui_draw_text(renderer, r.text, 10, 10, 44, r.colour, UI_ALIGN_LEFT);
    Uint8 red, green, blue, alpha;
    SDL_GetTextureColorMod(g_app.font_texture, &red, &green, &blue);
    SDL_GetTextureAlphaMod(g_app.font_texture, &alpha);
    EXPECT_EQ(static_cast<std::uint32_t>(alpha << 24 | blue << 16 | green << 8 | red), r.colour)
        << '"' << r.text << '"';
  }
}

TEST_F(FontTest, TextureHoldsWhiteCoverage) {
  Uint32 format;
  int access, w, h;
  ASSERT_EQ(SDL_QueryTexture(g_app.font_texture, &format, &access, &w, &h), 0);
  EXPECT_EQ(format, SDL_PIXELFORMAT_ARGB8888);
  EXPECT_EQ(access, SDL_TEXTUREACCESS_STATIC);
  EXPECT_EQ(w, UI_ATLAS_W);
  EXPECT_EQ(h, UI_ATLAS_H);
  SDL_BlendMode mode;
  SDL_GetTextureBlendMode(g_app.font_texture, &mode);
  EXPECT_EQ(mode, SDL_BLENDMODE_BLEND);
}
