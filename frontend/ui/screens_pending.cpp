// Screens not built yet: each draws nothing and takes no input. A screen's stand-in leaves this
// file when its page lands.
#include "frontend/ui/ui.h"

void fe_menu_main() {}
void fe_menu_paused() {}
void fe_menu_player_controllers() {}
void fe_menu_gadgets() {}
void fe_menu_about() {}
void fe_menu_slots(int) {}
void fe_menu_confirm() {}
void fe_menu_message() {}
void fe_menu_key_capture() {}
void fe_menu_gadget_edit() {}
void ui_draw_gadgets() {}
