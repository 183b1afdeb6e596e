// z80_translator: translates the Z80 sound program of a ROM set into C++ members.
//
//   z80_translator --zip SET.zip [--member NAME] | --rom IMAGE
//                  --hints FILE --out DIR [--strict] [--no-tracking] [--quiet]
//
// Writes DIR/z80_program_0.cpp ... z80_program_7.cpp (the members by address range) and
// DIR/z80_program_table.cpp (the entry table), and prints the statistics. In strict mode the
// translation fails when the flow reaches an instruction the sound program never uses and the
// hints do not name it as a deliberate miss. --no-tracking leaves out the JP (HL) targets found
// by following the constant of an LD HL,nn.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "board/romset_table.h"
#include "tools/z80_translator/translate.h"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "z80_translator: %s\n", text.c_str());
  return 1;
}

bool read_file(const std::string& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *data = s.str();
  return true;
}

bool read_member(const std::string& zip, const std::string& member, std::string* data) {
  archive ar{};
  if (!archive_open(&ar, zip.c_str())) return false;
  const std::int64_t index = archive_locate(&ar, member.c_str());
  std::size_t size = 0;
  std::uint8_t* bytes = index >= 0 ? archive_extract(&ar, index, &size) : nullptr;
  archive_close(&ar);
  if (!bytes) return false;
  data->assign(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return true;
}

bool write_file(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text)) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string zip, member = romset_members[ROMSET_Z80].name, rom_path, hints_path, out_dir;
  bool strict = false, quiet = false, tracking = true;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    bool ok = true;
    if (arg == "--zip")
      ok = value(&zip);
    else if (arg == "--member")
      ok = value(&member);
    else if (arg == "--rom")
      ok = value(&rom_path);
    else if (arg == "--hints")
      ok = value(&hints_path);
    else if (arg == "--out")
      ok = value(&out_dir);
    else if (arg == "--strict")
      strict = true;
    else if (arg == "--no-tracking")
      tracking = false;
    else if (arg == "--quiet")
      quiet = true;
    else
      ok = false;
    if (!ok) return fail("unknown or incomplete argument " + arg);
  }
  if ((zip.empty() == rom_path.empty()) || hints_path.empty() || out_dir.empty())
    return fail("usage: --zip SET.zip [--member NAME] | --rom IMAGE, --hints FILE, --out DIR");

  std::string rom;
  if (!zip.empty() && !read_member(zip, member, &rom))
    return fail("cannot read " + member + " from " + zip);
  if (!rom_path.empty() && !read_file(rom_path, &rom)) return fail("cannot read " + rom_path);

  std::string hints_text;
  if (!read_file(hints_path, &hints_text)) return fail("cannot read " + hints_path);
  z80_hints hints;
  char msg[256];
  if (!z80_hints_parse(hints_text, &hints, msg, sizeof msg)) return fail(hints_path + ": " + msg);

  z80_translation t;
  z80_translate(reinterpret_cast<const std::uint8_t*>(rom.data()), rom.size(), hints, tracking, &t);
  if (!quiet) std::printf("z80_translator: %s\n%s", hints_path.c_str(), z80_statistics(t).c_str());

  if (strict) {
    int errors = 0;
    for (const z80_refusal& r : t.refused)
      if (!r.deliberate) {
        std::fprintf(stderr, "z80_translator: the flow reaches %04X: %s\n", r.address,
                     r.why.c_str());
        errors++;
      }
    for (std::uint16_t miss : hints.misses) {
      bool reached = false;
      for (const z80_refusal& r : t.refused) reached = reached || r.address == miss;
      if (!reached) {
        std::fprintf(stderr, "z80_translator: the hinted miss at %04X is not reached\n", miss);
        errors++;
      }
    }
    if (errors) return fail("strict translation failed");
  }

  const std::vector<std::string> files = z80_emit_program(t);
  for (size_t k = 0; k < files.size(); k++) {
    const std::string name = k < static_cast<size_t>(Z80_EMIT_CHUNKS)
                                 ? "z80_program_" + std::to_string(k) + ".cpp"
                                 : "z80_program_table.cpp";
    if (!write_file(out_dir + "/" + name, files[k]))
      return fail("cannot write " + out_dir + "/" + name);
  }
  return 0;
}
