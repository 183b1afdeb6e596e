// The ROM Selection page: a small file browser for choosing the ROM archive. It lists folders
// and ZIP archives (or every file), marks the archive the game expects, offers it in one step
// when it lies in the folder shown, and climbs from the root into a list of drives and
// locations. A chosen file goes to the ROM switch.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/notify.h"
#include "frontend/rom.h"
#include "frontend/screens.h"
#include "frontend/ui/settings_pages.h"
#include "frontend/ui/ui.h"

namespace {

constexpr int LABEL_SIZE = 560;

void reset_rows() {
  g_app.screens.selected[FE_SCREEN_ROM_SELECTION] = 0;
  g_app.screens.first[FE_SCREEN_ROM_SELECTION] = 0;
}

void free_entries() {
  std::free(g_app.browse_entries);
  g_app.browse_entries = nullptr;
  g_app.browse_count = 0;
  g_app.browse_locations = 0;
}

void show_locations() {
  free_entries();
  fe_dir_entry* entries = nullptr;
  int n = fe_locations_list(&entries);
  g_app.browse_entries = n >= 0 ? entries : nullptr;
  g_app.browse_count = n >= 0 ? n : 0;
  g_app.browse_locations = 1;
  reset_rows();
}

// Shows a folder when it can be listed; false (and nothing changed) when it cannot.
bool try_folder(const char* folder) {
  fe_dir_entry* entries = nullptr;
  int n = fe_list_dir(folder, &entries);
  if (n < 0) return false;
  free_entries();
  std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", folder);
  g_app.browse_entries = entries;
  g_app.browse_count = n;
  reset_rows();
  return true;
}

// Opens a folder. One that cannot be listed is reported once, and the browser falls back to its
// parent, then the home folder, then the locations list, so that it always holds something and
// never tries the failed folder again by itself.
void open_folder(const char* folder_in) {
  // The name may live in the entries that are about to be freed.
  char folder[FE_PATH_SIZE];
  std::snprintf(folder, sizeof folder, "%s", folder_in);
  if (try_folder(folder)) return;
  fe_toast("Cannot open %s", folder);
  char fallback[FE_PATH_SIZE];
  fe_path_parent(folder, fallback, sizeof fallback);
  if (fallback[0] && std::strcmp(fallback, folder) != 0 && try_folder(fallback)) return;
  if (fe_home_dir(fallback, sizeof fallback) && std::strcmp(fallback, folder) != 0 &&
      try_folder(fallback))
    return;
  std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", folder);
  show_locations();
}

// The folder a visit starts in: the last one browsed, else the ROM's folder, else home.
void open_start_folder() {
  char start[FE_PATH_SIZE] = "";
  if (g_app.browse_dir[0] && fe_is_dir(g_app.browse_dir))
    std::snprintf(start, sizeof start, "%s", g_app.browse_dir);
  else if (g_app.rom_path[0])
    fe_path_parent(g_app.rom_path, start, sizeof start);
  if (!start[0] || !fe_is_dir(start)) fe_home_dir(start, sizeof start);
  open_folder(start);
}

void go_up() {
  char parent[FE_PATH_SIZE];
  fe_path_parent(g_app.browse_dir, parent, sizeof parent);
  if (parent[0] && std::strcmp(parent, g_app.browse_dir) != 0)
    open_folder(parent);
  else
    show_locations();
}

bool is_zip(const char* name) {
  std::size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".zip") == 0;
}

}  // namespace

void fe_menu_rom_browser() {
  if (!g_app.browse_entries && !g_app.browse_locations) open_start_folder();
  const bool locations = g_app.browse_locations != 0;
  ui_header("ROM Selection", locations ? "Drives and locations" : g_app.browse_dir, !locations);

  if (ui_item(locations ? "(locations)" : ".. (parent folder)", nullptr, 1, nullptr,
              "Go up one level.")) {
    if (!locations) go_up();
    ui_footer();
    return;
  }

  const char* expected = g_app.desc->rom_archive ? g_app.desc->rom_archive : "";
  char path[FE_PATH_SIZE];
  if (!locations && expected[0] && fe_path_join(path, sizeof path, g_app.browse_dir, expected) &&
      fe_is_file(path) && ui_item("Use this folder's ROM", expected, 1, nullptr, path)) {
    fe_rom_switch(path);
    ui_footer();
    return;
  }

  if (ui_item("Show", g_app.browse_show_all ? "All files" : "ZIP archives", 1, nullptr,
              "Toggle between ZIP archives only and every file."))
    g_app.browse_show_all = !g_app.browse_show_all;

  for (int i = 0; i < g_app.browse_count; ++i) {
    const fe_dir_entry& e = g_app.browse_entries[i];
    char name[LABEL_SIZE], label[LABEL_SIZE];
    const char* value = "folder";
    if (e.is_dir) {
      std::snprintf(name, sizeof name, "%s/", e.name);
    } else {
      bool zip = is_zip(e.name);
      if (!zip && !g_app.browse_show_all) continue;
      std::snprintf(name, sizeof name, "%s", e.name);
      value = std::strcmp(e.name, expected) == 0 ? "expected name" : zip ? "zip" : "";
    }
    // A long name keeps its beginning and its end (the extension) beside its value.
    ui_fit_label(name, value, label, sizeof label);
    if (!ui_item(label, value, 1, nullptr, nullptr)) continue;
    char target[FE_PATH_SIZE];
    if (locations) {
      std::snprintf(target, sizeof target, "%s", e.name);
    } else if (!fe_path_join(target, sizeof target, g_app.browse_dir, e.name)) {
      // Cut to fit, the path would name another folder or file: nothing is opened.
      fe_toast("Cannot open %s", e.name);
      break;
    }
    if (e.is_dir)
      open_folder(target);
    else
      fe_rom_switch(target);
    break;  // the listing may have changed under the rows: none more this pass
  }
  ui_footer();
  if (g_app.menu_input.back && fe_screen_current() == FE_SCREEN_ROM_SELECTION) {
    free_entries();
    ui_page_back(FE_SCREEN_ROM_SELECTION);
  }
}
