#include "zo.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string long_string(4000, 'x');

TEST(ZoStrlen, CountsBytesBeforeTheTerminator) {
  struct Case {
    const char *text;
    size_t expected;
  };
  const Case cases[] = {
      {"hello", 5},
      {"", 0},
      {"\x80\xff\x7f", 3},  // high bytes are ordinary bytes
      {"ab\0cd", 2},        // stops at the first terminator
      {long_string.c_str(), 4000},
  };
  for (const Case &c : cases)
    EXPECT_EQ(zo_strlen(c.text), c.expected) << c.text;
}

TEST(ZoStrlen, NullIsZero) {
  EXPECT_EQ(zo_strlen(nullptr), 0U);
}

// Copies `source` into the middle of a buffer full of canary bytes and checks
// that exactly the source and its terminator were written.
void expect_exact_copy(const std::string &source) {
  const size_t margin = 32;
  const unsigned char canary = 0xA5;
  std::vector<unsigned char> region(margin + source.size() + 1 + margin, canary);
  char *dest = reinterpret_cast<char *>(region.data() + margin);

  EXPECT_EQ(zo_strcpy(dest, source.c_str()), dest);

  EXPECT_EQ(std::memcmp(dest, source.c_str(), source.size() + 1), 0);
  for (size_t i = 0; i < margin; ++i) {
    EXPECT_EQ(region[i], canary) << "byte " << i << " before the destination";
    EXPECT_EQ(region[margin + source.size() + 1 + i], canary) << "byte " << i << " after the terminator";
  }
}

TEST(ZoStrcpy, WritesExactlyTheStringAndItsTerminator) {
  for (const std::string &source :
       {std::string(), std::string("hello"), std::string("\x80\xff"), long_string})
    expect_exact_copy(source);
}

TEST(ZoStrcpy, LeavesTheRestOfALongerStringInPlace) {
  char buf[256];
  std::memset(buf, 'a', 255);
  buf[255] = '\0';
  ASSERT_EQ(zo_strcpy(buf, "hello"), buf);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(std::string(buf + 6, 249), std::string(249, 'a'));
  EXPECT_EQ(buf[255], '\0');
}

TEST(ZoStrcpy, NullSourceWritesNothingEvenIntoReadOnlyMemory) {
  const long page = sysconf(_SC_PAGESIZE);
  void *mapping = mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapping, MAP_FAILED);
  // Any write into the page would end the test with SIGSEGV.
  EXPECT_EQ(zo_strcpy(static_cast<char *>(mapping), nullptr), nullptr);
  munmap(mapping, static_cast<size_t>(page));
}

TEST(ZoStrcpy, NullDestinationIsNull) {
  EXPECT_EQ(zo_strcpy(nullptr, "hello"), nullptr);
  EXPECT_EQ(zo_strcpy(nullptr, ""), nullptr);
  EXPECT_EQ(zo_strcpy(nullptr, nullptr), nullptr);
}

TEST(ZoStrcmp, AnswersExactlyMinusOneZeroOrOneOverSignedBytes) {
  struct Case {
    const char *first;
    const char *second;
    int expected;
  };
  const Case cases[] = {
      {"coucou", "coucou", 0}, {"", "", 0},
      {"coucou", "c", 1},  // not 'o' - '\0'
      {"c", "coucou", -1},     {"abc", "abd", -1},
      {"b", "a", 1},           {"\x80", "", -1},  // a high byte orders below the terminator
      {"\xff", "\x41", -1},                       // and below every low byte
      {"\x7f", "\x80", 1},                        // the wrapped difference would say otherwise
      {"\x80", "\xff", -1},    {"\x61\x80", "\x61", -1},
      {"\x01", "", 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(zo_strcmp(c.first, c.second), c.expected) << '"' << c.first << "\" vs \"" << c.second << '"';
    EXPECT_EQ(zo_strcmp(c.second, c.first), -c.expected) << '"' << c.second << "\" vs \"" << c.first << '"';
  }
}

TEST(ZoStrcmp, NullCountsAsEqual) {
  EXPECT_EQ(zo_strcmp(nullptr, "coucou"), 0);
  EXPECT_EQ(zo_strcmp("hello", nullptr), 0);
  EXPECT_EQ(zo_strcmp(nullptr, nullptr), 0);
}

TEST(ZoStrdup, ReturnsANewBlockWithEqualContent) {
  for (const std::string &source : {std::string("patate douce"), std::string(), long_string}) {
    char *copy = zo_strdup(source.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source.c_str());
    EXPECT_EQ(std::string(copy), source);
    EXPECT_GE(malloc_usable_size(copy), source.size() + 1);  // a heap block of its own
    std::free(copy);
  }
}

TEST(ZoStrdup, NullIsNullAndLeavesErrnoAlone) {
  errno = 1234;
  EXPECT_EQ(zo_strdup(nullptr), nullptr);
  EXPECT_EQ(errno, 1234);
}

TEST(ZoStrings, SuccessLeavesErrnoAlone) {
  // zo.h declares zo_strlen and zo_strcmp pure, which lets the compiler
  // assume that errno survives them: called through pointers it cannot see
  // through, they are really called, and errno really read afterwards.
  size_t (*volatile strlen_routine)(const char *) = zo_strlen;
  int (*volatile strcmp_routine)(const char *, const char *) = zo_strcmp;
  errno = 4321;
  char buf[8];
  EXPECT_EQ(strlen_routine("abc"), 3u);
  EXPECT_EQ(errno, 4321);
  EXPECT_EQ(zo_strcpy(buf, "abc"), buf);
  EXPECT_EQ(strcmp_routine("abc", "abd"), -1);
  std::free(zo_strdup("abc"));
  EXPECT_EQ(errno, 4321);
}

}  // namespace
