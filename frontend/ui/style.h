// The menus' and overlays' colours in one place (0xAABBGGRR), and the accents the settings offer.
#pragma once

#include <cstdint>
#include <iterator>

#include "frontend/settings.h"

// The colour of each accent, in the order of the accent setting's names (Azure, Amber, Crimson,
// Jade, Violet, Silver).
inline constexpr std::uint32_t ui_accent_colours[] = {
    0xffff9c40, 0xff2eb0ff, 0xff5848ec, 0xff84ce40, 0xffff70a8, 0xffece6e6,
};
static_assert(std::size(ui_accent_colours) == FE_ACCENT_COUNT);

struct ui_style_colours {
  // Header (the alpha of the fade is added to these)
  std::uint32_t header_game_title, header_title, header_subtitle;
  // Rows
  std::uint32_t label_disabled, label_selected, label_enabled;
  std::uint32_t value_enabled, value_disabled;
  // Footer and scroll bar
  std::uint32_t rule, help, legend, legend_backing;
  // Window background, the panel over a held game and the border around the picture
  std::uint32_t wallpaper_top, wallpaper_bottom;
  std::uint32_t panel_top, panel_bottom;
  std::uint32_t border_top, border_bottom, border_black;
  std::uint32_t glow_tint;  // multiplies the blurred picture of the ambient glow
  // Overlays over the running game
  std::uint32_t paused, status, toast_box, toast_text;
  // Gadgets
  std::uint32_t gadget_panel, gadget_text, gadget_player, gadget_unlit;
  // Dialogs: the shade over the window, the box, its texts and the buttons
  std::uint32_t confirm_shade, dialog_shade, dialog_box, capture_box;
  std::uint32_t question, message_bar, message_title, message_text, dialog_hint, capture_prompt;
  std::uint32_t button_off, button_text_on, button_text_off;
  // The picture panels of the Main Menu and the slot pages
  std::uint32_t picture_frame, picture_empty, picture_note;
  std::uint32_t ready_text, ready_detail, slot_info, failure, failure_detail;
  // The About page
  std::uint32_t about_text, about_detail;
};

inline constexpr ui_style_colours ui_style = {
    .header_game_title = 0x00ac9c96,
    .header_title = 0x00faf6f4,
    .header_subtitle = 0x00ac9c96,
    .label_disabled = 0xff706460,
    .label_selected = 0xffffffff,
    .label_enabled = 0xffdcd2ce,
    .value_enabled = 0xffb6a6a0,
    .value_disabled = 0xff706460,
    .rule = 0xff382c28,
    .help = 0xffbeb0aa,
    .legend = 0xff82746e,
    .legend_backing = 0xeb100a08,
    .wallpaper_top = 0xff211714,
    .wallpaper_bottom = 0xff0c0807,
    .panel_top = 0xeb100a08,
    .panel_bottom = 0xc8100a08,
    .border_top = 0xff1e1512,
    .border_bottom = 0xff0b0706,
    .border_black = 0xff000000,
    .glow_tint = 0xff504646,
    .paused = 0xe6ffffff,
    .status = 0xdc5a5aff,
    .toast_box = 0xe61a1210,
    .toast_text = 0xfff6f2f0,
    .gadget_panel = 0xaa0e0a08,
    .gadget_text = 0xfff6f2f0,
    .gadget_player = 0xffbeb0aa,
    .gadget_unlit = 0xff423632,
    .confirm_shade = 0xa0000000,
    .dialog_shade = 0xaa000000,
    .dialog_box = 0xfc261b18,
    .capture_box = 0xfa261b18,
    .question = 0xfff0eae8,
    .message_bar = 0xff5878ec,
    .message_title = 0xfffaf6f4,
    .message_text = 0xffded6d2,
    .dialog_hint = 0xffa0928c,
    .capture_prompt = 0xffd6ccc8,
    .button_off = 0xff3e302c,
    .button_text_on = 0xff100c0a,
    .button_text_off = 0xffe8e0dc,
    .picture_frame = 0xff2e221e,
    .picture_empty = 0xff120c0a,
    .picture_note = 0xff8c7e78,
    .ready_text = 0xffd6ccc8,
    .ready_detail = 0xff968882,
    .slot_info = 0xffcec2be,
    .failure = 0xff78a0ff,
    .failure_detail = 0xffd2c8c8,
    .about_text = 0xffdcd2ce,
    .about_detail = 0xffa0928c,
};
