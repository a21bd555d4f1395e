// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Fields of the primes just below 2^256 or just above 2^255, with elements
// held as plain residues (no Montgomery factor):
//   p = 2^256 - c  (CryptoPro-A, TC26-256-A: c = 617), 2^256 = c (mod p)
//   p = 2^255 + c  (CryptoPro-B: c = 3225), 2^256 = -2c (mod p)
// A product's high half folds into the low half by one small multiple, the
// words above 2^256 once more, then one masked subtraction of p: fully
// reduced for any 256-bit operands, the same time for every value. Sums,
// differences and small multiples are the masked routines of field256.hpp
// for a modulus above 2^255. Included by field256.hpp only.
#pragma once

namespace tavel::sign2001 {

// The field of p = 2^256 - C (Plus false) or p = 2^255 + C (Plus true).
template <unsigned C, bool Plus>
struct ModFold {
    static constexpr limb p(int i) noexcept {
        if constexpr (Plus) {
            return i == 0 ? limb{C} : i == kLimbs - 1 ? limb{1} << (kLimbBits - 1) : limb{0};
        } else {
            return i == 0 ? limb{0} - C : ~limb{0};
        }
    }
    static constexpr limb minv() noexcept { return neg_inverse(p(0)); }
    static constexpr bool top() noexcept { return true; }
    static constexpr bool operands_below() noexcept { return false; }
    // 2^256 = kFoldK (mod p), or -kFoldK when Plus
    static constexpr limb kFoldK = Plus ? 2 * limb{C} : limb{C};
    static constexpr unsigned kC = C;
    static constexpr bool kPlus = Plus;
    static constexpr bool kSpecial = false;
    static constexpr bool kPlain = true;
    static constexpr bool kFold = true;
};
using ModA = ModFold<617, false>;   // 2^256 - 617
using ModB = ModFold<3225, true>;  // 2^255 + 3225

namespace detail {

// t (2 * kLimbs limbs) = a*b, the portable rows.
TAVEL_FE_INLINE void wide_product(limb *t, const Fe &a, const Fe &b) noexcept {
    constexpr int n = kLimbs;
    for (int j = n; j < 2 * n; ++j) t[j] = 0;
    for (int i = 0; i < n; ++i) {
        limb c = 0;
        for (int j = 0; j < n; ++j) {
            const dlimb s = static_cast<dlimb>(a.v[j]) * b.v[i] + (i == 0 ? 0 : t[i + j]) + c;
            t[i + j] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        t[i + n] = c;
    }
}

#if defined(TAVEL_FE_PLAIN_ASM)
// t = a*b and t = a*a, the double-width results by the rows alone.
TAVEL_FE_INLINE void wide_mul_adx(uint64_t *t, const Fe &a, const Fe &b) noexcept {
    uint64_t t0, t1, t2, t3, t4, x, y;
    uint64_t d = b.v[0], t5 = b.v[1], t6 = b.v[2], t7 = b.v[3];
    __asm__(TAVEL_FE_MUL_ROWS
            : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4),
              [t5] "+&r"(t5), [t6] "+&r"(t6), [t7] "+&r"(t7), [x] "=&r"(x), [y] "=&r"(y), "+&d"(d)
            : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3])
            : "cc");
    t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3, t[4] = t4, t[5] = t5, t[6] = t6, t[7] = t7;
}
TAVEL_FE_INLINE void wide_sqr_adx(uint64_t *t, const Fe &a) noexcept {
    uint64_t t0, t1, t2, t3, t4, t5, t6, t7, x, y;
    __asm__(TAVEL_FE_SQR_ROWS
            : [t0] "=&r"(t0), [t1] "=&r"(t1), [t2] "=&r"(t2), [t3] "=&r"(t3), [t4] "=&r"(t4),
              [t5] "=&r"(t5), [t6] "=&r"(t6), [t7] "=&r"(t7), [x] "=&r"(x), [y] "=&r"(y)
            : [a0] "rm"(a.v[0]), [a1] "rm"(a.v[1]), [a2] "rm"(a.v[2]), [a3] "rm"(a.v[3])
            : "rdx", "cc");
    t[0] = t0, t[1] = t1, t[2] = t2, t[3] = t3, t[4] = t4, t[5] = t5, t[6] = t6, t[7] = t7;
}
#endif

// r = t mod p for a double-width t (2 * kLimbs limbs).
template <class M>
TAVEL_FE_INLINE void fold_wide(Fe &r, const limb *t) noexcept {
    constexpr int n = kLimbs;
    constexpr limb k = M::kFoldK;
    // x = k * H, H the high half; its top word in xc
    limb x[n], xc = 0;
    for (int i = 0; i < n; ++i) {
        const dlimb s = static_cast<dlimb>(t[n + i]) * k + xc;
        x[i] = static_cast<limb>(s);
        xc = static_cast<limb>(s >> kLimbBits);
    }
    limb v[n], e[n];
    if constexpr (M::kPlus) {
        // L - k*H = v - (xc + borrow)*2^256 = v + (xc + borrow)*k: below
        // 2^256 + 2^26 with the carry c, so less than 2p + 2^26. Minus p
        // when c is set or v >= p, then once more when still at or above p
        // (only after a carry: v is then below 2^26).
        limb c = lc_sbb(0, t[0], x[0], v[0]);
        for (int i = 1; i < n; ++i) c = lc_sbb(c, t[i], x[i], v[i]);
        c = lc_adc(0, v[0], (xc + c) * k, v[0]);
        for (int i = 1; i < n; ++i) c = lc_adc(c, v[i], 0, v[i]);
        limb br = lc_sbb(0, v[0], M::p(0), e[0]);
        for (int i = 1; i < n; ++i) br = lc_sbb(br, v[i], M::p(i), e[i]);
        select_limbs(v, limb{0} - ((c | (br ^ 1u)) & 1u), e, v);
        br = lc_sbb(0, v[0], M::p(0), e[0]);
        for (int i = 1; i < n; ++i) br = lc_sbb(br, v[i], M::p(i), e[i]);
        select_limbs(r.v, limb{0} - (br ^ 1u), e, v);
    } else {
        // L + k*H = v + (xc + carry)*k (mod p); a carry out of that sum
        // leaves v below k^2, and k more (2^256 - p) cannot carry again
        limb c = lc_adc(0, t[0], x[0], v[0]);
        for (int i = 1; i < n; ++i) c = lc_adc(c, t[i], x[i], v[i]);
        c = lc_adc(0, v[0], (xc + c) * k, v[0]);
        for (int i = 1; i < n; ++i) c = lc_adc(c, v[i], 0, v[i]);
        c = lc_adc(0, v[0], k & (limb{0} - c), v[0]);
        for (int i = 1; i < n; ++i) c = lc_adc(c, v[i], 0, v[i]);
        // v >= p exactly when v + k carries out; v + k - 2^256 = v - p
        c = lc_adc(0, v[0], k, e[0]);
        for (int i = 1; i < n; ++i) c = lc_adc(c, v[i], 0, e[i]);
        select_limbs(r.v, limb{0} - c, e, v);
    }
}

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_FOLD_OUT_OF_LINE __attribute__((noinline))
#else
#define TAVEL_FOLD_OUT_OF_LINE
#endif

// The product and the square without the mulx rows: out of line on x86-64,
// where they are the rare fallback and would double the size of every
// routine the field's operations are inlined into.
template <class M>
#if defined(TAVEL_FE_PLAIN_ASM)
TAVEL_FOLD_OUT_OF_LINE
#else
TAVEL_FE_INLINE
#endif
void fold_mul_rows(Fe &r, const Fe &a, const Fe &b, bool square) noexcept {
    limb t[2 * kLimbs];
#if defined(TAVEL_FE_I386_ASM)
    if (square) {
        i386_sqr_wide(t, a.v);
    } else {
        i386_mul_wide(t, a.v, b.v);
    }
#else
    (void)square;
    wide_product(t, a, b);
#endif
    fold_wide<M>(r, t);
}
#undef TAVEL_FOLD_OUT_OF_LINE

// r = a*b mod p and r = a*a mod p, fully reduced, for any 256-bit operands.
template <class M>
TAVEL_FE_INLINE void fold_mul(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (have_adx()) {
        limb t[2 * kLimbs];
        wide_mul_adx(t, a, b);
        fold_wide<M>(r, t);
        return;
    }
#endif
    fold_mul_rows<M>(r, a, b, false);
}
template <class M>
TAVEL_FE_INLINE void fold_sqr(Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_PLAIN_ASM)
    if (have_adx()) {
        limb t[2 * kLimbs];
        wide_sqr_adx(t, a);
        fold_wide<M>(r, t);
        return;
    }
#endif
    fold_mul_rows<M>(r, a, a, true);
}

#if defined(TAVEL_FE64)
// v mod p for p = 2^256 - C and v = t4*2^256 + (t0..t3), t4 below 2^32:
// v = L + t4*C (mod p); a carry out of that sum leaves L below 2^64 and C
// more cannot carry again; then minus p (plus C) when that carries out.
// kAsm false: the portable carry chains.
template <unsigned C, bool kAsm = true>
TAVEL_FE_INLINE void fold_minus_small(Fe &r, uint64_t t0, uint64_t t1, uint64_t t2, uint64_t t3,
                                      uint64_t t4) noexcept {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (kAsm) {
        uint64_t m, e0, e1, e2, e3;
        __asm__("imulq %[c], %[t4], %[t4]\n\t"
                "addq %[t4], %[t0]\n\t"
                "adcq $0, %[t1]\n\t"
                "adcq $0, %[t2]\n\t"
                "adcq $0, %[t3]\n\t"
                "sbbq %[m], %[m]\n\t"
                "andl %[c], %k[m]\n\t"
                "addq %[m], %[t0]\n\t"
                "adcq $0, %[t1]\n\t"
                "adcq $0, %[t2]\n\t"
                "adcq $0, %[t3]\n\t"
                "movq %[t0], %[e0]\n\t"
                "movq %[t1], %[e1]\n\t"
                "movq %[t2], %[e2]\n\t"
                "movq %[t3], %[e3]\n\t"
                "addq %[c], %[e0]\n\t"
                "adcq $0, %[e1]\n\t"
                "adcq $0, %[e2]\n\t"
                "adcq $0, %[e3]\n\t"
                "cmovcq %[e0], %[t0]\n\t"
                "cmovcq %[e1], %[t1]\n\t"
                "cmovcq %[e2], %[t2]\n\t"
                "cmovcq %[e3], %[t3]\n\t"
                : [t0] "+&r"(t0), [t1] "+&r"(t1), [t2] "+&r"(t2), [t3] "+&r"(t3), [t4] "+&r"(t4),
                  [m] "=&r"(m), [e0] "=&r"(e0), [e1] "=&r"(e1), [e2] "=&r"(e2), [e3] "=&r"(e3)
                : [c] "i"(C)
                : "cc");
        r.v[0] = t0, r.v[1] = t1, r.v[2] = t2, r.v[3] = t3;
        return;
    }
#endif
    uint64_t v[4], e[4];
    u8c c = adc64(0, t0, t4 * C, v[0]);
    c = adc64(c, t1, 0, v[1]);
    c = adc64(c, t2, 0, v[2]);
    c = adc64(c, t3, 0, v[3]);
    c = adc64(0, v[0], (uint64_t{0} - c) & C, v[0]);
    for (int i = 1; i < 4; ++i) c = adc64(c, v[i], 0, v[i]);
    c = adc64(0, v[0], C, e[0]);
    for (int i = 1; i < 4; ++i) c = adc64(c, v[i], 0, e[i]);
    select_limbs(r.v, uint64_t{0} - c, e, v);
}

// r = a - b for a >= b, else a - b + k*p with the least k (1 or 2, p being
// above 2^255), for any 256-bit operands: the subtraction, then p added
// under the borrow's mask, once more under the mask of a second borrow.
// For p = 2^256 - C adding p is subtracting C (mod 2^256), and the sum's
// carry is the absence of that borrow.
template <class M, bool kAsm = true>
TAVEL_FE_INLINE void fold_sub(Fe &r, const Fe &a, const Fe &b) noexcept {
    uint64_t d0 = a.v[0], d1 = a.v[1], d2 = a.v[2], d3 = a.v[3];
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if constexpr (kAsm) {
        uint64_t m0, m3 = 0;
// d -= b; then d += p under the mask m3 (all ones or zero) for p = 2^255 + C,
// or d -= C under the borrow for p = 2^256 - C.
#define TAVEL_FOLD_SUB_B \
        "subq %[b0], %[d0]\n\t" \
        "sbbq %[b1], %[d1]\n\t" \
        "sbbq %[b2], %[d2]\n\t" \
        "sbbq %[b3], %[d3]\n\t"
#define TAVEL_FOLD_ADD_P_MASKED \
        "movq %[m3], %[m0]\n\t" \
        "andl %[c], %k[m0]\n\t" \
        "shlq $63, %[m3]\n\t" \
        "addq %[m0], %[d0]\n\t" \
        "adcq $0, %[d1]\n\t" \
        "adcq $0, %[d2]\n\t" \
        "adcq %[m3], %[d3]\n\t"
#define TAVEL_FOLD_SUB_C_IF_BORROW \
        "sbbq %[m0], %[m0]\n\t" \
        "andl %[c], %k[m0]\n\t" \
        "subq %[m0], %[d0]\n\t" \
        "sbbq $0, %[d1]\n\t" \
        "sbbq $0, %[d2]\n\t" \
        "sbbq $0, %[d3]\n\t"
#define TAVEL_FOLD_SUB_ASM(CODE) \
        __asm__(CODE \
                : [d0] "+&r"(d0), [d1] "+&r"(d1), [d2] "+&r"(d2), [d3] "+&r"(d3), [m0] "=&r"(m0), \
                  [m3] "+&r"(m3) \
                : [b0] "rm"(b.v[0]), [b1] "rm"(b.v[1]), [b2] "rm"(b.v[2]), [b3] "rm"(b.v[3]), \
                  [c] "i"(M::kC) \
                : "cc")
        if constexpr (M::kPlus) {
            TAVEL_FOLD_SUB_ASM(TAVEL_FOLD_SUB_B
                               "sbbq %[m3], %[m3]\n\t"  // borrow mask
                               TAVEL_FOLD_ADD_P_MASKED
                               "sbbq %[m0], %[m0]\n\t"  // -carry
                               "notq %[m0]\n\t"
                               "sarq $63, %[m3]\n\t"
                               "andq %[m0], %[m3]\n\t"  // borrowed and no carry: p once more
                               TAVEL_FOLD_ADD_P_MASKED);
        } else {
            TAVEL_FOLD_SUB_ASM(TAVEL_FOLD_SUB_B TAVEL_FOLD_SUB_C_IF_BORROW TAVEL_FOLD_SUB_C_IF_BORROW);
        }
#undef TAVEL_FOLD_SUB_ASM
#undef TAVEL_FOLD_SUB_C_IF_BORROW
#undef TAVEL_FOLD_ADD_P_MASKED
#undef TAVEL_FOLD_SUB_B
        r.v[0] = d0, r.v[1] = d1, r.v[2] = d2, r.v[3] = d3;
        return;
    }
#endif
    u8c br = sbb64(0, d0, b.v[0], d0);
    br = sbb64(br, d1, b.v[1], d1);
    br = sbb64(br, d2, b.v[2], d2);
    br = sbb64(br, d3, b.v[3], d3);
    if constexpr (M::kPlus) {
        uint64_t mk = uint64_t{0} - br;
        u8c c = adc64(0, d0, mk & M::kC, d0);
        c = adc64(c, d1, 0, d1);
        c = adc64(c, d2, 0, d2);
        c = adc64(c, d3, mk << 63, d3);
        mk &= uint64_t{0} - (c ^ 1u);
        c = adc64(0, d0, mk & M::kC, d0);
        c = adc64(c, d1, 0, d1);
        c = adc64(c, d2, 0, d2);
        adc64(c, d3, mk << 63, d3);
    } else {
        for (int pass = 0; pass < 2; ++pass) {
            br = sbb64(0, d0, (uint64_t{0} - br) & M::kC, d0);
            br = sbb64(br, d1, 0, d1);
            br = sbb64(br, d2, 0, d2);
            br = sbb64(br, d3, 0, d3);
        }
    }
    r.v[0] = d0, r.v[1] = d1, r.v[2] = d2, r.v[3] = d3;
}
#endif

}  // namespace detail

}  // namespace tavel::sign2001
