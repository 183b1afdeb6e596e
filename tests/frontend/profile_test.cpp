/*
 * Tests the JSON profile reader: fe_profile_parse on text in memory, fe_feature_name, and
 * fe_profile_load on files. The parse helper gives the parser a buffer with a stray digit after
 * the text, so every case also checks that the reader keeps to the length it is given. The cases
 * cover the fields that are read, the defaults for absent keys, syntax errors with line numbers,
 * inputs that strtod accepts, shortening of long strings, nesting depth, integer and aspect
 * ranges, and how loading a file handles a missing file, a byte-order mark, a failed parse and a
 * very long path.
 */
#include <cmath>
#include <cstring>
#include <string>

#include "frontend/files.h"
#include "frontend/profile.h"
#include "tests/frontend/frontend_test.h"

namespace {

// Holds the return value of fe_profile_parse beside the profile it filled, so a test can check
// both.
struct parsed {
  int ok;
  fe_profile p;
};

parsed parse(const std::string& text) {
  parsed r{};
  // Copy into a buffer without a terminator so that the reader must stop at the end.
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('7');  // a digit right after the end must not be read as part of a number
  // The length passed is text.size(), one less than the buffer, so the '7' lies outside the text.
  r.ok = fe_profile_parse(&r.p, buf.data(), text.size());
  return r;
}

// Returns the message even if the parse succeeds; the EXPECT then records that case as a failure.
std::string error_of(const std::string& text) {
  parsed r = parse(text);
  EXPECT_EQ(r.ok, 0) << text;
  return r.p.error;
}

}  // namespace

TEST(Profile, FullProfileIsRead) {
  // Unknown keys, nested arrays and objects, a null feature value and an unknown feature name must
  // all be skipped without error. A numeric year is kept as text, so 1993 becomes "1993".
  parsed r = parse(R"({
  "id": "gorlundz", "title": "Gorlund \"Deluxe\"", "subtitle": "a\tb\nc\/d",
  "manufacturer": "M", "year": 1993, "rom_hint": "x.zip", "players": 3,
  "display": {"aspect": "16:9", "rotation": 0, "integer_scale": true, "other": [1, {"a": null}]},
  "features": {"rewind": false, "widescreen": true, "gadgets": null, "unknown": "x"},
  "extra": {"nested": [true, false, "s", -1.5e3]}
})");
  ASSERT_EQ(r.ok, 1) << r.p.error;
  EXPECT_STREQ(r.p.id, "gorlundz");
  EXPECT_STREQ(r.p.title, "Gorlund \"Deluxe\"");
  EXPECT_STREQ(r.p.subtitle, "a\tb\nc/d");
  EXPECT_STREQ(r.p.year, "1993");
  EXPECT_STREQ(r.p.rom_hint, "x.zip");
  EXPECT_EQ(r.p.players, 3);
  EXPECT_NEAR(r.p.aspect, 16.0 / 9.0, 1e-12);
  EXPECT_EQ(r.p.rotation, 0);
  EXPECT_EQ(r.p.integer_scale, 1);
  // A feature reads false as 0 and true as 1; a null or absent feature stays -1.
  EXPECT_EQ(r.p.features[FE_FEATURE_REWIND], 0);
  EXPECT_EQ(r.p.features[FE_FEATURE_WIDESCREEN], 1);
  EXPECT_EQ(r.p.features[FE_FEATURE_GADGETS], -1);
  EXPECT_EQ(r.p.features[FE_FEATURE_SAVE_STATES], -1);
}

TEST(Profile, DefaultsOfAnEmptyObject) {
  parsed r = parse("{}");
  ASSERT_EQ(r.ok, 1);
  // -1 marks rotation, integer_scale and each feature as not given, while players and aspect use 0
  // for that.
  EXPECT_EQ(r.p.rotation, -1);
  EXPECT_EQ(r.p.integer_scale, -1);
  EXPECT_EQ(r.p.players, 0);
  EXPECT_EQ(r.p.aspect, 0);
  for (int f : r.p.features) EXPECT_EQ(f, -1);
}

TEST(Profile, MessagesWithLineNumbers) {
  struct row {
    const char* text;
    const char* error;
  };
  const row rows[] = {
      {"", "line 1: expected an object"},
      {"  \n\t ", "line 2: expected an object"},
      {"{}\n\n{}", "line 3: trailing data after the profile object"},
      {"{\"a\": 1,\n\"b\": 2\n", "line 3: expected ',' or '}'"},
      {"{\"title\": 5}", "line 1: expected a string"},
      {"{\"title\" 5}", "line 1: expected ':'"},
      {"{title: 5}", "line 1: expected a string"},
      {"{\"title\": \"abc", "line 1: unterminated string"},
      {"{\"players\": x}", "line 1: expected a number"},
      {"{\"features\": {\"rewind\": 1}}", "line 1: expected true or false"},
      {"{\"x\":", "line 1: unexpected end"},
      {"{\"x\": [1 2]}", "line 1: expected ',' or a closing bracket"},
      {"{\"x\": {\"a\" 1}}", "line 1: expected ':'"},
      {"{\n\"display\": {\n\"aspect\": \"4x3\"}}", "line 3: display.aspect must look like \"4:3\""},
      {"{\"display\": {\"aspect\": 5}}", "display.aspect is out of range"},
      {"{\"display\": {\"aspect\": -1}}", "display.aspect is out of range"},
      {"{\"display\": {\"aspect\": \"0:3\"}}", "line 1: display.aspect must look like \"4:3\""},
      {"{\"players\": -1}", "players must be 1-8"},
      {"{\"players\": 9}", "players must be 1-8"},
      {"{\"display\": 3}", "line 1: expected an object"},
  };
  for (const row& r : rows) EXPECT_EQ(error_of(r.text), r.error) << r.text;
}

TEST(Profile, LenientInputs) {
  // A fractional player count is cut toward zero (2.7 gives 2), and strtod reads 0x2 as
  // hexadecimal.
  EXPECT_EQ(parse("{\"players\": 2.7}").p.players, 2);
  EXPECT_EQ(parse("{\"players\": +3}").p.players, 3);  // strtod's leading '+'
  EXPECT_EQ(parse("{\"players\": 0x2}").p.players, 2);
  // A count of 0 passes, the same value as an absent key, while -1 and 9 are refused.
  EXPECT_EQ(parse("{\"players\": 0}").ok, 1);
  EXPECT_NEAR(parse("{\"display\": {\"aspect\": 1.25}}").p.aspect, 1.25, 1e-12);
  // A ratio string may have a space after the colon: "4: 3" gives 4/3.
  EXPECT_NEAR(parse("{\"display\": {\"aspect\": \"4: 3\"}}").p.aspect, 4.0 / 3.0, 1e-12);
  EXPECT_EQ(parse("{\"features\": {\"rewind\": trueish}}").ok, 0);  // "true" then 'i'
  EXPECT_EQ(parse("{\"features\": {\"nvram\":true}}").p.features[FE_FEATURE_NVRAM], 1);
  // When a key repeats, the later value wins.
  parsed twice = parse("{\"title\": \"a\", \"title\": \"b\"}");
  EXPECT_STREQ(twice.p.title, "b");
  EXPECT_STREQ(parse("{\"t\\u00e9\": 1, \"title\": \"\\u00e9\\u0041\\b\\f\"}").p.title, "?Abf");
  EXPECT_STREQ(parse("{\"year\": \"MCMXCIII\"}").p.year, "MCMXCIII");
  // Vertical tab, form feed and carriage return count as whitespace around the object.
  EXPECT_EQ(parse("\v\f\r\n {} \n").ok, 1);
}

TEST(Profile, LongTextsAreCut) {
  std::string title(200, 't');
  // Overlong strings are cut instead of refused: 200 title characters leave 95, and 40 id
  // characters leave 31.
  parsed r = parse("{\"title\": \"" + title + "\", \"id\": \"" + std::string(40, 'i') + "\"}");
  ASSERT_EQ(r.ok, 1);
  EXPECT_EQ(std::string(r.p.title), std::string(95, 't'));
  EXPECT_EQ(std::string(r.p.id), std::string(31, 'i'));
}

TEST(Profile, NestingLimit) {
  auto nested = [](int depth) {
    return "{\"deep\": " + std::string(depth, '[') + std::string(depth, ']') + "}";
  };
  // Up to 33 nested arrays inside the top object pass; from 34 on, the parse stops with the
  // nesting message.
  EXPECT_EQ(parse(nested(10)).ok, 1);
  EXPECT_EQ(parse(nested(33)).ok, 1);
  EXPECT_EQ(error_of(nested(34)), "line 1: nesting too deep");
  EXPECT_EQ(error_of(nested(40)), "line 1: nesting too deep");
}

TEST(Profile, BadNumbersAreRefusedNotConverted) {
  // Out of the int range or not finite: the number message.
  EXPECT_EQ(error_of("{\"players\": 1e300}"), "line 1: expected a number");
  EXPECT_EQ(error_of("{\"year\": 99999999999}"), "line 1: expected a number");
  EXPECT_EQ(error_of("{\"display\": {\"rotation\": -1e10}}"), "line 1: expected a number");
  EXPECT_EQ(error_of("{\"players\": inf}"), "line 1: expected a number");
  EXPECT_EQ(error_of("{\"players\": nan}"), "line 1: expected a number");
  EXPECT_EQ(parse("{\"display\": {\"aspect\": 0.25}}").ok, 1);
}

// Only an aspect below 0 or above 4 is refused; one that is not a number passes and is not applied.
TEST(Profile, AspectRange) {
  struct aspect_case {
    const char* value;
    const char* error;  // nullptr: accepted
    double aspect;
  };
  // At the bounds, 4.0 and "4:1" pass while 4.01 fails. "1e308:1e-308" overflows to infinity and
  // fails, and "4:inf" divides to 0, which counts as not given.
  const aspect_case cases[] = {
      {"\"1:5\"", nullptr, 0.2},
      {"0.2", nullptr, 0.2},
      {"1e-300", nullptr, 1e-300},
      {"\"1:100\"", nullptr, 0.01},
      {"4.0", nullptr, 4.0},
      {"\"4:1\"", nullptr, 4.0},
      {"4.01", "display.aspect is out of range", 0},
      {"\"1e308:1e-308\"", "display.aspect is out of range", 0},
      {"inf", "display.aspect is out of range", 0},
      {"1e999", "display.aspect is out of range", 0},
      {"\"inf:3\"", "display.aspect is out of range", 0},
      {"\"4:inf\"", nullptr, 0},  // 4 divided by infinity: 0, not given
      {"-1", "display.aspect is out of range", 0},
  };
  for (const aspect_case& c : cases) {
    parsed r = parse(std::string("{\"display\": {\"aspect\": ") + c.value + "}}");
    if (c.error) {
      EXPECT_STREQ(r.p.error, c.error) << c.value;
    } else {
      EXPECT_EQ(r.ok, 1) << c.value << ": " << r.p.error;
      EXPECT_DOUBLE_EQ(r.p.aspect, c.aspect) << c.value;
    }
  }
  // nan is neither below 0 nor above 4, so it passes and is stored as it is.
  parsed not_a_number = parse("{\"display\": {\"aspect\": nan}}");
  EXPECT_EQ(not_a_number.ok, 1) << not_a_number.p.error;
  EXPECT_TRUE(std::isnan(not_a_number.p.aspect));
}

TEST(Profile, NumbersEndWhereTheirCharactersEnd) {
  // The number at the very end of the text stops there, not at the '7' beyond it.
  EXPECT_EQ(error_of("{\"players\": 1"), "line 1: expected ',' or '}'");
  // INT_MIN itself fits the int range and is accepted.
  EXPECT_EQ(parse("{\"year\": -2147483648}").ok, 1);
  // A number longer than any fixed buffer is still read whole.
  parsed long_number = parse("{\"display\": {\"aspect\": 1." + std::string(200, '2') + "}}");
  EXPECT_EQ(long_number.ok, 1) << long_number.p.error;
  // Of the 200 digits, only double precision remains: 1.2222222222222222.
  EXPECT_DOUBLE_EQ(long_number.p.aspect, 1.2222222222222222);
}

TEST(Profile, FeatureNames) {
  // The names are listed in index order; any index outside 0-7 gives "?".
  const char* names[] = {"save_states", "rewind",        "nvram",       "input_movies",
                         "gadgets",     "input_display", "screenshots", "widescreen"};
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(fe_feature_name(i), names[i]);
  EXPECT_STREQ(fe_feature_name(8), "?");
  EXPECT_STREQ(fe_feature_name(-1), "?");
}

using ProfileFileTest = FrontendTest;

TEST_F(ProfileFileTest, LoadReadsTheFileOrNamesIt) {
  fe_profile p{};
  // On a failed read, the error names the path that could not be read.
  EXPECT_EQ(fe_profile_load(&p, path("none.json").c_str()), 0);
  EXPECT_EQ(std::string(p.error), "cannot read " + path("none.json"));
  write_text(path("p.json"), "{\"id\": \"fakegame\"}");
  ASSERT_EQ(fe_profile_load(&p, path("p.json").c_str()), 1);
  EXPECT_EQ(std::string(p.path), path("p.json"));
  EXPECT_EQ(p.ok, 1);
  // A byte-order mark first is skipped.
  write_text(path("bom.json"), "\xEF\xBB\xBF{\"id\": \"fakegame\", \"title\": \"T\"}");
  ASSERT_EQ(fe_profile_load(&p, path("bom.json").c_str()), 1);
  EXPECT_STREQ(p.title, "T");
  write_text(path("bad.json"), "{\n\"id\": }");
  // A parse error inside a file keeps the parser's line-numbered message and empties the stored
  // path.
  EXPECT_EQ(fe_profile_load(&p, path("bad.json").c_str()), 0);
  EXPECT_STREQ(p.error, "line 2: expected a string");
  EXPECT_STREQ(p.path, "");
  // A path longer than the one kept to be shown keeps its start and its file name.
  const std::string folder =
      path(std::string(200, 'a')) + "/" + std::string(200, 'b') + "/" + std::string(200, 'c');
  ASSERT_TRUE(fe_mkdir_p(folder.c_str()));
  write_text(folder + "/long.json", "{}");
  // The path given here is over 600 characters long. The stored copy fills p.path exactly, keeps
  // the leading test folder, inserts "..." and ends with the file name.
  ASSERT_EQ(fe_profile_load(&p, (folder + "/long.json").c_str()), 1);
  const std::string shown = p.path;
  EXPECT_EQ(shown.size(), sizeof p.path - 1);
  EXPECT_EQ(shown.substr(0, dir.size()), dir);
  EXPECT_NE(shown.find("..."), std::string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 10), "/long.json");
}
