#include "internal.h"

extern "C" size_t zo_strlen(const char *s) noexcept {
  if (s == nullptr)
    return 0;
  // Through a volatile pointer every byte is read by a load of its own, in
  // order, so the compiler can neither widen the reads nor read ahead of the
  // terminator. Unrolled, the per-byte branches are not taken and the
  // processor runs two of them a cycle instead of one taken loop branch.
  const volatile char *p = s;
  for (;; p += 32) {
#pragma GCC unroll 32
    for (int k = 0; k < 32; ++k)
      if (p[k] == '\0')
        return static_cast<size_t>(p + k - s);
  }
}

extern "C" __attribute__((alias("zo_strlen"))) size_t zo_strlen_internal(const char *s) noexcept;
