#include "frontend/ini.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

constexpr int FIRST_CAPACITY = 64;
constexpr int MAX_KEPT_COPIES = 99;  // settings.ini.orig, settings.ini.orig2 ... orig99
constexpr std::size_t SECTION_SIZE = 48, KEY_SIZE = 64, VALUE_SIZE = 2048;  // texts and their NUL
constexpr std::uint64_t FIRST_TEXT_SIZE = 4096;
constexpr std::uint64_t MAX_TEXT_SIZE = 0xFFFFFFFFu;  // texts are found by 32-bit offsets
// Replaced values are dropped from the text once they make up more than half of it and this much.
constexpr std::uint64_t MIN_STALE_TO_COMPACT = 64 * 1024;
// What one entry line of the written file adds to key and value: " = " and the line end.
constexpr std::size_t LINE_EXTRA = 4;
// The first line of every file the store writes, without its line end: the one comment that a
// rewrite puts back.
constexpr char OWN_COMMENT[] =
    "# Settings written by the frontend. Safe to edit while the game is closed.";

bool blank(char c) { return c == ' ' || c == '\t'; }
bool trailing_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool line_end(char c) { return c == '\n' || c == '\r'; }
bool has_line_end(const char* text) { return std::strpbrk(text, "\r\n") != nullptr; }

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

const char* text_at(const fe_ini* ini, std::uint32_t offset) { return ini->text + offset; }

// Orders two pairs by section, then key (bytes compared exactly).
int compare_pair(const char* section_a, const char* key_a, const char* section_b,
                 const char* key_b) {
  int c = std::strcmp(section_a, section_b);
  return c ? c : std::strcmp(key_a, key_b);
}

int compare_entries(const fe_ini* ini, std::int32_t a, std::int32_t b) {
  const fe_ini_entry& x = ini->entries[a];
  const fe_ini_entry& y = ini->entries[b];
  return compare_pair(text_at(ini, x.section), text_at(ini, x.key), text_at(ini, y.section),
                      text_at(ini, y.key));
}

// Room for `more` bytes of text. False when growing fails or the text would outgrow its offsets.
bool reserve_text(fe_ini* ini, std::uint64_t more) {
  std::uint64_t need = ini->text_used + more + (ini->text ? 0 : 1);
  if (need <= ini->text_size) return true;
  if (need > MAX_TEXT_SIZE) return false;
  std::uint64_t size = ini->text_size ? ini->text_size : FIRST_TEXT_SIZE;
  while (size < need) size *= 2;
  if (size > MAX_TEXT_SIZE) size = MAX_TEXT_SIZE;
  auto* grown = static_cast<char*>(std::realloc(ini->text, size));
  if (!grown) return false;
  if (!ini->text) {
    grown[0] = '\0';  // the empty text, shared by every empty section
    ini->text_used = 1;
  }
  ini->text = grown;
  ini->text_size = size;
  return true;
}

// Appends a text (room reserved before); its offset.
std::uint32_t add_text(fe_ini* ini, const char* text, std::size_t n) {
  if (n == 0) return 0;
  auto at = static_cast<std::uint32_t>(ini->text_used);
  std::memcpy(ini->text + at, text, n);
  ini->text[at + n] = '\0';
  ini->text_used += n + 1;
  return at;
}

// Room for `more` entries: the array and its index grow together. False when growing fails
// (nothing changed then).
bool reserve_entries(fe_ini* ini, std::int64_t more) {
  std::int64_t need = static_cast<std::int64_t>(ini->count) + more;
  if (need <= ini->capacity) return true;
  if (need > INT32_MAX / 2) return false;
  std::int64_t capacity = ini->capacity ? ini->capacity : FIRST_CAPACITY;
  while (capacity < need) capacity *= 2;
  auto n = static_cast<std::size_t>(capacity);
  auto* index = static_cast<std::int32_t*>(std::realloc(ini->index, sizeof(std::int32_t) * n));
  if (!index) return false;
  ini->index = index;
  auto* grown = static_cast<fe_ini_entry*>(std::realloc(ini->entries, sizeof(fe_ini_entry) * n));
  if (!grown) return false;  // the larger index does no harm
  ini->entries = grown;
  ini->capacity = static_cast<std::int32_t>(capacity);
  return true;
}

// The position in the index of the pair, or where it would go; *found tells which.
std::int32_t search(const fe_ini* ini, const char* section, const char* key, bool* found) {
  std::int32_t lo = 0, hi = ini->count;
  while (lo < hi) {
    std::int32_t mid = lo + (hi - lo) / 2;
    const fe_ini_entry& e = ini->entries[ini->index[mid]];
    if (compare_pair(text_at(ini, e.section), text_at(ini, e.key), section, key) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  const fe_ini_entry* e = lo < ini->count ? &ini->entries[ini->index[lo]] : nullptr;
  *found = e && compare_pair(text_at(ini, e->section), text_at(ini, e->key), section, key) == 0;
  return lo;
}

// Writes every text still referred to into a new buffer, in index order so that the entries of
// a section share one copy of its name. Without memory for it everything stays as it is.
void compact_text(fe_ini* ini) {
  std::uint64_t size = 1;
  for (std::int32_t i = 0; i < ini->count; ++i) {
    const fe_ini_entry& e = ini->entries[i];
    for (std::uint32_t t : {e.section, e.key, e.value})
      if (t) size += std::strlen(text_at(ini, t)) + 1;
  }
  auto* text = static_cast<char*>(std::malloc(size));
  if (!text) return;
  text[0] = '\0';
  std::uint64_t used = 1;
  auto put = [&](std::uint32_t offset) {
    const char* t = text_at(ini, offset);
    std::size_t n = std::strlen(t);
    if (n == 0) return std::uint32_t{0};
    auto at = static_cast<std::uint32_t>(used);
    std::memcpy(text + used, t, n + 1);
    used += n + 1;
    return at;
  };
  std::uint32_t last_section = 0, last_copy = 0;
  for (std::int32_t k = 0; k < ini->count; ++k) {
    fe_ini_entry& e = ini->entries[ini->index[k]];
    if (k == 0 || std::strcmp(text_at(ini, e.section), text_at(ini, last_section)) != 0)
      last_copy = put(e.section);
    last_section = e.section;
    e.section = last_copy;
    e.key = put(e.key);
    e.value = put(e.value);
  }
  std::free(ini->text);
  ini->text = text;
  ini->text_used = used;
  ini->text_size = size;
  ini->text_stale = 0;
}

void maybe_compact_text(fe_ini* ini) {
  if (ini->text_stale > MIN_STALE_TO_COMPACT && ini->text_stale > ini->text_used / 2)
    compact_text(ini);
}

// The bytes of an entry's own texts (its section's name may be shared).
std::uint64_t entry_text_bytes(const fe_ini* ini, std::int32_t i) {
  return std::strlen(fe_ini_key(ini, i)) + std::strlen(fe_ini_value(ini, i)) + 2;
}

// Removes the entries marked in `drop` (one flag per entry), keeping the order of the others and
// of the index; `number` is room for one number per entry. The texts they leave behind are stale.
void remove_entries(fe_ini* ini, const unsigned char* drop, std::int32_t* number) {
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < ini->count; ++i) {
    if (drop[i]) {
      number[i] = -1;
      ini->text_stale += entry_text_bytes(ini, i);
      continue;
    }
    number[i] = kept;
    ini->entries[kept++] = ini->entries[i];
  }
  std::int32_t placed = 0;
  for (std::int32_t k = 0; k < ini->count; ++k)
    if (number[ini->index[k]] >= 0) ini->index[placed++] = number[ini->index[k]];
  ini->count = kept;
}

// Room for the work of remove_entries over `count` entries: a flag and a number for each, or
// null. The caller frees it.
unsigned char* removal_room(std::int64_t count, std::int32_t** number) {
  std::size_t n = static_cast<std::size_t>(count) + 1;
  auto* room = static_cast<unsigned char*>(std::calloc(n, sizeof(std::int32_t) + 1));
  *number = room ? reinterpret_cast<std::int32_t*>(room) : nullptr;
  return room ? room + n * sizeof(std::int32_t) : nullptr;
}

// Sorts the whole index and merges the entries of a pair that occurs more than once: the first
// keeps its position and takes the value of the last. Run after entries were appended without
// looking them up (a file's lines), so that any number of keys costs n log n, whatever they are.
void rebuild_index(fe_ini* ini, unsigned char* drop, std::int32_t* number) {
  for (std::int32_t i = 0; i < ini->count; ++i) ini->index[i] = i;
  std::sort(ini->index, ini->index + ini->count, [ini](std::int32_t a, std::int32_t b) {
    int c = compare_entries(ini, a, b);
    return c ? c < 0 : a < b;
  });
  bool repeated = false;
  for (std::int32_t k = 0; k < ini->count;) {
    std::int32_t end = k + 1;
    while (end < ini->count && compare_entries(ini, ini->index[k], ini->index[end]) == 0) ++end;
    if (end - k > 1) {
      repeated = true;
      // The first takes the last value; the last leaves with the first's, counted stale then.
      std::swap(ini->entries[ini->index[k]].value, ini->entries[ini->index[end - 1]].value);
      for (std::int32_t j = k + 1; j < end; ++j) drop[ini->index[j]] = 1;
    }
    k = end;
  }
  if (repeated) remove_entries(ini, drop, number);
  maybe_compact_text(ini);
}

// Whether a rewrite gives back the line (stripped): a blank line, the store's own comment, a
// section header and a setting are; any other comment and any other line are not.
bool line_kept(const char* s) {
  if (*s == '\0') return true;
  if (*s == '[') return std::strchr(s, ']') != nullptr;
  if (*s == '#' || *s == ';') return std::strcmp(s, OWN_COMMENT) == 0;
  return std::strchr(s, '=') != nullptr;
}

// What a rewrite of a file read by fe_read_file (`length` bytes and a NUL) drops: each line it
// does not give back, stripped and ended by LF, then, when the text ends early at a NUL byte, a
// NUL and everything after it. A new heap buffer (the caller frees it), or null when out of
// memory.
char* dropped_text(const std::uint8_t* data, std::uint64_t length, std::size_t* dropped) {
  auto* out = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 2));
  if (!out) return nullptr;
  const char* text = reinterpret_cast<const char*>(data);
  const char* all = text + length;
  text += fe_text_bom(text, length);
  const char* end = text + std::strlen(text);
  std::size_t n = 0;
  for (const char* line = text; line < end;) {
    const char* stop = line;
    while (stop < end && !line_end(*stop)) ++stop;
    // Stripped where it is to go: the output never runs ahead of the text read.
    copy_range(out + n, static_cast<std::size_t>(stop - line) + 1, line, stop);
    const char* s = strip(out + n);
    if (!line_kept(s)) {
      std::size_t k = std::strlen(s);
      std::memmove(out + n, s, k);
      n += k;
      out[n++] = '\n';
    }
    line = stop < end ? stop + 1 : end;
  }
  if (end < all) {
    std::size_t tail = static_cast<std::size_t>(all - end);
    std::memcpy(out + n, end, tail);  // the NUL and what follows it
    n += tail;
  }
  *dropped = n;
  return out;
}

// The names of the copies beside `path`: the first, and the n-th from 2 to MAX_KEPT_COPIES.
constexpr char FIRST_COPY_FORMAT[] = "%s.orig";
constexpr char COPY_FORMAT[] = "%s.orig%d";

// The name of the n-th copy beside `path` (1 to MAX_KEPT_COPIES).
void copy_name(char* out, std::size_t size, const char* path, int n) {
  if (n == 1)
    std::snprintf(out, size, FIRST_COPY_FORMAT, path);
  else
    std::snprintf(out, size, COPY_FORMAT, path, n);
}

// Whether the file at `name` would lose the same lines as [dropped, dropped + length) in a
// rewrite: a copy that keeps them already.
bool keeps_same(const char* name, const char* dropped, std::size_t length) {
  std::uint64_t size = 0;
  std::uint8_t* data = fe_read_file(name, &size, FE_TEXT_FILE_MAX);
  if (!data) return false;
  std::size_t other_length = 0;
  char* other = dropped_text(data, size, &other_length);
  bool same = other && other_length == length && std::memcmp(other, dropped, length) == 0;
  std::free(other);
  std::free(data);
  return same;
}

// Keeps the file at `path` under a new name beside it before it is rewritten, saying why in the
// log, unless nothing of it would be lost or a copy beside it already holds what would. When
// every copy's name is taken the rewrite goes ahead without a copy (logged). False, with the
// reason, when a copy was wanted and could not be made.
bool keep_copy(const char* path, const char* why, char* reason, std::size_t reason_size) {
  char shown[FE_LOG_PATH_SIZE], shown_copy[FE_LOG_PATH_SIZE];
  std::uint64_t length = 0;
  std::uint8_t* original = fe_read_file(path, &length, FE_TEXT_FILE_MAX);
  if (!original) {
    int error = errno;
    if (!fe_path_exists(path)) return true;  // nothing there to lose
    std::snprintf(reason, reason_size, "cannot read %s to keep a copy: %s", path,
                  std::strerror(error));
    return false;
  }
  std::size_t dropped_length = 0;
  char* dropped = dropped_text(original, length, &dropped_length);
  if (!dropped) {
    std::free(original);
    std::snprintf(reason, reason_size, "cannot keep a copy of %s: out of memory", path);
    return false;
  }
  char name[FE_PATH_SIZE + 16];
  int free_n = 0;
  bool kept = dropped_length == 0;
  for (int n = 1; n <= MAX_KEPT_COPIES && !kept; ++n) {
    copy_name(name, sizeof name, path, n);
    if (keeps_same(name, dropped, dropped_length)) {
      kept = true;
      fe_log("%s %s; what a rewrite drops is kept in %s already",
             fe_path_short(path, shown, sizeof shown), why,
             fe_path_short(name, shown_copy, sizeof shown_copy));
    } else if (!free_n && !fe_path_exists(name)) {
      free_n = n;
    }
  }
  std::free(dropped);
  bool ok = true;
  if (!kept && free_n) {
    copy_name(name, sizeof name, path, free_n);
    ok = fe_write_new(name, original, length);
    if (ok)
      fe_log("%s %s; its original is kept as %s", fe_path_short(path, shown, sizeof shown), why,
             fe_path_short(name, shown_copy, sizeof shown_copy));
    else
      std::snprintf(reason, reason_size, "cannot keep a copy as %s: %s", name,
                    std::strerror(errno));
  } else if (!kept) {
    // Old copies never stop a save: the settings matter more than the lines they would keep.
    fe_log("%s %s; no copy is kept: %s.orig to .orig%d all exist",
           fe_path_short(path, shown, sizeof shown), why, fe_path_basename(path), MAX_KEPT_COPIES);
  }
  std::free(original);
  return ok;
}

// The lines of [text, end) that can become entries or name sections: enough room for all of
// them is reserved before the file is read in.
void count_lines(const char* text, const char* end, std::int64_t* settings, std::int64_t* headers) {
  bool has_equals = false, first = true, header = false;
  for (const char* p = text; p <= end; ++p) {
    if (p == end || line_end(*p)) {
      *settings += has_equals && !header;
      *headers += header;
      has_equals = header = false;
      first = true;
    } else if (first && !blank(*p)) {
      header = *p == '[';
      first = false;
      has_equals = *p == '=';
    } else {
      has_equals = has_equals || *p == '=';
    }
  }
}

}  // namespace

const char* fe_ini_section(const fe_ini* ini, int i) {
  return text_at(ini, ini->entries[i].section);
}
const char* fe_ini_key(const fe_ini* ini, int i) { return text_at(ini, ini->entries[i].key); }
const char* fe_ini_value(const fe_ini* ini, int i) { return text_at(ini, ini->entries[i].value); }

int fe_ini_load(fe_ini* ini, const char* path) {
  std::uint64_t length = 0;
  std::uint8_t* data = fe_read_file(path, &length, FE_TEXT_FILE_MAX);
  if (!data) return 0;
  char* text = reinterpret_cast<char*>(data);
  text += fe_text_bom(text, length);
  char* end = text + std::strlen(text);  // the text ends at the first NUL byte
  std::int64_t settings = 0, headers = 0;
  count_lines(text, end, &settings, &headers);
  // Every line stored adds at most its own bytes and two NULs.
  std::int32_t* number = nullptr;
  unsigned char* drop = removal_room(ini->count + settings, &number);
  if (!drop || !reserve_entries(ini, settings) ||
      !reserve_text(ini, static_cast<std::uint64_t>(end - text) +
                             2 * static_cast<std::uint64_t>(settings + headers))) {
    std::free(number);
    std::free(data);
    return 0;
  }
  if (end < reinterpret_cast<char*>(data) + length) ini->ended_early = 1;
  std::uint32_t section = 0;
  // Lines end at LF, CR or both: files from any system's editors read alike.
  for (char* line = text; line < end;) {
    char* stop = line;
    while (stop < end && !line_end(*stop)) ++stop;
    char* next = stop < end ? stop + 1 : end;
    *stop = '\0';
    char* s = strip(line);
    if (!line_kept(s)) {
      ++ini->unread_lines;
    } else if (*s == '[') {
      char name[SECTION_SIZE];
      copy_range(name, sizeof name, s + 1, std::strchr(s, ']'));
      if (std::strcmp(name, text_at(ini, section)) != 0)
        section = add_text(ini, name, std::strlen(name));
    } else if (*s != '\0' && *s != '#' && *s != ';') {
      char* eq = std::strchr(s, '=');
      char key[KEY_SIZE];
      copy_range(key, sizeof key, s, eq);
      char* k = strip(key);
      char* v = strip(eq + 1);
      std::size_t value_length = std::strlen(v);
      if (value_length > VALUE_SIZE - 1) value_length = VALUE_SIZE - 1;
      fe_ini_entry& e = ini->entries[ini->count++];
      e.section = section;
      e.key = add_text(ini, k, std::strlen(k));
      e.value = add_text(ini, v, value_length);
      e.known = 0;
    }
    line = next;
  }
  std::free(data);
  rebuild_index(ini, drop, number);
  std::free(number);
  return 1;
}

const char* fe_ini_get(const fe_ini* ini, const char* section, const char* key) {
  bool found = false;
  std::int32_t at = search(ini, section, key, &found);
  return found ? text_at(ini, ini->entries[ini->index[at]].value) : nullptr;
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

int fe_ini_value_fits(const char* value) {
  std::size_t n = std::strlen(value);
  if (n > 0 && (blank(value[0]) || blank(value[n - 1]))) return 0;
  return !has_line_end(value);
}

int fe_ini_set(fe_ini* ini, const char* section_in, const char* key_in, const char* value_in) {
  // Copied first: the texts are cut to their limits, and an argument may lie in the store's own
  // text, which can move below.
  char section[SECTION_SIZE], key[KEY_SIZE], value[VALUE_SIZE];
  std::snprintf(section, sizeof section, "%s", section_in);
  std::snprintf(key, sizeof key, "%s", key_in);
  std::snprintf(value, sizeof value, "%s", value_in);
  // A line end would split the value's line in the file, and the rest would become a line of its
  // own: such a value is not stored. Blanks are kept as given.
  if (has_line_end(value)) return 0;
  std::size_t value_length = std::strlen(value);
  bool found = false;
  std::int32_t at = search(ini, section, key, &found);
  if (found) {
    fe_ini_entry& e = ini->entries[ini->index[at]];
    e.known = 1;
    char* old = ini->text + e.value;
    std::size_t old_length = std::strlen(old);
    if (e.value != 0 && value_length <= old_length) {
      std::memcpy(old, value, value_length + 1);  // in place; the bytes after it go unused
      ini->text_stale += old_length - value_length;
      return 1;
    }
    if (!reserve_text(ini, value_length + 1)) return 0;
    if (e.value != 0) ini->text_stale += old_length + 1;
    e.value = add_text(ini, value, value_length);
    maybe_compact_text(ini);
    return 1;
  }
  if (!reserve_entries(ini, 1) ||
      !reserve_text(ini, std::strlen(section) + std::strlen(key) + value_length + 3))
    return 0;
  // A neighbour in the index of the same section lends its copy of the name.
  std::uint32_t section_at = 0;
  bool shared = false;
  for (std::int32_t k : {at - 1, at}) {
    if (shared || k < 0 || k >= ini->count) continue;
    const fe_ini_entry& n = ini->entries[ini->index[k]];
    if (std::strcmp(text_at(ini, n.section), section) == 0) {
      section_at = n.section;
      shared = true;
    }
  }
  std::int32_t i = ini->count;
  fe_ini_entry& e = ini->entries[i];
  e.section = shared ? section_at : add_text(ini, section, std::strlen(section));
  e.key = add_text(ini, key, std::strlen(key));
  e.value = add_text(ini, value, value_length);
  e.known = 1;
  std::memmove(ini->index + at + 1, ini->index + at,
               sizeof(std::int32_t) * static_cast<std::size_t>(ini->count - at));
  ini->index[at] = i;
  ++ini->count;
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
  std::free(ini->text);
  *ini = fe_ini{};
}

char* fe_ini_format(const fe_ini* ini, std::size_t* length) {
  // The entries grouped by section, sections in order of first appearance and entries in store
  // order within each. The index holds each section's entries together: every run of one
  // section is numbered, the runs are ranked by the first of their entries met in store order,
  // and the entries are then placed by the rank of their section (a stable counting sort).
  std::size_t n = static_cast<std::size_t>(ini->count);
  auto* section_of = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (n + 1)));
  auto* rank = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (n + 1)));
  auto* start = static_cast<std::int32_t*>(std::calloc(n + 2, sizeof(std::int32_t)));
  auto* order = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (n + 1)));
  auto release = [&] {
    std::free(section_of);
    std::free(rank);
    std::free(start);
    std::free(order);
  };
  if (!section_of || !rank || !start || !order) {
    release();
    return nullptr;
  }
  std::size_t size = sizeof OWN_COMMENT + 1;  // and its line end
  std::int32_t sections = 0;
  for (std::size_t k = 0; k < n; ++k) {
    std::int32_t i = ini->index[k];
    if (k == 0 ||
        std::strcmp(fe_ini_section(ini, i), fe_ini_section(ini, ini->index[k - 1])) != 0) {
      rank[sections++] = -1;
      size += std::strlen(fe_ini_section(ini, i)) + 4;  // "\n[" and "]\n"
    }
    section_of[i] = sections - 1;
    size += entry_text_bytes(ini, i) - 2 + LINE_EXTRA;
  }
  std::int32_t ranked = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t& r = rank[section_of[i]];
    if (r < 0) r = ranked++;
    section_of[i] = r;
    ++start[r + 1];
  }
  for (std::int32_t s = 0; s < sections; ++s) start[s + 1] += start[s];
  for (std::size_t i = 0; i < n; ++i) order[start[section_of[i]]++] = static_cast<std::int32_t>(i);

  auto* out = static_cast<char*>(std::malloc(size));
  if (!out) {
    release();
    return nullptr;
  }
  std::size_t used = static_cast<std::size_t>(std::snprintf(out, size, "%s\n", OWN_COMMENT));
  std::int32_t current = -1;
  for (std::size_t k = 0; k < n; ++k) {
    std::int32_t i = order[k];
    if (section_of[i] != current) {
      current = section_of[i];
      used += static_cast<std::size_t>(
          std::snprintf(out + used, size - used, "\n[%s]\n", fe_ini_section(ini, i)));
    }
    used += static_cast<std::size_t>(std::snprintf(out + used, size - used, "%s = %s\n",
                                                   fe_ini_key(ini, i), fe_ini_value(ini, i)));
  }
  release();
  if (length) *length = used;
  return out;
}

namespace {

// Drops the settings the program does not know, last first, until the written file stays
// within what the reader takes. False when that is not enough.
bool drop_to_fit(fe_ini* ini, std::size_t length, const char* path) {
  std::int32_t* number = nullptr;
  unsigned char* drop = removal_room(ini->count, &number);
  if (!drop) return false;
  int dropped = 0;
  for (std::int32_t i = ini->count - 1; i >= 0 && length > FE_TEXT_FILE_MAX; --i) {
    if (ini->entries[i].known) continue;
    // A section header that goes with its last line is not counted: at worst a few more go.
    length -= entry_text_bytes(ini, i) - 2 + LINE_EXTRA;
    drop[i] = 1;
    ++dropped;
  }
  if (dropped) {
    remove_entries(ini, drop, number);
    maybe_compact_text(ini);
    char shown[FE_LOG_PATH_SIZE];
    fe_log("%s: %d unknown settings dropped to keep the file within %llu bytes",
           fe_path_short(path, shown, sizeof shown), dropped,
           static_cast<unsigned long long>(FE_TEXT_FILE_MAX));
  }
  std::free(number);
  return length <= FE_TEXT_FILE_MAX;
}

}  // namespace

std::size_t fe_ini_copy_extra() {
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, COPY_FORMAT, "", MAX_KEPT_COPIES));
}

int fe_ini_save(fe_ini* ini, const char* path, char* reason, std::size_t reason_size) {
  // What the store could not take from the file it read is kept in a copy before the file is
  // replaced: the text after a NUL byte, comments, and lines that were not settings at all.
  if (ini->ended_early && !keep_copy(path, "ended early at a NUL byte", reason, reason_size))
    return 0;
  if (!ini->ended_early && ini->unread_lines > 0 &&
      !keep_copy(path, "held lines that are not settings", reason, reason_size))
    return 0;
  std::size_t length = 0;
  char* text = fe_ini_format(ini, &length);
  if (text && length > FE_TEXT_FILE_MAX) {
    std::free(text);
    text = drop_to_fit(ini, length, path) ? fe_ini_format(ini, &length) : nullptr;
    if (!text || length > FE_TEXT_FILE_MAX) {
      std::free(text);
      std::snprintf(reason, reason_size, "the settings would take more than %llu bytes",
                    static_cast<unsigned long long>(FE_TEXT_FILE_MAX));
      return 0;
    }
  }
  if (!text) {
    std::snprintf(reason, reason_size, "out of memory");
    return 0;
  }
  int ok = fe_write_atomic(path, text, length, reason, reason_size) ? 1 : 0;
  std::free(text);
  if (ok) {
    ini->ended_early = 0;
    ini->unread_lines = 0;
  }
  return ok;
}
