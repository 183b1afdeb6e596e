/*
 * Parses a game profile from JSON text into an fe_profile with a small reader whose state,
 * fe_json, holds the cursor, the end of the text and the first error with its position.
 * fe_json_object walks an object's members and hands each key to a handler (top level, display or
 * features), which reads its value or skips it with fe_json_skip_value; unknown keys are skipped,
 * not refused. Because fail keeps only the first error, callers check r->error after each step and
 * stop. fe_profile_parse presets -1 as "not given", parses, refuses trailing data and out-of-range
 * players or aspect, and turns the error position into a line number; fe_profile_load reads the
 * file first.
 */
#include "frontend/profile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/app.h"
#include "frontend/files.h"

namespace {

// The order is the index into fe_profile::features, and the same names are the keys matched inside
// the "features" object.
const char* const feature_names[FE_FEATURE_COUNT] = {
    "save_states", "rewind",        "nvram",       "input_movies",
    "gadgets",     "input_display", "screenshots", "widescreen",
};

// Only the first error is kept: later failures change neither error_pos nor the message, so the
// line reported is where parsing first went wrong.
void fail(fe_json* r, const char* message) {
  if (r->error) return;
  r->error = 1;
  r->error_pos = r->pos;
  std::snprintf(r->message, sizeof r->message, "%s", message);
}

bool space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skip_space(fe_json* r) {
  while (r->pos < r->end && space(*r->pos)) ++r->pos;
}

// False at the end of the text, so callers can test the next character without a bounds check of
// their own.
bool at(const fe_json* r, char c) { return r->pos < r->end && *r->pos == c; }

// A number that must fit a 32-bit int: a failed or out-of-range number gives 0 and the error.
int int_number(fe_json* r) {
  const char* before = r->pos;
  double v = fe_json_number(r);
  if (r->error) return 0;
  // Written as a negated range so that NaN, which fails every comparison, is refused too; the
  // cursor goes back so the error points at the number. 3000000000 fails, while 2147483647.9
  // passes and truncates to 2147483647.
  if (!(v > -2147483649.0 && v < 2147483648.0)) {
    r->pos = before;
    fail(r, "expected a number");
    return 0;
  }
  return static_cast<int>(v);
}

}  // namespace

const char* fe_feature_name(int index) {
  return index >= 0 && index < FE_FEATURE_COUNT ? feature_names[index] : "?";
}

// Checks the remaining length first, so memcmp never reads past the end; it does not test what
// follows, so "truex" consumes "true" and the stray "x" then fails in the caller.
bool fe_json_literal(fe_json* r, const char* word) {
  std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(r->end - r->pos) < n || std::memcmp(r->pos, word, n) != 0)
    return false;
  r->pos += n;
  return true;
}

// With no buffer or a size of 0 nothing is stored; a long string is cut at size - 1 but still read
// to its closing quote, so the cursor always ends after it. \n, \r and \t are translated, and any
// other escaped character stands for itself.
void fe_json_string(fe_json* r, char* buffer, std::size_t size) {
  if (!at(r, '"')) {
    fail(r, "expected a string");
    return;
  }
  ++r->pos;
  std::size_t used = 0;
  auto put = [&](char c) {
    if (buffer && used + 1 < size) buffer[used++] = c;
  };
  while (r->pos < r->end && *r->pos != '"') {
    char c = *r->pos++;
    if (c == '\\' && r->pos < r->end) {
      char e = *r->pos++;
      if (e == 'n') {
        c = '\n';
      } else if (e == 'r') {
        c = '\r';
      } else if (e == 't') {
        c = '\t';
      } else if (e == 'u') {
        int value = 0;
        for (int i = 0; i < 4 && r->pos < r->end && *r->pos != '"'; ++i) {
          unsigned char h = static_cast<unsigned char>(*r->pos++);
          int digit = (h >= '0' && h <= '9') ? h - '0' : std::tolower(h) - 87;
          value = value * 16 + digit;
        }
        c = value >= 0 && value < 128 ? static_cast<char>(value) : '?';
      } else {
        c = e;
      }
    }
    put(c);
  }
  // Terminated even when the unterminated error follows, so the buffer always holds a C string.
  if (buffer && size) buffer[used] = '\0';
  if (r->pos >= r->end) {
    fail(r, "unterminated string");
    return;
  }
  ++r->pos;  // closing quote
}

// strtod decides how much of the token is a number, and the cursor moves only that far: "12abc"
// reads 12 and leaves "abc" for the caller to fail on. strtod also accepts forms such as "inf" and
// "nan".
double fe_json_number(fe_json* r) {
  // Copy the number's characters into a terminated buffer: the text need not end in NUL, and
  // strtod must never read past its end. A long number (many digits) gets a buffer of its own.
  std::size_t n = 0;
  while (r->pos + n < r->end) {
    char c = r->pos[n];
    if (space(c) || c == ',' || c == '}' || c == ']' || c == ':' || c == '"' || c == '\0') break;
    ++n;
  }
  char small[64];
  char* token = n < sizeof small ? small : static_cast<char*>(std::malloc(n + 1));
  // When no buffer can be had, the first 63 characters are read instead of failing outright.
  if (!token) {
    token = small;
    n = sizeof small - 1;
  }
  std::memcpy(token, r->pos, n);
  token[n] = '\0';
  char* stop = nullptr;
  double v = std::strtod(token, &stop);
  std::size_t used = static_cast<std::size_t>(stop - token);
  if (token != small) std::free(token);
  if (used == 0) {
    fail(r, "expected a number");
    return 0;
  }
  r->pos += used;
  return v;
}

// null gives -1, the same "not given" value fe_profile_parse presets; anything else also gives -1
// but with the error set, so callers must check r->error rather than the value.
int fe_json_bool(fe_json* r) {
  skip_space(r);
  if (fe_json_literal(r, "true")) return 1;
  if (fe_json_literal(r, "false")) return 0;
  if (fe_json_literal(r, "null")) return -1;
  fail(r, "expected true or false");
  return -1;
}

namespace {

// An object member's key (into `key`, or skipped when it is null) and the ':' after it; false with
// the error set when either is missing.
bool member_key(fe_json* r, char* key, std::size_t size) {
  fe_json_string(r, key, size);
  if (r->error) return false;
  skip_space(r);
  if (!at(r, ':')) {
    fail(r, "expected ':'");
    return false;
  }
  ++r->pos;
  return true;
}

}  // namespace

// Skips a value while still checking its syntax; depth refuses 33 nested levels, which bounds the
// recursion. Anything that is not a string, container or literal is read as a number, so a stray
// character fails as "expected a number".
void fe_json_skip_value(fe_json* r, int depth) {
  skip_space(r);
  if (depth >= 33) {
    fail(r, "nesting too deep");
    return;
  }
  if (r->pos >= r->end) {
    fail(r, "unexpected end");
    return;
  }
  char c = *r->pos;
  if (c == '"') {
    fe_json_string(r, nullptr, 0);
    return;
  }
  if (c == '{' || c == '[') {
    char closer = c == '{' ? '}' : ']';
    ++r->pos;
    skip_space(r);
    if (at(r, closer)) {
      ++r->pos;
      return;
    }
    // A comma always expects another member or element, so a trailing comma is refused: in an
    // object, member_key then finds '}' and fails with "expected a string".
    while (!r->error) {
      if (c == '{') {
        skip_space(r);
        if (!member_key(r, nullptr, 0)) return;
      }
      fe_json_skip_value(r, depth + 1);
      if (r->error) return;
      skip_space(r);
      if (at(r, ',')) {
        ++r->pos;
      } else if (at(r, closer)) {
        ++r->pos;
        return;
      } else {
        fail(r, "expected ',' or a closing bracket");
      }
    }
    return;
  }
  if (fe_json_literal(r, "true") || fe_json_literal(r, "false") || fe_json_literal(r, "null"))
    return;
  fe_json_number(r);
}

// The handler is called with the cursor at the value (leading space skipped) and must consume
// exactly one value or set the error; keys longer than 63 characters are cut.
void fe_json_object(fe_json* r, fe_profile* record, fe_json_key_handler handler) {
  skip_space(r);
  if (!at(r, '{')) {
    fail(r, "expected an object");
    return;
  }
  ++r->pos;
  skip_space(r);
  if (at(r, '}')) {
    ++r->pos;
    return;
  }
  while (!r->error) {
    skip_space(r);
    char key[64];
    if (!member_key(r, key, sizeof key)) return;
    skip_space(r);
    handler(r, key, record);
    if (r->error) return;
    skip_space(r);
    if (at(r, ',')) {
      ++r->pos;
    } else if (at(r, '}')) {
      ++r->pos;
      return;
    } else {
      fail(r, "expected ',' or '}'");
    }
  }
}

// A key given twice overwrites the first value; "display" and "features" are parsed as nested
// objects into the same record.
void fe_profile_top_key(fe_json* r, const char* key, fe_profile* p) {
  if (std::strcmp(key, "id") == 0) {
    fe_json_string(r, p->id, sizeof p->id);
  } else if (std::strcmp(key, "title") == 0) {
    fe_json_string(r, p->title, sizeof p->title);
  } else if (std::strcmp(key, "subtitle") == 0) {
    fe_json_string(r, p->subtitle, sizeof p->subtitle);
  } else if (std::strcmp(key, "manufacturer") == 0) {
    fe_json_string(r, p->manufacturer, sizeof p->manufacturer);
  } else if (std::strcmp(key, "year") == 0) {
    // A string is stored as it is; a number is printed in decimal, so 1987 becomes "1987", and a
    // bad number leaves "0" with the error set.
    if (at(r, '"'))
      fe_json_string(r, p->year, sizeof p->year);
    else
      std::snprintf(p->year, sizeof p->year, "%d", int_number(r));
  } else if (std::strcmp(key, "rom_hint") == 0) {
    fe_json_string(r, p->rom_hint, sizeof p->rom_hint);
  } else if (std::strcmp(key, "players") == 0) {
    p->players = int_number(r);
  } else if (std::strcmp(key, "display") == 0) {
    fe_json_object(r, p, fe_profile_display_key);
  } else if (std::strcmp(key, "features") == 0) {
    fe_json_object(r, p, fe_profile_features_key);
  } else {
    fe_json_skip_value(r, 0);
  }
}

void fe_profile_display_key(fe_json* r, const char* key, fe_profile* p) {
  if (std::strcmp(key, "aspect") == 0) {
    if (at(r, '"')) {
      const char* value_pos = r->pos;
      char text[32];
      fe_json_string(r, text, sizeof text);
      if (r->error) return;
      double w = 0, h = 0;
      // "16:9" gives 1.777…, while "4:0" or "wide" fails; the cursor is moved back to the value
      // only while the error is recorded, so its line is the value's, and then restored.
      if (std::sscanf(text, "%lf:%lf", &w, &h) == 2 && w > 0 && h > 0) {
        p->aspect = w / h;
      } else {
        const char* after = r->pos;
        r->pos = value_pos;
        fail(r, "display.aspect must look like \"4:3\"");
        r->pos = after;
      }
    } else {
      // A plain number is taken unchecked here; its range is checked in fe_profile_parse.
      p->aspect = fe_json_number(r);
    }
  } else if (std::strcmp(key, "rotation") == 0) {
    p->rotation = int_number(r);
  } else if (std::strcmp(key, "integer_scale") == 0) {
    p->integer_scale = fe_json_bool(r);
  } else {
    fe_json_skip_value(r, 0);
  }
}

// A feature key not among feature_names is skipped rather than refused.
void fe_profile_features_key(fe_json* r, const char* key, fe_profile* p) {
  for (int i = 0; i < FE_FEATURE_COUNT; ++i) {
    if (std::strcmp(key, feature_names[i]) == 0) {
      p->features[i] = fe_json_bool(r);
      return;
    }
  }
  fe_json_skip_value(r, 0);
}

int fe_profile_parse(fe_profile* p, const char* text, std::size_t length) {
  // Clearing the record also clears ok and error; -1 then marks rotation, integer_scale and every
  // feature as not given.
  std::memset(p, 0, sizeof *p);
  p->rotation = -1;
  p->integer_scale = -1;
  for (auto& f : p->features) f = -1;

  fe_json r{};
  r.start = text;
  r.pos = text;
  r.end = text + length;
  r.pos += fe_text_bom(text, length);  // a byte-order mark is not part of the object
  fe_json_object(&r, p, fe_profile_top_key);
  skip_space(&r);
  if (!r.error && r.pos < r.end) fail(&r, "trailing data after the profile object");
  if (r.error) {
    int line = 1;
    for (const char* c = r.start; c < r.error_pos; ++c)
      if (*c == '\n') ++line;
    std::snprintf(p->error, sizeof p->error, "line %d: %s", line, r.message);
    return 0;
  }
  // The unsigned cast turns a negative count into a huge value, so one test refuses negatives and
  // anything above 8; 0, also the value when the key is absent, passes.
  if (static_cast<unsigned>(p->players) >= 9) {
    std::snprintf(p->error, sizeof p->error, "players must be 1-8");
    return 0;
  }
  // An aspect of 0 means "not given"; one that is not a number is not applied either (only an
  // aspect above 0 is), so neither is refused here.
  if (p->aspect < 0 || p->aspect > 4.0) {
    std::snprintf(p->error, sizeof p->error, "display.aspect is out of range");
    return 0;
  }
  p->ok = 1;
  return 1;
}

int fe_profile_load(fe_profile* p, const char* path) {
  std::uint64_t length = 0;
  std::uint8_t* text = fe_read_file(path, &length, FE_TEXT_FILE_MAX);
  if (!text) {
    // errno is saved first, since the calls that follow may overwrite it.
    bool too_large = errno == EFBIG;
    std::memset(p, 0, sizeof *p);
    char shown[200];
    fe_path_short(path, shown, sizeof shown);
    if (too_large)
      std::snprintf(p->error, sizeof p->error, "%s is too large to be a profile", shown);
    else
      std::snprintf(p->error, sizeof p->error, "cannot read %s", shown);
    return 0;
  }
  int ok = fe_profile_parse(p, reinterpret_cast<const char*>(text), length);
  std::free(text);
  // Kept to be shown: a longer path is shortened in the middle, never cut at its end.
  if (ok) fe_path_short(path, p->path, sizeof p->path);
  // On a read failure the record is cleared and carries only the error; on success the path is
  // stored, and only then.
  return ok;
}
