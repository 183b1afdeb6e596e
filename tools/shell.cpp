/*
 * Shared helpers for the translator tools: reading whole files and ZIP members, writing output
 * only when its bytes differ, parsing the command line, and parsing hints text. A translator
 * typically parses its arguments, reads its input (a flat image or one or two archive members
 * interleaved byte by byte), parses the hints against its own directive forms, and reports
 * statistics. Every fallible helper returns 1 or 0 and writes its reason into the caller's msg
 * buffer.
 */
#include "tools/shell.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "archive/archive.h"

std::string tool_read_text(const char* path, int* ok) {
  std::string text;
  std::FILE* f = std::fopen(path, "rb");
  bool read = f != nullptr;
  if (f) {
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    read = !std::ferror(f);
    std::fclose(f);
  }
  // A readable empty file still gives *ok 1, so callers must test ok rather than emptiness.
  if (!read) text.clear();
  if (ok) *ok = read ? 1 : 0;
  return text;
}

int tool_read_member(const char* archive_path, const char* member, std::string* data, char* msg,
                     std::size_t msg_size) {
  archive ar{};
  if (!archive_open(&ar, archive_path)) {
    std::snprintf(msg, msg_size, "cannot open '%s' as a ZIP archive", archive_path);
    return 0;
  }
  const std::int64_t index = archive_locate(&ar, member);
  std::size_t size = 0;
  // A negative index means the member was not found, and extraction is skipped. The archive is
  // closed before the check so both paths release it.
  std::uint8_t* bytes = index >= 0 ? archive_extract(&ar, index, &size) : nullptr;
  archive_close(&ar);
  if (!bytes) {
    std::snprintf(msg, msg_size, "%s: member %s is missing or damaged", archive_path, member);
    return 0;
  }
  // The extracted buffer is copied into the string and then released with free.
  data->assign(reinterpret_cast<const char*>(bytes), size);
  std::free(bytes);
  return 1;
}

int tool_write_if_changed(const char* path, const std::string& data, char* msg,
                          std::size_t msg_size) {
  int same = 0;
  // A missing file reads as empty with same 0, so empty data still creates the file rather than
  // counting as unchanged.
  if (tool_read_text(path, &same) == data && same) return 1;
  const std::string tmp = std::string(path) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose can be where buffered bytes are actually written, so its failure counts as a failed
  // write.
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok || std::rename(tmp.c_str(), path) != 0) {
    std::snprintf(msg, msg_size, "cannot write %s: %s", path, std::strerror(errno));
    // The temporary file (for example "out/a.c.tmp") is removed on any failure, so no partial
    // output is left behind.
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
}

int tool_parse_translator_args(const char* name, int argc, char** argv,
                               tool_translator_args* args) {
  *args = tool_translator_args{};
  bool ok = true;
  for (int i = 1; i < argc && ok; i++) {
    const char* arg = argv[i];
    const char** value = !std::strcmp(arg, "--rom")     ? &args->rom
                         : !std::strcmp(arg, "--image") ? &args->image
                         : !std::strcmp(arg, "--out")   ? &args->out
                         : !std::strcmp(arg, "--hints") ? &args->hints
                         : !std::strcmp(arg, "--stats") ? &args->stats
                                                        : nullptr;
    if (value) {
      // A value option at the end of argv has no value, which ends the loop with a usage error. A
      // repeated option keeps its last value.
      ok = i + 1 < argc;
      if (ok) *value = argv[++i];
    } else if (!std::strcmp(arg, "--strict")) {
      args->strict = true;
    } else if (!std::strcmp(arg, "--no-tracking")) {
      args->tracking = false;
    } else if (!std::strcmp(arg, "--quiet")) {
      args->quiet = true;
    } else {
      ok = false;
    }
  }
  // The negations make this test true only when exactly one of --rom and --image is given. If both
  // or neither are given, the values are equal and the usage line is printed.
  if (ok && args->out && !args->rom != !args->image) return 1;
  std::fprintf(stderr,
               "usage: %s (--rom SET.zip | --image PROGRAM.bin) --out DIR [--hints FILE] "
               "[--strict] [--no-tracking] [--stats FILE] [--quiet]\n",
               name);
  return 0;
}

int tool_read_translator_input(const tool_translator_args& args, const char* const* members,
                               int member_count, std::string* image, std::string* hints, char* msg,
                               std::size_t msg_size) {
  int ok = 1;
  if (args.image) {
    *image = tool_read_text(args.image, &ok);
    if (!ok) std::snprintf(msg, msg_size, "cannot read %s", args.image);
  } else {
    std::string lanes[2];
    for (int k = 0; k < member_count && ok; k++)
      ok = tool_read_member(args.rom, members[k], &lanes[k], msg, msg_size);
    if (ok && member_count == 2) {
      // The image is sized to twice the longer lane. For lanes "AB" and "C", the result is A, C,
      // B, 0: the shorter lane's missing byte stays zero.
      image->assign(2 * std::max(lanes[0].size(), lanes[1].size()), '\0');
      for (int k = 0; k < 2; k++)
        for (std::size_t i = 0; i < lanes[k].size(); i++) (*image)[2 * i + k] = lanes[k][i];
    } else if (ok) {
      *image = lanes[0];
    }
  }
  // Hints are cleared even when reading the image failed.
  hints->clear();
  if (ok && args.hints) {
    *hints = tool_read_text(args.hints, &ok);
    if (!ok) std::snprintf(msg, msg_size, "cannot read %s", args.hints);
  }
  return ok;
}

int tool_report_stats(const tool_translator_args& args, const std::string& stats, char* msg,
                      std::size_t msg_size) {
  if (!args.quiet) std::fputs(stats.c_str(), stdout);
  // Output is printed before the stats file is written. Without --stats, nothing is written and
  // the call succeeds.
  return !args.stats || tool_write_if_changed(args.stats, stats, msg, msg_size);
}

int tool_hint_refuse(int line, const tool_hint_form* forms, int form_count, char* msg,
                     std::size_t msg_size) {
  // With forms "a", "b" and "c", this gives: expected "a", "b" or "c".
  std::string text = "hints line " + std::to_string(line) + ": expected";
  for (int k = 0; k < form_count; k++)
    text += std::string(k == 0               ? " \""
                        : k + 1 < form_count ? ", \""
                                             : " or \"") +
            forms[k].syntax + "\"";
  std::snprintf(msg, msg_size, "%s", text.c_str());
  return 0;
}

int tool_parse_hints(const char* text, const tool_hint_form* forms, int form_count,
                     std::uint32_t limit, std::vector<tool_hint>* hints, char* msg,
                     std::size_t msg_size) {
  hints->clear();
  int line = 0;
  for (const char* p = text; *p;) {
    // Blank and comment-only lines still advance the line count, so messages match the file's own
    // line numbers.
    line++;
    const char* eol = std::strchr(p, '\n');
    std::string s(p, eol ? static_cast<std::size_t>(eol - p) : std::strlen(p));
    p += s.size() + (eol ? 1 : 0);
    if (const std::size_t hash = s.find('#'); hash != std::string::npos) s.resize(hash);
    // One number more than a directive takes, so that a line with too many is refused.
    char word[16], number[TOOL_HINT_NUMBERS + 1][32];
    static_assert(sizeof number / sizeof number[0] == 3, "the format reads three numbers");
    const int n =
        std::sscanf(s.c_str(), "%15s %31s %31s %31s", word, number[0], number[1], number[2]);
    // An empty line makes sscanf return EOF or 0, and the line is skipped.
    if (n <= 0) continue;
    tool_hint hint{line, -1, {}};
    for (int k = 0; k < form_count; k++)
      if (!std::strcmp(word, forms[k].word) && n - 1 == forms[k].numbers) hint.form = k;
    for (int k = 0; hint.form >= 0 && k < n - 1; k++) {
      char* end = nullptr;
      const unsigned long v = std::strtoul(number[k], &end, 16);
      // strtoul would accept a sign, even wrapping negatives around, so signs are refused
      // explicitly. Base 16 also accepts a 0x prefix.
      if (*end != 0 || v > limit || number[k][0] == '-' || number[k][0] == '+')
        hint.form = -1;
      else
        hint.value[k] = static_cast<std::uint32_t>(v);
    }
    // The first bad line stops parsing, and hints keeps only the lines before it.
    if (hint.form < 0) return tool_hint_refuse(line, forms, form_count, msg, msg_size);
    hints->push_back(hint);
  }
  return 1;
}
