// The Save State and Load State screens: the slots with their saved times, a preview of the
// selected one, and saving, loading, overwriting and deleting.
#include <cstdio>
#include <ctime>

#include "frontend/app.h"
#include "frontend/commands.h"
#include "frontend/notify.h"
#include "frontend/screens.h"
#include "frontend/state.h"
#include "frontend/ui/style.h"
#include "frontend/ui/ui.h"

namespace {

enum : int { MODE_LOAD = 0, MODE_SAVE = 1 };

// The saved time as local time; "unknown" when the stored seconds name no representable time.
void saved_time_text(std::int64_t saved_at, char* out, std::size_t size) {
  std::time_t t = static_cast<std::time_t>(saved_at);
  std::tm local;
  if (!localtime_r(&t, &local) || std::strftime(out, size, "%Y-%m-%d %H:%M", &local) == 0)
    std::snprintf(out, size, "unknown");
}

// The row's label: "Autosave", or "Slot N" followed by the current slot's mark.
void slot_label(int slot, char* out, std::size_t size) {
  if (slot == 0)
    std::snprintf(out, size, "Autosave");
  else
    std::snprintf(out, size, "Slot %d%s", slot, slot == g_app.current_slot ? "  *" : "");
}

void slot_value(const fe_slot_info& info, char* out, std::size_t size) {
  if (!info.exists)
    std::snprintf(out, size, "Empty");
  else if (!info.valid)
    std::snprintf(out, size, "Unusable");
  else
    saved_time_text(info.saved_at, out, size);
}

void activate(int mode, int slot, const char* label, const char* value) {
  const fe_slot_info& info = g_app.slots[slot];
  if (mode == MODE_SAVE && info.exists) {
    fe_confirm(FE_CONFIRM_OVERWRITE_SLOT, slot, "Overwrite slot %d (saved %s)?", slot, value);
  } else if (mode == MODE_SAVE) {
    fe_command_slot_save(slot);
  } else if (g_app.running) {
    fe_confirm(FE_CONFIRM_LOAD_SLOT, slot, "Load %s? Unsaved progress will be lost.", label);
  } else {
    fe_command_slot_load(slot);
  }
}

// The selected slot's thumbnail (or why there is none) with its time and frame count below.
void preview(const fe_slot_info& info) {
  SDL_Renderer* r = g_app.renderer;
  int W = g_app.output_w, H = g_app.output_h, u = g_app.ui_unit;
  int px = W * 52 / 100, py = ui_pct(150);
  int pw = W - px - ui_pct(60), ph = H - ui_pct(160) - py;
  if (px - ui_pct(8) < ui_list_right()) return;
  int w = 0, h = 0;
  ui_fit_aspect(pw, ph, &w, &h);
  ui_round_rect(r, px - ui_pct(8), py - ui_pct(8), w + ui_pct(16), h + ui_pct(16), u / 10,
                ui_style.picture_frame);
  if (info.valid && info.thumbnail) {
    SDL_Rect rect = {px, py, w, h};
    SDL_RenderCopy(r, info.thumbnail, nullptr, &rect);
  } else {
    ui_fill_rect(r, px, py, w, h, ui_style.picture_empty);
    ui_draw_text(r, info.exists ? "Unusable" : "Empty", px + w / 2, py + h / 2 - ui_pct(16),
                 ui_pct(28), ui_style.picture_note, UI_ALIGN_CENTRE);
  }
  int below = py + h + u / 5;
  if (info.valid) {
    // The slot as it is now: a row that saved into it this pass has read it again.
    char saved[96], line[160];
    saved_time_text(info.saved_at, saved, sizeof saved);
    std::snprintf(line, sizeof line, "%s   -   %u frames played", saved, info.frames);
    ui_draw_text(r, line, px, below, u / 5, ui_style.slot_info, UI_ALIGN_LEFT);
  } else if (info.exists) {
    ui_draw_text(r, info.error, px, below, ui_pct(18), ui_style.failure, UI_ALIGN_LEFT);
  }
}

}  // namespace

void fe_menu_slots(int mode) {
  const fe_menu_input& in = g_app.menu_input;
  if (g_app.slots_dirty) fe_slots_scan();
  int screen = mode == MODE_SAVE ? FE_SCREEN_SAVE_STATE : FE_SCREEN_LOAD_STATE;
  ui_header(mode == MODE_SAVE ? "Save State" : "Load State",
            "Thumbnails show the moment each slot was saved");

  // Save State lists slots 1-10, Load State the autosave first and then 1-10.
  int first_slot = mode == MODE_SAVE ? 1 : 0;
  for (int slot = first_slot; slot <= FE_SLOT_LAST; ++slot) {
    const fe_slot_info& info = g_app.slots[slot];
    // The selection as it stands before this row is drawn (the mouse may move it to a row).
    int selected = g_app.screens.selected[screen];
    char label[32], value[96];
    slot_label(slot, label, sizeof label);
    slot_value(info, value, sizeof value);
    const char* help = info.exists && !info.valid ? info.error : nullptr;
    if (ui_item(label, value, mode == MODE_SAVE || info.valid, nullptr, help))
      activate(mode, slot, label, value);
    if (slot - first_slot != selected) continue;
    // (A row that acted has used this pass's input, Delete included.)
    if (in.special == 2 && slot != 0 && info.exists)
      fe_confirm(FE_CONFIRM_DELETE_SLOT, slot, "Delete slot %d?", slot);
    preview(info);
  }
  ui_footer();

  if (in.back) fe_screen_pop();
}
