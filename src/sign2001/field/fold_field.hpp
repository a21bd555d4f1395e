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
    // 2^256 = kFoldK (mod p), or -kFoldK when Plus
    static constexpr limb kFoldK = Plus ? 2 * limb{C} : limb{C};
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

// r = a*b mod p and r = a*a mod p, fully reduced, for any 256-bit operands.
template <class M>
TAVEL_FE_INLINE void fold_mul(Fe &r, const Fe &a, const Fe &b) noexcept {
    limb t[2 * kLimbs];
#if defined(TAVEL_FE_PLAIN_ASM)
    if (have_adx()) {
        wide_mul_adx(t, a, b);
        fold_wide<M>(r, t);
        return;
    }
#endif
    wide_product(t, a, b);
    fold_wide<M>(r, t);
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
    fold_mul<M>(r, a, a);
}

}  // namespace detail

}  // namespace tavel::sign2001
