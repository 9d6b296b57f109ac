#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <stdexcept>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

const uid_t nobody = 65534;

[[noreturn]] void fail(const char *what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int checked(int result, const char *what) {
  if (result < 0)
    fail(what);
  return result;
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

int wait_for(pid_t child) {
  int status = 0;
  checked(waitpid(child, &status, 0), "waitpid");
  return status;
}

// Reads `reader` until the child has exited and nothing is left, or until end
// of file; returns the child's wait status.
int collect(int reader, pid_t child, std::string &into) {
  checked(fcntl(reader, F_SETFL, O_NONBLOCK), "fcntl");
  for (;;) {
    pollfd ready{reader, POLLIN, 0};
    poll(&ready, 1, 20);
    const bool still_open = drain(reader, into);
    int status = 0;
    if (checked(waitpid(child, &status, WNOHANG), "waitpid") == child) {
      drain(reader, into);
      return status;
    }
    if (!still_open)
      return wait_for(child);
  }
}

struct Terminal {
  int controller;
  int device;
};

Terminal open_terminal() {
  const int controller = checked(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt");
  checked(grantpt(controller), "grantpt");
  checked(unlockpt(controller), "unlockpt");
  const int device = checked(open(ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC), "open pty");
  // Raw mode: the bytes arrive as the program wrote them, without "\n" -> "\r\n".
  termios mode{};
  checked(tcgetattr(device, &mode), "tcgetattr");
  cfmakeraw(&mode);
  checked(tcsetattr(device, TCSANOW, &mode), "tcsetattr");
  return {controller, device};
}

int open_output_file(const std::filesystem::path &path, int flags) {
  return checked(open(path.c_str(), flags | O_CLOEXEC, 0600), path.c_str());
}

}  // namespace

RunResult run_program(const std::filesystem::path &program, const std::filesystem::path &directory,
                      Output output, Privileges privileges) {
  const auto captured = directory.parent_path() / (directory.filename().string() + ".stdout");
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
      reader = ends[0];
      child_stdout = ends[1];
      break;
    }
    case Output::regular_file:
      child_stdout = open_output_file(captured, O_WRONLY | O_CREAT | O_TRUNC);
      break;
    case Output::null_device:
      child_stdout = open_output_file("/dev/null", O_WRONLY);
      break;
    case Output::full_device:
      child_stdout = open_output_file("/dev/full", O_WRONLY);
      break;
    case Output::closed:
      break;
  }

  const pid_t child = checked(fork(), "fork");
  if (child == 0) {
    const int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0 || dup2(input, 0) < 0)
      _exit(126);
    if (privileges == Privileges::drop && geteuid() == 0 &&
        (setgroups(0, nullptr) < 0 || setgid(nobody) < 0 || setuid(nobody) < 0))
      _exit(126);
    if (chdir(directory.c_str()) < 0)
      _exit(126);
    if (child_stdout >= 0 ? dup2(child_stdout, 1) < 0 : close(1) < 0 && errno != EBADF)
      _exit(126);
    execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
    _exit(127);
  }

  // A pipe's write end is closed here so that reading it ends at end of
  // file. A terminal's device end stays open until the child is reaped, so
  // that nothing the child wrote is lost when it exits.
  if (child_stdout >= 0 && output != Output::terminal)
    close(child_stdout);
  RunResult result;
  const int status = reader >= 0 ? collect(reader, child, result.output) : wait_for(child);
  if (reader >= 0)
    close(reader);
  if (output == Output::terminal)
    close(child_stdout);
  if (WIFEXITED(status))
    result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  if (output == Output::regular_file) {
    result.output = read_file(captured);
    std::filesystem::remove(captured);
  }
  return result;
}

std::string read_file(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zo-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    fail("mkdtemp");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
