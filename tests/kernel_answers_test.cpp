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
#include <sys/prctl.h>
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
// callee-saved registers or on the stack, across the wrappers: a wrapper
// that does not give back a callee-saved register, or its stack, shows as a
// changed value. The layers' clobbers, which only matter where the asm is
// inlined, are clobber_test.cpp's.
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

// What the handler and the helper process saw, in memory that both share.
struct Observed {
  std::atomic<int> handled;           // the handler's runs
  std::atomic<int> handled_in_read;   // those that came while `reading` was set
  std::atomic<bool> reading;          // set by the reader around its one read
  std::atomic<int> signalled;         // signals sent, each once the read was seen blocked
  std::atomic<int> seen_blocked;      // times the read was seen blocked in the kernel
  std::atomic<bool> seen_stopped;     // the reader seen stopped, before SIGCONT
  std::atomic<const char *> gave_up;  // what the helper waited for in vain, or null
};
Observed *observed = nullptr;

void count_alarm(int) {
  observed->handled.fetch_add(1);
  if (observed->reading.load())
    observed->handled_in_read.fetch_add(1);
}

// A process that interrupts this one's main thread while, and only while,
// it sits blocked in the one-byte read of `buffer` from `pipe_reader`, then
// writes one byte into the pipe, which ends that read if it is still
// waiting. Before each signal it waits until the thread is asleep in that
// very read: /proc's syscall file names the call and its arguments (on a
// kernel whose architecture has none, m68k, the wait channel names the
// pipe's read). A wait that runs out is recorded and ends the helper's
// work; it never signals anyway. Only async-signal-safe calls after the
// fork, this process having other threads.
class Interrupter {
 public:
  enum class Action { alarm_three_times, alarm_once, stop_and_continue };

  Interrupter(Action action, int pipe_reader, int pipe_writer, const void *buffer) {
    const pid_t process = getpid();
    const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
    const int task = std::snprintf(task_path_, sizeof task_path_, "/proc/%d/task/%d/",
                                   static_cast<int>(process), static_cast<int>(thread));
    if (task < 0 || static_cast<size_t>(task) >= sizeof task_path_)
      throw std::runtime_error("the task's path is too long");
    // The syscall file's line while the thread waits in that read: the
    // number and the first three arguments. Under qemu-user the host's
    // number and qemu's own buffer stand there, so only the descriptor and
    // the count are asked for.
    if (under_emulator)
      std::snprintf(blocked_read_, sizeof blocked_read_, " 0x%x ", static_cast<unsigned>(pipe_reader));
    else
      std::snprintf(blocked_read_, sizeof blocked_read_, "%ld 0x%x 0x%lx 0x1 ", static_cast<long>(SYS_read),
                    static_cast<unsigned>(pipe_reader), reinterpret_cast<unsigned long>(buffer));
    child_ = fork();
    if (child_ < 0)
      throw std::runtime_error("fork failed");
    if (child_ != 0) {
      // Where Yama confines /proc's syscall file to a process's debuggers.
      (void)prctl(PR_SET_PTRACER, child_, 0, 0, 0);
      return;
    }
    interrupt(action, process, thread);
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
  static constexpr int tries = 1000;  // of 5 ms: 5 s
  static void pause_a_little() {
    const timespec five_milliseconds{0, 5'000'000};
    nanosleep(&five_milliseconds, nullptr);
  }
  static bool give_up(const char *what) {
    observed->gave_up.store(what);
    return false;
  }

  bool interrupt(Action action, pid_t process, pid_t thread) const {
    if (action == Action::stop_and_continue) {
      if (!wait_until_blocked_in_read())
        return false;
      kill(process, SIGSTOP);
      if (!wait_until([this] { return in_state('T'); }, "the reader to be stopped"))
        return false;
      observed->seen_stopped.store(true);
      kill(process, SIGCONT);
      return wait_until_blocked_in_read();
    }
    const int times = action == Action::alarm_three_times ? 3 : 1;
    for (int sent = 0; sent < times; ++sent) {
      if (!wait_until_blocked_in_read())
        return false;
      observed->signalled.fetch_add(1);
      syscall(SYS_tgkill, process, thread, SIGALRM);
      if (handlers_run_late) {
        pause_a_little();
        continue;
      }
      if (!wait_until([sent] { return observed->handled.load() > sent; }, "the handler to run"))
        return false;
    }
    return action == Action::alarm_once || wait_until_blocked_in_read();
  }

  // Reads the task's /proc file `name` into `text`: its length, or -1 with
  // errno.
  ssize_t read_task_file(const char *name, char *text, size_t size) const {
    char path[96];
    size_t at = 0;
    for (const char *part : {static_cast<const char *>(task_path_), name})
      for (; *part != '\0' && at + 1 < sizeof path; ++part)
        path[at++] = *part;
    path[at] = '\0';
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
      return -1;
    const ssize_t length = read(fd, text, size - 1);
    const int error = errno;
    close(fd);
    errno = error;
    if (length >= 0)
      text[length] = '\0';
    return length;
  }

  bool in_state(char state) const {
    char text[512];
    if (read_task_file("stat", text, sizeof text) <= 0)
      return false;
    const char *after_name = nullptr;
    for (const char *at = text; *at != '\0'; ++at)
      if (*at == ')')
        after_name = at;
    return after_name != nullptr && after_name[1] == ' ' && after_name[2] == state;
  }

  static bool begins_with(const char *text, const char *prefix) {
    for (; *prefix != '\0'; ++text, ++prefix)
      if (*text != *prefix)
        return false;
    return true;
  }

  // Asleep (state S) in the read: the syscall file shows it, or, where
  // there is no such file, the wait channel is the pipe's read.
  bool blocked_in_read() const {
    if (!in_state('S'))
      return false;
    char text[512];
    if (read_task_file("syscall", text, sizeof text) > 0) {
      if (!under_emulator)
        return begins_with(text, blocked_read_);
      // The number, the descriptor, the buffer, the count.
      const char *field = text;
      while (*field != ' ' && *field != '\0')
        ++field;
      if (text[0] == '-' || text[0] == 'r' || !begins_with(field, blocked_read_))
        return false;
      for (int skipped = 0; skipped < 3 && *field != '\0'; ++field)
        skipped += *field == ' ';
      return begins_with(field, "0x1 ");
    }
    return errno == ENOENT && read_task_file("wchan", text, sizeof text) > 0 &&
           begins_with(text, "pipe_read");
  }

  // Waits, a few seconds at most, until `condition` holds; else records
  // `what` it waited for.
  template <typename Condition>
  static bool wait_until(const Condition &condition, const char *what) {
    for (int tried = 0; tried < tries; ++tried) {
      if (condition())
        return true;
      pause_a_little();
    }
    return give_up(what);
  }

  bool wait_until_blocked_in_read() const {
    if (!wait_until([this] { return blocked_in_read(); }, "the reader to be blocked in its read"))
      return false;
    observed->seen_blocked.fetch_add(1);
    return true;
  }

  char task_path_[64] = {};
  char blocked_read_[64] = {};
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
  Interrupter interrupter(action, pipe.reader, pipe.writer, &answer.byte);
  errno = 0;
  observed->reading.store(true);
  answer.result = read_call(pipe.reader, &answer.byte, 1);
  observed->reading.store(false);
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
    void *shared = mmap(nullptr, sizeof(Observed), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    observed = new (shared) Observed{};
    if (under_emulator) {
      static const bool interrupted = signals_interrupt_blocked_calls();
      observed = new (shared) Observed{};
      if (!interrupted)
        GTEST_SKIP() << "under qemu-user here a signal from another process does not end a blocked read with "
                        "EINTR, with the C library's read as with zo's (qemu-i386)";
    }
  }
  void TearDown() override {
    sigaction(SIGALRM, &previous_, nullptr);
    munmap(observed, sizeof(Observed));
    observed = nullptr;
  }
  void handle_alarm(int flags) {
    struct sigaction action {};
    action.sa_handler = count_alarm;
    action.sa_flags = flags;
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous_), 0);
  }
  // That the helper saw the read blocked `blocked` times and sent each of
  // `signals` to it there, and that the handler ran for each, inside the
  // read.
  static void expect_signals_hit_the_blocked_read(int signals, int blocked) {
    if (const char *gave_up = observed->gave_up.load())
      ADD_FAILURE() << "the helper waited in vain for " << gave_up;
    EXPECT_EQ(observed->seen_blocked.load(), blocked) << "times the read was seen blocked";
    EXPECT_EQ(observed->signalled.load(), signals) << "signals sent to the blocked read";
    if (!handlers_run_late) {
      EXPECT_EQ(observed->handled.load(), signals) << "signals handled";
      EXPECT_EQ(observed->handled_in_read.load(), signals) << "signals handled while the read was under way";
    }
  }

  Pipe pipe;

 private:
  struct sigaction previous_ {};
};

// With SA_RESTART the kernel restarts the read after each handler by itself,
// and the read blocks again; it then returns the byte written after the
// third.
TEST_F(InterruptedCalls, WithSaRestartTheKernelRestartsTheRead) {
  handle_alarm(SA_RESTART);
  const Answer answer = read_while(Interrupter::Action::alarm_three_times, pipe, zo_read);
  EXPECT_EQ(answer.result, 1) << "errno " << answer.error << ": the restarted read failed";
  EXPECT_EQ(answer.byte, 'i');
  expect_signals_hit_the_blocked_read(3, 4);
}

// Without SA_RESTART the read ends with EINTR at the first handler, and zo
// does not retry it: a wrapper that did would return the byte written after.
TEST_F(InterruptedCalls, WithoutSaRestartTheReadEndsWithEintr) {
  handle_alarm(0);
  const Answer answer = read_while(Interrupter::Action::alarm_once, pipe, zo_read);
  EXPECT_EQ(answer.result, -1) << "the interrupted read was retried";
  EXPECT_EQ(answer.error, EINTR);
  expect_signals_hit_the_blocked_read(1, 1);
}

// Stopped and continued with no handler, the read is restarted by the kernel
// (on sparc64 by the path that also rewinds over the instruction before the
// trap) and blocks again, then returns the byte written afterwards, not
// EINTR.
TEST_F(InterruptedCalls, AReadStoppedAndContinuedGoesOn) {
  const Answer answer = read_while(Interrupter::Action::stop_and_continue, pipe, zo_read);
  EXPECT_EQ(answer.result, 1) << "errno " << answer.error << ": the read did not go on after SIGCONT";
  EXPECT_EQ(answer.byte, 'i');
  EXPECT_TRUE(observed->seen_stopped.load()) << "the reader was not seen stopped before SIGCONT";
  expect_signals_hit_the_blocked_read(0, 2);
}

}  // namespace
