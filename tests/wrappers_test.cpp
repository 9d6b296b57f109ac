#include "run_program.h"
#include "zo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A pair of descriptors, closed with the test: bytes written to `writer`
// are read back from `reader`, through a pipe or through a regular file.
struct Channel {
  int writer = -1;
  int reader = -1;

  explicit Channel(int pipe_flags = 0) {
    int ends[2];
    if (pipe2(ends, pipe_flags | O_CLOEXEC) != 0)
      throw std::runtime_error("pipe2 failed");
    reader = ends[0];
    writer = ends[1];
  }
  explicit Channel(const std::filesystem::path &file)
      : writer(open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)),
        reader(open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (writer < 0 || reader < 0)
      throw std::runtime_error("cannot open " + file.string());
  }
  Channel(const Channel &) = delete;
  Channel &operator=(const Channel &) = delete;
  ~Channel() {
    close_writer();
    close_reader();
  }

  void close_writer() { close_end(writer); }
  void close_reader() { close_end(reader); }

 private:
  static void close_end(int &end) {
    if (end >= 0)
      close(end);
    end = -1;
  }
};

enum class Kind { pipe, regular_file };

void PrintTo(Kind kind, std::ostream *out) {
  *out << (kind == Kind::pipe ? "pipe" : "regular file");
}

Channel make_channel(Kind kind, const std::filesystem::path &file) {
  if (kind == Kind::pipe)
    return Channel();
  return Channel(file);
}

class Wrappers : public ::testing::TestWithParam<Kind> {
 protected:
  ScratchDirectory scratch;
  Channel channel = make_channel(GetParam(), scratch.path() / "channel");
};

const int untouched = 7777;  // an errno value no call here can produce

TEST_P(Wrappers, MoveBytesAndLeaveErrnoAlone) {
  errno = untouched;
  EXPECT_EQ(zo_write(channel.writer, "patate douce", 12), 12);
  EXPECT_EQ(zo_write(channel.writer, "", 0), 0);
  char buf[32] = {};
  EXPECT_EQ(zo_read(channel.reader, buf, 1), 1);
  EXPECT_EQ(buf[0], 'p');
  EXPECT_EQ(zo_read(channel.reader, buf, 0), 0);
  // Closed first, so that a wrapper that read on for the whole buffer would
  // meet the end rather than wait on the pipe.
  channel.close_writer();
  EXPECT_EQ(zo_read(channel.reader, buf, sizeof buf), 11);
  EXPECT_EQ(std::string(buf, 11), "atate douce");
  EXPECT_EQ(zo_read(channel.reader, buf, sizeof buf), 0) << "end of file";
  EXPECT_EQ(errno, untouched);
}

TEST_P(Wrappers, NullBufferWithBytesToMoveIsEfault) {
  errno = 0;
  EXPECT_EQ(zo_write(channel.writer, nullptr, 1), -1);
  EXPECT_EQ(errno, EFAULT);

  ASSERT_EQ(zo_write(channel.writer, "patate", 6), 6);
  errno = 0;
  EXPECT_EQ(zo_read(channel.reader, nullptr, 4), -1);
  EXPECT_EQ(errno, EFAULT);
}

INSTANTIATE_TEST_SUITE_P(OnAPipeAndARegularFile, Wrappers, ::testing::Values(Kind::pipe, Kind::regular_file),
                         [](const auto &info) { return info.param == Kind::pipe ? "pipe" : "regular_file"; });

TEST(WrappersOnABadDescriptor, FailWithEbadfWhateverTheCount) {
  char buf[32];
  const std::pair<const char *, std::function<ssize_t()>> calls[] = {
      {"zo_write(-1, \"\", 0)", [] { return zo_write(-1, "", 0); }},
      {"zo_write(-1, \"hello\", 5)", [] { return zo_write(-1, "hello", 5); }},
      {"zo_read(-1, buf, 0)", [&] { return zo_read(-1, buf, 0); }},
      {"zo_read(-1, buf, 20)", [&] { return zo_read(-1, buf, 20); }},
  };
  for (const auto &[name, call] : calls) {
    errno = 0;
    EXPECT_EQ(call(), -1) << name;
    EXPECT_EQ(errno, EBADF) << name;
  }
}

TEST(WrappersAddNothing, APartialWriteReturnsWhatTheKernelTook) {
  Channel pipe(O_NONBLOCK);
  const int capacity = fcntl(pipe.writer, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  const std::vector<char> bytes(static_cast<size_t>(capacity) * 2, 'x');
  EXPECT_EQ(zo_write(pipe.writer, bytes.data(), bytes.size()), capacity);
  errno = 0;
  EXPECT_EQ(zo_write(pipe.writer, bytes.data(), 1), -1) << "the pipe is full";
  EXPECT_EQ(errno, EAGAIN);
}

TEST(WrappersAddNothing, KernelErrorsPassThroughUnchanged) {
  char buf[16];
  const int directory = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  errno = 0;
  EXPECT_EQ(zo_read(directory, buf, sizeof buf), -1);
  EXPECT_EQ(errno, EISDIR);
  close(directory);

  Channel pipe;
  pipe.close_reader();
  const auto previous = signal(SIGPIPE, SIG_IGN);
  errno = 0;
  EXPECT_EQ(zo_write(pipe.writer, "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  signal(SIGPIPE, previous);

  errno = 0;
  EXPECT_EQ(zo_read(pipe.writer, buf, 1), -1) << "reading a write end";
  EXPECT_EQ(errno, EBADF);
}

void on_alarm(int) {}

// A SIGALRM handler installed without SA_RESTART, so that the kernel answers
// a blocked call that a signal interrupts with EINTR, or with what it had
// moved by then, rather than restarting it.
class AlarmHandler {
 public:
  AlarmHandler() {
    struct sigaction action {};
    action.sa_handler = on_alarm;
    if (sigaction(SIGALRM, &action, &previous_) != 0)
      throw std::runtime_error("sigaction failed");
  }
  ~AlarmHandler() { sigaction(SIGALRM, &previous_, nullptr); }
  AlarmHandler(const AlarmHandler &) = delete;
  AlarmHandler &operator=(const AlarmHandler &) = delete;

 private:
  struct sigaction previous_ {};
};

// SIGALRM every 50 ms through that handler: a call entered after the first
// alarm is interrupted all the same, and a wrapper that retries is
// interrupted again at every try.
class RepeatedAlarm {
 public:
  RepeatedAlarm() {
    itimerval timer{};
    timer.it_value.tv_usec = 50'000;
    timer.it_interval.tv_usec = 50'000;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~RepeatedAlarm() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
  }
  RepeatedAlarm(const RepeatedAlarm &) = delete;
  RepeatedAlarm &operator=(const RepeatedAlarm &) = delete;

 private:
  AlarmHandler handler_;
};

// Why the tests that interrupt a wrapper on one thread while another
// rescues it cannot run here, or nothing where they can. Each question is
// asked in a child, so that a wrong answer cannot harm this process, and
// under emulation only: a kernel gets both right, and ThreadSanitizer
// forbids a thread in a child forked from threads.
// - Under qemu 7.2 for aarch64, armhf and s390x, a child forked from this
//   process dies of qemu's own assertion (qemu_plugin_vcpu_init_hook) as
//   soon as it starts a thread, and under qemu-i386 its thread does not get
//   going, so the second question cannot be asked.
// - Under qemu-i386, a thread cannot be joined once a signal has been
//   handled (EDEADLK), whatever made the call that the signal interrupted,
//   the C library's own included.
std::string why_threads_cannot_be_interrupted() {
  if (!under_emulator)
    return {};
  const pid_t starter = fork();
  if (starter == 0) {
    std::thread([] {}).join();
    _exit(0);
  }
  if (!child_succeeds_within(starter, 10))
    return "under qemu-user here a forked child cannot start a thread (qemu 7.2 dies of its own assertion or "
           "never gets going), so whether threads survive a signal cannot be asked; the thread-free "
           "interrupted-call tests run instead where signals work";
  const pid_t child = fork();
  if (child == 0) {
    AlarmHandler handler;
    std::thread sleeper([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    raise(SIGALRM);
    try {
      sleeper.join();
    } catch (...) {
      _exit(1);
    }
    _exit(0);
  }
  if (!child_succeeds_within(child, 10))
    return "under qemu-user here a thread cannot be joined once a signal has been handled, with the C "
           "library's "
           "calls as with zo's; the thread-free interrupted-call tests run instead";
  return {};
}

// What a wrapper that loops or retries would wait for forever: should the
// call under test not have returned within two seconds, `unblock` runs on a
// thread of its own and gives that call what it waits for, so that such a
// wrapper comes back at once with a wrong answer and the test fails there,
// instead of hanging until a timeout. `unblock` gets a future that becomes
// ready once the call has returned. The thread never takes SIGALRM itself.
class Rescue {
 public:
  explicit Rescue(std::function<void(const std::shared_future<void> &)> unblock)
      : returned_future_(returned_.get_future().share()) {
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
    thread_ = std::thread([unblock = std::move(unblock), returned = returned_future_] {
      if (returned.wait_for(std::chrono::seconds(2)) == std::future_status::timeout)
        unblock(returned);
    });
    pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
  }
  ~Rescue() {
    call_returned();
    thread_.join();
  }
  Rescue(const Rescue &) = delete;
  Rescue &operator=(const Rescue &) = delete;

  void call_returned() {
    if (!answered_) {
      answered_ = true;
      returned_.set_value();
    }
  }

 private:
  std::promise<void> returned_;
  std::shared_future<void> returned_future_;
  bool answered_ = false;
  std::thread thread_;
};

// Reads the pipe empty, again and again, until the call has returned.
auto drain(int reader) {
  return [reader](const std::shared_future<void> &returned) {
    std::vector<char> sink(1 << 16);
    do {
      pollfd ready{reader, POLLIN, 0};
      if (poll(&ready, 1, 10) > 0)
        (void)!read(reader, sink.data(), sink.size());
    } while (returned.wait_for(std::chrono::seconds(0)) == std::future_status::timeout);
  };
}

struct Answer {
  ssize_t result;
  int error;
};

// Calls `call` with errno cleared, under the rescue; the answer and the
// errno it left.
Answer rescued(Rescue &rescue, const std::function<ssize_t()> &call) {
  errno = 0;
  const ssize_t result = call();
  const int error = errno;
  rescue.call_returned();
  return {result, error};
}

int pipe_capacity(const Channel &pipe) {
  const int capacity = fcntl(pipe.writer, F_GETPIPE_SZ);
  if (capacity <= 0)
    throw std::runtime_error("F_GETPIPE_SZ failed");
  return capacity;
}

// Fills a blocking pipe to its capacity, without blocking.
void fill(const Channel &pipe) {
  const std::vector<char> bytes(static_cast<size_t>(pipe_capacity(pipe)), 'f');
  const int flags = fcntl(pipe.writer, F_GETFL);
  fcntl(pipe.writer, F_SETFL, flags | O_NONBLOCK);
  if (write(pipe.writer, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot fill the pipe");
  fcntl(pipe.writer, F_SETFL, flags);
}

int bytes_queued(int reader) {
  int queued = 0;
  return ioctl(reader, FIONREAD, &queued) == 0 ? queued : -1;
}

// The kernel takes a pipe's capacity and blocks for the rest; one signal,
// sent once the pipe is full, makes it answer with what it took, and that
// one call is the answer. A wrapper that wrote on for the rest would block
// again, with no second signal, until the rescue drained the pipe.
TEST(WrappersAddNothing, AWriteReturnsWhatTheKernelTookInOneCall) {
  if (const std::string why = why_threads_cannot_be_interrupted(); !why.empty())
    GTEST_SKIP() << why;
  Channel pipe;
  const int capacity = pipe_capacity(pipe);
  const std::vector<char> bytes(static_cast<size_t>(capacity) * 2, 'x');
  AlarmHandler handler;
  Rescue rescue(drain(pipe.reader));
  std::thread interrupter([&pipe, capacity, caller = pthread_self()] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (bytes_queued(pipe.reader) < capacity && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pthread_kill(caller, SIGALRM);
  });
  const Answer answer = rescued(rescue, [&] { return zo_write(pipe.writer, bytes.data(), bytes.size()); });
  interrupter.join();
  EXPECT_GT(answer.result, 0);
  EXPECT_LE(answer.result, capacity) << "the wrapper wrote on past its one call";
}

TEST(WrappersAddNothing, AnInterruptedWriteIsNotRetried) {
  if (const std::string why = why_threads_cannot_be_interrupted(); !why.empty())
    GTEST_SKIP() << why;
  Channel pipe;
  fill(pipe);
  RepeatedAlarm alarm;
  Rescue rescue(drain(pipe.reader));
  const Answer answer = rescued(rescue, [&] { return zo_write(pipe.writer, "x", 1); });
  EXPECT_EQ(answer.result, -1) << "the wrapper retried the interrupted write";
  EXPECT_EQ(answer.error, EINTR);
}

// A read returns what the pipe held, rather than waiting to fill the buffer;
// a wrapper that read on would get the rest of its count from the rescue.
TEST(WrappersAddNothing, AShortReadReturnsWhatWasThere) {
  Channel pipe;
  ASSERT_EQ(write(pipe.writer, "abc", 3), 3);
  char buf[100];
  Rescue rescue([&pipe](const std::shared_future<void> &) {
    const std::string rest(sizeof buf - 3, 'r');
    (void)!write(pipe.writer, rest.data(), rest.size());
  });
  const Answer answer = rescued(rescue, [&] { return zo_read(pipe.reader, buf, sizeof buf); });
  EXPECT_EQ(answer.result, 3) << "the wrapper read on past its one call";
}

TEST(WrappersAddNothing, AnInterruptedReadIsNotRetried) {
  if (const std::string why = why_threads_cannot_be_interrupted(); !why.empty())
    GTEST_SKIP() << why;
  Channel pipe;
  RepeatedAlarm alarm;
  Rescue rescue([&pipe](const std::shared_future<void> &) { (void)!write(pipe.writer, "r", 1); });
  char buf[4];
  const Answer answer = rescued(rescue, [&] { return zo_read(pipe.reader, buf, sizeof buf); });
  EXPECT_EQ(answer.result, -1) << "the wrapper retried the interrupted read";
  EXPECT_EQ(answer.error, EINTR);
}

// 2^32, where a count can be that large.
constexpr bool counts_above_32_bits = std::numeric_limits<size_t>::digits > 32;
constexpr size_t two_to_the_32 = counts_above_32_bits ? static_cast<size_t>(uint64_t{1} << 32) : 0;

TEST(WrappersAddNothing, TheCountReachesTheKernelWhole) {
  if (!counts_above_32_bits)
    GTEST_SKIP() << "size_t has 32 bits here: no count can be cut to them";
  if (under_emulator)
    GTEST_SKIP() << "qemu-user checks the whole 4 GiB range before the call, which the kernel does not";
  // A count cut to its low 32 bits would be 5; whole, the read takes all
  // twelve bytes of the file.
  ScratchDirectory scratch;
  Channel file(scratch.path() / "twelve");
  ASSERT_EQ(write(file.writer, "patate douce", 12), 12);
  // On the heap, low in the address space: the kernel refuses a range that
  // would run past the top of user memory, as one from the stack might.
  std::vector<char> buf(64);
  EXPECT_EQ(zo_read(file.reader, buf.data(), two_to_the_32 + 5), 12);

  // Likewise a write of 2^32 bytes is not a write of none. The buffer
  // really holds them, reserved and never touched, for a sanitizer build
  // checks the whole range before the call.
  Channel pipe(O_NONBLOCK);
  const size_t count = two_to_the_32;
  void *bytes = mmap(nullptr, count, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(bytes, MAP_FAILED);
  EXPECT_GT(zo_write(pipe.writer, bytes, count), 0);
  munmap(bytes, count);
}

// The C library's read, called through a pointer that the compiler cannot
// see through: fortified headers (_FORTIFY_SOURCE) would otherwise check the
// count against the buffer and refuse, at compile time, the count that the
// test passes on purpose.
ssize_t (*volatile const library_read)(int, void *, size_t) = read;

// The largest count, on either size of size_t, gets what the C library's own
// read gets from the kernel (or from qemu-user, which answers for it under
// emulation): zo passes it on as it is, neither cut nor refused.
TEST(WrappersAddNothing, TheLargestCountGetsTheKernelsOwnAnswer) {
  ScratchDirectory scratch;
  Channel file(scratch.path() / "twelve");
  ASSERT_EQ(write(file.writer, "patate douce", 12), 12);
  std::vector<char> buf(64);
  const auto answer = [&](ssize_t (*call)(int, void *, size_t)) {
    lseek(file.reader, 0, SEEK_SET);
    errno = 0;
    const ssize_t result = call(file.reader, buf.data(), SIZE_MAX);
    return std::pair(result, result < 0 ? errno : 0);
  };
  EXPECT_EQ(answer(zo_read), answer(library_read));
}

TEST(WrappersAcrossThreads, EachThreadSeesItsOwnErrno) {
  Channel pipe(O_NONBLOCK);
  const int rounds = 5000;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      char buf[8];
      for (int round = 0; round < rounds; ++round) {
        // Threads interleave the two errors, so a shared errno would mix them.
        const bool bad_descriptor = (round + t) % 2 == 0;
        const ssize_t result =
            bad_descriptor ? zo_read(-1, buf, sizeof buf) : zo_write(pipe.writer, nullptr, 1);
        if (result != -1 || errno != (bad_descriptor ? EBADF : EFAULT))
          ++mismatches;
      }
    });
  }
  for (std::thread &thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
