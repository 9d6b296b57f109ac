// Every string routine on strings whose terminator is the last byte before
// an inaccessible page: one byte read or written too far is a fault. Lengths
// 0 to 256 put the string's first byte at every alignment modulo 64.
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
