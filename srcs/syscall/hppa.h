// The PA-RISC system-call instruction, for srcs/syscall/syscall.h.
#pragma once

namespace zo::detail {

// ble 0x100(%sr2, %r0), the gateway page, with the call number put in r20
// by the branch's delay slot; arguments in r26, r25 and r24, answer in r28.
//
// To restart an interrupted call, the kernel moves the return pointer back
// so that the branch and its delay slot run again, and first decodes the
// slot. It knows three forms: `ldi imm, %r20` and `nop`, which it leaves
// alone, and `copy rX, %r20`, for which it writes the call number into rX,
// so that the slot copies it back into r20. Any other instruction is run
// again as it is, from what the call left: `ldo 0(rX), %r20` with rX the
// answer register r28, as gcc often chooses it, gives r20 the -ERESTARTSYS
// answer, and the restarted call fails with ENOSYS. So the slot is written
// here as `copy`, and rX ends the call holding the number it began with,
// or the answer where it is r28.
//
// Across the call, the branch writes its return address into r31 and the
// kernel changes r1 and r28; its exit reloads r2 and r19 to r29 from what
// it saved. r2 and r29 are clobbered all the same, at the cost of a spill at
// most, so that nothing rests on that exit path.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long r26 asm("r26") = first;
  register long r25 asm("r25") = second;
  register long r24 asm("r24") = third;
  register long r28 asm("r28");
  asm volatile(
      "ble 0x100(%%sr2, %%r0)\n\t"
      "copy %[number], %%r20"
      : "=r"(r28)
      : [number] "r"(number), "r"(r26), "r"(r25), "r"(r24)
      : "r1", "r2", "r20", "r29", "r31", "memory");
  return r28;
}

}  // namespace zo::detail
