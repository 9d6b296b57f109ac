// The m68k system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// trap #0: call number in d0, arguments in d1, d2 and d3, answer in d0,
// which the answer overwrites; the kernel's exit restores every other
// register.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long d0 asm("d0") = number;
  register long d1 asm("d1") = first;
  register long d2 asm("d2") = second;
  register long d3 asm("d3") = third;
  asm volatile("trap #0" : "+r"(d0) : "r"(d1), "r"(d2), "r"(d3) : "memory");
  return d0;
}

}  // namespace zo::detail
