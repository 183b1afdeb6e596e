// One input of the ROM archive fuzz target, shared with the test that replays the inputs kept in
// tests/board/fuzz/regressions/: the bytes, as a file, go through the set's check; an archive
// that passes has every member extracted and checked against its CRC-32, as a load does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "archive/archive.h"
#include "board/romset.h"
#include "tests/fuzz/memory_file.h"

// An empty text, or what went wrong.
inline std::string archive_fuzz_one(fuzz_memory_file& file, const std::uint8_t* data,
                                    std::size_t size) {
  if (!file.put(data, size)) return "cannot stage the input";
  char err[512] = "";
  if (!romset_check_archive(file.path, err, sizeof err))
    return err[0] ? "" : "a refusal without a reason";
  archive ar{};
  if (!archive_open(&ar, file.path)) return "an archive that passed the check does not open";
  std::string problem;
  for (const romset_file_row& row : romset_file) {
    std::int64_t index = archive_locate(&ar, row.name);
    std::size_t got = 0;
    std::uint8_t* member = index >= 0 ? archive_extract(&ar, index, &got) : nullptr;
    if (index < 0) problem = "a member that passed the check is missing";
    if (member && got != row.size) problem = "a member came out at another size than checked";
    std::free(member);
  }
  archive_close(&ar);
  return problem;
}
