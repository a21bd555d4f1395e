// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Signing's k*P and verification's z1*P + z2*Q on any curve of a context, in
// the Montgomery form of its field, and the checks that let them stand in
// for the double-and-add.
#include <cstring>

#include "../../bignum/bignum.hpp"
#include "../../frame/frame.hpp"
#include "any_curve.hpp"
#include "known_curves.hpp"
#include "../curve/curve.hpp"
#include "../inverse/inverse.hpp"
#include "../sign2001.hpp"

namespace tavel::sign2001 {

namespace {

// A multiple in a table: Jacobian, with Z^2 and Z^3 for the additions.
struct TPt {
    Fe X, Y, Z, ZZ, ZZZ;
};

// The running multiple: Jacobian with T = a*Z^4 carried along, so that the
// doublings need no power of Z.
struct MPt {
    Fe X, Y, Z, T;
};

// The curve's a (Montgomery form), and whether it is -3 (CryptoPro A, B
// and C): then the doublings take 3(X - Z^2)(X + Z^2) and T is not kept.
struct ACoef {
    Fe a;
    bool minus3;
};

template <class M>
inline ACoef a_coef(const M &m, const Fe &a) noexcept {
    Fe t;
    fe_x3(m, t, fe_one(m));
    fe_add(m, t, t, a);
    return {a, fe_is_zero(t)};
}

template <class M>
TAVEL_CURVE_NOINLINE void set_t(const M &m, const ACoef &a, MPt &P) noexcept {
    if (a.minus3) return;
    Fe t;
    fe_sqr(m, t, P.Z);
    fe_sqr(m, t, t);
    fe_mul(m, P.T, t, a.a);
}

template <class M>
TAVEL_FE_INLINE void to_table(const M &m, const MPt &P, TPt &t) noexcept {
    t.X = P.X;
    t.Y = P.Y;
    t.Z = P.Z;
    fe_sqr(m, t.ZZ, P.Z);
    fe_mul(m, t.ZZZ, t.ZZ, P.Z);
}

template <class M>
TAVEL_FE_INLINE MPt from_table(const M &m, const ACoef &a, const TPt &t) noexcept {
    MPt P{t.X, t.Y, t.Z, Fe{}};
    set_t(m, a, P);
    return P;
}

// P := 2P (4M + 4S). A point with Y = 0 gives Z = 0, which stays 0.
// The point routines are kept out of line: inlined into the loops they
// would make one function too large for the instruction cache.
// With a = -3 (3M + 5S): delta = Z^2, gamma = Y^2, beta = X gamma,
// alpha = 3 (X - delta)(X + delta), X3 = alpha^2 - 8 beta, Z3 = (Y + Z)^2 -
// gamma - delta, Y3 = alpha (4 beta - X3) - 8 gamma^2.
template <class M>
TAVEL_CURVE_NOINLINE void mdbl3(const M &m, MPt &P) noexcept {
    Fe delta, gamma, beta, alpha, t, u;
    fe_sqr(m, delta, P.Z);
    fe_sqr(m, gamma, P.Y);
    fe_mul(m, beta, P.X, gamma);
    fe_sub(m, t, P.X, delta);
    fe_add(m, u, P.X, delta);
    fe_mul(m, alpha, t, u);
    fe_x3(m, alpha, alpha);
    fe_add(m, t, P.Y, P.Z);
    fe_sqr(m, t, t);
    fe_sub(m, t, t, gamma);
    fe_sub(m, P.Z, t, delta);
    fe_x4(m, beta, beta);  // 4 beta
    fe_sqr(m, t, alpha);
    fe_sub(m, t, t, beta);
    fe_sub(m, P.X, t, beta);
    fe_sub(m, t, beta, P.X);
    fe_mul(m, t, t, alpha);
    fe_sqr(m, gamma, gamma);
    fe_x8(m, gamma, gamma);
    fe_sub(m, P.Y, t, gamma);
}

template <class M>
TAVEL_CURVE_NOINLINE void mdbl_t(const M &m, MPt &P) noexcept {
    Fe XX, YY, Y4, S, Mm, t;
    fe_sqr(m, XX, P.X);
    fe_sqr(m, YY, P.Y);
    fe_mul(m, P.Z, P.Y, P.Z);
    fe_x2(m, P.Z, P.Z);  // 2YZ
    fe_sqr(m, Y4, YY);
    fe_mul(m, S, P.X, YY);
    fe_x4(m, S, S);  // 4XY^2
    fe_x3(m, Mm, XX);
    fe_add(m, Mm, Mm, P.T);  // 3X^2 + aZ^4
    fe_sqr(m, t, Mm);
    fe_sub(m, t, t, S);
    fe_sub(m, P.X, t, S);  // M^2 - 2S
    fe_sub(m, t, S, P.X);
    fe_mul(m, t, t, Mm);
    fe_x8(m, Y4, Y4);
    fe_sub(m, P.Y, t, Y4);  // M(S - X3) - 8Y^4
    fe_mul(m, t, Y4, P.T);
    fe_x2(m, P.T, t);  // a(2YZ)^4 = 16Y^4 aZ^4
}

template <class M>
TAVEL_FE_INLINE void mdbl(const M &m, const ACoef &a, MPt &P) noexcept {
    if (a.minus3) {
        mdbl3(m, P);
    } else {
        mdbl_t(m, P);
    }
}

// P := P + Q (12M + 4S); with_t: also T for the next doublings. Returns all
// ones when the x of both (in their Jacobian forms) agree: equal or opposite
// points, where the formula does not hold.
template <class M>
TAVEL_CURVE_NOINLINE limb madd(const M &m, const ACoef &a, MPt &P, const TPt &Q, bool with_t) noexcept {
    Fe Z1Z1, U1, U2, S1, S2, H, R, HH, HHH, V, t;
    fe_sqr(m, Z1Z1, P.Z);
    fe_mul(m, U1, P.X, Q.ZZ);
    fe_mul(m, U2, Q.X, Z1Z1);
    fe_mul(m, S1, P.Y, Q.ZZZ);
    fe_mul(m, t, P.Z, Z1Z1);
    fe_mul(m, S2, Q.Y, t);
    fe_sub(m, H, U2, U1);
    fe_sub(m, R, S2, S1);
    const limb bad = zero_mask(H);
    fe_sqr(m, HH, H);
    fe_mul(m, HHH, H, HH);
    fe_mul(m, V, U1, HH);
    fe_sqr(m, t, R);
    fe_sub(m, t, t, HHH);
    fe_sub(m, t, t, V);
    fe_sub(m, P.X, t, V);  // R^2 - H^3 - 2 U1 H^2
    fe_sub(m, t, V, P.X);
    fe_mul(m, t, t, R);
    fe_mul(m, S1, S1, HHH);
    fe_sub(m, P.Y, t, S1);  // R (U1 H^2 - X3) - S1 H^3
    fe_mul(m, t, P.Z, Q.Z);
    fe_mul(m, P.Z, t, H);
    if (with_t) set_t(m, a, P);
    return bad;
}

// z^-1 in Montgomery form (z in Montgomery form). The Fermat power z^(p-2)
// of the double-and-add path, unless p is known to be prime (the built-in
// field, the known sets), where it equals the inverse by division steps:
// (zR)^-1 times R^2 twice through Montgomery products, z^-1 R. Constant
// time, or variable time for a public z.
template <bool kPublic, class M>
TAVEL_FE_INLINE Fe inv_mont(const M &m, const LR34_10_2001_ctx *ctx, const Fe &z) noexcept {
    if constexpr (M::kSpecial) {
        return fe_inv(ModGost{}, z);
    } else if constexpr (M::kFold) {
        // plain residues of a known prime: the inverse itself
        const detail::StepMod sm = detail::step_mod_of(ctx->p);
        return kPublic ? detail::inv_vartime(z, sm) : detail::inv_consttime(z, sm);
    } else {
        if (known_curve_of(ctx) == nullptr) {
            static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
            uint32_t e[8];
            std::memcpy(e, ctx->p, sizeof e);
            bignum::LSub(8, e, two);
            return fe_pow(m, z, e);
        }
        const Fe r2 = fe_load(ctx->p_r2);
        const detail::StepMod sm = detail::step_mod_of(ctx->p);
        Fe i = kPublic ? detail::inv_vartime(z, sm) : detail::inv_consttime(z, sm);
        fe_mul(m, i, i, r2);
        fe_mul(m, i, i, r2);
        return i;
    }
}

// The plain affine x (interface words) of a Jacobian point with Z != 0.
template <class M>
TAVEL_FE_INLINE void affine_x(const M &m, const Fe &X, const Fe &zi, uint32_t *x_out) noexcept {
    Fe t;
    fe_sqr(m, t, zi);
    fe_mul(m, t, X, t);
    if constexpr (!M::kPlain) fe_mul(m, t, t, fe_small(1));
    fe_store(x_out, t);
}

inline uint32_t bit_of(const uint32_t *k, int j) noexcept {
    return j < 256 ? (k[7 - (j >> 5)] >> (j & 31)) & 1u : 0u;
}

constexpr int kWin = 5;                      // bits per digit of the fixed window
constexpr int kWinEntries = 1 << (kWin - 1);  // P, 3P, ..., 31P
constexpr int kWinDigits = 52;               // 52 * 5 >= 257 bits of an odd k

// The point base (Jacobian, Montgomery form) as a table entry.
template <class M>
inline TPt table_point(const M &m, const JPt &B) noexcept {
    TPt t{B.X, B.Y, B.Z, Fe{}, Fe{}};
    fe_sqr(m, t.ZZ, B.Z);
    fe_mul(m, t.ZZZ, t.ZZ, B.Z);
    return t;
}

// x(acc) = x(k*B) for k in [1, q-1] (interface words), B of order q: k,
// or q - k when k is even (the same x), as 52 signed odd digits of 5 bits,
// d_i = 2*bits(5i+1 .. 5i+5) + 1 - 32 (the top one is 1), and acc = B, then
// per digit five doublings and the addition of d_i * B read from the table
// of odd multiples in constant time. Every operation runs for every k.
// Returns false when an addition met equal or opposite points or the result
// is at infinity. For B of order q > 2^64 that cannot happen: with
// V_i = sum over j >= i of d_j 2^(5(j-i)), an odd number in [1, q-1], the
// addition of digit i meets acc = 32 V_(i+1) B = -+d_i B only if V_i = 0 or
// V_i = 2 d_i (mod q), that is V_i = q + 2 d_i, below q / 32 + 1 for i >= 1.
// Only the last addition (k' within 62 of q) can meet acc = d_0 B, and it
// takes the doubling of the table entry instead, by a mask.
template <class M>
bool window_mul(const M &m, const ACoef &a, const JPt &B, const uint32_t *k, const uint32_t *q,
                MPt &acc) noexcept {
    TPt tab[kWinEntries], sel{};
    const TPt b = table_point(m, B);
    tab[0] = b;
    MPt d = from_table(m, a, b);
    mdbl(m, a, d);
    TPt twice;
    to_table(m, d, twice);
    limb bad = 0;
    for (int j = 1; j < kWinEntries; ++j) {
        MPt t{tab[j - 1].X, tab[j - 1].Y, tab[j - 1].Z, Fe{}};
        bad |= madd(m, a, t, twice, false);
        to_table(m, t, tab[j]);
    }
    uint32_t kk[8], nk[8];
    std::memcpy(kk, k, sizeof kk);
    std::memcpy(nk, q, sizeof nk);
    bignum::LSub(8, nk, k);
    const uint32_t even = 0u - ((kk[7] & 1u) ^ 1u);
    for (int i = 0; i < 8; ++i) kk[i] = (nk[i] & even) | (kk[i] & ~even);
    const scoped_wipe wiped(kk, nk, sel);
    acc = from_table(m, a, b);
    for (int i = kWinDigits - 2; i >= 0; --i) {
        for (int j = 0; j < kWin; ++j) mdbl(m, a, acc);
        uint32_t w = 0;
        for (int j = kWin; j >= 1; --j) w = (w << 1) | bit_of(kk, kWin * i + j);
        const limb neg = limb{0} - static_cast<limb>(((w >> 4) & 1u) ^ 1u);
        const uint32_t idx = (w ^ static_cast<uint32_t>(neg)) & (kWinEntries - 1);
        for (int j = 0; j < kWinEntries; ++j) {
            const limb hit = limb{0} - static_cast<limb>(static_cast<uint32_t>(j) == idx);
            fe_cmov(sel.X, tab[j].X, hit);
            fe_cmov(sel.Y, tab[j].Y, hit);
            fe_cmov(sel.Z, tab[j].Z, hit);
            fe_cmov(sel.ZZ, tab[j].ZZ, hit);
            fe_cmov(sel.ZZZ, tab[j].ZZZ, hit);
        }
        fe_cneg(m, sel.Y, sel.Y, neg);
        if (i != 0) {
            bad |= madd(m, a, acc, sel, true);
            continue;
        }
        MPt dbl = from_table(m, a, sel);
        mdbl(m, a, dbl);
        const limb equal = madd(m, a, acc, sel, false);
        fe_cmov(acc.X, dbl.X, equal);
        fe_cmov(acc.Y, dbl.Y, equal);
        fe_cmov(acc.Z, dbl.Z, equal);
        wipe(&dbl, sizeof dbl);
    }
    bad |= zero_mask(acc.Z);
    return bad == 0;
}

// Whether a point of the record (Montgomery form) has coordinates below p,
// Z != 0 and lies on y^2 = x^3 + a x + b; P becomes the point in the form
// of the kind M.
template <class M>
bool on_curve(const M &m, const LR34_10_2001_ctx *ctx, JPt &P) noexcept {
    const Fe p = modulus_of(m);
    if ((lt_mask(P.X, p) & lt_mask(P.Y, p) & lt_mask(P.Z, p)) == 0 || fe_is_zero(P.Z)) return false;
    P = {from_record(m, ctx->p, P.X), from_record(m, ctx->p, P.Y), from_record(m, ctx->p, P.Z)};
    Fe z2, z4, z6, lhs, rhs, t;
    fe_sqr(m, z2, P.Z);
    fe_sqr(m, z4, z2);
    fe_mul(m, z6, z4, z2);
    fe_sqr(m, lhs, P.Y);
    fe_sqr(m, rhs, P.X);
    fe_mul(m, t, from_record(m, ctx->p, fe_load(ctx->a_mont)), z4);
    fe_add(m, rhs, rhs, t);
    fe_mul(m, rhs, rhs, P.X);
    fe_mul(m, t, from_record(m, ctx->p, fe_load(ctx->b_mont)), z6);
    fe_add(m, rhs, rhs, t);
    return fe_equal(lhs, rhs);
}

// Whether h*Q is not at infinity (h small, variable time), by the exact
// doubling and addition: a multiple at infinity on the way counts as one.
template <class M>
bool outside_small_subgroup(const M &m, const Curve &c, const JPt &Q, uint32_t h) noexcept {
    if (h <= 1) return true;
    const bool q_one = z_is_one(m, Q.Z);
    JPt acc = Q;
    int top = 31;
    while (((h >> top) & 1u) == 0) --top;
    for (int i = top - 1; i >= 0; --i) {
        if (dub(m, c, acc)) return false;
        if (((h >> i) & 1u) != 0 && add(m, c, acc, Q, q_one)) return false;
    }
    return true;
}

// Miller-Rabin with the first prime bases; q odd, above 2^64.
bool probably_prime(const LR34_10_2001_ctx *ctx) noexcept {
    const ModRt mq(ctx->q);
    const Fe r2 = fe_load(ctx->q_r2);
    const Fe one = mont_one(mq);
    Fe minus_one;
    fe_neg(mq, minus_one, one);
    uint32_t d[8];
    std::memcpy(d, ctx->q, sizeof d);
    d[7] &= ~1u;  // q - 1
    int s = 0;
    while ((d[7] & 1u) == 0) {
        for (int i = 7; i > 0; --i) d[i] = (d[i] >> 1) | (d[i - 1] << 31);
        d[0] >>= 1;
        ++s;
    }
    static constexpr uint8_t kBases[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53};
    for (const uint8_t base : kBases) {
        Fe x;
        fe_mul(mq, x, fe_small(base), r2);
        x = fe_pow(mq, x, d);
        if (fe_equal(x, one) || fe_equal(x, minus_one)) continue;
        bool witness = true;
        for (int i = 1; i < s && witness; ++i) {
            fe_sqr(mq, x, x);
            if (fe_equal(x, minus_one)) witness = false;
        }
        if (witness) return false;
    }
    return true;
}

// n = a + b*sign (nine little-endian words).
void add9(uint32_t *r, const uint32_t *b, bool subtract) noexcept {
    int64_t c = 0;
    for (int i = 0; i < 9; ++i) {
        c += static_cast<int64_t>(r[i]) + (subtract ? -static_cast<int64_t>(b[i]) : static_cast<int64_t>(b[i]));
        r[i] = static_cast<uint32_t>(c);
        c >>= 32;
    }
}
bool ge9(const uint32_t *a, const uint32_t *b) noexcept {
    for (int i = 8; i >= 0; --i)
        if (a[i] != b[i]) return a[i] > b[i];
    return true;
}
// floor(n / q) where it is at most 256, else 257.
uint32_t small_quotient(uint32_t *n, const uint32_t *q) noexcept {
    uint32_t c = 0;
    while (c < 257 && ge9(n, q)) {
        add9(n, q, true);
        ++c;
    }
    return c;
}

// The cofactor #E / q where the Hasse interval p + 1 -+ 2 sqrt(p) holds one
// multiple of q only (and it is below 256); else 0.
uint32_t cofactor_of(const LR34_10_2001_ctx *ctx) noexcept {
    uint32_t p[9] = {}, q[9] = {}, w[9] = {};
    for (int i = 0; i < 8; ++i) {
        p[i] = ctx->p[7 - i];
        q[i] = ctx->q[7 - i];
    }
    w[4] = 2;  // 2^129 > 2 sqrt(p)
    const uint32_t one[9] = {1};
    add9(p, one, false);
    if (!ge9(p, w)) return 0;
    uint32_t hi[9], lo[9];
    std::memcpy(hi, p, sizeof hi);
    add9(hi, w, false);
    std::memcpy(lo, p, sizeof lo);
    add9(lo, w, true);
    add9(lo, q, false);
    add9(lo, one, true);  // ceil((p + 1 - 2^129) / q) as a floor
    const uint32_t h_hi = small_quotient(hi, q), h_lo = small_quotient(lo, q);
    return h_hi == h_lo && h_hi >= 1 && h_hi <= 255 ? h_hi : 0;
}

}  // namespace

uint32_t curve_kind_of(const LR34_10_2001_ctx *ctx) noexcept {
    // q above 2^64 and prime, so that a point with q*P at infinity has the
    // order q.
    bool big_q = false;
    for (int i = 0; i < 6; ++i) big_q |= ctx->q[i] != 0;
    if (!big_q || !probably_prime(ctx)) return 0;
    const Curve c(ctx);
    return with_field(ctx, [&](const auto &m) -> uint32_t {
        JPt P = pt_load(&ctx->base);
        if (!on_curve(m, ctx, P)) return 0;
        // (q-2)P = -2P, computed without meeting a special case (q - 2 is
        // odd, so the window takes it as it is).
        uint32_t k[8];
        std::memcpy(k, ctx->q, sizeof k);
        static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
        bignum::LSub(8, k, two);
        MPt R;
        if (!window_mul(m, a_coef(m, c.a), P, k, ctx->q, R)) return 0;
        const ACoef ac = a_coef(m, c.a);
        MPt D = from_table(m, ac, table_point(m, P));
        mdbl(m, ac, D);
        Fe zr2, zd2, l, r;
        fe_sqr(m, zr2, R.Z);
        fe_sqr(m, zd2, D.Z);
        fe_mul(m, l, R.X, zd2);
        fe_mul(m, r, D.X, zr2);
        if (!fe_equal(l, r)) return 0;
        fe_mul(m, zr2, zr2, R.Z);
        fe_mul(m, zd2, zd2, D.Z);
        fe_mul(m, l, R.Y, zd2);
        fe_mul(m, r, D.Y, zr2);
        fe_neg(m, r, r);
        if (!fe_equal(l, r)) return 0;
        return kKindBaseOrder | cofactor_of(ctx);
    });
}

bool order_has_q(const LR34_10_2001_ctx *ctx, const LCuPoint *pt) noexcept {
    if ((ctx->curve_kind & kKindBaseOrder) == 0) return false;
    const LCuPoint &b = ctx->base;
    if (std::memcmp(pt->X, b.X, sizeof b.X) == 0 && std::memcmp(pt->Y, b.Y, sizeof b.Y) == 0 &&
        std::memcmp(pt->Z, b.Z, sizeof b.Z) == 0)
        return true;
    const uint32_t h = ctx->curve_kind & kKindCofactor;
    if (h == 0) return false;
    const Curve c(ctx);
    return with_field(ctx, [&](const auto &m) {
        JPt P = pt_load(pt);
        return on_curve(m, ctx, P) && outside_small_subgroup(m, c, P, h);
    });
}

void any_base_mul_x(const LR34_10_2001_ctx *ctx, const uint32_t *k, uint32_t *x_out) noexcept {
    const Curve c(ctx);
    with_field(ctx, [&](const auto &m) {
        MPt acc;
        const scoped_wipe wiped(acc);
        // never fails for the base of order q of a record that says so
        (void)window_mul(m, a_coef(m, c.a), pt_load(&ctx->base), k, ctx->q, acc);
        const Fe zi = inv_mont<false>(m, ctx, acc.Z);
        affine_x(m, acc.X, zi, x_out);
    }, true);  // the base and the curve's a are below p, and so is every value made from them
}

int any_joint_mul_matches(const LR34_10_2001_ctx *ctx, const uint32_t *z1, const uint32_t *z2,
                          const uint32_t *r) noexcept {
    const uint32_t h = ctx->curve_kind & kKindCofactor;
    if ((ctx->curve_kind & kKindBaseOrder) == 0 || h == 0) return -1;
    if ((ctx->public_key.flags & LCU_MONTGOMERY) == 0) return -1;
    // For a known set P..255P (width 9) come from its table, affine, in the
    // form of its field; else the odd multiples P..15P, and always Q..15Q,
    // for width-5 digits are made here.
    const KnownCurve *known = known_curve_of(ctx);
    auto run = [&](const auto &m) -> int {
        Curve c(ctx);
        c.a = from_record(m, ctx->p, c.a);
        c.half = from_record(m, ctx->p, c.half);
        JPt Q = pt_load(&ctx->public_key);
        if (!on_curve(m, ctx, Q) || !outside_small_subgroup(m, c, Q, h)) return -1;
        const ACoef ac = a_coef(m, c.a);
        constexpr int kOdd = 8;
        TPt tp[kOdd], tq[kOdd];
        const JPt B = pt_load(&ctx->base);
        const JPt P = {from_record(m, ctx->p, B.X), from_record(m, ctx->p, B.Y), from_record(m, ctx->p, B.Z)};
        const JPt *pts[2] = {&P, &Q};
        TPt *tabs[2] = {tp, tq};
        limb bad = 0;
        for (int s = known != nullptr ? 1 : 0; s < 2; ++s) {
            TPt *tab = tabs[s];
            tab[0] = table_point(m, *pts[s]);
            MPt d = from_table(m, ac, tab[0]);
            mdbl(m, ac, d);
            TPt twice;
            to_table(m, d, twice);
            for (int j = 1; j < kOdd; ++j) {
                MPt t{tab[j - 1].X, tab[j - 1].Y, tab[j - 1].Z, Fe{}};
                bad |= madd(m, ac, t, twice, false);
                to_table(m, t, tab[j]);
            }
        }
        const Fe one = fe_one(m);
        auto entry = [&](int s, int j) -> TPt {
            if (s == 0 && known != nullptr) return {known->odd[j].x, known->odd[j].y, one, one, one};
            return tabs[s][j];
        };
        int16_t n1[kNafLen], n2[kNafLen];
        const int len1 = wnaf(n1, z1, known != nullptr ? kOddWidth : 5), len2 = wnaf(n2, z2, 5);
        const int16_t *nafs[2] = {n1, n2};
        MPt acc{};
        bool started = false, stale = false;
        for (int i = (len1 > len2 ? len1 : len2) - 1; i >= 0; --i) {
            if (started) {
                if (stale) set_t(m, ac, acc);
                stale = false;
                mdbl(m, ac, acc);
            }
            for (int s = 0; s < 2; ++s) {
                const int dgt = nafs[s][i];
                if (dgt == 0) continue;
                TPt e = entry(s, (dgt < 0 ? -dgt : dgt) >> 1);
                if (dgt < 0) fe_neg(m, e.Y, e.Y);
                if (!started) {
                    acc = from_table(m, ac, e);
                    started = true;
                } else {
                    bad |= madd(m, ac, acc, e, false);
                    stale = true;
                }
            }
        }
        bad |= zero_mask(acc.Z);
        if (bad != 0) return -1;
        uint32_t x[8];
        affine_x(m, acc.X, inv_mont<true>(m, ctx, acc.Z), x);
        LReduceQWide(x, ctx);
        return std::memcmp(x, r, sizeof x) == 0 ? 1 : 0;
    };
    if (known != nullptr && known->field != kFieldMont) return with_known_field(*known, run);
    return with_field(ctx, run);
}

}  // namespace tavel::sign2001
