#include "zo.h"

extern "C" int zo_strcmp(const char *s1, const char *s2) noexcept {
  if (s1 == nullptr || s2 == nullptr)
    return 0;
  // The bytes are read as the char objects they are and then taken as signed
  // values, whatever the signedness of plain char. The reads are volatile and
  // unrolled for the reasons given in zo_strlen.
  const volatile char *first = s1;
  const volatile char *second = s2;
  for (;; first += 16, second += 16) {
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
      const auto a = static_cast<signed char>(first[k]);
      const auto b = static_cast<signed char>(second[k]);
      if (a != b || a == '\0')
        return (a > b) - (a < b);
    }
  }
}
