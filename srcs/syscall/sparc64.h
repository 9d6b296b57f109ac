// The 64-bit SPARC system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// ta 0x6d: call number in g1, arguments in o0, o1 and o2, answer in o0. The
// kernel reports a failure by setting the carry bit of the condition codes
// and leaving the positive errno in o0; the branch over the negation turns
// that into the negative answer that syscall_result converts. The kernel
// may read or write the buffer, hence "memory".
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long g1 asm("g1") = number;
  register long o0 asm("o0") = first;
  register long o1 asm("o1") = second;
  register long o2 asm("o2") = third;
  asm volatile(
      "ta 0x6d\n\t"
      "bcc,pt %%xcc, 1f\n\t"
      " nop\n\t"
      "sub %%g0, %0, %0\n"
      "1:"
      : "+r"(o0)
      : "r"(g1), "r"(o1), "r"(o2)
      : "cc", "memory");
  return o0;
}

}  // namespace zo::detail
