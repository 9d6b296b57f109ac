#include "zo.h"

extern "C" int zo_strcmp(const char *s1, const char *s2) noexcept {
  if (s1 == nullptr || s2 == nullptr)
    return 0;
  // Bytes order as signed values whatever the signedness of plain char. The
  // reads are volatile and unrolled for the reasons given in zo_strlen.
  const volatile signed char *first = reinterpret_cast<const volatile signed char *>(s1);
  const volatile signed char *second = reinterpret_cast<const volatile signed char *>(s2);
  for (;; first += 16, second += 16) {
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
      const signed char a = first[k];
      const signed char b = second[k];
      if (a != b || a == '\0')
        return (a > b) - (a < b);
    }
  }
}
