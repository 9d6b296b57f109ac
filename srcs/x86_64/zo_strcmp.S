/* zo_strcmp for x86-64: -1, 0 or 1 as s1 orders below, equal to or above s2,
   bytes compared as signed values; 0 when either pointer is null.

   Each byte is read by a one-byte load of its own, in order, and nothing is
   read past the first difference or the first terminator. Both strings are
   walked with one index: rdi points into s1 and rsi holds s2 - s1.

   The core runs two branches a cycle, so the cost of a position is mostly
   its branches. Two kinds of position alternate:

   - A, two branches: load a = s1[k], compare it with s2[k] straight from
     memory (jne: they differ), then test a (je: both are terminators).

   - B, one branch: load a zero-extended, ecx = a - 0x101 (lea), subtract
     s2[k] from the low byte only (cl), and compare ecx with -1. The low
     byte is 0xff exactly when the bytes are equal, and the upper 24 bits
     are all ones exactly when a is not zero, so ecx == -1 means "equal and
     not the end": one branch decides both.

   A position of kind B takes about four operations against three for kind
   A, and the core issues about six a cycle: B alone is bound by the issue
   width and A alone by the branches. Alternating them 1:1 costs 1.5
   branches a byte, the best balance measured. 128 positions are unrolled;
   the pointer step sits before the last position's compare, whose branch
   is the one back to the top, so the loop adds no branch of its own.

   The answer is formed from registers, never by reading a byte again: at a
   kind-A difference the flags of the byte compare a - s2[k] are still
   live, and at a kind-B stop s2[k] is recovered as a - 1 - cl, then
   compared with a as a byte. setg and setl read the signed result.

   The routine calls nothing and never moves rsp, so its unwind rule is the
   one a call sets up, the return address at 0(%rsp), for every
   instruction: .cfi_startproc alone says so to unwinders and debuggers. */

#if defined(__CET__)
#include <cet.h>
#else
#define _CET_ENDBR
#endif

        .text
        .globl  zo_strcmp
#if defined(ZO_HIDDEN_SYMBOLS)
        .hidden zo_strcmp
#endif
        .type   zo_strcmp, @function
        .p2align 5
zo_strcmp:
        .cfi_startproc
        _CET_ENDBR
        xorl    %eax, %eax
        testq   %rdi, %rdi
        je      .Lreturn
        testq   %rsi, %rsi
        je      .Lreturn
        subq    %rdi, %rsi

        .p2align 5
.Lblock:
        .set    k, 0
        .rept   63
        movzbl  k(%rdi), %eax
        cmpb    k(%rdi,%rsi), %al
        jne     .Lbytes_differ
        testl   %eax, %eax
        je      .Lequal
        movzbl  k+1(%rdi), %eax
        leal    -0x101(%rax), %ecx
        subb    k+1(%rdi,%rsi), %cl
        cmpl    $-1, %ecx
        jne     .Lstopped_at_one_branch
        .set    k, k + 2
        .endr

        movzbl  126(%rdi), %eax
        cmpb    126(%rdi,%rsi), %al
        jne     .Lbytes_differ
        testl   %eax, %eax
        je      .Lequal
        movzbl  127(%rdi), %eax
        leal    -0x101(%rax), %ecx
        subb    127(%rdi,%rsi), %cl
        leaq    128(%rdi), %rdi
        cmpl    $-1, %ecx
        je      .Lblock

.Lstopped_at_one_branch:
        leal    -1(%rax), %edx
        subl    %ecx, %edx
        cmpb    %dl, %al
.Lbytes_differ:
        setg    %al
        setl    %dl
        movzbl  %al, %eax
        movzbl  %dl, %edx
        subl    %edx, %eax
        ret
.Lequal:
        xorl    %eax, %eax
.Lreturn:
        ret
        .cfi_endproc
        .size   zo_strcmp, . - zo_strcmp

        .section .note.GNU-stack, "", @progbits
