// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The rare exact paths of the 256-bit field arithmetic.
#include "field256.hpp"
#include "product_i386.hpp"

namespace tavel::sign2001::detail {

namespace bn = tavel::bignum;

void reduce_slow(Fe &x, const Fe &m) noexcept {
    if (fe_is_zero(m)) return;  // no modulus: leave the value
    uint32_t xw[8], mw[8], quot[8], rem[8];
    fe_store(xw, x);
    fe_store(mw, m);
    bn::LDivMod(8, xw, mw, quot, rem);
    x = fe_load(rem);
}

void sub_slow(Fe &r, const Fe &a, const Fe &b, const Fe &m) noexcept {
    // a < b: the least k with a + k*m >= b is ceil((b - a) / m), and the
    // result k*m - (b - a) is m - ((b - a) mod m), or 0.
    Fe diff;
    sub_limbs(diff.v, b.v, a.v);
    reduce_slow(diff, m);
    if (fe_is_zero(diff)) {
        r = Fe{};
        return;
    }
    sub_limbs(r.v, m.v, diff.v);
}

#if !defined(TAVEL_FE_I386_ASM)
namespace {
// r = t mod p (p = 2^255 + 0x431), fully reduced, for a 512-bit t.
void fold_512(Fe &r, const limb *t) noexcept {
    constexpr int n = kLimbs;
    constexpr limb kFold = 0x862;  // 2^256 = -0x862 (mod p)
    // T = H*2^256 + L = L - 0x862*H
    limb x[n], xc = 0;
    for (int i = 0; i < n; ++i) {
        const dlimb s = static_cast<dlimb>(t[n + i]) * kFold + xc;
        x[i] = static_cast<limb>(s);
        xc = static_cast<limb>(s >> kLimbBits);
    }
    limb d[n];
    const limb br = sub_limbs(d, t, x);
    // the words above 2^256 (xc plus the borrow), folded once more; below 2^24
    limb c = (xc + br) * kFold;
    for (int i = 0; i < n; ++i) {
        const dlimb s = static_cast<dlimb>(d[i]) + c;
        d[i] = static_cast<limb>(s);
        c = static_cast<limb>(s >> kLimbBits);
    }
    // c*2^256 + d is below 2^256 + 2^24: minus p unless that borrows past c
    const Fe p = modulus_of(ModGost{});
    limb e[n];
    const limb b2 = sub_limbs(e, d, p.v);
    const limb keep = limb{0} - (b2 & (c ^ 1u));
    select_limbs(r.v, keep, d, e);
    // with c = 1, d is below 0x862^2 and d + 2^256 - p can still reach p:
    // one more masked subtraction, done always
    const limb b3 = sub_limbs(e, r.v, p.v);
    select_limbs(r.v, limb{0} - b3, r.v, e);
}
}  // namespace
#endif

void plain_mul_c(Fe &r, const Fe &a, const Fe &b) noexcept {
#if defined(TAVEL_FE_I386_ASM)
    i386_mul_mod(r.v, a.v, b.v);
#else
    limb t[2 * kLimbs];
    wide_product(t, a, b);
    fold_512(r, t);
#endif
}

void plain_sqr_c(Fe &r, const Fe &a) noexcept {
#if defined(TAVEL_FE_I386_ASM)
    i386_sqr_mod(r.v, a.v);
#else
    plain_mul_c(r, a, a);
#endif
}


}  // namespace tavel::sign2001::detail
