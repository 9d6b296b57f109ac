// Every GoogleTest test has a deadline of its own, well inside CTest's
// timeout: a test blocked on a pipe, a socket or a terminal by a faulty
// wrapper ends as a failure that names it within seconds, instead of
// stalling the suite until CTest gives up.
//
// The deadline is counted in relative sleeps, never read from a clock: under
// a shifted clock (libfaketime), an absolute deadline computed from the
// process's idea of the time may lie months away for the kernel.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#ifndef ZO_TEST_DEADLINE_SECONDS
#define ZO_TEST_DEADLINE_SECONDS 10
#endif

namespace {

// What the watching thread reads. It is made in static storage and never
// destroyed: the thread runs until the process ends, after GoogleTest has
// deleted its listeners and after the statics' destructors have run.
struct Watched {
  std::mutex name_mutex;
  std::string name;
  std::atomic<unsigned> started{0};
  std::atomic<bool> running{false};
};
alignas(Watched) unsigned char watched_storage[sizeof(Watched)];
Watched *const watched_state = ::new (watched_storage) Watched;

constexpr long tick_milliseconds = 100;
constexpr long ticks_allowed = ZO_TEST_DEADLINE_SECONDS * 1000 / tick_milliseconds;

[[noreturn]] void watch(Watched &watched) {
  unsigned watched_test = 0;
  long ticks = 0;
  for (;;) {
    const timespec tick{0, tick_milliseconds * 1'000'000};
    nanosleep(&tick, nullptr);
    const unsigned now_running = watched.started;
    if (!watched.running || now_running != watched_test) {
      watched_test = now_running;
      ticks = 0;
      continue;
    }
    if (++ticks >= ticks_allowed) {
      // Written whole by one call, then the process ends: the test's own
      // threads may be the ones blocked.
      const std::lock_guard<std::mutex> lock(watched.name_mutex);
      const std::string message =
          "\nFAIL: " + watched.name + " was still running after " + std::to_string(ZO_TEST_DEADLINE_SECONDS) +
          " seconds: a call blocked on a pipe, a socket or a terminal, or a loop that never ends\n";
      (void)!write(STDERR_FILENO, message.data(), message.size());
      _exit(1);
    }
  }
}

#ifndef ZO_SKIP_REASONS_DIR
#define ZO_SKIP_REASONS_DIR ""
#endif

// A skipped test's reason, into the file that CTest's summary reads the
// reasons from: GoogleTest's own words reach no further than the test's
// output, which CTest does not show for a skipped test.
void tell_why_skipped(const ::testing::TestInfo &test) {
  const std::string directory = ZO_SKIP_REASONS_DIR;
  if (directory.empty())
    return;
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  std::string reason;
  for (int part = 0; part < test.result()->total_part_count(); ++part)
    if (test.result()->GetTestPartResult(part).skipped())
      reason += test.result()->GetTestPartResult(part).message();
  std::string file_name = name;
  for (char &c : file_name)
    if (c == '/')
      c = '_';
  if (FILE *file = std::fopen((directory + "/" + file_name).c_str(), "w")) {
    std::fprintf(file, "%s: %s\n", name.c_str(), reason.c_str());
    std::fclose(file);
  }
}

class TestDeadline : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo &test) override {
    {
      const std::lock_guard<std::mutex> lock(watched_.name_mutex);
      watched_.name = std::string(test.test_suite_name()) + "." + test.name();
    }
    ++watched_.started;
    watched_.running = true;
    if (!watching_) {
      watching_ = true;
      std::thread([&watched = watched_] { watch(watched); }).detach();
    }
  }
  void OnTestEnd(const ::testing::TestInfo &test) override {
    watched_.running = false;
    if (test.result()->Skipped())
      tell_why_skipped(test);
  }

 private:
  Watched &watched_ = *watched_state;
  bool watching_ = false;
};

// Registered before main: every test program links this file in.
// GoogleTest owns the listener and deletes it at exit.
[[maybe_unused]] const bool registered = [] {
  auto *deadline = new (std::nothrow) TestDeadline;
  if (deadline != nullptr)
    ::testing::UnitTest::GetInstance()->listeners().Append(deadline);
  return deadline != nullptr;
}();

}  // namespace
