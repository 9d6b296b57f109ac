// A planted fault for the report tests: the byte difference instead of -1/1.
#include "zo.h"

extern "C" int zo_strcmp(const char *s1, const char *s2) noexcept {
  if (s1 == nullptr || s2 == nullptr)
    return 0;
  size_t i = 0;
  while (s1[i] == s2[i] && s1[i] != '\0')
    ++i;
  return static_cast<unsigned char>(s1[i]) - static_cast<unsigned char>(s2[i]);
}
