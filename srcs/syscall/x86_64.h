// The x86-64 system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// syscall: call number in rax, arguments in rdi, rsi and rdx, answer in rax.
// The instruction itself overwrites rcx (return address) and r11 (flags);
// the kernel's exit restores every other register.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  long answer;
  asm volatile("syscall"
               : "=a"(answer)
               : "a"(number), "D"(first), "S"(second), "d"(third)
               : "rcx", "r11", "memory");
  return answer;
}

}  // namespace zo::detail
