// The translator's decoder and the member helpers against independent single-instruction
// vectors. Each vector's instruction is decoded from its initial memory and run through the
// runner; a fixed subset also runs through members emitted at build time.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/sound/z80_conformance/vector_members.h"
#include "tests/sound/z80_conformance/vectors.h"
#include "tools/z80_translator/runner.h"

namespace {

// Every deliberate difference between this system and the vectors.
struct deviation {
  // Instruction shapes this entry covers. An empty list matches no plan in ignored_fields, so the
  // last entry only records its reason.
  std::vector<xlat_z80_shape> shapes;
  // always: any run of a listed shape. not_taken: the instruction ended at plan.next(), the
  // fall-through address. repeating: BC is non-zero after the run, so a block instruction will
  // execute again.
  enum when_kind { always, not_taken, repeating } when;
  // Z80_IGNORE_* bits ORed into the mask passed to z80_vector_compare.
  unsigned ignore;
  // Read by no code here; it is the rationale for the entry.
  const char* reason;
};

const deviation deviations[] = {
    {{xlat_z80_shape::ld_a_mem, xlat_z80_shape::ld_mem_a, xlat_z80_shape::ld_a_rr,
      xlat_z80_shape::ld_rr_a, xlat_z80_shape::ld_r_ixd, xlat_z80_shape::ld_ixd_r,
      xlat_z80_shape::ld_ixd_n, xlat_z80_shape::alu_ixd, xlat_z80_shape::inc_ixd,
      xlat_z80_shape::dec_ixd, xlat_z80_shape::set_ixd, xlat_z80_shape::res_ixd,
      xlat_z80_shape::out_n_a},
     deviation::always,
     Z80_IGNORE_WZ,
     "wz: these instructions leave the latch unchanged here (only BIT b,(HL) reads it); the "
     "vectors load it with the address used"},
    {{xlat_z80_shape::jp_cc, xlat_z80_shape::call_cc},
     deviation::not_taken,
     Z80_IGNORE_WZ,
     "wz: a conditional JP or CALL that is not taken leaves the latch unchanged here; the "
     "vectors load it with the target either way"},
    {{xlat_z80_shape::scf, xlat_z80_shape::ccf},
     deviation::always,
     Z80_IGNORE_F53,
     "bits 5 and 3 of SCF and CCF come from A here, from the internal Q register in the vectors"},
    {{xlat_z80_shape::ldir},
     deviation::repeating,
     Z80_IGNORE_F53,
     "bits 5 and 3 after a repeating LDIR come from the transferred byte plus A here, from the "
     "program counter in the vectors"},
    {{xlat_z80_shape::halt},
     deviation::always,
     Z80_IGNORE_PC,
     "HALT returns its own address here; the run loop waits and steps past it when it takes an "
     "interrupt. The vectors advance the program counter at once"},
    {{},
     deviation::always,
     0,
     "bus order of pushes and of read-modify-write cycles: memory is compared as it ends, not "
     "cycle by cycle"},
};

// The fields to leave out for an instruction that ended at `next` with context z.
unsigned ignored_fields(const xlat_z80_plan& plan, const z80_context& z, std::uint32_t next) {
  // Masks from every matching entry are ORed together. For example, a conditional JP that falls
  // through to plan.next() drops the WZ comparison, while a taken one still compares WZ.
  unsigned ignore = 0;
  for (const deviation& d : deviations)
    for (xlat_z80_shape s : d.shapes) {
      if (s != plan.shape) continue;
      const bool applies = d.when == deviation::always ||
                           (d.when == deviation::not_taken && next == plan.next()) ||
                           (d.when == deviation::repeating && (z.B | z.C) != 0);
      if (applies) ignore |= d.ignore;
    }
  return ignore;
}

class Z80Conformance : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = z80_vector_folder();
    // With no vector folder, every test in this fixture is skipped rather than failed.
    if (folder_.empty())
      GTEST_SKIP() << "Z80 vectors not found: set GORLUND_CPUTESTS or place them in "
                      "../shared/cputests/z80";
    // Flag tables are built before any instruction runs.
    z80_build_flag_tables();
  }
  std::string folder_;
};

// Runs one vector through `run` (the runner or an emitted member) and compares; the plan,
// decoded from the vector's memory, selects the deliberate differences.
template <typename Run>
std::string check_vector(const nlohmann::json& test, Run run) {
  z80_context z;
  z80_vector_setup(test.at("initial"), &z);
  std::uint8_t bytes[4];
  // The decoder reads 4 bytes. The address wraps at 0xFFFF, so an instruction near the top of
  // memory continues from address 0.
  for (int i = 0; i < 4; i++) bytes[i] = z80_flatbus_memory[(z.pc + i) & 0xFFFF];
  xlat_z80_plan plan;
  char why[160];
  // A refused decode returns a non-empty text, which the callers count as a failure.
  if (!xlat_z80_decode(bytes, z.pc, &plan, why, sizeof why)) return std::string(" refused: ") + why;
  const std::uint64_t before = z.cycles;
  const std::uint32_t next = run(&z, plan);
  // The run returns the next address instead of setting pc, so pc is stored before comparing.
  // Cycles are compared as the count this instruction added.
  z.pc = static_cast<std::uint16_t>(next);
  return z80_vector_compare(test, z, z.cycles - before, ignored_fields(plan, z, next));
}

TEST_F(Z80Conformance, RunnerMatchesEveryVectorOfEverySupportedFile) {
  int files = 0, refused_files = 0, passed = 0, failed = 0;
  std::map<std::string, std::string> failures;
  for (const std::string& file : z80_vector_files(folder_)) {
    xlat_z80_plan plan;
    char why[160];
    // Each file name gives an opcode. Files the decoder refuses at address 0 are counted and
    // skipped, not failed.
    if (!xlat_z80_decode(z80_vector_opcode(file).data(), 0, &plan, why, sizeof why)) {
      refused_files++;
      continue;
    }
    files++;
    const nlohmann::json tests = z80_vector_load(folder_ + "/" + file + ".json.gz");
    for (const auto& test : tests) {
      const std::string diff = check_vector(
          test, [](z80_context* z, const xlat_z80_plan& p) { return xlat_z80_run_plan(z, p); });
      if (diff.empty()) {
        passed++;
      } else {
        failed++;
        // Only the first failing vector of each file is kept as text. The failed count covers all
        // of them.
        if (!failures.count(file)) failures[file] = test.at("name").get<std::string>() + ":" + diff;
      }
    }
  }
  for (const auto& [file, text] : failures) ADD_FAILURE() << file << ": " << text;
  std::printf(
      "Z80 vectors through the runner: %d supported files (%d refused), %d passed, %d "
      "failed\n",
      files, refused_files, passed, failed);
  EXPECT_EQ(failed, 0);
  // At least one file must be supported, so an empty folder or one where every file is refused
  // fails here.
  EXPECT_GT(files, 0);
}

TEST_F(Z80Conformance, EmittedMembersMatchTheirVectors) {
  if (z80_vector_member_count == 0)
    GTEST_SKIP() << "this build found no vectors to emit members for";
  std::string loaded_file;
  nlohmann::json tests;
  int passed = 0, failed = 0;
  for (std::size_t i = 0; i < z80_vector_member_count; i++) {
    const z80_vector_member& entry = z80_vector_members[i];
    // The vector file is reloaded only when an entry names a different file from the previous one.
    if (loaded_file != entry.file) {
      loaded_file = entry.file;
      tests = z80_vector_load(folder_ + "/" + loaded_file + ".json.gz");
    }
    ASSERT_LT(static_cast<std::size_t>(entry.index), tests.size()) << entry.file;
    const std::string diff =
        check_vector(tests[static_cast<std::size_t>(entry.index)],
                     [&](z80_context* z, const xlat_z80_plan&) { return entry.member(z); });
    if (diff.empty()) {
      passed++;
    } else {
      failed++;
      ADD_FAILURE() << entry.file << " #" << entry.index << ":" << diff;
    }
  }
  // Failures are reported one by one through ADD_FAILURE; this line only prints the totals.
  std::printf("Z80 vectors through emitted members: %d passed, %d failed\n", passed, failed);
}

}  // namespace
