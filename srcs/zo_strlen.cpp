#include "zo.h"

extern "C" size_t zo_strlen(const char *s) noexcept {
  if (s == nullptr)
    return 0;
  size_t length = 0;
  while (s[length] != '\0')
    ++length;
  return length;
}
