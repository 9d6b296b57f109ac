/* zo_strcmp for x86-64: -1, 0 or 1 as s1 orders below, equal to or above s2,
   bytes compared as signed values; 0 when either pointer is null.

   Each byte is read by a one-byte load of its own, in order, and nothing is
   read past the first difference or the first terminator. Each string keeps
   its own pointer, rdi for s1 and rsi for s2, and every byte is loaded at a
   constant offset from it: no operation stands between a pointer and its
   loads, so an exit resolves as soon as its two bytes arrive.

   Two kinds of position:

   - A, two branches: load a = s1[k], compare it with s2[k] straight from
     memory (jne: they differ), then test a (je: both are terminators). Its
     exit waits on the loads and one compare.

   - B, one branch: load a zero-extended, ecx = a - 0x101 (lea), subtract
     s2[k] from the low byte only (cl), and compare ecx with -1. The low
     byte is 0xff exactly when the bytes are equal, and the upper 24 bits
     are all ones exactly when a is not zero, so ecx == -1 means "equal and
     not the end": one branch decides both, three operations after the load.

   Sorting stops most comparisons in the first bytes, at a position that the
   branch predictor cannot know: the mispredicted exit costs what it costs in
   any byte-serial routine, and the operations before it are all that is
   left to save. So the first 16 positions are all of kind A, in a straight
   line. Then comes the throughput form for long strings: kind A and kind B
   alternating 1:1, 1.5 branches a byte, which fits a core that runs two
   branches a cycle. 128 positions are unrolled; the pointer steps sit
   before the last position's compare, whose branch is the one back to the
   top, so the loop adds no branch of its own.

   The answer is formed from registers, never by reading a byte again. A
   kind-A exit is where sorts stop, and there the bytes are known to
   differ, so the answer is 1 or -1 and one cmovg on the live flags of the
   byte compare picks it: a sort branches on the answer at once, so every
   operation between the exit and the answer is paid again there. A kind-B
   stop may also be the common end of equal strings: s2[k] is recovered as
   a - 1 - cl, compared with a as a byte, and setg and setl give -1, 0 or
   1 from the signed result.

   The routine calls nothing and never moves rsp, so its unwind rule is the
   one a call sets up, the return address at 0(%rsp), for every
   instruction: .cfi_startproc alone says so to unwinders and debuggers. */

#if defined(__CET__)
#include <cet.h>
#else
#define _CET_ENDBR
#endif

/* Kind A at offset k of both pointers. */
        .macro  two_branch_position k
        movzbl  \k(%rdi), %eax
        cmpb    \k(%rsi), %al
        jne     .Lbytes_differ
        testl   %eax, %eax
        je      .Lequal
        .endm

/* Kind B at offset k; the last position of the loop spells it out, with
   the pointer steps before its compare. */
        .macro  one_branch_position k
        movzbl  \k(%rdi), %eax
        leal    -0x101(%rax), %ecx
        subb    \k(%rsi), %cl
        cmpl    $-1, %ecx
        jne     .Lstopped_at_one_branch
        .endm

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

        .set    k, 0
        .rept   16
        two_branch_position k
        .set    k, k + 1
        .endr
        addq    $16, %rdi
        addq    $16, %rsi

.Lblock:
        .set    k, 0
        .rept   63
        two_branch_position k
        one_branch_position k + 1
        .set    k, k + 2
        .endr

        two_branch_position 126
        movzbl  127(%rdi), %eax
        leal    -0x101(%rax), %ecx
        subb    127(%rsi), %cl
        leaq    128(%rdi), %rdi
        leaq    128(%rsi), %rsi
        cmpl    $-1, %ecx
        je      .Lblock

.Lstopped_at_one_branch:
        leal    -1(%rax), %edx
        subl    %ecx, %edx
        cmpb    %dl, %al
        setg    %al
        setl    %dl
        movzbl  %al, %eax
        movzbl  %dl, %edx
        subl    %edx, %eax
        ret
.Lbytes_differ:
        movl    $-1, %eax
        movl    $1, %edx
        cmovgl  %edx, %eax
        ret
.Lequal:
        xorl    %eax, %eax
.Lreturn:
        ret
        .cfi_endproc
        .size   zo_strcmp, . - zo_strcmp

        .section .note.GNU-stack, "", @progbits
