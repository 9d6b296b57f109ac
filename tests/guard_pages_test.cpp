// Every string routine on strings whose terminator is the last byte before
// an inaccessible page, and zo_strcmp on strings that differ there: one byte
// read or written too far is a fault. Lengths 0 to 256 put the string's
// first byte at every alignment modulo 64.
#include "guarded_memory.h"
#include "signed_byte_model.h"
#include "zo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const size_t longest = 256;

// A string of `length` bytes, none of them zero, with high and low bytes mixed.
std::string sample(size_t length, unsigned salt = 0) {
  std::string text(length, '\0');
  for (size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(1 + (i * 37 + salt) % 255);
  return text;
}

// The string that `bytes` hold: up to their first zero byte.
std::string up_to(const std::string &bytes) {
  return bytes.substr(0, bytes.find('\0'));
}

TEST(AtAGuardPage, ZoStrlenReadsNothingPastTheTerminator) {
  GuardedMemory memory(longest + 1);
  for (size_t length = 0; length <= longest; ++length)
    ASSERT_EQ(zo_strlen(memory.place_at_end(sample(length))), length);
}

TEST(AtAGuardPage, ZoStrcpyStopsAtBothEnds) {
  GuardedMemory source_memory(longest + 1);
  GuardedMemory dest_memory(longest + 1);
  for (size_t length = 0; length <= longest; ++length) {
    const std::string text = sample(length);
    const char *source = source_memory.place_at_end(text);
    char *dest = dest_memory.end() - length - 1;
    std::memset(dest, 0x5A, length + 1);
    ASSERT_EQ(zo_strcpy(dest, source), dest);
    ASSERT_EQ(std::string(dest, length + 1), text + '\0') << length;
  }
}

TEST(AtAGuardPage, ZoStrcmpOnEqualStringsAndPrefixes) {
  GuardedMemory first_memory(longest + 1);
  GuardedMemory second_memory(longest + 1);
  for (size_t length = 0; length <= longest; ++length) {
    const std::string text = sample(length);
    const char *first = first_memory.place_at_end(text);
    ASSERT_EQ(zo_strcmp(first, second_memory.place_at_end(text)), 0) << length;
    for (size_t prefix = 0; prefix < length; ++prefix) {
      const std::string shorter_text = text.substr(0, prefix);
      const char *shorter = second_memory.place_at_end(shorter_text);
      const int expected = signed_byte_compare(text, shorter_text);
      ASSERT_EQ(zo_strcmp(first, shorter), expected) << length << " against its prefix of " << prefix;
      ASSERT_EQ(zo_strcmp(shorter, first), -expected) << length << " against its prefix of " << prefix;
    }
  }
}

TEST(AtAGuardPage, ZoStrcmpFindsADifferenceAtEveryPosition) {
  GuardedMemory first_memory(longest + 1);
  GuardedMemory second_memory(longest + 1);
  for (size_t length = 1; length <= longest; ++length) {
    const std::string text = sample(length);
    const char *first = first_memory.place_at_end(text);
    for (size_t at = 0; at < length; ++at) {
      std::string other = text;
      other[at] = static_cast<char>(static_cast<unsigned char>(text[at]) % 255 + 1);  // never zero
      const int expected = signed_byte_compare(text, other);
      const char *second = second_memory.place_at_end(other);
      ASSERT_EQ(zo_strcmp(first, second), expected) << length << " differing at " << at;
      ASSERT_EQ(zo_strcmp(second, first), -expected) << length << " differing at " << at;
    }
  }
}

// Both strings run, with no terminator, up to the last byte before their
// guard pages, and differ there: zo_strcmp must answer from that byte and
// read no further. So must it where one of the two ends there instead, its
// terminator against the other's byte. The lengths put the strings at every
// alignment.
TEST(AtAGuardPage, ZoStrcmpReadsNothingPastTheFirstDifference) {
  GuardedMemory first_memory(longest + 1);
  GuardedMemory second_memory(longest + 1);
  for (size_t length = 1; length <= longest + 1; ++length) {
    const std::string common = sample(length - 1);
    const std::string last_bytes[][2] = {
        {"\x41", "\x42"},
        {"\x7f", "\x80"},
        {"\xff", "\x01"},
        {std::string(1, '\0'), "\x41"},
        {std::string(1, '\0'), "\xc3"},
    };
    for (const auto &[mine, theirs] : last_bytes) {
      const std::string first_bytes = common + mine;
      const std::string second_bytes = common + theirs;
      const int expected = signed_byte_compare(up_to(first_bytes), up_to(second_bytes));
      const char *first = first_memory.place_bytes_at_end(first_bytes);
      const char *second = second_memory.place_bytes_at_end(second_bytes);
      ASSERT_EQ(zo_strcmp(first, second), expected) << length;
      ASSERT_EQ(zo_strcmp(second, first), -expected) << length;
    }
  }
}

TEST(AtAGuardPage, ZoStrdupCopiesWithoutOverreading) {
  GuardedMemory memory(longest + 1);
  for (size_t length = 0; length <= longest; ++length) {
    const std::string text = sample(length);
    char *copy = zo_strdup(memory.place_at_end(text));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), text);
    std::free(copy);
  }
}

}  // namespace
