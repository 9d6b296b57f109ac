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
.Lend:
        .size   zo_strcmp, . - zo_strcmp

#if defined(ZO_DEBUG_INFO)
/* The routine's C prototype, int zo_strcmp(const char *s1, const char *s2),
   for what reads types from debug information: debuggers, and abidw, by
   which the released ABI is checked. The assembler describes lines only,
   and leaves its own unit out when the source brings one: this unit points
   at the line table that the assembler writes. The parameters have no
   location, since the routine moves both pointers as it goes. */
        .section .debug_abbrev, "", @progbits
.Labbreviations:
        .uleb128 1                      /* the unit */
        .uleb128 0x11                   /* DW_TAG_compile_unit */
        .byte   1                       /* with children */
        .uleb128 0x25, 0x08             /* DW_AT_producer, DW_FORM_string */
        .uleb128 0x13, 0x05             /* DW_AT_language, DW_FORM_data2 */
        .uleb128 0x03, 0x08             /* DW_AT_name, DW_FORM_string */
        .uleb128 0x11, 0x01             /* DW_AT_low_pc, DW_FORM_addr */
        .uleb128 0x12, 0x07             /* DW_AT_high_pc, DW_FORM_data8 */
        .uleb128 0x10, 0x17             /* DW_AT_stmt_list, DW_FORM_sec_offset */
        .uleb128 0, 0
        .uleb128 2                      /* the routine */
        .uleb128 0x2e                   /* DW_TAG_subprogram */
        .byte   1
        .uleb128 0x3f, 0x19             /* DW_AT_external, DW_FORM_flag_present */
        .uleb128 0x03, 0x08             /* DW_AT_name */
        .uleb128 0x27, 0x19             /* DW_AT_prototyped */
        .uleb128 0x49, 0x13             /* DW_AT_type, DW_FORM_ref4 */
        .uleb128 0x11, 0x01             /* DW_AT_low_pc */
        .uleb128 0x12, 0x07             /* DW_AT_high_pc */
        .uleb128 0x40, 0x18             /* DW_AT_frame_base, DW_FORM_exprloc */
        .uleb128 0, 0
        .uleb128 3                      /* a parameter */
        .uleb128 0x05                   /* DW_TAG_formal_parameter */
        .byte   0
        .uleb128 0x03, 0x08             /* DW_AT_name */
        .uleb128 0x49, 0x13             /* DW_AT_type */
        .uleb128 0, 0
        .uleb128 4                      /* a base type */
        .uleb128 0x24                   /* DW_TAG_base_type */
        .byte   0
        .uleb128 0x0b, 0x0b             /* DW_AT_byte_size, DW_FORM_data1 */
        .uleb128 0x3e, 0x0b             /* DW_AT_encoding, DW_FORM_data1 */
        .uleb128 0x03, 0x08             /* DW_AT_name */
        .uleb128 0, 0
        .uleb128 5                      /* const */
        .uleb128 0x26                   /* DW_TAG_const_type */
        .byte   0
        .uleb128 0x49, 0x13             /* DW_AT_type */
        .uleb128 0, 0
        .uleb128 6                      /* a pointer */
        .uleb128 0x0f                   /* DW_TAG_pointer_type */
        .byte   0
        .uleb128 0x0b, 0x0b             /* DW_AT_byte_size */
        .uleb128 0x49, 0x13             /* DW_AT_type */
        .uleb128 0, 0
        .uleb128 0

        .section .debug_line, "", @progbits
.Llines:

        .section .debug_info, "", @progbits
.Lunit:
        .long   .Lunit_end - .Lunit_version
.Lunit_version:
        .value  4
        .long   .Labbreviations
        .byte   8
        .uleb128 1
        .string "zo"
        .value  0x1d                    /* DW_LANG_C11: the routine's interface */
        .string "zo_strcmp.S"
        .quad   zo_strcmp
        .quad   .Lend - zo_strcmp
        .long   .Llines
        .uleb128 2
        .string "zo_strcmp"
        .long   .Lint - .Lunit
        .quad   zo_strcmp
        .quad   .Lend - zo_strcmp
        .uleb128 1
        .byte   0x9c                    /* DW_OP_call_frame_cfa */
        .uleb128 3
        .string "s1"
        .long   .Lpointer_to_const_char - .Lunit
        .uleb128 3
        .string "s2"
        .long   .Lpointer_to_const_char - .Lunit
        .byte   0                       /* the routine's children end */
.Lint:
        .uleb128 4
        .byte   4, 0x05                 /* DW_ATE_signed */
        .string "int"
.Lchar:
        .uleb128 4
        .byte   1, 0x06                 /* DW_ATE_signed_char */
        .string "char"
.Lconst_char:
        .uleb128 5
        .long   .Lchar - .Lunit
.Lpointer_to_const_char:
        .uleb128 6
        .byte   8
        .long   .Lconst_char - .Lunit
        .byte   0                       /* the unit's children end */
.Lunit_end:
#endif

        .section .note.GNU-stack, "", @progbits
