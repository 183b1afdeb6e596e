// Screens not built yet: each draws nothing and takes no input. A screen's stand-in leaves this
// file when its page lands.
#include "frontend/ui/ui.h"

void fe_menu_player_controllers() {}
void fe_menu_gadgets() {}
void fe_menu_about() {}
void fe_menu_gadget_edit() {}
void ui_draw_gadgets() {}
