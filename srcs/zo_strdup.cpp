#include "internal.h"

#include <errno.h>
#include <stdlib.h>

extern "C" char *zo_strdup(const char *s) noexcept {
  if (s == nullptr)
    return nullptr;
  const size_t length = zo_strlen_internal(s);
  const int errno_before = errno;
  auto *copy = static_cast<char *>(malloc(length + 1));
  if (copy == nullptr) {
    // Not every allocator sets errno, and some set something else.
    errno = ENOMEM;
    return nullptr;
  }
  // malloc may set errno on its way to a success (a failed heap extension
  // before a fresh mapping), and a successful call leaves errno alone.
  errno = errno_before;
  // Exactly the measured bytes, then a terminator of our own: a source that
  // grew since it was measured (shared memory, another thread) must not make
  // the copy run past its block.
  const volatile char *from = s;
  for (size_t i = 0; i < length; ++i)
    copy[i] = from[i];
  copy[length] = '\0';
  return copy;
}
