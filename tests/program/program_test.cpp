// The program itself on the board test set, under SDL's dummy drivers, with HOME, XDG_DATA_HOME
// and the working folder in a temporary folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "gorlund_e2e_XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir = buf.data();
    data = dir + "/xdg/Quorvane/Gorlund/";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Starts the program; returns its process id. Without `dummy_video` no video driver is named,
  // and there is no display to find either. Its error stream goes to stderr.txt, or to `err`.
  pid_t spawn(std::vector<std::string> args, bool dummy_video = true, int err = -1) {
    args.insert(args.begin(), GORLUND_PROGRAM);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = {"HOME=" + dir, "XDG_DATA_HOME=" + dir + "/xdg",
                                         "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    if (dummy_video) env_text.push_back("SDL_VIDEODRIVER=dummy");
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::string out = dir + "/stderr.txt";
    if (err >= 0)
      posix_spawn_file_actions_adddup2(&actions, err, 2);
    else
      posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                       0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, GORLUND_PROGRAM, &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return rc == 0 ? pid : -1;
  }

  // Waits for the program; its exit status, or -1 when it did not exit normally.
  static int wait_for(pid_t pid) {
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int run(std::vector<std::string> args) { return wait_for(spawn(std::move(args))); }

  // Waits until the game runs (the ROM set is loaded and a moment has passed).
  void wait_for_game() { wait_for_rom(data); }

  // Waits until the instance whose log is in `folder` has loaded the ROM set and a moment has
  // passed.
  void wait_for_rom(const std::string& folder) {
    for (int i = 0; i < 200 && !log_has("] ROM loaded: ", folder); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  bool log_has(const std::string& text, const std::string& folder = "") const {
    return read_text((folder.empty() ? data : folder) + "frontend.log").find(text) !=
           std::string::npos;
  }

  std::string dir;
  std::string data;
};

}  // namespace

TEST_F(ProgramTest, NoMenuFramesExitsAndWritesItsFiles) {
  ASSERT_EQ(run({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu", "--frames", "130"}), 0)
      << read_text(dir + "/stderr.txt");
  EXPECT_TRUE(log_has("] Gorlund starting; data folder " + data + "\n"));
  EXPECT_TRUE(log_has("] ROM loaded: " + std::string(GORLUND_ROMSET_ARCHIVE) + " (fingerprint "));
  EXPECT_TRUE(log_has("] feature save_states    requested=- supported=yes -> on\n"));
  EXPECT_TRUE(log_has("] exit: 130 frames, "));
  EXPECT_FALSE(log_has("autosaved to"));
  std::string settings = read_text(data + "settings.ini");
  EXPECT_NE(settings.find("rom = " + std::string(GORLUND_ROMSET_ARCHIVE) + "\n"),
            std::string::npos);
  EXPECT_NE(settings.find("dsw1 = 0xFFEF\n"), std::string::npos);
  int nv_files = 0;
  for (const auto& e : std::filesystem::directory_iterator(data + "nvram")) {
    EXPECT_EQ(e.path().filename().string().rfind("gorlundz-", 0), 0u);
    EXPECT_EQ(e.path().extension(), ".nv");
    EXPECT_EQ(std::filesystem::file_size(e.path()), 128u);
    ++nv_files;
  }
  EXPECT_EQ(nv_files, 1);
}

TEST_F(ProgramTest, StateResumesFromAnAutomaticSave) {
  // A quit request while the game runs (SDL turns SIGTERM into one) stops it with the
  // automatic save.
  pid_t pid = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 200 && !log_has("] ROM loaded: "); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  kill(pid, SIGTERM);
  ASSERT_EQ(wait_for(pid), 0) << read_text(dir + "/stderr.txt");
  std::string log = read_text(data + "frontend.log");
  std::size_t at = log.find("] autosaved to ");
  ASSERT_NE(at, std::string::npos) << log;
  std::string autosave = log.substr(at + 15, log.find('\n', at) - at - 15);
  ASSERT_TRUE(std::filesystem::exists(autosave));
  // The container around the board's state: 192 x 112 thumbnail, blob length, CRC.
  std::string c = read_text(autosave);
  ASSERT_GT(c.size(), 88u + 43008u);
  EXPECT_EQ(c.substr(0, 8), "FESTATE1");
  EXPECT_EQ(std::string(c.c_str() + 12), "gorlundz");
  EXPECT_EQ(std::string(c.c_str() + 28), "0.1.0");
  auto u8 = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(c[i]));
  };
  EXPECT_EQ(u8(76) | u8(77) << 8, 192u);
  EXPECT_EQ(u8(78) | u8(79) << 8, 112u);
  std::uint32_t blob =
      u8(80 + 43008) | u8(81 + 43008) << 8 | u8(82 + 43008) << 16 | u8(83 + 43008) << 24;
  EXPECT_EQ(c.size(), 88u + 43008u + blob);
  EXPECT_EQ(c.substr(84 + 43008, 8), "GRTMCORE");

  ASSERT_EQ(run({"--rom", GORLUND_ROMSET_ARCHIVE, "--state", autosave, "--frames", "10"}), 0)
      << read_text(dir + "/stderr.txt");
  EXPECT_FALSE(log_has("rejected"));
  EXPECT_TRUE(log_has("] exit: 10 frames, "));
}

TEST_F(ProgramTest, HelpPrintsTheUsage) {
  std::string out = dir + "/stdout.txt";
  std::string command = std::string(GORLUND_PROGRAM) + " --help > " + out;
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::string text = read_text(out);
  EXPECT_NE(text.find("  --rom PATH        ROM archive (gorlundz.zip)\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data));
}

TEST_F(ProgramTest, ABoundedRunWithARefusedRomEndsAtOnceWithStatusOne) {
  std::ofstream(dir + "/junk.zip") << "junk";
  ASSERT_EQ(run({"--rom", dir + "/junk.zip", "--no-menu", "--frames", "30"}), 1);
  EXPECT_NE(read_text(dir + "/stderr.txt").find("] exiting with status 1: Cannot open"),
            std::string::npos)
      << read_text(dir + "/stderr.txt");
  // The refused archive is not remembered.
  EXPECT_EQ(read_text(data + "settings.ini").find("junk.zip"), std::string::npos);
}

TEST_F(ProgramTest, AHangUpQuitsWithTheAutomaticSaveLikeSigterm) {
  pid_t pid = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"});
  ASSERT_GT(pid, 0);
  wait_for_game();
  kill(pid, SIGHUP);
  ASSERT_EQ(wait_for(pid), 0) << read_text(dir + "/stderr.txt");
  EXPECT_TRUE(log_has("] autosaved to "));
  EXPECT_TRUE(log_has("] exit: "));
}

TEST_F(ProgramTest, AQuitWhoseAutomaticSaveFailsEndsWithStatusOne) {
  pid_t pid = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"});
  ASSERT_GT(pid, 0);
  wait_for_game();
  // A folder in the automatic save's place: the save cannot replace it.
  const std::string log = read_text(data + "frontend.log");
  const std::size_t at = log.find(" (fingerprint ");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string autosave =
      data + "states/gorlundz-" + log.substr(at + 14, 8) + "/autosave.fest";
  std::filesystem::create_directories(autosave);
  // SIGTERM ends the program at once: no message waits for the player. The notice names the file;
  // the reason has a line of its own.
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_for(pid), 1) << read_text(dir + "/stderr.txt");
  for (const std::string& told : {"] Save failed: cannot write " + autosave + "\n",
                                  "] cannot write " + autosave + ": not a regular file\n"}) {
    EXPECT_NE(read_text(dir + "/stderr.txt").find(told), std::string::npos)
        << read_text(dir + "/stderr.txt");
    EXPECT_TRUE(log_has(told));
  }
}

// An error stream whose reader has gone (a pipe closed before the program writes a line) ends
// nothing: the program plays, and a quit saves the game and the settings and ends with status 0.
TEST_F(ProgramTest, AnErrorStreamWithNoReaderEndsNothing) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  close(pipe_ends[0]);
  pid_t pid = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"}, true, pipe_ends[1]);
  close(pipe_ends[1]);
  ASSERT_GT(pid, 0);
  wait_for_game();
  kill(pid, SIGTERM);
  EXPECT_EQ(wait_for(pid), 0);
  const std::string log = read_text(data + "frontend.log");
  const std::size_t at = log.find("] autosaved to ");
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(log.substr(at + 15, log.find('\n', at) - at - 15)));
  EXPECT_TRUE(log_has("] exit: "));
  EXPECT_NE(read_text(data + "settings.ini").find("rom = "), std::string::npos);
}

namespace {

// What a folder holds: every file and folder in it (the log excepted) with its inode, size and
// time of change.
std::map<std::string, std::string> folder_contents(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.path().filename() == "frontend.log") continue;
    struct stat st;
    if (lstat(e.path().c_str(), &st) != 0) continue;
    out[e.path().lexically_relative(folder).string()] =
        std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
        std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
  }
  return out;
}

}  // namespace

// The data folder moved aside, or the link that names it repointed, while an instance plays: a
// second instance started then finds a new folder at the path and is the first one there.
// Nothing of the first instance reaches it: at SIGTERM the first one's automatic save, settings
// and EEPROM file land in the folder it locked.
TEST_F(ProgramTest, AnInstanceKeepsWritingTheFolderItLockedWhereverItGoes) {
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "the link repointed" : "the folder moved aside");
    std::filesystem::remove_all(dir + "/xdg");
    std::filesystem::remove_all(dir + "/first");
    std::filesystem::remove_all(dir + "/second");
    // The first instance's folder ends up here, the second's at the path.
    const std::string named = data.substr(0, data.size() - 1), first = dir + "/first/";
    std::filesystem::create_directories(dir + "/xdg/Quorvane");
    if (linked) {
      std::filesystem::create_directories(dir + "/first");
      ASSERT_EQ(symlink((dir + "/first").c_str(), named.c_str()), 0);
    }
    pid_t a = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu"});
    ASSERT_GT(a, 0);
    wait_for_game();
    if (linked) {
      std::filesystem::create_directories(dir + "/second");
      ASSERT_EQ(std::remove(named.c_str()), 0);
      ASSERT_EQ(symlink((dir + "/second").c_str(), named.c_str()), 0);
    } else {
      ASSERT_EQ(std::rename(named.c_str(), (dir + "/first").c_str()), 0);
    }
    // The second instance at the Main Menu: once started it writes nothing more itself.
    pid_t b = spawn({"--rom", GORLUND_ROMSET_ARCHIVE});
    ASSERT_GT(b, 0);
    wait_for_rom(data);
    EXPECT_FALSE(log_has("Another instance is using the data folder"));
    const auto before = folder_contents(data);
    ASSERT_TRUE(before.count("settings.ini"));

    kill(a, SIGTERM);
    EXPECT_EQ(wait_for(a), 0) << read_text(dir + "/stderr.txt");
    EXPECT_EQ(folder_contents(data), before);
    EXPECT_TRUE(log_has("] autosaved to " + data + "states/gorlundz-", first));
    EXPECT_TRUE(log_has("] exit: ", first));
    int autosaves = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(first))
      autosaves += e.path().filename() == "autosave.fest";
    EXPECT_EQ(autosaves, 1);
    EXPECT_TRUE(std::filesystem::exists(first + "settings.ini"));

    kill(b, SIGTERM);
    EXPECT_EQ(wait_for(b), 0) << read_text(dir + "/stderr.txt");
    EXPECT_FALSE(log_has("autosaved"));
  }
}

TEST_F(ProgramTest, AFileSizeLimitFailsTheWritesWithoutEndingTheProgram) {
  // The limit is set once the program runs; the log, settings.ini and the exit screenshot
  // all reach it, and each write past it fails as a write.
  pid_t pid = spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu", "--frames", "120",
                     "--screenshot", dir + "/shot.png"});
  ASSERT_GT(pid, 0);
  struct rlimit limit = {2048, 2048};
  ASSERT_EQ(prlimit(pid, RLIMIT_FSIZE, &limit, nullptr), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n"
                                 << read_text(dir + "/stderr.txt");
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the exit screenshot could not be written
  EXPECT_FALSE(std::filesystem::exists(dir + "/shot.png"));
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file stayed: " << e.path();
}

TEST_F(ProgramTest, NoDisplayAtAllIsNoVideo) {
  // No video driver named and no display to find: SDL would fall back to drawing nowhere.
  ASSERT_EQ(
      wait_for(spawn({"--rom", GORLUND_ROMSET_ARCHIVE, "--no-menu", "--frames", "30"}, false)), 1);
  EXPECT_NE(read_text(dir + "/stderr.txt").find("no video"), std::string::npos)
      << read_text(dir + "/stderr.txt");
  EXPECT_FALSE(std::filesystem::exists(data));
}
