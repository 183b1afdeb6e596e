// What the Gadgets screens and the on-screen gadgets share: the gadgets' labels, and where and
// how large a stored configuration is drawn (the gadgets, their spots and sizes are named beside
// their configuration in frontend/app.h). Stored positions and sizes come from settings.ini
// unchecked; the screens name what is drawn.
#pragma once

#include <cstdint>

// The label of gadget g (0 <= g < fe_gadget_count()): a built-in name or the adapter row's label.
const char* ui_gadget_label(int g);
// The spot a stored position is drawn at: the position modulo 6 with the position's sign, so 0-5
// or, for a negative position that is not a multiple of 6, -1: drawn at the window's corner and
// named as the top left.
int ui_gadget_spot(std::int32_t position);
// The size a stored size is drawn at: 0 small, 1 medium, 2 large for any other value.
int ui_gadget_size(std::int32_t size);
const char* ui_gadget_spot_name(std::int32_t position);
const char* ui_gadget_size_name(std::int32_t size);

// The players the menus and the input display show: the descriptor's count limited to 1-4
// (2 when it gives none).
int ui_player_count();

// The on-screen gadgets over the running game.
void ui_draw_gadgets();
