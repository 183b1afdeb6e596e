#include "frontend/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <climits>
#include <initializer_list>

#include "frontend/app.h"

namespace {

constexpr int MAX_LINK_HOPS = 40;            // as the system's own limit on following links
constexpr int MAX_TEMPORARY_ATTEMPTS = 100;  // names left behind by earlier processes are skipped
constexpr std::size_t MAX_WRITE_STEP = std::size_t{1} << 30;

bool is_sep(char c) { return c == '/' || c == '\\'; }

void copy_cut(char* out, std::size_t size, const char* text) {
  if (size == 0) return;
  std::snprintf(out, size, "%s", text);
}

// The folder this process holds (fe_hold_folder): its path as the program forms paths in it, with
// no '/' at its end, and its own descriptor (-1: none).
struct held_folder {
  char path[FE_PATH_SIZE];
  std::size_t length;
  int fd;
};
held_folder hold = {"", 0, -1};

// Where the system is asked for a path: the held folder's descriptor and the rest of the path
// below it, or the working folder and the path itself.
struct place {
  int dir;
  const char* rest;  // points into the path; empty for the held folder itself
  // The name the *at calls take: "." for the held folder itself.
  const char* name() const { return rest[0] || dir == AT_FDCWD ? rest : "."; }
};

place place_of(const char* path) {
  if (hold.fd >= 0 && std::strncmp(path, hold.path, hold.length) == 0 &&
      (path[hold.length] == '/' || path[hold.length] == '\0')) {
    const char* rest = path + hold.length;
    while (*rest == '/') ++rest;
    return {hold.fd, rest};
  }
  return {AT_FDCWD, path};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Log

void fe_log_open(const char* path) {
  fe_log_close();
  // The log is rewritten at every start and never written through a link: a link in its place
  // is replaced by a new file. Only a regular file is kept open.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const place at = place_of(path);
  int fd = openat(at.dir, at.name(), flags | O_TRUNC, 0666);
  if (fd < 0 && errno == ELOOP && unlinkat(at.dir, at.name(), 0) == 0)
    fd = openat(at.dir, at.name(), flags | O_EXCL, 0666);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    fd = -1;
    errno = EINVAL;
  }
  if (fd >= 0) {
    g_app.log_file = fdopen(fd, "w");
    if (g_app.log_file) return;
    close(fd);
  }
  // Said on the error stream only, which is all there is now.
  int error = errno;
  char shown[FE_LOG_PATH_SIZE];
  fe_log("cannot open the log file %s: %s", fe_path_short(path, shown, sizeof shown),
         error == EINVAL ? "not a regular file" : std::strerror(error));
}

void fe_log_close() {
  if (g_app.log_file) std::fclose(g_app.log_file);
  g_app.log_file = nullptr;
}

void fe_log(const char* format, ...) {
  char message[FE_LOG_MESSAGE_SIZE];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  // Names from the disk or the command line may hold any byte: a control character is written
  // as \xHH so that it can neither split a line nor reach the terminal.
  char line[sizeof message * 4];
  std::size_t n = 0;
  for (const char* p = message; *p; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F)
      n += static_cast<std::size_t>(std::snprintf(line + n, sizeof line - n, "\\x%02X", c));
    else
      line[n++] = static_cast<char>(c);
  }
  line[n] = '\0';

  char stamp[16] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);

  std::fprintf(stderr, "[%s] %s\n", stamp, line);
  if (g_app.log_file) {
    std::fprintf(g_app.log_file, "[%s] %s\n", stamp, line);
    std::fflush(g_app.log_file);
  }
}

void fe_log_cannot_write(const char* path, const char* reason) {
  static const char format[] = "cannot write %s: %s";
  std::size_t rest = static_cast<std::size_t>(std::snprintf(nullptr, 0, format, "", reason));
  char shown[FE_LOG_MESSAGE_SIZE];
  fe_log(format, fe_path_short(path, shown, rest < sizeof shown ? sizeof shown - rest : 1), reason);
}

// ---------------------------------------------------------------------------------------------
// Paths

bool fe_path_join(char* out, std::size_t size, const char* folder, const char* name) {
  std::size_t n = std::strlen(folder);
  int written;
  if (n > 0 && is_sep(folder[n - 1]))
    written = std::snprintf(out, size, "%s%s", folder, name);
  else
    written = std::snprintf(out, size, "%s%c%s", folder, '/', name);
  return written >= 0 && static_cast<std::size_t>(written) < size;
}

bool fe_data_file(char* out, std::size_t size, const char* folder, const char* name) {
  if (folder[0] && fe_path_join(out, size, folder, name)) return true;
  if (size > 0) out[0] = '\0';
  return false;
}

const char* fe_path_basename(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (is_sep(*p)) base = p + 1;
  return base;
}

void fe_path_parent(const char* path, char* out, std::size_t size) {
  if (size == 0) return;
  copy_cut(out, size, path);
  std::size_t n = std::strlen(out);
  std::size_t i = n;
  while (i > 0 && !is_sep(out[i - 1])) --i;
  if (i == 0) {
    out[0] = '\0';
    return;
  }
  std::size_t sep = i - 1;
  if (sep == 0)
    out[1] = '\0';
  else if (sep == 2 && out[1] == ':')
    out[3] = '\0';
  else
    out[sep] = '\0';
}

namespace {

bool stat_at(const char* path, struct stat* st, int flags = 0) {
  const place at = place_of(path);
  return fstatat(at.dir, at.name(), st, flags) == 0;
}

}  // namespace

bool fe_is_file(const char* path) {
  struct stat st;
  return stat_at(path, &st) && S_ISREG(st.st_mode);
}

bool fe_is_dir(const char* path) {
  struct stat st;
  return stat_at(path, &st) && S_ISDIR(st.st_mode);
}

bool fe_path_exists(const char* path) {
  struct stat st;
  return stat_at(path, &st, AT_SYMLINK_NOFOLLOW);
}

bool fe_can_write_in(const char* folder) {
  const place at = place_of(folder);
  return faccessat(at.dir, at.name(), W_OK | X_OK, 0) == 0;
}

bool fe_mkdir_p(const char* path, unsigned mode) {
  char buf[FE_PATH_SIZE];
  std::size_t n = std::strlen(path);
  if (n >= sizeof buf) return false;  // cut, it would name another folder
  std::memcpy(buf, path, n + 1);
  while (n > 1 && is_sep(buf[n - 1])) buf[--n] = '\0';

  // In the held folder only the folders below it are made, through its descriptor.
  const place at = place_of(buf);
  const auto made = static_cast<std::size_t>(at.rest - buf);
  auto is_dir = [&] {
    struct stat st;
    return fstatat(at.dir, at.name(), &st, 0) == 0 && S_ISDIR(st.st_mode);
  };
  for (std::size_t i = made + 1; i < n; ++i) {
    if (!is_sep(buf[i])) continue;
    if (i == 2 && buf[1] == ':') continue;
    char saved = buf[i];
    buf[i] = '\0';
    if (!is_dir()) mkdirat(at.dir, at.name(), static_cast<mode_t>(mode));
    buf[i] = saved;
  }
  if (is_dir()) return true;
  if (mkdirat(at.dir, at.name(), static_cast<mode_t>(mode)) == 0) return true;
  return is_dir();
}

// ---------------------------------------------------------------------------------------------
// Whole files

std::size_t fe_text_bom(const char* text, std::uint64_t length) {
  static const char bom[] = "\xEF\xBB\xBF";
  constexpr std::size_t size = sizeof bom - 1;
  std::size_t skipped = 0;
  while (length - skipped >= size && std::memcmp(text + skipped, bom, size) == 0) skipped += size;
  return skipped;
}

std::uint8_t* fe_read_file(const char* path, std::uint64_t* length, std::uint64_t max_length) {
  // Opened without blocking so that a FIFO or a device named by mistake cannot hang the
  // program; only regular files are read.
  const place at = place_of(path);
  int fd = openat(at.dir, at.name(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode) || st.st_size < 0) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_length) {
    close(fd);
    if (length) *length = size;
    errno = EFBIG;
    return nullptr;
  }
  auto* data = static_cast<std::uint8_t*>(std::malloc(size + 1));
  if (!data) {
    close(fd);
    return nullptr;
  }
  std::uint64_t got = 0;
  while (got < size) {
    ssize_t r = read(fd, data + got, size - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::uint64_t>(r);
  }
  close(fd);
  if (got < size) {
    std::free(data);
    return nullptr;
  }
  data[size] = 0;
  if (length) *length = size;
  return data;
}

namespace {

// The file a write to `path` lands in: the path itself, or the end of the chain of symbolic
// links it starts (which need not exist yet), as a name in the folder `*dir`. False when the
// chain does not end or is too long.
bool final_target(const char* path, int* dir, char* out, std::size_t size) {
  const place start = place_of(path);
  *dir = start.dir;
  if (std::snprintf(out, size, "%s", start.name()) >= static_cast<int>(size)) return false;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat st;
    if (fstatat(*dir, out, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t n = readlinkat(*dir, out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    char* slash = std::strrchr(out, '/');
    if (link[0] == '/') {
      const place next = place_of(link);
      *dir = next.dir;
      if (std::snprintf(out, size, "%s", next.name()) >= static_cast<int>(size)) return false;
    } else if (!slash) {
      if (std::snprintf(out, size, "%s", link) >= static_cast<int>(size)) return false;
    } else {
      // A relative link is relative to the folder holding it.
      std::size_t folder = static_cast<std::size_t>(slash - out) + 1;
      if (folder + static_cast<std::size_t>(n) >= size) return false;
      std::memcpy(out + folder, link, static_cast<std::size_t>(n) + 1);
    }
  }
  return false;
}

// The name of a temporary file: the target's path, the process id and a counter.
constexpr char TEMPORARY_FORMAT[] = "%s.%ld-%u.tmp";
constexpr char TEMPORARY_SUFFIX[] = ".tmp";

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Locks a temporary file just created under `name` in the folder `dir`. False when the name no
// longer leads to it: a sweep of another process took it for a stale one between its creation
// and the lock.
bool hold_temporary(int fd, int dir, const char* name) {
  // A sweep holds the lock only to remove the file, so waiting for it is short. Where the file
  // system has no such locks the file goes without one (and no sweep can take it either).
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {}
  struct stat locked, named;
  return fstat(fd, &locked) == 0 && fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         same_file(locked, named);
}

// Creates a temporary file of a name no other write uses, beside `target` in the folder `dir`,
// and locks it; its descriptor, or -1.
int create_temporary(int dir, const char* target, char* name, std::size_t size) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < MAX_TEMPORARY_ATTEMPTS; ++attempt) {
    if (std::snprintf(name, size, TEMPORARY_FORMAT, target, static_cast<long>(getpid()),
                      counter++) >= static_cast<int>(size)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0 || hold_temporary(fd, dir, name)) return fd;
    close(fd);
  }
  return -1;
}

bool write_all(int fd, const std::uint8_t* bytes, std::uint64_t length) {
  while (length > 0) {
    std::size_t step = length < MAX_WRITE_STEP ? static_cast<std::size_t>(length) : MAX_WRITE_STEP;
    ssize_t n = write(fd, bytes, step);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= static_cast<std::uint64_t>(n);
  }
  return true;
}

}  // namespace

namespace {

// Said when a path did not fit its buffer: it was refused where it was made, and left empty.
bool path_unusable(const char* path, char* reason, std::size_t reason_size) {
  if (path[0] && std::strlen(path) < FE_PATH_SIZE) return false;
  std::snprintf(reason, reason_size, "path too long");
  return true;
}

// Gives the temporary file `tmp` the name `target`, both in the folder `dir`, only while nothing
// is there: a file, a link or anything else made there meanwhile, by whatever process, is never
// replaced (EEXIST).
bool rename_new(int dir, const char* tmp, const char* target) {
  if (renameat2(dir, tmp, dir, target, RENAME_NOREPLACE) == 0) return true;
  // A file system without that kind of rename still refuses a second link of a taken name.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (linkat(dir, tmp, dir, target, 0) != 0) return false;
  unlinkat(dir, tmp, 0);
  return true;
}

// Writes the bytes to a new temporary file beside `target` in the folder `dir`, syncs it and
// gives it the target's name: over the file there (`old` its status, or null when there is none)
// or, with `only_new`, only where nothing is. On failure nothing of it is left and `reason` says
// why.
bool write_through_temporary(int dir, const char* target, const void* bytes, std::uint64_t length,
                             const struct stat* old, bool only_new, char* reason,
                             std::size_t reason_size) {
  // The temporary name adds the process id and a counter to the target's name.
  char tmp[PATH_MAX + 32];
  int fd = create_temporary(dir, target, tmp, sizeof tmp);
  if (fd < 0) {
    std::snprintf(reason, reason_size, "%s", std::strerror(errno));
    return false;
  }
  bool ok = write_all(fd, static_cast<const std::uint8_t*>(bytes), length);
  // The new file keeps the permissions of the one it replaces (a private file stays private).
  if (old) ok = fchmod(fd, old->st_mode & 07777) == 0 && ok;
  // The data must be on the disk before the rename replaces the old file, or a power loss can
  // leave an empty file behind.
  ok = fsync(fd) == 0 && ok;
  // The file keeps its lock until it has its final name, so that no sweep takes it meanwhile.
  // The sync has reported any failure to write it: closing it has nothing left to report.
  if (!ok ||
      !(only_new ? rename_new(dir, tmp, target) : renameat(dir, tmp, dir, target) == 0)) {
    int error = errno;
    std::snprintf(reason, reason_size, "%s", std::strerror(error));
    unlinkat(dir, tmp, 0);
    close(fd);
    errno = error;
    return false;
  }
  close(fd);
  // Make the rename itself durable; a failure here leaves either the old or the new file.
  char folder[PATH_MAX];
  fe_path_parent(target, folder, sizeof folder);
  int dfd = openat(dir, folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

}  // namespace

bool fe_write_atomic(const char* path, const void* bytes, std::uint64_t length, char* reason,
                     std::size_t reason_size) {
  if (path_unusable(path, reason, reason_size)) return false;
  int dir = AT_FDCWD;
  char target[PATH_MAX];
  if (!final_target(path, &dir, target, sizeof target)) {
    std::snprintf(reason, reason_size, "its chain of symbolic links does not end");
    return false;
  }
  // Only a regular file is ever replaced: the rename would put the new file in place of a
  // device, a FIFO or a socket just as well.
  struct stat old;
  bool replacing = fstatat(dir, target, &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    std::snprintf(reason, reason_size, "not a regular file");
    errno = EEXIST;
    return false;
  }
  return write_through_temporary(dir, target, bytes, length, replacing ? &old : nullptr, false,
                                 reason, reason_size);
}

bool fe_write_exclusive(const char* path, const void* bytes, std::uint64_t length, char* reason,
                        std::size_t reason_size) {
  if (path_unusable(path, reason, reason_size)) return false;
  const place at = place_of(path);
  return write_through_temporary(at.dir, at.name(), bytes, length, nullptr, true, reason,
                                 reason_size);
}

int fe_create_new(const char* path) {
  const place at = place_of(path);
  return openat(at.dir, at.name(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool fe_remove(const char* path) {
  const place at = place_of(path);
  return unlinkat(at.dir, at.name(), 0) == 0;
}

bool fe_write_new(const char* path, const void* bytes, std::uint64_t length) {
  int fd = fe_create_new(path);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const std::uint8_t*>(bytes), length);
  ok = close(fd) == 0 && ok;
  if (!ok) fe_remove(path);
  return ok;
}

namespace {

// The kernel's own limit on process numbers.
constexpr long PID_MAX_LIMIT = 4194304;

// The largest process number the system hands out; the kernel's own limit when it cannot be read.
// Read once: a sweep asks for every name that looks like a temporary.
long pid_max() {
  static const long max = [] {
    long value = 0;
    if (std::FILE* f = std::fopen("/proc/sys/kernel/pid_max", "re")) {
      if (std::fscanf(f, "%ld", &value) != 1) value = 0;
      std::fclose(f);
    }
    return value > 0 && value <= PID_MAX_LIMIT ? value : PID_MAX_LIMIT;
  }();
  return max;
}

// Reads the decimal number of [p, end) as written by "%ld" or "%u": digits without a leading
// zero, at most `max`. False for anything else.
bool read_number(const char* p, const char* end, unsigned long max, unsigned long* out) {
  if (p == end || (*p == '0' && end - p > 1)) return false;
  unsigned long v = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + static_cast<unsigned long>(*p - '0');
    if (v > max) return false;
  }
  *out = v;
  return true;
}

// A name create_temporary gives (TEMPORARY_FORMAT): the target's name in `target` and the
// process number. False when the name is not one it gives on this system (no process number
// it can have, a counter beyond its type, or no such shape at all).
bool temporary_parts(const char* name, char* target, std::size_t size, long* pid) {
  std::size_t n = std::strlen(name);
  constexpr std::size_t suffix = sizeof TEMPORARY_SUFFIX - 1;
  if (n <= suffix || std::strcmp(name + n - suffix, TEMPORARY_SUFFIX) != 0) return false;
  const char* counter_end = name + n - suffix;
  const char* dash = counter_end;
  while (dash > name && dash[-1] != '-') --dash;
  if (dash == name) return false;
  const char* pid_end = dash - 1;
  const char* dot = pid_end;
  while (dot > name && dot[-1] != '.') --dot;
  if (dot <= name + 1) return false;  // the dot, and a target's name before it
  unsigned long counter = 0, number = 0;
  if (!read_number(dash, counter_end, UINT_MAX, &counter) ||
      !read_number(dot, pid_end, static_cast<unsigned long>(pid_max()), &number) || number == 0)
    return false;
  std::size_t target_length = static_cast<std::size_t>(dot - 1 - name);
  if (target_length >= size) return false;
  std::memcpy(target, name, target_length);
  target[target_length] = '\0';
  *pid = static_cast<long>(number);
  return true;
}

// Removes the temporary file `name` of the folder `dir` when no writer holds it; true when it
// was removed. A link is never followed: only a regular file of that name is removed.
bool remove_if_unheld(int dir, const char* name) {
  int fd = openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat held, named;
  // The lock is ours, and the name still leads to the file locked: its writer has ended.
  bool removed = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
                 flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                 fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(held, named) &&
                 unlinkat(dir, name, 0) == 0;
  close(fd);
  return removed;
}

}  // namespace

namespace {

// Opens the folder at `path`, not one a link in its place leads to (a trailing '/' names the
// folder the path leads to); in the held folder, not through a link at any level below it either.
// Its descriptor, or -1.
int open_folder_unlinked(const char* path) {
  constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  const place at = place_of(path);
  if (at.dir == AT_FDCWD) return path[0] ? open(path, flags) : -1;
  int fd = openat(at.dir, ".", flags);
  for (const char* p = at.rest; fd >= 0 && *p;) {
    const char* end = std::strchr(p, '/');
    if (!end) end = p + std::strlen(p);
    char name[NAME_MAX + 1];
    const auto n = static_cast<std::size_t>(end - p);
    int next = -1;
    if (n < sizeof name) {
      std::memcpy(name, p, n);
      name[n] = '\0';
      next = openat(fd, name, flags);
    }
    close(fd);
    fd = next;
    for (p = end; *p == '/'; ++p) {}
  }
  return fd;
}

}  // namespace

void fe_remove_stale_temporaries(const char* folder, bool (*is_target)(const char* name)) {
  // Its files are taken from the folder opened, wherever a link may lead meanwhile.
  int fd = open_folder_unlinked(folder);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    return;
  }
  while (struct dirent* d = readdir(dir)) {
    char target[sizeof d->d_name];
    long owner = 0;
    if (!temporary_parts(d->d_name, target, sizeof target, &owner) || !is_target(target)) continue;
    struct stat st;
    if (fstatat(fd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    // A process of that number that runs here may be its writer: its file is not even tried.
    // Where the number says nothing (the writer runs in another PID namespace) the lock decides.
    if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    if (remove_if_unheld(fd, d->d_name)) {
      char full[FE_PATH_SIZE + sizeof d->d_name], shown[FE_LOG_PATH_SIZE];
      fe_path_join(full, sizeof full, folder, d->d_name);
      fe_log("removed %s, left behind by an interrupted save",
             fe_path_short(full, shown, sizeof shown));
    }
  }
  closedir(dir);
}

const char* fe_name_match(const char* name, const char* format, const char* text) {
  const char* p = name;
  for (const char* f = format; *f; ++f) {
    if (*f != '%') {
      if (*p++ != *f) return nullptr;
      continue;
    }
    ++f;
    if (*f == '%') {
      if (*p++ != '%') return nullptr;
      continue;
    }
    if (*f == 's') {
      std::size_t n = text ? std::strlen(text) : 0;
      if (!text || std::strncmp(p, text, n) != 0) return nullptr;
      p += n;
      continue;
    }
    // A number of exactly `digits` digits, within [least, most] (decimal ones only).
    int digits = 0;
    long least = 0, most = LONG_MAX;
    bool hex = false;
    while (*f == '0') ++f;
    while (*f >= '1' && *f <= '9') digits = digits * 10 + (*f++ - '0');
    if (digits > 0) {  // printf's, of numbers that never need more digits than the width
      hex = *f == 'X';
      if (!hex && *f != 'd' && *f != 'u') return nullptr;
    } else {  // strftime's, of the numbers of a date and a time
      static const struct {
        char conversion;
        int digits;
        long least, most;
      } times[] = {{'Y', 4, 0, 9999}, {'m', 2, 1, 12}, {'d', 2, 1, 31},
                   {'H', 2, 0, 23},   {'M', 2, 0, 59}, {'S', 2, 0, 60}};
      for (const auto& t : times) {
        if (*f != t.conversion) continue;
        digits = t.digits;
        least = t.least;
        most = t.most;
      }
      if (digits == 0) return nullptr;  // a conversion no name of ours uses
    }
    long value = 0;
    for (int i = 0; i < digits; ++i, ++p) {
      if (*p >= '0' && *p <= '9')
        value = value * 10 + (*p - '0');
      else if (!hex || *p < 'A' || *p > 'F')
        return nullptr;
    }
    if (!hex && (value < least || value > most)) return nullptr;
  }
  return p;
}

std::size_t fe_time_name_max(const char* format) {
  // strftime's numbers have fixed widths: any time of a four-digit year gives the longest text.
  std::tm last{};
  last.tm_year = 9999 - 1900;
  last.tm_mon = 11;
  last.tm_mday = 31;
  last.tm_hour = 23;
  last.tm_min = 59;
  last.tm_sec = 59;
  char text[FE_PATH_SIZE];
  return std::strftime(text, sizeof text, format, &last);
}

bool fe_name_fits(const char* name, const char* format, const char* text) {
  const char* rest = fe_name_match(name, format, text);
  return rest && !*rest;
}

void fe_hold_folder(const char* path, int fd) {
  hold.fd = -1;
  if (fd < 0 || !path[0]) return;
  std::size_t n = std::strlen(path);
  if (n >= sizeof hold.path) return;
  while (n > 1 && path[n - 1] == '/') --n;
  std::memcpy(hold.path, path, n);
  hold.path[n] = '\0';
  // The root's own '/' is all a path in it starts with.
  hold.length = n == 1 && path[0] == '/' ? 0 : n;
  hold.fd = fd;
}

int fe_lock_folder(const char* path) {
  // The folder's own descriptor: the lock goes with the folder, whatever becomes of the names in
  // it. Opening a folder for reading needs no right to write it.
  int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

const char* fe_path_short(const char* path, char* out, std::size_t size) {
  if (size == 0) return "";
  std::size_t n = std::strlen(path);
  if (n < size) {
    std::memcpy(out, path, n + 1);
    return out;
  }
  static const char gap[] = "...";
  std::size_t room = size - sizeof gap;  // characters kept around the gap
  std::size_t head = room / 2, tail = room - head;
  if (size < sizeof gap + 2) {
    copy_cut(out, size, path);
    return out;
  }
  std::memcpy(out, path, head);
  std::memcpy(out + head, gap, sizeof gap - 1);
  std::memcpy(out + head + sizeof gap - 1, path + n - tail, tail + 1);
  return out;
}

bool fe_path_absolute(const char* path, char* out, std::size_t size) {
  if (path[0] == '/') return std::snprintf(out, size, "%s", path) < static_cast<int>(size);
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return false;
  if (!path[0]) return std::snprintf(out, size, "%s", cwd) < static_cast<int>(size);
  return fe_path_join(out, size, cwd, path);
}

bool fe_home_dir(char* out, std::size_t size) {
  const char* home = std::getenv("HOME");
  // Cut, it would name another folder.
  if (!home || std::strlen(home) >= size) return false;
  std::memcpy(out, home, std::strlen(home) + 1);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Folder listings

int fe_dir_entry_compare(const fe_dir_entry* a, const fe_dir_entry* b) {
  if (a->is_dir != b->is_dir) return a->is_dir ? -1 : 1;
  return strcasecmp(a->name, b->name);
}

static int compare_entries(const void* a, const void* b) {
  return fe_dir_entry_compare(static_cast<const fe_dir_entry*>(a),
                              static_cast<const fe_dir_entry*>(b));
}

int fe_list_dir(const char* folder, fe_dir_entry** out) {
  int capacity = 64;
  auto* entries = static_cast<fe_dir_entry*>(std::malloc(sizeof(fe_dir_entry) * capacity));
  if (!entries) return -1;
  const place at = place_of(folder);
  int fd = openat(at.dir, at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!dir) {
    if (fd >= 0) close(fd);
    std::free(entries);
    return -1;
  }
  int count = 0;
  while (struct dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    // Looked at from the folder: a path that does not fit a buffer is never formed, so no cut
    // one names another file. Links are followed.
    struct stat st;
    if (fstatat(dirfd(dir), d->d_name, &st, 0) != 0) continue;
    if (count == capacity) {
      auto* grown =
          static_cast<fe_dir_entry*>(std::realloc(entries, sizeof(fe_dir_entry) * capacity * 2));
      if (!grown) break;
      entries = grown;
      capacity *= 2;
    }
    copy_cut(entries[count].name, sizeof entries[count].name, d->d_name);
    entries[count].is_dir = S_ISDIR(st.st_mode) ? 1 : 0;
    ++count;
  }
  closedir(dir);
  std::qsort(entries, count, sizeof(fe_dir_entry), compare_entries);
  *out = entries;
  return count;
}

int fe_locations_list(fe_dir_entry** out) {
  auto* entries = static_cast<fe_dir_entry*>(std::calloc(32, sizeof(fe_dir_entry)));
  if (!entries) return -1;
  int count = 0;
  auto add = [&](const char* path) {
    if (std::strlen(path) >= sizeof entries[count].name) return;  // cut, another folder
    copy_cut(entries[count].name, sizeof entries[count].name, path);
    entries[count].is_dir = 1;
    ++count;
  };
  if (const char* home = std::getenv("HOME")) add(home);
  for (const char* place : {"/", "/run/media", "/media", "/mnt", "/home"})
    if (fe_is_dir(place)) add(place);
  *out = entries;
  return count;
}
