#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const uid_t nobody = 65534;

[[noreturn]] void fail(const char *what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int checked(int result, const char *what) {
  if (result < 0)
    fail(what);
  return result;
}

// Every descriptor the helper makes lies above 0, 1 and 2, whichever of
// those the test process started without: in the child, setting up its
// standard input and output must not overwrite one of ours.
int above_standard(int fd, const char *what) {
  checked(fd, what);
  if (fd > 2)
    return fd;
  const int moved = checked(fcntl(fd, F_DUPFD_CLOEXEC, 3), what);
  close(fd);
  return moved;
}

// Appends everything readable on `fd` now; false once the other end is gone.
bool drain(int fd, std::string &into) {
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got > 0) {
      into.append(chunk, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR)
      continue;
    return got < 0 && errno == EAGAIN;
  }
}

struct Waited {
  int status = 0;
  bool timed_out = false;
};

// Reads `reader` (if there is one) until the child has exited and nothing is
// left; kills the child once `deadline` has passed.
Waited collect(int reader, pid_t child, Clock::time_point deadline, std::string &into) {
  if (reader >= 0)
    checked(fcntl(reader, F_SETFL, O_NONBLOCK), "fcntl");
  bool still_open = reader >= 0;
  Waited waited;
  for (;;) {
    if (still_open) {
      pollfd ready{reader, POLLIN, 0};
      poll(&ready, 1, 20);
      still_open = drain(reader, into);
    } else {
      poll(nullptr, 0, 5);
    }
    if (checked(waitpid(child, &waited.status, WNOHANG), "waitpid") == child) {
      if (reader >= 0)
        drain(reader, into);
      return waited;
    }
    if (Clock::now() > deadline && !waited.timed_out) {
      waited.timed_out = true;
      kill(child, SIGKILL);
    }
  }
}

struct Terminal {
  int controller;
  int device;
};

Terminal open_terminal() {
  const int controller = above_standard(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt");
  checked(grantpt(controller), "grantpt");
  checked(unlockpt(controller), "unlockpt");
  const int device = above_standard(open(ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC), "open pty");
  // Raw mode: the bytes arrive as the program wrote them, without "\n" -> "\r\n".
  termios mode{};
  checked(tcgetattr(device, &mode), "tcgetattr");
  cfmakeraw(&mode);
  checked(tcsetattr(device, TCSANOW, &mode), "tcsetattr");
  return {controller, device};
}

// An unnamed file for the child's output: made under an unpredictable name,
// exclusively, and unlinked at once, so nothing is left behind and nothing
// planted in the temporary directory can stand in for it.
int open_capture_file() {
  std::string pattern = (fs::temp_directory_path() / "zo-capture-XXXXXX").string();
  const int fd = above_standard(mkostemp(pattern.data(), O_CLOEXEC), "mkostemp");
  unlink(pattern.c_str());
  return fd;
}

std::string read_all(int fd) {
  std::string bytes;
  char chunk[4096];
  for (off_t at = 0;;) {
    const ssize_t got = pread(fd, chunk, sizeof chunk, at);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      fail("pread");
    if (got == 0)
      return bytes;
    bytes.append(chunk, static_cast<size_t>(got));
    at += got;
  }
}

// What a child that could not start reports through its status pipe.
struct StartFailure {
  char stage[24];
  int error;
};

[[noreturn]] void report_start_failure(int status_pipe, const char *stage) {
  StartFailure failure{};
  std::strncpy(failure.stage, stage, sizeof failure.stage - 1);
  failure.error = errno;
  (void)!write(status_pipe, &failure, sizeof failure);
  _exit(126);
}

// Runs in the forked child, before exec: only async-signal-safe calls.
[[noreturn]] void start_child(char *const *command, char *const *environment, const fs::path &directory,
                              int child_stdout, int child_stderr, Privileges privileges,
                              unsigned long file_size_limit, FileSizeSignal file_size_signal,
                              int status_pipe) {
  // dup2 onto itself would keep close-on-exec, so descriptor 0, if that is
  // what open gave, is cleared of it instead.
  const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (input < 0 || (input == 0 ? fcntl(0, F_SETFD, 0) : dup2(input, 0)) < 0)
    report_start_failure(status_pipe, "standard input");
  if (privileges == Privileges::drop && geteuid() == 0 &&
      (setgroups(0, nullptr) < 0 || setgid(nobody) < 0 || setuid(nobody) < 0))
    report_start_failure(status_pipe, "drop privileges");
  if (chdir(directory.c_str()) < 0)
    report_start_failure(status_pipe, "enter the directory");
  if (child_stdout >= 0 ? dup2(child_stdout, 1) < 0 : close(1) < 0 && errno != EBADF)
    report_start_failure(status_pipe, "standard output");
  if (dup2(child_stderr, 2) < 0)
    report_start_failure(status_pipe, "standard error");
  if (signal(SIGPIPE, SIG_DFL) == SIG_ERR)
    report_start_failure(status_pipe, "reset SIGPIPE");
  if (file_size_limit != 0) {
    const rlimit limit{file_size_limit, file_size_limit};
    const auto action = file_size_signal == FileSizeSignal::ignored ? SIG_IGN : SIG_DFL;
    if (signal(SIGXFSZ, action) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &limit) < 0)
      report_start_failure(status_pipe, "limit the file size");
  }
  execve(command[0], command, environment);
  report_start_failure(status_pipe, "run the program");
}

// The program, after the emulator's words where this process runs under
// one; built before the fork, since the child may only make
// async-signal-safe calls.
std::vector<std::string> command_words(const fs::path &program) {
  std::vector<std::string> words;
#ifdef ZO_TEST_EMULATOR
  std::istringstream emulator(under_emulator ? ZO_TEST_EMULATOR : "");
  for (std::string word; emulator >> word;)
    words.push_back(word);
  // The emulator is found on PATH, as CTest finds it.
  if (!words.empty() && words[0].find('/') == std::string::npos) {
    std::istringstream path(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string directory; std::getline(path, directory, ':');)
      if (access((fs::path(directory) / words[0]).c_str(), X_OK) == 0) {
        words[0] = (fs::path(directory) / words[0]).string();
        break;
      }
  }
#endif
  words.push_back(program.string());
  return words;
}

// This process's environment, with LD_LIBRARY_PATH set to `library_directory`
// if one is given; built before the fork, like the command.
std::vector<std::string> environment_strings(const fs::path &library_directory) {
  std::vector<std::string> strings;
  const std::string library_path = "LD_LIBRARY_PATH=";
  for (char **entry = environ; *entry != nullptr; ++entry)
    if (library_directory.empty() || std::string_view(*entry).substr(0, library_path.size()) != library_path)
      strings.emplace_back(*entry);
  if (!library_directory.empty())
    strings.push_back(library_path + library_directory.string());
  return strings;
}

std::vector<char *> pointers_to(std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (std::string &string : strings)
    pointers.push_back(string.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// A kernel judges the descriptor first and answers EBADF; qemu-user checks
// the buffer first and answers EFAULT. The C library's own call, so that
// neither zo nor a sanitizer's interceptor stands between.
bool system_calls_answered_by_an_emulator() {
  const int saved = errno;
  const bool emulated = syscall(SYS_read, -1, nullptr, 1) == -1 && errno == EFAULT;
  errno = saved;
  return emulated;
}

RunResult run_program(const fs::path &program, const fs::path &directory, Output output,
                      Privileges privileges, std::chrono::seconds timeout, const fs::path &library_directory,
                      unsigned long file_size_limit, FileSizeSignal file_size_signal) {
  int child_stdout = -1;
  int reader = -1;  // the end the output is collected from, for a terminal or a pipe
  switch (output) {
    case Output::terminal: {
      const Terminal terminal = open_terminal();
      reader = terminal.controller;
      child_stdout = terminal.device;
      break;
    }
    case Output::pipe: {
      int ends[2];
      checked(pipe2(ends, O_CLOEXEC), "pipe2");
      reader = above_standard(ends[0], "pipe2");
      child_stdout = above_standard(ends[1], "pipe2");
      break;
    }
    case Output::broken_pipe: {
      int ends[2];
      checked(pipe2(ends, O_CLOEXEC), "pipe2");
      close(ends[0]);
      child_stdout = above_standard(ends[1], "pipe2");
      break;
    }
    case Output::regular_file:
      child_stdout = open_capture_file();
      break;
    case Output::null_device:
      child_stdout = above_standard(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null");
      break;
    case Output::full_device:
      child_stdout = above_standard(open("/dev/full", O_WRONLY | O_CLOEXEC), "/dev/full");
      break;
    case Output::closed:
      break;
  }
  const int child_stderr = open_capture_file();
  int status_ends[2];
  checked(pipe2(status_ends, O_CLOEXEC), "pipe2");
  const int status_reader = above_standard(status_ends[0], "pipe2");
  const int status_writer = above_standard(status_ends[1], "pipe2");

  std::vector<std::string> words = command_words(program);
  const std::vector<char *> command = pointers_to(words);
  std::vector<std::string> variables = environment_strings(library_directory);
  const std::vector<char *> environment = pointers_to(variables);

  const pid_t child = checked(fork(), "fork");
  if (child == 0)
    start_child(command.data(), environment.data(), directory, child_stdout, child_stderr, privileges,
                file_size_limit, file_size_signal, status_writer);
  close(status_writer);

  // A pipe's write end is closed here so that reading it ends at end of
  // file. A terminal's device end stays open until the child is reaped, so
  // that nothing the child wrote is lost when it exits. A capture file's
  // descriptor is read back once the child is done.
  if (child_stdout >= 0 && output != Output::terminal && output != Output::regular_file)
    close(child_stdout);
  RunResult result;
  const Waited waited = collect(reader, child, Clock::now() + timeout, result.output);
  if (reader >= 0)
    close(reader);
  if (output == Output::terminal)
    close(child_stdout);
  if (output == Output::regular_file) {
    result.output = read_all(child_stdout);
    close(child_stdout);
  }

  result.errors = read_all(child_stderr);
  close(child_stderr);
  std::cerr << result.errors;

  StartFailure failure{};
  if (read(status_reader, &failure, sizeof failure) == static_cast<ssize_t>(sizeof failure))
    result.not_started = std::string("cannot ") + failure.stage + ": " + std::strerror(failure.error);
  close(status_reader);
  result.timed_out = waited.timed_out;
  if (WIFEXITED(waited.status))
    result.exit_status = WEXITSTATUS(waited.status);
  if (WIFSIGNALED(waited.status))
    result.signal = WTERMSIG(waited.status);
  return result;
}

bool child_succeeds_within(pid_t child, int seconds) {
  if (child < 0)
    return false;
  int status = 0;
  for (int tick = 0; tick < seconds * 100; ++tick) {
    const pid_t waited = waitpid(child, &status, WNOHANG);
    if (waited == child)
      return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (waited < 0 && errno != EINTR)
      return false;
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return false;
}

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ScratchDirectory::ScratchDirectory() : ScratchDirectory(fs::temp_directory_path()) {}

ScratchDirectory::ScratchDirectory(const fs::path &base) {
  std::string pattern = (base / "zo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    fail("mkdtemp");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  // A test may have taken the write permission away, which stops a user who
  // is not root from removing what the directory holds.
  std::error_code error;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  for (auto entry = fs::recursive_directory_iterator(path_, error); !error && entry != fs::end(entry);
       entry.increment(error))
    if (entry->is_directory(error) && !entry->is_symlink(error))
      fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
  fs::remove_all(path_, error);
  if (error)
    std::fprintf(stderr, "warning: cannot remove %s: %s\n", path_.c_str(), error.message().c_str());
}
