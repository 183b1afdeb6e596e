// m68k_translator: translates the 68000 program of a ROM set ahead of time into C++ members.
//
//   m68k_translator (--rom SET.zip | --image PROGRAM.bin) --out DIR [--hints FILE] [--strict]
//                   [--no-tracking] [--stats FILE] [--quiet]
//
// --rom reads the two program ROM members of the set and interleaves them (even bytes, odd
// bytes); --image takes a flat program image. The units and the dispatch table go to DIR; the
// statistics go to the standard output (unless --quiet) and, with --stats, to FILE. --strict
// fails when the flow from the vectors reaches an address without code that the hints do not
// name as a miss. --no-tracking leaves out the jump targets found by following constant addresses
// through the address registers (to see what the rest of the analysis finds without them).
#include <cstdio>
#include <string>

#include "board/romset_table.h"
#include "tools/m68k_translator/flow.h"
#include "tools/m68k_translator/output.h"
#include "tools/shell.h"

int main(int argc, char** argv) {
  tool_translator_args args;
  if (!tool_parse_translator_args("m68k_translator", argc, argv, &args)) return TOOL_EXIT_USAGE;

  // The program ROM: the even and the odd member side by side.
  const size_t image_size = 2 * size_t{romset_members[ROMSET_PROG_EVEN].size};
  const char* const members[] = {romset_members[ROMSET_PROG_EVEN].name,
                                 romset_members[ROMSET_PROG_ODD].name};
  std::string image, hints_text;
  char msg[512] = "";
  xlat_hints hints;
  xlat_program program;
  bool ok = tool_read_translator_input(args, members, 2, &image, &hints_text, msg, sizeof msg);
  if (ok && (args.rom || image.size() > image_size)) image.resize(image_size);
  if (ok && !xlat_parse_hints(hints_text.c_str(), &hints, msg, sizeof msg)) {
    std::string reason = msg;
    snprintf(msg, sizeof msg, "%s: %s", args.hints, reason.c_str());
    ok = false;
  }
  ok = ok && xlat_analyse(reinterpret_cast<const uint8_t*>(image.data()),
                          static_cast<uint32_t>(image.size()), hints, args.strict, args.tracking,
                          &program, msg, sizeof msg);
  ok = ok && xlat_write_program(program, args.out, msg, sizeof msg);
  ok = ok && tool_report_stats(args, xlat_format_stats(program), msg, sizeof msg);
  if (!ok) {
    fprintf(stderr, "m68k_translator: %s\n", msg);
    return TOOL_EXIT_FAILED;
  }
  return 0;
}
