// The window, drawn anew every pass: the background (border and picture, or the menu's
// wallpaper), the menu panel or the on-screen gadgets, the top menu screen, then the banners and
// the notification.
#include <algorithm>
#include <cstdint>
#include <iterator>

#include "frontend/app.h"
#include "frontend/picture.h"
#include "frontend/screens.h"
#include "frontend/ui/gadgets.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

enum : int { BORDER_BLACK = 0, BORDER_GRADIENT = 1 };
enum : int { GLOW_W = 24, GLOW_H = 18 };

constexpr std::uint32_t WALLPAPER_BAR_ALPHA = 0xc8, BORDER_LINE_ALPHA = 0x0a;
constexpr int PANEL_PERCENT = 55;  // of the window's width

// The screens over which the game stays visible (dimmed, behind the panel).
bool shows_game(int screen) {
  switch (screen) {
    case FE_SCREEN_PAUSED:
    case FE_SCREEN_SAVE_STATE:
    case FE_SCREEN_LOAD_STATE:
    case FE_SCREEN_CONFIRM:
    case FE_SCREEN_MESSAGE: return true;
    default: return false;
  }
}

bool is_overlay(int screen) {
  return screen == FE_SCREEN_CONFIRM || screen == FE_SCREEN_MESSAGE ||
         screen == FE_SCREEN_KEY_CAPTURE;
}

// The pages an overlay is drawn over; beneath any other screen nothing is drawn.
bool is_page(int screen) {
  switch (screen) {
    case FE_SCREEN_MAIN_MENU:
    case FE_SCREEN_PAUSED:
    case FE_SCREEN_DISPLAY:
    case FE_SCREEN_AUDIO:
    case FE_SCREEN_CONTROLS:
    case FE_SCREEN_HOTKEYS:
    case FE_SCREEN_GAMEPLAY:
    case FE_SCREEN_EXTRAS:
    case FE_SCREEN_SAVE_STATE:
    case FE_SCREEN_LOAD_STATE:
    case FE_SCREEN_ROM_SELECTION: return true;
    default: return false;
  }
}

void draw_border(int W, int H) {
  SDL_Renderer* r = g_app.renderer;
  int border = g_app.settings.border;
  if (border == BORDER_GRADIENT) {
    ui_gradient(r, 0, 0, W, H, ui_style.border_top, ui_style.border_bottom);
    for (int k = 1; k <= 6; ++k)
      ui_fill_rect(r, 0, H * k / 7, W, 1, ui_accent_alpha(BORDER_LINE_ALPHA));
    return;
  }
  if (border != BORDER_BLACK) {
    // Ambient glow: the picture averaged down to a few cells by linear filtering, stretched
    // smoothly over the window and darkened.
    if (!g_app.glow_texture) {
      g_app.glow_texture =
          SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, GLOW_W, GLOW_H);
      if (g_app.glow_texture) {
        SDL_SetTextureScaleMode(g_app.glow_texture, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(g_app.glow_texture, SDL_BLENDMODE_NONE);
      }
    }
    // The glow is drawn into whatever is the target now (the window, or the menu's backdrop).
    SDL_Texture* target = SDL_GetRenderTarget(r);
    if (g_app.glow_texture && SDL_SetRenderTarget(r, g_app.glow_texture) == 0) {
      SDL_Texture* game = g_app.game_texture;
      // The picture at full brightness: the dimming behind a menu is left on it by the last pass.
      SDL_SetTextureColorMod(game, 255, 255, 255);
      fe_set_scale_mode(r, game, SDL_ScaleModeLinear);
      SDL_RenderCopy(r, game, nullptr, nullptr);
      fe_display_apply(FE_DISPLAY_FILTER);  // back to the filter the settings name
      SDL_SetRenderTarget(r, target);
      SDL_SetTextureColorMod(g_app.glow_texture, ui_style.glow_tint & 0xFF,
                             ui_style.glow_tint >> 8 & 0xFF, ui_style.glow_tint >> 16 & 0xFF);
      SDL_RenderCopy(r, g_app.glow_texture, nullptr, nullptr);
      return;
    }
  }
  ui_fill_rect(r, 0, 0, W, H, ui_style.border_black);
}

// The held game behind a menu: the border, the dimmed picture and the panel.
void draw_game_behind_menu(int W, int H) {
  draw_border(W, H);
  fe_draw_picture(W, H, true);
  ui_gradient(g_app.renderer, 0, 0, W * PANEL_PERCENT / 100, H, ui_style.panel_top,
              ui_style.panel_bottom);
}

// What the held game's background is drawn from; it is drawn again when any of it changes.
constexpr std::size_t KEY_SIZE = sizeof g_app.backdrop_key / sizeof g_app.backdrop_key[0];

void backdrop_key(int W, int H, std::int64_t (&key)[KEY_SIZE]) {
  const fe_settings& s = g_app.settings;
  const std::int64_t now[] = {W,
                              H,
                              reinterpret_cast<std::intptr_t>(g_app.game_texture),
                              g_app.picture_serial,
                              s.border,
                              s.accent,
                              s.scale_mode,
                              s.aspect_mode,
                              s.rotation,
                              s.scanlines,
                              s.mask,
                              s.mask_strength,
                              s.filter,
                              1};  // 0 in a key never drawn
  static_assert(std::size(now) == KEY_SIZE);
  std::copy(std::begin(now), std::end(now), key);
}

// The held game behind a menu, from a texture of the whole window drawn once while nothing in it
// changes: an idle menu then costs one copy instead of the border, the scaled picture and the
// panel every pass. False when there is no such texture (the caller draws it all).
bool draw_backdrop(int W, int H) {
  SDL_Renderer* r = g_app.renderer;
  SDL_Texture*& t = g_app.backdrop_texture;
  int tw = 0, th = 0;
  if (t && (SDL_QueryTexture(t, nullptr, nullptr, &tw, &th) != 0 || tw != W || th != H)) {
    SDL_DestroyTexture(t);
    t = nullptr;
  }
  if (!t) {
    t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H);
    if (!t) return false;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
    std::fill(std::begin(g_app.backdrop_key), std::end(g_app.backdrop_key), 0);
  }
  std::int64_t key[KEY_SIZE];
  backdrop_key(W, H, key);
  if (!std::equal(std::begin(key), std::end(key), std::begin(g_app.backdrop_key))) {
    if (SDL_SetRenderTarget(r, t) != 0) return false;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    draw_game_behind_menu(W, H);
    SDL_SetRenderTarget(r, nullptr);
    std::copy(std::begin(key), std::end(key), g_app.backdrop_key);
  }
  SDL_RenderCopy(r, t, nullptr, nullptr);
  return true;
}

// Runs the function of a screen id.
void run_screen(int screen) {
  switch (screen) {
    case FE_SCREEN_MAIN_MENU: fe_menu_main(); break;
    case FE_SCREEN_PAUSED: fe_menu_paused(); break;
    case FE_SCREEN_DISPLAY: fe_menu_display(); break;
    case FE_SCREEN_AUDIO: fe_menu_audio(); break;
    case FE_SCREEN_CONTROLS: fe_menu_controls(); break;
    case FE_SCREEN_PLAYER_CONTROLLERS: fe_menu_player_controllers(); break;
    case FE_SCREEN_HOTKEYS: fe_menu_hotkeys(); break;
    case FE_SCREEN_GAMEPLAY: fe_menu_gameplay(); break;
    case FE_SCREEN_GADGETS: fe_menu_gadgets(); break;
    case FE_SCREEN_EXTRAS: fe_menu_extras(); break;
    case FE_SCREEN_ABOUT: fe_menu_about(); break;
    case FE_SCREEN_SAVE_STATE: fe_menu_slots(1); break;
    case FE_SCREEN_LOAD_STATE: fe_menu_slots(0); break;
    case FE_SCREEN_ROM_SELECTION: fe_menu_rom_browser(); break;
    case FE_SCREEN_CONFIRM: fe_menu_confirm(); break;
    case FE_SCREEN_MESSAGE: fe_menu_message(); break;
    case FE_SCREEN_KEY_CAPTURE: fe_menu_key_capture(); break;
    case FE_SCREEN_GADGET_EDIT: fe_menu_gadget_edit(); break;
    default: break;
  }
}

// The top screen, with the page beneath an overlay drawn first without input. An overlay alone
// on the stack has the Main Menu beneath it (the screen of an empty stack).
void run_top_screen() {
  fe_screen_stack& s = g_app.screens;
  int top = fe_screen_current();
  if (is_overlay(top) && s.depth >= 1) {
    fe_menu_input saved = g_app.menu_input;
    fe_menu_input_consume();
    --s.depth;
    int beneath = fe_screen_current();
    if (is_page(beneath)) run_screen(beneath);
    ++s.depth;
    g_app.menu_input = saved;
  }
  run_screen(top);
  if (g_app.menu_open && s.depth == 0) {
    if (g_app.running)
      fe_menu_close();
    else
      fe_menu_open(FE_SCREEN_MAIN_MENU);
  }
}

void draw_banners(int W, int H) {
  SDL_Renderer* r = g_app.renderer;
  if (g_app.paused && !g_app.menu_open)
    ui_draw_text(r, "PAUSED", W / 2, ui_pct(30), ui_pct(40), ui_style.paused, UI_ALIGN_CENTRE);
  if (g_app.rewind_ring.rewinding)
    ui_draw_text(r, "<< REWIND", ui_pct(30), ui_pct(30), ui_pct(30), ui_accent(), UI_ALIGN_LEFT);
  if (g_app.status_line[0] && !g_app.menu_open)
    ui_draw_text(r, g_app.status_line, W - ui_pct(24), H - ui_pct(40), ui_pct(18), ui_style.status,
                 UI_ALIGN_RIGHT);
  const fe_toast_state& t = g_app.toast;
  if (t.text[0] && fe_now() <= t.expires) {
    // A notice wider than the window allows (a long path) is drawn smaller until it fits.
    std::int32_t size = ui_fit_size(t.text, ui_pct(22), W - ui_pct(80));
    std::int32_t bw = ui_text_width(t.text, size) + ui_pct(40),
                 bh = ui_line_height(size) + ui_pct(18);
    std::int32_t bx = (W - bw) / 2, bottom = H - ui_pct(40), by = bottom - bh;
    ui_round_rect(r, bx, by, bw, bh, ui_pct(10), ui_style.toast_box);
    ui_fill_rect(r, bx, bottom - ui_pct(3), bw, ui_pct(3), ui_accent());
    ui_draw_text(r, t.text, W / 2, by + ui_pct(8), size, ui_style.toast_text, UI_ALIGN_CENTRE);
  }
}

}  // namespace

void ui_scale_mouse(int output_w, int output_h, int window_w, int window_h) {
  if (window_w <= 0 || window_h <= 0 || (window_w == output_w && window_h == output_h)) return;
  fe_menu_input& in = g_app.menu_input;
  if (in.mouse_x >= 0)
    in.mouse_x = static_cast<int>(static_cast<long long>(in.mouse_x) * output_w / window_w);
  if (in.mouse_y >= 0)
    in.mouse_y = static_cast<int>(static_cast<long long>(in.mouse_y) * output_h / window_h);
}

void fe_draw_window() {
  SDL_Renderer* r = g_app.renderer;
  SDL_GetRendererOutputSize(r, &g_app.output_w, &g_app.output_h);
  int W = g_app.output_w, H = g_app.output_h;
  g_app.ui_unit = ui_unit_for(W, H);
  if (g_app.window) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(g_app.window, &ww, &wh);
    ui_scale_mouse(W, H, ww, wh);
  }
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);

  bool game_shown = g_app.running && (!g_app.menu_open || shows_game(fe_screen_current()));
  g_app.layout.panel_right = 0;
  if (game_shown && g_app.menu_open) {
    // The game is held while a menu is open: its background changes only with a setting.
    if (!draw_backdrop(W, H)) draw_game_behind_menu(W, H);
    g_app.layout.panel_right = W * PANEL_PERCENT / 100;
  } else if (game_shown) {
    draw_border(W, H);
    fe_draw_picture(W, H, false);
    ui_draw_gadgets();
  } else if (g_app.menu_open) {
    ui_gradient(r, 0, 0, W, H, ui_style.wallpaper_top, ui_style.wallpaper_bottom);
    ui_fill_rect(r, 0, 0, W, ui_pct(3), ui_accent_alpha(WALLPAPER_BAR_ALPHA));
  }
  if (g_app.menu_open) run_top_screen();
  draw_banners(W, H);
}
