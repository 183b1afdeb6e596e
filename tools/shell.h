// What the host tools share: the translators' command line and hints syntax, reading files and
// archive members, and writing generated files so that an unchanged text keeps its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Exit statuses: a command line the tool does not understand, and a failure of its work.
constexpr int TOOL_EXIT_USAGE = 2;
constexpr int TOOL_EXIT_FAILED = 1;

// The whole file as text; empty when it cannot be read, and then *ok (when given) is 0.
std::string tool_read_text(const char* path, int* ok = nullptr);

// One member of a ZIP archive, whole. Returns 1, or 0 with the reason in msg.
int tool_read_member(const char* archive_path, const char* member, std::string* data, char* msg,
                     std::size_t msg_size);

// Writes `data` to `path` unless the file already holds exactly those bytes, through a temporary
// file renamed over `path`, so that a reader never sees half a file and a build that produces the
// same text recompiles nothing. Returns 1, or 0 with the reason in msg.
int tool_write_if_changed(const char* path, const std::string& data, char* msg,
                          std::size_t msg_size);

// The translators' command line:
//   NAME (--rom SET.zip | --image PROGRAM.bin) --out DIR [--hints FILE] [--strict]
//        [--no-tracking] [--stats FILE] [--quiet]
// --rom takes the ROM set archive, from which the translator reads its own program members;
// --image a flat program image.
struct tool_translator_args {
  const char* rom = nullptr;
  const char* image = nullptr;
  const char* out = nullptr;
  const char* hints = nullptr;
  const char* stats = nullptr;
  bool strict = false;
  bool tracking = true;
  bool quiet = false;
};

// Parses the command line. Returns 1, or 0 after printing the usage under `name` (the caller
// then exits with TOOL_EXIT_USAGE).
int tool_parse_translator_args(const char* name, int argc, char** argv, tool_translator_args* args);

// The translators' input: the program image from --image, or from the archive's member
// `members[0]` (with two members, `members[0]` holds the even bytes and `members[1]` the odd
// ones, interleaved), and the hints text (empty without --hints). Returns 1, or 0 with the reason
// in msg.
int tool_read_translator_input(const tool_translator_args& args, const char* const* members,
                               int member_count, std::string* image, std::string* hints, char* msg,
                               std::size_t msg_size);

// Prints the statistics unless --quiet and writes them to the --stats file. Returns 1, or 0 with
// the reason in msg.
int tool_report_stats(const tool_translator_args& args, const std::string& stats, char* msg,
                      std::size_t msg_size);

// The hints files of both translators: one directive a line followed by its numbers, separated
// by blanks; '#' starts a comment. Every number is hexadecimal, with or without 0x. A directive
// takes at most TOOL_HINT_NUMBERS numbers.
constexpr int TOOL_HINT_NUMBERS = 2;

struct tool_hint_form {
  const char* word;
  int numbers;         // how many numbers follow it, at most TOOL_HINT_NUMBERS
  const char* syntax;  // as the error message shows it
};

// Whether no form takes more numbers than a tool_hint holds: for a static_assert on a
// translator's forms.
template <std::size_t N>
constexpr bool tool_hint_forms_fit(const tool_hint_form (&forms)[N]) {
  for (const tool_hint_form& form : forms)
    if (form.numbers < 0 || form.numbers > TOOL_HINT_NUMBERS) return false;
  return true;
}

struct tool_hint {
  int line;
  int form;  // index into the forms
  std::uint32_t value[TOOL_HINT_NUMBERS];
};

// Parses hints text against the directives a translator takes; numbers above `limit` are
// refused. Returns 1, or 0 with the message of tool_hint_refuse.
int tool_parse_hints(const char* text, const tool_hint_form* forms, int form_count,
                     std::uint32_t limit, std::vector<tool_hint>* hints, char* msg,
                     std::size_t msg_size);

// The message for a line that is not understood: hints line N: expected SYNTAX or SYNTAX ...
// Returns 0.
int tool_hint_refuse(int line, const tool_hint_form* forms, int form_count, char* msg,
                     std::size_t msg_size);
