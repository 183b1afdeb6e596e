/*
 * Gives the menu tests a software renderer that draws into an ARGB8888 surface, so drawn pixels
 * can be read straight from memory. SetUp starts SDL video and the fake application and makes a
 * 1280 x 720 output. output rebuilds the surface and renderer at any size, always through release.
 * pixel, lit_span and save_png read that surface. trace_on points the global trace at a 4096-entry
 * buffer, which traced and texts read back.
 */
#include "tests/frontend/ui/ui_fixture.h"

#include <cstring>

#include "frontend/screenshot.h"

void UiTest::SetUp() {
  FrontendTest::SetUp();
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  use_fake_app();
  output(1280, 720);
}

void UiTest::TearDown() {
  // The global trace points into this fixture's buffer, so it is detached before anything else is
  // freed.
  g_ui_trace = nullptr;
  release();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  FrontendTest::TearDown();
}

void UiTest::release() {
  ui_font_destroy();
  // These textures are nulled along with the renderer, so that the application keeps no pointers
  // into a destroyed renderer.
  for (SDL_Texture** t : {&g_app.glow_texture, &g_app.backdrop_texture}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  renderer = nullptr;
  surface = nullptr;
  g_app.renderer = nullptr;
}

void UiTest::output(int w, int h) {
  // The font is checked before release destroys it; it is rebuilt on the new renderer only if one
  // was loaded.
  bool had_font = g_app.font_texture != nullptr;
  release();
  surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  g_app.renderer = renderer;
  g_app.output_w = w;
  g_app.output_h = h;
  g_app.ui_unit = ui_unit_for(w, h);
  clear(0);
  if (had_font) {
    ASSERT_TRUE(ui_font_create(renderer));
  }
}

std::uint32_t UiTest::pixel(int x, int y) const {
  const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                    static_cast<std::ptrdiff_t>(y) * surface->pitch;
  std::uint32_t p;
  std::memcpy(&p, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
  // The surface is read as a native 32-bit ARGB value, and the alpha byte is dropped: 0xFF102030
  // gives 0x102030.
  return p & 0xFFFFFF;
}

std::pair<int, int> UiTest::lit_span(int y, int x0, int x1) const {
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    if (pixel(x, y) != 0) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

void UiTest::clear(std::uint32_t rgb) {
  // With no blending, the clear colour replaces every pixel outright.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF, 255);
  SDL_RenderClear(renderer);
}

void UiTest::save_png(const std::string& file) const {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(surface->w) * surface->h * 3);
  for (int y = 0; y < surface->h; ++y)
    for (int x = 0; x < surface->w; ++x) {
      std::uint32_t p = pixel(x, y);
      std::uint8_t* o = &rgb[(static_cast<std::size_t>(y) * surface->w + x) * 3];
      o[0] = p >> 16 & 0xFF;
      o[1] = p >> 8 & 0xFF;
      o[2] = p & 0xFF;
    }
  fe_png_write(file.c_str(), rgb.data(), surface->w, surface->h);
}

void UiTest::trace_on() {
  trace_buffer.assign(4096, ui_trace_entry{});
  trace = ui_trace{trace_buffer.data(), static_cast<int>(trace_buffer.size()), 0};
  g_ui_trace = &trace;
}

std::vector<ui_trace_entry> UiTest::traced() const {
  return std::vector<ui_trace_entry>(trace_buffer.begin(), trace_buffer.begin() + trace.count);
}

std::vector<std::string> UiTest::texts() const {
  std::vector<std::string> out;
  for (const ui_trace_entry& e : traced())
    if (e.kind == ui_trace_entry::TEXT) out.push_back(e.text);
  return out;
}
