// Jacobian point arithmetic on y^2 = x^3 + a*x + b over the field of a 2001
// context, in Montgomery form, on the 256-bit field routines.
//
// dub, add and power follow the IEEE 1363 A.10.4 / A.10.5 operation
// sequences step for step, so that their Jacobian coordinates are exactly
// those of the exported building blocks; the scalar multiplication runs
// every bit in the same time (the addition is always made and kept or
// dropped by a mask).
#pragma once

#include <cstdint>

#include "../bignum/bignum.hpp"
#include "field256.hpp"
#include "inverse.hpp"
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

// Calls f(m) with the modulus kind that fits the context's p.
template <class F>
inline auto with_field(const LR34_10_2001_ctx *ctx, F &&f) {
    if (is_gost_field(ctx)) return f(ModGost{});
    return f(ModRt(ctx->p));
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
// Whether all three coordinates are below p of the built-in field.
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

// Point := 2*point (A.10.4). Returns true when the result is the point at infinity.
template <class M>
inline bool dub(const M &m, const Curve &c, JPt &P) noexcept {
    if (fe_is_zero(P.Y) || fe_is_zero(P.Z)) {
        set_infinity(m, c, P);
        return true;
    }
    Fe t, M2, X2, Z3, Y2, S, X3, T, Y3;
    fe_sqr(m, t, P.Z);
    fe_sqr(m, t, t);
    if (M::kSpecial && c.a_seven) {
        Fe t8;
        fe_add(m, t8, t, t);
        fe_add(m, t8, t8, t8);
        fe_add(m, t8, t8, t8);
        fe_sub(m, t, t8, t);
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
    fe_sub(m, X3, X3, S);
    fe_sub(m, X3, X3, S);
    fe_sqr(m, T, Y2);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    fe_add(m, T, T, T);
    fe_sub(m, Y3, S, X3);
    fe_mul(m, Y3, Y3, M2);
    fe_sub(m, Y3, Y3, T);
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    return false;
}

// Whether Z_Q is the Montgomery form of one: Z_Q * R^-1 == 1.
template <class M>
inline bool z_is_one(const M &m, const Fe &z) noexcept {
    if constexpr (M::kPlain) return fe_equal(z, fe_small(1));
    Fe t;
    fe_mul(m, t, z, fe_small(1));
    return fe_equal(t, fe_small(1));
}

// Point := point + Q (A.10.5); Q only read (may be P). Returns true when the
// result is the point at infinity.
template <class M>
inline bool add(const M &m, const Curve &c, JPt &P, const JPt &Q, bool q_is_one) noexcept {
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
    fe_sub(m, W, U1, U2);
    fe_sub(m, R, S1, S2);
    if (fe_is_zero(W)) {
        if (fe_is_zero(R)) return dub(m, c, P);
        set_infinity(m, c, P);
        return true;
    }
    Fe T, Mm, Z3, W2, W3, TW2, X3, V, Y3, t2;
    fe_add(m, T, U1, U1);
    fe_sub(m, T, T, W);
    fe_add(m, Mm, S1, S1);
    fe_sub(m, Mm, Mm, R);
    Z3 = P.Z;
    if (!q_is_one) fe_mul(m, Z3, Z3, Q.Z);
    fe_mul(m, Z3, Z3, W);
    fe_sqr(m, W2, W);
    fe_mul(m, W3, W, W2);
    fe_mul(m, TW2, W2, T);
    fe_sqr(m, X3, R);
    fe_sub(m, X3, X3, TW2);
    V = TW2;
    fe_sub(m, V, V, X3);
    fe_sub(m, V, V, X3);
    fe_mul(m, Y3, R, V);
    fe_mul(m, t2, W3, Mm);
    fe_sub(m, Y3, Y3, t2);
    if (M::kSpecial && c.half_exact) {
        fe_half(m, Y3, Y3);
    } else {
        fe_mul(m, Y3, Y3, c.half);
    }
    P.X = X3;
    P.Y = Y3;
    P.Z = Z3;
    return false;
}

inline void pt_cmov(JPt &r, const JPt &a, limb mask) noexcept {
    fe_cmov(r.X, a.X, mask);
    fe_cmov(r.Y, a.Y, mask);
    fe_cmov(r.Z, a.Z, mask);
}

// result = k*base by double-and-add from the first set bit of k (k as eight
// interface words). Every bit costs one doubling and one addition; the
// addition is kept only for set bits. Returns true when a kept step produced
// the point at infinity (the flags word then becomes 0x80). k = 0 gives the
// point at infinity.
template <class M>
inline bool power(const M &m, const Curve &c, const JPt &base, const uint32_t *k, JPt &result) noexcept {
    const bool q_one = z_is_one(m, base.Z);
    JPt acc = base;
    limb started = 0;  // all ones once the first set bit has been seen
    limb inf = 0;
    for (int i = 0; i < 256; ++i) {
        const limb bit = limb{0} - static_cast<limb>((k[i >> 5] >> (31 - (i & 31))) & 1u);
        JPt d = acc;
        const limb dinf = limb{0} - static_cast<limb>(dub(m, c, d));
        JPt s = d;
        const limb sinf = limb{0} - static_cast<limb>(add(m, c, s, base, q_one));
        // started: acc := bit ? d + base : d; not started: acc stays base.
        JPt next = d;
        pt_cmov(next, s, bit);
        const limb ninf = (dinf & ~bit) | ((dinf | sinf) & bit);
        pt_cmov(acc, next, started);
        inf |= ninf & started;
        started |= bit;
    }
    if (started == 0) {
        set_infinity(m, c, acc);
        inf = ~limb{0};
    }
    result = acc;
    return inf != 0;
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
