#include "frontend/rom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/frame.h"
#include "frontend/notify.h"
#include "frontend/settings.h"

namespace {

void leave_screen() {
  fe_screen_stack& s = g_app.screens;
  if (s.depth > 0) --s.depth;
  s.opened = fe_now();
  s.highlight = -1;
}

void restore_nvram() {
  const adapter* d = g_app.desc;
  if (!d->nvram_set) return;
  char path[FE_PATH_SIZE];
  fe_nvram_path(path, sizeof path);
  char shown[FE_LOG_PATH_SIZE];
  fe_path_short(path, shown, sizeof shown);
  std::uint64_t length = 0;
  std::uint8_t* data = fe_read_file(path, &length, FE_NVRAM_MAX);
  if (!data) {
    if (errno == EFBIG) {
      // Larger than any image: not read, and replaced at the next save like any wrong size.
      fe_log("NVRAM file %s ignored (unexpected size %zu)", shown,
             static_cast<std::size_t>(length));
    } else if (fe_path_exists(path)) {
      // Keep the user's EEPROM contents: never replace a file we could not read.
      fe_log("NVRAM file %s cannot be read; it will not be written during this run", shown);
      g_app.nvram_locked = 1;
    }
    return;
  }
  if (d->nvram_set(data, length))
    fe_log("NVRAM restored from %s", shown);
  else
    fe_log("NVRAM file %s ignored (unexpected size %zu)", shown, static_cast<std::size_t>(length));
  std::free(data);
}

// The EEPROM file of the game (its id) and ROM set (its fingerprint).
constexpr char NVRAM_FORMAT[] = "%s-%08X.nv";

// After a save of the EEPROM file: a failing disk is told of once, when the saves begin to fail,
// and once more when one succeeds again; between them every failure doubles the wait before the
// next try of the frame's save, up to a minute. `path` is empty when it did not fit.
void nvram_save_result(bool saved, const char* path, const char* reason) {
  char shown_path[FE_LOG_PATH_SIZE];
  const char* shown =
      path[0] ? fe_path_short(path, shown_path, sizeof shown_path) : "path too long";
  if (saved) {
    if (g_app.nvram_backoff) fe_log("NVRAM saved again: %s", shown);
    g_app.nvram_backoff = 0;
    g_app.nvram_wait = 0;
    return;
  }
  if (!g_app.nvram_backoff) {
    if (path[0]) fe_log_cannot_write(path, reason);
    fe_log("NVRAM save failed: %s", shown);
    g_app.nvram_backoff = FE_NVRAM_EVERY;
  }
  g_app.nvram_backoff =
      std::min(2 * g_app.nvram_backoff, static_cast<std::int32_t>(FE_NVRAM_WAIT_MAX));
  g_app.nvram_wait = g_app.nvram_backoff;
}

}  // namespace

bool fe_nvram_path(char* out, std::size_t size) {
  const adapter* d = g_app.desc;
  char name[64];
  if (std::snprintf(name, sizeof name, NVRAM_FORMAT, d->id ? d->id : "",
                    d->fingerprint ? d->fingerprint() : 0u) >= static_cast<int>(sizeof name)) {
    if (size > 0) out[0] = '\0';
    return false;
  }
  return fe_data_file(out, size, g_app.nvram_dir, name);
}

std::size_t fe_nvram_name_max() {
  const char* id = g_app.desc->id ? g_app.desc->id : "";
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, NVRAM_FORMAT, id, ~0u));
}

bool fe_nvram_is_name(const char* name) {
  return fe_name_fits(name, NVRAM_FORMAT, g_app.desc->id ? g_app.desc->id : "");
}

void fe_nvram_save() {
  const adapter* d = g_app.desc;
  if (!d->nvram_get || !g_app.rom_loaded || g_app.nvram_locked || g_app.data_folder_busy) return;
  char path[FE_PATH_SIZE];
  bool fits = fe_nvram_path(path, sizeof path);
  // A failed save is retried even when the EEPROM has not changed since: nvram_get has already
  // cleared the adapter's change flag.
  if (fits && fe_is_file(path) && !g_app.nvram_backoff && !(d->nvram_dirty && d->nvram_dirty()))
    return;
  auto* image = static_cast<std::uint8_t*>(std::malloc(FE_NVRAM_MAX));
  if (!image) return;
  std::size_t length = d->nvram_get(image, FE_NVRAM_MAX);
  char reason[96] = "";
  if (length > 0)
    nvram_save_result(fits && fe_write_atomic(path, image, length, reason, sizeof reason), path,
                      reason);
  std::free(image);
}

int fe_rom_load(const char* path_in) {
  char path[FE_PATH_SIZE];
  // A path that does not fit is refused whole: cut, it would name another file.
  bool fits = std::snprintf(path, sizeof path, "%s", path_in ? path_in : "") < FE_PATH_SIZE;
  if (g_app.running) g_app.running = 0;

  fe_nvram_save();
  if (g_app.desc->unload) g_app.desc->unload();
  g_app.rom_loaded = 0;
  g_app.nvram_locked = 0;
  g_app.nvram_backoff = 0;
  g_app.nvram_wait = 0;

  if (!path[0]) {
    std::snprintf(g_app.rom_status, sizeof g_app.rom_status, "No ROM selected.");
    fe_log("ROM '' rejected: %s", g_app.rom_status);
    g_app.rom_failed = 1;
    return 0;
  }
  char message[512] = "";
  char shown[FE_LOG_PATH_SIZE];
  fe_path_short(path_in ? path_in : "", shown, sizeof shown);
  if (!fits) {
    std::snprintf(g_app.rom_status, sizeof g_app.rom_status, "Cannot open the ROM: path too long");
    fe_log("ROM %s rejected: %s", shown, g_app.rom_status);
    g_app.rom_failed = 1;
    return 0;
  }
  if (!g_app.desc->load_rom || !g_app.desc->load_rom(path, message, sizeof message)) {
    std::snprintf(g_app.rom_status, sizeof g_app.rom_status, "%s", message);
    fe_log("ROM %s rejected: %s", shown, message);
    g_app.rom_failed = 1;
    return 0;
  }
  // Remembered only now that it loaded, and absolute, so that a start from another folder finds
  // it again.
  if (!fe_path_absolute(path, g_app.rom_path, sizeof g_app.rom_path))
    std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", path);
  g_app.rom_loaded = 1;
  g_app.rom_failed = 0;
  g_app.rom_status[0] = '\0';
  restore_nvram();
  g_app.slots_dirty = 1;
  fe_log("ROM loaded: %s (fingerprint %08X)", shown,
         g_app.desc->fingerprint ? g_app.desc->fingerprint() : 0u);
  return 1;
}

void fe_rom_switch(const char* path) {
  const adapter* d = g_app.desc;
  const char* name = fe_path_basename(path);
  char message[512] = "";
  if (std::strlen(path) >= FE_PATH_SIZE) {
    fe_message_box("ROM not usable", "%.200s\n\nCannot open the ROM: path too long", name);
    return;
  }
  if (d->check_rom && !d->check_rom(path, message, sizeof message)) {
    fe_message_box("ROM not usable", "%s\n\n%s\n\nExpected: %s (complete set, unmodified).", name,
                   message, d->rom_archive);
    return;
  }
  if (g_app.running) {
    std::snprintf(g_app.pending_rom, sizeof g_app.pending_rom, "%s", path);
    fe_confirm(FE_CONFIRM_SWITCH_ROM, 0, "Switch to %s? The current game will end.", name);
    return;
  }
  if (fe_rom_load(path)) {
    fe_settings_save();
    fe_toast("ROM ready: %s", name);
    leave_screen();
  } else {
    fe_message_box("ROM not usable", "%s", g_app.rom_status);
  }
}
