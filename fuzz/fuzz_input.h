// Turns fuzz input into strings that end exactly at the end of their heap
// block, so that AddressSanitizer reports any byte read or written past a
// terminator.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

// The input up to its first zero byte, if it has one.
inline std::string_view up_to_terminator(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

// A block of exactly text.size() + 1 bytes holding the text and its terminator.
inline std::unique_ptr<char[]> exact_string(std::string_view text) {
  auto block = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(block.get(), text.data(), text.size());
  block[text.size()] = '\0';
  return block;
}

inline std::string_view as_text(const unsigned char *data, size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}
