/*
 * Writes by direct system call between two sanitizer hooks.
 */
#include "syscall/sanitizer_hooks.h"
#include "syscall/syscall.h"
#include "zo.h"

extern "C" ssize_t zo_write(int fd, const void *buf, size_t count) noexcept {
  using namespace zo::detail;
  // Comes first, as a reader may wake mid-call.
  before_write(fd);
  ssize_t result =
      syscall_result(raw_syscall3(SYS_write, fd, reinterpret_cast<long>(buf), static_cast<long>(count)));
  after_write(buf, result);
  return result;
}
