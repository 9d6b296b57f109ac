// The self-test's report, byte for byte, on a terminal, in a file and on a
// pipe, with its scratch file and its exit status; expected bytes are in
// fixtures/, written from the report format.
#include "run_program.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path fixtures = ZO_FIXTURES_DIR;
const char scratch_file[] = "test_file.tmp";

std::string fixture(const char *name) {
  return read_file(fixtures / name);
}

// The report of a run without a scratch file. Its last read case asks for
// EFAULT after a read into a null buffer from descriptor -1, where the kernel
// answers EBADF; qemu-user checks the buffer first and answers EFAULT.
std::string report_without_scratch_file() {
  std::string report = fixture("no_scratch_file_file.txt");
  if (under_emulator) {
    const std::string failed = "read to null pointer, errno: \033[31mKO\n\033[0m";
    report.replace(report.find(failed), failed.size(), "read to null pointer, errno: \033[32mOK\n\033[0m");
  }
  return report;
}

// What the self-test said on stderr. In a coverage build, the counters'
// own complaints, where the program may not write them, are left out.
std::string diagnostics(const RunResult &result) {
  std::string said;
  size_t start = 0;
  while (start < result.errors.size()) {
    size_t end = result.errors.find('\n', start);
    end = end == std::string::npos ? result.errors.size() : end + 1;
    const std::string line = result.errors.substr(start, end - start);
    if (line.rfind("profiling:", 0) != 0)
      said += line;
    start = end;
  }
  return said;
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

// The unprivileged user runs a copy of the program from a read-only
// directory, with a copy of the shared library beside it in a shared build:
// the build tree, where the program would look for it, may lie where that
// user cannot enter. Where the first candidate place cannot serve (a
// temporary directory that user cannot enter, a mount that forbids running
// programs), the next is tried; where none can, or privileges cannot be
// dropped, the test is skipped with the reason.
TEST(ReportWithoutAScratchFile, OnlyTheReadGroupFails) {
  const fs::perms read_and_run = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  std::string reasons;
  for (const fs::path &base :
       {fs::temp_directory_path(), fs::path("/tmp"), fs::path("/var/tmp"), fs::path("/dev/shm")}) {
    if (!fs::is_directory(base))
      continue;
    const ScratchDirectory scratch(base);
    const fs::path program = scratch.path() / "zo_selftest";
    fs::copy_file(ZO_SELFTEST, program);
    fs::permissions(program, read_and_run);
    fs::path library_directory;
#ifdef ZO_SHARED_LIBRARY
    library_directory = scratch.path();
    fs::copy_file(ZO_SHARED_LIBRARY, library_directory / ZO_SHARED_LIBRARY_SONAME);
    fs::permissions(library_directory / ZO_SHARED_LIBRARY_SONAME, read_and_run);
#endif
    fs::permissions(scratch.path(), read_and_run);
    const RunResult result = run_program(program, scratch.path(), Output::regular_file, Privileges::drop,
                                         std::chrono::seconds(60), library_directory);
    if (!result.not_started.empty()) {
      reasons += "\n  in " + base.string() + ": " + result.not_started;
      continue;
    }
    EXPECT_EQ(result.output, report_without_scratch_file());
    EXPECT_EQ(diagnostics(result),
              "zo_selftest: cannot create test_file.tmp in the working directory: Permission denied\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(fs::exists(scratch.path() / scratch_file));
    return;
  }
  GTEST_SKIP() << "no place to run the self-test as an unprivileged user:" << reasons;
}

// A link at the scratch name, symbolic or hard, must not make the self-test
// write into the file it names: the read group fails, and stderr says why.
TEST(ReportWithALinkAtTheScratchName, LeavesTheLinkedFileAlone) {
  struct Planted {
    const char *kind;
    void (*plant)(const fs::path &target, const fs::path &link);
    const char *why;
  };
  const Planted planted[] = {
      {"a symbolic link",
       [](const fs::path &target, const fs::path &link) { fs::create_symlink(target, link); },
       "is a symbolic link"},
      {"a hard link",
       [](const fs::path &target, const fs::path &link) { fs::create_hard_link(target, link); },
       "has more than one link"},
  };
  for (const Planted &p : planted) {
    SCOPED_TRACE(p.kind);
    const ScratchDirectory scratch;
    const fs::path target = scratch.path() / "precious";
    write_file(target, "precious bytes, not to be overwritten");
    p.plant(target, scratch.path() / scratch_file);
    const RunResult result = run_program(ZO_SELFTEST, scratch.path(), Output::regular_file);
    EXPECT_EQ(result.output, report_without_scratch_file());
    EXPECT_EQ(diagnostics(result), std::string("zo_selftest: test_file.tmp ") + p.why + "\n");
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(read_file(target), "precious bytes, not to be overwritten");
  }
}

// A scratch file that another user owns, as one left in a shared directory,
// is neither written nor read.
TEST_F(Report, RefusesAScratchFileOfAnotherUser) {
  const std::string planted = "another user's bytes";
  write_file(scratch_path(), planted);
  const uid_t other = geteuid() == 65534 ? 65533 : 65534;
  if (chown(scratch_path().c_str(), other, static_cast<gid_t>(-1)) != 0)
    GTEST_SKIP() << "cannot give a file to another user here: " << std::strerror(errno);
  const RunResult result = run(Output::regular_file);
  EXPECT_EQ(result.output, report_without_scratch_file());
  EXPECT_EQ(diagnostics(result), "zo_selftest: test_file.tmp is owned by another user\n");
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(read_file(scratch_path()), planted);
}

// Every byte of the report must reach its file, or the run fails: a file
// size limit that cuts the case lines, or only the buffered text flushed at
// the end, loses part of the report. A limit above the report's size loses
// nothing.
TEST_F(Report, AReportCutShortFailsTheRun) {
  const std::string whole = fixture("report_file.txt");
  const size_t buffered = 238;  // the headings, the notice and the results
  struct Limit {
    const char *what;
    unsigned long bytes;
    int exit_status;
  };
  const Limit limits[] = {
      {"inside the case lines", 500, 1},
      {"inside the buffered text", whole.size() - buffered + 29, 1},
      {"past the whole report", whole.size() + 100, 0},
  };
  for (const Limit &limit : limits) {
    SCOPED_TRACE(limit.what);
    const ScratchDirectory directory;
    const RunResult result = run_program(ZO_SELFTEST, directory.path(), Output::regular_file,
                                         Privileges::keep, std::chrono::seconds(60), {}, limit.bytes);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, limit.exit_status);
    EXPECT_EQ(result.output, whole.substr(0, limit.bytes));
  }
}

// What lies at the scratch name, other than a regular file or a link, is
// neither waited on nor written to: the read group fails and the run ends.
TEST_F(Report, SomethingOtherThanAFileAtTheScratchNameFailsTheReadGroupOnly) {
  struct Planted {
    const char *kind;
    int (*plant)(const char *path);
  };
  const Planted planted[] = {
      {"a FIFO", [](const char *path) { return mkfifo(path, 0600); }},
      {"a directory", [](const char *path) { return mkdir(path, 0700); }},
      {"the null device's node", [](const char *path) { return mknod(path, S_IFCHR | 0600, makedev(1, 3)); }},
  };
  for (const Planted &p : planted) {
    SCOPED_TRACE(p.kind);
    const ScratchDirectory directory;
    const fs::path path = directory.path() / scratch_file;
    if (p.plant(path.c_str()) != 0) {
      std::cout << "[   INFO   ] not tried with " << p.kind << ": " << std::strerror(errno) << "\n";
      continue;
    }
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0);
    const RunResult result = run_program(ZO_SELFTEST, directory.path(), Output::regular_file,
                                         Privileges::keep, std::chrono::seconds(20));
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.output, report_without_scratch_file());
    EXPECT_EQ(diagnostics(result), "zo_selftest: test_file.tmp is not a regular file\n");
    EXPECT_EQ(result.exit_status, 1);
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
    EXPECT_EQ(after.st_size, before.st_size);
  }
}

TEST_F(Report, OnTheNullDeviceTheNullBufferWriteSucceedsSoTheRunFails) {
  if (under_emulator)
    GTEST_SKIP() << "qemu-user fails a write from a null buffer even where the kernel would not read it";
  const RunResult result = run(Output::null_device);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(diagnostics(result),
            "zo_selftest: standard output is the null device, which accepts the write from a null buffer, so "
            "the zo_write group cannot pass there\n");
}

// Where nothing lies at the scratch name and the file cannot be made (in
// /proc, for every user), the line names the working directory, which the
// system's reason is about.
TEST_F(Report, WhereTheScratchFileCannotBeCreatedTheLineNamesTheWorkingDirectory) {
  const RunResult result = run_program(ZO_SELFTEST, "/proc", Output::regular_file);
  EXPECT_EQ(result.output, report_without_scratch_file());
  EXPECT_EQ(diagnostics(result),
            "zo_selftest: cannot create test_file.tmp in the working directory: No such file or directory\n");
  EXPECT_EQ(result.exit_status, 1);
}

// Under the default signal handling a closed pipe and a file size limit end
// the program by their signals, as they end any program; with the signal
// ignored the write fails instead, and the program says why and exits 1.
TEST_F(Report, AClosedPipeOrAFileSizeLimitEndsItByTheirSignals) {
  const RunResult on_a_closed_pipe = run(Output::broken_pipe);
  EXPECT_EQ(on_a_closed_pipe.signal, SIGPIPE);
  EXPECT_EQ(diagnostics(on_a_closed_pipe), "");
  const RunResult past_the_limit =
      run_program(ZO_SELFTEST, scratch.path(), Output::regular_file, Privileges::keep,
                  std::chrono::seconds(60), {}, 500, FileSizeSignal::default_action);
  EXPECT_EQ(past_the_limit.signal, SIGXFSZ);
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
#ifdef ZO_TEST_COVERAGE
  GTEST_SKIP() << "the coverage counters are written at exit through malloc, which this program makes fail";
#endif
  const RunResult result = run_program(ZO_SELFTEST_MALLOC_FAILS, scratch.path(), Output::regular_file);
  EXPECT_EQ(result.output, fixture("strdup_allocation_fails_file.txt"));
  EXPECT_EQ(result.exit_status, 0);
}

// A null copy passes as an allocation failure only when memory really is out:
// a duplicate that can never allocate fails its group.
TEST_F(Report, ADuplicateThatAsksForAWrongSizeIsNoAllocationFailure) {
  const RunResult result = run_program(ZO_SELFTEST_STRDUP_SIZE_WRAPS, scratch.path(), Output::regular_file);
  EXPECT_EQ(result.output, fixture("strdup_size_wraps_file.txt"));
  EXPECT_EQ(result.exit_status, 1);
}

// Whether a program started with its standard output closed finds it
// closed. A library preloaded into every program (LD_PRELOAD: libfaketime,
// for one, opens its shared memory as it starts) may take that descriptor
// before main, and the program's report then goes there.
bool started_programs_keep_a_closed_output() {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  char shell[] = "/bin/sh", option[] = "-c", probe[] = "test ! -e /proc/$$/fd/1";
  char *const arguments[] = {shell, option, probe, nullptr};
  pid_t child = -1;
  int status = 0;
  const bool ran = posix_spawn(&child, shell, &actions, nullptr, arguments, environ) == 0 &&
                   waitpid(child, &status, 0) == child;
  posix_spawn_file_actions_destroy(&actions);
  return !ran || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Where the report cannot be written, the run must not pass, and stderr
// says why in the system's words.
TEST_F(Report, OnAnUnwritableOutputItFinishesAndFails) {
  struct Unwritable {
    Output output;
    const char *reason;
  };
  const bool closed_output_stays_closed = started_programs_keep_a_closed_output();
  for (const Unwritable &u : {Unwritable{Output::closed, "Bad file descriptor"},
                              Unwritable{Output::full_device, "No space left on device"}}) {
    if (u.output == Output::closed && !closed_output_stays_closed)
      continue;
    SCOPED_TRACE(u.reason);
    const RunResult result = run(u.output);
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(diagnostics(result),
              std::string("zo_selftest: the report could not be written: ") + u.reason + "\n");
  }
  if (!closed_output_stays_closed)
    GTEST_SKIP() << "the closed output: a program started here with its standard output closed finds it "
                    "open, taken by a library preloaded into it (LD_PRELOAD="
                 << (getenv("LD_PRELOAD") ? getenv("LD_PRELOAD") : "") << ")";
}

}  // namespace
