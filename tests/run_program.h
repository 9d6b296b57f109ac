// Runs a program with its standard output on a chosen kind of file and
// collects what it wrote there, for the report tests.
#pragma once

#include <filesystem>
#include <string>

enum class Output { terminal, regular_file, pipe, null_device, full_device, closed };

struct RunResult {
  std::string output;    // empty for the null device, the full device and a closed descriptor
  int exit_status = -1;  // the exit code, or -1 when the program did not exit normally
  int signal = 0;        // the signal that ended it, if one did
};

enum class Privileges { keep, drop };

// Runs `program` with no arguments in `directory`, standard input on /dev/null.
// Privileges::drop runs it as the unprivileged user "nobody" when the tests
// run as root, so that file permissions apply to it.
RunResult run_program(const std::filesystem::path &program, const std::filesystem::path &directory,
                      Output output, Privileges privileges = Privileges::keep);

std::string read_file(const std::filesystem::path &path);

// A fresh directory for one test, removed with all it holds afterwards.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory &) = delete;
  ScratchDirectory &operator=(const ScratchDirectory &) = delete;
  const std::filesystem::path &path() const { return path_; }

 private:
  std::filesystem::path path_;
};
