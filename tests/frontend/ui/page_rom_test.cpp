// The ROM Selection page on a temporary folder tree through the real loop: the start folder,
// the rows of a folder, climbing into the locations list, folders that cannot be listed, and
// choosing an archive.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "frontend/game.h"
#include "tests/frontend/ui/page_fixture.h"

namespace {

class RomPage : public PageTest {
 protected:
  // dir/roms: the expected archive, one in upper case, a text file, a sub-folder and a hidden
  // archive; dir/other: the expected name in other letter case.
  void make_tree() {
    mkdir_ok(path("roms"));
    mkdir_ok(path("roms/sub"));
    mkdir_ok(path("other"));
    fake_write_rom(path("roms/fakegame.zip"));
    write_text(path("roms/UPPER.ZIP"), "not an archive");
    write_text(path("roms/notes.txt"), "text");
    write_text(path("roms/.hidden.zip"), "hidden");
    fake_write_rom(path("other/FakeGame.zip"));
  }
  static void mkdir_ok(const std::string& p) { ASSERT_TRUE(fe_mkdir_p(p.c_str())) << p; }

  // Opens the browser on a folder as a new visit would start there.
  void browse(const std::string& folder) {
    std::snprintf(g_app.browse_dir, sizeof g_app.browse_dir, "%s", folder.c_str());
    std::free(g_app.browse_entries);
    g_app.browse_entries = nullptr;
    g_app.browse_count = 0;
    g_app.browse_locations = 0;
    open(FE_SCREEN_ROM_SELECTION);
  }

  int log_count(const std::string& line) {
    std::vector<std::string> lines = log_lines(log());
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
};

}  // namespace

TEST_F(RomPage, StartFolderChoice) {
  begin(false);
  make_tree();
  struct start_case {
    std::string browse_dir, rom_path, opens;
  };
  const start_case cases[] = {
      {"", path("roms/fakegame.zip"), path("roms")},
      {"", "", dir},
      {path("other"), path("roms/fakegame.zip"), path("other")},
      {path("gone"), path("roms/x.zip"), path("roms")},
      {path("roms/notes.txt"), "", dir},
      {"", path("gone/x.zip"), dir},
  };
  for (const start_case& c : cases) {
    SCOPED_TRACE(c.browse_dir + " | " + c.rom_path);
    std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", c.rom_path.c_str());
    browse(c.browse_dir);
    EXPECT_STREQ(g_app.browse_dir, c.opens.c_str());
    EXPECT_TRUE(drew("ROM Selection"));
    EXPECT_TRUE(drew(c.opens));
    EXPECT_EQ(g_app.browse_locations, 0);
  }
  EXPECT_EQ(log_count("Cannot open " + path("gone")), 0);
}

TEST_F(RomPage, RowsOfAFolderAndTheShowSwitch) {
  begin(false);
  make_tree();
  browse(path("roms"));
  const std::vector<page_row> zip_only = {
      {".. (parent folder)", "", "Go up one level.", 1, 0},
      {"Use this folder's ROM", "fakegame.zip", path("roms/fakegame.zip"), 1, 0},
      {"Show", "ZIP archives", "Toggle between ZIP archives only and every file.", 1, 0},
      {"sub/", "folder", "", 1, 0},
      {"fakegame.zip", "expected name", "", 1, 0},
      {"UPPER.ZIP", "zip", "", 1, 0},
  };
  EXPECT_EQ(rows(), zip_only);

  EXPECT_EQ(step("Show", SDL_SCANCODE_RETURN), "All files");
  const std::vector<std::string> all = {
      ".. (parent folder)", "Use this folder's ROM", "Show", "sub/", "fakegame.zip", "notes.txt",
      "UPPER.ZIP"};
  EXPECT_EQ(labels(), all);
  EXPECT_EQ(row("notes.txt")->value, "");
  EXPECT_EQ(step("Show", SDL_SCANCODE_RETURN), "ZIP archives");

  // The expected name is an exact file name.
  browse(path("other"));
  const std::vector<std::string> other = {".. (parent folder)", "Show", "FakeGame.zip"};
  EXPECT_EQ(labels(), other);
  EXPECT_EQ(row("FakeGame.zip")->value, "zip");
}

// ".." climbs folder by folder to the root and from there into the locations, whose own first
// row does nothing; a location opens as a folder.
TEST_F(RomPage, UpToTheRootAndIntoTheLocations) {
  begin(false);
  make_tree();
  browse(path("roms/sub"));
  std::string expected = path("roms/sub");
  for (int guard = 0; guard < 64 && !g_app.browse_locations; ++guard) {
    char parent[FE_PATH_SIZE];
    fe_path_parent(expected.c_str(), parent, sizeof parent);
    press(".. (parent folder)", SDL_SCANCODE_RETURN);
    if (g_app.browse_locations) {
      EXPECT_EQ(expected, "/");
      break;
    }
    expected = parent;
    EXPECT_STREQ(g_app.browse_dir, expected.c_str());
    EXPECT_EQ(g_app.screens.selected[FE_SCREEN_ROM_SELECTION], 0);
  }
  ASSERT_EQ(g_app.browse_locations, 1);
  pass();
  EXPECT_TRUE(drew("Drives and locations"));
  ASSERT_FALSE(rows().empty());
  EXPECT_EQ(rows()[0].label, "(locations)");
  EXPECT_EQ(row("Show")->value, "ZIP archives");
  ASSERT_NE(row(dir + "/"), nullptr);  // HOME comes first
  EXPECT_EQ(rows()[2].label, dir + "/");
  EXPECT_EQ(row(dir + "/")->value, "folder");

  press("(locations)", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.browse_locations, 1);

  // The location's name is freed with the list it lives in as the folder opens.
  press(dir + "/", SDL_SCANCODE_RETURN);
  EXPECT_EQ(g_app.browse_locations, 0);
  EXPECT_STREQ(g_app.browse_dir, dir.c_str());
  pass();
  EXPECT_NE(row("roms/"), nullptr);
}

TEST_F(RomPage, OpeningASubFolderSelectsItsFirstRow) {
  begin(false);
  make_tree();
  browse(path("roms"));
  press("sub/", SDL_SCANCODE_RETURN);
  EXPECT_STREQ(g_app.browse_dir, path("roms/sub").c_str());
  EXPECT_EQ(g_app.screens.selected[FE_SCREEN_ROM_SELECTION], 0);
  EXPECT_EQ(g_app.screens.first[FE_SCREEN_ROM_SELECTION], 0);
}

// A folder that cannot be listed is reported once; the browser falls back to the parent (or
// home, or the locations) and does not try the folder again by itself.
TEST_F(RomPage, AFolderThatCannotBeListedFallsBackOnce) {
  begin(false);
  struct fail_case {
    const char* what;
    void (*spoil)(const std::string& root);
    std::string lands_in;  // empty: the locations list
  };
  const fail_case cases[] = {
      {"removed", [](const std::string& root) { rmdir((root + "/roms/sub").c_str()); },
       path("roms")},
      {"a file in its place",
       [](const std::string& root) {
         rmdir((root + "/roms/sub").c_str());
         write_text(root + "/roms/sub", "now a file");
       },
       path("roms")},
      {"its parent gone too",
       [](const std::string& root) {
         for (const char* f : {"/roms/sub", "/roms/fakegame.zip", "/roms/UPPER.ZIP",
                               "/roms/notes.txt", "/roms/.hidden.zip", "/roms"})
           std::remove((root + f).c_str());
       },
       dir},
  };
  const std::string failing = "Cannot open " + path("roms/sub");
  for (const fail_case& c : cases) {
    SCOPED_TRACE(c.what);
    make_tree();
    browse(path("roms"));
    c.spoil(dir);
    int before = log_count(failing);
    press("sub/", SDL_SCANCODE_RETURN);
    for (int i = 0; i < 30; ++i) pass();
    EXPECT_EQ(log_count(failing) - before, 1);
    EXPECT_STREQ(g_app.toast.text, failing.c_str());
    EXPECT_STREQ(g_app.browse_dir, c.lands_in.c_str());
    EXPECT_EQ(g_app.browse_locations, 0);
    EXPECT_TRUE(drew(c.lands_in));
    std::remove(path("roms/sub").c_str());
  }

  // A folder that exists but cannot be read is the one a retry would try again every pass, as
  // the start folder. (Root reads it anyway; the case then has nothing to show.)
  make_tree();
  chmod(path("roms/sub").c_str(), 0);
  DIR* probe = opendir(path("roms/sub").c_str());
  if (probe) {
    closedir(probe);
  } else {
    int before = log_count(failing);
    browse(path("roms/sub"));
    for (int i = 0; i < 30; ++i) pass();
    EXPECT_EQ(log_count(failing) - before, 1);
    EXPECT_STREQ(g_app.browse_dir, path("roms").c_str());
  }
  chmod(path("roms/sub").c_str(), 0755);

  // With the parent gone and no home folder, the locations list is the last resort.
  make_tree();
  browse(path("roms"));
  cases[2].spoil(dir);
  std::string home = std::getenv("HOME");
  unsetenv("HOME");
  int before = log_count(failing);
  press("sub/", SDL_SCANCODE_RETURN);
  for (int i = 0; i < 30; ++i) pass();
  setenv("HOME", home.c_str(), 1);
  EXPECT_EQ(log_count(failing) - before, 1);
  EXPECT_EQ(g_app.browse_locations, 1);
  EXPECT_TRUE(drew("Drives and locations"));
}

TEST_F(RomPage, ChoosingAnArchive) {
  begin(false);
  make_tree();
  struct choose_case {
    const char* row;
    int screen_after;
    const char* toast;
  };
  const choose_case cases[] = {
      {"fakegame.zip", FE_SCREEN_MAIN_MENU, "ROM ready: fakegame.zip"},
      {"Use this folder's ROM", FE_SCREEN_MAIN_MENU, "ROM ready: fakegame.zip"},
      {"UPPER.ZIP", FE_SCREEN_MESSAGE, nullptr},
  };
  for (const choose_case& c : cases) {
    SCOPED_TRACE(c.row);
    g_app.toast.text[0] = '\0';
    browse(path("roms"));
    press(c.row, SDL_SCANCODE_RETURN);
    EXPECT_EQ(top(), c.screen_after);
    if (c.toast) {
      EXPECT_STREQ(g_app.toast.text, c.toast);
      EXPECT_EQ(g_app.rom_loaded, 1);
      EXPECT_STREQ(g_app.rom_path, path("roms/fakegame.zip").c_str());
      EXPECT_NE(read_text(g_app.settings_path).find("rom = " + path("roms/fakegame.zip")),
                std::string::npos);
    } else {
      EXPECT_STREQ(g_app.message.title, "ROM not usable");
      EXPECT_EQ(g_app.screens.screens[g_app.screens.depth - 2], FE_SCREEN_ROM_SELECTION);
    }
  }

  // While a game runs the switch asks first.
  fe_game_start();
  browse(path("roms"));
  press("fakegame.zip", SDL_SCANCODE_RETURN);
  EXPECT_EQ(top(), FE_SCREEN_CONFIRM);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_SWITCH_ROM);
  EXPECT_STREQ(g_app.confirm.question, "Switch to fakegame.zip? The current game will end.");
}

// Back frees the listing and writes the folder to settings.ini; the next visit starts there.
TEST_F(RomPage, BackSavesTheFolderForTheNextVisit) {
  begin(false);
  make_tree();
  browse(path("roms"));
  press("sub/", SDL_SCANCODE_RETURN);
  pass({SDL_SCANCODE_ESCAPE});
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.browse_entries, nullptr);
  EXPECT_NE(read_text(g_app.settings_path).find("browse_dir = " + path("roms/sub")),
            std::string::npos);
  std::snprintf(g_app.rom_path, sizeof g_app.rom_path, "%s", path("other/FakeGame.zip").c_str());
  open(FE_SCREEN_ROM_SELECTION);
  EXPECT_STREQ(g_app.browse_dir, path("roms/sub").c_str());

  // Back in the pass that opens a folder leaves from the folder just opened.
  browse(path("roms"));
  select("sub/");
  pass();
  pass({SDL_SCANCODE_RETURN, SDL_SCANCODE_ESCAPE});
  EXPECT_EQ(top(), FE_SCREEN_MAIN_MENU);
  EXPECT_EQ(g_app.browse_entries, nullptr);
  EXPECT_NE(read_text(g_app.settings_path).find("browse_dir = " + path("roms/sub")),
            std::string::npos);
}

// An entry whose full path does not fit the path buffers is not opened under a cut path, which
// could name another folder: here "abc" beside "abc" followed by 100 more letters.
TEST_F(RomPage, AnEntryWhosePathIsTooLongIsNotOpened) {
  begin(false);
  const std::size_t length = FE_PATH_SIZE - 5;  // the folder's path; with "/abc" the longest one
  std::string deep = dir;
  while (length - deep.size() > 250) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(length - deep.size() - 1, 'e');
  ASSERT_EQ(deep.size(), length);
  const std::string long_name = "abc" + std::string(100, 'x');
  mkdir_ok(deep + "/abc");
  // Too long a path for the tree helpers: made relative to the folder.
  int folder = ::open(deep.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  ASSERT_EQ(mkdirat(folder, long_name.c_str(), 0755), 0);
  close(folder);
  browse(deep);
  char shown[600];  // the row shows the long name shortened
  ui_fit_label((long_name + "/").c_str(), "folder", shown, sizeof shown);
  press(shown, SDL_SCANCODE_RETURN);
  EXPECT_STREQ(g_app.browse_dir, deep.c_str());
  EXPECT_EQ(std::string(g_app.toast.text), "Cannot open " + long_name);
  press("abc/", SDL_SCANCODE_RETURN);
  EXPECT_EQ(std::string(g_app.browse_dir), deep + "/abc");
}

// Names up to the file system's 255 bytes (and bytes that are not UTF-8) keep within the row:
// their beginning and end around "...", left of the value, which stays readable.
TEST_F(RomPage, LongNamesAreShortenedInTheMiddle) {
  begin(false);
  mkdir_ok(path("long"));
  struct name_case {
    std::string name, value;
    bool dir;
  };
  const name_case cases[] = {
      {std::string(255, 'D'), "folder", true},
      {"start_" + std::string(241, 'x') + "_end.zip", "zip", false},
      {"\xc3\xa9" + std::string(240, 'y') + "\xff\xfe.zip", "zip", false},
      {"short.zip", "zip", false},
  };
  for (const name_case& c : cases) {
    if (c.dir)
      mkdir_ok(path("long/" + c.name));
    else
      write_text(path("long/" + c.name), "x");
  }
  browse(path("long"));
  ASSERT_EQ(rows().size(), 2 + std::size(cases));
  const ui_layout& l = g_app.layout;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const name_case& c = cases[i];
    std::string name = c.name + (c.dir ? "/" : "");
    SCOPED_TRACE(name);
    auto it = std::find_if(rows().begin() + 2, rows().end(), [&](const page_row& r) {
      return r.label.compare(0, 4, name, 0, 4) == 0;
    });
    ASSERT_NE(it, rows().end());
    const page_row& r = *it;
    EXPECT_EQ(r.value, c.value);
    if (name.size() < 20) {
      EXPECT_EQ(r.label, name);
      continue;
    }
    std::size_t dots = r.label.find("...");
    ASSERT_NE(dots, std::string::npos) << r.label;
    EXPECT_GT(dots, 4u);
    EXPECT_EQ(name.substr(0, dots), r.label.substr(0, dots));
    std::string tail = r.label.substr(dots + 3);
    EXPECT_GT(tail.size(), 4u);
    EXPECT_TRUE(name.ends_with(tail)) << r.label;
    int label_end = l.x + ui_pct(8) + ui_text_width(r.label.c_str(), ui_pct(24));
    int value_start = l.x + l.width - ui_pct(16) - ui_text_width(r.value.c_str(), ui_pct(22));
    EXPECT_LT(label_end, value_start);
  }
  // The shortened row opens what it names.
  press(rows()[2].label, SDL_SCANCODE_RETURN);
  EXPECT_EQ(std::string(g_app.browse_dir), path("long/" + cases[0].name));
}
