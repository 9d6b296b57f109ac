// What the kernel itself answers the wrappers, and how it interrupts and
// restarts them: the cases where an emulator's imitation of Linux may
// differ from Linux. Here they run against whatever answers the calls; on
// each architecture's real kernel they run as the guest's own programs
// (scripts/test-on-linux.sh). No test here starts a thread: a helper
// process signals this one, so they run under qemu-user too, but where
// qemu's own signals are known not to work (qemu-i386).
#include "run_program.h"
#include "zo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace {

struct Pipe {
  int reader = -1;
  int writer = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe2 failed");
    reader = ends[0];
    writer = ends[1];
  }
  ~Pipe() {
    close(reader);
    close(writer);
  }
  Pipe(const Pipe &) = delete;
  Pipe &operator=(const Pipe &) = delete;
};

TEST(TheKernelJudges, TheDescriptorBeforeTheBuffer) {
  if (under_emulator)
    GTEST_SKIP() << "qemu-user checks the buffer before the descriptor, which the kernel does not";
  errno = 0;
  EXPECT_EQ(zo_write(-1, nullptr, 1), -1);
  EXPECT_EQ(errno, EBADF) << "zo_write(-1, NULL, 1)";
  errno = 0;
  EXPECT_EQ(zo_read(-1, nullptr, 1), -1);
  EXPECT_EQ(errno, EBADF) << "zo_read(-1, NULL, 1)";
}

TEST(TheKernelJudges, AnUnmappedPageIsEfault) {
  const long page_size = sysconf(_SC_PAGESIZE);
  void *page = mmap(nullptr, static_cast<size_t>(page_size), PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  ASSERT_EQ(munmap(page, static_cast<size_t>(page_size)), 0);
  Pipe pipe;
  errno = 0;
  EXPECT_EQ(zo_write(pipe.writer, page, 1), -1);
  EXPECT_EQ(errno, EFAULT) << "a write from an unmapped page";
  ASSERT_EQ(write(pipe.writer, "k", 1), 1);
  errno = 0;
  EXPECT_EQ(zo_read(pipe.reader, page, 1), -1);
  EXPECT_EQ(errno, EFAULT) << "a read into an unmapped page";
}

// Values that the compiler cannot recompute, so that it must keep them, in
// callee-saved registers or on the stack, across the wrappers: a register
// that the kernel changes and a layer does not declare shows as a changed
// value.
template <typename T>
T opaque(T value) {
  asm volatile("" : "+r"(value));
  return value;
}

TEST(TheKernelJudges, ValuesLiveAcrossCallsSurviveThem) {
  Pipe pipe;
  int mismatches = 0;
  for (uintptr_t round = 0; round < 2000; ++round) {
    const uintptr_t a = opaque(round * 3 + 1), b = opaque(round ^ 0x5a5a), c = opaque(round + 77),
                    d = opaque(~round), e = opaque(round * 7), f = opaque(round << 3),
                    g = opaque(round | 0x100), h = opaque(round * 11 + 5), i = opaque(round ^ 0x3c3c),
                    j = opaque(round + 1001), k = opaque(round * 13), l = opaque(round << 5);
    char byte = static_cast<char>(round);
    const ssize_t written = zo_write(pipe.writer, &byte, 1);
    const ssize_t refused = zo_read(-1, &byte, 1);
    const ssize_t read_back = zo_read(pipe.reader, &byte, 1);
    if (written != 1 || refused != -1 || read_back != 1 || byte != static_cast<char>(round))
      ++mismatches;
    if (opaque(a) != round * 3 + 1 || opaque(b) != (round ^ 0x5a5a) || opaque(c) != round + 77 ||
        opaque(d) != ~round || opaque(e) != round * 7 || opaque(f) != round << 3 ||
        opaque(g) != (round | 0x100) || opaque(h) != round * 11 + 5 || opaque(i) != (round ^ 0x3c3c) ||
        opaque(j) != round + 1001 || opaque(k) != round * 13 || opaque(l) != round << 5)
      ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);
}

// ThreadSanitizer runs a signal's handler later, at the thread's next call
// into a function it intercepts, and a system call made by zo is none: the
// kernel still interrupts and restarts the call, but the handler has not
// counted the signal when the helper looks.
#if defined(__SANITIZE_THREAD__)
constexpr bool handlers_run_late = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool handlers_run_late = true;
#else
constexpr bool handlers_run_late = false;
#endif
#else
constexpr bool handlers_run_late = false;
#endif

// Counted by the handler, read by the helper process: shared memory.
std::atomic<int> *handled = nullptr;

void count_alarm(int) {
  handled->fetch_add(1);
}

// A process that interrupts this one's main thread while it sits blocked in
// a read, then writes one byte into the pipe, which ends that read if it is
// still waiting. Only async-signal-safe calls after the fork.
class Interrupter {
 public:
  enum class Action { alarm_three_times, alarm_once, stop_and_continue };

  Interrupter(Action action, int pipe_writer) {
    const pid_t process = getpid();
    const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
    std::snprintf(stat_path_, sizeof stat_path_, "/proc/%d/task/%d/stat", static_cast<int>(process),
                  static_cast<int>(thread));
    child_ = fork();
    if (child_ < 0)
      throw std::runtime_error("fork failed");
    if (child_ != 0)
      return;
    if (action == Action::stop_and_continue) {
      wait_for_state('S');
      kill(process, SIGSTOP);
      wait_for_state('T');
      kill(process, SIGCONT);
    } else {
      const int times = action == Action::alarm_three_times ? 3 : 1;
      for (int sent = 0; sent < times; ++sent) {
        wait_for_state('S');
        syscall(SYS_tgkill, process, thread, SIGALRM);
        for (int tries = 0; tries < 400 && handled->load() <= sent; ++tries)
          pause_a_little();
      }
    }
    wait_for_state('S');
    (void)!write(pipe_writer, "i", 1);
    _exit(0);
  }
  ~Interrupter() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  Interrupter(const Interrupter &) = delete;
  Interrupter &operator=(const Interrupter &) = delete;

 private:
  static void pause_a_little() {
    const timespec five_milliseconds{0, 5'000'000};
    nanosleep(&five_milliseconds, nullptr);
  }
  // Waits, two seconds at most, until the thread's state in /proc is
  // `state`: S, asleep in the read; T, stopped.
  void wait_for_state(char state) const {
    for (int tries = 0; tries < 400; ++tries) {
      const int fd = open(stat_path_, O_RDONLY | O_CLOEXEC);
      char text[512];
      const ssize_t length = fd < 0 ? -1 : read(fd, text, sizeof text - 1);
      if (fd >= 0)
        close(fd);
      if (length > 0) {
        text[length] = '\0';
        const char *after_name = nullptr;
        for (const char *at = text; *at != '\0'; ++at)
          if (*at == ')')
            after_name = at;
        if (after_name != nullptr && after_name[1] == ' ' && after_name[2] == state)
          return;
      }
      pause_a_little();
    }
  }

  char stat_path_[64] = {};
  pid_t child_ = -1;
};

// What a one-byte read from `pipe` by `read_call` answered, while a helper
// process did `action` to this thread: the result, the errno it left and
// the byte.
struct Answer {
  ssize_t result;
  int error;
  char byte;
};

Answer read_while(Interrupter::Action action, const Pipe &pipe, ssize_t (*read_call)(int, void *, size_t)) {
  Answer answer{};
  Interrupter interrupter(action, pipe.writer);
  errno = 0;
  answer.result = read_call(pipe.reader, &answer.byte, 1);
  answer.error = errno;
  return answer;
}

// Whether a signal from another process ends a blocked read of the C
// library's own with EINTR here, asked in a child under emulation only: it
// does on every kernel, and not under qemu-i386, where the interrupted read
// returns -1 with errno unset.
bool signals_interrupt_blocked_calls() {
  const pid_t child = fork();
  if (child == 0) {
    struct sigaction action {};
    action.sa_handler = count_alarm;
    if (sigaction(SIGALRM, &action, nullptr) != 0)
      _exit(2);
    const Pipe pipe;
    const Answer answer = read_while(Interrupter::Action::alarm_once, pipe, read);
    _exit(answer.result == -1 && answer.error == EINTR ? 0 : 1);
  }
  return child_succeeds_within(child, 10);
}

class InterruptedCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    void *shared =
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    handled = new (shared) std::atomic<int>(0);
    if (under_emulator) {
      static const bool interrupted = signals_interrupt_blocked_calls();
      handled->store(0);
      if (!interrupted)
        GTEST_SKIP() << "under qemu-user here a signal from another process does not end a blocked read with "
                        "EINTR, with the C library's read as with zo's (qemu-i386)";
    }
  }
  void TearDown() override {
    sigaction(SIGALRM, &previous_, nullptr);
    munmap(handled, sizeof(std::atomic<int>));
    handled = nullptr;
  }
  void handle_alarm(int flags) {
    struct sigaction action {};
    action.sa_handler = count_alarm;
    action.sa_flags = flags;
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous_), 0);
  }

  Pipe pipe;

 private:
  struct sigaction previous_ {};
};

// With SA_RESTART the kernel restarts the read after each handler by itself;
// the read then returns the byte written after the third.
TEST_F(InterruptedCalls, WithSaRestartTheKernelRestartsTheRead) {
  handle_alarm(SA_RESTART);
  const Answer answer = read_while(Interrupter::Action::alarm_three_times, pipe, zo_read);
  EXPECT_EQ(answer.result, 1) << "errno " << answer.error << ": the restarted read failed";
  EXPECT_EQ(answer.byte, 'i');
  if (!handlers_run_late) {
    EXPECT_EQ(handled->load(), 3);
  }
}

// Without SA_RESTART the read ends with EINTR at the first handler, and zo
// does not retry it: a wrapper that did would return the byte written after.
TEST_F(InterruptedCalls, WithoutSaRestartTheReadEndsWithEintr) {
  handle_alarm(0);
  const Answer answer = read_while(Interrupter::Action::alarm_once, pipe, zo_read);
  EXPECT_EQ(answer.result, -1) << "the interrupted read was retried";
  EXPECT_EQ(answer.error, EINTR);
  EXPECT_EQ(handled->load(), 1);
}

// Stopped and continued with no handler, the read is restarted by the kernel
// and returns the byte written afterwards, not EINTR.
TEST_F(InterruptedCalls, AReadStoppedAndContinuedGoesOn) {
  const Answer answer = read_while(Interrupter::Action::stop_and_continue, pipe, zo_read);
  EXPECT_EQ(answer.result, 1) << "errno " << answer.error << ": the read did not go on after SIGCONT";
  EXPECT_EQ(answer.byte, 'i');
}

}  // namespace
