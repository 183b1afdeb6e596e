// Shared helpers of the board tests: the ROM set the build translates, its members, and
// fixture archives written at test time.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "archive/archive.h"
#include "board/romset_table.h"
#include "tools/testrom_gen/testrom_gen.h"

// The set the build translated and the program accepts.
inline const char* translated_set_path() { return GORLUND_ROMSET_ARCHIVE; }

// The members of the translated set in table order, read once.
inline const std::vector<testrom_zip_entry>& translated_set_members() {
  static std::vector<testrom_zip_entry> members = [] {
    std::vector<testrom_zip_entry> out(ROMSET_FILE_COUNT);
    archive ar{};
    if (!archive_open(&ar, translated_set_path())) return std::vector<testrom_zip_entry>{};
    for (int row = 0; row < ROMSET_FILE_COUNT; ++row) {
      std::size_t size = 0;
      std::uint8_t* data =
          archive_extract(&ar, archive_locate(&ar, romset_members[row].name), &size);
      out[row].name = romset_members[row].name;
      if (data) out[row].data.assign(data, data + size);
      std::free(data);
    }
    archive_close(&ar);
    return out;
  }();
  return members;
}

// A file in the test's temporary folder, removed when the fixture goes.
class temp_file {
 public:
  explicit temp_file(const std::string& name)
      : path_(testing::TempDir() + "gorlund_" + std::to_string(getpid()) + "_" + name) {}
  ~temp_file() { std::remove(path_.c_str()); }
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Writes the entries as a stored (uncompressed) archive.
inline void write_archive(const temp_file& file, const std::vector<testrom_zip_entry>& entries) {
  std::string error;
  ASSERT_TRUE(testrom_write_zip(file.path(), entries, 0, &error)) << error;
}

inline void write_text(const temp_file& file, const std::string& text) {
  std::FILE* f = std::fopen(file.path(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}
