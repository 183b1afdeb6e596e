// The settings store: settings.ini in memory, an ordered list of (section, key, value) texts.
#pragma once

#include <cstddef>
#include <cstdint>

// One (section, key, value) of the settings store: offsets of NUL-terminated texts in the
// store's text buffer (fe_ini_section, fe_ini_key and fe_ini_value give the texts).
struct fe_ini_entry {
  std::uint32_t section;  // at most 47 bytes; entries of one section may share the text
  std::uint32_t key;      // at most 63 bytes
  std::uint32_t value;    // at most 2047 bytes
  std::uint32_t known;    // set by the program since the file was read, not only read from it
};

struct fe_ini {
  fe_ini_entry* entries;
  std::int32_t count;
  std::int32_t capacity;
  std::int32_t* index;        // the entry numbers sorted by section and key; capacity of them
  char* text;                 // the texts of the entries; offset 0 holds the empty text
  std::uint64_t text_used;    // bytes of `text` in use
  std::uint64_t text_size;    // bytes of `text` allocated
  std::uint64_t text_stale;   // bytes in use that no entry refers to any more (replaced values)
  std::int32_t ended_early;   // a file loaded into the store held a NUL byte: its text ended there
  std::int32_t unread_lines;  // lines of a loaded file that a rewrite drops (comments among them)
};

// Reads the file's settings into the store: lines end at LF, CR or CRLF; any number of leading
// byte-order marks are skipped. Any count of keys costs n log n, whatever the keys are.
int fe_ini_load(fe_ini* ini, const char* path);
// Writes the store to the file; 0, with a one-line reason in `reason`, when it could not. When a
// file loaded into the store ended early at a NUL byte or held lines that the rewrite drops
// (anything but settings, section headers and blank lines: comments too, but the first line the
// store writes itself), the file at `path` is first kept under a new name beside it
// ("<path>.orig", then .orig2 to .orig99; logged), unless a copy there already holds the same
// dropped lines. When all those names are taken the file is written without a copy (logged). A
// store whose file would be larger than the reader takes drops the settings the program did not
// set, last first (logged).
int fe_ini_save(fe_ini* ini, const char* path, char* reason, std::size_t reason_size);
// The most characters the name of such a copy adds to the path of the file it keeps.
std::size_t fe_ini_copy_extra();
const char* fe_ini_get(const fe_ini* ini, const char* section, const char* key);
std::int32_t fe_ini_get_int(const fe_ini* ini, const char* section, const char* key,
                            std::int32_t fallback);
// Whether the file gives the value back as it is: 0 for a value holding a line end (CR or LF) or
// beginning or ending with a blank or a tab, which the reader would split or strip.
int fe_ini_value_fits(const char* value);
// Stores the value of the pair, cut to its limit, blanks and all. 0, with nothing stored, when
// growing fails or the cut value holds a line end (CR or LF), which would break the file.
int fe_ini_set(fe_ini* ini, const char* section, const char* key, const char* value);
int fe_ini_set_int(fe_ini* ini, const char* section, const char* key, std::int32_t value);
void fe_ini_free(fe_ini* ini);

// The texts of entry i (0 to count - 1, in store order).
const char* fe_ini_section(const fe_ini* ini, int i);
const char* fe_ini_key(const fe_ini* ini, int i);
const char* fe_ini_value(const fe_ini* ini, int i);

// The text settings.ini would hold, in a new heap buffer (the caller frees it), or null.
char* fe_ini_format(const fe_ini* ini, std::size_t* length);
