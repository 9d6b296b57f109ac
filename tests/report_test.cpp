// The self-test's report, byte for byte, on a terminal and in a file, and its
// exit status; expected bytes are in fixtures/.
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

const std::filesystem::path fixtures = ZO_FIXTURES_DIR;

std::string fixture(const char *name) {
  return read_file(fixtures / name);
}

class Report : public ::testing::Test {
 protected:
  RunResult run(const char *program, Output output) { return run_program(program, scratch.path(), output); }
  ScratchDirectory scratch;
};

TEST_F(Report, OnATerminalReadsInProgramOrder) {
  const RunResult result = run(ZO_SELFTEST, Output::terminal);
  EXPECT_EQ(result.output, fixture("report_terminal.txt"));
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(Report, InAFileHasTheCaseLinesFirst) {
  const RunResult result = run(ZO_SELFTEST, Output::regular_file);
  EXPECT_EQ(result.output, fixture("report_file.txt"));
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(Report, AWrongRoutineFailsItsCasesAndGroupOnlyAndTheExitStatus) {
  const RunResult result = run(ZO_SELFTEST_STRCMP_BYTE_DIFFERENCE, Output::regular_file);
  EXPECT_EQ(result.output, fixture("strcmp_byte_difference_file.txt"));
  EXPECT_EQ(result.exit_status, 1);
}

}  // namespace
