#include "run_program.h"
#include "zo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

namespace {

// A pair of descriptors: bytes written to `writer` are read back from `reader`.
struct Channel {
  int writer = -1;
  int reader = -1;
  void close_writer() {
    if (writer >= 0)
      close(writer);
    writer = -1;
  }
  ~Channel() {
    close_writer();
    if (reader >= 0)
      close(reader);
  }
};

enum class Kind { pipe, regular_file };

void PrintTo(Kind kind, std::ostream *out) {
  *out << (kind == Kind::pipe ? "pipe" : "regular file");
}

class Wrappers : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    if (GetParam() == Kind::pipe) {
      int ends[2];
      ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      channel.reader = ends[0];
      channel.writer = ends[1];
    } else {
      const auto path = scratch.path() / "channel";
      channel.writer = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
      channel.reader = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(channel.writer, 0);
      ASSERT_GE(channel.reader, 0);
    }
  }
  ScratchDirectory scratch;
  Channel channel;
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

}  // namespace
