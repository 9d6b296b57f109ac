// Which of zo's system-call layers the compiler builds for, from what it
// predefines: ZO_ARCHITECTURE names it as abi/ and srcs/ do (the GNU name of
// the processor, as Debian's DEB_HOST_GNU_CPU gives it), ZO_SYSCALL_LAYER is
// its header beside this one. Neither is defined for a target that zo has no
// layer for; ZO_UNSUPPORTED_BECAUSE may then say why, where the processor's
// name alone would suggest otherwise. syscall.h includes the layer;
// configure reads the name, the list of names and the reason from here.
#pragma once

#if defined(__x86_64__) && !defined(__ILP32__)
#define ZO_ARCHITECTURE "x86_64"
#define ZO_SYSCALL_LAYER "x86_64.h"
#elif defined(__i386__)
#define ZO_ARCHITECTURE "i686"
#define ZO_SYSCALL_LAYER "i686.h"
#elif defined(__aarch64__) && !defined(__ILP32__)
#define ZO_ARCHITECTURE "aarch64"
#define ZO_SYSCALL_LAYER "aarch64.h"
#elif defined(__arm__) && defined(__ARM_EABI__) && defined(__ARMEL__)
#define ZO_ARCHITECTURE "arm"
#define ZO_SYSCALL_LAYER "arm.h"
#elif defined(__riscv) && __riscv_xlen == 64
#define ZO_ARCHITECTURE "riscv64"
#define ZO_SYSCALL_LAYER "riscv64.h"
#elif defined(__mips__) && defined(__mips_isa_rev) && __mips_isa_rev >= 6
#define ZO_UNSUPPORTED_BECAUSE \
  "MIPS release 6, whose instruction set has no hi and lo registers, is not mips64el or mipsel"
#elif defined(__mips__) && _MIPS_SIM == _ABI64 && defined(__MIPSEL__)
#define ZO_ARCHITECTURE "mips64el"
#define ZO_SYSCALL_LAYER "mips.h"
#elif defined(__mips__) && _MIPS_SIM == _ABIO32 && defined(__MIPSEL__)
#define ZO_ARCHITECTURE "mipsel"
#define ZO_SYSCALL_LAYER "mips.h"
#elif defined(__powerpc64__) && defined(__LITTLE_ENDIAN__)
#define ZO_ARCHITECTURE "powerpc64le"
#define ZO_SYSCALL_LAYER "powerpc.h"
#elif defined(__powerpc64__) && defined(__BIG_ENDIAN__)
#define ZO_ARCHITECTURE "powerpc64"
#define ZO_SYSCALL_LAYER "powerpc.h"
#elif defined(__powerpc__) && defined(__BIG_ENDIAN__)
#define ZO_ARCHITECTURE "powerpc"
#define ZO_SYSCALL_LAYER "powerpc.h"
#elif defined(__s390x__)
#define ZO_ARCHITECTURE "s390x"
#define ZO_SYSCALL_LAYER "s390x.h"
#elif defined(__sparc__) && defined(__arch64__)
#define ZO_ARCHITECTURE "sparc64"
#define ZO_SYSCALL_LAYER "sparc64.h"
#elif defined(__hppa__) && !defined(__LP64__)
#define ZO_ARCHITECTURE "hppa"
#define ZO_SYSCALL_LAYER "hppa.h"
#elif defined(__m68k__)
#define ZO_ARCHITECTURE "m68k"
#define ZO_SYSCALL_LAYER "m68k.h"
#endif
