#include "frontend/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "frontend/app.h"

namespace {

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
  g_app.log_file = std::fopen(path, "w");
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

  char stamp[16] = "";
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%H:%M:%S", &local);

  std::fprintf(stderr, "[%s] %s\n", stamp, message);
  if (g_app.log_file) {
    std::fprintf(g_app.log_file, "[%s] %s\n", stamp, message);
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

std::uint8_t* fe_read_file(const char* path, std::uint64_t* length) {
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

bool fe_write_atomic(const char* path, const void* bytes, std::uint64_t length) {
  // Temporary names are kept within 2046 characters; a cut one could be the target itself or
  // another file, so a target too long for its ".tmp" name is refused.
  char tmp[FE_PATH_SIZE];
  if (std::strlen(path) + 4 > FE_PATH_SIZE - 2) {
    fe_log("cannot write %s: path too long", path);
    return false;
  }
  std::snprintf(tmp, sizeof tmp, "%s.tmp", path);
  std::FILE* f = std::fopen(tmp, "wb");
  if (!f) return false;
  std::size_t written = length ? std::fwrite(bytes, 1, length, f) : 0;
  bool ok = written == length;
  ok = std::fflush(f) == 0 && ok;
  // The data must be on the disk before the rename replaces the old file, or a power loss can
  // leave an empty file behind.
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp, path) != 0) {
    std::remove(tmp);
    return false;
  }
  // Make the rename itself durable; a failure here leaves either the old or the new file.
  char folder[FE_PATH_SIZE];
  fe_path_parent(path, folder, sizeof folder);
  int dfd = open(folder[0] ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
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
      auto* grown = static_cast<fe_dir_entry*>(
          std::realloc(entries, sizeof(fe_dir_entry) * capacity * 2));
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
