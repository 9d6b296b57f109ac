// The MIPS system-call instruction, for srcs/syscall/syscall.h, in the o32
// (mipsel) and n64 (mips64el) ABIs, before release 6 of the architecture.
#pragma once

namespace zo::detail {

// syscall: call number in v0 ($2), arguments in a0, a1 and a2 ($4 to $6),
// answer in v0. The kernel reports a failure by setting a3 ($7) and
// leaving the positive errno in v0; that becomes the negative answer that
// syscall_result converts; where a3 is set and v0 is already negative, as
// some kernel paths leave it, v0 is that answer already. The kernel may
// overwrite at ($1), v1 ($3), the temporaries ($8 to $15, $24, $25), hi
// and lo.
//
// To restart an interrupted call, the kernel reloads v0 and a3 from what it
// saved at entry and goes back to `syscall` itself, so nothing rests on the
// instruction before it. (Kernels before 2.6.36 went back one instruction
// further and expected that instruction to load v0; Debian 12's C library
// does not start on kernels older than 3.2.) The number is moved into v0
// inside the asm all the same, as it was for them.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long v0 asm("$2");
  register long a0 asm("$4") = first;
  register long a1 asm("$5") = second;
  register long a2 asm("$6") = third;
  register long a3 asm("$7");
  asm volatile(
      "move $2, %[number]\n\t"
      "syscall"
      : "=&r"(v0), "=r"(a3)
      : [number] "r"(number), "r"(a0), "r"(a1), "r"(a2)
      : "$1", "$3", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", "$24", "$25", "hi", "lo", "memory");
  return a3 != 0 && v0 > 0 ? -v0 : v0;
}

}  // namespace zo::detail
