// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Products and squares in the built-in field (p = 2^255 + 0x431) for 32-bit
// x86: the 512-bit product column by column (product scanning), each
// column's partial products summed in three registers, and each high word
// folded into the low half (2^256 = -0x862 mod p) as soon as its column is
// done, so the fold's carry chain overlaps the next columns' products. The
// routines take the same time for every operand value, except for a carry
// out of the last addition of the fold (about one product in 2^232).
#include "product_i386.hpp"

#if defined(TAVEL_FE_I386_ASM)

// cdecl: r, a, b at 60, 64, 68 (%esp) after the four saved registers and a
// 40-byte frame: the low half's words (then the folded words) at 0..28, the
// fold's carry at 32, 0x862 at 36. Registers: esi = a, edi = b, the column
// accumulator (c0, c1, c2) rotating through ecx, ebx, ebp; eax and edx take
// each product. r may be a or b: it is written only at the end.
__asm__(
    ".text\n"
    ".globl tavel_i386_mul_mod\n"
    ".globl tavel_i386_sqr_mod\n"
    ".globl tavel_i386_mul_wide\n"
    ".globl tavel_i386_sqr_wide\n"
#if defined(__ELF__)
    ".hidden tavel_i386_mul_mod\n"
    ".type tavel_i386_mul_mod, @function\n"
    ".hidden tavel_i386_sqr_mod\n"
    ".type tavel_i386_sqr_mod, @function\n"
    ".hidden tavel_i386_mul_wide\n"
    ".type tavel_i386_mul_wide, @function\n"
    ".hidden tavel_i386_sqr_wide\n"
    ".type tavel_i386_sqr_wide, @function\n"
#endif
    // c0:c1:c2 += a[i] * b[j]
    ".macro TAVEL_MAC i, j, c0, c1, c2\n"
    "  movl 4*\\i(%esi), %eax\n"
    "  mull 4*\\j(%edi)\n"
    "  addl %eax, \\c0\n"
    "  adcl %edx, \\c1\n"
    "  adcl $0, \\c2\n"
    ".endm\n"
    // c0:c1:c2 += 2 * a[i] * a[j]
    ".macro TAVEL_MAC2 i, j, c0, c1, c2\n"
    "  movl 4*\\i(%esi), %eax\n"
    "  mull 4*\\j(%esi)\n"
    "  addl %eax, \\c0\n"
    "  adcl %edx, \\c1\n"
    "  adcl $0, \\c2\n"
    "  addl %eax, \\c0\n"
    "  adcl %edx, \\c1\n"
    "  adcl $0, \\c2\n"
    ".endm\n"
    // low word k = c0, which then starts over as the column's top word
    ".macro TAVEL_COL k, c0\n"
    "  movl \\c0, 4*\\k(%esp)\n"
    "  xorl \\c0, \\c0\n"
    ".endm\n"
    // high word k = c0: low word k - 8 minus 0x862 * c0 minus the carry,
    // whose borrow and high word make the next carry
    ".macro TAVEL_COLF k, c0\n"
    "  movl \\c0, %eax\n"
    "  xorl \\c0, \\c0\n"
    "  mull 36(%esp)\n"
    "  addl 32(%esp), %eax\n"
    "  adcl $0, %edx\n"
    "  subl %eax, 4*(\\k-8)(%esp)\n"
    "  adcl $0, %edx\n"
    "  movl %edx, 32(%esp)\n"
    ".endm\n"
    // the wide routines: a 64-byte frame for the sixteen words, r, a, b at
    // 84, 88, 92 (%esp)
    ".macro TAVEL_ENTER_WIDE\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  subl $64, %esp\n"
    "  xorl %ecx, %ecx\n"
    "  xorl %ebx, %ebx\n"
    "  xorl %ebp, %ebp\n"
    "  movl 88(%esp), %esi\n"
    ".endm\n"
    ".macro TAVEL_COPY k\n"
    "  movl 4*\\k(%esp), %eax\n"
    "  movl %eax, 4*\\k(%edx)\n"
    ".endm\n"
    // the frame and the saved registers released, back to the caller
    ".macro TAVEL_LEAVE frame\n"
    "  addl $\\frame, %esp\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    ".endm\n"
    ".macro TAVEL_FINISH_WIDE\n"
    "  movl 84(%esp), %edx\n"
    "  TAVEL_COPY 0\n  TAVEL_COPY 1\n  TAVEL_COPY 2\n  TAVEL_COPY 3\n"
    "  TAVEL_COPY 4\n  TAVEL_COPY 5\n  TAVEL_COPY 6\n  TAVEL_COPY 7\n"
    "  TAVEL_COPY 8\n  TAVEL_COPY 9\n  TAVEL_COPY 10\n  TAVEL_COPY 11\n"
    "  TAVEL_COPY 12\n  TAVEL_COPY 13\n  TAVEL_COPY 14\n  TAVEL_COPY 15\n"
    "  TAVEL_LEAVE 64\n"
    ".endm\n"
    ".macro TAVEL_ENTER\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  subl $40, %esp\n"
    "  movl $0, 32(%esp)\n"
    "  movl $0x862, 36(%esp)\n"
    "  xorl %ecx, %ecx\n"
    "  xorl %ebx, %ebx\n"
    "  xorl %ebp, %ebp\n"
    "  movl 64(%esp), %esi\n"
    ".endm\n"
    // The folded words w minus carry*2^256, that is w + 0x862*carry: the sum
    // (words 0-5 in ebx, ecx, ebp, esi, edi, eax; 6 and 7 in the frame),
    // less p when it is at least p, written to r.
    ".macro TAVEL_FINISH\n"
    "  movl 32(%esp), %eax\n"
    "  mull 36(%esp)\n"
    "  movl 0(%esp), %ebx\n"
    "  addl %eax, %ebx\n"
    "  movl 4(%esp), %ecx\n"
    "  adcl $0, %ecx\n"
    "  movl 8(%esp), %ebp\n"
    "  adcl $0, %ebp\n"
    "  movl 12(%esp), %esi\n"
    "  adcl $0, %esi\n"
    "  movl 16(%esp), %edi\n"
    "  adcl $0, %edi\n"
    "  movl 20(%esp), %eax\n"
    "  adcl $0, %eax\n"
    "  adcl $0, 24(%esp)\n"
    "  adcl $0, 28(%esp)\n"
    // a carry out adds 2^256 - p (2^256 + w less p, w below 2^24, is below
    // 2^256): the constant taken under the carry's mask, with no branch
    "  sbbl %edx, %edx\n"
    "  movl %edx, 32(%esp)\n"
    "  andl $0xfffffbcf, 32(%esp)\n"
    "  movl %edx, 36(%esp)\n"
    "  andl $0x7fffffff, 36(%esp)\n"
    "  addl 32(%esp), %ebx\n"
    "  adcl %edx, %ecx\n"
    "  adcl %edx, %ebp\n"
    "  adcl %edx, %esi\n"
    "  adcl %edx, %edi\n"
    "  adcl %edx, %eax\n"
    "  adcl %edx, 24(%esp)\n"
    "  movl 36(%esp), %edx\n"
    "  adcl %edx, 28(%esp)\n"
    // minus p, and p back under the mask of the borrow
    "  subl $0x431, %ebx\n"
    "  sbbl $0, %ecx\n"
    "  sbbl $0, %ebp\n"
    "  sbbl $0, %esi\n"
    "  sbbl $0, %edi\n"
    "  sbbl $0, %eax\n"
    "  sbbl $0, 24(%esp)\n"
    "  sbbl $0x80000000, 28(%esp)\n"
    "  sbbl %edx, %edx\n"
    "  movl %edx, 32(%esp)\n"
    "  andl $0x80000000, 32(%esp)\n"
    "  andl $0x431, %edx\n"
    "  addl %edx, %ebx\n"
    "  adcl $0, %ecx\n"
    "  adcl $0, %ebp\n"
    "  adcl $0, %esi\n"
    "  adcl $0, %edi\n"
    "  adcl $0, %eax\n"
    "  adcl $0, 24(%esp)\n"
    "  movl 32(%esp), %edx\n"
    "  adcl %edx, 28(%esp)\n"
    "  movl 60(%esp), %edx\n"
    "  movl %ebx, 0(%edx)\n"
    "  movl %ecx, 4(%edx)\n"
    "  movl %ebp, 8(%edx)\n"
    "  movl %esi, 12(%edx)\n"
    "  movl %edi, 16(%edx)\n"
    "  movl %eax, 20(%edx)\n"
    "  movl 24(%esp), %eax\n"
    "  movl %eax, 24(%edx)\n"
    "  movl 28(%esp), %eax\n"
    "  movl %eax, 28(%edx)\n"
    "  TAVEL_LEAVE 40\n"
    ".endm\n"
#define C0 "%ecx, %ebx, %ebp\n"
#define C1 "%ebx, %ebp, %ecx\n"
#define C2 "%ebp, %ecx, %ebx\n"
#define COL(k, reg) "  TAVEL_COL " #k ", " reg "\n"
#define COLF(k, reg) "  TAVEL_COLF " #k ", " reg "\n"
#define TAVEL_MUL_COLUMNS(HI) \
    "  TAVEL_MAC 0, 0, " C0 COL(0, "%ecx") \
    "  TAVEL_MAC 0, 1, " C1 "  TAVEL_MAC 1, 0, " C1 COL(1, "%ebx") \
    "  TAVEL_MAC 0, 2, " C2 "  TAVEL_MAC 1, 1, " C2 "  TAVEL_MAC 2, 0, " C2 COL(2, "%ebp") \
    "  TAVEL_MAC 0, 3, " C0 "  TAVEL_MAC 1, 2, " C0 "  TAVEL_MAC 2, 1, " C0 \
    "  TAVEL_MAC 3, 0, " C0 COL(3, "%ecx") \
    "  TAVEL_MAC 0, 4, " C1 "  TAVEL_MAC 1, 3, " C1 "  TAVEL_MAC 2, 2, " C1 \
    "  TAVEL_MAC 3, 1, " C1 "  TAVEL_MAC 4, 0, " C1 COL(4, "%ebx") \
    "  TAVEL_MAC 0, 5, " C2 "  TAVEL_MAC 1, 4, " C2 "  TAVEL_MAC 2, 3, " C2 \
    "  TAVEL_MAC 3, 2, " C2 "  TAVEL_MAC 4, 1, " C2 "  TAVEL_MAC 5, 0, " C2 COL(5, "%ebp") \
    "  TAVEL_MAC 0, 6, " C0 "  TAVEL_MAC 1, 5, " C0 "  TAVEL_MAC 2, 4, " C0 \
    "  TAVEL_MAC 3, 3, " C0 "  TAVEL_MAC 4, 2, " C0 "  TAVEL_MAC 5, 1, " C0 \
    "  TAVEL_MAC 6, 0, " C0 COL(6, "%ecx") \
    "  TAVEL_MAC 0, 7, " C1 "  TAVEL_MAC 1, 6, " C1 "  TAVEL_MAC 2, 5, " C1 \
    "  TAVEL_MAC 3, 4, " C1 "  TAVEL_MAC 4, 3, " C1 "  TAVEL_MAC 5, 2, " C1 \
    "  TAVEL_MAC 6, 1, " C1 "  TAVEL_MAC 7, 0, " C1 COL(7, "%ebx") \
    "  TAVEL_MAC 1, 7, " C2 "  TAVEL_MAC 2, 6, " C2 "  TAVEL_MAC 3, 5, " C2 \
    "  TAVEL_MAC 4, 4, " C2 "  TAVEL_MAC 5, 3, " C2 "  TAVEL_MAC 6, 2, " C2 \
    "  TAVEL_MAC 7, 1, " C2 HI(8, "%ebp") \
    "  TAVEL_MAC 2, 7, " C0 "  TAVEL_MAC 3, 6, " C0 "  TAVEL_MAC 4, 5, " C0 \
    "  TAVEL_MAC 5, 4, " C0 "  TAVEL_MAC 6, 3, " C0 "  TAVEL_MAC 7, 2, " C0 HI(9, "%ecx") \
    "  TAVEL_MAC 3, 7, " C1 "  TAVEL_MAC 4, 6, " C1 "  TAVEL_MAC 5, 5, " C1 \
    "  TAVEL_MAC 6, 4, " C1 "  TAVEL_MAC 7, 3, " C1 HI(10, "%ebx") \
    "  TAVEL_MAC 4, 7, " C2 "  TAVEL_MAC 5, 6, " C2 "  TAVEL_MAC 6, 5, " C2 \
    "  TAVEL_MAC 7, 4, " C2 HI(11, "%ebp") \
    "  TAVEL_MAC 5, 7, " C0 "  TAVEL_MAC 6, 6, " C0 "  TAVEL_MAC 7, 5, " C0 HI(12, "%ecx") \
    "  TAVEL_MAC 6, 7, " C1 "  TAVEL_MAC 7, 6, " C1 HI(13, "%ebx") \
    "  TAVEL_MAC 7, 7, " C2 HI(14, "%ebp") \
    HI(15, "%ecx")
#define TAVEL_SQR_COLUMNS(HI) \
    "  TAVEL_MAC 0, 0, " C0 COL(0, "%ecx") \
    "  TAVEL_MAC2 0, 1, " C1 COL(1, "%ebx") \
    "  TAVEL_MAC2 0, 2, " C2 "  TAVEL_MAC 1, 1, " C2 COL(2, "%ebp") \
    "  TAVEL_MAC2 0, 3, " C0 "  TAVEL_MAC2 1, 2, " C0 COL(3, "%ecx") \
    "  TAVEL_MAC2 0, 4, " C1 "  TAVEL_MAC2 1, 3, " C1 "  TAVEL_MAC 2, 2, " C1 COL(4, "%ebx") \
    "  TAVEL_MAC2 0, 5, " C2 "  TAVEL_MAC2 1, 4, " C2 "  TAVEL_MAC2 2, 3, " C2 COL(5, "%ebp") \
    "  TAVEL_MAC2 0, 6, " C0 "  TAVEL_MAC2 1, 5, " C0 "  TAVEL_MAC2 2, 4, " C0 \
    "  TAVEL_MAC 3, 3, " C0 COL(6, "%ecx") \
    "  TAVEL_MAC2 0, 7, " C1 "  TAVEL_MAC2 1, 6, " C1 "  TAVEL_MAC2 2, 5, " C1 \
    "  TAVEL_MAC2 3, 4, " C1 COL(7, "%ebx") \
    "  TAVEL_MAC2 1, 7, " C2 "  TAVEL_MAC2 2, 6, " C2 "  TAVEL_MAC2 3, 5, " C2 \
    "  TAVEL_MAC 4, 4, " C2 HI(8, "%ebp") \
    "  TAVEL_MAC2 2, 7, " C0 "  TAVEL_MAC2 3, 6, " C0 "  TAVEL_MAC2 4, 5, " C0 HI(9, "%ecx") \
    "  TAVEL_MAC2 3, 7, " C1 "  TAVEL_MAC2 4, 6, " C1 "  TAVEL_MAC 5, 5, " C1 HI(10, "%ebx") \
    "  TAVEL_MAC2 4, 7, " C2 "  TAVEL_MAC2 5, 6, " C2 HI(11, "%ebp") \
    "  TAVEL_MAC2 5, 7, " C0 "  TAVEL_MAC 6, 6, " C0 HI(12, "%ecx") \
    "  TAVEL_MAC2 6, 7, " C1 HI(13, "%ebx") \
    "  TAVEL_MAC 7, 7, " C2 HI(14, "%ebp") \
    HI(15, "%ecx")

    ".p2align 4\n"
    "tavel_i386_mul_mod:\n"
    "  TAVEL_ENTER\n"
    "  movl 68(%esp), %edi\n"
    TAVEL_MUL_COLUMNS(COLF)
    "  TAVEL_FINISH\n"

    ".p2align 4\n"
    "tavel_i386_sqr_mod:\n"
    "  TAVEL_ENTER\n"
    "  movl %esi, %edi\n"
    TAVEL_SQR_COLUMNS(COLF)
    "  TAVEL_FINISH\n"

    ".p2align 4\n"
    "tavel_i386_mul_wide:\n"
    "  TAVEL_ENTER_WIDE\n"
    "  movl 92(%esp), %edi\n"
    TAVEL_MUL_COLUMNS(COL)
    "  TAVEL_FINISH_WIDE\n"

    ".p2align 4\n"
    "tavel_i386_sqr_wide:\n"
    "  TAVEL_ENTER_WIDE\n"
    "  movl %esi, %edi\n"
    TAVEL_SQR_COLUMNS(COL)
    "  TAVEL_FINISH_WIDE\n"
#undef C0
#undef C1
#undef C2
#undef COL
#undef COLF
#undef TAVEL_MUL_COLUMNS
#undef TAVEL_SQR_COLUMNS
);

#endif
