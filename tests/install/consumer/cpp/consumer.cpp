// Calls every routine of an installed zo from C++; exits 0 when each answers
// as its contract says.
#include <zo.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string_view>

static_assert(noexcept(zo_strlen(nullptr)), "zo's routines are noexcept for C++ callers");

int main() {
  int failures = 0;
  char buf[16];
  char *copy = zo_strdup("patate douce");
  failures += zo_strlen("hello") != 5 || zo_strlen(nullptr) != 0;
  failures += zo_strcpy(buf, "hello") != buf || std::string_view(buf) != "hello";
  failures += zo_strcmp("c", "coucou") != -1 || zo_strcmp("\x7f", "\x80") != 1;
  failures += copy == nullptr || std::string_view(copy) != "patate douce";
  std::free(copy);
  failures += zo_write(1, "from C++: ", 10) != 10;
  errno = 0;
  failures += zo_write(-1, "", 0) != -1 || errno != EBADF;
  std::cout << (failures == 0 ? "ok" : "FAILED") << std::endl;
  return failures == 0 ? 0 : 1;
}
