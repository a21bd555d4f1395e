// 256 x 256 -> 512-bit products and squares for 32-bit x86, column by column
// (product scanning): each column's partial products are summed in three
// registers and the column's word is stored once, where the compiler's code
// for the same loops keeps its 64-bit sums on the stack. The routines take
// the same time for every operand value.
#include "product_i386.hpp"

#if defined(TAVEL_FE_I386_ASM)

// cdecl: t, a, b at 20, 24, 28 (%esp) after the four saved registers.
// Registers: esi = a, edi = b, the column accumulator (c0, c1, c2) rotating
// through ecx, ebx, ebp; eax and edx take each product.
__asm__(
    ".text\n"
    ".p2align 4\n"
    ".globl tavel_i386_mul_256\n"
    ".globl tavel_i386_sqr_256\n"
    ".globl tavel_i386_fold_512\n"
#if defined(__ELF__)
    ".hidden tavel_i386_mul_256\n"
    ".type tavel_i386_mul_256, @function\n"
    ".hidden tavel_i386_sqr_256\n"
    ".type tavel_i386_sqr_256, @function\n"
    ".hidden tavel_i386_fold_512\n"
    ".type tavel_i386_fold_512, @function\n"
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
    // t[k] = c0, which then starts over as the column's top word
    ".macro TAVEL_COL k, c0\n"
    "  movl 20(%esp), %eax\n"
    "  movl \\c0, 4*\\k(%eax)\n"
    "  xorl \\c0, \\c0\n"
    ".endm\n"
    ".macro TAVEL_ENTER\n"
    "  pushl %ebp\n"
    "  pushl %ebx\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  xorl %ecx, %ecx\n"
    "  xorl %ebx, %ebx\n"
    "  xorl %ebp, %ebp\n"
    ".endm\n"
    ".macro TAVEL_LEAVE\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebx\n"
    "  popl %ebp\n"
    "  ret\n"
    ".endm\n"

    "tavel_i386_mul_256:\n"
    "  TAVEL_ENTER\n"
    "  movl 24(%esp), %esi\n"
    "  movl 28(%esp), %edi\n"
#define C0 "%ecx, %ebx, %ebp\n"
#define C1 "%ebx, %ebp, %ecx\n"
#define C2 "%ebp, %ecx, %ebx\n"
#define COL(k, reg) "  TAVEL_COL " #k ", " reg "\n"
    "  TAVEL_MAC 0, 0, " C0 COL(0, "%ecx")
    "  TAVEL_MAC 0, 1, " C1 "  TAVEL_MAC 1, 0, " C1 COL(1, "%ebx")
    "  TAVEL_MAC 0, 2, " C2 "  TAVEL_MAC 1, 1, " C2 "  TAVEL_MAC 2, 0, " C2 COL(2, "%ebp")
    "  TAVEL_MAC 0, 3, " C0 "  TAVEL_MAC 1, 2, " C0 "  TAVEL_MAC 2, 1, " C0
    "  TAVEL_MAC 3, 0, " C0 COL(3, "%ecx")
    "  TAVEL_MAC 0, 4, " C1 "  TAVEL_MAC 1, 3, " C1 "  TAVEL_MAC 2, 2, " C1
    "  TAVEL_MAC 3, 1, " C1 "  TAVEL_MAC 4, 0, " C1 COL(4, "%ebx")
    "  TAVEL_MAC 0, 5, " C2 "  TAVEL_MAC 1, 4, " C2 "  TAVEL_MAC 2, 3, " C2
    "  TAVEL_MAC 3, 2, " C2 "  TAVEL_MAC 4, 1, " C2 "  TAVEL_MAC 5, 0, " C2 COL(5, "%ebp")
    "  TAVEL_MAC 0, 6, " C0 "  TAVEL_MAC 1, 5, " C0 "  TAVEL_MAC 2, 4, " C0
    "  TAVEL_MAC 3, 3, " C0 "  TAVEL_MAC 4, 2, " C0 "  TAVEL_MAC 5, 1, " C0
    "  TAVEL_MAC 6, 0, " C0 COL(6, "%ecx")
    "  TAVEL_MAC 0, 7, " C1 "  TAVEL_MAC 1, 6, " C1 "  TAVEL_MAC 2, 5, " C1
    "  TAVEL_MAC 3, 4, " C1 "  TAVEL_MAC 4, 3, " C1 "  TAVEL_MAC 5, 2, " C1
    "  TAVEL_MAC 6, 1, " C1 "  TAVEL_MAC 7, 0, " C1 COL(7, "%ebx")
    "  TAVEL_MAC 1, 7, " C2 "  TAVEL_MAC 2, 6, " C2 "  TAVEL_MAC 3, 5, " C2
    "  TAVEL_MAC 4, 4, " C2 "  TAVEL_MAC 5, 3, " C2 "  TAVEL_MAC 6, 2, " C2
    "  TAVEL_MAC 7, 1, " C2 COL(8, "%ebp")
    "  TAVEL_MAC 2, 7, " C0 "  TAVEL_MAC 3, 6, " C0 "  TAVEL_MAC 4, 5, " C0
    "  TAVEL_MAC 5, 4, " C0 "  TAVEL_MAC 6, 3, " C0 "  TAVEL_MAC 7, 2, " C0 COL(9, "%ecx")
    "  TAVEL_MAC 3, 7, " C1 "  TAVEL_MAC 4, 6, " C1 "  TAVEL_MAC 5, 5, " C1
    "  TAVEL_MAC 6, 4, " C1 "  TAVEL_MAC 7, 3, " C1 COL(10, "%ebx")
    "  TAVEL_MAC 4, 7, " C2 "  TAVEL_MAC 5, 6, " C2 "  TAVEL_MAC 6, 5, " C2
    "  TAVEL_MAC 7, 4, " C2 COL(11, "%ebp")
    "  TAVEL_MAC 5, 7, " C0 "  TAVEL_MAC 6, 6, " C0 "  TAVEL_MAC 7, 5, " C0 COL(12, "%ecx")
    "  TAVEL_MAC 6, 7, " C1 "  TAVEL_MAC 7, 6, " C1 COL(13, "%ebx")
    "  TAVEL_MAC 7, 7, " C2 COL(14, "%ebp")
    COL(15, "%ecx")
    "  TAVEL_LEAVE\n"

    "tavel_i386_sqr_256:\n"
    "  TAVEL_ENTER\n"
    "  movl 24(%esp), %esi\n"
    "  movl %esi, %edi\n"
    "  TAVEL_MAC 0, 0, " C0 COL(0, "%ecx")
    "  TAVEL_MAC2 0, 1, " C1 COL(1, "%ebx")
    "  TAVEL_MAC2 0, 2, " C2 "  TAVEL_MAC 1, 1, " C2 COL(2, "%ebp")
    "  TAVEL_MAC2 0, 3, " C0 "  TAVEL_MAC2 1, 2, " C0 COL(3, "%ecx")
    "  TAVEL_MAC2 0, 4, " C1 "  TAVEL_MAC2 1, 3, " C1 "  TAVEL_MAC 2, 2, " C1 COL(4, "%ebx")
    "  TAVEL_MAC2 0, 5, " C2 "  TAVEL_MAC2 1, 4, " C2 "  TAVEL_MAC2 2, 3, " C2 COL(5, "%ebp")
    "  TAVEL_MAC2 0, 6, " C0 "  TAVEL_MAC2 1, 5, " C0 "  TAVEL_MAC2 2, 4, " C0
    "  TAVEL_MAC 3, 3, " C0 COL(6, "%ecx")
    "  TAVEL_MAC2 0, 7, " C1 "  TAVEL_MAC2 1, 6, " C1 "  TAVEL_MAC2 2, 5, " C1
    "  TAVEL_MAC2 3, 4, " C1 COL(7, "%ebx")
    "  TAVEL_MAC2 1, 7, " C2 "  TAVEL_MAC2 2, 6, " C2 "  TAVEL_MAC2 3, 5, " C2
    "  TAVEL_MAC 4, 4, " C2 COL(8, "%ebp")
    "  TAVEL_MAC2 2, 7, " C0 "  TAVEL_MAC2 3, 6, " C0 "  TAVEL_MAC2 4, 5, " C0 COL(9, "%ecx")
    "  TAVEL_MAC2 3, 7, " C1 "  TAVEL_MAC2 4, 6, " C1 "  TAVEL_MAC 5, 5, " C1 COL(10, "%ebx")
    "  TAVEL_MAC2 4, 7, " C2 "  TAVEL_MAC2 5, 6, " C2 COL(11, "%ebp")
    "  TAVEL_MAC2 5, 7, " C0 "  TAVEL_MAC 6, 6, " C0 COL(12, "%ecx")
    "  TAVEL_MAC2 6, 7, " C1 COL(13, "%ebx")
    "  TAVEL_MAC 7, 7, " C2 COL(14, "%ebp")
    COL(15, "%ecx")
    "  TAVEL_LEAVE\n"
    // r = t mod p, p = 2^255 + 0x431, fully reduced. esi = t, edi = r,
    // ecx = 0x862 (2^256 = -0x862 mod p), ebp = the carry of the pass.
    "tavel_i386_fold_512:\n"
    "  TAVEL_ENTER\n"
    "  movl 20(%esp), %edi\n"
    "  movl 24(%esp), %esi\n"
    "  movl $0x862, %ecx\n"
    // r - ebp*2^256 = L - 0x862*H: each word's product, plus the carry and
    // the borrow of the word before, taken from L
    ".macro TAVEL_FOLD i\n"
    "  movl 32+4*\\i(%esi), %eax\n"
    "  mull %ecx\n"
    "  addl %ebp, %eax\n"
    "  adcl $0, %edx\n"
    "  movl 4*\\i(%esi), %ebx\n"
    "  subl %eax, %ebx\n"
    "  adcl $0, %edx\n"
    "  movl %ebx, 4*\\i(%edi)\n"
    "  movl %edx, %ebp\n"
    ".endm\n"
    "  TAVEL_FOLD 0\n  TAVEL_FOLD 1\n  TAVEL_FOLD 2\n  TAVEL_FOLD 3\n"
    "  TAVEL_FOLD 4\n  TAVEL_FOLD 5\n  TAVEL_FOLD 6\n  TAVEL_FOLD 7\n"
    // r + 0x862*ebp (below 2^24); a carry out of it (2^256 + r, r below
    // 2^24: never seen for values below p) takes p away once here
    "  movl %ebp, %eax\n"
    "  mull %ecx\n"
    "  addl %eax, 0(%edi)\n"
    "  adcl $0, 4(%edi)\n"
    "  adcl $0, 8(%edi)\n"
    "  adcl $0, 12(%edi)\n"
    "  adcl $0, 16(%edi)\n"
    "  adcl $0, 20(%edi)\n"
    "  adcl $0, 24(%edi)\n"
    "  adcl $0, 28(%edi)\n"
    "  jnc 2f\n"
    "  addl $0xfffffbcf, 0(%edi)\n"
    "  adcl $-1, 4(%edi)\n"
    "  adcl $-1, 8(%edi)\n"
    "  adcl $-1, 12(%edi)\n"
    "  adcl $-1, 16(%edi)\n"
    "  adcl $-1, 20(%edi)\n"
    "  adcl $-1, 24(%edi)\n"
    "  adcl $0x7fffffff, 28(%edi)\n"
    "2:\n"
    // r - p where r >= p: the borrow of r - p as a mask, then p under the
    // inverted mask subtracted
    "  movl 0(%edi), %eax\n"
    "  subl $0x431, %eax\n"
    "  movl 4(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 8(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 12(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 16(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 20(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 24(%edi), %eax\n"
    "  sbbl $0, %eax\n"
    "  movl 28(%edi), %eax\n"
    "  sbbl $0x80000000, %eax\n"
    "  sbbl %eax, %eax\n"
    "  notl %eax\n"
    "  movl %eax, %edx\n"
    "  andl $0x431, %eax\n"
    "  andl $0x80000000, %edx\n"
    "  subl %eax, 0(%edi)\n"
    "  sbbl $0, 4(%edi)\n"
    "  sbbl $0, 8(%edi)\n"
    "  sbbl $0, 12(%edi)\n"
    "  sbbl $0, 16(%edi)\n"
    "  sbbl $0, 20(%edi)\n"
    "  sbbl $0, 24(%edi)\n"
    "  sbbl %edx, 28(%edi)\n"
    "  TAVEL_LEAVE\n"
#undef C0
#undef C1
#undef C2
#undef COL
);

#endif
