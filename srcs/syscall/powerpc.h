// The POWER system-call instruction, for srcs/syscall/syscall.h: 32-bit
// (powerpc), 64-bit big-endian (ppc64, ELF v1) and little-endian (ppc64el,
// ELF v2).
#pragma once

namespace zo::detail {

// sc: call number in r0, arguments in r3, r4 and r5, answer in r3. The
// kernel reports a failure by setting the summary-overflow bit of CR0 and
// leaving the positive errno in r3; the branch over the negation turns that
// into the negative answer that syscall_result converts. It may overwrite
// r0 and r4 to r12, cr0, ctr and xer, which the kernel's documented
// system-call ABI leaves volatile.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long r0 asm("r0") = number;
  register long r3 asm("r3") = first;
  register long r4 asm("r4") = second;
  register long r5 asm("r5") = third;
  asm volatile(
      "sc\n\t"
      "bns+ 1f\n\t"
      "neg %1, %1\n"
      "1:"
      : "+r"(r0), "+r"(r3), "+r"(r4), "+r"(r5)
      :
      : "r6", "r7", "r8", "r9", "r10", "r11", "r12", "cr0", "ctr", "xer", "memory");
  return r3;
}

}  // namespace zo::detail
