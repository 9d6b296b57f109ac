#include "zo.h"

extern "C" char *zo_strcpy(char *dest, const char *src) noexcept {
  if (dest == nullptr || src == nullptr)
    return nullptr;
  // One load and one store for each byte, in order, stopping right after the
  // terminator; unrolled as in zo_strlen.
  volatile char *to = dest;
  const volatile char *from = src;
  for (;; to += 16, from += 16) {
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
      const char byte = from[k];
      to[k] = byte;
      if (byte == '\0')
        return dest;
    }
  }
}
