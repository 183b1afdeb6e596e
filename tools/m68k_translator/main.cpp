// m68k_translator: translates the 68000 program of a ROM set ahead of time into C++ members.
//
//   m68k_translator (--rom ARCHIVE.zip | --image PROGRAM.bin) --out DIR
//                   [--hints FILE] [--strict] [--no-tracking] [--stats FILE]
//
// --rom reads the two program ROM members of the set and interleaves them (even bytes, odd
// bytes); --image takes a flat program image. The units and the dispatch table go to DIR; the
// statistics go to the standard output and, with --stats, to FILE. --strict fails when the flow
// from the vectors reaches an address without code that the hints do not name as a miss.
// --no-tracking leaves out the jump targets found by following constant addresses through the
// address registers (to see what the rest of the analysis finds without them).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "board/romset_table.h"
#include "tools/m68k_translator/flow.h"
#include "tools/m68k_translator/output.h"

namespace {

constexpr size_t IMAGE_SIZE = 0x100000;  // the program ROM: two members of 512 KB

bool read_file(const char* path, std::string* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->append(buf, n);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

// The program image from the set's even and odd program ROM members.
bool read_rom(const char* path, std::vector<uint8_t>* image) {
  archive ar{};
  if (!archive_open(&ar, path)) {
    fprintf(stderr, "m68k_translator: cannot open '%s' as a ZIP archive\n", path);
    return false;
  }
  image->assign(IMAGE_SIZE, 0);
  bool ok = true;
  for (int row : {ROMSET_PROG_EVEN, ROMSET_PROG_ODD}) {
    const char* name = romset_members[row].name;
    int64_t index = archive_locate(&ar, name);
    size_t size = 0;
    uint8_t* data = index >= 0 ? archive_extract(&ar, index, &size) : nullptr;
    if (!data) {
      fprintf(stderr, "m68k_translator: %s: member %s is missing or damaged\n", path, name);
      ok = false;
      continue;
    }
    size_t lanes = size < IMAGE_SIZE / 2 ? size : IMAGE_SIZE / 2;
    for (size_t i = 0; i < lanes; i++) (*image)[2 * i + (row == ROMSET_PROG_ODD ? 1 : 0)] = data[i];
    free(data);
  }
  archive_close(&ar);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char *rom = nullptr, *image_path = nullptr, *out = nullptr, *hints_path = nullptr,
             *stats_path = nullptr;
  bool strict = false, tracking = true;
  for (int i = 1; i < argc; i++) {
    bool more = i + 1 < argc;
    if (!strcmp(argv[i], "--strict"))
      strict = true;
    else if (!strcmp(argv[i], "--no-tracking"))
      tracking = false;
    else if (!strcmp(argv[i], "--rom") && more)
      rom = argv[++i];
    else if (!strcmp(argv[i], "--image") && more)
      image_path = argv[++i];
    else if (!strcmp(argv[i], "--out") && more)
      out = argv[++i];
    else if (!strcmp(argv[i], "--hints") && more)
      hints_path = argv[++i];
    else if (!strcmp(argv[i], "--stats") && more)
      stats_path = argv[++i];
    else {
      out = nullptr;
      break;
    }
  }
  if (!out || !rom == !image_path) {
    fprintf(stderr,
            "usage: m68k_translator (--rom ARCHIVE.zip | --image PROGRAM.bin) --out DIR "
            "[--hints FILE] [--strict] [--no-tracking] [--stats FILE]\n");
    return 2;
  }

  std::vector<uint8_t> image;
  if (rom) {
    if (!read_rom(rom, &image)) return 1;
  } else {
    std::string data;
    if (!read_file(image_path, &data)) {
      fprintf(stderr, "m68k_translator: cannot read %s\n", image_path);
      return 1;
    }
    if (data.size() > IMAGE_SIZE) data.resize(IMAGE_SIZE);
    image.assign(data.begin(), data.end());
  }

  char msg[512] = "";
  xlat_hints hints;
  if (hints_path) {
    std::string text;
    if (!read_file(hints_path, &text)) {
      fprintf(stderr, "m68k_translator: cannot read %s\n", hints_path);
      return 1;
    }
    if (!xlat_parse_hints(text.c_str(), &hints, msg, sizeof msg)) {
      fprintf(stderr, "m68k_translator: %s: %s\n", hints_path, msg);
      return 1;
    }
  }

  xlat_program program;
  if (!xlat_analyse(image.data(), static_cast<uint32_t>(image.size()), hints, strict, tracking,
                    &program, msg, sizeof msg)) {
    fprintf(stderr, "m68k_translator: %s\n", msg);
    return 1;
  }
  if (!xlat_write_program(program, out, msg, sizeof msg)) {
    fprintf(stderr, "m68k_translator: %s\n", msg);
    return 1;
  }
  std::string stats = xlat_format_stats(program);
  fputs(stats.c_str(), stdout);
  if (stats_path) {
    FILE* f = fopen(stats_path, "wb");
    if (!f || fputs(stats.c_str(), f) < 0) {
      fprintf(stderr, "m68k_translator: cannot write %s\n", stats_path);
      if (f) fclose(f);
      return 1;
    }
    fclose(f);
  }
  return 0;
}
