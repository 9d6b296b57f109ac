// The one place where zo enters the kernel: each architecture's system-call
// instruction, chosen here and nowhere else, and the conversion of a
// negative answer into -1 and errno, shared by all of them. Where the
// kernel reports a failure by a flag and a positive errno (mips, powerpc,
// sparc64), the architecture's layer turns that into the same negative
// answer. The call numbers come from the target's <sys/syscall.h>.
#pragma once

// The C headers, not their C++ forms: the routines are built against the C
// library's headers alone, which on musl are all there is.
#include <errno.h>
#include <sys/syscall.h>
#include <sys/types.h>

#include "architecture.h"
#ifdef ZO_SYSCALL_LAYER
#include ZO_SYSCALL_LAYER
#else
// Configuring for such a target already stops with a clearer message.
// cppcheck-suppress preprocessorErrorDirective
#error "zo has no system-call layer for this architecture"
#endif

namespace zo::detail {

// errno is touched on the failure path only.
inline ssize_t syscall_result(long answer) noexcept {
  if (answer < 0) [[unlikely]] {
    errno = static_cast<int>(-answer);
    return -1;
  }
  return answer;
}

}  // namespace zo::detail
