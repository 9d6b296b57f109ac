// A planted fault for the report tests: a duplicate that answers null for
// the empty string, without an allocation failure.
#include "zo.h"

#include <cstdlib>
#include <cstring>

extern "C" char *zo_strdup(const char *s) noexcept {
  if (s == nullptr || *s == '\0')
    return nullptr;
  const size_t size = std::strlen(s) + 1;
  auto *copy = static_cast<char *>(std::malloc(size));
  return copy == nullptr ? nullptr : static_cast<char *>(std::memcpy(copy, s, size));
}
