// The eleven save-state slots: the automatic save and the user's ten, in a folder per game and
// ROM set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/state_file.h"

enum : int {
  FE_SLOT_COUNT = 11,  // slot 0 is the automatic save, 1-10 the user's slots
  FE_SLOT_FIRST = 1,   // the user's slots: FE_SLOT_FIRST to FE_SLOT_LAST
  FE_SLOT_LAST = FE_SLOT_COUNT - 1,
};

// The file of a slot (0: the automatic save), creating its folder. False, and an empty path,
// when the path does not fit: it is never used cut.
bool fe_slot_path(int slot, char* out, std::size_t size);
void fe_slots_scan();
// The longest path of a slot file (of any ROM set) within the states folder.
std::size_t fe_slot_path_max();
// Removes what interrupted saves left in the slot folders of this game (of every ROM set); a
// link in place of a slot folder is not followed.
void fe_slots_remove_stale_temporaries();
// Saves the running game to a slot (0: the automatic save) and tells the user; 1 when it was
// written, or skipped because another instance holds the data folder. A file that cannot be
// written is logged with the reason ("cannot write PATH: REASON"); the notice says only "Save
// failed: cannot write PATH". A caller that tells the failure in words of its own passes
// `reason`: it then gets why ("cannot write PATH: REASON"), and no notice is shown.
int fe_state_save_slot(int slot, char* reason = nullptr, std::size_t reason_size = 0);
void fe_slot_delete(int slot);
int fe_state_load_slot(int slot);
