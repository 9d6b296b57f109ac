/*
 * Reads by direct system call, then tells the sanitizers what arrived.
 */
#include "syscall/sanitizer_hooks.h"
#include "syscall/syscall.h"
#include "zo.h"

extern "C" ssize_t zo_read(int fd, void *buf, size_t count) noexcept {
  using namespace zo::detail;
  ssize_t result =
      syscall_result(raw_syscall3(SYS_read, fd, reinterpret_cast<long>(buf), static_cast<long>(count)));
  // End of file, 0, still acquires.
  after_read(fd, buf, result);
  return result;
}
