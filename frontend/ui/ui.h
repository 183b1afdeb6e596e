// The menus and on-screen UI: the built-in font and text drawing, the filled shapes, the
// immediate-mode widgets, one function per screen and the window composition. Everything here
// runs on the main thread and works on g_app; the screen stack the pages push and pop is the
// frontend's (frontend/screens.h).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "frontend/ui/font_layout.h"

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
// Decodes one code point at *p and moves *p past it; 0 at the end of the text. Malformed
// sequences, overlong forms, surrogates and values above U+10FFFF give U+FFFD.
std::uint32_t ui_utf8_next(const char** p);

// Longest piece of a fitted line, in bytes.
enum : std::size_t { UI_PIECE_MAX = 511 };
// How many bytes of `text` (a line of n bytes, n > 0) go on one line `limit` pixels wide at
// `size`: at most max_bytes, then cut before the last space, slash or backslash past the first
// byte until the piece fits, or one character shorter when there is none. A piece keeps at least
// one character and never ends inside one.
std::size_t ui_text_piece(const char* text, std::size_t n, std::size_t max_bytes, std::int32_t size,
                          std::int32_t limit);
// The longest line `ui_next_line` shortens in its middle, in bytes; a longer one loses its end.
enum : std::size_t { UI_LINE_REST_MAX = 1024 };
// The first line of `text` broken to `limit` pixels at `size`, into out (an empty line for a
// line break at the start): a piece as ui_text_piece cuts it (at most max_bytes, and less than
// out_size), or with `last` the whole line up to the next line break, shortened in its middle when
// wider. Returns the text after the line, past the one space or line break that ended it.
const char* ui_next_line(const char* text, std::size_t max_bytes, std::int32_t size,
                         std::int32_t limit, bool last, char* out, std::size_t out_size);
// Draws `text` broken by ui_next_line into lines `limit` pixels wide at `size` and shorter than
// line_bytes (at most UI_LINE_REST_MAX), a line height apart from y down; the last line with room
// for one more below it above `bottom` takes the rest of its line.
void ui_draw_lines(SDL_Renderer* renderer, const char* text, std::size_t line_bytes, std::int32_t x,
                   std::int32_t y, std::int32_t bottom, std::int32_t size, std::int32_t limit,
                   std::uint32_t colour, int align);
// The text, or when it is wider than `limit` at `size`, "..." followed by as much of its end as
// fits.
void ui_fit_end(const char* text, std::int32_t size, std::int32_t limit, char* out,
                std::size_t out_size);
// The text, or when it is wider than `limit` at `size` (or longer than the buffer), as much of
// its beginning and its end around "..." as fits (whole code points only).
void ui_fit_middle(const char* text, std::int32_t size, std::int32_t limit, char* out,
                   std::size_t out_size);
// The text, or when it is wider than `limit` at `size` (or longer than the buffer), as much of
// its beginning as fits followed by "..." (whole code points only).
void ui_fit_start(const char* text, std::int32_t size, std::int32_t limit, char* out,
                  std::size_t out_size);
// The size at which a text fits `limit` pixels: `size` when it fits, else the size in proportion
// to the room, less a pixel at a time while rounding still overflows (at least 1).
std::int32_t ui_fit_size(const char* text, std::int32_t size, std::int32_t limit);

// ---------------------------------------------------------------------------------------------
// Filled shapes (colours 0xAABBGGRR: alpha 255 replaces, lower alpha blends)

void ui_fill_rect(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t colour);
void ui_round_rect(SDL_Renderer* renderer, int x, int y, int w, int h, int radius,
                   std::uint32_t colour);
void ui_gradient(SDL_Renderer* renderer, int x, int y, int w, int h, std::uint32_t top,
                 std::uint32_t bottom);

// ---------------------------------------------------------------------------------------------
// Window composition, sizes and colours

// The UI unit of an output size: every menu, dialog and gadget size is a percentage of it.
std::int32_t ui_unit_for(int output_w, int output_h);
// p percent of this pass's UI unit, in integer arithmetic.
std::int32_t ui_pct(std::int32_t p);
// Brings this pass's mouse position from window coordinates to output pixels, which differ on a
// scaled (high-density) display; the layout is measured in output pixels.
void ui_scale_mouse(int output_w, int output_h, int window_w, int window_h);
// The width of a dialog box of `width` pixels in this pass's output: narrower when the window
// is, so that the box keeps a margin on both sides.
std::int32_t ui_dialog_width(std::int32_t width);
// The largest box of the game's aspect within `width` x `height`: the full width when its height
// fits, else the full height.
void ui_fit_aspect(int width, int height, int* w, int* h);
// The accent colour of the settings, and the same with another alpha.
std::uint32_t ui_accent();
std::uint32_t ui_accent_alpha(std::uint32_t alpha);

// ---------------------------------------------------------------------------------------------
// Widgets

// The header of the current screen; starts a new row list. subtitle may be null or empty; one too
// wide for the window keeps its beginning, or with `subtitle_is_path` its end (a file's name).
// The rows and the footer that follow belong to this screen, whatever they push or pop.
void ui_header(const char* title, const char* subtitle, bool subtitle_is_path = false);
// One row. Returns 1 when activated this pass; *delta (when given) receives -1, +1 or 0. At
// most one row activates per pass.
std::int32_t ui_item(const char* label, const char* value, int enabled, std::int32_t* delta,
                     const char* help);
// A label as the next row of the current list can show it beside this value (none: the whole
// row): whole, or its beginning and its end around "...". A row out of view keeps it whole.
void ui_fit_label(const char* label, const char* value, char* out, std::size_t out_size);
// Applies this pass's movement to the selection, scrolls, draws the scroll bar, help and legend.
void ui_footer();
// Where the current list ends on the right, its scroll bar included: a panel drawn beside the
// list (a preview) is left out when it would start further left, over the rows' values.
std::int32_t ui_list_right();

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

// The key capture takes an event while its screen is on top.
void ui_key_capture_event(const SDL_Event& event);

// Window composition, one pass of it: background, picture, menus, banners and notices.
void fe_draw_window();

// ---------------------------------------------------------------------------------------------
// Test seam: a trace of drawn texts and rows, off unless a test switches it on.

struct ui_trace_entry {
  enum kind_t : int { TEXT, ITEM } kind;
  char text[320];           // TEXT: the text; ITEM: the label
  char value[320];          // ITEM: the value as given (empty when null)
  char help[256];           // ITEM: the help (empty when null)
  std::int32_t x, y, size;  // ITEM: the list's x and the row's top (-1 when scrolled out), no size
  std::uint32_t colour;
  std::int32_t align;
  std::int32_t enabled;    // ITEM
  std::int32_t has_delta;  // ITEM
};

// Tests point this at a buffer; every ui_draw_text and ui_item call appends while count < capacity
// (texts are recorded whether or not a font texture exists).
struct ui_trace {
  ui_trace_entry* entries;
  int capacity;
  int count;
};
extern ui_trace* g_ui_trace;
