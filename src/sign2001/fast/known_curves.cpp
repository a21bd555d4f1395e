// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Signing's k*P on the well-known curves: the signed digits of the built-in
// curve's comb (plain_point.hpp), the rows of the set's table read in
// constant time, mixed Jacobian-affine additions in the set's field (its
// own fold, or Montgomery form), and one constant-time inversion.
#include "known_curves.hpp"

#include <cstring>

#include "../../bignum/bignum.hpp"
#include "../../frame/frame.hpp"
#include "../curve/curve.hpp"
#include "../inverse/inverse.hpp"
#include "plain_point.hpp"

namespace tavel::sign2001 {

namespace {

#if defined(__GNUC__) && !defined(__clang__)
#define TAVEL_EACH _Pragma("GCC unroll 2") for (int s = 0; s < N; ++s)
#else
#define TAVEL_EACH for (int s = 0; s < N; ++s)
#endif

// P[s] := P[s] + (x[s], y[s]) for affine points (8M + 3S each), N sums
// step by step side by side so that their products overlap. The points are
// never equal or opposite (fixed_base.hpp).
template <int N, class M>
TAVEL_CURVE_NOINLINE void add_affine(const M &m, JPt *P, const Fe *x, const Fe *y) noexcept {
    Fe ZZ[N], U2[N], S2[N], H[N], R[N], HH[N], HHH[N], V[N], t[N];
    TAVEL_EACH fe_sqr(m, ZZ[s], P[s].Z);
    TAVEL_EACH fe_mul(m, U2[s], x[s], ZZ[s]);
    TAVEL_EACH fe_mul(m, t[s], P[s].Z, ZZ[s]);
    TAVEL_EACH fe_mul(m, S2[s], y[s], t[s]);
    TAVEL_EACH {
        fe_sub(m, H[s], U2[s], P[s].X);
        fe_sub(m, R[s], S2[s], P[s].Y);
    }
    TAVEL_EACH fe_sqr(m, HH[s], H[s]);
    TAVEL_EACH fe_mul(m, HHH[s], H[s], HH[s]);
    TAVEL_EACH fe_mul(m, V[s], P[s].X, HH[s]);
    TAVEL_EACH fe_sqr(m, t[s], R[s]);
    TAVEL_EACH {
        fe_sub(m, t[s], t[s], HHH[s]);
        fe_sub(m, t[s], t[s], V[s]);
        fe_sub(m, P[s].X, t[s], V[s]);  // R^2 - H^3 - 2 X1 H^2
        fe_sub(m, t[s], V[s], P[s].X);
    }
    TAVEL_EACH fe_mul(m, t[s], t[s], R[s]);
    TAVEL_EACH fe_mul(m, HHH[s], P[s].Y, HHH[s]);
    TAVEL_EACH fe_sub(m, P[s].Y, t[s], HHH[s]);  // R (X1 H^2 - X3) - Y1 H^3
    TAVEL_EACH fe_mul(m, P[s].Z, P[s].Z, H[s]);
}
#undef TAVEL_EACH

// X3 and Z3 of 2P (Jacobian): M = 3 X^2 + a Z^4, S = 4 X Y^2,
// X3 = M^2 - 2S, Z3 = 2 Y Z.
template <class M>
void dbl_x(const M &m, const Fe &a, const JPt &P, Fe &X3, Fe &Z3) noexcept {
    Fe t, mm, s;
    fe_sqr(m, t, P.Z);
    fe_sqr(m, t, t);
    fe_mul(m, t, t, a);
    fe_sqr(m, mm, P.X);
    fe_x3(m, mm, mm);
    fe_add(m, mm, mm, t);
    fe_sqr(m, s, P.Y);
    fe_mul(m, s, s, P.X);
    fe_x4(m, s, s);
    fe_sqr(m, X3, mm);
    fe_sub(m, X3, X3, s);
    fe_sub(m, X3, X3, s);
    fe_mul(m, Z3, P.Y, P.Z);
    fe_x2(m, Z3, Z3);
    const scoped_wipe wiped(t, mm, s);
}

// X3 and Z3 of P + Q (Jacobian both, never opposite): U1 = X1 Z2^2,
// U2 = X2 Z1^2, S1 = Y1 Z2^3, S2 = Y2 Z1^3, H = U2 - U1, R = S2 - S1,
// X3 = R^2 - H^3 - 2 U1 H^2, Z3 = Z1 Z2 H; for equal points (H = 0) those
// of 2P, by a mask.
template <class M>
void add_x(const M &m, const Fe &a, const JPt &P, const JPt &Q, Fe &X3, Fe &Z3) noexcept {
    Fe z1s, z2s, u1, u2, s1, s2, h, r, hh, hhh;
    fe_sqr(m, z1s, P.Z);
    fe_sqr(m, z2s, Q.Z);
    fe_mul(m, u1, P.X, z2s);
    fe_mul(m, u2, Q.X, z1s);
    fe_mul(m, s1, Q.Z, z2s);
    fe_mul(m, s1, s1, P.Y);
    fe_mul(m, s2, P.Z, z1s);
    fe_mul(m, s2, s2, Q.Y);
    fe_sub(m, h, u2, u1);
    fe_sub(m, r, s2, s1);
    fe_sqr(m, hh, h);
    fe_mul(m, hhh, hh, h);
    fe_mul(m, u1, u1, hh);
    fe_sqr(m, X3, r);
    fe_sub(m, X3, X3, hhh);
    fe_sub(m, X3, X3, u1);
    fe_sub(m, X3, X3, u1);
    fe_mul(m, Z3, P.Z, Q.Z);
    fe_mul(m, Z3, Z3, h);
    Fe dx, dz;
    dbl_x(m, a, P, dx, dz);
    const limb equal = zero_mask(h);
    fe_cmov(X3, dx, equal);
    fe_cmov(Z3, dz, equal);
    const scoped_wipe wiped(z1s, z2s, u1, u2, s1, s2, h, r, hh, hhh, dx, dz);
}

// z^-1 in the form of the field for z in that form, constant time.
template <class M>
Fe inverse_ct(const M &m, const KnownCurve &curve, const Fe &z) noexcept {
    Fe i = detail::inv_consttime(z, detail::step_mod_of(curve.p));
    if constexpr (!M::kPlain) {
        // (zR)^-1 = z^-1 R^-1, times R^2 twice through Montgomery products: z^-1 R.
        const Fe r2 = fe_load(curve.p_r2);
        fe_mul(m, i, i, r2);
        fe_mul(m, i, i, r2);
    }
    return i;
}

template <class M>
void base_mul_x_on(const M &m, const KnownCurve &curve, const uint32_t *k, uint32_t *x_out) noexcept {

    // x(k*P) = x((q-k)*P): an even k is replaced by the odd q - k.
    uint32_t kq[8], kw[10];
    std::memcpy(kq, curve.q, sizeof kq);
    bignum::LSub(8, kq, k);
    const uint32_t odd = 0u - (k[7] & 1u);
    for (int i = 0; i < 8; ++i) kq[i] = (k[i] & odd) | (kq[i] & ~odd);
    plain::to_le_words(kw, kq);
    // Two sums side by side, over the even and the odd windows, joined at
    // the end.
    JPt acc[2];
    Fe x[2], y[2];
    auto read = [&](int i, int s) {
        const int d = plain::digit(kw, i);
        const uint32_t neg = static_cast<uint32_t>(d) >> 31;
        const uint32_t mag = static_cast<uint32_t>((d ^ -static_cast<int>(neg)) + static_cast<int>(neg));
        comb_lookup(curve.comb[i], (mag - 1) >> 1, x[s], y[s]);
        fe_cneg(m, y[s], y[s], limb{0} - static_cast<limb>(neg));
    };
    for (int s = 0; s < 2; ++s) {
        read(s, s);
        acc[s] = {x[s], y[s], fe_one(m)};
    }
    int i = 2;
    for (; i + 1 < kTableWindows; i += 2) {
        read(i, 0);
        read(i + 1, 1);
        add_affine<2>(m, acc, x, y);
    }
    if (i < kTableWindows) {
        read(i, 0);
        add_affine<1>(m, acc, x, y);
    }
    Fe X, Z;
    add_x(m, from_record(m, curve.p, fe_load(curve.a_mont)), acc[0], acc[1], X, Z);
    // x = X / Z^2 (out of Montgomery form where the field has it)
    Fe zi = inverse_ct(m, curve, Z);
    fe_sqr(m, zi, zi);
    fe_mul(m, X, X, zi);
    if constexpr (!M::kPlain) fe_mul(m, X, X, fe_small(1));
    fe_store(x_out, X);
    wipe(kq, sizeof kq);
    wipe(kw, sizeof kw);
    wipe(acc, sizeof acc);
    wipe(x, sizeof x);
    wipe(y, sizeof y);
    wipe(&X, sizeof X);
    wipe(&Z, sizeof Z);
    wipe(&zi, sizeof zi);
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

KnownField fold_field_of(const LR34_10_2001_ctx *ctx) noexcept {
    for (const KnownCurve &c : kKnownCurves) {
        if (c.field != kFieldMont && std::memcmp(ctx->p, c.p, sizeof c.p) == 0 &&
            std::memcmp(ctx->p_r2, c.p_r2, sizeof c.p_r2) == 0)
            return c.field;
    }
    return kFieldMont;
}

bool fold_power(const LR34_10_2001_ctx *ctx, const JPt &base, const uint32_t *k, JPt &result, limb &inf,
                int meet_from) noexcept {
    const KnownField field = fold_field_of(ctx);
    auto run = [&](const auto &m) {
        const Fe p = modulus_of(m);
        if ((lt_mask(base.X, p) & lt_mask(base.Y, p) & lt_mask(base.Z, p)) == 0) return false;
        // Every value of the double-and-add is then a field element below
        // p: the plain form computes the same elements.
        Curve c(ctx);
        c.a = from_record(m, ctx->p, c.a);
        c.half = from_record(m, ctx->p, c.half);
        // a product by (p + 1)/2 is the halving
        Fe half_p;
        fe_half(m, half_p, fe_small(1));
        c.half_exact = fe_equal(c.half, half_p);
        const JPt b{from_record(m, ctx->p, base.X), from_record(m, ctx->p, base.Y),
                    from_record(m, ctx->p, base.Z)};
        JPt r;
        const scoped_wipe wiped(r);
        inf = power_reduced(m, c, b, k, r, meet_from);
        result = {to_record(m, r.X), to_record(m, r.Y), to_record(m, r.Z)};
        return true;
    };
    if (field == kFieldA) return run(ModA{});
    if (field == kFieldB) return run(ModB{});
    return false;
}

void known_base_mul_x(const KnownCurve &curve, const uint32_t *k, uint32_t *x_out) noexcept {
    with_known_field(curve, [&](const auto &m) { base_mul_x_on(m, curve, k, x_out); });
}

}  // namespace tavel::sign2001
