// Picture output: the adapter's picture fetched, brightness and gamma, upload, placement on screen
// with rotation and the simulated scanlines and phosphor mask, and the window mode.
#pragma once

#include <SDL.h>

#include <cstdint>

// The brightness and gamma lookup table (both in percent).
void fe_colour_lut_build(std::uint8_t lut[256], int brightness, int gamma);

// Fetches the adapter's picture into frame32 (through frame16 for an adapter with the 16-bit
// render entry only).
void fe_picture_fetch();

// Applies brightness and gamma to frame32 and uploads the result to the game texture.
void fe_video_upload();

// Where the picture goes in an area of W x H: fit or integer scaling (scale_mode 1), the game's
// aspect or square pixels (aspect_mode 1), quarter turns.
struct fe_picture_place {
  int native_w, native_h;
  double aspect;  // the game's display aspect, width / height
  int aspect_mode;
  int scale_mode;
  int rotation;
};
SDL_Rect fe_picture_layout(const fe_picture_place& place, int W, int H);

// One pixel of the phosphor mask (type 1 aperture grille, 2 shadow mask, 3 slot mask) at row i,
// column j, opaque 0xFFRRGGBB.
std::uint32_t fe_mask_pixel(int type, int strength, int i, int j);

// Lays out and draws the game picture with its overlays in an area of W x H (the viewport).
void fe_draw_picture(int W, int H, bool dimmed);

// Creates the scanline texture when missing and rebuilds the mask texture when the rectangle,
// type or strength changed.
void fe_overlay_textures(const SDL_Rect& rect);

// The parts of the display's SDL state that follow the settings.
enum fe_display_part : unsigned {
  FE_DISPLAY_FILTER = 1,  // the game texture's scale mode (filter)
  FE_DISPLAY_VSYNC = 2,   // the renderer's vertical sync (vsync)
  FE_DISPLAY_WINDOW = 4,  // full screen, or the window size for the scale when windowed
  FE_DISPLAY_ALL = FE_DISPLAY_FILTER | FE_DISPLAY_VSYNC | FE_DISPLAY_WINDOW,
};
// Applies those parts of the display settings to SDL, in the middle of a pass as well: what the
// pass queued so far is drawn first. Each part does nothing without its SDL object.
void fe_display_apply(unsigned parts);

// The smallest window, whether asked for (--window) or set.
enum : int { FE_WINDOW_MIN_W = 320, FE_WINDOW_MIN_H = 240 };
// The widest or tallest window a scale may ask for: far beyond any screen, and the largest
// window SDL creates.
constexpr int FE_WINDOW_SIDE_MAX = 16384;

// The window size for a scale, shrinking the scale while the window would not fit the desktop
// (desktop_w 0: unknown) or a side would pass FE_WINDOW_SIDE_MAX. A requested size of at least FE_WINDOW_MIN_W x FE_WINDOW_MIN_H wins.
void fe_window_size(int* scale, int native_h, double aspect, int desktop_w, int desktop_h,
                    int req_w, int req_h, int* w, int* h);

// Sets a texture's scale mode or the renderer's vertical sync in the middle of a pass, between
// the draws already queued and the ones to come. Either does nothing without its object.
void fe_set_scale_mode(SDL_Renderer* renderer, SDL_Texture* texture, SDL_ScaleMode mode);
void fe_set_vsync(SDL_Renderer* renderer, int on);
