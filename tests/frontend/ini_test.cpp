#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/files.h"
#include "frontend/ini.h"
#include "tests/frontend/frontend_test.h"

namespace {

// Saves the store to the file: 1, or 0 with the reason in the test's output.
int save(fe_ini* store, const std::string& file) {
  char reason[512] = "";
  int ok = fe_ini_save(store, file.c_str(), reason, sizeof reason);
  if (!ok) std::fprintf(stderr, "not saved: %s\n", reason);
  return ok;
}

class IniTest : public FrontendTest {
 protected:
  void TearDown() override {
    fe_ini_free(&ini);
    FrontendTest::TearDown();
  }
  bool load(const std::string& text) {
    write_text(path("s.ini"), text);
    return fe_ini_load(&ini, path("s.ini").c_str()) == 1;
  }
  std::string get(const char* section, const char* key) {
    const char* v = fe_ini_get(&ini, section, key);
    return v ? v : "<none>";
  }
  fe_ini ini{};
};

}  // namespace

TEST_F(IniTest, SyntaxTable) {
  ASSERT_TRUE(
      load("top = 1\r\n"
           "# comment\r\n"
           "  ; another\r\n"
           "\r\n"
           "[display]  trailing\r\n"
           "  \t window_scale \t=  4  \r\n"
           "eq = a=b=c\r\n"
           "semi = 3 ; note\r\n"
           "hash = x # y\r\n"
           "noequals\r\n"
           "[broken\r\n"
           "= empty key\r\n"
           "[ spaced ]\n"
           "k=v"));
  EXPECT_EQ(get("", "top"), "1");
  EXPECT_EQ(get("display", "window_scale"), "4");
  EXPECT_EQ(get("display", "eq"), "a=b=c");
  EXPECT_EQ(get("display", "semi"), "3 ; note");
  EXPECT_EQ(get("display", "hash"), "x # y");
  EXPECT_EQ(get("display", "noequals"), "<none>");
  EXPECT_EQ(get("display", ""), "empty key");  // "[broken" kept the section
  EXPECT_EQ(get(" spaced ", "k"), "v");        // section names are not trimmed
  EXPECT_EQ(get("Display", "window_scale"), "<none>");
  EXPECT_EQ(ini.count, 7);
}

TEST_F(IniTest, WindowsLineEndsLoadLikeUnixOnes) {
  ASSERT_TRUE(load("[a]\r\nx = 1\r\ny = two\r\n"));
  fe_ini unix_ini{};
  write_text(path("u.ini"), "[a]\nx = 1\ny = two\n");
  ASSERT_EQ(fe_ini_load(&unix_ini, path("u.ini").c_str()), 1);
  ASSERT_EQ(ini.count, unix_ini.count);
  for (int i = 0; i < ini.count; ++i) {
    EXPECT_STREQ(fe_ini_section(&ini, i), fe_ini_section(&unix_ini, i));
    EXPECT_STREQ(fe_ini_key(&ini, i), fe_ini_key(&unix_ini, i));
    EXPECT_STREQ(fe_ini_value(&ini, i), fe_ini_value(&unix_ini, i));
  }
  fe_ini_free(&unix_ini);
}

TEST_F(IniTest, EveryKindOfLineEndEndsALine) {
  // Old Mac editors end lines with CR alone; a file may mix all three kinds.
  for (const char* end : {"\n", "\r", "\r\n"}) {
    fe_ini_free(&ini);
    std::string e = end;
    ASSERT_TRUE(load("[a]" + e + "x = 1" + e + "[b]" + e + "y = two" + e));
    EXPECT_EQ(get("a", "x"), "1") << (e == "\r" ? "CR" : "LF");
    EXPECT_EQ(get("b", "y"), "two");
    EXPECT_EQ(ini.count, 2);
  }
  ASSERT_TRUE(load("[m]\rp = 1\r\nq = 2\nr = 3\r"));
  EXPECT_EQ(get("m", "p") + get("m", "q") + get("m", "r"), "123");
}

TEST_F(IniTest, GetIntTable) {
  ASSERT_TRUE(load(
      "[n]\nhex = 0x10\noct = 010\nneg = -3\nabc = abc\nempty =\nsemi = 12 ;x\nbig = 4294967297\n"
      "space =   7\n"));
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "hex", 99), 16);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "oct", 99), 8);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "neg", 99), -3);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "abc", 99), 99);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "empty", 99), 99);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "semi", 99), 12);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "big", 99), 1);  // low 32 bits
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "missing", 99), 99);
  EXPECT_EQ(fe_ini_get_int(&ini, "n", "space", 99), 7);
}

TEST_F(IniTest, RepeatedKeysAndSectionsKeepFirstPositions) {
  ASSERT_TRUE(load("[a]\nx = 1\ny = 2\n[b]\nz = 3\n[a]\nx = 9\nw = 4\n"));
  ASSERT_EQ(ini.count, 4);
  EXPECT_STREQ(fe_ini_key(&ini, 0), "x");
  EXPECT_STREQ(fe_ini_value(&ini, 0), "9");
  std::size_t length = 0;
  char* text = fe_ini_format(&ini, &length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, length),
            "# Settings written by the frontend. Safe to edit while the game is closed.\n"
            "\n[a]\nx = 9\ny = 2\nw = 4\n"
            "\n[b]\nz = 3\n");
  std::free(text);
}

TEST_F(IniTest, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_TRUE(load("lonely = 1\n[display]\nscale = 3\n[audio]\ndevice = My Device = 2\n"));
  ASSERT_EQ(save(&ini, path("one.ini")), 1);
  fe_ini again{};
  ASSERT_EQ(fe_ini_load(&again, path("one.ini").c_str()), 1);
  ASSERT_EQ(save(&again, path("two.ini")), 1);
  EXPECT_EQ(read_text(path("one.ini")), read_text(path("two.ini")));
  EXPECT_NE(read_text(path("one.ini")).find("\n[]\nlonely = 1\n"), std::string::npos);
  fe_ini_free(&again);
}

TEST_F(IniTest, LongTextsAreCut) {
  std::string value(3000, 'v');
  std::string key(100, 'k');
  std::string section(60, 's');
  ASSERT_TRUE(load("[" + section + "]\n" + key + " = " + value + "\n"));
  ASSERT_EQ(ini.count, 1);
  EXPECT_EQ(std::string(fe_ini_section(&ini, 0)), std::string(47, 's'));
  EXPECT_EQ(std::string(fe_ini_key(&ini, 0)), std::string(63, 'k'));
  EXPECT_EQ(std::string(fe_ini_value(&ini, 0)), std::string(2047, 'v'));
  EXPECT_EQ(fe_ini_set(&ini, "s", "k", value.c_str()), 1);
  EXPECT_EQ(std::string(fe_ini_get(&ini, "s", "k")).size(), 2047u);
}

TEST_F(IniTest, GrowsPastItsFirstCapacityAndSavesLongValues) {
  for (int i = 0; i < 200; ++i) {
    std::string key = "k" + std::to_string(i);
    ASSERT_EQ(fe_ini_set(&ini, i % 2 ? "odd" : "even", key.c_str(), std::string(2000, 'x').c_str()),
              1);
  }
  EXPECT_EQ(ini.count, 200);
  EXPECT_EQ(ini.capacity, 256);
  ASSERT_EQ(save(&ini, path("big.ini")), 1);
  fe_ini back{};
  ASSERT_EQ(fe_ini_load(&back, path("big.ini").c_str()), 1);
  EXPECT_EQ(back.count, 200);
  EXPECT_EQ(std::string(fe_ini_get(&back, "odd", "k199")), std::string(2000, 'x'));
  fe_ini_free(&back);
}

TEST_F(IniTest, MissingFileLeavesTheStoreAlone) {
  fe_ini_set_int(&ini, "a", "b", -7);
  EXPECT_EQ(fe_ini_load(&ini, path("missing.ini").c_str()), 0);
  EXPECT_EQ(ini.count, 1);
  EXPECT_STREQ(fe_ini_get(&ini, "a", "b"), "-7");
  EXPECT_EQ(save(&ini, path("nofolder/x.ini")), 0);
  fe_ini_free(&ini);
  EXPECT_EQ(ini.entries, nullptr);
  EXPECT_EQ(ini.capacity, 0);
}

TEST_F(IniTest, AByteOrderMarkDoesNotHideTheFirstSection) {
  ASSERT_TRUE(load("\xEF\xBB\xBF[display]\nwindow_scale = 4\n"));
  EXPECT_EQ(get("display", "window_scale"), "4");
  ASSERT_TRUE(load("\xEF\xBB\xBFtop = 1\n"));
  EXPECT_EQ(get("", "top"), "1");
}

TEST_F(IniTest, AnyNumberOfByteOrderMarksIsSkipped) {
  ASSERT_TRUE(load("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[display]\nwindow_scale = 4\n"));
  EXPECT_EQ(get("display", "window_scale"), "4");
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini")).find("[]"), std::string::npos);
}

TEST_F(IniTest, LinesThatAreNotSettingsAreKeptBeforeTheFileIsRewritten) {
  // A line the store does not understand would be lost by the rewrite.
  const std::string original = "[a]\nx = 1\nsomething the user wrote\n[unclosed\n";
  fe_log_open(path("log.txt").c_str());
  ASSERT_TRUE(load(original));
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini.orig")), original);
  EXPECT_TRUE(log_has(path("log.txt"), path("s.ini") +
                                           " held lines that are not settings; its original is "
                                           "kept as " +
                                           path("s.ini.orig")));
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_FALSE(exists(path("s.ini.orig2")));
}

TEST_F(IniTest, CommentsAreKeptBeforeTheFirstRewriteButTheStoresOwnLineIsNot) {
  // The rewrite writes no comment but its own first line: any other is lost with it.
  const std::string own =
      "# Settings written by the frontend. Safe to edit while the game is closed.";
  struct row {
    std::string text;
    bool kept;
  } rows[] = {
      {"# why x is 1\n[a]\nx = 1\n", true},
      {"[a]\n  ; old value: 2\nx = 1\n", true},
      {"[a]\nx = 1\n#\n", true},
      {own + "\n# mine\n[a]\nx = 1\n", true},
      {"\n\n[a]\n\nx = 1\n\n", false},
      {own + "\n\n[a]\nx = 1\n", false},
      {"\xEF\xBB\xBF" + own + "\r\n[a]\r\nx = 1\r\n", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    fe_ini_free(&ini);
    std::remove(path("s.ini.orig").c_str());
    ASSERT_TRUE(load(r.text));
    ASSERT_EQ(save(&ini, path("s.ini")), 1);
    EXPECT_EQ(exists(path("s.ini.orig")), r.kept);
    if (r.kept) {
      EXPECT_EQ(read_text(path("s.ini.orig")), r.text);
    }
    EXPECT_EQ(read_text(path("s.ini")), own + "\n\n[a]\nx = 1\n");
    // What the store wrote reads back with nothing more to keep.
    fe_ini_free(&ini);
    std::remove(path("s.ini.orig").c_str());
    ASSERT_EQ(fe_ini_load(&ini, path("s.ini").c_str()), 1);
    ASSERT_EQ(save(&ini, path("s.ini")), 1);
    EXPECT_FALSE(exists(path("s.ini.orig")));
  }
}

TEST_F(IniTest, ASavedFileNeverExceedsWhatTheReaderTakes) {
  // Lines without blanks around '=' grow by two bytes each when written back: a file just under
  // the reader's limit would come out over it and never be read again.
  std::string text = "[known]\nkept=1\n[extra]\n";
  for (int i = 0; text.size() < FE_TEXT_FILE_MAX - 64; ++i)
    text += "u" + std::to_string(i) + "=" + std::string(40, 'v') + "\n";
  ASSERT_LE(text.size(), FE_TEXT_FILE_MAX);
  fe_log_open(path("log.txt").c_str());
  ASSERT_TRUE(load(text));
  const int loaded = ini.count;
  ASSERT_EQ(fe_ini_set(&ini, "known", "kept", "2"), 1);
  ASSERT_EQ(fe_ini_set(&ini, "known", "new", "3"), 1);
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  std::string saved = read_text(path("s.ini"));
  EXPECT_LE(saved.size(), FE_TEXT_FILE_MAX);
  EXPECT_LT(ini.count, loaded + 1);
  fe_ini back{};
  ASSERT_EQ(fe_ini_load(&back, path("s.ini").c_str()), 1);
  EXPECT_STREQ(fe_ini_get(&back, "known", "kept"), "2");
  EXPECT_STREQ(fe_ini_get(&back, "known", "new"), "3");
  EXPECT_NE(fe_ini_get(&back, "extra", "u0"), nullptr);  // the last ones went first
  EXPECT_EQ(back.count, ini.count);
  fe_ini_free(&back);
  EXPECT_NE(read_text(path("log.txt")).find(" unknown settings dropped to keep the file within "),
            std::string::npos);
}

TEST_F(IniTest, ValuesGrowShrinkAndKeepTheirOrderThroughManyChanges) {
  // Replaced values leave text behind that is dropped again once it piles up.
  for (int round = 0; round < 2000; ++round) {
    std::string grown(static_cast<std::size_t>(round % 300), 'x');
    ASSERT_EQ(fe_ini_set(&ini, "s", "a", grown.c_str()), 1);
    ASSERT_EQ(fe_ini_set(&ini, "s", "b", std::to_string(round).c_str()), 1);
    ASSERT_EQ(fe_ini_set(&ini, "t", "c", fe_ini_get(&ini, "s", "a")), 1);  // a text of its own
  }
  EXPECT_EQ(get("s", "a"), std::string(1999 % 300, 'x'));
  EXPECT_EQ(get("s", "b"), "1999");
  EXPECT_EQ(get("t", "c"), get("s", "a"));
  ASSERT_EQ(ini.count, 3);
  EXPECT_STREQ(fe_ini_key(&ini, 2), "c");
  EXPECT_LT(ini.text_size, 64u * 1024 * 4);
}

TEST_F(IniTest, AFileEndingEarlyAtANulIsKeptBeforeItIsRewritten) {
  const std::string original("[a]\nx = 1\n\0[b]\ny = 2\n", 22);
  fe_log_open(path("log.txt").c_str());
  ASSERT_TRUE(load(original));
  EXPECT_EQ(get("a", "x"), "1");
  EXPECT_EQ(get("b", "y"), "<none>");  // the text ends at the NUL
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini.orig")), original);
  EXPECT_EQ(read_text(path("s.ini")).find('\0'), std::string::npos);
  EXPECT_TRUE(log_has(
      path("log.txt"),
      path("s.ini") + " ended early at a NUL byte; its original is kept as " + path("s.ini.orig")));
  // Kept once: the next save has nothing more to keep, and an earlier copy is never replaced.
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_FALSE(exists(path("s.ini.orig2")));
  // The same text after the NUL again: the copy there keeps it already.
  fe_ini other{};
  write_text(path("s.ini"), original);
  ASSERT_EQ(fe_ini_load(&other, path("s.ini").c_str()), 1);
  ASSERT_EQ(save(&other, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini.orig")), original);
  EXPECT_FALSE(exists(path("s.ini.orig2")));
  fe_ini_free(&other);
  // Other text after it is kept in a copy of its own, the first one left as it is.
  const std::string changed("[a]\nx = 1\n\0[b]\ny = 3\n", 22);
  write_text(path("s.ini"), changed);
  ASSERT_EQ(fe_ini_load(&other, path("s.ini").c_str()), 1);
  ASSERT_EQ(save(&other, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini.orig")), original);
  EXPECT_EQ(read_text(path("s.ini.orig2")), changed);
  fe_ini_free(&other);
}

TEST_F(IniTest, SixtyThousandKeysInInterleavedSections) {
  std::string text;
  for (int i = 0; i < 60000; ++i)
    text += "[s" + std::to_string(i % 3) + "]\nk" + std::to_string(i) + " = " + std::to_string(i) +
            "\n";
  text += "[s1]\nk1 = again\n";
  ASSERT_TRUE(load(text));
  EXPECT_EQ(ini.count, 60000);
  EXPECT_EQ(get("s1", "k1"), "again");
  EXPECT_EQ(get("s2", "k59999"), "59999");
  EXPECT_EQ(get("s0", "k59999"), "<none>");
  std::size_t length = 0;
  char* out = fe_ini_format(&ini, &length);
  ASSERT_NE(out, nullptr);
  std::string saved(out, length);
  std::free(out);
  // One block per section, in order of first appearance, keys in store order.
  EXPECT_LT(saved.find("\n[s0]\nk0 = 0\nk3 = 3\n"), saved.find("\n[s1]\nk1 = again\nk4 = 4\n"));
  EXPECT_LT(saved.find("\n[s1]\n"), saved.find("\n[s2]\nk2 = 2\n"));
  EXPECT_EQ(saved.find("[s0]", saved.find("[s0]") + 1), std::string::npos);
}

// The store keeps a value cut to its limit, blanks as given; only a cut value holding a line end,
// which would split its line in the file into a line of its own, is refused. fe_ini_value_fits
// tells whether the file gives a value back as it is (the settings model stores others empty).
TEST_F(IniTest, ValuesAreCutThenRefusedOnlyForALineEnd) {
  const std::string cut(2047, 'x');
  struct value_case {
    std::string value;
    bool fits;         // fe_ini_value_fits
    bool stored;       // fe_ini_set
    std::string kept;  // what the store then holds
  } cases[] = {
      {"/home/someone/ro\nm dir/gorlundz.zip", false, false, ""},
      {"/home/someone/ro\rm dir/gorlundz.zip", false, false, ""},
      {"/ends/in/a/line/end\n", false, false, ""},
      {"\n", false, false, ""},
      {" /starts/with/a/blank.zip", false, true, " /starts/with/a/blank.zip"},
      {"/ends/with/a/tab.zip\t", false, true, "/ends/with/a/tab.zip\t"},
      {"abc ", false, true, "abc "},
      {"/has inner blanks/and = and # and ;.zip", true, true,
       "/has inner blanks/and = and # and ;.zip"},
      {"", true, true, ""},
      // Long values are cut first: what lies beyond the cut plays no part, and a blank the cut
      // leaves at the end stays.
      {std::string(3000, 'x'), true, true, cut},
      {std::string(2500, 'x') + "\n" + std::string(499, 'x'), false, true, cut},
      {std::string(2999, 'x') + " ", false, true, cut},
      {std::string(2046, 'x') + " y", true, true, std::string(2046, 'x') + " "},
      {std::string(2046, 'x') + "\ny", false, false, ""},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 40) + "... of " + std::to_string(c.value.size()));
    fe_ini_free(&ini);
    ASSERT_EQ(fe_ini_set(&ini, "paths", "rom", "/the/last/good.zip"), 1);
    EXPECT_EQ(fe_ini_value_fits(c.value.c_str()), c.fits ? 1 : 0);
    EXPECT_EQ(fe_ini_set(&ini, "paths", "rom", c.value.c_str()), c.stored ? 1 : 0);
    EXPECT_EQ(fe_ini_set(&ini, "paths", "new", c.value.c_str()), c.stored ? 1 : 0);
    EXPECT_EQ(get("paths", "rom"), c.stored ? c.kept : "/the/last/good.zip");
    EXPECT_EQ(get("paths", "new"), c.stored ? c.kept : "<none>");
    // The file stays whole: every value reads back, less the blanks the reader strips.
    ASSERT_EQ(save(&ini, path("s.ini")), 1);
    fe_ini back{};
    ASSERT_EQ(fe_ini_load(&back, path("s.ini").c_str()), 1);
    EXPECT_EQ(back.unread_lines, 0);  // no stray line
    std::string stripped = get("paths", "new");
    stripped.erase(0, stripped.find_first_not_of(" \t"));
    stripped.erase(stripped.find_last_not_of(" \t") + 1);
    const char* there = fe_ini_get(&back, "paths", "new");
    EXPECT_EQ(there ? there : "<none>", stripped);
    fe_ini_free(&back);
  }
}

// The lines a rewrite drops are kept once: a copy beside the file that holds the same dropped lines
// (whatever its settings) is enough; other dropped lines take the first free name.
TEST_F(IniTest, ACopyIsMadeOnlyForDroppedLinesNoCopyHolds) {
  fe_log_open(path("log.txt").c_str());
  write_text(path("s.ini.orig"), "# my note\n[a]\nx = 2\nstray\n");
  write_text(path("s.ini.orig3"), "something else\n");
  ASSERT_TRUE(load("# my note\n[a]\nx = 1\n  stray  \n"));
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_FALSE(exists(path("s.ini.orig2")));
  EXPECT_TRUE(log_has(path("log.txt"), path("s.ini") +
                                           " held lines that are not settings; what a rewrite "
                                           "drops is kept in " +
                                           path("s.ini.orig") + " already"));
  fe_ini_free(&ini);
  const std::string other = "# another note\n[a]\nx = 1\n";
  ASSERT_TRUE(load(other));
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini.orig2")), other);
  EXPECT_EQ(read_text(path("s.ini.orig3")), "something else\n");
}

// However many copies lie beside the file, the settings are still written.
TEST_F(IniTest, OldCopiesNeverStopASave) {
  fe_log_open(path("log.txt").c_str());
  write_text(path("s.ini.orig"), "# copy 1\n");
  for (int n = 2; n <= 99; ++n)
    write_text(path("s.ini.orig" + std::to_string(n)), "# copy " + std::to_string(n) + "\n");
  ASSERT_TRUE(load("# a note no copy holds\n[a]\nx = 1\n"));
  ASSERT_EQ(fe_ini_set(&ini, "a", "x", "2"), 1);
  ASSERT_EQ(save(&ini, path("s.ini")), 1);
  EXPECT_EQ(read_text(path("s.ini")),
            "# Settings written by the frontend. Safe to edit while the game is closed.\n"
            "\n[a]\nx = 2\n");
  EXPECT_FALSE(exists(path("s.ini.orig100")));
  EXPECT_TRUE(log_has(path("log.txt"), path("s.ini") +
                                           " held lines that are not settings; no copy is kept: "
                                           "s.ini.orig to .orig99 all exist"));
}

// A save that fails says why.
TEST_F(IniTest, AFailedSaveGivesItsReason) {
  ASSERT_TRUE(fe_mkdir_p(path("folder.ini").c_str()));
  write_text(path("plain"), "a file, not a folder");
  struct failure {
    std::string file, reason;
  } failures[] = {
      {path("nofolder/s.ini"), "No such file or directory"},
      {path("plain/s.ini"), "Not a directory"},
      {path("folder.ini"), "not a regular file"},
      {path(std::string(FE_PATH_SIZE, 'p')), "path too long"},
  };
  ASSERT_EQ(fe_ini_set(&ini, "a", "x", "1"), 1);
  for (const failure& f : failures) {
    SCOPED_TRACE(f.file);
    char reason[256] = "";
    EXPECT_EQ(fe_ini_save(&ini, f.file.c_str(), reason, sizeof reason), 0);
    EXPECT_EQ(std::string(reason), f.reason);
  }
}
