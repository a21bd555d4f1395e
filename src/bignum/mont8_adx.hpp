// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The Montgomery product on 8 limbs (512 bits) in one block of x86-64
// assembly for processors with BMI2 and ADX (chosen through frame/cpu.hpp by
// the caller): for each limb b_i of the second operand, the row t += a*b_i,
// then the quotient digit u = t_0*m' and the row t += u*m, which clears t_0.
// The sum stays in ten registers that rotate (the cleared one becomes the
// top), so the reduction of one limb runs while the product of the next is
// formed. Then one subtraction of m, kept or dropped by cmov. No branch and
// no memory index depends on the values.
#pragma once

#include "engine.hpp"

#if TAVEL_BN_ADX
namespace tavel::bignum::eng {

// One step of a row in registers: the product of limb `off` of a (at rsi)
// by rdx, its low half added into `lo` on the CF chain and its high half
// into `hi` on the OF chain.
#define TAVEL_BN_STEP_DEF \
    ".macro tvstep off, lo, hi\n\t" \
    "mulxq \\off(%%rsi), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\lo\n\t" \
    "adoxq %%rdi, \\hi\n\t" \
    ".endm\n\t"

// Zeroes the registers named (the sum's, before its first row).
#define TAVEL_BN_ZERO_DEF \
    ".macro tvzero regs:vararg\n\t" \
    ".irp r, \\regs\n\t" \
    "xorq \\r, \\r\n\t" \
    ".endr\n\t" \
    ".endm\n\t"

// One row of both: t += rdx * (the 8 limbs at src) into x0..x8, then the two
// carries into x8 and x9, with c9 also added into x9 (z: a zero register, or
// rax, zeroed here).
#define TAVEL_BN_ROW8_DEF \
    ".macro tvrow8 src, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9, c9, z\n\t" \
    "xorl %%eax, %%eax\n\t" \
    "mulxq 0(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x0\n\t" \
    "adoxq %%rdi, \\x1\n\t" \
    "mulxq 8(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x1\n\t" \
    "adoxq %%rdi, \\x2\n\t" \
    "mulxq 16(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x2\n\t" \
    "adoxq %%rdi, \\x3\n\t" \
    "mulxq 24(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x3\n\t" \
    "adoxq %%rdi, \\x4\n\t" \
    "mulxq 32(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x4\n\t" \
    "adoxq %%rdi, \\x5\n\t" \
    "mulxq 40(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x5\n\t" \
    "adoxq %%rdi, \\x6\n\t" \
    "mulxq 48(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x6\n\t" \
    "adoxq %%rdi, \\x7\n\t" \
    "mulxq 56(\\src), %%rax, %%rdi\n\t" \
    "adcxq %%rax, \\x7\n\t" \
    "adoxq %%rdi, \\x8\n\t" \
    ".ifc \\z, %%rax\n\t" \
    "movl $0, %%eax\n\t" \
    ".endif\n\t" \
    "adcxq \\z, \\x8\n\t" \
    "adoxq \\c9, \\x9\n\t" \
    "adcxq \\z, \\x9\n\t" \
    ".endm\n\t"

// The end of both: the sum x0..x7 (x8 above it), below 2m, less m where that
// does not borrow (sub/sbb, then cmov from the copy first stored at r), stored
// at r (its address at 72(%rsp)); then the stack as the caller left it.
#define TAVEL_BN_FINAL_DEF \
    ".macro tvst8 x0, x1, x2, x3, x4, x5, x6, x7\n\t" \
    "movq \\x0, 0(%%rdi)\n\t" \
    "movq \\x1, 8(%%rdi)\n\t" \
    "movq \\x2, 16(%%rdi)\n\t" \
    "movq \\x3, 24(%%rdi)\n\t" \
    "movq \\x4, 32(%%rdi)\n\t" \
    "movq \\x5, 40(%%rdi)\n\t" \
    "movq \\x6, 48(%%rdi)\n\t" \
    "movq \\x7, 56(%%rdi)\n\t" \
    ".endm\n\t" \
    ".macro tvfinal x0, x1, x2, x3, x4, x5, x6, x7, x8\n\t" \
    "movq 72(%%rsp), %%rdi\n\t" \
    "tvst8 \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7\n\t" \
    "subq 0(%%rcx), \\x0\n\t" \
    "sbbq 8(%%rcx), \\x1\n\t" \
    "sbbq 16(%%rcx), \\x2\n\t" \
    "sbbq 24(%%rcx), \\x3\n\t" \
    "sbbq 32(%%rcx), \\x4\n\t" \
    "sbbq 40(%%rcx), \\x5\n\t" \
    "sbbq 48(%%rcx), \\x6\n\t" \
    "sbbq 56(%%rcx), \\x7\n\t" \
    "sbbq $0, \\x8\n\t" \
    "cmovcq 0(%%rdi), \\x0\n\t" \
    "cmovcq 8(%%rdi), \\x1\n\t" \
    "cmovcq 16(%%rdi), \\x2\n\t" \
    "cmovcq 24(%%rdi), \\x3\n\t" \
    "cmovcq 32(%%rdi), \\x4\n\t" \
    "cmovcq 40(%%rdi), \\x5\n\t" \
    "cmovcq 48(%%rdi), \\x6\n\t" \
    "cmovcq 56(%%rdi), \\x7\n\t" \
    "tvst8 \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7\n\t" \
    "movq 80(%%rsp), %%rbp\n\t" \
    "addq $216, %%rsp\n\t" \
    ".endm\n\t"

// r = a*b*R_8^-1 mod m for a, b below m (below R_8 in general: r is then
// below R_8 but may exceed m). r may be a or b.
inline void mont_mul8_adx(W *r, const W *a, const W *b, const W *m, W mp) noexcept {
    // The stack below the red zone holds b (0..56), m' (64), r (72) and the
    // caller's rbp (80); rbp serves as the tenth register of the sum.
    const W *ap = a, *mm = m;
    W *rp = r;
    const W *bp = b;
    W mpv = mp;
    __asm__ volatile(
        TAVEL_BN_ZERO_DEF
        TAVEL_BN_ROW8_DEF
        TAVEL_BN_FINAL_DEF
        ".macro tvmrow src, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9\n\t"
        "tvrow8 \\src, \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7, \\x8, \\x9, %%rax, %%rax\n\t"
        ".endm\n\t"
        // One limb of b: the product row, then the reduction row.
        ".macro tvmlimb bo, x0, x1, x2, x3, x4, x5, x6, x7, x8, x9\n\t"
        "movq \\bo(%%rsp), %%rdx\n\t"
        "tvmrow %%rsi, \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7, \\x8, \\x9\n\t"
        "movq \\x0, %%rdx\n\t"
        "imulq 64(%%rsp), %%rdx\n\t"
        "tvmrow %%rcx, \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7, \\x8, \\x9\n\t"
        ".endm\n\t"
        "subq $128, %%rsp\n\t"
        "pushq %%rbp\n\t"
        "pushq %%rdi\n\t"
        "pushq %%rax\n\t"
        "pushq 56(%%rdx)\n\t"
        "pushq 48(%%rdx)\n\t"
        "pushq 40(%%rdx)\n\t"
        "pushq 32(%%rdx)\n\t"
        "pushq 24(%%rdx)\n\t"
        "pushq 16(%%rdx)\n\t"
        "pushq 8(%%rdx)\n\t"
        "pushq 0(%%rdx)\n\t"
        "tvzero %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15\n\t"
        "tvmlimb 0, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15\n\t"
        "tvmlimb 8, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx\n\t"
        "tvmlimb 16, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%rbp\n\t"
        "tvmlimb 24, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%rbp, %%r8\n\t"
        "tvmlimb 32, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%rbp, %%r8, %%r9\n\t"
        "tvmlimb 40, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%rbp, %%r8, %%r9, %%r10\n\t"
        "tvmlimb 48, %%r12, %%r13, %%r14, %%r15, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11\n\t"
        "tvmlimb 56, %%r13, %%r14, %%r15, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12\n\t"
        ".purgem tvmlimb\n\t"
        ".purgem tvmrow\n\t"
        // The sum, below 2m, is r14 r15 rbx rbp r8..r11 with r12 above it.
        "tvfinal %%r14, %%r15, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12\n\t"
        ".purgem tvfinal\n\t"
        ".purgem tvst8\n\t"
        ".purgem tvrow8\n\t"
        ".purgem tvzero\n\t"
        : "+S"(ap), "+c"(mm), "+D"(rp), "+d"(bp), "+a"(mpv)
        :
        : "rbx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

// r = a*a*R_8^-1 mod m for a below m (below R_8 in general, as above). The
// square is formed in two independent halves: the limbs 8..15 first, kept on
// the stack, then the limbs 0..7 in registers, whose reduction rows (nine
// registers that rotate) then run while the processor still finishes the
// upper half; the upper half is added last. Each half: the cross products
// a_i*a_j (i < j) of its limbs in rows whose top register is fresh, then
// one carry chain doubles them and the other adds the squares a_i^2.
inline void mont_sqr8_adx(W *r, const W *a, const W *m, W mp) noexcept {
    // Stack below the red zone: the upper half (0..56), m' (64), r (72), the
    // caller's rbp (80).
    const W *ap = a, *mm = m;
    W *rp = r;
    W mpv = mp;
    __asm__ volatile(
        TAVEL_BN_STEP_DEF
        TAVEL_BN_ZERO_DEF
        TAVEL_BN_ROW8_DEF
        TAVEL_BN_FINAL_DEF
        ".macro tvsq off, lo, hi\n\t"
        "movq \\off(%%rsi), %%rdx\n\t"
        "mulxq %%rdx, %%rax, %%rdi\n\t"
        "adcxq \\lo, \\lo\n\t"
        "adoxq %%rax, \\lo\n\t"
        "adcxq \\hi, \\hi\n\t"
        "adoxq %%rdi, \\hi\n\t"
        ".endm\n\t"
        ".macro tvtop top\n\t"
        "movl $0, %%eax\n\t"
        "adcxq %%rax, \\top\n\t"
        ".endm\n\t"
        ".macro tvred x0, x1, x2, x3, x4, x5, x6, x7, x8, c9=%%r15, z=%%r15\n\t"
        "movq \\x0, %%rdx\n\t"
        "imulq %%r14, %%rdx\n\t"
        "tvrow8 %%rcx, \\x0, \\x1, \\x2, \\x3, \\x4, \\x5, \\x6, \\x7, \\x8, \\x0, \\c9, \\z\n\t"
        ".endm\n\t"
        "subq $128, %%rsp\n\t"
        "pushq %%rbp\n\t"
        "pushq %%rdi\n\t"
        "pushq %%rax\n\t"
        "subq $64, %%rsp\n\t"
        // Upper half, limbs 8..15 in rbx rbp r8..r13.
        "tvzero %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13\n\t"
        "movq 8(%%rsi), %%rdx\n\t"
        "tvstep 56, %%rbx, %%rbp\n\t"
        "movq 16(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 48, %%rbx, %%rbp\n\t"
        "tvstep 56, %%rbp, %%r8\n\t"
        "tvtop %%r8\n\t"
        "movq 24(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 40, %%rbx, %%rbp\n\t"
        "tvstep 48, %%rbp, %%r8\n\t"
        "tvstep 56, %%r8, %%r9\n\t"
        "tvtop %%r9\n\t"
        "movq 32(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 40, %%rbp, %%r8\n\t"
        "tvstep 48, %%r8, %%r9\n\t"
        "tvstep 56, %%r9, %%r10\n\t"
        "tvtop %%r10\n\t"
        "movq 40(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 48, %%r9, %%r10\n\t"
        "tvstep 56, %%r10, %%r11\n\t"
        "tvtop %%r11\n\t"
        "movq 48(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 56, %%r11, %%r12\n\t"
        "tvtop %%r12\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvsq 32, %%rbx, %%rbp\n\t"
        "tvsq 40, %%r8, %%r9\n\t"
        "tvsq 48, %%r10, %%r11\n\t"
        "tvsq 56, %%r12, %%r13\n\t"
        "movq %%rbx, 0(%%rsp)\n\t"
        "movq %%rbp, 8(%%rsp)\n\t"
        "movq %%r8, 16(%%rsp)\n\t"
        "movq %%r9, 24(%%rsp)\n\t"
        "movq %%r10, 32(%%rsp)\n\t"
        "movq %%r11, 40(%%rsp)\n\t"
        "movq %%r12, 48(%%rsp)\n\t"
        "movq %%r13, 56(%%rsp)\n\t"
        // Lower half, limbs 0..7 in rbx rbp r8..r13, its carry in r14 r15.
        "tvzero %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15\n\t"
        "movq 0(%%rsi), %%rdx\n\t"
        "tvstep 8, %%rbp, %%r8\n\t"
        "tvstep 16, %%r8, %%r9\n\t"
        "tvstep 24, %%r9, %%r10\n\t"
        "tvstep 32, %%r10, %%r11\n\t"
        "tvstep 40, %%r11, %%r12\n\t"
        "tvstep 48, %%r12, %%r13\n\t"
        "tvstep 56, %%r13, %%r14\n\t"
        "tvtop %%r14\n\t"
        "movq 8(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 16, %%r9, %%r10\n\t"
        "tvstep 24, %%r10, %%r11\n\t"
        "tvstep 32, %%r11, %%r12\n\t"
        "tvstep 40, %%r12, %%r13\n\t"
        "tvstep 48, %%r13, %%r14\n\t"
        "movl $0, %%eax\n\t"
        "adcxq %%rax, %%r14\n\t"
        "adoxq %%rax, %%r15\n\t"
        "adcxq %%rax, %%r15\n\t"
        "movq 16(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 24, %%r11, %%r12\n\t"
        "tvstep 32, %%r12, %%r13\n\t"
        "tvstep 40, %%r13, %%r14\n\t"
        "movl $0, %%eax\n\t"
        "adcxq %%rax, %%r14\n\t"
        "adoxq %%rax, %%r15\n\t"
        "adcxq %%rax, %%r15\n\t"
        "movq 24(%%rsi), %%rdx\n\t"
        "xorl %%eax, %%eax\n\t"
        "tvstep 32, %%r13, %%r14\n\t"
        "movl $0, %%eax\n\t"
        "adcxq %%rax, %%r14\n\t"
        "adoxq %%rax, %%r15\n\t"
        "adcxq %%rax, %%r15\n\t"
        "xorl %%eax, %%eax\n\t"
        "movq 0(%%rsi), %%rdx\n\t"
        "mulxq %%rdx, %%rbx, %%rdi\n\t"
        "adcxq %%rbp, %%rbp\n\t"
        "adoxq %%rdi, %%rbp\n\t"
        "tvsq 8, %%r8, %%r9\n\t"
        "tvsq 16, %%r10, %%r11\n\t"
        "tvsq 24, %%r12, %%r13\n\t"
        "movl $0, %%eax\n\t"
        "adcxq %%r14, %%r14\n\t"
        "adoxq %%rax, %%r14\n\t"
        "adcxq %%r15, %%r15\n\t"
        "adoxq %%rax, %%r15\n\t"
        // Reduction of the lower half with its carry above it: r14 in the
        // ninth register (rsi), r15 joins the tenth limb in the first row;
        // then r15 is zero for the carries. r14 holds m'.
        "movq %%r14, %%rsi\n\t"
        "movq 64(%%rsp), %%r14\n\t"
        "tvred %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%rsi, %%r15, %%rax\n\t"
        "xorl %%r15d, %%r15d\n\t"
        "tvred %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%rsi, %%rbx\n\t"
        "tvred %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%rsi, %%rbx, %%rbp\n\t"
        "tvred %%r9, %%r10, %%r11, %%r12, %%r13, %%rsi, %%rbx, %%rbp, %%r8\n\t"
        "tvred %%r10, %%r11, %%r12, %%r13, %%rsi, %%rbx, %%rbp, %%r8, %%r9\n\t"
        "tvred %%r11, %%r12, %%r13, %%rsi, %%rbx, %%rbp, %%r8, %%r9, %%r10\n\t"
        "tvred %%r12, %%r13, %%rsi, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11\n\t"
        "tvred %%r13, %%rsi, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12\n\t"
        ".purgem tvred\n\t"
        ".purgem tvtop\n\t"
        ".purgem tvsq\n\t"
        ".purgem tvstep\n\t"
        // Plus the upper half: below 2m, in rsi rbx rbp r8..r12, r13 above.
        "addq 0(%%rsp), %%rsi\n\t"
        "adcq 8(%%rsp), %%rbx\n\t"
        "adcq 16(%%rsp), %%rbp\n\t"
        "adcq 24(%%rsp), %%r8\n\t"
        "adcq 32(%%rsp), %%r9\n\t"
        "adcq 40(%%rsp), %%r10\n\t"
        "adcq 48(%%rsp), %%r11\n\t"
        "adcq 56(%%rsp), %%r12\n\t"
        "adcq $0, %%r13\n\t"
        "tvfinal %%rsi, %%rbx, %%rbp, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13\n\t"
        ".purgem tvfinal\n\t"
        ".purgem tvst8\n\t"
        ".purgem tvrow8\n\t"
        ".purgem tvzero\n\t"
        : "+S"(ap), "+c"(mm), "+D"(rp), "+a"(mpv)
        :
        : "rbx", "rdx", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory");
}

#undef TAVEL_BN_ZERO_DEF
#undef TAVEL_BN_ROW8_DEF
#undef TAVEL_BN_FINAL_DEF

}  // namespace tavel::bignum::eng
#endif
