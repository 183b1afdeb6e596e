// The translator program: strict mode, hints, and the files it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

class Z80TranslatorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("z80_translator_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    // 0000 JP 0040; 0040 IN A,(00): refused, reached by the flow.
    write_image({{0x0000, {0xC3, 0x40, 0x00}}, {0x0040, {0xDB, 0x00}}});
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes rom.bin: 0038 RETI, 0066 RETN, then the code at its addresses, the rest zero.
  void write_image(std::initializer_list<std::pair<int, std::vector<unsigned char>>> code) {
    std::vector<char> rom(0x8000, 0);
    rom[0x38] = char(0xED), rom[0x39] = 0x4D;
    rom[0x66] = char(0xED), rom[0x67] = 0x45;
    for (const auto& [at, bytes] : code) std::copy(bytes.begin(), bytes.end(), rom.begin() + at);
    std::ofstream(dir_ / "rom.bin", std::ios::binary).write(rom.data(), long(rom.size()));
  }

  int translate(const std::string& hints, const std::string& options) {
    std::ofstream(dir_ / "hints.txt") << hints;
    fs::create_directories(dir_ / "out");
    return run(" --image " + (dir_ / "rom.bin").string() + " --hints " +
               (dir_ / "hints.txt").string() + " --out " + (dir_ / "out").string() + " --quiet " +
               options);
  }
  int run(const std::string& arguments) {
    const std::string command =
        std::string(Z80_TRANSLATOR) + arguments + " 2>" + (dir_ / "stderr.txt").string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path dir_;
};

TEST_F(Z80TranslatorProgram, StrictModeFailsOnAnUnnamedRefusal) {
  EXPECT_NE(translate("", "--strict"), 0);
  EXPECT_NE(read("stderr.txt").find("the flow reaches 0040 by JP 0040 at 0000: IN A,(n) is never"),
            std::string::npos)
      << read("stderr.txt");
  EXPECT_FALSE(fs::exists(dir_ / "out" / "z80_program_table.cpp"));
}

// Each refusal names the way the flow came there: the call it follows, the load whose constant
// led there, the hinted table, the jump.
TEST_F(Z80TranslatorProgram, StrictModeNamesWhereTheFlowCameFrom) {
  write_image({
      {0x0000, {0xCD, 0x10, 0x00, 0xDB, 0x00}},  // CALL 0010; IN A,(00)
      {0x0010, {0x21, 0x48, 0x00, 0xE9}},        // LD HL,0048; JP (HL)
      {0x0038, {0xC3, 0x40, 0x00}},              // JP 0040
      {0x0040, {0xDB, 0x00}},
      {0x0048, {0xDB, 0x00}},
      {0x0050, {0xDB, 0x00}},
      {0x0200, {0x50, 0x00}},  // a table of one entry, 0050
  });
  EXPECT_NE(translate("table 0200 1\ndata 0100 7FFF\n", "--strict"), 0);
  for (const char* says : {"the flow reaches 0003 after CALL 0010 at 0000: IN A,(n)",
                           "the flow reaches 0040 by JP 0040 at 0038: IN A,(n)",
                           "the flow reaches 0048 by JP (HL) at 0013, HL from LD HL,0048 at 0010: ",
                           "the flow reaches 0050 by entry 0 of the table hinted at 0200: "})
    EXPECT_NE(read("stderr.txt").find(says), std::string::npos) << says << "\n"
                                                                << read("stderr.txt");
}

// The maskable interrupt may come between LD HL,0040 and JP (HL), and the flow would reach an
// instruction the program never uses at 0040. A handler that loads HL sends the jump elsewhere,
// so the constant is not followed and the strict translation stands; one that gives HL back
// keeps it, and the refusal names the load.
TEST_F(Z80TranslatorProgram, StrictModeAndAnInterruptOnTheWayToJpHl) {
  // 0000 IM 1; EI; LD HL,0040; NOP; JP (HL)
  const std::vector<unsigned char> code = {0xED, 0x56, 0xFB, 0x21, 0x40, 0x00, 0x00, 0xE9};
  const std::string says = "the flow reaches 0040 by JP (HL) at 0007, HL from LD HL,0040 at 0003";
  const struct {
    const char* what;
    std::vector<unsigned char> handler;  // at 0038
    bool refused;
  } cases[] = {
      {"a handler that loads HL", {0x21, 0x50, 0x00, 0xFB, 0xED, 0x4D}, false},  // LD HL,0050
      {"a handler that gives HL back",  // PUSH HL; LD HL,0050; POP HL; EI; RETI
       {0xE5, 0x21, 0x50, 0x00, 0xE1, 0xFB, 0xED, 0x4D},
       true},
  };
  for (const auto& c : cases) {
    write_image({{0x0000, code}, {0x0038, c.handler}, {0x0040, {0xDB, 0x00}}, {0x0050, {0xC9}}});
    EXPECT_EQ(translate("data 0100 7FFF\n", "--strict") != 0, c.refused) << c.what;
    EXPECT_EQ(read("stderr.txt").find(says) != std::string::npos, c.refused) << c.what << "\n"
                                                                             << read("stderr.txt");
  }
}

TEST_F(Z80TranslatorProgram, StrictModeAcceptsADeliberateMiss) {
  ASSERT_EQ(translate("miss 0x0040\ndata 0x0100 0x7FFF\n", "--strict"), 0) << read("stderr.txt");
  for (int k = 0; k < 8; k++)
    EXPECT_TRUE(fs::exists(dir_ / "out" / ("z80_program_" + std::to_string(k) + ".cpp")));
  const std::string table = read("out/z80_program_table.cpp");
  EXPECT_NE(table.find("{0x0000, z80_op_0000}"), std::string::npos);
  EXPECT_EQ(table.find("z80_op_0040"), std::string::npos);
  // The same input gives the same files.
  const std::string first = read("out/z80_program_0.cpp");
  ASSERT_EQ(translate("miss 0x0040\ndata 0x0100 0x7FFF\n", "--strict"), 0);
  EXPECT_EQ(read("out/z80_program_0.cpp"), first);
}

TEST_F(Z80TranslatorProgram, StrictModeRefusesAnUnreachedMissHint) {
  EXPECT_NE(translate("miss 0x0040\nmiss 0x0050\n", "--strict"), 0);
  EXPECT_NE(read("stderr.txt").find("0050 is not reached"), std::string::npos);
}

TEST_F(Z80TranslatorProgram, WithoutStrictModeTheRefusalIsLeftAsAMiss) {
  EXPECT_EQ(translate("", ""), 0);
  EXPECT_NE(translate("bogus line\n", ""), 0);
  EXPECT_NE(read("stderr.txt").find("hints line 1"), std::string::npos);
}

// --no-tracking leaves out the JP (HL) target that only the constant of LD HL,nn leads to.
TEST_F(Z80TranslatorProgram, NoTrackingLeavesOutTrackedTargets) {
  // 0000 LD HL,0081; NOP; JP (HL); 0080 LD BC,nn to the linear decoding, 0081 INC A; RET.
  write_image({{0x0000, {0x21, 0x81, 0x00, 0x00, 0xE9}}, {0x0080, {0x01, 0x3C, 0xC9, 0xC9}}});
  ASSERT_EQ(translate("data 0x0100 0x7FFF\n", "--strict"), 0) << read("stderr.txt");
  EXPECT_NE(read("out/z80_program_table.cpp").find("z80_op_0081"), std::string::npos);
  ASSERT_EQ(translate("data 0x0100 0x7FFF\n", "--strict --no-tracking"), 0) << read("stderr.txt");
  EXPECT_EQ(read("out/z80_program_table.cpp").find("z80_op_0081"), std::string::npos);
}

// A translation that gives the same text leaves the files as they were, times included, so that
// the build recompiles nothing; no temporary file stays behind.
TEST_F(Z80TranslatorProgram, AnUnchangedOutputKeepsItsTime) {
  ASSERT_EQ(translate("miss 40\ndata 100 7FFF\n", ""), 0) << read("stderr.txt");
  const fs::path table = dir_ / "out" / "z80_program_table.cpp";
  const fs::file_time_type old_time = fs::last_write_time(table) - std::chrono::hours(1);
  fs::last_write_time(table, old_time);
  ASSERT_EQ(translate("miss 40\ndata 100 7FFF\n", ""), 0) << read("stderr.txt");
  EXPECT_EQ(fs::last_write_time(table), old_time);
  for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "out"))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

// The command line both translators share: a usage error exits with 2, a failed translation
// with 1; --rom is the ROM set archive.
TEST_F(Z80TranslatorProgram, CommandLineStatuses) {
  const std::string out = " --out " + (dir_ / "out").string();
  const std::string image = " --image " + (dir_ / "rom.bin").string();
  const std::string missing_set = " --rom " + (dir_ / "no_such_set.zip").string();
  fs::create_directories(dir_ / "out");
  const struct {
    std::string arguments;
    int status;
    const char* says;
  } cases[] = {
      {image + out + " --quiet", 0, ""},
      {image, 2, "usage: z80_translator"},                      // no --out
      {out, 2, "usage: z80_translator"},                        // no program
      {image + missing_set + out, 2, "usage: z80_translator"},  // two programs
      {image + out + " --bogus", 2, "usage: z80_translator"},
      {image + out + " --hints", 2, "usage: z80_translator"},  // an option without its value
      {missing_set + out, 1, "as a ZIP archive"},
      {" --image " + (dir_ / "none.bin").string() + out, 1, "cannot read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.arguments), c.status) << c.arguments;
    EXPECT_NE(read("stderr.txt").find(c.says), std::string::npos) << c.arguments;
  }
}

}  // namespace
