#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/files.h"
#include "tests/frontend/frontend_test.h"

using FilesTest = FrontendTest;

TEST(PathJoin, JoinsWithOneSeparatorAndReportsCuts) {
  struct row {
    const char* folder;
    const char* name;
    const char* want;
  };
  const row rows[] = {{"", "x", "/x"}, {"a/", "x", "a/x"}, {"a\\", "x", "a\\x"}, {"a", "x", "a/x"}};
  for (const row& r : rows) {
    char out[64];
    EXPECT_TRUE(fe_path_join(out, sizeof out, r.folder, r.name));
    EXPECT_STREQ(out, r.want) << r.folder;
  }
  char small[6];
  EXPECT_FALSE(fe_path_join(small, sizeof small, "abc", "def"));
  EXPECT_STREQ(small, "abc/d");
  EXPECT_TRUE(fe_path_join(small, sizeof small, "ab", "cd"));  // exactly fits
}

TEST(PathParent, TableOfCases) {
  struct row {
    const char* path;
    const char* want;
  };
  const row rows[] = {{"/", "/"},        {"/a", "/"},    {"a", ""},
                      {"D:\\a", "D:\\"}, {"ab/c", "ab"}, {"/a/b/", "/a/b"},
                      {"/a/b", "/a"},    {"", ""},       {"a\\b", "a"}};
  for (const row& r : rows) {
    char out[64];
    fe_path_parent(r.path, out, sizeof out);
    EXPECT_STREQ(out, r.want) << r.path;
  }
}

TEST(PathBasename, TableOfCases) {
  EXPECT_STREQ(fe_path_basename("/a/b.zip"), "b.zip");
  EXPECT_STREQ(fe_path_basename("b.zip"), "b.zip");
  EXPECT_STREQ(fe_path_basename("/a/"), "");
  EXPECT_STREQ(fe_path_basename("C:\\roms\\x.zip"), "x.zip");
}

TEST_F(FilesTest, MkdirCreatesParentsAndFailsOnAFile) {
  std::string target = path("x/y/");
  EXPECT_TRUE(fe_mkdir_p(target.c_str()));
  EXPECT_TRUE(fe_is_dir(path("x").c_str()));
  EXPECT_TRUE(fe_is_dir(path("x/y").c_str()));
  EXPECT_TRUE(fe_mkdir_p(target.c_str()));  // already there
  write_text(path("file"), "data");
  EXPECT_FALSE(fe_mkdir_p(path("file").c_str()));
  EXPECT_FALSE(fe_mkdir_p(path("file/below").c_str()));
  EXPECT_TRUE(fe_is_file(path("file").c_str()));
  EXPECT_FALSE(fe_is_dir(path("file").c_str()));
  EXPECT_FALSE(fe_is_file(path("x").c_str()));
}

TEST_F(FilesTest, ReadFileGivesContentAndTerminator) {
  write_text(path("f"), std::string("ab\0cd", 5));
  std::uint64_t length = 99;
  std::uint8_t* data = fe_read_file(path("f").c_str(), &length, 1 << 20);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::memcmp(data, "ab\0cd", 6), 0);  // includes the added NUL
  std::free(data);

  write_text(path("empty"), "");
  data = fe_read_file(path("empty").c_str(), &length, 1 << 20);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(data[0], 0);
  std::free(data);
}

TEST_F(FilesTest, ReadFileRefusesMissingFoldersFifosAndUnreadable) {
  std::uint64_t length = 0;
  EXPECT_EQ(fe_read_file(path("missing").c_str(), &length, 1 << 20), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(fe_read_file(dir.c_str(), &length, 1 << 20), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // A FIFO with no writer would block a plain open or read forever.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(fe_read_file(path("fifo").c_str(), &length, 1 << 20), nullptr);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(fe_read_file("/dev/zero", &length, 1 << 20), nullptr);
  EXPECT_EQ(errno, EINVAL);
  if (geteuid() != 0) {
    write_text(path("secret"), "x");
    chmod(path("secret").c_str(), 0);
    EXPECT_EQ(fe_read_file(path("secret").c_str(), &length, 1 << 20), nullptr);
    EXPECT_TRUE(fe_path_exists(path("secret").c_str()));
  }
}

TEST_F(FilesTest, WriteAtomicReplacesTheTarget) {
  std::string target = path("out.bin");
  write_text(target, "old contents");
  ASSERT_TRUE(fe_write_atomic(target.c_str(), "new", 3));
  EXPECT_EQ(read_text(target), "new");
  EXPECT_FALSE(exists(target + ".tmp"));
  ASSERT_TRUE(fe_write_atomic(target.c_str(), "", 0));
  EXPECT_EQ(read_text(target), "");
}

TEST_F(FilesTest, WriteAtomicFailuresLeaveNothingBehind) {
  // Missing folder: nothing created.
  EXPECT_FALSE(fe_write_atomic(path("nofolder/x").c_str(), "a", 1));
  EXPECT_FALSE(exists(path("nofolder")));
  // Target is a folder: the rename fails, the temporary file is removed.
  ASSERT_TRUE(fe_mkdir_p(path("adir").c_str()));
  EXPECT_FALSE(fe_write_atomic(path("adir").c_str(), "a", 1));
  EXPECT_FALSE(exists(path("adir.tmp")));
  EXPECT_TRUE(fe_is_dir(path("adir").c_str()));
}

TEST_F(FilesTest, WriteAtomicReplacesOnlyRegularFiles) {
  // A FIFO, a link to one and (when we may make one) a device node: each stays what it was.
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo", path("slot01.fest").c_str()), 0);
  std::vector<std::string> targets = {"fifo", "slot01.fest"};
  if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");
  for (const std::string& name : targets) {
    char reason[64] = "";
    EXPECT_FALSE(fe_write_atomic(path(name).c_str(), "png", 3, reason, sizeof reason)) << name;
    EXPECT_STREQ(reason, "not a regular file") << name;
  }
  struct stat st;
  ASSERT_EQ(stat(path("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat(path("slot01.fest").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  if (targets.size() == 3) {
    ASSERT_EQ(stat(path("null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// A new file is written whole where nothing is; whatever is at the path stays as it was.
TEST_F(FilesTest, WriteExclusiveNeverReplacesAnything) {
  write_text(path("file"), "old");
  ASSERT_EQ(symlink("file", path("link").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", path("dangling").c_str()), 0);
  ASSERT_TRUE(fe_mkdir_p(path("folder").c_str()));
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  for (const char* name : {"file", "link", "dangling", "folder", "fifo"}) {
    errno = 0;
    char reason[64] = "";
    EXPECT_FALSE(fe_write_exclusive(path(name).c_str(), "new", 3, reason, sizeof reason)) << name;
    EXPECT_EQ(errno, EEXIST) << name;
    EXPECT_STREQ(reason, std::strerror(EEXIST)) << name;
  }
  EXPECT_EQ(read_text(path("file")), "old");
  EXPECT_FALSE(exists(path("nowhere")));
  EXPECT_TRUE(fe_is_dir(path("folder").c_str()));

  ASSERT_TRUE(fe_write_exclusive(path("new").c_str(), "new", 3));
  EXPECT_EQ(read_text(path("new")), "new");
  EXPECT_FALSE(fe_write_exclusive(path("missing/new").c_str(), "new", 3));
  EXPECT_NE(errno, EEXIST);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(FilesTest, WriteAtomicKeepsTheModeOfTheFileItReplaces) {
  for (mode_t mode : {0600, 0640, 0444, 0755}) {
    std::string target = path("mode" + std::to_string(mode));
    write_text(target, "old");
    ASSERT_EQ(chmod(target.c_str(), mode), 0);
    ASSERT_TRUE(fe_write_atomic(target.c_str(), "new", 3));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(read_text(target), "new");
  }
  // A new file takes the usual mode.
  mode_t mask = umask(022);
  ASSERT_TRUE(fe_write_atomic(path("fresh").c_str(), "x", 1));
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(path("fresh").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

namespace {

long system_pid_max() {
  long max = 0;
  if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "r")) {
    if (std::fscanf(f, "%ld", &max) != 1) max = 0;
    std::fclose(f);
  }
  return max > 0 ? max : 4194304;
}

bool settings_or_slot(const char* name) {
  return std::strcmp(name, "settings.ini") == 0 || std::strcmp(name, "slot01.fest") == 0;
}

}  // namespace

TEST_F(FilesTest, StaleTemporariesOfEndedProcessesAreRemoved) {
  const std::string ended = std::to_string(ended_pid());
  const std::string mine = std::to_string(getpid());
  ASSERT_TRUE(fe_mkdir_p(path("data/deeper").c_str()));
  const std::vector<std::string> stale = {"data/settings.ini." + ended + "-0.tmp",
                                          "data/slot01.fest." + ended + "-12.tmp"};
  const std::vector<std::string> kept = {
      "data/settings.ini." + mine + "-0.tmp",  // its process runs
      "data/notes." + ended + "-1.tmp",        // not a file the folder's writer makes
      "data/settings.ini.orig." + ended + "-1.tmp", "data/slot02.fest." + ended + "-1.tmp",
      // No process of this system has such a number, no counter such a value.
      "data/settings.ini." + std::to_string(system_pid_max() + 1) + "-0.tmp",
      "data/settings.ini.999999999999-0.tmp", "data/settings.ini.0-0.tmp",
      "data/settings.ini.0" + ended + "-0.tmp", "data/settings.ini." + ended + "-01.tmp",
      "data/settings.ini." + ended + "-4294967296.tmp",
      // Not of the temporary files' shape at all.
      "data/notes.tmp", "data/a.12-x.tmp", "data/b.-3.tmp", "data/settings.ini." + ended + "-.tmp",
      "data/." + ended + "-1.tmp", "data/settings.ini-" + ended + "-1.tmp",
      "data/deeper/settings.ini." + ended + "-1.tmp",  // subfolders are not looked into
      "data/settings.ini"};
  for (const std::string& f : stale) write_text(path(f), "partial");
  for (const std::string& f : kept) write_text(path(f), "keep");
  // Not a regular file: left alone, and so is what a link leads to.
  const std::string fifo = "data/settings.ini." + ended + "-2.tmp";
  const std::string link = "data/settings.ini." + ended + "-3.tmp";
  ASSERT_EQ(mkfifo(path(fifo).c_str(), 0600), 0);
  ASSERT_EQ(symlink("settings.ini", path(link).c_str()), 0);
  fe_log_open(path("log.txt").c_str());
  fe_remove_stale_temporaries(path("data").c_str(), settings_or_slot);
  for (const std::string& f : stale) {
    EXPECT_FALSE(exists(path(f))) << f;
    EXPECT_TRUE(
        log_has(path("log.txt"), "removed " + path(f) + ", left behind by an interrupted save"));
  }
  for (const std::string& f : kept) EXPECT_TRUE(exists(path(f))) << f;
  EXPECT_TRUE(exists(path(fifo)));
  EXPECT_TRUE(exists(path(link)));
}

// A link in place of the folder is not followed (a path ending in '/' names the folder the link
// leads to), and the file of a temporary's name that a link leads to is never removed.
TEST_F(FilesTest, StaleTemporariesAreNeverRemovedThroughALink) {
  const std::string stale = "settings.ini." + std::to_string(ended_pid()) + "-0.tmp";
  ASSERT_TRUE(fe_mkdir_p(path("real").c_str()));
  write_text(path("real/" + stale), "partial");
  ASSERT_EQ(symlink("real", path("link").c_str()), 0);
  fe_remove_stale_temporaries(path("link").c_str(), settings_or_slot);
  EXPECT_TRUE(exists(path("real/" + stale)));
  fe_remove_stale_temporaries(path("link/").c_str(), settings_or_slot);
  EXPECT_FALSE(exists(path("real/" + stale)));
}

// A temporary file whose lock is held belongs to a writer at work, whatever its process number
// says (a writer in another PID namespace has a number that means nothing here).
TEST_F(FilesTest, ALockedTemporaryIsNeverRemoved) {
  const std::string temporary = path("settings.ini." + std::to_string(ended_pid()) + "-5.tmp");
  write_text(temporary, "being written");
  // Held through another open file of this process.
  int fd = open(temporary.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  fe_remove_stale_temporaries(dir.c_str(), settings_or_slot);
  EXPECT_TRUE(exists(temporary));
  close(fd);
  // Held by another process.
  helper_process holder;
  ASSERT_TRUE(helper_start(
      &holder,
      [&] {
        int held = open(temporary.c_str(), O_RDONLY);
        return held >= 0 && flock(held, LOCK_EX) == 0;
      },
      [] { return 0; }));
  fe_remove_stale_temporaries(dir.c_str(), settings_or_slot);
  EXPECT_TRUE(exists(temporary));
  EXPECT_EQ(helper_stop(&holder), 0);  // the holder ends, and its lock with it
  fe_remove_stale_temporaries(dir.c_str(), settings_or_slot);
  EXPECT_FALSE(exists(temporary));
}

TEST(NameFits, TheNamesAFormatGives) {
  struct row {
    const char* format;
    const char* text;
    const char* name;
    bool fits;
  };
  const row rows[] = {
      {"settings.ini", nullptr, "settings.ini", true},
      {"settings.ini", nullptr, "settings.ini2", false},
      {"settings.ini", nullptr, "settings.in", false},
      {"%s-%08X.nv", "game", "game-0123ABCD.nv", true},
      {"%s-%08X.nv", "game", "game-0123abcd.nv", false},   // as %X writes it: upper case
      {"%s-%08X.nv", "game", "game-123ABCD.nv", false},    // fewer digits than the width
      {"%s-%08X.nv", "game", "game-0123ABCD0.nv", false},  // more than 32 bits hold
      {"%s-%08X.nv", "game", "other-0123ABCD.nv", false},
      {"%s-%08X.nv", nullptr, "game-0123ABCD.nv", false},
      {"slot%02d.fest", nullptr, "slot07.fest", true},
      {"slot%02d.fest", nullptr, "slot10.fest", true},
      {"slot%02d.fest", nullptr, "slot7.fest", false},
      {"slot%02d.fest", nullptr, "slotAB.fest", false},
      {"slot%02d.fest", nullptr, "slot100.fest", false},  // more digits than the width
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-20240601-235959", true},
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-2024061-235959", false},
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-20241301-120000", false},  // no month 13
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-20240600-120000", false},  // no day 0
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-20240601-240000", false},
      {"shot-%Y%m%d-%H%M%S", nullptr, "shot-20240601-236000", false},
      {"-%03u.png", nullptr, "-042.png", true},
      {"-%03u.png", nullptr, "-42.png", false},
      {"-%03u.png", nullptr, "-0042.png", false},
      {"100%%", nullptr, "100%", true},
      {"%q", nullptr, "%q", false},  // a conversion no name uses matches nothing
  };
  for (const row& r : rows)
    EXPECT_EQ(fe_name_fits(r.name, r.format, r.text), r.fits) << r.format << " / " << r.name;
  const char* rest = fe_name_match("shot-20240601-235959-042.png", "shot-%Y%m%d-%H%M%S", nullptr);
  ASSERT_NE(rest, nullptr);
  EXPECT_STREQ(rest, "-042.png");
}

TEST_F(FilesTest, LogWritesControlCharactersEscaped) {
  fe_log_open(path("log.txt").c_str());
  fe_log("loaded %s", "evil\nname\r\x1b[31mred\x7f\tend");
  fe_log_close();
  EXPECT_EQ(log_lines(path("log.txt")),
            std::vector<std::string>{"loaded evil\\x0Aname\\x0D\\x1B[31mred\\x7F\\x09end"});
}

TEST_F(FilesTest, ALogThatCannotBeOpenedIsReportedOnTheErrorStream) {
  testing::internal::CaptureStderr();
  fe_log_open(path("missing/frontend.log").c_str());
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("cannot open the log file " + path("missing/frontend.log") + ": "),
            std::string::npos)
      << said;
}

TEST_F(FilesTest, WriteAtomicTakesEveryTargetAPathBufferHolds) {
  // Folders of 200 characters so that every name stays within the file system's limit.
  std::string folder = dir;
  while (folder.size() < 1800) folder += "/" + std::string(200, 'd');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  // The temporary name is longer than its target, but it is never cut: 2043 characters and the
  // longest a path buffer holds, 2047, are both written.
  for (std::size_t length : {2042u, 2043u, 2047u}) {
    std::string target = folder + "/" + std::string(length - folder.size() - 1, 'n');
    ASSERT_EQ(target.size(), length);
    write_text(target, "old");
    EXPECT_TRUE(fe_write_atomic(target.c_str(), "new", 3)) << length;
    EXPECT_EQ(read_text(target), "new") << length;
  }
  std::string too_long = folder + "/" + std::string(2048 - folder.size() - 1, 'n');
  EXPECT_FALSE(fe_write_atomic(too_long.c_str(), "a", 1));
  EXPECT_FALSE(exists(too_long));
}

TEST_F(FilesTest, ReadFileRefusesWhatExceedsItsLimitWithoutReadingIt) {
  write_text(path("f"), "12345");
  std::uint64_t length = 0;
  std::uint8_t* data = fe_read_file(path("f").c_str(), &length, 5);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, 5u);
  std::free(data);
  errno = 0;
  EXPECT_EQ(fe_read_file(path("f").c_str(), &length, 4), nullptr);
  EXPECT_EQ(errno, EFBIG);
  // A sparse file of 2 GB is refused at once.
  ASSERT_EQ(truncate_to(path("huge"), std::uint64_t{2} << 30), 0);
  EXPECT_EQ(fe_read_file(path("huge").c_str(), &length, 1 << 20), nullptr);
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(length, std::uint64_t{2} << 30);  // the size, for the caller's message
}

// Two processes writing the same file at once: every version anybody reads is one writer's whole
// file, and no temporary file stays behind.
namespace {

// Runs `work` in two processes at once, with 'a' in the first and 'b' in the second; the exit
// status each ended with (what its `work` gave, 0 to 255), -1 for one that did not end so.
std::vector<int> in_two_processes(const std::function<int(char)>& work) {
  pid_t children[2];
  for (int w = 0; w < 2; ++w) {
    children[w] = fork();
    if (children[w] == 0) _exit(work(w ? 'b' : 'a'));
  }
  std::vector<int> statuses;
  for (pid_t child : children) {
    int status = 0;
    bool ended = child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status);
    statuses.push_back(ended ? WEXITSTATUS(status) : -1);
  }
  return statuses;
}

}  // namespace

TEST_F(FilesTest, ConcurrentWritersEachReplaceTheFileWhole) {
  std::string target = path("shared.ini");
  const std::size_t size = 256 * 1024;
  const int rounds = 60;
  write_text(target, std::string(size, 'a'));
  std::vector<int> statuses = in_two_processes([&](char letter) {
    std::string mine(size, letter);
    int bad = 0;
    for (int r = 0; r < rounds; ++r) {
      if (!fe_write_atomic(target.c_str(), mine.data(), mine.size())) ++bad;
      std::string seen = read_text(target);
      if (seen != std::string(size, 'a') && seen != std::string(size, 'b')) ++bad;
    }
    return bad == 0 ? 0 : 1;
  });
  EXPECT_EQ(statuses, (std::vector<int>{0, 0})) << "a writer saw a mixed or failed file";
  std::string last = read_text(target);
  EXPECT_TRUE(last == std::string(size, 'a') || last == std::string(size, 'b'));
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

// Two processes writing the same new names: each name is written by one of them, whole.
TEST_F(FilesTest, WriteExclusiveGivesEachNameToOneWriter) {
  const std::size_t size = 64 * 1024;
  const int names = 40;
  std::vector<int> won = in_two_processes([&](char letter) {
    std::string mine(size, letter);
    int count = 0;
    for (int n = 0; n < names; ++n) {
      std::string target = path("shot" + std::to_string(n));
      if (fe_write_exclusive(target.c_str(), mine.data(), mine.size()))
        ++count;
      else if (errno != EEXIST)
        return 255;
    }
    return count;
  });
  ASSERT_EQ(won.size(), 2u);
  EXPECT_LE(won[0], names);
  EXPECT_LE(won[1], names);
  EXPECT_EQ(won[0] + won[1], names);
  for (int n = 0; n < names; ++n) {
    std::string seen = read_text(path("shot" + std::to_string(n)));
    EXPECT_TRUE(seen == std::string(size, 'a') || seen == std::string(size, 'b')) << n;
  }
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(FilesTest, WriteAtomicWritesThroughLinksAndKeepsThem) {
  ASSERT_TRUE(fe_mkdir_p(path("real").c_str()));
  write_text(path("real/settings.ini"), "old");
  // settings.ini -> real/settings.ini (relative), and a chain of two links.
  ASSERT_EQ(symlink("real/settings.ini", path("settings.ini").c_str()), 0);
  ASSERT_EQ(symlink(path("settings.ini").c_str(), path("chain.ini").c_str()), 0);
  ASSERT_TRUE(fe_write_atomic(path("settings.ini").c_str(), "new", 3));
  EXPECT_EQ(read_text(path("real/settings.ini")), "new");
  ASSERT_TRUE(fe_write_atomic(path("chain.ini").c_str(), "newer", 5));
  EXPECT_EQ(read_text(path("real/settings.ini")), "newer");
  struct stat st;
  ASSERT_EQ(lstat(path("settings.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(path("chain.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A link to a file not made yet creates that file.
  ASSERT_EQ(symlink("real/later.ini", path("later.ini").c_str()), 0);
  ASSERT_TRUE(fe_write_atomic(path("later.ini").c_str(), "x", 1));
  EXPECT_EQ(read_text(path("real/later.ini")), "x");
  // A loop of links is refused.
  ASSERT_EQ(symlink(path("loop2").c_str(), path("loop1").c_str()), 0);
  ASSERT_EQ(symlink(path("loop1").c_str(), path("loop2").c_str()), 0);
  EXPECT_FALSE(fe_write_atomic(path("loop1").c_str(), "x", 1));
}

// Every helper reaches a path in the held folder through the folder's own descriptor: once the
// folder is moved aside, or the link that names it is repointed, what is made, written and
// removed lands in the folder held, and the folder now at the path gets nothing. Let go, the
// path decides again.
TEST_F(FilesTest, TheHeldFolderIsWrittenWhereverItsPathLeads) {
  struct row {
    const char* name;
    bool linked;  // the path is a link to the folder, repointed; else the folder is moved aside
  };
  for (const row r : {row{"moved", false}, row{"linked", true}}) {
    SCOPED_TRACE(r.name);
    const std::string base = path(r.name), named = base + "/data";
    const std::string held = r.linked ? base + "/one" : named;
    ASSERT_TRUE(fe_mkdir_p(held.c_str()));
    if (r.linked) {
      ASSERT_EQ(symlink("one", named.c_str()), 0);
    }
    write_text(held + "/old", "the held folder's");
    // The program's paths: the folder's path with its '/', then the names in it.
    const std::string d = named + "/";
    const int fd = fe_lock_folder(d.c_str());
    ASSERT_GE(fd, 0);
    fe_hold_folder(d.c_str(), fd);

    std::string moved = held;
    if (r.linked) {
      ASSERT_TRUE(std::filesystem::create_directory(base + "/two"));
      ASSERT_EQ(std::remove(named.c_str()), 0);
      ASSERT_EQ(symlink("two", named.c_str()), 0);
    } else {
      moved = base + "/aside";
      ASSERT_EQ(std::rename(named.c_str(), moved.c_str()), 0);
      ASSERT_TRUE(std::filesystem::create_directory(named));
    }
    write_text(named + "/old", "the new folder's");

    EXPECT_TRUE(fe_mkdir_p(d.c_str()));
    EXPECT_TRUE(fe_write_atomic((d + "settings.ini").c_str(), "held", 4));
    EXPECT_TRUE(fe_write_new((d + "settings.ini.orig").c_str(), "held", 4));
    EXPECT_TRUE(fe_mkdir_p((d + "states/game-1").c_str()));
    EXPECT_TRUE(fe_write_atomic((d + "states/game-1/slot01.fest").c_str(), "held", 4));
    EXPECT_TRUE(fe_write_exclusive((d + "shot.png").c_str(), "held", 4));
    const int movie = fe_create_new((d + "movie.femv").c_str());
    EXPECT_GE(movie, 0);
    if (movie >= 0) close(movie);
    EXPECT_TRUE(fe_remove((d + "old").c_str()));
    fe_log_open((d + "frontend.log").c_str());
    fe_log("held");
    fe_log_close();
    // What is read there is the held folder's too.
    EXPECT_TRUE(fe_is_file((d + "settings.ini").c_str()));
    EXPECT_FALSE(fe_path_exists((d + "old").c_str()));
    std::uint64_t length = 0;
    std::uint8_t* data = fe_read_file((d + "states/game-1/slot01.fest").c_str(), &length, 16);
    EXPECT_EQ(length, 4u);
    std::free(data);
    fe_dir_entry* entries = nullptr;
    EXPECT_EQ(fe_list_dir((d + "states").c_str(), &entries), 1);
    std::free(entries);

    std::vector<std::string> now_named;
    for (const auto& e : std::filesystem::recursive_directory_iterator(named))
      now_named.push_back(e.path().lexically_relative(named).string());
    EXPECT_EQ(now_named, std::vector<std::string>{"old"});
    EXPECT_EQ(read_text(named + "/old"), "the new folder's");
    EXPECT_FALSE(exists(moved + "/old"));
    for (const char* f :
         {"settings.ini", "settings.ini.orig", "states/game-1/slot01.fest", "shot.png"})
      EXPECT_EQ(read_text(moved + "/" + f), "held") << f;
    EXPECT_TRUE(exists(moved + "/movie.femv"));
    EXPECT_EQ(log_lines(moved + "/frontend.log"), std::vector<std::string>{"held"});

    fe_hold_folder("", -1);
    close(fd);
    EXPECT_TRUE(fe_write_atomic((d + "settings.ini").c_str(), "named", 5));
    EXPECT_EQ(read_text(named + "/settings.ini"), "named");
    EXPECT_EQ(read_text(moved + "/settings.ini"), "held");
  }
}

TEST_F(FilesTest, LogIsCreatedInPlaceOfALinkNeverThroughIt) {
  write_text(path("victim"), "precious");
  ASSERT_EQ(symlink(path("victim").c_str(), path("log.txt").c_str()), 0);
  fe_log_open(path("log.txt").c_str());
  fe_log("hello");
  fe_log_close();
  EXPECT_EQ(read_text(path("victim")), "precious");
  struct stat st;
  ASSERT_EQ(lstat(path("log.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(log_lines(path("log.txt")), std::vector<std::string>{"hello"});
}

TEST(PathShort, CutsLongPathsInTheMiddle) {
  char out[16];
  EXPECT_STREQ(fe_path_short("/a/b.zip", out, sizeof out), "/a/b.zip");
  EXPECT_STREQ(fe_path_short("/abcdefghijklmn", out, sizeof out), "/abcdefghijklmn");  // 15 fit
  EXPECT_STREQ(fe_path_short("/abcdefghijklmno", out, sizeof out), "/abcde...jklmno");
  std::string long_path = "/" + std::string(3000, 'd') + "/game.zip";
  char shown[FE_LOG_PATH_SIZE];
  std::string s = fe_path_short(long_path.c_str(), shown, sizeof shown);
  EXPECT_EQ(s.size(), std::size_t{FE_LOG_PATH_SIZE} - 1);
  EXPECT_EQ(s.substr(s.size() - 9), "/game.zip");
  EXPECT_NE(s.find("..."), std::string::npos);
}

TEST_F(FilesTest, AbsolutePathsTable) {
  char out[FE_PATH_SIZE];
  ASSERT_TRUE(fe_path_absolute("/x/y.zip", out, sizeof out));
  EXPECT_STREQ(out, "/x/y.zip");
  ASSERT_TRUE(fe_path_absolute("y.zip", out, sizeof out));  // the working folder is dir
  EXPECT_EQ(std::string(out), dir + "/y.zip");
  ASSERT_TRUE(fe_path_absolute("", out, sizeof out));
  EXPECT_EQ(std::string(out), dir);
  char small[8];
  EXPECT_FALSE(fe_path_absolute("y.zip", small, sizeof small));
}

TEST_F(FilesTest, ListDirSortsFoldersFirstWithoutCaseAndSkipsDotNames) {
  ASSERT_TRUE(fe_mkdir_p(path("l/b").c_str()));
  ASSERT_TRUE(fe_mkdir_p(path("l/A").c_str()));
  write_text(path("l/c.zip"), "z");
  write_text(path("l/.hidden"), "h");
  write_text(path("l/B.txt"), "t");
  ASSERT_EQ(symlink("nowhere", path("l/broken").c_str()), 0);
  fe_dir_entry* entries = nullptr;
  int n = fe_list_dir(path("l").c_str(), &entries);
  ASSERT_EQ(n, 4);
  EXPECT_STREQ(entries[0].name, "A");
  EXPECT_EQ(entries[0].is_dir, 1);
  EXPECT_STREQ(entries[1].name, "b");
  EXPECT_STREQ(entries[2].name, "B.txt");
  EXPECT_EQ(entries[2].is_dir, 0);
  EXPECT_STREQ(entries[3].name, "c.zip");
  std::free(entries);

  EXPECT_EQ(fe_list_dir(path("missing").c_str(), &entries), -1);
  ASSERT_TRUE(fe_mkdir_p(path("empty").c_str()));
  EXPECT_EQ(fe_list_dir((path("empty") + "/").c_str(), &entries), 0);
  std::free(entries);
}

TEST_F(FilesTest, ListDirKeepsGrowingPastSixtyFourEntries) {
  ASSERT_TRUE(fe_mkdir_p(path("many").c_str()));
  for (int i = 0; i < 150; ++i) write_text(path("many/f" + std::to_string(1000 + i)), "");
  fe_dir_entry* entries = nullptr;
  ASSERT_EQ(fe_list_dir(path("many").c_str(), &entries), 150);
  EXPECT_STREQ(entries[0].name, "f1000");
  EXPECT_STREQ(entries[149].name, "f1149");
  std::free(entries);
}

TEST_F(FilesTest, LocationsStartWithHome) {
  fe_dir_entry* entries = nullptr;
  int n = fe_locations_list(&entries);
  ASSERT_GE(n, 2);
  EXPECT_EQ(std::string(entries[0].name), dir);
  EXPECT_STREQ(entries[1].name, "/");
  for (int i = 0; i < n; ++i) EXPECT_EQ(entries[i].is_dir, 1);
  std::free(entries);

  unsetenv("HOME");
  n = fe_locations_list(&entries);
  EXPECT_STREQ(entries[0].name, "/");
  std::free(entries);
  char home[16];
  EXPECT_FALSE(fe_home_dir(home, sizeof home));
}

// A path that does not fit its buffer would name another place: it is refused, never cut.
TEST_F(FilesTest, PathsThatDoNotFitAreRefusedNeverCut) {
  std::string deep = dir;
  while (deep.size() < FE_PATH_SIZE + 50) deep += "/" + std::string(200, 'd');
  EXPECT_FALSE(fe_mkdir_p(deep.c_str()));
  EXPECT_FALSE(exists(dir + "/" + std::string(200, 'd')));  // not even its first folder

  char out[FE_PATH_SIZE];
  setenv("HOME", deep.c_str(), 1);
  EXPECT_FALSE(fe_home_dir(out, sizeof out));
  // A home that fits a path buffer but not a location's name is left out of the locations.
  std::string home =
      dir + "/" + std::string(200, 'h') + "/" + std::string(200, 'h') + "/" + std::string(200, 'h');
  ASSERT_GE(home.size(), sizeof(fe_dir_entry::name));
  setenv("HOME", home.c_str(), 1);
  EXPECT_TRUE(fe_home_dir(out, sizeof out));
  EXPECT_EQ(std::string(out), home);
  fe_dir_entry* entries = nullptr;
  int n = fe_locations_list(&entries);
  ASSERT_GE(n, 1);
  EXPECT_STREQ(entries[0].name, "/");
  std::free(entries);

  // An entry of a folder whose path does not fit is listed as what it is, not as the entry its
  // path would name cut: "abc" + 30 characters is a file, "abc" a folder.
  std::string folder = dir;
  while (folder.size() < FE_PATH_SIZE - 220) folder += "/" + std::string(200, 'f');
  folder += "/" + std::string(FE_PATH_SIZE - 6 - folder.size(), 'f');
  ASSERT_TRUE(fe_mkdir_p((folder + "/abc").c_str()));  // 2047 characters
  write_text(folder + "/abc" + std::string(30, 'l'), "");
  n = fe_list_dir(folder.c_str(), &entries);
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(entries[0].name, "abc");
  EXPECT_EQ(entries[0].is_dir, 1);
  EXPECT_EQ(std::string(entries[1].name), "abc" + std::string(30, 'l'));
  EXPECT_EQ(entries[1].is_dir, 0);
  std::free(entries);
}

TEST_F(FilesTest, LogWritesStampedLinesAndCutsLongMessages) {
  fe_log_open(path("log.txt").c_str());
  fe_log("hello %d", 42);
  std::string long_message(3000, 'q');
  fe_log("%s", long_message.c_str());
  fe_log_close();
  fe_log("only on stderr");
  std::string text = read_text(path("log.txt"));
  ASSERT_GE(text.size(), 11u);
  EXPECT_EQ(text[0], '[');
  EXPECT_EQ(text[3], ':');
  EXPECT_EQ(text[6], ':');
  EXPECT_EQ(text.substr(9, 11), "] hello 42\n");
  auto lines = log_lines(path("log.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], std::string(2047, 'q'));
  // Reopening truncates.
  fe_log_open(path("log.txt").c_str());
  fe_log_close();
  EXPECT_EQ(read_text(path("log.txt")), "");
}

// Why a file could not be written is logged with the whole path; only a path so long that the
// line would pass the log's limit is shortened, in its middle, so that the reason still shows.
TEST_F(FilesTest, AWriteFailureIsLoggedWithTheWholePathAndTheReason) {
  fe_log_open(path("log.txt").c_str());
  const std::string reason = "Permission denied";
  const std::string fits = "/" + std::string(1500, 'd') + "/slot01.fest";
  const std::string too_long = "/" + std::string(2040, 'd') + "/slot01.fest";
  fe_log_cannot_write(fits.c_str(), reason.c_str());
  fe_log_cannot_write(too_long.c_str(), reason.c_str());
  fe_log_close();
  auto lines = log_lines(path("log.txt"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "cannot write " + fits + ": " + reason);
  EXPECT_EQ(lines[1].size(), static_cast<std::size_t>(FE_LOG_MESSAGE_SIZE - 1));
  EXPECT_EQ(lines[1].rfind("cannot write /ddd", 0), 0u) << lines[1];
  EXPECT_NE(lines[1].find("ddd...ddd"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[1].substr(lines[1].size() - 31), "/slot01.fest: " + reason) << lines[1];
}
