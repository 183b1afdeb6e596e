#include "frontend/state.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "archive/archive.h"
#include "frontend/app.h"
#include "frontend/audio.h"
#include "frontend/files.h"
#include "frontend/input.h"
#include "frontend/movie.h"
#include "frontend/notify.h"
#include "frontend/picture.h"

namespace {

// The slots of a game (its id) and ROM set (its fingerprint) share a folder of the states folder.
constexpr char SLOT_FOLDER_FORMAT[] = "%s-%08X";
constexpr char SLOT_FORMAT[] = "slot%02d.fest";
constexpr char AUTOSAVE_NAME[] = "autosave.fest";

// Said instead of saving while another instance holds the data folder.
constexpr char BUSY_REASON[] = "another instance is using the data folder";

const char* game_id() { return g_app.desc->id ? g_app.desc->id : ""; }

// The file name of a slot (0: the automatic save) in its folder.
void slot_file_name(int slot, char* out, std::size_t size) {
  if (slot == 0)
    std::snprintf(out, size, "%s", AUTOSAVE_NAME);
  else
    std::snprintf(out, size, SLOT_FORMAT, slot);
}

// Exactly the names of the slots there are.
bool is_slot_name(const char* name) {
  for (int slot = 0; slot < FE_SLOT_COUNT; ++slot) {
    char file[32];
    slot_file_name(slot, file, sizeof file);
    if (std::strcmp(name, file) == 0) return true;
  }
  return false;
}

}  // namespace

bool fe_slot_path(int slot, char* out, std::size_t size) {
  char name[64];
  char folder[FE_PATH_SIZE] = "";
  char file[32];
  slot_file_name(slot, file, sizeof file);
  // A path that does not fit is never used cut (the slots would share one file): a folder that
  // does not fit is left empty, and the file fails with it.
  if (std::snprintf(name, sizeof name, SLOT_FOLDER_FORMAT, game_id(), fe_state_fingerprint()) <
      static_cast<int>(sizeof name))
    fe_data_file(folder, sizeof folder, g_app.states_dir, name);
  if (!fe_data_file(out, size, folder, file)) return false;
  fe_mkdir_p(folder);
  return true;
}

std::size_t fe_slot_path_max() {
  std::size_t file = 0;
  for (int slot = 0; slot < FE_SLOT_COUNT; ++slot) {
    char name[32];
    slot_file_name(slot, name, sizeof name);
    file = std::max(file, std::strlen(name));
  }
  int folder = std::snprintf(nullptr, 0, SLOT_FOLDER_FORMAT, game_id(), ~0u);
  return static_cast<std::size_t>(folder) + 1 + file;
}

void fe_slots_remove_stale_temporaries() {
  fe_dir_entry* entries = nullptr;
  int count = g_app.states_dir[0] ? fe_list_dir(g_app.states_dir, &entries) : -1;
  for (int i = 0; i < count; ++i) {
    char folder[FE_PATH_SIZE];
    if (entries[i].is_dir && fe_name_fits(entries[i].name, SLOT_FOLDER_FORMAT, game_id()) &&
        fe_path_join(folder, sizeof folder, g_app.states_dir, entries[i].name))
      fe_remove_stale_temporaries(folder, is_slot_name);
  }
  if (count >= 0) std::free(entries);
}

void fe_slots_scan() {
  for (int i = 0; i < FE_SLOT_COUNT; ++i) {
    fe_slot_info& s = g_app.slots[i];
    s.exists = 0;
    s.valid = 0;
    s.error[0] = '\0';
    char path[FE_PATH_SIZE];
    fe_slot_path(i, path, sizeof path);
    std::uint64_t length = 0;
    char reason[sizeof s.error];
    std::uint8_t* data = fe_state_file_read(path, &length, reason, sizeof reason);
    if (data) {
      s.exists = 1;
      std::uint64_t blob_length = 0;
      s.valid = fe_state_read(data, length, &s, &blob_length, s.error, sizeof s.error) ? 1 : 0;
      std::free(data);
      continue;
    }
    // A file that is there but cannot be read is no empty slot: it is unusable, and saving over
    // it asks first.
    if (fe_path_exists(path)) {
      s.exists = 1;
      std::snprintf(s.error, sizeof s.error, "%s", reason);
    }
    if (s.thumbnail) {
      SDL_DestroyTexture(s.thumbnail);
      s.thumbnail = nullptr;
    }
  }
  g_app.slots_dirty = 0;
}

int fe_state_save_slot(int slot, char* reason, std::size_t reason_size) {
  // Not saving here is no failure: the instance that holds the folder keeps the saves.
  if (g_app.data_folder_busy) {
    if (slot > 0)
      fe_toast("Cannot save to slot %d: %s", slot, BUSY_REASON);
    else
      fe_log("automatic save skipped: %s", BUSY_REASON);
    return 1;
  }
  std::uint64_t length = 0;
  std::uint8_t* data = fe_state_build(&length);
  char path[FE_PATH_SIZE];
  bool fits = fe_slot_path(slot, path, sizeof path);
  char written[96];
  bool ok = data && fits && fe_write_atomic(path, data, length, written, sizeof written);
  std::free(data);
  if (data) g_app.slots_dirty = 1;
  if (ok) {
    if (slot > 0)
      fe_toast("Saved to slot %d", slot);
    else
      fe_log("autosaved to %s", path);
    return 1;
  }
  // A caller that passes `reason` tells the player itself, in words of its own.
  if (!data || !fits) {
    const char* why = !data ? "could not serialize the game state" : "path too long";
    if (reason)
      std::snprintf(reason, reason_size, "%s", why);
    else
      fe_toast("Save failed: %s", why);
    return 0;
  }
  // The notice names the file; why it could not be written goes to the log.
  fe_log_cannot_write(path, written);
  if (reason)
    std::snprintf(reason, reason_size, "cannot write %s: %s", path, written);
  else
    fe_toast("Save failed: cannot write %s", path);
  return 0;
}

void fe_slot_delete(int slot) {
  g_app.slots_dirty = 1;
  if (g_app.data_folder_busy) {
    fe_toast("Cannot delete slot %d: %s", slot, BUSY_REASON);
    return;
  }
  char path[FE_PATH_SIZE];
  if (fe_slot_path(slot, path, sizeof path)) fe_remove(path);
}

int fe_state_load_slot(int slot) {
  char path[FE_PATH_SIZE];
  if (!fe_slot_path(slot, path, sizeof path)) {
    fe_toast("Load failed: path too long");
    return 0;
  }
  char reason[200] = "";
  std::uint64_t length = 0;
  std::uint8_t* data = fe_state_file_read(path, &length, reason, sizeof reason);
  if (!data && !fe_path_exists(path)) {
    if (slot > 0)
      fe_toast("Slot %d is empty", slot);
    else
      fe_toast("No autosave yet");
    return 0;
  }
  bool ok = false;
  if (data) {
    std::uint64_t blob_length = 0;
    const std::uint8_t* blob =
        fe_state_read(data, length, nullptr, &blob_length, reason, sizeof reason);
    if (blob && g_app.desc->load_state)
      ok = g_app.desc->load_state(blob, blob_length, reason, sizeof reason) != 0;
  }
  std::free(data);
  if (!ok) {
    char number[16] = "";
    if (slot > 0) std::snprintf(number, sizeof number, "%d", slot);
    fe_message_box("Cannot load state",
                   "%s %s could not be loaded:\n%s\n\nThe running game was not changed.",
                   slot > 0 ? "Slot" : "The autosave", number, reason);
    return 0;
  }
  g_app.running = 1;
  // The game is on another timeline now: a recording could no longer replay what was played, and
  // a playback's remaining words belong to the old one.
  fe_movie_stop();
  fe_inputs_release();
  g_app.input_state.ignore_until_released = 1;
  fe_audio_flush();
  fe_picture_fetch();
  fe_video_upload();
  g_app.pacing_acc_ms = 0;
  if (slot > 0)
    fe_toast("Loaded slot %d", slot);
  else
    fe_toast("Continued from autosave");
  return 1;
}
