// The one place where zo enters the kernel: the x86-64 `syscall` instruction
// and the conversion of a negative answer into -1 and errno.
#pragma once

#include <sys/types.h>
#include <cerrno>

namespace zo::detail {

// Call number in rax, arguments in rdi, rsi and rdx; the instruction itself
// overwrites rcx and r11, and the kernel may read or write the buffer.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  long answer;
  asm volatile("syscall"
               : "=a"(answer)
               : "a"(number), "D"(first), "S"(second), "d"(third)
               : "rcx", "r11", "memory");
  return answer;
}

// errno is touched on the failure path only.
inline ssize_t syscall_result(long answer) noexcept {
  if (answer < 0) [[unlikely]] {
    errno = static_cast<int>(-answer);
    return -1;
  }
  return answer;
}

}  // namespace zo::detail
