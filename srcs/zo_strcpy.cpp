#include "zo.h"

extern "C" char *zo_strcpy(char *dest, const char *src) noexcept {
  if (dest == nullptr || src == nullptr)
    return nullptr;
  size_t i = 0;
  while ((dest[i] = src[i]) != '\0')
    ++i;
  return dest;
}
