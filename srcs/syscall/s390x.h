// The s390x system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// svc 0: call number in r1, arguments in r2, r3 and r4, answer in r2,
// which the answer overwrites; the kernel's exit restores every other
// register.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long r1 asm("r1") = number;
  register long r2 asm("r2") = first;
  register long r3 asm("r3") = second;
  register long r4 asm("r4") = third;
  asm volatile("svc 0" : "+r"(r2) : "r"(r1), "r"(r3), "r"(r4) : "memory");
  return r2;
}

}  // namespace zo::detail
