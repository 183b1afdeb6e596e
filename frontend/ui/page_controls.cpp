// The Controls and Hotkeys pages: the bindings of every adapter input and every hotkey, the
// controller shortcut for the menu and the stick dead zone. Both only start a capture or clear a
// binding; the Key capture screen does the capturing.
#include <SDL.h>

#include <cstdio>

#include "frontend/app.h"
#include "frontend/input.h"
#include "frontend/notify.h"
#include "frontend/screens.h"
#include "frontend/settings.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

constexpr int KEY_NAME_SIZE = 48;
constexpr int VALUE_SIZE = 200;

const char* const BINDING_HELP =
    "Enter: set key.  Right: set alternate key.  Y or Tab: set controller button.  Delete/X: "
    "clear.";

// A negative scancode means unbound and shows "-"; a scancode SDL cannot name shows "?".
void key_name(int scancode, char* out, int size) {
  if (scancode < 0) {
    std::snprintf(out, size, "-");
    return;
  }
  const char* name = SDL_GetScancodeName(static_cast<SDL_Scancode>(scancode));
  std::snprintf(out, size, "%s", name && name[0] ? name : "?");
}

// Builds "key / alternate   |   controller". For example, an unbound key with alternate X gives "-
// / X   |   " followed by the controller name.
void binding_text(const fe_binding& b, char* out, int size) {
  char key[KEY_NAME_SIZE], alt[KEY_NAME_SIZE], pad[FE_BINDING_NAME_SIZE];
  key_name(b.key, key, sizeof key);
  key_name(b.alt_key, alt, sizeof alt);
  fe_controller_binding_name(b.controller, pad, sizeof pad);
  std::snprintf(out, size, "%s / %s   |   %s", key, alt, pad);
}

// Stores the binding index, the field (0 key, 1 alternate, 2 controller, as binding_row passes
// them), the hotkey flag and the start time for the Key capture screen to read.
void start_capture(int target, int field, int is_hotkey) {
  g_app.key_capture = {target, field, is_hotkey, fe_now()};
  fe_screen_push(FE_SCREEN_KEY_CAPTURE);
}

// One binding row: Enter captures the key, Right the alternate key, special 1 (Tab, Y) the
// controller, special 2 (Delete, X) clears all three.
void binding_row(int screen, const char* label, fe_binding& b, int target, int is_hotkey,
                 const char* help) {
  // Taken before ui_item adds this row, so it is this row's own index. Right and the specials then
  // act only on the highlighted row.
  int index = g_app.layout.item_count;
  int sel = g_app.screens.selected[screen];
  char value[VALUE_SIZE];
  binding_text(b, value, sizeof value);
  std::int32_t delta = 0;
  if (ui_item(label, value, 1, &delta, help))
    start_capture(target, 0, is_hotkey);
  else if (index != sel)
    return;
  else if (delta > 0)
    start_capture(target, 1, is_hotkey);
  else if (g_app.menu_input.special == 1)
    start_capture(target, 2, is_hotkey);
  else if (g_app.menu_input.special == 2)
    b = {-1, -1, -1};
}

}  // namespace

void fe_menu_controls() {
  fe_settings& s = g_app.settings;
  ui_header("Controls", "Enter: keyboard   Right: alternate key   Y/Tab: controller   Del: clear");

  ui_named_setting_row(FE_SET_MENU_COMBO, "Quick Menu (controller)",
                       "Controller shortcut that opens the in-game menu. Esc always works.");

  if (ui_item("Hotkeys", nullptr, 1, nullptr, "Quick save/load, slots, screenshot, rewind, pause."))
    fe_screen_push(FE_SCREEN_HOTKEYS);
  if (ui_item("Player Controllers", nullptr, 1, nullptr,
              "Which connected controller drives Player 1 and Player 2."))
    fe_screen_push(FE_SCREEN_PLAYER_CONTROLLERS);

  char value[16];
  std::snprintf(value, sizeof value, "%d%%", s.deadzone);
  ui_setting_row(FE_SET_DEADZONE, "Stick Dead Zone", value, 1,
                 "Analog sticks act as the D-pad beyond this deflection.");

  const adapter* desc = g_app.desc;
  // The adapter's count is clamped to 0..FE_MAX_INPUTS, so the loop never indexes past the
  // bindings or the adapter's inputs.
  int inputs = ui_clamp(desc->input_count, 0, FE_MAX_INPUTS);
  for (int i = 0; i < inputs; ++i)
    binding_row(FE_SCREEN_CONTROLS, desc->inputs[i].label, g_app.bindings[i], i, 0, BINDING_HELP);

  if (ui_item("Restore Default Controls", nullptr, 1, nullptr, nullptr))
    fe_confirm(FE_CONFIRM_RESET_CONTROLS, 0,
               "Restore all default keyboard and controller mappings?");
  ui_footer();
  ui_page_back(FE_SCREEN_CONTROLS);
}

void fe_menu_hotkeys() {
  ui_header("Hotkeys", "Enter: key   Right: alternate key   Y/Tab: controller   Del: clear");
  // The hotkey flag 1 sends captures to hotkey_bindings; only the first row carries the Esc help.
  for (int i = 0; i < FE_HOTKEY_COUNT; ++i)
    binding_row(FE_SCREEN_HOTKEYS, fe_hotkeys[i].label, g_app.hotkey_bindings[i], i, 1,
                i == 0 ? "Esc is always available as a fallback for the menu." : nullptr);
  ui_footer();
  ui_page_back(FE_SCREEN_HOTKEYS);
}
