// Runs a program with its standard output on a chosen kind of file and
// collects what it wrote there, for the report tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>

// Whether qemu-user, not a kernel, answers this process's system calls.
// qemu checks a buffer's whole range before it hands a read or a write to
// the kernel, which the kernel itself does only for the bytes it moves:
// there a null or oversized buffer fails with EFAULT even on a bad
// descriptor, on the null device, or past what a file holds. That is also
// how it is told at run time: a cross build's programs run under qemu-user
// from CTest, and on the target's own kernel when booted there.
bool system_calls_answered_by_an_emulator();
#ifdef ZO_TEST_EMULATOR
inline const bool under_emulator = system_calls_answered_by_an_emulator();
#else
inline constexpr bool under_emulator = false;
#endif

// broken_pipe: a pipe whose reading end is closed before the program starts.
enum class Output { terminal, regular_file, pipe, broken_pipe, null_device, full_device, closed };

// What the program's writes past a file size limit meet: SIGXFSZ ignored, so
// that they fail with EFBIG, or the signal's default action, which ends it.
enum class FileSizeSignal { ignored, default_action };

struct RunResult {
  std::string output;    // empty for the null device, the full device and a closed descriptor
  std::string errors;    // what it wrote on its standard error, also passed on to this process's
  int exit_status = -1;  // the exit code, or -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if one did
  bool timed_out = false;
  // Why the program could not be started as asked (privileges that cannot
  // be dropped, a directory or a program the user cannot reach, a mount
  // that forbids running programs); empty when it ran.
  std::string not_started;
};

enum class Privileges { keep, drop };

// Runs `program` with no arguments in `directory`, standard input on /dev/null.
// Privileges::drop runs it as the unprivileged user "nobody" when the tests
// run as root, so that file permissions apply to it. A program still running
// after `timeout` is killed. A `library_directory` is where the dynamic
// loader looks first for the libraries the program needs (LD_LIBRARY_PATH).
// A non-zero `file_size_limit` is the largest file, in bytes, that the
// program may write (RLIMIT_FSIZE), with SIGXFSZ as `file_size_signal` says.
// SIGPIPE has its default action whatever this process does with it.
RunResult run_program(const std::filesystem::path &program, const std::filesystem::path &directory,
                      Output output, Privileges privileges = Privileges::keep,
                      std::chrono::seconds timeout = std::chrono::seconds(60),
                      const std::filesystem::path &library_directory = {}, unsigned long file_size_limit = 0,
                      FileSizeSignal file_size_signal = FileSizeSignal::ignored);

std::string read_file(const std::filesystem::path &path);

// Whether `child`, forked by the caller, exits with status 0 within
// `seconds`; one still running then is killed, and fails. The wait is
// counted in relative sleeps, so that a shifted clock leaves it alone, and a
// child that hangs cannot keep the test's output open after the test.
bool child_succeeds_within(pid_t child, int seconds);

// A fresh directory for one test under `base` (the temporary directory by
// default), removed with all it holds afterwards, even where the test took
// away its write permission.
class ScratchDirectory {
 public:
  ScratchDirectory();
  explicit ScratchDirectory(const std::filesystem::path &base);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory &) = delete;
  ScratchDirectory &operator=(const ScratchDirectory &) = delete;
  const std::filesystem::path &path() const { return path_; }

 private:
  std::filesystem::path path_;
};
