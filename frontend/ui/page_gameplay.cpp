// The Gameplay page: the cabinet's DIP switches, one row per row of the adapter's DIP table. It
// changes only the stored DIP words; the game receives them at its next start or restart.
#include "frontend/app.h"
#include "frontend/notify.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

// The DIP word a row lives in, or null for a row that names no word of ours.
std::uint16_t* dip_word(const adapter_dip& dip) {
  if (dip.bank < 0 || dip.bank >= FE_MAX_DSW) return nullptr;
  return &g_app.settings.dsw[dip.bank];
}

int option_count(const adapter_dip& dip) {
  return ui_clamp(dip.option_count, 0, ADAPTER_DIP_MAX_OPTIONS);
}

// The last option whose value equals the bits under the mask; option 0 when none does.
int current_option(const adapter_dip& dip, std::uint16_t word) {
  std::uint16_t cur = word & dip.mask;
  int found = 0;
  for (int i = 0; i < option_count(dip); ++i)
    if (dip.options[i].value == cur) found = i;
  return found;
}

void set_bits(std::uint16_t* word, std::uint16_t mask, std::uint16_t value) {
  *word = static_cast<std::uint16_t>((*word & ~mask) | value);
}

}  // namespace

void fe_menu_gameplay() {
  const adapter* desc = g_app.desc;
  ui_header("Gameplay",
            "Cabinet DIP switches - applied when the game is next started or restarted");
  for (int i = 0; i < desc->dip_count; ++i) {
    const adapter_dip& dip = desc->dips[i];
    std::uint16_t* word = dip_word(dip);
    int count = option_count(dip);
    if (!word || count == 0) continue;  // nothing to show or to cycle
    int current = current_option(dip, *word);
    int d = ui_step_item(dip.label, dip.options[current].label, 1, nullptr);
    if (d) set_bits(word, dip.mask, dip.options[ui_wrap(current, d, count)].value);
  }
  if (ui_item("Restore Defaults", nullptr, 1, nullptr, nullptr)) {
    for (int i = 0; i < desc->dip_count; ++i)
      if (std::uint16_t* word = dip_word(desc->dips[i]))
        set_bits(word, desc->dips[i].mask, desc->dips[i].default_value & desc->dips[i].mask);
  }
  if (g_app.running && ui_item("Restart Now to Apply", nullptr, 1, nullptr, nullptr))
    fe_confirm(FE_CONFIRM_RESTART, 0,
               "Restart the game with the new switch settings? Unsaved progress will be lost.");
  ui_footer();
  ui_page_back(FE_SCREEN_GAMEPLAY);
}
