// zo_strdup's allocation, through a malloc that records and can fail.
#include "failing_malloc.h"
#include "zo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(ZoStrdupAllocation, FailureIsNullWithEnomemWhateverMallocLeftInErrno) {
  for (const int left_by_malloc : {0, EINVAL, EAGAIN, ENOMEM}) {
    failing_malloc::fail_next(1, left_by_malloc);
    errno = 0;
    EXPECT_EQ(zo_strdup("patate douce"), nullptr);
    EXPECT_EQ(errno, ENOMEM) << "malloc left " << left_by_malloc;
  }
}

TEST(ZoStrdupAllocation, AsksForExactlyLengthPlusOneBytesOnce) {
  const std::string long_text(5000, 'y');
  for (const std::string &text : {std::string("patate douce"), std::string(), long_text}) {
    failing_malloc::start_recording();
    char *copy = zo_strdup(text.c_str());
    const std::vector<size_t> sizes = failing_malloc::stop_recording();
    EXPECT_EQ(sizes, std::vector<size_t>{text.size() + 1});
    std::free(copy);
  }
}

TEST(ZoStrdupAllocation, NullAllocatesNothing) {
  failing_malloc::start_recording();
  EXPECT_EQ(zo_strdup(nullptr), nullptr);
  EXPECT_TRUE(failing_malloc::stop_recording().empty());
}

}  // namespace
