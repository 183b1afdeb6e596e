// The settings store: settings.ini in memory, an ordered list of (section, key, value) texts.
#pragma once

#include <cstdint>

struct fe_ini;

int fe_ini_load(fe_ini* ini, const char* path);
// Writes the store to the file. When a file loaded into the store ended early at a NUL byte, the
// file at `path` is first kept under a new name beside it ("<path>.orig", logged).
int fe_ini_save(fe_ini* ini, const char* path);
const char* fe_ini_get(const fe_ini* ini, const char* section, const char* key);
std::int32_t fe_ini_get_int(const fe_ini* ini, const char* section, const char* key,
                            std::int32_t fallback);
int fe_ini_set(fe_ini* ini, const char* section, const char* key, const char* value);
int fe_ini_set_int(fe_ini* ini, const char* section, const char* key, std::int32_t value);
void fe_ini_free(fe_ini* ini);

// The text settings.ini would hold, in a new heap buffer (the caller frees it), or null.
char* fe_ini_format(const fe_ini* ini, std::size_t* length);
