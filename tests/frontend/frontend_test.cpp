/*
 * Fixture and helpers for the frontend tests. SetUp gives each test a fresh temporary folder as
 * HOME, XDG_DATA_HOME and working folder, with SDL on dummy drivers and g_app zeroed, and TearDown
 * frees what the tests left in g_app before removing the folder. use_fake_app must follow SetUp,
 * since it writes its data paths under data_home. The remaining helpers read and write files, read
 * the log, and run side processes: helper_start and helper_stop are a pair joined by two pipes.
 */
#include "tests/frontend/frontend_test.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "frontend/files.h"
#include "frontend/ini.h"
#include "frontend/startup.h"

void FrontendTest::SetUp() {
  char cwd[4096];
  // When getcwd fails, "/" is used, so TearDown still has a folder to return to.
  old_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
  std::string tmpl = (std::filesystem::temp_directory_path() / "fe_test_XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated buffer rather
  // than the string's own storage.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  ASSERT_NE(mkdtemp(buf.data()), nullptr);
  dir = buf.data();
  data_home = dir + "/data";
  setenv("HOME", dir.c_str(), 1);
  setenv("XDG_DATA_HOME", (dir + "/xdg").c_str(), 1);
  // FE_TEST_VIDEODRIVER runs the same tests with a real video driver (x11 under Xvfb).
  const char* video = std::getenv("FE_TEST_VIDEODRIVER");
  setenv("SDL_VIDEODRIVER", video && *video ? video : "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  unsetenv("APPIMAGE");
  unsetenv("SteamDeck");
  unsetenv("STEAM_DECK");
  // Relative paths that the code under test writes then land inside the temporary folder.
  ASSERT_EQ(chdir(dir.c_str()), 0);
  // Closes any log still open from an earlier test before the record is zeroed.
  fe_log_close();
  std::memset(&g_app, 0, sizeof g_app);
  fake_reset_all();
}

void FrontendTest::TearDown() {
  fe_log_close();
  fe_ini_free(&g_app.ini);
  for (fe_slot_info& s : g_app.slots) s.thumbnail = nullptr;  // textures die with SDL
  std::memset(&g_app, 0, sizeof g_app);
  if (chdir(old_cwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << old_cwd;
  std::error_code ec;
  // Owner permissions come back first, so the folder can be removed even after a test has made it
  // read-only; the error code keeps teardown from throwing.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
  std::filesystem::remove_all(dir, ec);
}

void FrontendTest::use_fake_app() {
  std::memset(&g_app, 0, sizeof g_app);
  g_app.desc_copy = fake_adapter;
  g_app.desc = &g_app.desc_copy;
  g_app.perf_freq = 1000;
  std::snprintf(g_app.data_dir, FE_PATH_SIZE, "%s", data_home.c_str());
  // The paths are derived from data_dir, so this must follow the snprintf; fe_log_open then opens
  // the log path it filled in.
  fe_data_paths();
  fe_log_open(g_app.log_path);
  g_app.current_slot = 1;
  g_app.feature_on[FE_FEATURE_SAVE_STATES] = 1;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> read_bytes(const std::string& path) {
  std::string s = read_text(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Returns -1 when the file cannot be opened, else ftruncate's own result.
int truncate_to(const std::string& path, std::uint64_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0) return -1;
  int result = ftruncate(fd, static_cast<off_t>(size));
  close(fd);
  return result;
}

std::vector<std::string> log_lines(const std::string& log_path) {
  std::vector<std::string> lines;
  std::string text = read_text(log_path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(start, nl - start);
    // "[HH:MM:SS] message"
    lines.push_back(line.size() >= 11 ? line.substr(11) : line);
    // A final newline ends the loop without an empty entry, but an empty line in the middle is
    // kept as "".
    start = nl + 1;
  }
  return lines;
}

bool log_has(const std::string& log_path, const std::string& line) {
  for (const std::string& l : log_lines(log_path))
    if (l == line) return true;
  return false;
}

long ended_pid() {
  pid_t child = fork();
  // The child exits at once; waitpid reaps it, so its number is free but unlikely to be reused
  // yet.
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

bool make_read_only(const std::string& folder) {
  // Root passes over permission bits, so for root only a read-only bind mount in a private mount
  // namespace works.
  if (geteuid() != 0) return chmod(folder.c_str(), 0555) == 0;
  // Making / private first keeps these mounts out of the parent's namespace; the read-only flag
  // takes effect only on a remount of the bind.
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

bool helper_start(helper_process* p, const std::function<bool()>& start,
                  const std::function<int()>& finish) {
  // The ready pipe carries the child's one-byte verdict; the stop pipe's write end stays with the
  // parent, and the child waits for its end of file.
  int ready[2], stop[2];
  if (pipe(ready) != 0) return false;
  if (pipe(stop) != 0) {
    close(ready[0]);
    close(ready[1]);
    return false;
  }
  p->pid = fork();
  if (p->pid == 0) {
    close(ready[0]);
    close(stop[1]);
    char c = start() ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1 || c != 'y') _exit(1);
    // read returns 0 only once every write end is closed; the child closed its own copy, so this
    // waits for the parent's p->stop.
    while (read(stop[0], &c, 1) > 0) {}
    _exit(finish());
  }
  close(ready[1]);
  close(stop[0]);
  p->stop = stop[1];
  char c = 0;
  // A failed fork leaves pid -1, and a child that ended before writing makes read return 0.
  bool started = p->pid > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
  close(ready[0]);
  // On failure this closes the stop pipe and reaps the child; with pid -1 it only closes the pipe.
  if (!started) helper_stop(p);
  return started;
}

int helper_stop(helper_process* p) {
  close(p->stop);
  int status = 0;
  // Also -1 when the child was ended by a signal.
  if (p->pid <= 0 || waitpid(p->pid, &status, 0) != p->pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
