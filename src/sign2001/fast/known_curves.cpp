// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Signing's k*P on the well-known curves: the signed digits of the built-in
// curve's comb (plain_point.hpp), the rows of the set's table read in
// constant time, mixed Jacobian-affine additions in the Montgomery form of
// its field, and one constant-time inversion.
#include "known_curves.hpp"

#include <cstring>

#include "../../bignum/bignum.hpp"
#include "../../frame/frame.hpp"
#include "../curve/curve.hpp"
#include "../inverse/inverse.hpp"
#include "plain_point.hpp"

namespace tavel::sign2001 {

namespace {

// P := P + (x, y) for an affine (x, y) (8M + 3S). Returns all ones when the
// x of both agree (equal or opposite points), where the formula fails.
TAVEL_CURVE_NOINLINE limb add_affine(const ModRt &m, JPt &P, const Fe &x, const Fe &y) noexcept {
    Fe ZZ, U2, S2, H, R, HH, HHH, V, t;
    fe_sqr(m, ZZ, P.Z);
    fe_mul(m, U2, x, ZZ);
    fe_mul(m, t, P.Z, ZZ);
    fe_mul(m, S2, y, t);
    fe_sub(m, H, U2, P.X);
    fe_sub(m, R, S2, P.Y);
    const limb bad = zero_mask(H);
    fe_sqr(m, HH, H);
    fe_mul(m, HHH, H, HH);
    fe_mul(m, V, P.X, HH);
    fe_sqr(m, t, R);
    fe_sub(m, t, t, HHH);
    fe_sub(m, t, t, V);
    fe_sub(m, P.X, t, V);  // R^2 - H^3 - 2 X1 H^2
    fe_sub(m, t, V, P.X);
    fe_mul(m, t, t, R);
    fe_mul(m, HHH, P.Y, HHH);
    fe_sub(m, P.Y, t, HHH);  // R (X1 H^2 - X3) - Y1 H^3
    fe_mul(m, P.Z, P.Z, H);
    return bad;
}

// z^-1 in Montgomery form for z in Montgomery form, constant time.
Fe inverse_ct(const ModRt &m, const KnownCurve &curve, const Fe &z) noexcept {
#if defined(TAVEL_FE64)
    // (zR)^-1 = z^-1 R^-1, times R^2 twice through Montgomery products: z^-1 R.
    const Fe r2 = fe_load(curve.p_r2);
    Fe i = detail::inv_consttime(z, detail::step_mod_of(curve.p));
    fe_mul(m, i, i, r2);
    fe_mul(m, i, i, r2);
    return i;
#else
    static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
    uint32_t e[8];
    std::memcpy(e, curve.p, sizeof e);
    bignum::LSub(8, e, two);
    return fe_pow(m, z, e);
#endif
}

}  // namespace

const KnownCurve *known_curve_of(const LR34_10_2001_ctx *ctx) noexcept {
    for (const KnownCurve &c : kKnownCurves) {
        if (std::memcmp(ctx->p, c.p, sizeof c.p) != 0) continue;
        if (std::memcmp(ctx->q, c.q, sizeof c.q) == 0 && std::memcmp(ctx->a_mont, c.a_mont, sizeof c.a_mont) == 0 &&
            std::memcmp(ctx->b_mont, c.b_mont, sizeof c.b_mont) == 0 &&
            std::memcmp(ctx->base.X, c.x_mont, sizeof c.x_mont) == 0 &&
            std::memcmp(ctx->base.Y, c.y_mont, sizeof c.y_mont) == 0)
            return &c;
    }
    return nullptr;
}

bool known_base_mul_x(const KnownCurve &curve, const uint32_t *k, uint32_t *x_out) noexcept {
    const ModRt m(curve.p);
    // x(k*P) = x((q-k)*P): an even k is replaced by the odd q - k.
    uint32_t kq[8], kw[10];
    std::memcpy(kq, curve.q, sizeof kq);
    bignum::LSub(8, kq, k);
    const uint32_t odd = 0u - (k[7] & 1u);
    for (int i = 0; i < 8; ++i) kq[i] = (k[i] & odd) | (kq[i] & ~odd);
    plain::to_le_words(kw, kq);
    JPt acc;
    Fe x, y;
    limb bad = 0;
    for (int i = 0; i < kTableWindows; ++i) {
        const int d = plain::digit(kw, i);
        const uint32_t neg = static_cast<uint32_t>(d) >> 31;
        const uint32_t mag = static_cast<uint32_t>((d ^ -static_cast<int>(neg)) + static_cast<int>(neg));
        comb_lookup(curve.comb[i], (mag - 1) >> 1, x, y);
        fe_cneg(m, y, y, limb{0} - static_cast<limb>(neg));
        if (i == 0) {
            acc = {x, y, mont_one(m)};
        } else {
            bad |= add_affine(m, acc, x, y);
        }
    }
    // x = X / Z^2, out of Montgomery form
    Fe zi = inverse_ct(m, curve, acc.Z);
    fe_sqr(m, zi, zi);
    fe_mul(m, x, acc.X, zi);
    fe_mul(m, x, x, fe_small(1));
    fe_store(x_out, x);
    wipe(kq, sizeof kq);
    wipe(kw, sizeof kw);
    wipe(&acc, sizeof acc);
    wipe(&x, sizeof x);
    wipe(&y, sizeof y);
    wipe(&zi, sizeof zi);
    return bad == 0;
}

}  // namespace tavel::sign2001
