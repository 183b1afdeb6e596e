#include "frontend/picture.h"

#include <cmath>
#include <cstdlib>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

// The game texture's colour behind an open menu.
constexpr Uint8 DIM_RED = 90, DIM_GREEN = 90, DIM_BLUE = 100;

fe_picture_place current_place() {
  const adapter* d = g_app.desc;
  const fe_settings& s = g_app.settings;
  return {d->width, d->height, d->aspect, s.aspect_mode, s.scale_mode, s.rotation};
}

void build_scanline_texture() {
  int rows = 2 * g_app.desc->height;
  SDL_Texture* t = SDL_CreateTexture(g_app.renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STATIC, 1, rows);
  if (!t) return;
  auto* pixels = static_cast<std::uint32_t*>(std::malloc(static_cast<std::size_t>(rows) * 4));
  if (!pixels) {
    SDL_DestroyTexture(t);
    return;
  }
  for (int k = 0; k < rows; ++k) pixels[k] = k % 2 ? 0xFF000000u : 0x00000000u;
  SDL_UpdateTexture(t, nullptr, pixels, 4);
  std::free(pixels);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  g_app.scanline_texture = t;
}

void build_mask_texture(int w, int h, int type, int strength) {
  if (g_app.mask_texture) SDL_DestroyTexture(g_app.mask_texture);
  g_app.mask_texture = nullptr;
  // Remembered even when the texture cannot be made, so it is tried again only after a change.
  g_app.mask_built_for[0] = w;
  g_app.mask_built_for[1] = h;
  g_app.mask_built_for[2] = type;
  g_app.mask_built_for[3] = strength;
  if (w <= 0 || h <= 0) return;
  SDL_Texture* t =
      SDL_CreateTexture(g_app.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return;
  auto* pixels = static_cast<std::uint32_t*>(
      std::malloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4));
  if (!pixels) {
    SDL_DestroyTexture(t);
    return;
  }
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      pixels[static_cast<std::size_t>(i) * w + j] = fe_mask_pixel(type, strength, i, j);
  SDL_UpdateTexture(t, nullptr, pixels, w * 4);
  std::free(pixels);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_MOD);
  g_app.mask_texture = t;
}

}  // namespace

// Brightness is a gain applied after the gamma curve: entry i = b x (i / 255)^(1 / g), so the
// curve shapes the mid-tones and brightness then scales the result (saturating at 255).
void fe_colour_lut_build(std::uint8_t lut[256], int brightness, int gamma) {
  double b = brightness / 100.0;
  double g = gamma / 100.0;
  for (int i = 0; i < 256; ++i) {
    double v = b * std::pow(i / 255.0, 1.0 / g);
    if (v > 1.0) v = 1.0;
    lut[i] = static_cast<std::uint8_t>(v * 255.0 + 0.5);
  }
}

SDL_Rect fe_picture_layout(const fe_picture_place& p, int W, int H) {
  double x = p.aspect_mode == 1 ? static_cast<double>(p.native_w) / p.native_h : p.aspect;
  bool turned = p.rotation % 2 != 0;
  int AW = turned ? H : W;
  int AH = turned ? W : H;
  int w, h;
  if (p.scale_mode == 1) {
    int n = AH / p.native_h;
    if (n < 1) n = 1;
    auto size = [&] {
      h = n * p.native_h;
      w = p.aspect_mode == 1 ? n * p.native_w : static_cast<int>(h * x + 0.5);
    };
    size();
    while (n > 1 && (w > AW || h > AH)) {
      --n;
      size();
    }
  } else {
    w = static_cast<int>(AH * x + 0.5);
    h = AH;
    if (w > AW) {
      w = AW;
      h = static_cast<int>(AW / x + 0.5);
    }
  }
  return SDL_Rect{(W - w) / 2, (H - h) / 2, w, h};
}

std::uint32_t fe_mask_pixel(int type, int strength, int i, int j) {
  int A = 255 * strength / 100;
  int D = 255 - (2 * A) / 3;
  int c[3] = {D, D, D};
  switch (type) {
    case 1: c[j % 3] = 255; break;
    case 2:
      c[(j + (i & 2)) % 3] = 255;
      if (i % 2)
        for (int& v : c) v = v * 9 / 10;
      break;
    case 3: {
      int triad = j / 3;
      bool dark = (i % 4 == 1 && triad % 2 == 1) || (i % 4 == 3 && triad % 2 == 0);
      if (!dark) c[j % 3] = 255;
      break;
    }
    default: return 0xFFFFFFFFu;
  }
  return 0xFF000000u | static_cast<std::uint32_t>(c[0]) << 16 |
         static_cast<std::uint32_t>(c[1]) << 8 | static_cast<std::uint32_t>(c[2]);
}

void fe_picture_fetch() {
  const adapter* d = g_app.desc;
  if (d->render) {
    d->render(g_app.frame32);
    return;
  }
  if (!d->render16 || !g_app.frame16) return;
  d->render16(g_app.frame16);
  std::size_t pixels = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint32_t p = g_app.frame16[i];
    std::uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 3) | (g >> 2);
    b = (b << 3) | (b >> 2);
    g_app.frame32[i] = r << 16 | g << 8 | b;
  }
}

void fe_video_upload() {
  const adapter* d = g_app.desc;
  if (g_app.lut_dirty) {
    fe_colour_lut_build(g_app.colour_lut, g_app.settings.brightness, g_app.settings.gamma);
    g_app.lut_dirty = 0;
  }
  if (!g_app.frame32 || !g_app.frame_out) return;
  const std::uint8_t* lut = g_app.colour_lut;
  std::size_t pixels = static_cast<std::size_t>(d->width) * static_cast<std::size_t>(d->height);
  for (std::size_t i = 0; i < pixels; ++i) {
    std::uint32_t p = g_app.frame32[i];
    g_app.frame_out[i] = 0xFF000000u | static_cast<std::uint32_t>(lut[(p >> 16) & 0xFF]) << 16 |
                         static_cast<std::uint32_t>(lut[(p >> 8) & 0xFF]) << 8 | lut[p & 0xFF];
  }
  if (g_app.game_texture)
    SDL_UpdateTexture(g_app.game_texture, nullptr, g_app.frame_out, d->width * 4);
  ++g_app.picture_serial;
}

void fe_overlay_textures(const SDL_Rect& rect) {
  if (!g_app.scanline_texture) build_scanline_texture();
  const fe_settings& s = g_app.settings;
  if (s.mask <= 0) return;
  // A mask never built has type 0 recorded, so it always differs here.
  const std::int32_t* built = g_app.mask_built_for;
  if (built[0] != rect.w || built[1] != rect.h || built[2] != s.mask || built[3] != s.mask_strength)
    build_mask_texture(rect.w, rect.h, s.mask, s.mask_strength);
}

void fe_draw_picture(int W, int H, bool dimmed) {
  if (!g_app.game_texture) return;
  const fe_settings& s = g_app.settings;
  SDL_Rect rect = fe_picture_layout(current_place(), W, H);
  double angle = s.rotation * 90.0;
  if (dimmed)
    SDL_SetTextureColorMod(g_app.game_texture, DIM_RED, DIM_GREEN, DIM_BLUE);
  else
    SDL_SetTextureColorMod(g_app.game_texture, 255, 255, 255);
  SDL_RenderCopyEx(g_app.renderer, g_app.game_texture, nullptr, &rect, angle, nullptr,
                   SDL_FLIP_NONE);
  if (s.scanlines > 0) {
    fe_overlay_textures(rect);
    if (g_app.scanline_texture) {
      SDL_SetTextureAlphaMod(g_app.scanline_texture, static_cast<Uint8>(s.scanlines * 255 / 100));
      SDL_RenderCopyEx(g_app.renderer, g_app.scanline_texture, nullptr, &rect, angle, nullptr,
                       SDL_FLIP_NONE);
    }
  }
  if (s.mask > 0) {
    fe_overlay_textures(rect);
    if (g_app.mask_texture)
      SDL_RenderCopyEx(g_app.renderer, g_app.mask_texture, nullptr, &rect, angle, nullptr,
                       SDL_FLIP_NONE);
  }
}

void fe_display_apply(unsigned parts) {
  const fe_settings& s = g_app.settings;
  if (parts & FE_DISPLAY_FILTER)
    fe_set_scale_mode(g_app.renderer, g_app.game_texture,
                      s.filter ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (parts & FE_DISPLAY_VSYNC) fe_set_vsync(g_app.renderer, s.vsync);
  if (!(parts & FE_DISPLAY_WINDOW) || !g_app.window) return;
  // A pass may be half drawn: what it queued is drawn at the size it was measured for.
  if (g_app.renderer) SDL_RenderFlush(g_app.renderer);
  SDL_SetWindowFullscreen(g_app.window, s.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!s.fullscreen) {
    int scale = s.window_scale, w = 0, h = 0;
    fe_window_size(&scale, g_app.desc->height, g_app.desc->aspect, 0, 0, 0, 0, &w, &h);
    SDL_SetWindowSize(g_app.window, w, h);
  }
}

void fe_window_size(int* scale, int native_h, double aspect, int desktop_w, int desktop_h,
                    int req_w, int req_h, int* w, int* h) {
  // A multiple whose window would be wider or taller than FE_WINDOW_SIDE_MAX is brought down to
  // the largest that is not: SDL creates no larger window, further on the sizes would overflow
  // an int, and the desktop fit below would step down from a multiple in the millions one by
  // one. No screen comes near it.
  double widest = native_h * (aspect > 1.0 ? aspect : 1.0);
  if (widest > 0 && *scale * widest > FE_WINDOW_SIDE_MAX) {
    int largest = static_cast<int>(FE_WINDOW_SIDE_MAX / widest);
    if (largest < 1) largest = 1;
    fe_log("window scale %d is too large for any window; using %d", *scale, largest);
    *scale = largest;
  }
  auto compute = [&] {
    *h = *scale * native_h;
    *w = static_cast<int>(*h * aspect + 0.5);
  };
  compute();
  if (desktop_w > 0 && desktop_h > 0) {
    while (*scale > 1 && (*w > desktop_w - 40 || *h > desktop_h - 80)) {
      --*scale;
      compute();
    }
  }
  if (req_w >= FE_WINDOW_MIN_W && req_h >= FE_WINDOW_MIN_H) {
    *w = req_w;
    *h = req_h;
  }
}

// SDL's OpenGL renderer (as Debian ships it) applies a scale mode at once, outside its queue of
// batched draws, by binding the texture behind the back of its own record of the bound texture.
// The draws already queued would then be drawn with the new mode, and every later draw of the
// texture it believes bound (the font's, on a menu) would sample this one: text turned into
// boxes until another texture is drawn. So the queue is drawn first, and afterwards the texture
// is bound and released through SDL, which leaves its record and the real state agreeing.
void fe_set_scale_mode(SDL_Renderer* renderer, SDL_Texture* texture, SDL_ScaleMode mode) {
  if (!texture) return;
  SDL_RendererInfo info;
  bool opengl = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                SDL_strcmp(info.name, "opengl") == 0;
  if (renderer) SDL_RenderFlush(renderer);
  SDL_SetTextureScaleMode(texture, mode);
  if (opengl && SDL_GL_BindTexture(texture, nullptr, nullptr) == 0) SDL_GL_UnbindTexture(texture);
}

void fe_set_vsync(SDL_Renderer* renderer, int on) {
  if (!renderer) return;
  SDL_RenderFlush(renderer);
  SDL_RenderSetVSync(renderer, on ? 1 : 0);
}
