// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Montgomery arithmetic on native limbs: 64-bit limbs with 128-bit products
// on 64-bit hosts, 32-bit limbs with 64-bit products elsewhere. Limb arrays
// are little-endian (limb 0 least significant); R_L = 2^(limb bits * L).
//
// Products are computed whole (operand scanning), then reduced word by word
// (Montgomery reduction), then one subtraction of m without a branch. With
// operands below m every result is fully reduced; every routine here runs
// in time independent of the operand values. The row kernel (t += a*b over
// N limbs) has a plain form here and, on x86-64 processors with BMI2 and ADX,
// an assembly form with two interleaved carry chains (engine_adx.hpp).
#pragma once

#include <cstdint>
#include <type_traits>

#include "bignum.hpp"
#include "../frame/cpu.hpp"

#if (defined(__x86_64__) || defined(_M_X64)) && defined(__SIZEOF_INT128__)
#define TAVEL_BN_LIMB64 1
#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_BN_ADX 1
#endif
#elif defined(__SIZEOF_INT128__) && (UINTPTR_MAX > 0xffffffffu)
#define TAVEL_BN_LIMB64 1
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_BN_SELECT_AVX2 1
#endif

namespace tavel::bignum::eng {

#if TAVEL_BN_LIMB64
using W = uint64_t;
__extension__ typedef unsigned __int128 DW;
#else
using W = uint32_t;
using DW = uint64_t;
#endif
constexpr int kWB = static_cast<int>(sizeof(W) * 8);
constexpr int kWordsPerLimb = kWB / 32;
constexpr int kMaxLimbs = kMaxWords / kWordsPerLimb;

// ---- row kernels: t[0..N-1] += a[0..N-1] * b, carry limb returned ----------

inline W row_var(W *t, const W *a, W b, int len) noexcept {
#if !TAVEL_BN_LIMB64 && defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
    // i386: the compiler spills the 64-bit sum to the stack; this keeps the
    // carry in a register (mul, then two add/adc pairs per word).
    W c;
    if (len <= 0) return 0;
    __asm__(
        "xorl %[c], %[c]\n\t"
        "1:\n\t"
        "movl (%[a]), %%eax\n\t"
        "mull %[b]\n\t"
        "addl (%[t]), %%eax\n\t"
        "adcl $0, %%edx\n\t"
        "addl %[c], %%eax\n\t"
        "adcl $0, %%edx\n\t"
        "movl %%eax, (%[t])\n\t"
        "movl %%edx, %[c]\n\t"
        "leal 4(%[a]), %[a]\n\t"
        "leal 4(%[t]), %[t]\n\t"
        "decl %[n]\n\t"
        "jnz 1b\n\t"
        : [c] "=&r"(c), [a] "+r"(a), [t] "+r"(t), [n] "+r"(len)
        : [b] "m"(b)
        : "eax", "edx", "cc", "memory");
    return c;
#else
    DW c = 0;
    for (int j = 0; j < len; ++j) {
        c += static_cast<DW>(a[j]) * b + t[j];
        t[j] = static_cast<W>(c);
        c >>= kWB;
    }
    return static_cast<W>(c);
#endif
}

inline void sqr_finish(W *t, const W *a, int L) noexcept;
inline void final_sub(W *r, const W *x, W hi, const W *m, int L) noexcept;

struct PlainKernel {
    // Whether the kernel has its own forms of the cross products of a
    // square (sqr_cross) and of the whole reduction (redc_whole) for L limbs.
    template <int L>
    static constexpr bool kSqrCross = false;
    template <int L>
    static constexpr bool kRedcWhole = false;
    // Whether it has its own whole Montgomery product and square (mont_mul,
    // mont_sqr) for L limbs.
    template <int L>
    static constexpr bool kMontWhole = false;
    // Montgomery reduction rows over t (2L limbs); returns the carry above
    // t[2L-1].
    template <int L>
    static W redc_rows(W *t, const W *m, W mp) noexcept {
        W carry = 0;
        for (int i = 0; i < L; ++i) {
            const W u = static_cast<W>(t[i] * mp);
            const W c = row<L>(t + i, m, u);
            const DW s = static_cast<DW>(t[i + L]) + c + carry;
            t[i + L] = static_cast<W>(s);
            carry = static_cast<W>(s >> kWB);
        }
        return carry;
    }
    template <int L>
    static void sqr_finish(W *t, const W *a) noexcept {
        eng::sqr_finish(t, a, L);
    }
    template <int N>
    static W row_mul(W *t, const W *a, W b) noexcept {
        DW c = 0;
        for (int j = 0; j < N; ++j) {
            c += static_cast<DW>(a[j]) * b;
            t[j] = static_cast<W>(c);
            c >>= kWB;
        }
        return static_cast<W>(c);
    }
    template <int L>
    static void final_sub(W *r, const W *x, W hi, const W *m) noexcept {
        eng::final_sub(r, x, hi, m, L);
    }
    template <int N>
    static W row(W *t, const W *a, W b) noexcept {
#if TAVEL_BN_LIMB64
        DW c = 0;
        for (int j = 0; j < N; ++j) {
            c += static_cast<DW>(a[j]) * b + t[j];
            t[j] = static_cast<W>(c);
            c >>= kWB;
        }
        return static_cast<W>(c);
#else
        return row_var(t, a, b, N);
#endif
    }
};

// ---- shared pieces ----------------------------------------------------------

// r = x (L limbs, plus the bit hi above them) minus m if that is not
// negative, else x; no branch on the values.
inline void final_sub(W *r, const W *x, W hi, const W *m, int L) noexcept {
    W d[kMaxLimbs];
    W br = 0;
    for (int j = 0; j < L; ++j) {
        const DW s = static_cast<DW>(x[j]) - m[j] - br;
        d[j] = static_cast<W>(s);
        br = static_cast<W>(s >> (2 * kWB - 1));
    }
    const W mask = W{0} - (hi | (br ^ 1));
    for (int j = 0; j < L; ++j) r[j] = (d[j] & mask) | (x[j] & ~mask);
}

// Adds the doubled cross products in t (2L limbs) and the squares a_i^2.
inline void sqr_finish(W *t, const W *a, int L) noexcept {
    W bit = 0;
    DW c = 0;
    for (int i = 0; i < L; ++i) {
        const W lo = t[2 * i], hi = t[2 * i + 1];
        const W nlo = static_cast<W>(lo << 1) | bit;
        const W nhi = static_cast<W>(hi << 1) | static_cast<W>(lo >> (kWB - 1));
        bit = hi >> (kWB - 1);
        const DW sq = static_cast<DW>(a[i]) * a[i];
        c += static_cast<DW>(nlo) + static_cast<W>(sq);
        t[2 * i] = static_cast<W>(c);
        c >>= kWB;
        c += static_cast<DW>(nhi) + static_cast<W>(sq >> kWB);
        t[2 * i + 1] = static_cast<W>(c);
        c >>= kWB;
    }
}

#if TAVEL_BN_SELECT_AVX2
// The lookup below in 32-byte vectors (select_avx2.cpp), entries of that
// many vectors; for processors with AVX2 (frame/cpu.hpp).
void select_avx2(W *__restrict r, const W *__restrict tab, int count, unsigned idx,
                 int vectors) noexcept;
#endif

// Constant-time table lookup: r = tab[idx * L .. idx * L + L - 1], every
// entry read and combined under a mask.
template <int L>
inline void select_fixed(W *__restrict r, const W *__restrict tab, int count, unsigned idx) noexcept {
#if TAVEL_BN_SELECT_AVX2
    if constexpr (L * sizeof(W) % 32 == 0) {
        if (cpu::has(cpu::kAvx2)) return select_avx2(r, tab, count, idx, static_cast<int>(L * sizeof(W) / 32));
    }
#endif
    W acc[L] = {};
    for (int k = 0; k < count; ++k) {
        const W mask = W{0} - static_cast<W>((static_cast<unsigned>(k) ^ idx) == 0);
        const W *e = tab + k * L;
        for (int j = 0; j < L; ++j) acc[j] |= e[j] & mask;
    }
    for (int j = 0; j < L; ++j) r[j] = acc[j];
}
inline void select(W *__restrict r, const W *__restrict tab, int count, unsigned idx, int L) noexcept {
    W acc[kMaxLimbs] = {};
    for (int k = 0; k < count; ++k) {
        const W mask = W{0} - static_cast<W>((static_cast<unsigned>(k) ^ idx) == 0);
        const W *e = tab + k * L;
        for (int j = 0; j < L; ++j) acc[j] |= e[j] & mask;
    }
    for (int j = 0; j < L; ++j) r[j] = acc[j];
}

// ---- Montgomery on a fixed number of limbs -----------------------------------

template <class K, int L>
struct Fixed {
    static constexpr int limbs = L;

    static void pick(W *r, const W *tab, int count, unsigned idx, int = L) noexcept {
        select_fixed<L>(r, tab, count, idx);
    }

    template <class BF>
    static void mul_full(W *t, const W *a, BF bf) noexcept {
        t[L] = K::template row_mul<L>(t, a, bf(0));
        for (int i = 1; i < L; ++i) t[i + L] = K::template row<L>(t + i, a, bf(i));
    }

    template <int I>
    static void sqr_rows(W *t, const W *a) noexcept {
        if constexpr (I < L - 1) {
            t[I + L] = K::template row<L - 1 - I>(t + 2 * I + 1, a + I + 1, a[I]);
            sqr_rows<I + 1>(t, a);
        }
    }

    static void sqr_full(W *t, const W *a) noexcept {
        if constexpr (K::template kSqrCross<L>) {
            K::template sqr_cross<L>(t, a);
            K::template sqr_finish<L>(t, a);
            return;
        }
        t[0] = 0;
        t[2 * L - 1] = 0;
        t[L] = K::template row_mul<L - 1>(t + 1, a + 1, a[0]);
        sqr_rows<1>(t, a);
        K::template sqr_finish<L>(t, a);
    }

    // r = t * R_L^-1 mod m for t < m * R_L; t (2L limbs) is destroyed.
    static void redc(W *r, W *t, const W *m, W mp) noexcept {
        if constexpr (K::template kRedcWhole<L>) {
            K::template redc_whole<L>(r, t, m, mp);
            return;
        }
        const W carry = K::template redc_rows<L>(t, m, mp);
        K::template final_sub<L>(r, t + L, carry, m);
    }

    static void mul(W *r, const W *a, const W *b, const W *m, W mp, int = L) noexcept {
        if constexpr (K::template kMontWhole<L>) {
            K::template mont_mul<L>(r, a, b, m, mp);
            return;
        }
        W t[2 * L];
        mul_full(t, a, [b](int i) { return b[i]; });
        redc(r, t, m, mp);
    }
    static void sqr(W *r, const W *a, const W *m, W mp, int = L) noexcept {
        if constexpr (K::template kMontWhole<L>) {
            K::template mont_sqr<L>(r, a, m, mp);
            return;
        }
        W t[2 * L];
        sqr_full(t, a);
        redc(r, t, m, mp);
    }
};

// ---- Montgomery on a run-time number of limbs (plain kernel) -----------------

struct Var {
    static void pick(W *r, const W *tab, int count, unsigned idx, int L) noexcept {
        select(r, tab, count, idx, L);
    }
    template <class BF>
    static void mul_full(W *t, const W *a, BF bf, int L) noexcept {
        for (int i = 0; i < L; ++i) t[i] = 0;
        for (int i = 0; i < L; ++i) t[i + L] = row_var(t + i, a, bf(i), L);
    }
    static void sqr_full(W *t, const W *a, int L) noexcept {
        for (int i = 0; i < L; ++i) t[i] = 0;
        t[2 * L - 1] = 0;
        for (int i = 0; i < L - 1; ++i) t[i + L] = row_var(t + 2 * i + 1, a + i + 1, a[i], L - 1 - i);
        sqr_finish(t, a, L);
    }
    static void redc(W *r, W *t, const W *m, W mp, int L) noexcept {
        W carry = 0;
        for (int i = 0; i < L; ++i) {
            const W u = static_cast<W>(t[i] * mp);
            const W c = row_var(t + i, m, u, L);
            const DW s = static_cast<DW>(t[i + L]) + c + carry;
            t[i + L] = static_cast<W>(s);
            carry = static_cast<W>(s >> kWB);
        }
        final_sub(r, t + L, carry, m, L);
    }
    static void mul(W *r, const W *a, const W *b, const W *m, W mp, int L) noexcept {
        W t[2 * kMaxLimbs];
        mul_full(t, a, [b](int i) { return b[i]; }, L);
        redc(r, t, m, mp, L);
    }
    static void sqr(W *r, const W *a, const W *m, W mp, int L) noexcept {
        W t[2 * kMaxLimbs];
        sqr_full(t, a, L);
        redc(r, t, m, mp, L);
    }
};

// ---- conversions between interface words and limbs ---------------------------

// dst (L limbs) = the n-word number src; words that do not fit are dropped.
inline void load_limbs(W *dst, int L, const uint32_t *src, int n) noexcept {
    for (int k = 0; k < L; ++k) {
        W v = 0;
        for (int h = kWordsPerLimb - 1; h >= 0; --h) {
            const int idx = n - 1 - (k * kWordsPerLimb + h);
            v = static_cast<W>(v << 16 << 16) | (idx >= 0 ? src[idx] : 0u);
        }
        dst[k] = v;
    }
}
// dst (n words) = src (L limbs); words beyond the limbs are zero.
inline void store_limbs(uint32_t *dst, int n, const W *src, int L) noexcept {
    for (int i = 0; i < n; ++i) {
        const int k = i / kWordsPerLimb, h = i % kWordsPerLimb;
        dst[n - 1 - i] = k < L ? static_cast<uint32_t>(src[k] >> (32 * h)) : 0u;
    }
}

// -m^-1 mod 2^kWB for odd m0.
inline W neg_inverse(W m0) noexcept {
    W x = m0;  // correct to 3 bits; each step doubles the precision
    for (int i = 0; i < 6; ++i) x = static_cast<W>(x * (2 - m0 * x));
    return static_cast<W>(W{0} - x);
}

// -m^-1 mod 2^kWB from the 32-bit constant c = -m^-1 mod 2^32 (one Newton step).
inline W neg_inverse_from(W m0, uint32_t c) noexcept {
    W x = static_cast<W>(uint32_t{0} - c);  // m^-1 mod 2^32
    if constexpr (kWB > 32) x = static_cast<W>(x * (2 - m0 * x));
    return static_cast<W>(W{0} - x);
}

}  // namespace tavel::bignum::eng
