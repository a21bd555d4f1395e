// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The row kernels of engine.hpp in x86-64 assembly for processors with BMI2
// and ADX (chosen through frame/cpu.hpp by the caller): mulx forms each
// 128-bit product; adcx adds the low halves into t and adox the high halves
// of the previous limb, so the two carries never wait for each other.
#pragma once

#include "engine.hpp"
#include "mont8_adx.hpp"

#if TAVEL_BN_ADX
namespace tavel::bignum::eng {

// The window registers zeroed (rbx, r8-r14).
#define TAVEL_BN_ZERO_WINDOW \
    "xorl %%ebx, %%ebx\n\t" \
    "xorl %%r8d, %%r8d\n\t" \
    "xorl %%r9d, %%r9d\n\t" \
    "xorl %%r10d, %%r10d\n\t" \
    "xorl %%r11d, %%r11d\n\t" \
    "xorl %%r12d, %%r12d\n\t" \
    "xorl %%r13d, %%r13d\n\t" \
    "xorl %%r14d, %%r14d\n\t"

// The pairs of limbs of a row, shared by the even and odd sizes: t += a*b
// (ADDMUL) or t = a*b (MUL), h0 carrying the high half into the next pair.
#define TAVEL_BN_ADDMUL_PAIRS \
    "xorl %k[h0], %k[h0]\n\t" \
    ".set .Ltvbo, 0\n\t" \
    ".rept %c[pairs]\n\t" \
    "mulxq .Ltvbo(%[a]), %[lo], %[h1]\n\t" \
    "adcxq .Ltvbo(%[t]), %[lo]\n\t" \
    "adoxq %[h0], %[lo]\n\t" \
    "movq %[lo], .Ltvbo(%[t])\n\t" \
    "mulxq .Ltvbo+8(%[a]), %[lo], %[h0]\n\t" \
    "adcxq .Ltvbo+8(%[t]), %[lo]\n\t" \
    "adoxq %[h1], %[lo]\n\t" \
    "movq %[lo], .Ltvbo+8(%[t])\n\t" \
    ".set .Ltvbo, .Ltvbo+16\n\t" \
    ".endr\n\t"
#define TAVEL_BN_MUL_PAIRS \
    "xorl %k[h0], %k[h0]\n\t" \
    ".set .Ltvbo, 0\n\t" \
    ".rept %c[pairs]\n\t" \
    "mulxq .Ltvbo(%[a]), %[lo], %[h1]\n\t" \
    "adcxq %[h0], %[lo]\n\t" \
    "movq %[lo], .Ltvbo(%[t])\n\t" \
    "mulxq .Ltvbo+8(%[a]), %[lo], %[h0]\n\t" \
    "adcxq %[h1], %[lo]\n\t" \
    "movq %[lo], .Ltvbo+8(%[t])\n\t" \
    ".set .Ltvbo, .Ltvbo+16\n\t" \
    ".endr\n\t"
// Operands of a row; T_CONSTRAINT "+m" when t is read, "=m" when not.
#define TAVEL_BN_ROW_OPERANDS(T_CONSTRAINT) \
    : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), T_CONSTRAINT(*reinterpret_cast<Arr *>(t)) \
    : [a] "r"(a), [t] "r"(t), "d"(b), [pairs] "n"(N / 2), "m"(*reinterpret_cast<const Arr *>(a)) \
    : "cc"
struct AdxKernel {
    template <int L>
    static constexpr bool kSqrCross = L == 8 || L == 16;
    template <int L>
    static constexpr bool kRedcWhole = L == 8;
    template <int L>
    static constexpr bool kMontWhole = L == 8;

    template <int L>
    static void mont_mul(W *r, const W *a, const W *b, const W *m, W mp) noexcept {
        static_assert(L == 8);
        mont_mul8_adx(r, a, b, m, mp);
    }
    template <int L>
    static void mont_sqr(W *r, const W *a, const W *m, W mp) noexcept {
        static_assert(L == 8);
        mont_sqr8_adx(r, a, m, mp);
    }

    // t[0..15] = the cross products a_i*a_j (i < j) of 8 limbs: each row adds
    // into a window of eight registers, whose lowest limb is then final and
    // stored, its register taking the next limb above.
    template <int L>
    static void sqr_cross(W *t, const W *a) noexcept {
        static_assert(L == 8 || L == 16);
        if constexpr (L == 16) {
            // Halves a = A0 + A1*R_8: the cross products of each half, and
            // A0*A1 added in the middle.
            sqr_cross<8>(t, a);
            sqr_cross<8>(t + 16, a + 8);
            W p[16];
            mul_halves(p, a);
            add_middle(t, p);
            return;
        }
        __asm__ volatile(
            TAVEL_BN_STEP_DEF
            TAVEL_BN_ZERO_WINDOW
            "movq 0(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 8, %%rbx, %%r8\n\t"
            "tvstep 16, %%r8, %%r9\n\t"
            "tvstep 24, %%r9, %%r10\n\t"
            "tvstep 32, %%r10, %%r11\n\t"
            "tvstep 40, %%r11, %%r12\n\t"
            "tvstep 48, %%r12, %%r13\n\t"
            "tvstep 56, %%r13, %%r14\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r14\n\t"
            "movq %%rbx, 8(%%rcx)\n\t"
            "xorl %%ebx, %%ebx\n\t"
            "movq 8(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 16, %%r9, %%r10\n\t"
            "tvstep 24, %%r10, %%r11\n\t"
            "tvstep 32, %%r11, %%r12\n\t"
            "tvstep 40, %%r12, %%r13\n\t"
            "tvstep 48, %%r13, %%r14\n\t"
            "tvstep 56, %%r14, %%rbx\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%rbx\n\t"
            "movq %%r8, 16(%%rcx)\n\t"
            "xorl %%r8d, %%r8d\n\t"
            "movq 16(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 24, %%r11, %%r12\n\t"
            "tvstep 32, %%r12, %%r13\n\t"
            "tvstep 40, %%r13, %%r14\n\t"
            "tvstep 48, %%r14, %%rbx\n\t"
            "tvstep 56, %%rbx, %%r8\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r8\n\t"
            "movq %%r9, 24(%%rcx)\n\t"
            "xorl %%r9d, %%r9d\n\t"
            "movq 24(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 32, %%r13, %%r14\n\t"
            "tvstep 40, %%r14, %%rbx\n\t"
            "tvstep 48, %%rbx, %%r8\n\t"
            "tvstep 56, %%r8, %%r9\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r9\n\t"
            "movq %%r10, 32(%%rcx)\n\t"
            "xorl %%r10d, %%r10d\n\t"
            "movq 32(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 40, %%rbx, %%r8\n\t"
            "tvstep 48, %%r8, %%r9\n\t"
            "tvstep 56, %%r9, %%r10\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r10\n\t"
            "movq %%r11, 40(%%rcx)\n\t"
            "xorl %%r11d, %%r11d\n\t"
            "movq 40(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 48, %%r9, %%r10\n\t"
            "tvstep 56, %%r10, %%r11\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r11\n\t"
            "movq %%r12, 48(%%rcx)\n\t"
            "xorl %%r12d, %%r12d\n\t"
            "movq 48(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 56, %%r11, %%r12\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r12\n\t"
            "movq %%r13, 56(%%rcx)\n\t"
            "movq %%r14, 64(%%rcx)\n\t"
            "movq %%rbx, 72(%%rcx)\n\t"
            "movq %%r8, 80(%%rcx)\n\t"
            "movq %%r9, 88(%%rcx)\n\t"
            "movq %%r10, 96(%%rcx)\n\t"
            "movq %%r11, 104(%%rcx)\n\t"
            "movq %%r12, 112(%%rcx)\n\t"
            "movq $0, 0(%%rcx)\n\t"
            "movq $0, 120(%%rcx)\n\t"
            ".purgem tvstep\n\t"
            :
            : "S"(a), "c"(t), "m"(*reinterpret_cast<const W(*)[8]>(a))
            : "rax", "rbx", "rdx", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "cc",
              "memory");
    }

    // p[0..15] = a[0..7] * a[8..15]: each row adds into a window of nine
    // registers, whose lowest limb is then final and stored.
    static void mul_halves(W *p, const W *a) noexcept {
        __asm__ volatile(
            TAVEL_BN_STEP_DEF
            TAVEL_BN_ZERO_WINDOW
            "xorl %%r15d, %%r15d\n\t"
            "movq 64(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%rbx, %%r8\n\t"
            "tvstep 8, %%r8, %%r9\n\t"
            "tvstep 16, %%r9, %%r10\n\t"
            "tvstep 24, %%r10, %%r11\n\t"
            "tvstep 32, %%r11, %%r12\n\t"
            "tvstep 40, %%r12, %%r13\n\t"
            "tvstep 48, %%r13, %%r14\n\t"
            "tvstep 56, %%r14, %%r15\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r15\n\t"
            "movq %%rbx, 0(%%rcx)\n\t"
            "xorl %%ebx, %%ebx\n\t"
            "movq 72(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r8, %%r9\n\t"
            "tvstep 8, %%r9, %%r10\n\t"
            "tvstep 16, %%r10, %%r11\n\t"
            "tvstep 24, %%r11, %%r12\n\t"
            "tvstep 32, %%r12, %%r13\n\t"
            "tvstep 40, %%r13, %%r14\n\t"
            "tvstep 48, %%r14, %%r15\n\t"
            "tvstep 56, %%r15, %%rbx\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%rbx\n\t"
            "movq %%r8, 8(%%rcx)\n\t"
            "xorl %%r8d, %%r8d\n\t"
            "movq 80(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r9, %%r10\n\t"
            "tvstep 8, %%r10, %%r11\n\t"
            "tvstep 16, %%r11, %%r12\n\t"
            "tvstep 24, %%r12, %%r13\n\t"
            "tvstep 32, %%r13, %%r14\n\t"
            "tvstep 40, %%r14, %%r15\n\t"
            "tvstep 48, %%r15, %%rbx\n\t"
            "tvstep 56, %%rbx, %%r8\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r8\n\t"
            "movq %%r9, 16(%%rcx)\n\t"
            "xorl %%r9d, %%r9d\n\t"
            "movq 88(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r10, %%r11\n\t"
            "tvstep 8, %%r11, %%r12\n\t"
            "tvstep 16, %%r12, %%r13\n\t"
            "tvstep 24, %%r13, %%r14\n\t"
            "tvstep 32, %%r14, %%r15\n\t"
            "tvstep 40, %%r15, %%rbx\n\t"
            "tvstep 48, %%rbx, %%r8\n\t"
            "tvstep 56, %%r8, %%r9\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r9\n\t"
            "movq %%r10, 24(%%rcx)\n\t"
            "xorl %%r10d, %%r10d\n\t"
            "movq 96(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r11, %%r12\n\t"
            "tvstep 8, %%r12, %%r13\n\t"
            "tvstep 16, %%r13, %%r14\n\t"
            "tvstep 24, %%r14, %%r15\n\t"
            "tvstep 32, %%r15, %%rbx\n\t"
            "tvstep 40, %%rbx, %%r8\n\t"
            "tvstep 48, %%r8, %%r9\n\t"
            "tvstep 56, %%r9, %%r10\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r10\n\t"
            "movq %%r11, 32(%%rcx)\n\t"
            "xorl %%r11d, %%r11d\n\t"
            "movq 104(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r12, %%r13\n\t"
            "tvstep 8, %%r13, %%r14\n\t"
            "tvstep 16, %%r14, %%r15\n\t"
            "tvstep 24, %%r15, %%rbx\n\t"
            "tvstep 32, %%rbx, %%r8\n\t"
            "tvstep 40, %%r8, %%r9\n\t"
            "tvstep 48, %%r9, %%r10\n\t"
            "tvstep 56, %%r10, %%r11\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r11\n\t"
            "movq %%r12, 40(%%rcx)\n\t"
            "xorl %%r12d, %%r12d\n\t"
            "movq 112(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r13, %%r14\n\t"
            "tvstep 8, %%r14, %%r15\n\t"
            "tvstep 16, %%r15, %%rbx\n\t"
            "tvstep 24, %%rbx, %%r8\n\t"
            "tvstep 32, %%r8, %%r9\n\t"
            "tvstep 40, %%r9, %%r10\n\t"
            "tvstep 48, %%r10, %%r11\n\t"
            "tvstep 56, %%r11, %%r12\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r12\n\t"
            "movq %%r13, 48(%%rcx)\n\t"
            "xorl %%r13d, %%r13d\n\t"
            "movq 120(%%rsi), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "tvstep 0, %%r14, %%r15\n\t"
            "tvstep 8, %%r15, %%rbx\n\t"
            "tvstep 16, %%rbx, %%r8\n\t"
            "tvstep 24, %%r8, %%r9\n\t"
            "tvstep 32, %%r9, %%r10\n\t"
            "tvstep 40, %%r10, %%r11\n\t"
            "tvstep 48, %%r11, %%r12\n\t"
            "tvstep 56, %%r12, %%r13\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, %%r13\n\t"
            "movq %%r14, 56(%%rcx)\n\t"
            "movq %%r15, 64(%%rcx)\n\t"
            "movq %%rbx, 72(%%rcx)\n\t"
            "movq %%r8, 80(%%rcx)\n\t"
            "movq %%r9, 88(%%rcx)\n\t"
            "movq %%r10, 96(%%rcx)\n\t"
            "movq %%r11, 104(%%rcx)\n\t"
            "movq %%r12, 112(%%rcx)\n\t"
            "movq %%r13, 120(%%rcx)\n\t"
            ".purgem tvstep\n\t"
            :
            : "S"(a), "c"(p)
            : "rax", "rbx", "rdx", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
              "cc", "memory");
    }

    // t[8..31] += p[0..15], the carry taken through to t[31].
    static void add_middle(W *t, const W *p) noexcept {
        W x;
        __asm__ volatile(
            "movq 0(%[p]), %[x]\n\t"
            "addq %[x], 64(%[t])\n\t"
            ".set .Ltvbo, 8\n\t"
            ".rept 15\n\t"
            "movq .Ltvbo(%[p]), %[x]\n\t"
            "adcq %[x], 64+.Ltvbo(%[t])\n\t"
            ".set .Ltvbo, .Ltvbo+8\n\t"
            ".endr\n\t"
            ".set .Ltvbo, 192\n\t"
            ".rept 8\n\t"
            "adcq $0, .Ltvbo(%[t])\n\t"
            ".set .Ltvbo, .Ltvbo+8\n\t"
            ".endr\n\t"
            : [x] "=&r"(x)
            : [t] "r"(t), [p] "r"(p)
            : "cc", "memory");
    }

    // r = t*R_8^-1 mod m on 8 limbs for t (16 limbs) below m*R_8: r below m.
    // The reduction rows run on the low half with the accumulator in nine
    // registers that rotate (a macro gives one row: t += u*m, which clears
    // limb 0, whose register then takes the carry above the top limb; it is
    // invoked with the registers in their order for the row); then the high
    // half is added and m subtracted once, chosen by cmov.
    template <int L>
    static void redc_whole(W *r, const W *t, const W *m, W mp) noexcept {
        static_assert(L == 8);
        const struct {
            W mp;        // offset 0
            W *r;        // 8
            const W *t;  // 16
        } f = {mp, r, t};
        __asm__ volatile(
            ".macro tvred t0, t1, t2, t3, t4, t5, t6, t7, t8\n\t"
            "movq \\t0, %%rdx\n\t"
            "imulq 0(%%rcx), %%rdx\n\t"
            "xorl %%eax, %%eax\n\t"
            "mulxq 0(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t0\n\t"
            "adoxq %%rdi, \\t1\n\t"
            "mulxq 8(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t1\n\t"
            "adoxq %%rdi, \\t2\n\t"
            "mulxq 16(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t2\n\t"
            "adoxq %%rdi, \\t3\n\t"
            "mulxq 24(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t3\n\t"
            "adoxq %%rdi, \\t4\n\t"
            "mulxq 32(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t4\n\t"
            "adoxq %%rdi, \\t5\n\t"
            "mulxq 40(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t5\n\t"
            "adoxq %%rdi, \\t6\n\t"
            "mulxq 48(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t6\n\t"
            "adoxq %%rdi, \\t7\n\t"
            "mulxq 56(%%rsi), %%rax, %%rdi\n\t"
            "adcxq %%rax, \\t7\n\t"
            "adoxq %%rdi, \\t8\n\t"
            "movl $0, %%eax\n\t"
            "adcxq %%rax, \\t8\n\t"
            "adcxq %%rax, \\t0\n\t"
            "adoxq %%rax, \\t0\n\t"
            ".endm\n\t"
            "movq 16(%%rcx), %%rdi\n\t"
            "movq 0(%%rdi), %%rbx\n\t"
            "movq 8(%%rdi), %%r8\n\t"
            "movq 16(%%rdi), %%r9\n\t"
            "movq 24(%%rdi), %%r10\n\t"
            "movq 32(%%rdi), %%r11\n\t"
            "movq 40(%%rdi), %%r12\n\t"
            "movq 48(%%rdi), %%r13\n\t"
            "movq 56(%%rdi), %%r14\n\t"
            "xorl %%r15d, %%r15d\n\t"
            "tvred %%rbx, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15\n\t"
            "tvred %%r8, %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx\n\t"
            "tvred %%r9, %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%r8\n\t"
            "tvred %%r10, %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%r8, %%r9\n\t"
            "tvred %%r11, %%r12, %%r13, %%r14, %%r15, %%rbx, %%r8, %%r9, %%r10\n\t"
            "tvred %%r12, %%r13, %%r14, %%r15, %%rbx, %%r8, %%r9, %%r10, %%r11\n\t"
            "tvred %%r13, %%r14, %%r15, %%rbx, %%r8, %%r9, %%r10, %%r11, %%r12\n\t"
            "tvred %%r14, %%r15, %%rbx, %%r8, %%r9, %%r10, %%r11, %%r12, %%r13\n\t"
            ".purgem tvred\n\t"
            "movq 16(%%rcx), %%rdi\n\t"
            "addq 64(%%rdi), %%r15\n\t"
            "adcq 72(%%rdi), %%rbx\n\t"
            "adcq 80(%%rdi), %%r8\n\t"
            "adcq 88(%%rdi), %%r9\n\t"
            "adcq 96(%%rdi), %%r10\n\t"
            "adcq 104(%%rdi), %%r11\n\t"
            "adcq 112(%%rdi), %%r12\n\t"
            "adcq 120(%%rdi), %%r13\n\t"
            "adcq $0, %%r14\n\t"
            "movq 8(%%rcx), %%rdi\n\t"
            "movq %%r15, 0(%%rdi)\n\t"
            "movq %%rbx, 8(%%rdi)\n\t"
            "movq %%r8, 16(%%rdi)\n\t"
            "movq %%r9, 24(%%rdi)\n\t"
            "movq %%r10, 32(%%rdi)\n\t"
            "movq %%r11, 40(%%rdi)\n\t"
            "movq %%r12, 48(%%rdi)\n\t"
            "movq %%r13, 56(%%rdi)\n\t"
            "subq 0(%%rsi), %%r15\n\t"
            "sbbq 8(%%rsi), %%rbx\n\t"
            "sbbq 16(%%rsi), %%r8\n\t"
            "sbbq 24(%%rsi), %%r9\n\t"
            "sbbq 32(%%rsi), %%r10\n\t"
            "sbbq 40(%%rsi), %%r11\n\t"
            "sbbq 48(%%rsi), %%r12\n\t"
            "sbbq 56(%%rsi), %%r13\n\t"
            "sbbq $0, %%r14\n\t"
            "movq 0(%%rdi), %%rax\n\t"
            "cmovncq %%r15, %%rax\n\t"
            "movq %%rax, 0(%%rdi)\n\t"
            "movq 8(%%rdi), %%rax\n\t"
            "cmovncq %%rbx, %%rax\n\t"
            "movq %%rax, 8(%%rdi)\n\t"
            "movq 16(%%rdi), %%rax\n\t"
            "cmovncq %%r8, %%rax\n\t"
            "movq %%rax, 16(%%rdi)\n\t"
            "movq 24(%%rdi), %%rax\n\t"
            "cmovncq %%r9, %%rax\n\t"
            "movq %%rax, 24(%%rdi)\n\t"
            "movq 32(%%rdi), %%rax\n\t"
            "cmovncq %%r10, %%rax\n\t"
            "movq %%rax, 32(%%rdi)\n\t"
            "movq 40(%%rdi), %%rax\n\t"
            "cmovncq %%r11, %%rax\n\t"
            "movq %%rax, 40(%%rdi)\n\t"
            "movq 48(%%rdi), %%rax\n\t"
            "cmovncq %%r12, %%rax\n\t"
            "movq %%rax, 48(%%rdi)\n\t"
            "movq 56(%%rdi), %%rax\n\t"
            "cmovncq %%r13, %%rax\n\t"
            "movq %%rax, 56(%%rdi)\n\t"
            :
            : "S"(m), "c"(&f)  // f, t, m and r through "memory"
            : "rax", "rbx", "rdx", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
              "cc", "memory");
    }

    template <int N>
    static W row(W *t, const W *a, W b) noexcept {
        using Arr = W[N];
        W lo, h0, h1;
        if constexpr (N % 2 == 0) {
            __asm__(
                TAVEL_BN_ADDMUL_PAIRS
                "movl $0, %k[lo]\n\t"
                "adcxq %[lo], %[h0]\n\t"
                "adoxq %[lo], %[h0]\n\t"
                TAVEL_BN_ROW_OPERANDS("+m"));
            return h0;
        } else {
            __asm__(
                TAVEL_BN_ADDMUL_PAIRS
                "mulxq .Ltvbo(%[a]), %[lo], %[h1]\n\t"
                "adcxq .Ltvbo(%[t]), %[lo]\n\t"
                "adoxq %[h0], %[lo]\n\t"
                "movq %[lo], .Ltvbo(%[t])\n\t"
                "movl $0, %k[lo]\n\t"
                "adcxq %[lo], %[h1]\n\t"
                "adoxq %[lo], %[h1]\n\t"
                TAVEL_BN_ROW_OPERANDS("+m"));
            return h1;
        }
    }

    // t[0..N-1] = a[0..N-1] * b (t not read), carry limb returned.
    template <int N>
    static W row_mul(W *t, const W *a, W b) noexcept {
        using Arr = W[N];
        W lo, h0, h1;
        if constexpr (N % 2 == 0) {
            __asm__(
                TAVEL_BN_MUL_PAIRS
                "movl $0, %k[lo]\n\t"
                "adcxq %[lo], %[h0]\n\t"
                TAVEL_BN_ROW_OPERANDS("=m"));
            return h0;
        } else {
            __asm__(
                TAVEL_BN_MUL_PAIRS
                "mulxq .Ltvbo(%[a]), %[lo], %[h1]\n\t"
                "adcxq %[h0], %[lo]\n\t"
                "movq %[lo], .Ltvbo(%[t])\n\t"
                "movl $0, %k[lo]\n\t"
                "adcxq %[lo], %[h1]\n\t"
                TAVEL_BN_ROW_OPERANDS("=m"));
            return h1;
        }
    }

    // r = x + hi*R_L - m if that is not negative, else x: sub/sbb, then cmov
    // (no branch on the values). r must not overlap x or m.
    template <int L>
    static void final_sub(W *r, const W *x, W hi, const W *m) noexcept {
        using Arr = W[L];
        W tmp;
        __asm__(
            "movq 0(%[x]), %[tmp]\n\t"
            "subq 0(%[m]), %[tmp]\n\t"
            "movq %[tmp], 0(%[r])\n\t"
            ".set .Ltvbo, 8\n\t"
            ".rept %c[cnt] - 1\n\t"
            "movq .Ltvbo(%[x]), %[tmp]\n\t"
            "sbbq .Ltvbo(%[m]), %[tmp]\n\t"
            "movq %[tmp], .Ltvbo(%[r])\n\t"
            ".set .Ltvbo, .Ltvbo+8\n\t"
            ".endr\n\t"
            "sbbq $0, %[hi]\n\t"
            ".set .Ltvbo, 0\n\t"
            ".rept %c[cnt]\n\t"
            "movq .Ltvbo(%[r]), %[tmp]\n\t"
            "cmovcq .Ltvbo(%[x]), %[tmp]\n\t"
            "movq %[tmp], .Ltvbo(%[r])\n\t"
            ".set .Ltvbo, .Ltvbo+8\n\t"
            ".endr\n\t"
            : [tmp] "=&r"(tmp), [hi] "+&r"(hi), "=m"(*reinterpret_cast<Arr *>(r))
            : [r] "r"(r), [x] "r"(x), [m] "r"(m), [cnt] "n"(L),
              "m"(*reinterpret_cast<const Arr *>(x)), "m"(*reinterpret_cast<const Arr *>(m))
            : "cc");
    }

    // All L reduction rows in one block. The next quotient digit is formed
    // from limb 1 of the row just done while it is still in a register.
    template <int L>
    static W redc_rows(W *t, const W *m, W mp) noexcept {
        static_assert(L >= 4 && L % 2 == 0);
        using Arr = W[2 * L];
        W lo, h0, h1, nu, c = 0, u = static_cast<W>(t[0] * mp);
        W *tp = t;
        unsigned cnt = L;
        __asm__(
            "1:\n\t"
            "xorl %k[h0], %k[h0]\n\t"
            "mulxq 0(%[m]), %[lo], %[h1]\n\t"
            "adcxq 0(%[t]), %[lo]\n\t"
            "mulxq 8(%[m]), %[lo], %[h0]\n\t"
            "adcxq 8(%[t]), %[lo]\n\t"
            "adoxq %[h1], %[lo]\n\t"
            "movq %[lo], 8(%[t])\n\t"
            "movq %[lo], %[nu]\n\t"
            ".set .Ltvbo, 16\n\t"
            ".rept %c[pairs]\n\t"
            "mulxq .Ltvbo(%[m]), %[lo], %[h1]\n\t"
            "adcxq .Ltvbo(%[t]), %[lo]\n\t"
            "adoxq %[h0], %[lo]\n\t"
            "movq %[lo], .Ltvbo(%[t])\n\t"
            "mulxq .Ltvbo+8(%[m]), %[lo], %[h0]\n\t"
            "adcxq .Ltvbo+8(%[t]), %[lo]\n\t"
            "adoxq %[h1], %[lo]\n\t"
            "movq %[lo], .Ltvbo+8(%[t])\n\t"
            ".set .Ltvbo, .Ltvbo+16\n\t"
            ".endr\n\t"
            "movl $0, %k[lo]\n\t"
            "adcxq %[lo], %[h0]\n\t"
            "adoxq %[lo], %[h0]\n\t"
            "imulq %[mp], %[nu]\n\t"
            "addq %[c], %[h0]\n\t"
            "movl $0, %k[c]\n\t"
            "adcq $0, %[c]\n\t"
            "addq %[h0], %c[top](%[t])\n\t"
            "adcq $0, %[c]\n\t"
            "movq %[nu], %%rdx\n\t"
            "leaq 8(%[t]), %[t]\n\t"
            "decl %[cnt]\n\t"
            "jnz 1b\n\t"
            : [lo] "=&r"(lo), [h0] "=&r"(h0), [h1] "=&r"(h1), [nu] "=&r"(nu), [c] "+&r"(c),
              [t] "+&r"(tp), [cnt] "+&r"(cnt), "+&d"(u), "+m"(*reinterpret_cast<Arr *>(t))
            : [m] "r"(m), [mp] "r"(mp), [pairs] "n"((L - 2) / 2), [top] "n"(8 * L),
              "m"(*reinterpret_cast<const W(*)[L]>(m))
            : "cc");
        return c;
    }

    // t = 2*t + the squares a_i^2: one carry chain doubles, the other adds.
    template <int L>
    static void sqr_finish(W *t, const W *a) noexcept {
        using Arr = W[2 * L];
        W lo, hi, x0, x1, d;
        __asm__(
            "xorl %k[lo], %k[lo]\n\t"
            ".set .Ltvbo, 0\n\t"
            ".rept %c[cnt]\n\t"
            "movq .Ltvbo(%[a]), %%rdx\n\t"
            "mulxq %%rdx, %[lo], %[hi]\n\t"
            "movq 2*.Ltvbo(%[t]), %[x0]\n\t"
            "movq 2*.Ltvbo+8(%[t]), %[x1]\n\t"
            "adcxq %[x0], %[x0]\n\t"
            "adoxq %[lo], %[x0]\n\t"
            "adcxq %[x1], %[x1]\n\t"
            "adoxq %[hi], %[x1]\n\t"
            "movq %[x0], 2*.Ltvbo(%[t])\n\t"
            "movq %[x1], 2*.Ltvbo+8(%[t])\n\t"
            ".set .Ltvbo, .Ltvbo+8\n\t"
            ".endr\n\t"
            : [lo] "=&r"(lo), [hi] "=&r"(hi), [x0] "=&r"(x0), [x1] "=&r"(x1), "=&d"(d),
              "+m"(*reinterpret_cast<Arr *>(t))
            : [a] "r"(a), [t] "r"(t), [cnt] "n"(L), "m"(*reinterpret_cast<const W(*)[L]>(a))
            : "cc");
    }
};
#undef TAVEL_BN_ADDMUL_PAIRS
#undef TAVEL_BN_MUL_PAIRS
#undef TAVEL_BN_ROW_OPERANDS
#undef TAVEL_BN_STEP_DEF
#undef TAVEL_BN_ZERO_WINDOW

}  // namespace tavel::bignum::eng
#endif
