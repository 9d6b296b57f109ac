// The 32-bit Arm (EABI) system-call instruction, for srcs/syscall/syscall.h,
// in Arm and in Thumb-2 code alike.
#pragma once

namespace zo::detail {

// svc #0: call number in r7, arguments in r0, r1 and r2, answer in r0, which
// the answer overwrites; the kernel's exit restores every other register.
// r7 is Thumb's frame pointer, which the compiler may not give to an operand
// at -O0 or with frame pointers, so the number goes in through another
// register and r7 is kept in ip (r12, free for scratch between calls)
// around the call. In Thumb-1 code (-mthumb -march=armv5te) a move between
// low registers assembles as `adds`, which sets the flags: "cc" is
// clobbered, which changes no object of Arm or Thumb-2 code.
inline long raw_syscall3(long number, long first, long second, long third) noexcept {
  register long r0 asm("r0") = first;
  register long r1 asm("r1") = second;
  register long r2 asm("r2") = third;
  asm volatile(
      "mov ip, r7\n\t"
      "mov r7, %[number]\n\t"
      "svc #0\n\t"
      "mov r7, ip"
      : "+r"(r0)
      : [number] "r"(number), "r"(r1), "r"(r2)
      : "ip", "cc", "memory");
  return r0;
}

}  // namespace zo::detail
