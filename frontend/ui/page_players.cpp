// The Player Controllers screen: which open controller drives each player, and the controllers
// that are open now.
#include <SDL.h>

#include <cstdio>

#include "frontend/app.h"
#include "frontend/ui/gadgets.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

constexpr int AUTOMATIC = -1, LAST_CHOICE = FE_MAX_PADS - 1;

const char* pad_name(int j) {
  const char* name = SDL_GameControllerName(g_app.pads[j]);
  return name ? name : "Controller";
}

void choice_text(std::int32_t c, char* out, std::size_t size) {
  if (c < 0)
    std::snprintf(out, size, "Automatic");
  else if (c < g_app.pad_count)
    std::snprintf(out, size, "%d: %s", c + 1, pad_name(c));
  else
    std::snprintf(out, size, "Controller %lld (not connected)", static_cast<long long>(c) + 1);
}

// One step from a stored choice, then kept within -1 .. 7. settings.ini gives the choice
// unchecked, so the sum is taken wide.
std::int32_t next_choice(std::int32_t c, int step) {
  long long next = static_cast<long long>(c) + step;
  return next < AUTOMATIC     ? AUTOMATIC
         : next > LAST_CHOICE ? LAST_CHOICE
                              : static_cast<std::int32_t>(next);
}

}  // namespace

void fe_menu_player_controllers() {
  fe_settings& s = g_app.settings;
  ui_header("Player Controllers", nullptr);
  char label[16], value[160];
  for (int p = 0; p < ui_player_count(); ++p) {
    std::int32_t& c = s.controller[p];
    std::snprintf(label, sizeof label, "Player %d", p + 1);
    choice_text(c, value, sizeof value);
    int d = ui_step_item(label, value, 1, "Coin, service and test accept every controller.");
    if (d) c = next_choice(c, d);
  }
  for (int j = 0; j < g_app.pad_count; ++j) {
    std::snprintf(label, sizeof label, "Connected %d", j + 1);
    ui_item(label, pad_name(j), 0, nullptr, nullptr);
  }
  if (g_app.pad_count == 0)
    ui_item("No controllers connected", nullptr, 0, nullptr,
            "Plug one in at any time; it is detected automatically.");
  ui_footer();
  ui_page_back(FE_SCREEN_PLAYER_CONTROLLERS);
}
