// A planted fault for the report tests: a size computation that wraps
// around, so that every duplicate asks malloc for SIZE_MAX bytes and fails
// with ENOMEM although memory is plentiful.
#include "zo.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" char *zo_strdup(const char *s) noexcept {
  if (s == nullptr)
    return nullptr;
  // Read at run time, so that the compiler does not see the size coming.
  static volatile std::size_t one = 1;
  auto *copy = static_cast<char *>(std::malloc(zo_strlen(s) - zo_strlen(s) - one));
  if (copy == nullptr)
    errno = ENOMEM;
  return copy;
}

// AddressSanitizer and ThreadSanitizer stop a run at an impossible size by
// default; this fault is about the answer a real allocator gives, a null
// pointer.
extern "C" const char *__asan_default_options() {
  return "allocator_may_return_null=1";
}
extern "C" const char *__tsan_default_options() {
  return "allocator_may_return_null=1";
}
