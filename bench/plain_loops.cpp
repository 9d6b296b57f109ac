// Built with -fno-builtin and kept out of line, so that these stay loops and
// are called as zo's routines are.
#include "plain_loops.h"

__attribute__((noinline)) size_t plain_strlen(const char *s) {
  size_t length = 0;
  while (s[length] != '\0')
    ++length;
  return length;
}

__attribute__((noinline)) char *plain_strcpy(char *dest, const char *src) {
  size_t i = 0;
  while ((dest[i] = src[i]) != '\0')
    ++i;
  return dest;
}

__attribute__((noinline)) int plain_strcmp(const char *s1, const char *s2) {
  size_t i = 0;
  while (s1[i] == s2[i] && s1[i] != '\0')
    ++i;
  const auto a = static_cast<signed char>(s1[i]);
  const auto b = static_cast<signed char>(s2[i]);
  return (a > b) - (a < b);
}
