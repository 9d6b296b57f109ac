// The comparison zo_strcmp must give, written as plainly as possible: bytes
// taken as signed values, an exhausted string reading as its terminator.
#pragma once

#include <cstddef>
#include <string_view>

inline int signed_byte_compare(std::string_view first, std::string_view second) {
  for (size_t i = 0;; ++i) {
    const int a = i < first.size() ? static_cast<signed char>(first[i]) : 0;
    const int b = i < second.size() ? static_cast<signed char>(second[i]) : 0;
    if (a != b)
      return a < b ? -1 : 1;
    if (a == 0)
      return 0;
  }
}
