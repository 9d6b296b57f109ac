// The one place where zo enters the kernel: each architecture's system-call
// instruction, chosen here and nowhere else, and the conversion of a
// negative answer into -1 and errno, shared by all of them. Where the
// kernel reports a failure by a flag and a positive errno (mips, powerpc,
// sparc64), the architecture's layer turns that into the same negative
// answer. The call numbers come from the target's <sys/syscall.h>.
//
// What every layer's raw_syscall3 holds to:
// - "memory" is clobbered: the kernel reads or writes the caller's buffer.
// - The registers listed are the ones that the instruction or the kernel's
//   exit path really changes; each layer says which.
// - A call that a signal interrupts may be restarted by the kernel itself
//   (SA_RESTART, or a stop and a continue), by moving the program counter
//   back and entering again. Where the kernel then re-executes or decodes
//   an instruction next to the trap (on sparc64 the one before `ta`, on
//   hppa the delay slot after the branch), that instruction is written
//   inside the asm, so that the compiler cannot schedule anything else
//   there; the layer says what the kernel expects.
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

// errno is touched on the failure path only. A negative answer is an error
// on 32-bit targets too: the kernel caps a read or a write at MAX_RW_COUNT
// (INT_MAX rounded down to a page), so no count it returns reaches the sign
// bit of a 32-bit long.
inline ssize_t syscall_result(long answer) noexcept {
  if (answer < 0) [[unlikely]] {
    errno = static_cast<int>(-answer);
    return -1;
  }
  return answer;
}

}  // namespace zo::detail
