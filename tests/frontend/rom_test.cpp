/*
 * Tests loading and switching ROM sets through fe_rom_load and fe_rom_switch on the fake adapter,
 * and the EEPROM file kept for each loaded set. RomTest installs the fake app and writes a valid
 * fake set before each test. nvram_file asks the program which file path belongs to the current
 * set. The load tests check what g_app keeps after a success, a refusal and a too-long path. The
 * EEPROM tests check when the file is created, restored, ignored, locked after a failed read, and
 * retried after a failed write. The switch tests cover loading without a game running, an unusable
 * file, and the confirmation asked while a game runs.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/commands.h"
#include "frontend/files.h"
#include "frontend/notify.h"
#include "frontend/rom.h"
#include "tests/frontend/frontend_test.h"

namespace {

class RomTest : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    use_fake_app();
    fake_write_rom(path("fakegame.zip"));
  }
  // The path depends on the loaded set, so call this only after a successful load; a second set
  // gets a different file.
  std::string nvram_file() {
    char p[FE_PATH_SIZE];
    fe_nvram_path(p, sizeof p);
    return p;
  }
};

}  // namespace

TEST_F(RomTest, EmptyPathLeavesNothingLoaded) {
  std::snprintf(g_app.rom_path, FE_PATH_SIZE, "/old.zip");
  // Empty and null paths are refused with the same status, and the last remembered rom_path is
  // kept.
  EXPECT_EQ(fe_rom_load(""), 0);
  EXPECT_EQ(fe_rom_load(nullptr), 0);
  EXPECT_EQ(g_app.rom_loaded, 0);
  EXPECT_STREQ(g_app.rom_status, "No ROM selected.");
  EXPECT_STREQ(g_app.rom_path, "/old.zip");
}

TEST_F(RomTest, APathThatDoesNotFitIsRefusedNeverCut) {
  // Cut to 2047 characters, the path would name this archive.
  std::string folder = dir;
  while (folder.size() < 1900) folder += "/" + std::string(200, 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  // The folder, a slash and this name add up to exactly 2047 characters. Asking for that name plus
  // ".zip" gives 2051 characters, which must be refused instead of being cut back to the existing
  // file.
  std::string archive = folder + "/" + std::string(2047 - folder.size() - 1, 'r');
  fake_write_rom(archive);
  EXPECT_EQ(fe_rom_load((archive + ".zip").c_str()), 0);
  EXPECT_EQ(g_app.rom_loaded, 0);
  EXPECT_STREQ(g_app.rom_status, "Cannot open the ROM: path too long");
  EXPECT_EQ(fe_rom_load(archive.c_str()), 1);  // the one that fits
}

TEST_F(RomTest, LoadSetsStateAndLogs) {
  g_app.running = 1;
  // A successful load clears running, empties rom_status and sets slots_dirty.
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.rom_loaded, 1);
  EXPECT_EQ(std::string(g_app.rom_path), path("fakegame.zip"));
  EXPECT_STREQ(g_app.rom_status, "");
  EXPECT_EQ(g_app.slots_dirty, 1);
  char line[128];
  // The log line carries the fingerprint as eight upper-case hexadecimal digits.
  std::snprintf(line, sizeof line, "ROM loaded: %s (fingerprint %08X)",
                path("fakegame.zip").c_str(), fake.fingerprint);
  EXPECT_TRUE(log_has(g_app.log_path, line));
}

TEST_F(RomTest, FailedSecondLoadLeavesNoSetLoaded) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  write_text(path("bad.zip"), "PK junk");
  // After a good load, a failed load unloads the fake set once instead of keeping it, while
  // rom_path still names the last good set.
  EXPECT_EQ(fe_rom_load(path("bad.zip").c_str()), 0);
  EXPECT_EQ(g_app.rom_loaded, 0);
  EXPECT_EQ(fake.loaded, 0);
  EXPECT_EQ(fake.unloads, 1);
  std::string reason = path("bad.zip") + " is not a fake ROM set.";
  EXPECT_EQ(std::string(g_app.rom_status), reason);
  EXPECT_TRUE(log_has(g_app.log_path, "ROM " + path("bad.zip") + " rejected: " + reason));
  EXPECT_EQ(std::string(g_app.rom_path), path("fakegame.zip"));  // the last good one
}

TEST_F(RomTest, ARefusedLoadIsLoggedAndNeverRemembered) {
  // A relative path is resolved against the working folder and stored as an absolute path.
  ASSERT_EQ(fe_rom_load("fakegame.zip"), 1);                     // relative to the working folder
  EXPECT_EQ(std::string(g_app.rom_path), path("fakegame.zip"));  // remembered absolute
  write_text(path("junk.zip"), "junk");
  EXPECT_EQ(fe_rom_load("junk.zip"), 0);
  EXPECT_EQ(std::string(g_app.rom_path), path("fakegame.zip"));
  // rom_failed marks the last attempt as refused, and the next successful load clears it. An empty
  // path is logged with empty quotes.
  EXPECT_EQ(g_app.rom_failed, 1);
  EXPECT_EQ(fe_rom_load(""), 0);
  EXPECT_TRUE(log_has(g_app.log_path, "ROM '' rejected: No ROM selected."));
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  EXPECT_EQ(g_app.rom_failed, 0);
}

TEST_F(RomTest, AnEepromFileLargerThanAnyImageIsNotRead) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  // 2^40 bytes is 1099511627776, the size quoted in the log line.
  ASSERT_EQ(truncate_to(nv, std::uint64_t{1} << 40), 0);  // 1 TB, sparse: more than memory holds
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  EXPECT_TRUE(
      log_has(g_app.log_path, "NVRAM file " + nv + " ignored (unexpected size 1099511627776)"));
  EXPECT_EQ(fake.nvram[0], 0xA0);  // the set's default image
  fake_write_nvram(3, 0x55);
  fe_nvram_save();  // replaced like a file of any other wrong size
  // The oversized file is replaced by the 128-byte image once the game has changed its EEPROM.
  EXPECT_EQ(read_bytes(nv).size(), 128u);
}

TEST_F(RomTest, EepromFileIsCreatedOnceAndRewrittenOnlyWhenDirty) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  char name[32];
  std::snprintf(name, sizeof name, "/nvram/fakegame-%08X.nv", fake.fingerprint);
  // The file lives under data_home/nvram, named from the set name and the fingerprint in eight
  // hexadecimal digits.
  EXPECT_EQ(nv, data_home + name);
  EXPECT_FALSE(exists(nv));
  fe_nvram_save();  // no file yet: created even though nothing changed
  auto first = read_bytes(nv);
  ASSERT_EQ(first.size(), 128u);
  EXPECT_EQ(first[1], 0xA1);

  write_text(nv, "sentinel");  // not rewritten while the EEPROM is unchanged
  fe_nvram_save();
  EXPECT_EQ(read_text(nv), "sentinel");

  fake_write_nvram(3, 0x55);
  fe_nvram_save();
  auto second = read_bytes(nv);
  ASSERT_EQ(second.size(), 128u);
  EXPECT_EQ(second[3], 0x55);
  // A successful save clears the adapter's dirty flag.
  EXPECT_EQ(fake.nvram_dirty, 0);
}

TEST_F(RomTest, EepromFileIsRestoredAtLoadAndAWrongSizeIgnored) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  std::vector<std::uint8_t> image(128, 0x11);
  write_bytes(nv, image);
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  // A 128-byte file restores the EEPROM at load and is logged.
  EXPECT_EQ(fake.nvram[0], 0x11);
  EXPECT_TRUE(log_has(g_app.log_path, "NVRAM restored from " + nv));

  // 100 bytes is a wrong size, so the file is ignored at load and the set's default image is used.
  write_bytes(nv, std::vector<std::uint8_t>(100, 0x22));
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  EXPECT_EQ(fake.nvram[0], 0xA0);  // the set's default image
  EXPECT_TRUE(log_has(g_app.log_path, "NVRAM file " + nv + " ignored (unexpected size 100)"));
  fe_nvram_save();
  EXPECT_EQ(read_bytes(nv).size(), 100u);  // left on disk until the game changes its EEPROM
}

TEST_F(RomTest, LoadingAnotherSetSavesTheCurrentSetsFileFirst) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string first_nv = nvram_file();
  fe_nvram_save();
  fake_write_nvram(0, 0x77);
  fake_write_rom(path("second.zip"), "v2");
  // Loading a second set first writes the first set's changed EEPROM to that set's own file.
  ASSERT_EQ(fe_rom_load(path("second.zip").c_str()), 1);
  EXPECT_EQ(read_bytes(first_nv)[0], 0x77);
  EXPECT_NE(nvram_file(), first_nv);
}

TEST_F(RomTest, EepromFileThatCannotBeReadIsNeverOverwritten) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  fe_rom_load("");  // saves and unloads the set
  std::remove(nv.c_str());
  ASSERT_EQ(mkfifo(nv.c_str(), 0600), 0);  // exists, cannot be read as a file
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  // nvram_locked blocks writing for the rest of the run, so the FIFO is still there after a save
  // with changes.
  EXPECT_EQ(g_app.nvram_locked, 1);
  EXPECT_TRUE(
      log_has(g_app.log_path,
              "NVRAM file " + nv + " cannot be read; it will not be written during this run"));
  fake_write_nvram(0, 0x44);
  fe_nvram_save();
  struct stat st;
  ASSERT_EQ(lstat(nv.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(RomTest, UnreadableEepromFileIsNeverOverwritten) {
  // Root can read a file without read permission, so this case cannot arise when running as root.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  write_bytes(nv, std::vector<std::uint8_t>(128, 0x33));
  // Write-only permission: the file exists, but opening it for reading fails.
  chmod(nv.c_str(), 0200);  // exists, cannot be read
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  EXPECT_EQ(g_app.nvram_locked, 1);
  fake_write_nvram(0, 0x44);
  fe_nvram_save();
  // Permission is restored so the file can be read back for the check.
  chmod(nv.c_str(), 0600);
  EXPECT_EQ(read_bytes(nv), std::vector<std::uint8_t>(128, 0x33));
}

TEST_F(RomTest, FailedEepromSaveIsRetriedAtTheNextSavePoint) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  std::string nv = nvram_file();
  fe_nvram_save();
  fake_write_nvram(9, 0x99);
  // Make the write fail: a folder in the file's place, which the rename cannot replace.
  std::vector<std::uint8_t> old = read_bytes(nv);
  ASSERT_EQ(unlink(nv.c_str()), 0);
  ASSERT_TRUE(fe_mkdir_p(nv.c_str()));
  fe_nvram_save();
  // The failure is logged twice: once by the write and once by the save.
  EXPECT_TRUE(log_has(g_app.log_path, "cannot write " + nv + ": not a regular file"));
  EXPECT_TRUE(log_has(g_app.log_path, "NVRAM save failed: " + nv));
  EXPECT_EQ(fake.nvram_dirty, 0);  // the adapter forgot the change
  // The old file is back: the change is written all the same.
  ASSERT_EQ(rmdir(nv.c_str()), 0);
  write_bytes(nv, old);
  // Even though the adapter's dirty flag was cleared, the next save still writes the change, and
  // nvram_backoff returns to 0 after it succeeds.
  fe_nvram_save();
  EXPECT_EQ(read_bytes(nv)[9], 0x99);
  EXPECT_EQ(g_app.nvram_backoff, 0);
}

TEST_F(RomTest, NoEepromWithoutALoadedSetOrEntry) {
  // A save with no set loaded writes nothing.
  fe_nvram_save();
  // Without the adapter's nvram_get entry, a loaded set has nothing to save either, so the nvram
  // folder stays empty.
  g_app.desc_copy.nvram_get = nullptr;
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  fe_nvram_save();
  fe_dir_entry* entries = nullptr;
  EXPECT_EQ(fe_list_dir(g_app.nvram_dir, &entries), 0);
  std::free(entries);
}

// With no game running, a switch loads at once, shows a toast, pops the ROM selection screen and
// stores the path in the settings file as "rom = …".
TEST_F(RomTest, SwitchWithoutAGameLoadsAndLeavesTheScreen) {
  g_app.menu_open = 1;
  g_app.screens.screens[0] = FE_SCREEN_MAIN_MENU;
  g_app.screens.screens[1] = FE_SCREEN_ROM_SELECTION;
  g_app.screens.depth = 2;
  fe_rom_switch(path("fakegame.zip").c_str());
  EXPECT_EQ(g_app.rom_loaded, 1);
  EXPECT_STREQ(g_app.toast.text, "ROM ready: fakegame.zip");
  EXPECT_EQ(g_app.screens.depth, 1);
  EXPECT_NE(read_text(g_app.settings_path).find("rom = " + path("fakegame.zip")),
            std::string::npos);
}

// An unusable file leaves the running game and the loaded set in place. The message box shows the
// file name, the adapter's reason and the expected set.
TEST_F(RomTest, SwitchToAnUnusableFileShowsTheReasonWithoutEndingTheGame) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  g_app.running = 1;
  write_text(path("notes.txt"), "hello");
  fe_rom_switch(path("notes.txt").c_str());
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.rom_loaded, 1);
  EXPECT_STREQ(g_app.message.title, "ROM not usable");
  EXPECT_EQ(std::string(g_app.message.text),
            "notes.txt\n\n" + path("notes.txt") +
                " is not a fake ROM set.\n\nExpected: fakegame.zip (complete set, unmodified).");
}

// With a game running, the switch only queues the path behind a confirmation.
TEST_F(RomTest, SwitchWhileRunningAsksAndKeepsTheWholePendingPath) {
  ASSERT_EQ(fe_rom_load(path("fakegame.zip").c_str()), 1);
  g_app.running = 1;
  g_app.menu_open = 1;
  g_app.screens.depth = 1;
  // A path far longer than a message box holds.
  std::string folder = dir;
  while (folder.size() < 900) folder += "/" + std::string(100, 'f');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  std::string target = folder + "/other.zip";
  fake_write_rom(target, "v2");
  fe_rom_switch(target.c_str());
  EXPECT_EQ(g_app.running, 1);
  EXPECT_EQ(g_app.confirm.action, FE_CONFIRM_SWITCH_ROM);
  EXPECT_STREQ(g_app.confirm.question, "Switch to other.zip? The current game will end.");
  EXPECT_EQ(g_app.screens.screens[g_app.screens.depth - 1], FE_SCREEN_CONFIRM);
  // Another message box meanwhile must not lose the pending path.
  fe_message_box("Something", "else happened");
  // Depth is forced back to 1, as if the confirmation and the message screens had been closed.
  g_app.screens.depth = 1;
  // Confirming loads the whole pending path, ends the game, and leaves only the main menu on the
  // screen stack.
  fe_rom_switch_confirmed();
  EXPECT_EQ(g_app.running, 0);
  EXPECT_EQ(g_app.rom_loaded, 1);
  EXPECT_EQ(std::string(g_app.rom_path), target);
  EXPECT_STREQ(g_app.toast.text, "ROM ready: other.zip");
  EXPECT_EQ(g_app.screens.depth, 1);
  EXPECT_EQ(g_app.screens.screens[0], FE_SCREEN_MAIN_MENU);
}
