// All six routines from several threads at once. The threads stand in a
// ring, each joined to the next by a pipe: every round, each one makes a
// message with zo_strdup and checks it with zo_strlen, zo_strcmp and
// zo_strcpy, sends the block's address to the next thread with zo_write,
// and takes its predecessor's with zo_read, checks it and frees it. The
// block changes hands through the pipe alone, as data handed over by write
// and read does, so ThreadSanitizer must see that hand-over. Each thread
// also fails a call on purpose and checks that errno is its own.
#include "zo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int thread_count = 4;
constexpr int rounds = 2000;

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(ends), 0); }
  ~Pipe() {
    close(ends[0]);
    close(ends[1]);
  }
  Pipe(const Pipe &) = delete;
  Pipe &operator=(const Pipe &) = delete;
};

void message(char (&text)[64], int sender, int round) {
  std::snprintf(text, sizeof text, "from thread %d, round %d", sender, round);
}

// The first thing that went wrong in one thread, or empty.
std::string run_one_thread(int self, int to_next, int from_previous) {
  const int previous = (self + thread_count - 1) % thread_count;
  const int own_errno = 1000 + self;
  for (int round = 0; round < rounds; ++round) {
    errno = own_errno;
    char text[64];
    message(text, self, round);
    char *copy = zo_strdup(text);
    if (copy == nullptr || zo_strcmp(copy, text) != 0 || zo_strlen(copy) != std::strlen(text))
      return "zo_strdup, zo_strcmp or zo_strlen wrong on " + std::string(text);
    char again[64];
    if (zo_strcpy(again, copy) != again || std::strcmp(again, text) != 0)
      return "zo_strcpy wrong on " + std::string(text);
    if (zo_write(to_next, &copy, sizeof copy) != static_cast<ssize_t>(sizeof copy))
      return "zo_write did not send the block";

    char *received = nullptr;
    if (zo_read(from_previous, &received, sizeof received) != static_cast<ssize_t>(sizeof received))
      return "zo_read did not take the block";
    message(text, previous, round);
    if (zo_strcmp(received, text) != 0 || zo_strlen(received) != std::strlen(text))
      return "received [" + std::string(received) + "], expected [" + text + "]";
    std::free(received);
    if (errno != own_errno)
      return "errno changed by successful calls to " + std::to_string(errno);

    char byte;
    if (zo_read(-1, &byte, 1) != -1 || errno != EBADF)
      return "zo_read(-1) did not fail with this thread's EBADF";
  }
  return {};
}

TEST(TheRoutinesFromManyThreads, AnswerRightAndKeepEachThreadsErrno) {
  std::vector<Pipe> pipes(thread_count);
  std::vector<std::string> failures(thread_count);
  std::vector<std::thread> threads;
  for (int self = 0; self < thread_count; ++self) {
    const int previous = (self + thread_count - 1) % thread_count;
    threads.emplace_back([&, self, previous] {
      failures[self] = run_one_thread(self, pipes[self].ends[1], pipes[previous].ends[0]);
      if (!failures[self].empty()) {
        // The ring stops here: the others are released by the closed pipe.
        close(pipes[self].ends[1]);
        pipes[self].ends[1] = -1;
      }
    });
  }
  for (auto &thread : threads)
    thread.join();
  for (int self = 0; self < thread_count; ++self)
    EXPECT_EQ(failures[self], "") << "thread " << self;
}

}  // namespace
