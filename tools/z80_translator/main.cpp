// z80_translator: translates the Z80 sound program of a ROM set ahead of time into C++ members.
//
//   z80_translator (--rom SET.zip | --image PROGRAM.bin) --out DIR [--hints FILE] [--strict]
//                  [--no-tracking] [--stats FILE] [--quiet]
//
// --rom reads the Z80 program member of the set; --image takes a flat program image. Writes
// DIR/z80_program_0.cpp ... (the members by address range) and DIR/z80_program_table.cpp (the
// entry table); the statistics go to the standard output (unless --quiet) and, with --stats, to
// FILE. In strict mode the translation fails when the flow reaches an instruction the sound
// program never uses and the hints do not name it as a deliberate miss; each such instruction is
// named with the way the flow got there. --no-tracking leaves out the JP (HL) targets found by
// following the constant of an LD HL,nn.
#include <cstdio>
#include <string>
#include <vector>

#include "board/romset_table.h"
#include "tools/shell.h"
#include "tools/z80_translator/translate.h"

namespace {

// In strict mode: every refusal the flow reaches is named by a miss hint, and every miss hint
// is reached. Returns 1, or 0 after printing each fault.
int check_strict(const xlat_z80_translation& t, const xlat_z80_hints& hints) {
  int errors = 0;
  for (const xlat_z80_refusal& r : t.refused)
    if (!r.deliberate) {
      std::fprintf(stderr, "z80_translator: the flow reaches %04X %s: %s\n", r.address,
                   r.from.c_str(), r.why.c_str());
      errors++;
    }
  for (std::uint16_t miss : hints.misses) {
    bool reached = false;
    for (const xlat_z80_refusal& r : t.refused) reached = reached || r.address == miss;
    if (!reached) {
      std::fprintf(stderr, "z80_translator: the hinted miss at %04X is not reached\n", miss);
      errors++;
    }
  }
  return errors == 0;
}

int write_program(const xlat_z80_translation& t, const char* dir, char* msg, std::size_t msg_size) {
  const std::vector<std::string> files = xlat_z80_emit_program(t);
  for (size_t k = 0; k < files.size(); k++) {
    const std::string name = k < static_cast<size_t>(XLAT_Z80_UNIT_COUNT)
                                 ? "z80_program_" + std::to_string(k) + ".cpp"
                                 : "z80_program_table.cpp";
    if (!tool_write_if_changed((std::string(dir) + "/" + name).c_str(), files[k], msg, msg_size))
      return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  tool_translator_args args;
  if (!tool_parse_translator_args("z80_translator", argc, argv, &args)) return TOOL_EXIT_USAGE;

  const char* const member = romset_members[ROMSET_Z80].name;
  std::string rom, hints_text;
  char msg[512] = "";
  xlat_z80_hints hints;
  xlat_z80_translation t;
  bool ok = tool_read_translator_input(args, &member, 1, &rom, &hints_text, msg, sizeof msg);
  if (ok && !xlat_z80_parse_hints(hints_text, &hints, msg, sizeof msg)) {
    std::string reason = msg;
    std::snprintf(msg, sizeof msg, "%s: %s", args.hints, reason.c_str());
    ok = false;
  }
  if (ok) {
    xlat_z80_translate(reinterpret_cast<const std::uint8_t*>(rom.data()), rom.size(), hints,
                       args.tracking, &t);
    ok = tool_report_stats(args, xlat_z80_format_stats(t), msg, sizeof msg);
  }
  if (ok && args.strict && !check_strict(t, hints)) {
    std::snprintf(msg, sizeof msg, "strict translation failed");
    ok = false;
  }
  ok = ok && write_program(t, args.out, msg, sizeof msg);
  if (!ok) {
    std::fprintf(stderr, "z80_translator: %s\n", msg);
    return TOOL_EXIT_FAILED;
  }
  return 0;
}
