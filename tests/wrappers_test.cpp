#include "run_program.h"
#include "zo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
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
  EXPECT_EQ(zo_read(channel.reader, buf, sizeof buf), 11);
  EXPECT_EQ(std::string(buf, 11), "atate douce");
  channel.close_writer();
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

TEST(WrappersAddNothing, AShortReadReturnsWhatWasThere) {
  Channel pipe;
  ASSERT_EQ(write(pipe.writer, "abc", 3), 3);
  char buf[100];
  EXPECT_EQ(zo_read(pipe.reader, buf, sizeof buf), 3);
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

TEST(WrappersAddNothing, AnInterruptedReadIsNotRetried) {
  Channel pipe;
  struct sigaction action {};
  action.sa_handler = on_alarm;  // no SA_RESTART: the kernel answers EINTR
  struct sigaction previous {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);

  // Should the wrapper retry, this byte ends its wait and the test fails
  // instead of hanging. The helper thread never takes the alarm itself.
  sigset_t alarm_only;
  sigemptyset(&alarm_only);
  sigaddset(&alarm_only, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm_only, nullptr);
  std::promise<void> returned;
  std::thread rescue([&pipe, answered = returned.get_future()] {
    if (answered.wait_for(std::chrono::seconds(2)) == std::future_status::timeout)
      (void)!write(pipe.writer, "r", 1);
  });
  pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);

  itimerval timer{};
  timer.it_value.tv_usec = 50'000;
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, nullptr), 0);
  char buf[4];
  errno = 0;
  const ssize_t result = zo_read(pipe.reader, buf, sizeof buf);
  const int error = errno;
  returned.set_value();
  rescue.join();
  sigaction(SIGALRM, &previous, nullptr);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(error, EINTR);
}

TEST(WrappersAddNothing, TheCountReachesTheKernelWhole) {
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
  EXPECT_EQ(zo_read(file.reader, buf.data(), (size_t{1} << 32) + 5), 12);

  // Likewise a write of 2^32 bytes is not a write of none.
  Channel pipe(O_NONBLOCK);
  const std::vector<char> bytes(static_cast<size_t>(fcntl(pipe.writer, F_GETPIPE_SZ)), 'x');
  EXPECT_GT(zo_write(pipe.writer, bytes.data(), size_t{1} << 32), 0);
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
