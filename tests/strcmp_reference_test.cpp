// zo_strcmp against a plain signed-byte model, over every pair of one-byte
// strings and over random strings rich in bytes from 0x80 to 0xFF.
#include "signed_byte_model.h"
#include "zo.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

TEST(ZoStrcmpAgainstSignedBytes, EveryPairOfOneByteStrings) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char first[2] = {static_cast<char>(a), '\0'};
      const char second[2] = {static_cast<char>(b), '\0'};
      const int expected = signed_byte_compare(first, second);
      ASSERT_EQ(zo_strcmp(first, second), expected) << std::hex << a << " against " << b;
    }
  }
}

TEST(ZoStrcmpAgainstSignedBytes, RandomStringsOfHighBytes) {
  std::mt19937 generator(20261222);
  // Three bytes in four from 0x80 to 0xFF; a short alphabet so that the
  // strings often share long prefixes.
  std::uniform_int_distribution<int> high(0x80, 0x83), low(0x01, 0x7F), pick(0, 3), length(0, 40);
  const auto random_string = [&] {
    std::string text(static_cast<size_t>(length(generator)), '\0');
    for (char &byte : text)
      byte = static_cast<char>(pick(generator) == 0 ? low(generator) : high(generator));
    return text;
  };
  for (int round = 0; round < 100000; ++round) {
    const std::string first = random_string();
    const std::string second = round % 4 == 0 ? first.substr(0, first.size() / 2) : random_string();
    ASSERT_EQ(zo_strcmp(first.c_str(), second.c_str()), signed_byte_compare(first, second))
        << testing::PrintToString(first) << " against " << testing::PrintToString(second);
  }
}

}  // namespace
