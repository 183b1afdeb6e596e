#include "frontend/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Log

void fe_log_open(const char* path) {
  fe_log_close();
  // The log is rewritten at every start and never written through a link: a link in its place
  // is replaced by a new file. Only a regular file is kept open.
  const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = open(path, flags | O_TRUNC, 0666);
  if (fd < 0 && errno == ELOOP && unlink(path) == 0) fd = open(path, flags | O_EXCL, 0666);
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
  char message[2048];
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

bool fe_is_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool fe_is_dir(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool fe_path_exists(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0;
}

bool fe_mkdir_p(const char* path) {
  char buf[FE_PATH_SIZE];
  copy_cut(buf, sizeof buf, path);
  std::size_t n = std::strlen(buf);
  while (n > 1 && is_sep(buf[n - 1])) buf[--n] = '\0';

  for (std::size_t i = 1; i < n; ++i) {
    if (!is_sep(buf[i])) continue;
    if (i == 2 && buf[1] == ':') continue;
    char saved = buf[i];
    buf[i] = '\0';
    if (!fe_is_dir(buf)) mkdir(buf, 0755);
    buf[i] = saved;
  }
  if (fe_is_dir(buf)) return true;
  if (mkdir(buf, 0755) == 0) return true;
  return fe_is_dir(buf);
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
  int fd = open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    close(fd);
    return nullptr;
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (size > max_length) {
    close(fd);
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
// links it starts (which need not exist yet). False when the chain does not end or is too long.
bool final_target(const char* path, char* out, std::size_t size) {
  if (std::snprintf(out, size, "%s", path) >= static_cast<int>(size)) return false;
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    struct stat st;
    if (lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t n = readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    char* slash = std::strrchr(out, '/');
    if (link[0] == '/' || !slash) {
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

// Creates a temporary file of a name no other write uses, beside `target`; its descriptor, or -1.
int create_temporary(const char* target, char* name, std::size_t size) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < MAX_TEMPORARY_ATTEMPTS; ++attempt) {
    if (std::snprintf(name, size, "%s.%ld-%u.tmp", target, static_cast<long>(getpid()),
                      counter++) >= static_cast<int>(size))
      return -1;
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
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

bool fe_write_atomic(const char* path, const void* bytes, std::uint64_t length) {
  char shown[FE_LOG_PATH_SIZE];
  if (!path[0]) return false;  // a path that did not fit its buffer, refused where it was made
  if (std::strlen(path) >= FE_PATH_SIZE) {
    fe_log("cannot write %s: path too long", fe_path_short(path, shown, sizeof shown));
    return false;
  }
  char target[PATH_MAX];
  if (!final_target(path, target, sizeof target)) return false;
  // Only a regular file is ever replaced: the rename would put the new file in place of a
  // device, a FIFO or a socket just as well.
  struct stat old;
  bool replacing = lstat(target, &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    fe_log("cannot write %s: not a regular file", fe_path_short(path, shown, sizeof shown));
    errno = EEXIST;
    return false;
  }
  // The temporary name adds the process id and a counter to the target's name.
  char tmp[PATH_MAX + 32];
  int fd = create_temporary(target, tmp, sizeof tmp);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const std::uint8_t*>(bytes), length);
  // The new file keeps the permissions of the one it replaces (a private file stays private).
  if (replacing) ok = fchmod(fd, old.st_mode & 07777) == 0 && ok;
  // The data must be on the disk before the rename replaces the old file, or a power loss can
  // leave an empty file behind.
  ok = fsync(fd) == 0 && ok;
  ok = close(fd) == 0 && ok;
  if (!ok || std::rename(tmp, target) != 0) {
    std::remove(tmp);
    return false;
  }
  // Make the rename itself durable; a failure here leaves either the old or the new file.
  char folder[PATH_MAX];
  fe_path_parent(target, folder, sizeof folder);
  int dfd = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

bool fe_write_new(const char* path, const void* bytes, std::uint64_t length) {
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = write_all(fd, static_cast<const std::uint8_t*>(bytes), length);
  ok = close(fd) == 0 && ok;
  if (!ok) std::remove(path);
  return ok;
}

namespace {

// The process that made a temporary file of create_temporary's pattern
// ("<target>.<pid>-<counter>.tmp"), or 0 when the name does not follow it.
long temporary_owner(const char* name) {
  static const char suffix[] = ".tmp";
  std::size_t n = std::strlen(name);
  if (n < sizeof suffix || std::strcmp(name + n - (sizeof suffix - 1), suffix) != 0) return 0;
  const char* p = name + n - (sizeof suffix - 1);  // just after the counter
  const char* counter_end = p;
  while (p > name && p[-1] >= '0' && p[-1] <= '9') --p;
  if (p == counter_end || p == name || p[-1] != '-') return 0;
  const char* pid_end = --p;
  while (p > name && p[-1] >= '0' && p[-1] <= '9') --p;
  if (p == pid_end || p == name || p[-1] != '.' || pid_end - p > 9) return 0;
  return std::strtol(p, nullptr, 10);
}

}  // namespace

void fe_remove_stale_temporaries(const char* folder, int depth) {
  DIR* dir = opendir(folder);
  if (!dir) return;
  while (struct dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    char full[FE_PATH_SIZE];
    if (!fe_path_join(full, sizeof full, folder, d->d_name)) continue;
    struct stat st;
    if (lstat(full, &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth > 0) fe_remove_stale_temporaries(full, depth - 1);
      continue;
    }
    long owner = temporary_owner(d->d_name);
    // A process that still runs may be writing it; one that exists under a reused number keeps
    // its file too, which costs nothing but the file.
    if (!S_ISREG(st.st_mode) || owner <= 0 || kill(static_cast<pid_t>(owner), 0) == 0 ||
        errno != ESRCH)
      continue;
    char shown[FE_LOG_PATH_SIZE];
    if (unlink(full) == 0)
      fe_log("removed %s, left behind by an interrupted save",
             fe_path_short(full, shown, sizeof shown));
  }
  closedir(dir);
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
  if (!home) return false;
  copy_cut(out, size, home);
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
  DIR* dir = opendir(folder);
  if (!dir) {
    std::free(entries);
    return -1;
  }
  int count = 0;
  std::size_t flen = std::strlen(folder);
  bool has_sep = flen > 0 && is_sep(folder[flen - 1]);
  while (struct dirent* d = readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    char full[FE_PATH_SIZE];
    std::snprintf(full, sizeof full, has_sep ? "%s%s" : "%s/%s", folder, d->d_name);
    struct stat st;
    if (stat(full, &st) != 0) continue;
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
