// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Jacobian point arithmetic on y^2 = x^3 + a*x + b over the field of a 2001
// context, in Montgomery form, on the 256-bit field routines.
//
// dub, add and power follow the IEEE 1363 A.10.4 / A.10.5 operation
// sequences step for step, so that their Jacobian coordinates are exactly
// those of the exported building blocks; the scalar multiplication runs
// every bit in the same time (the addition is always made and kept or
// dropped by a mask). power_reduced gives the same words by a rescheduled
// step for bases below p in the built-in field.
#pragma once

#include <cstdint>

#include "../../bignum/bignum.hpp"
#include "../field/field256.hpp"
#include "../field/field256_reduced.hpp"
#include "../../frame/frame.hpp"
#include "../inverse/inverse.hpp"
#include "tavel.h"

namespace tavel::sign2001 {

struct JPt {
    Fe X, Y, Z;
};

// The curve fields that the arithmetic reads, in limb form.
struct Curve {
    Fe a;        // a_mont
    Fe half;     // half_mont
    Fe r2;       // p_r2
    // a_mont is 7 and half_mont is 1/2 (both in Montgomery form) of the
    // built-in field: the products by them are exactly 7t and t/2.
    bool a_seven, half_exact;
    explicit Curve(const LR34_10_2001_ctx *ctx) noexcept;
};

// True when the context's p (with its constant word) is the built-in curve's.
bool is_gost_field(const LR34_10_2001_ctx *ctx) noexcept;

// The first bit (from the top, 0..255) of a scalar multiplication of base
// whose step can be exceptional (infinity, Y = 0, equal or opposite
// points): 255 - (q's leading bit from the top) when q divides the order of
// base, else 0.
int meet_from_of(const LR34_10_2001_ctx *ctx, const LCuPoint *base) noexcept;

// Calls f(m) with the modulus kind that fits the context's p;
// operands_below as for ModRt.
template <class F>
inline auto with_field(const LR34_10_2001_ctx *ctx, F &&f, bool operands_below = false) {
    if (is_gost_field(ctx)) return f(ModGost{});
    return f(ModRt(ctx->p, operands_below));
}

inline JPt pt_load(const LCuPoint *p) noexcept { return {fe_load(p->X), fe_load(p->Y), fe_load(p->Z)}; }
inline void pt_store(LCuPoint *p, const JPt &j) noexcept {
    fe_store(p->X, j.X);
    fe_store(p->Y, j.Y);
    fe_store(p->Z, j.Z);
}

// Coordinates moved between the Montgomery form of the built-in field and
// the plain form.
inline JPt pt_to_plain(const JPt &P) noexcept { return {fe_to_plain(P.X), fe_to_plain(P.Y), fe_to_plain(P.Z)}; }
inline JPt pt_from_plain(const JPt &P) noexcept {
    return {fe_from_plain(P.X), fe_from_plain(P.Y), fe_from_plain(P.Z)};
}
// Whether all three coordinates are below p (of the built-in field).
inline bool pt_below(const JPt &P, const uint32_t *p_words) noexcept {
    const Fe p = fe_load(p_words);
    return (lt_mask(P.X, p) & lt_mask(P.Y, p) & lt_mask(P.Z, p)) != 0;
}
inline bool pt_canonical(const JPt &P) noexcept {
    const Fe p = modulus_of(ModGost{});
    return (lt_mask(P.X, p) & lt_mask(P.Y, p) & lt_mask(P.Z, p)) != 0;
}

// The point at infinity as the arithmetic produces it: X = Y = the number 1
// moved into Montgomery form by p_r2, Z = 0.
template <class M>
inline void set_infinity(const M &m, const Curve &c, JPt &P) noexcept {
    if constexpr (M::kPlain) {
        P.X = fe_small(1);
    } else {
        fe_mul(m, P.X, fe_small(1), c.r2);
    }
    P.Y = P.X;
    P.Z = Fe{};
}

template <class M>
inline JPt infinity_of(const M &m, const Curve &c) noexcept {
    JPt P;
    set_infinity(m, c, P);
    return P;
}

inline void pt_cmov(JPt &r, const JPt &a, limb mask) noexcept {
    fe_cmov(r.X, a.X, mask);
    fe_cmov(r.Y, a.Y, mask);
    fe_cmov(r.Z, a.Z, mask);
}

// Differences of the point formulas: in the plain form of the built-in
// field (used only for values below p) by the routine without the path for
// larger operands.
template <class M>
TAVEL_FE_INLINE void pt_sub(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    if constexpr (M::kPlain && M::kSpecial) {
        gost_sub(r, a, b);
    } else {
        fe_sub(m, r, a, b);
    }
}

// Point := 2*point (A.10.4); inf is infinity_of(m, c). The formulas run for
// every point and, with kExact, a point with Y or Z zero becomes inf by a
// mask (without, the caller has shown that none comes). Returns all ones
// when the result is the point at infinity.
template <bool kExact = true, class M>
inline limb dub_ct(const M &m, const Curve &c, JPt &P, const JPt &inf) noexcept {
    limb special = 0;
    if constexpr (kExact) special = zero_mask(P.Y) | zero_mask(P.Z);
    Fe t, M2, X2, Z3, Y2, S, X3, T, Y3;
    fe_sqr(m, t, P.Z);
    fe_sqr(m, t, t);
    if (M::kSpecial && c.a_seven) {
        Fe t8;
        fe_add(m, t8, t, t);
        fe_add(m, t8, t8, t8);
        fe_add(m, t8, t8, t8);
        pt_sub(m, t, t8, t);
    } else {
        fe_mul(m, t, t, c.a);
    }
    fe_sqr(m, X2, P.X);
    fe_add(m, M2, X2, X2);
    fe_add(m, M2, M2, X2);
    fe_add(m, M2, M2, t);
    fe_mul(m, Z3, P.Z, P.Y);
    fe_add(m, Z3, Z3, Z3);
    fe_sqr(m, Y2, P.Y);
    fe_mul(m, S, P.X, Y2);
    fe_add(m, S, S, S);
    fe_add(m, S, S, S);
    fe_sqr(m, X3, M2);
    pt_sub(m, X3, X3, S);
    pt_sub(m, X3, X3, S);
    fe_sqr(m, T, Y2);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    pt_sub(m, Y3, S, X3);
    fe_mul(m, Y3, Y3, M2);
    pt_sub(m, Y3, Y3, T);
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    if constexpr (kExact) pt_cmov(P, inf, special);
    return special;
}

// Point := 2*point. Returns true when the result is the point at infinity.
template <class M>
inline bool dub(const M &m, const Curve &c, JPt &P) noexcept {
    return dub_ct(m, c, P, infinity_of(m, c)) != 0;
}

// Whether Z_Q is the Montgomery form of one: Z_Q * R^-1 == 1.
template <class M>
inline bool z_is_one(const M &m, const Fe &z) noexcept {
    if constexpr (M::kPlain) return fe_equal(z, fe_small(1));
    Fe t;
    fe_mul(m, t, z, fe_small(1));
    return fe_equal(t, fe_small(1));
}

// Point := point + Q (A.10.5); Q only read (may be P); inf as for dub_ct.
// The formulas run for every pair and, with kExact, where W = 0 the result
// becomes by masks the doubling of point (R = 0: equal points) or inf
// (opposite points); without, the caller has shown that W is not zero.
// Returns all ones when the result is the point at infinity.
template <bool kExact = true, class M>
inline limb add_ct(const M &m, const Curve &c, JPt &P, const JPt &Q, bool q_is_one, const JPt &inf) noexcept {
    Fe t, U1, S1, U2, S2, W, R;
    if (!q_is_one) {
        fe_sqr(m, t, Q.Z);
        fe_mul(m, U1, P.X, t);
        fe_mul(m, t, t, Q.Z);
        fe_mul(m, S1, P.Y, t);
    } else {
        U1 = P.X;
        S1 = P.Y;
    }
    fe_sqr(m, t, P.Z);
    fe_mul(m, U2, Q.X, t);
    fe_mul(m, t, t, P.Z);
    fe_mul(m, S2, Q.Y, t);
    pt_sub(m, W, U1, U2);
    pt_sub(m, R, S1, S2);
    JPt twice = P;
    limb equal = 0, opposite = 0, twice_inf = 0;
    if constexpr (kExact) {
        const limb w_zero = zero_mask(W);
        equal = w_zero & zero_mask(R);
        opposite = w_zero & ~equal;
        twice_inf = dub_ct(m, c, twice, inf);
    }
    Fe T, Mm, Z3, W2, W3, TW2, X3, V, Y3, t2;
    fe_add(m, T, U1, U1);
    pt_sub(m, T, T, W);
    fe_add(m, Mm, S1, S1);
    pt_sub(m, Mm, Mm, R);
    Z3 = P.Z;
    if (!q_is_one) fe_mul(m, Z3, Z3, Q.Z);
    fe_mul(m, Z3, Z3, W);
    fe_sqr(m, W2, W);
    fe_mul(m, W3, W, W2);
    fe_mul(m, TW2, W2, T);
    fe_sqr(m, X3, R);
    pt_sub(m, X3, X3, TW2);
    V = TW2;
    pt_sub(m, V, V, X3);
    pt_sub(m, V, V, X3);
    fe_mul(m, Y3, R, V);
    fe_mul(m, t2, W3, Mm);
    pt_sub(m, Y3, Y3, t2);
    if (M::kSpecial && c.half_exact) {
        fe_half(m, Y3, Y3);
    } else {
        fe_mul(m, Y3, Y3, c.half);
    }
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    if constexpr (kExact) {
        pt_cmov(P, twice, equal);
        pt_cmov(P, inf, opposite);
    }
    return opposite | (equal & twice_inf);
}

// Point := point + Q. Returns true when the result is the point at infinity.
template <class M>
inline bool add(const M &m, const Curve &c, JPt &P, const JPt &Q, bool q_is_one) noexcept {
    return add_ct(m, c, P, Q, q_is_one, infinity_of(m, c)) != 0;
}

// The end of a double-and-add: the running multiple, or the point at
// infinity when k had no set bit; all ones for the point at infinity.
TAVEL_FE_INLINE limb power_result(const JPt &none, limb started, limb inf, JPt &acc, JPt &result) noexcept {
    pt_cmov(acc, none, ~started);
    result = acc;
    return inf | ~started;
}

// One bit of power(): d = dub(acc), s = add(d, base), then acc := started ?
// (bit ? s : d) : acc, and inf records a kept step at infinity.
template <bool kExact, class M>
TAVEL_FE_INLINE void power_step(const M &m, const Curve &c, const JPt &base, bool q_one, const JPt &none,
                                JPt &acc, JPt &d, JPt &s, limb bit, limb started, limb &inf) noexcept {
    d = acc;
    const limb dinf = dub_ct<kExact>(m, c, d, none);
    s = d;
    const limb sinf = add_ct<kExact>(m, c, s, base, q_one, none);
    pt_cmov(s, d, ~bit);
    pt_cmov(acc, s, started);
    inf |= (dinf | (sinf & bit)) & started;
}

// result = k*base by double-and-add from the first set bit of k (k as eight
// interface words). Every bit costs one doubling and one addition; the
// addition is kept only for set bits, and from bit meet_from on (see
// meet_from_of; 0: every bit) the exceptional cases are taken by masks.
// Returns all ones when a kept step produced the point at infinity (the
// flags word then becomes 0x80). k = 0 gives the point at infinity.
template <class M>
inline limb power(const M &m, const Curve &c, const JPt &base, const uint32_t *k, JPt &result,
                  int meet_from = 0) noexcept {
    const bool q_one = z_is_one(m, base.Z);
    const JPt none = infinity_of(m, c);
    JPt acc = base, d, s;  // multiples of the base by leading bits of k
    const scoped_wipe wiped(acc, d, s);
    limb started = 0;  // all ones once the first set bit has been seen
    limb inf = 0;
    for (int i = 0; i < 256; ++i) {
        const limb bit = limb{0} - static_cast<limb>((k[i >> 5] >> (31 - (i & 31))) & 1u);
        // started: acc := bit ? d + base : d; not started: acc stays base.
        if (i < meet_from) {
            power_step<false>(m, c, base, q_one, none, acc, d, s, bit, started, inf);
        } else {
            power_step<true>(m, c, base, q_one, none, acc, d, s, bit, started, inf);
        }
        started |= bit;
    }
    return power_result(none, started, inf, acc, result);
}

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_CURVE_NOINLINE __attribute__((noinline))
#else
#define TAVEL_CURVE_NOINLINE
#endif

// dub_ct kept out of line, for the doubling of the steps that only the last
// bits need.
template <class M>
TAVEL_CURVE_NOINLINE limb dub_out_of_line(const M &m, const Curve &c, JPt &P, const JPt &inf) noexcept {
    return dub_ct(m, c, P, inf);
}

// ---- the same double-and-add on fully reduced values, rescheduled --------
//
// Every value of dub and add is a field element below p when the base point
// is, so any way of computing an element gives the same words. One bit's
// doubling and addition are written as one step in order of readiness: the
// products that depend only on what is already known sit next to each other
// (the processor overlaps them), a few terms are rewritten (2*U1 - W as
// U1 + U2, 2*S1 - R as S1 + S2, S2 = (Y_Q*Z3)*Z3^2), the small multiples
// and their sums take one reduction each, and the products by the base's
// Z^2 and Z^3 are made once.

// The base of a scalar multiplication with the terms every bit reuses.
struct PowBase {
    Fe X, Y, Z;
    Fe z2, z3;  // Z^2 and Z^3 when Z is not one
};

// The squares of the running multiple P that its step starts from: made by
// the step before, as soon as P's X and Z are chosen, so that they overlap
// with the end of that step. Partly reduced (lazy).
struct PowSquares {
    Fe xx, zz, z4;  // X^2, Z^2, Z^4
};

template <class M>
TAVEL_FE_INLINE void pow_squares(const M &m, const JPt &P, PowSquares &q) noexcept {
    lazy_sqr(m, q.xx, P.X);
    lazy_sqr(m, q.zz, P.Z);
    lazy_sqr(m, q.z4, q.zz);
}

// v := started ? (bit ? a : b) : v, word by word, for masks of 0 or all ones.
TAVEL_FE_INLINE void fe_select_step(Fe &v, const Fe &a, const Fe &b, limb bit, limb started) noexcept {
    const limb ma = started & bit, mb = started & ~bit, mv = ~started;
    for (int j = 0; j < kLimbs; ++j) v.v[j] = (a.v[j] & ma) | (b.v[j] & mb) | (v.v[j] & mv);
}

// One bit of the double-and-add in the built-in field: d = dub(P) and
// s = add(d, Q), then P := started ? (bit ? s : d) : P and sq := the squares
// of the new P. With kExact the exceptional cases are taken by masks as in
// dub_ct and add_ct; dinf and sinf say whether d and s are the point at
// infinity.
template <class M, bool QOne, bool kExact>
TAVEL_FE_INLINE void dub_add_step(const M &m, const Curve &c, JPt &P, PowSquares &sq, const PowBase &Q,
                                  const JPt &inf, limb bit, limb started, limb &dinf, limb &sinf) noexcept {
    static_assert(M::kSpecial || M::kFold, "the built-in field or a field with its own fold");
    dinf = 0;
    sinf = 0;
    if constexpr (kExact) dinf = zero_mask(P.Y) | zero_mask(P.Z);
    // The products that only feed products, fe_x2 or step_lin are left
    // partly reduced (lazy_*; fully reduced on a field with its own fold);
    // every other value is below p.
    JPt d, s;
    Fe M2;  // 3*X^2 + a*Z^4
    if (c.a_seven) {
        step_lin<3, 7, false>(m, M2, sq.xx, sq.z4);
    } else {
        Fe t;
        lazy_mul(m, t, sq.z4, c.a);
        step_lin<3, 1, false>(m, M2, sq.xx, t);
    }
    // level 1
    Fe yy, yz, mm;
    lazy_sqr(m, yy, P.Y);
    lazy_mul(m, yz, P.Y, P.Z);
    lazy_sqr(m, mm, M2);
    fe_x2(m, d.Z, yz);
    if constexpr (kExact) fe_cmov(d.Z, inf.Z, dinf);
    // level 2
    Fe xyy, zsq, yqz, y4, zq;
    lazy_mul(m, xyy, P.X, yy);
    lazy_sqr(m, zsq, d.Z);  // Z^2 of the addition
    lazy_mul(m, yqz, Q.Y, d.Z);
    lazy_sqr(m, y4, yy);
    if constexpr (!QOne) lazy_mul(m, zq, d.Z, Q.Z);
    step_lin<1, 8, true>(m, d.X, mm, xyy);  // M^2 - 2*S, S = 4*X*Y^2
    if constexpr (kExact) fe_cmov(d.X, inf.X, dinf);
    // level 3
    Fe U2, S2;
    lazy_mul(m, U2, Q.X, zsq);
    lazy_mul(m, S2, yqz, zsq);
    Fe U1, W, Tt, dsx;
    if constexpr (QOne) {
        U1 = d.X;
    } else {
        fe_mul(m, U1, d.X, Q.z2);
    }
    step_sum<true>(m, W, U1, U2);
    step_sum<false>(m, Tt, U1, U2);          // 2*U1 - W
    step_lin<4, 1, true>(m, dsx, xyy, d.X);  // S - X3
    // level 4
    Fe y, W2;
    lazy_mul(m, y, dsx, M2);
    lazy_sqr(m, W2, W);
    if constexpr (QOne) {
        fe_mul(m, s.Z, d.Z, W);
    } else {
        fe_mul(m, s.Z, zq, W);
    }
    step_lin<1, 8, true>(m, d.Y, y, y4);  // minus T = 8*Y^4
    if constexpr (kExact) fe_cmov(d.Y, inf.Y, dinf);
    Fe S1, R, Mm;
    if constexpr (QOne) {
        S1 = d.Y;
    } else {
        fe_mul(m, S1, d.Y, Q.z3);
    }
    step_sum<true>(m, R, S1, S2);
    step_sum<false>(m, Mm, S1, S2);  // 2*S1 - R
    JPt twice = d;
    limb equal = 0, opposite = 0;
    if constexpr (kExact) {
        const limb w_zero = step_zero_mask(m, W);
        equal = w_zero & step_zero_mask(m, R);
        opposite = w_zero & ~equal;
        sinf = opposite | (equal & dub_out_of_line(m, c, twice, inf));
        fe_cmov(s.Z, twice.Z, equal);
        fe_cmov(s.Z, inf.Z, opposite);
    }
    fe_select_step(P.Z, s.Z, d.Z, bit, started);
    // level 5
    Fe W3, TW2, RR;
    lazy_sqr(m, RR, R);
    lazy_mul(m, TW2, W2, Tt);
    lazy_mul(m, W3, W, W2);
    lazy_sqr(m, sq.zz, P.Z);
    step_sum<true>(m, s.X, RR, TW2);
    step_canon(m, s.X);
    Fe V;
    step_lin<1, 2, true>(m, V, TW2, s.X);
    if constexpr (kExact) {
        fe_cmov(s.X, twice.X, equal);
        fe_cmov(s.X, inf.X, opposite);
    }
    fe_select_step(P.X, s.X, d.X, bit, started);
    // level 6
    Fe RV, WM;
    lazy_mul(m, RV, R, V);
    lazy_mul(m, WM, W3, Mm);
    lazy_sqr(m, sq.z4, sq.zz);
    lazy_sqr(m, sq.xx, P.X);
    step_sum<true>(m, s.Y, RV, WM);
    step_canon(m, s.Y);
    if (c.half_exact) {
        fe_half(m, s.Y, s.Y);
    } else {
        fe_mul(m, s.Y, s.Y, c.half);
    }
    if constexpr (kExact) {
        fe_cmov(s.Y, twice.Y, equal);
        fe_cmov(s.Y, inf.Y, opposite);
    }
    fe_select_step(P.Y, s.Y, d.Y, bit, started);
}

// The exact step, out of line: only the last bits take it.
template <class M, bool QOne>
TAVEL_CURVE_NOINLINE void dub_add_step_exact(const M &m, const Curve &c, JPt &P, PowSquares &sq,
                                             const PowBase &Q, const JPt &inf, limb bit, limb started,
                                             limb &dinf, limb &sinf) noexcept {
    dub_add_step<M, QOne, true>(m, c, P, sq, Q, inf, bit, started, dinf, sinf);
}

template <class M, bool QOne>
inline limb power_reduced_loop(const M &m, const Curve &c, const JPt &base, const PowBase &Q,
                               const uint32_t *k, JPt &result, int meet_from) noexcept {
    const JPt none = infinity_of(m, c);
    JPt acc = base;  // multiples of the base by leading bits of k
    PowSquares sq;
    const scoped_wipe wiped(acc, sq);
    pow_squares(m, acc, sq);
    limb started = 0;  // all ones once the first set bit has been seen
    limb inf = 0;
    for (int i = 0; i < 256; ++i) {
        const limb bit = limb{0} - static_cast<limb>((k[i >> 5] >> (31 - (i & 31))) & 1u);
        // started: acc := bit ? d + base : d; not started: acc stays base.
        limb dinf, sinf;
        if (i < meet_from) {
            dub_add_step<M, QOne, false>(m, c, acc, sq, Q, none, bit, started, dinf, sinf);
        } else {
            dub_add_step_exact<M, QOne>(m, c, acc, sq, Q, none, bit, started, dinf, sinf);
        }
        inf |= (dinf | (sinf & bit)) & started;
        started |= bit;
    }
    return power_result(none, started, inf, acc, result);
}

// power() in the built-in field (or a field with its own fold) for a base
// whose coordinates are below p:
// the same words and the same result, by the rescheduled step.
template <class M>
inline limb power_reduced(const M &m, const Curve &c, const JPt &base, const uint32_t *k, JPt &result,
                          int meet_from = 0) noexcept {
    PowBase Q{base.X, base.Y, base.Z, Fe{}, Fe{}};
    if (z_is_one(m, base.Z)) return power_reduced_loop<M, true>(m, c, base, Q, k, result, meet_from);
    fe_sqr(m, Q.z2, base.Z);
    fe_mul(m, Q.z3, Q.z2, base.Z);
    return power_reduced_loop<M, false>(m, c, base, Q, k, result, meet_from);
}

// X, Y := affine x, y of a point in Montgomery form; Z := Z^-1 (0 for Z = 0):
// division steps in the built-in field, Fermat Z^(p-2) otherwise.
template <class M>
inline void to_affine(const M &m, const uint32_t *p_words, JPt &P) noexcept {
    static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
    uint32_t e[8];
    for (int i = 0; i < 8; ++i) e[i] = p_words[i];
    bignum::LSub(8, e, two);
    if constexpr (M::kSpecial) {
        P.Z = fe_inv(m, P.Z);
    } else {
        P.Z = fe_pow(m, P.Z, e);
    }
    Fe T;
    fe_sqr(m, T, P.Z);
    fe_mul(m, P.X, P.X, T);
    fe_mul(m, P.Y, P.Y, T);
    fe_mul(m, P.Y, P.Y, P.Z);
}

}  // namespace tavel::sign2001
