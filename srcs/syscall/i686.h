// The i386 system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// int $0x80: call number in eax, arguments in ebx, ecx and edx, answer in
// eax; the kernel's exit restores every other register. gcc and clang give
// ebx up around the call in position-independent code too.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  long answer;
  asm volatile("int $0x80" : "=a"(answer) : "a"(number), "b"(first), "c"(second), "d"(third) : "memory");
  return answer;
}

}  // namespace zo::detail
