// The 64-bit SPARC system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// ta 0x6d: call number in g1, arguments in o0, o1 and o2, answer in o0. The
// kernel reports a failure by setting the carry bit of the condition codes
// and leaving the positive errno in o0; the annulled branch negates o0 in
// its delay slot only when carry is set, which gives the negative answer
// that syscall_result converts.
//
// A call that a signal interrupts is restarted in one of two ways. With a
// handler (SA_RESTART), the kernel moves the program counter back once, to
// `ta`, and the call runs again with g1 as the signal frame gave it back.
// With no handler (a stop and a continue), it sets g1 to restart_syscall
// and moves back twice, to the instruction before `ta`, which must load the
// real number into g1 again. So the number is moved into g1 inside the asm,
// right before `ta`, and g1 is clobbered rather than an input the compiler
// would load earlier.
//
// Where a signal is taken on the way out of a call that failed (a restart
// among them), the kernel also writes the call's first argument into g6;
// gcc reserves g6 for the system and never allocates it, so there is
// nothing to declare.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long o0 asm("o0") = first;
  register long o1 asm("o1") = second;
  register long o2 asm("o2") = third;
  asm volatile(
      "mov %[number], %%g1\n\t"
      "ta 0x6d\n\t"
      "bcs,a,pn %%xcc, 1f\n\t"
      " sub %%g0, %0, %0\n"
      "1:"
      : "+r"(o0)
      : [number] "r"(number), "r"(o1), "r"(o2)
      : "g1", "cc", "memory");
  return o0;
}

}  // namespace zo::detail
