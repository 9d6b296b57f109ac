// zo_strdup's allocation, through a malloc that records and can fail.
#include "failing_malloc.h"
#include "guarded_memory.h"
#include "zo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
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

namespace grows_during_allocation {

// The source is measured at "abcdef"; the allocator then overwrites its
// terminator, as another thread or process sharing the memory might, and
// hands out a block that ends right before an inaccessible page. A copy that
// went on to the new terminator would fault.
char source[] = "abcdef\0ghijkl";
std::unique_ptr<GuardedMemory> block;

void *grow_source_then_allocate(size_t size) {
  source[6] = 'X';
  block = std::make_unique<GuardedMemory>(size);
  return block->end() - size;
}

}  // namespace grows_during_allocation

TEST(ZoStrdupAllocation, ASourceThatGrowsAfterItWasMeasuredIsCopiedAsMeasured) {
  using namespace grows_during_allocation;
  failing_malloc::serve_next_with(grow_source_then_allocate);
  const char *copy = zo_strdup(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy, block->end() - 7);
  EXPECT_EQ(std::memcmp(copy, "abcdef", 7), 0);
  block.reset();  // the copy lives in the guarded block, not in malloc's heap
}

void *set_enomem_then_allocate(size_t size) {
  errno = ENOMEM;
  return failing_malloc::real_malloc(size);
}

TEST(ZoStrdupAllocation, ASuccessLeavesErrnoAloneEvenWhenMallocChangedIt) {
  const int untouched = 7777;
  errno = untouched;
  failing_malloc::serve_next_with(set_enomem_then_allocate);
  char *copy = zo_strdup("patate douce");
  EXPECT_EQ(errno, untouched);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "patate douce");
  std::free(copy);
}

}  // namespace
