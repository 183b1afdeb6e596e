#include "frontend/ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

constexpr int FIRST_CAPACITY = 64;
constexpr int MAX_KEPT_COPIES = 99;  // settings.ini.orig, settings.ini.orig2 ... orig99

bool blank(char c) { return c == ' ' || c == '\t'; }
bool trailing_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Copies [begin, end) cut to size - 1 bytes.
void copy_range(char* out, std::size_t size, const char* begin, const char* end) {
  std::size_t n = static_cast<std::size_t>(end - begin);
  if (n > size - 1) n = size - 1;
  std::memcpy(out, begin, n);
  out[n] = '\0';
}

// Strips leading blanks and tabs and trailing blanks, tabs, CR and LF of a NUL-terminated text
// in place; returns its new start.
char* strip(char* text) {
  while (blank(*text)) ++text;
  std::size_t n = std::strlen(text);
  while (n > 0 && trailing_blank(text[n - 1])) text[--n] = '\0';
  return text;
}

// FNV-1a over the section, a separator no text holds, and the key.
std::uint32_t hash_text(std::uint32_t h, const char* text) {
  for (const char* p = text; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
  return h;
}
std::uint32_t hash_pair(const char* section, const char* key) {
  return hash_text((hash_text(2166136261u, section) ^ 0x1Fu) * 16777619u, key);
}

bool same(const fe_ini_entry& e, const char* section, const char* key) {
  return std::strcmp(e.section, section) == 0 && std::strcmp(e.key, key) == 0;
}

// The first entry of the pair, through the index: entries are indexed in the order they were
// appended, so a pair stored twice (texts cut to the same ones) still finds its first entry.
fe_ini_entry* find(const fe_ini* ini, const char* section, const char* key) {
  if (!ini->index) return nullptr;
  std::uint32_t mask = static_cast<std::uint32_t>(ini->index_size) - 1;
  for (std::uint32_t slot = hash_pair(section, key) & mask;; slot = (slot + 1) & mask) {
    std::int32_t i = ini->index[slot];
    if (i < 0) return nullptr;
    if (same(ini->entries[i], section, key)) return &ini->entries[i];
  }
}

void index_entry(fe_ini* ini, std::int32_t i) {
  std::uint32_t mask = static_cast<std::uint32_t>(ini->index_size) - 1;
  std::uint32_t slot = hash_pair(ini->entries[i].section, ini->entries[i].key) & mask;
  while (ini->index[slot] >= 0) slot = (slot + 1) & mask;
  ini->index[slot] = i;
}

// Room for one more entry: the array and its index grow together, the index always twice the
// array's capacity. False when growing fails (nothing changed then).
bool reserve(fe_ini* ini) {
  if (ini->count < ini->capacity) return true;
  int capacity = ini->capacity ? ini->capacity * 2 : FIRST_CAPACITY;
  std::int32_t size = 2 * capacity;  // capacity is a power of two, and so is the index
  auto* index = static_cast<std::int32_t*>(
      std::malloc(sizeof(std::int32_t) * static_cast<std::size_t>(size)));
  if (!index) return false;
  auto* grown = static_cast<fe_ini_entry*>(
      std::realloc(ini->entries, sizeof(fe_ini_entry) * static_cast<std::size_t>(capacity)));
  if (!grown) {
    std::free(index);
    return false;
  }
  ini->entries = grown;
  ini->capacity = capacity;
  std::free(ini->index);
  ini->index = index;
  ini->index_size = size;
  for (std::int32_t s = 0; s < size; ++s) index[s] = -1;
  for (std::int32_t i = 0; i < ini->count; ++i) index_entry(ini, i);
  return true;
}

// Keeps the file at `path` under a new name beside it; false when no copy could be made.
bool keep_copy(const char* path) {
  std::uint64_t length = 0;
  std::uint8_t* original = fe_read_file(path, &length, FE_TEXT_FILE_MAX);
  if (!original) return !fe_path_exists(path);  // nothing there to lose
  bool kept = false;
  char name[FE_PATH_SIZE + 16];
  for (int n = 1; n <= MAX_KEPT_COPIES && !kept; ++n) {
    if (n == 1)
      std::snprintf(name, sizeof name, "%s.orig", path);
    else
      std::snprintf(name, sizeof name, "%s.orig%d", path, n);
    kept = fe_write_new(name, original, length);
  }
  std::free(original);
  char shown[FE_LOG_PATH_SIZE], shown_copy[FE_LOG_PATH_SIZE];
  if (kept)
    fe_log("%s ended early at a NUL byte; its original is kept as %s",
           fe_path_short(path, shown, sizeof shown),
           fe_path_short(name, shown_copy, sizeof shown_copy));
  return kept;
}

}  // namespace

int fe_ini_load(fe_ini* ini, const char* path) {
  std::uint64_t length = 0;
  std::uint8_t* data = fe_read_file(path, &length, FE_TEXT_FILE_MAX);
  if (!data) return 0;
  char section[48] = "";
  char* text = reinterpret_cast<char*>(data);
  text += fe_text_bom(text, length);
  char* end = text + std::strlen(text);  // the text ends at the first NUL byte
  if (end < reinterpret_cast<char*>(data) + length) ini->ended_early = 1;
  char* line = text;
  while (line < end) {
    char* nl = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    char* next = nl ? nl + 1 : end;
    if (nl) *nl = '\0';
    char* s = strip(line);
    if (*s == '[') {
      if (char* close = std::strchr(s, ']')) copy_range(section, sizeof section, s + 1, close);
    } else if (*s != '\0' && *s != '#' && *s != ';') {
      if (char* eq = std::strchr(s, '=')) {
        char key[64];
        copy_range(key, sizeof key, s, eq);
        char* k = strip(key);
        char* v = strip(eq + 1);
        fe_ini_set(ini, section, k, v);
      }
    }
    line = next;
  }
  std::free(data);
  return 1;
}

const char* fe_ini_get(const fe_ini* ini, const char* section, const char* key) {
  fe_ini_entry* e = find(ini, section, key);
  return e ? e->value : nullptr;
}

std::int32_t fe_ini_get_int(const fe_ini* ini, const char* section, const char* key,
                            std::int32_t fallback) {
  const char* value = fe_ini_get(ini, section, key);
  if (!value || !*value) return fallback;
  char* stop = nullptr;
  long long v = std::strtoll(value, &stop, 0);
  if (stop == value) return fallback;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

int fe_ini_set(fe_ini* ini, const char* section, const char* key, const char* value) {
  if (fe_ini_entry* e = find(ini, section, key)) {
    std::snprintf(e->value, sizeof e->value, "%s", value);
    return 1;
  }
  if (!reserve(ini)) return 0;
  std::int32_t i = ini->count++;
  fe_ini_entry* e = &ini->entries[i];
  std::snprintf(e->section, sizeof e->section, "%s", section);
  std::snprintf(e->key, sizeof e->key, "%s", key);
  std::snprintf(e->value, sizeof e->value, "%s", value);
  index_entry(ini, i);
  return 1;
}

int fe_ini_set_int(fe_ini* ini, const char* section, const char* key, std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return fe_ini_set(ini, section, key, text);
}

void fe_ini_free(fe_ini* ini) {
  std::free(ini->entries);
  std::free(ini->index);
  ini->entries = nullptr;
  ini->index = nullptr;
  ini->count = 0;
  ini->capacity = 0;
  ini->index_size = 0;
}

char* fe_ini_format(const fe_ini* ini, std::size_t* length) {
  // The entries grouped by section, sections in order of first appearance and entries in store
  // order within each: the section of every entry is numbered through a table of first
  // appearances, then the entries are sorted by that number (a stable counting sort).
  std::size_t n = static_cast<std::size_t>(ini->count);
  std::size_t table_size = 1;
  while (table_size < 2 * n) table_size *= 2;
  auto* first =
      static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * table_size));  // entry numbers
  auto* number = static_cast<std::int32_t*>(
      std::malloc(sizeof(std::int32_t) * (n + 1)));  // section of each entry
  auto* start =
      static_cast<std::int32_t*>(std::calloc(n + 2, sizeof(std::int32_t)));  // per section
  auto* order = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (n + 1)));
  std::size_t size = n * 160 + 4096;
  char* out = static_cast<char*>(std::malloc(size));
  auto release = [&] {
    std::free(first);
    std::free(number);
    std::free(start);
    std::free(order);
  };
  if (!first || !number || !start || !order || !out) {
    release();
    std::free(out);
    return nullptr;
  }
  for (std::size_t s = 0; s < table_size; ++s) first[s] = -1;
  std::int32_t sections = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char* section = ini->entries[i].section;
    std::size_t slot = hash_text(2166136261u, section) & (table_size - 1);
    while (first[slot] >= 0 && std::strcmp(ini->entries[first[slot]].section, section) != 0)
      slot = (slot + 1) & (table_size - 1);
    if (first[slot] < 0) {
      first[slot] = static_cast<std::int32_t>(i);
      number[i] = sections++;
    } else {
      number[i] = number[first[slot]];
    }
    ++start[number[i] + 1];
  }
  for (std::int32_t s = 0; s < sections; ++s) start[s + 1] += start[s];
  for (std::size_t i = 0; i < n; ++i) order[start[number[i]]++] = static_cast<std::int32_t>(i);

  std::size_t used = static_cast<std::size_t>(std::snprintf(
      out, size, "# Settings written by the frontend. Safe to edit while the game is closed.\n"));
  const char* current = nullptr;
  for (std::size_t k = 0; k < n; ++k) {
    const fe_ini_entry* e = &ini->entries[order[k]];
    // "\n[" + section (at most 47) + "]\n" always fits in the reserve the key lines keep.
    if (!current || std::strcmp(current, e->section) != 0) {
      current = e->section;
      used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "\n[%s]\n", current));
    }
    std::size_t need = std::strlen(e->key) + std::strlen(e->value);
    if (used + need + 68 > size) {
      std::size_t grown_size = size * 2 + need + 4;
      char* grown = static_cast<char*>(std::realloc(out, grown_size));
      if (!grown) {
        release();
        std::free(out);
        return nullptr;
      }
      out = grown;
      size = grown_size;
    }
    used += static_cast<std::size_t>(
        std::snprintf(out + used, size - used, "%s = %s\n", e->key, e->value));
  }
  release();
  if (length) *length = used;
  return out;
}

int fe_ini_save(fe_ini* ini, const char* path) {
  // The text of a file that ended early at a NUL byte is all the store has; what followed the
  // NUL is kept in a copy before the file is replaced.
  if (ini->ended_early && !keep_copy(path)) return 0;
  std::size_t length = 0;
  char* text = fe_ini_format(ini, &length);
  if (!text) return 0;
  int ok = fe_write_atomic(path, text, length) ? 1 : 0;
  std::free(text);
  if (ok) ini->ended_early = 0;
  return ok;
}
