// The RISC-V system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// ecall: call number in a7, arguments in a0, a1 and a2, answer in a0, which
// the answer overwrites. The kernel's exit restores the other integer and
// floating-point registers; it may discard the vector registers' state,
// where the compiler keeps nothing across an asm statement in zo's routines
// (their only values live across it are scalars).
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long a7 asm("a7") = number;
  register long a0 asm("a0") = first;
  register long a1 asm("a1") = second;
  register long a2 asm("a2") = third;
  asm volatile("ecall" : "+r"(a0) : "r"(a7), "r"(a1), "r"(a2) : "memory");
  return a0;
}

}  // namespace zo::detail
