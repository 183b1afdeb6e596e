// Generated sources are rewritten only when their text changes, so that a build that produces the
// same text recompiles nothing that depends on it.
#pragma once

#include <cstdio>
#include <string>

// The whole file as text; empty when it cannot be read.
inline std::string tool_read_text(const char* path) {
  std::string text;
  if (std::FILE* f = std::fopen(path, "rb")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  return text;
}

// Writes `text` to `path` unless the file already holds exactly that text.
inline bool tool_write_if_changed(const char* path, const std::string& text) {
  if (tool_read_text(path) == text) return true;
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}
