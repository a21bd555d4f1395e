// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inversion modulo the group order q of the built-in curve, for public
// values (verification).
#include "inverse.hpp"
#include "../sign2001.hpp"

namespace tavel::sign2001 {

#if defined(TAVEL_FE64)

// Division steps in variable time (see inverse.cpp).
void inv_mod_q(const uint32_t *e, uint32_t *v) noexcept {
    const detail::StepMod q = detail::step_mod_of(LR34_10_2001_default_parms.q);
    fe_store(v, detail::inv_vartime(fe_load(e), q));
}

#else

void inv_mod_q(const uint32_t *e, uint32_t *v) noexcept {
    // Binary extended Euclid on public values (variable time): u = x1*e and
    // w = x2*e (mod q) throughout, x1 and x2 in [0, q). Each step subtracts
    // the smaller odd number from the larger and removes all the factors two
    // at once, dividing its coefficient by 2^s modulo q in one Montgomery
    // step.
    constexpr int n = kLimbs;
    const Fe qf = fe_load(LR34_10_2001_default_parms.q);
    const limb qinv = neg_inverse(qf.v[0]);  // -q^-1 mod 2^LB
    Fe u = fe_load(e), w = qf, x1 = fe_small(1), x2 = Fe{};
    if (fe_is_zero(u)) {  // not reached: e is in [1, q-1]
        fe_store(v, u);
        return;
    }
    auto is_one = [](const Fe &a) {
        limb acc = a.v[0] ^ 1u;
        for (int i = 1; i < n; ++i) acc |= a.v[i];
        return acc == 0;
    };
    // a /= 2^s for the trailing zeros of a (a != 0), x /= 2^s (mod q).
    auto strip = [&](Fe &a, Fe &x) {
        while ((a.v[0] & 1u) == 0) {
            int s = kLimbBits - 1;  // a whole zero limb: in steps of LB - 1 bits
            if (a.v[0] != 0) {
#if defined(__GNUC__) || defined(__clang__)
                s = kLimbBits == 64 ? __builtin_ctzll(a.v[0]) : __builtin_ctz(static_cast<uint32_t>(a.v[0]));
#else
                s = 0;
                for (limb t = a.v[0]; (t & 1u) == 0; t >>= 1) ++s;
#endif
            }
            for (int i = 0; i < n - 1; ++i) a.v[i] = (a.v[i] >> s) | (a.v[i + 1] << (kLimbBits - s));
            a.v[n - 1] >>= s;
            // x + k*q is divisible by 2^s for k = x * (-q^-1) mod 2^s
            const limb k = (x.v[0] * qinv) & ((limb{1} << s) - 1u);
            limb t[n + 1], c = 0;
            for (int i = 0; i < n; ++i) {
                const dlimb p = static_cast<dlimb>(k) * qf.v[i] + x.v[i] + c;
                t[i] = static_cast<limb>(p);
                c = static_cast<limb>(p >> kLimbBits);
            }
            t[n] = c;
            for (int i = 0; i < n; ++i) x.v[i] = (t[i] >> s) | (t[i + 1] << (kLimbBits - s));
            Fe d;  // below q + q/2: one subtraction
            if (sub_limbs(d.v, x.v, qf.v) == 0) x = d;
        }
    };
    strip(u, x1);
    while (!is_one(u) && !is_one(w)) {
        if (lt_mask(u, w) == 0) {
            sub_limbs(u.v, u.v, w.v);
            if (sub_limbs(x1.v, x1.v, x2.v) != 0) add_limbs(x1.v, x1.v, qf.v);
            if (fe_is_zero(u)) break;  // u = w = 1, caught above; not reached
            strip(u, x1);
        } else {
            sub_limbs(w.v, w.v, u.v);
            if (sub_limbs(x2.v, x2.v, x1.v) != 0) add_limbs(x2.v, x2.v, qf.v);
            strip(w, x2);
        }
    }
    fe_store(v, is_one(u) ? x1 : x2);
}

#endif

}  // namespace tavel::sign2001
