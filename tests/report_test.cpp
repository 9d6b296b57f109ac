// The self-test's report, byte for byte, on a terminal, in a file and on a
// pipe, with its scratch file and its exit status; expected bytes are in
// fixtures/, written from the report format.
#include "run_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path fixtures = ZO_FIXTURES_DIR;
const char scratch_file[] = "test_file.tmp";

std::string fixture(const char *name) {
  return read_file(fixtures / name);
}

void write_file(const fs::path &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class Report : public ::testing::Test {
 protected:
  RunResult run(Output output) { return run_program(ZO_SELFTEST, scratch.path(), output); }
  fs::path scratch_path() const { return scratch.path() / scratch_file; }
  ScratchDirectory scratch;
};

TEST_F(Report, OnATerminalReadsInProgramOrder) {
  const RunResult result = run(Output::terminal);
  EXPECT_EQ(result.output, fixture("report_terminal.txt"));
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(Report, InAFileOrAPipeHasTheCaseLinesFirst) {
  for (const Output output : {Output::regular_file, Output::pipe}) {
    const RunResult result = run(output);
    EXPECT_EQ(result.output, fixture("report_file.txt"));
    EXPECT_EQ(result.exit_status, 0);
  }
}

TEST_F(Report, LeavesExactlyTheScratchBytes) {
  run(Output::regular_file);
  EXPECT_EQ(read_file(scratch_path()), "patate douce");
  struct stat status {};
  ASSERT_EQ(stat(scratch_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0077, 0U) << "the scratch file is the owner's alone";
}

TEST_F(Report, OverALongerScratchFileKeepsItsTail) {
  write_file(scratch_path(), "0123456789abcdefghij and the rest");
  const RunResult result = run(Output::regular_file);
  EXPECT_EQ(result.output, fixture("report_file.txt"));
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(read_file(scratch_path()), "patate doucecdefghij and the rest");
}

TEST_F(Report, WhereTheScratchFileCannotBeCreatedOnlyTheReadGroupFails) {
  // Run from a copy inside the directory, so that the unprivileged user can
  // reach the program wherever the build tree lies.
  const fs::path program = scratch.path() / "zo_selftest";
  fs::copy_file(ZO_SELFTEST, program);
  fs::permissions(scratch.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
  const RunResult result = run_program(program, scratch.path(), Output::regular_file, Privileges::drop);
  EXPECT_EQ(result.output, fixture("no_scratch_file_file.txt"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(fs::exists(scratch_path()));
}

TEST_F(Report, RefusesALinkPlantedAtTheScratchName) {
  const fs::path target = scratch.path() / "precious";
  write_file(target, "precious bytes, not to be overwritten");
  fs::create_symlink(target, scratch_path());
  const RunResult result = run(Output::regular_file);
  EXPECT_EQ(result.output, fixture("no_scratch_file_file.txt"));
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(read_file(target), "precious bytes, not to be overwritten");
}

TEST_F(Report, OnTheNullDeviceTheNullBufferWriteSucceedsSoTheRunFails) {
  const RunResult result = run(Output::null_device);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
}

TEST_F(Report, AWrongRoutineFailsItsCasesAndGroupOnlyAndTheExitStatus) {
  const RunResult result =
      run_program(ZO_SELFTEST_STRCMP_BYTE_DIFFERENCE, scratch.path(), Output::regular_file);
  EXPECT_EQ(result.output, fixture("strcmp_byte_difference_file.txt"));
  EXPECT_EQ(result.exit_status, 1);
}

// A routine that answers null where a string is due fails its cases; the
// self-test neither hands the null to strcmp nor reads through it.
TEST_F(Report, ANullAnswerFailsTheCaseWithoutACrash) {
  struct Case {
    const char *program;
    const char *expected;
  };
  for (const Case &c : {Case{ZO_SELFTEST_STRCPY_RETURNS_NULL, "strcpy_returns_null_file.txt"},
                        Case{ZO_SELFTEST_STRDUP_EMPTY_IS_NULL, "strdup_empty_is_null_file.txt"}}) {
    const RunResult result = run_program(c.program, scratch.path(), Output::regular_file);
    EXPECT_EQ(result.signal, 0) << c.program;
    EXPECT_EQ(result.output, fixture(c.expected)) << c.program;
    EXPECT_EQ(result.exit_status, 1) << c.program;
  }
}

TEST_F(Report, WhenTheFirstDuplicationFailsOnlyTheNoticeStandsForTheStrdupGroup) {
  const RunResult result = run_program(ZO_SELFTEST_MALLOC_FAILS, scratch.path(), Output::regular_file);
  EXPECT_EQ(result.output, fixture("strdup_allocation_fails_file.txt"));
  EXPECT_EQ(result.exit_status, 0);
}

// Where the report cannot be written, the run must not pass.
TEST_F(Report, OnAnUnwritableOutputItFinishesAndFails) {
  for (const Output output : {Output::closed, Output::full_device}) {
    const RunResult result = run(output);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1);
  }
}

}  // namespace
