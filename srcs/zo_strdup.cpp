#include "zo.h"

#include <cerrno>
#include <cstdlib>

extern "C" char *zo_strdup(const char *s) noexcept {
  if (s == nullptr)
    return nullptr;
  const size_t size = zo_strlen(s) + 1;
  auto *copy = static_cast<char *>(std::malloc(size));
  if (copy == nullptr) {
    // Not every allocator sets errno, and some set something else.
    errno = ENOMEM;
    return nullptr;
  }
  return zo_strcpy(copy, s);
}
