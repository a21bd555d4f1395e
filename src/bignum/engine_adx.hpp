// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The row kernels of engine.hpp in x86-64 assembly for processors with BMI2
// and ADX (chosen through frame/cpu.hpp by the caller): mulx forms each
// 128-bit product; adcx adds the low halves into t and adox the high halves
// of the previous limb, so the two carries never wait for each other.
#pragma once

#include "engine.hpp"

#if TAVEL_BN_ADX
namespace tavel::bignum::eng {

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

}  // namespace tavel::bignum::eng
#endif
