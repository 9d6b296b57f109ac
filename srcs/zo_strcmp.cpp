#include "zo.h"

extern "C" int zo_strcmp(const char *s1, const char *s2) noexcept {
  if (s1 == nullptr || s2 == nullptr)
    return 0;
  size_t i = 0;
  while (s1[i] == s2[i] && s1[i] != '\0')
    ++i;
  // Bytes order as signed values whatever the signedness of plain char.
  const auto a = static_cast<signed char>(s1[i]);
  const auto b = static_cast<signed char>(s2[i]);
  return (a > b) - (a < b);
}
