#include "frontend/ini.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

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

fe_ini_entry* find(const fe_ini* ini, const char* section, const char* key) {
  for (int i = 0; i < ini->count; ++i) {
    fe_ini_entry* e = &ini->entries[i];
    if (std::strcmp(e->section, section) == 0 && std::strcmp(e->key, key) == 0) return e;
  }
  return nullptr;
}

}  // namespace

int fe_ini_load(fe_ini* ini, const char* path) {
  std::uint64_t length = 0;
  std::uint8_t* data = fe_read_file(path, &length);
  if (!data) return 0;
  char section[48] = "";
  char* text = reinterpret_cast<char*>(data);
  char* end = text + std::strlen(text);  // the text ends at the first NUL byte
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
  if (ini->count == ini->capacity) {
    int capacity = ini->capacity ? ini->capacity * 2 : 64;
    auto* grown = static_cast<fe_ini_entry*>(
        std::realloc(ini->entries, sizeof(fe_ini_entry) * static_cast<std::size_t>(capacity)));
    if (!grown) return 0;
    ini->entries = grown;
    ini->capacity = capacity;
  }
  fe_ini_entry* e = &ini->entries[ini->count++];
  std::snprintf(e->section, sizeof e->section, "%s", section);
  std::snprintf(e->key, sizeof e->key, "%s", key);
  std::snprintf(e->value, sizeof e->value, "%s", value);
  return 1;
}

int fe_ini_set_int(fe_ini* ini, const char* section, const char* key, std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return fe_ini_set(ini, section, key, text);
}

void fe_ini_free(fe_ini* ini) {
  std::free(ini->entries);
  ini->entries = nullptr;
  ini->count = 0;
  ini->capacity = 0;
}

char* fe_ini_format(const fe_ini* ini, std::size_t* length) {
  std::size_t size = static_cast<std::size_t>(ini->count) * 160 + 4096;
  char* out = static_cast<char*>(std::malloc(size));
  if (!out) return nullptr;
  std::size_t used = static_cast<std::size_t>(
      std::snprintf(out, size, "# Settings written by the frontend. Safe to edit while the game is closed.\n"));
  for (int i = 0; i < ini->count; ++i) {
    const char* section = ini->entries[i].section;
    bool seen = false;
    for (int j = 0; j < i && !seen; ++j) seen = std::strcmp(ini->entries[j].section, section) == 0;
    if (seen) continue;
    // "\n[" + section (at most 47) + "]\n" always fits in the reserve the key lines keep.
    used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "\n[%s]\n", section));
    for (int j = i; j < ini->count; ++j) {
      const fe_ini_entry* e = &ini->entries[j];
      if (std::strcmp(e->section, section) != 0) continue;
      std::size_t need = std::strlen(e->key) + std::strlen(e->value);
      if (used + need + 68 > size) {
        std::size_t grown_size = size * 2 + need + 4;
        char* grown = static_cast<char*>(std::realloc(out, grown_size));
        if (!grown) {
          std::free(out);
          return nullptr;
        }
        out = grown;
        size = grown_size;
      }
      used += static_cast<std::size_t>(
          std::snprintf(out + used, size - used, "%s = %s\n", e->key, e->value));
    }
  }
  if (length) *length = used;
  return out;
}

int fe_ini_save(const fe_ini* ini, const char* path) {
  std::size_t length = 0;
  char* text = fe_ini_format(ini, &length);
  if (!text) return 0;
  int ok = fe_write_atomic(path, text, length) ? 1 : 0;
  std::free(text);
  return ok;
}
