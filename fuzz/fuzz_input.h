// Turns fuzz input into strings that end right before a guard page, so that
// a byte read or written past a terminator faults at once: in the assembly
// too, which no sanitizer instruments. A guard page after a terminator
// catches nothing read past a difference that comes earlier; for that, the
// comparison target also places both strings cut right after their first
// difference (place_bytes).
#pragma once

#include "guarded_memory.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

// The input up to its first zero byte, if it has one.
inline std::string_view up_to_terminator(std::string_view bytes) {
  return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

inline std::string_view as_text(const unsigned char *data, size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}

// One place for a string that ends at a guard page, kept from one input to
// the next and grown when an input needs more room.
class GuardedPlace {
 public:
  // The text and its terminator, the terminator the last byte before the
  // guard page.
  const char *place(std::string_view text) { return memory_for(text.size() + 1).place_at_end(text); }

  // The bytes as they are, with no terminator added, the last of them the
  // last byte before the guard page.
  const char *place_bytes(std::string_view bytes) {
    return memory_for(bytes.size()).place_bytes_at_end(bytes);
  }

  // `size` writable bytes, the last of them right before the guard page.
  char *room(size_t size) { return memory_for(size).end() - size; }

 private:
  GuardedMemory &memory_for(size_t size) {
    if (!memory_ || capacity_ < size) {
      capacity_ = std::max(size, size_t{1} << 16);
      memory_ = std::make_unique<GuardedMemory>(capacity_);
    }
    return *memory_;
  }

  std::unique_ptr<GuardedMemory> memory_;
  size_t capacity_ = 0;
};
