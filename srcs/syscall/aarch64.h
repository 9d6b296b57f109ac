// The AArch64 system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// svc #0: call number in x8, arguments in x0, x1 and x2, answer in x0,
// which the answer overwrites. The kernel's exit restores the other general
// and floating-point registers; it may discard SVE state beyond the low 128
// bits of each vector register, where the compiler keeps nothing across an
// asm statement in zo's routines (their only values live across it are
// scalars).
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long x8 asm("x8") = number;
  register long x0 asm("x0") = first;
  register long x1 asm("x1") = second;
  register long x2 asm("x2") = third;
  asm volatile("svc #0" : "+r"(x0) : "r"(x8), "r"(x1), "r"(x2) : "memory");
  return x0;
}

}  // namespace zo::detail
