// The menus and on-screen UI: the built-in font and text drawing, the filled shapes, the
// immediate-mode widgets and the screen stack, and one function per screen. Everything here
// runs on the main thread and works on g_app.
#pragma once

#include <SDL.h>

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Built-in font and text

enum ui_align : int { UI_ALIGN_LEFT = 0, UI_ALIGN_CENTRE = 1, UI_ALIGN_RIGHT = 2 };

// Creates the font texture from the built-in atlas; true when it exists afterwards.
bool ui_font_create(SDL_Renderer* renderer);
void ui_font_destroy();
// Width in pixels of a UTF-8 text at a size; needs no texture.
std::int32_t ui_text_width(const char* text, std::int32_t size);
std::int32_t ui_line_height(std::int32_t size);
// Draws a UTF-8 text with its line top at y; colour 0xAABBGGRR. Returns the drawn width, 0 when
// there is no font texture or no text.
std::int32_t ui_draw_text(SDL_Renderer* renderer, const char* text, std::int32_t x, std::int32_t y,
                          std::int32_t size, std::uint32_t colour, int align);

// ---------------------------------------------------------------------------------------------
// Filled shapes (colours 0xAABBGGRR: alpha 255 replaces, lower alpha blends)

void ui_fill_rect(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t colour);
void ui_round_rect(SDL_Renderer* renderer, int x, int y, int w, int h, int radius, std::uint32_t colour);
void ui_gradient(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t top, std::uint32_t bottom);

// ---------------------------------------------------------------------------------------------
// Widgets and the screen stack

// The header of the current screen; starts a new row list. subtitle may be null or empty.
void ui_header(const char* title, const char* subtitle);
// One row. Returns 1 when activated this pass; *delta (when given) receives -1, +1 or 0.
std::int32_t ui_item(const char* label, const char* value, int enabled, std::int32_t* delta, const char* help);
// Applies this pass's movement to the selection, scrolls, draws the scroll bar, help and legend.
void ui_footer();

// Screen push and pop as every page performs them.
void ui_push(int screen);
void ui_pop();
// The screen on top of the stack (Main Menu when the stack is empty).
int ui_current_screen();
// The accent colour of the settings, and the same with another alpha.
std::uint32_t ui_accent();
std::uint32_t ui_accent_alpha(std::uint32_t alpha);

// ---------------------------------------------------------------------------------------------
// Screens: each runs once per pass while it is on top (or beneath an overlay, with no input).

void fe_menu_main();
void fe_menu_paused();
void fe_menu_display();
void fe_menu_audio();
void fe_menu_controls();
void fe_menu_player_controllers();
void fe_menu_hotkeys();
void fe_menu_gameplay();
void fe_menu_gadgets();
void fe_menu_extras();
void fe_menu_about();
void fe_menu_slots(int mode);  // 1 Save State, 0 Load State
void fe_menu_rom_browser();
void fe_menu_confirm();
void fe_menu_message();
void fe_menu_key_capture();
void fe_menu_gadget_edit();

// Runs the function of a screen id.
void ui_run_screen(int screen);

// The key capture takes an event while its screen is on top.
void ui_key_capture_event(const SDL_Event& event);

// The on-screen gadgets over the running game.
void ui_draw_gadgets();

// ---------------------------------------------------------------------------------------------
// Test seam: a trace of drawn texts and rows, off unless a test switches it on.

struct ui_trace_entry {
  enum kind_t : int { TEXT, ITEM } kind;
  char text[320];   // TEXT: the text; ITEM: the label
  char value[320];  // ITEM: the value as given (empty when null)
  char help[256];   // ITEM: the help (empty when null)
  std::int32_t x, y, size;
  std::uint32_t colour;
  std::int32_t align;
  std::int32_t enabled;   // ITEM
  std::int32_t has_delta; // ITEM
};

// Tests point this at a buffer; every ui_draw_text and ui_item call appends while count < capacity.
struct ui_trace {
  ui_trace_entry* entries;
  int capacity;
  int count;
};
extern ui_trace* g_ui_trace;
