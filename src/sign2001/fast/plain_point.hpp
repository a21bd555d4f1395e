// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Point formulas of the built-in curve (a = 7, p = 2^255 + 0x431) in the
// plain form of the field, for the scalar multiplications whose callers use
// only the affine x of the result, free to differ from the exported building
// blocks: Jacobian doubling with a*Z^4 carried along (4M + 4S, scaled by
// 1/2), mixed addition with 8M + 3S (few additions) and
// its two-lane form, full additions for the rare cases. Also the signed
// recoding that reads the base table. Products that only feed other
// products are left partly reduced (lazy_mul, lazy_sqr); every value that
// reaches a sum, a difference, a comparison or the caller is below p.
#pragma once

#include <cstdint>

#include "../curve/curve.hpp"
#include "../field/field256.hpp"
#include "fixed_base.hpp"

namespace tavel::sign2001::plain {

constexpr GostPlain kM{};

// Sums and differences of values below p (all this file and its callers
// pass them), without the field routines' path for larger operands.
TAVEL_FE_INLINE void add(Fe &r, const Fe &a, const Fe &b) noexcept { gost_add(r, a, b); }
TAVEL_FE_INLINE void sub(Fe &r, const Fe &a, const Fe &b) noexcept { gost_sub(r, a, b); }
TAVEL_FE_INLINE void mul(Fe &r, const Fe &a, const Fe &b) noexcept { fe_mul(kM, r, a, b); }
TAVEL_FE_INLINE void sqr(Fe &r, const Fe &a) noexcept { fe_sqr(kM, r, a); }

// P := 2P with W = 7 * Z^4 carried along (4M + 4S). The result is the
// usual doubling scaled by 1/2 (X/4, Y/8, Z/2: the same affine point),
// which drops the small multiples: with A = X Y^2 and N = (3 X^2 + W) / 2,
// X3 = N^2 - 2A, Y3 = N (A - X3) - Y^4, Z3 = Y Z, W3 = Y^4 W. W is brought
// up to date only when keep_w is set (the next step is again a doubling);
// after an addition the caller recomputes it from Z (w_of). Infinity stays.
// dbl_half also hands out A and Y^4: the input point on the new Z is
// (A, Y^4).
TAVEL_FE_INLINE void dbl_half(JPt &P, const Fe &W, Fe &A, Fe &Y4) noexcept {
    Fe XX, YY, N, T, t;
    sqr(XX, P.X);
    lazy_sqr(kM, YY, P.Y);
    mul(A, P.X, YY);
    mul(P.Z, P.Y, P.Z);
    sqr(Y4, YY);
    fe_x3(kM, N, XX);
    add(N, N, W);
    fe_half(kM, N, N);
    sqr(T, N);
    sub(T, T, A);
    sub(T, T, A);
    sub(t, A, T);
    mul(t, N, t);
    sub(P.Y, t, Y4);
    P.X = T;
}
TAVEL_FE_INLINE void dbl_w(JPt &P, Fe &W, bool keep_w) noexcept {
    Fe A, Y4;
    dbl_half(P, W, A, Y4);
    if (keep_w) mul(W, Y4, W);
}

// 7 * Z^4 for dbl_w.
inline Fe w_of(const Fe &Z) noexcept {
    Fe t;
    lazy_sqr(kM, t, Z);
    sqr(t, t);
    fe_x7(kM, t, t);
    return t;
}

// ZZ = Z^2 and H = x Z^2 - X, the part of madd before P changes.
TAVEL_FE_INLINE void madd_h(const JPt &P, const Fe &x2, Fe &ZZ, Fe &H) noexcept {
    Fe U2;
    lazy_sqr(kM, ZZ, P.Z);
    mul(U2, x2, ZZ);
    sub(H, U2, P.X);
}
// The rest of madd once ZZ and H are known.
TAVEL_FE_INLINE void madd_rest(JPt &P, const Fe &y2, const Fe &ZZ, const Fe &H) noexcept {
    Fe ZZZ, S2, R, HH, HHH, V, X3, t;
    lazy_mul(kM, ZZZ, ZZ, P.Z);
    mul(S2, y2, ZZZ);
    lazy_sqr(kM, HH, H);
    mul(P.Z, P.Z, H);
    sub(R, S2, P.Y);
    mul(HHH, HH, H);
    mul(V, HH, P.X);
    sqr(X3, R);
    sub(X3, X3, HHH);
    sub(X3, X3, V);
    sub(X3, X3, V);
    sub(t, V, X3);
    mul(t, R, t);
    mul(HHH, HHH, P.Y);
    sub(P.Y, t, HHH);
    P.X = X3;
}
// P := P + (x, y) for an affine point, P not at infinity (8M + 3S, few
// additions): H = x Z^2 - X, R = y Z^3 - Y, X3 = R^2 - H^3 - 2 X H^2,
// Y3 = R (X H^2 - X3) - Y H^3, Z3 = Z H. Returns H, which is zero exactly
// when the x of both points agree (equal or opposite points, for which the
// result is not the sum).
TAVEL_FE_INLINE Fe madd(JPt &P, const Fe &x2, const Fe &y2) noexcept {
    Fe ZZ, H;
    madd_h(P, x2, ZZ, H);
    madd_rest(P, y2, ZZ, H);
    return H;
}

// madd on two independent pairs in lockstep: the products of one addition
// run while the other waits for its operands. kZOne: both P have Z = 1
// (the sum of two affine points; the products by Z drop out).
template <bool kZOne = false>
TAVEL_FE_INLINE void madd2(JPt *P, const Fe *x2, const Fe *y2, Fe *H) noexcept {
    Fe ZZ[2], ZZZ[2], U2[2], S2[2], R[2], HH[2], HHH[2], YH3[2], V[2], X3[2], t[2];
    if constexpr (kZOne) {
        for (int l = 0; l < 2; ++l) {
            U2[l] = x2[l];
            S2[l] = y2[l];
        }
    } else {
        for (int l = 0; l < 2; ++l) lazy_sqr(kM, ZZ[l], P[l].Z);
        for (int l = 0; l < 2; ++l) mul(U2[l], x2[l], ZZ[l]);
        for (int l = 0; l < 2; ++l) lazy_mul(kM, ZZZ[l], ZZ[l], P[l].Z);
    }
    for (int l = 0; l < 2; ++l) sub(H[l], U2[l], P[l].X);
    if constexpr (!kZOne) {
        for (int l = 0; l < 2; ++l) mul(S2[l], y2[l], ZZZ[l]);
    }
    for (int l = 0; l < 2; ++l) lazy_sqr(kM, HH[l], H[l]);
    if constexpr (kZOne) {
        for (int l = 0; l < 2; ++l) P[l].Z = H[l];
    } else {
        for (int l = 0; l < 2; ++l) mul(P[l].Z, P[l].Z, H[l]);
    }
    for (int l = 0; l < 2; ++l) sub(R[l], S2[l], P[l].Y);
    for (int l = 0; l < 2; ++l) mul(HHH[l], HH[l], H[l]);
    for (int l = 0; l < 2; ++l) mul(V[l], HH[l], P[l].X);
    for (int l = 0; l < 2; ++l) sqr(X3[l], R[l]);
    for (int l = 0; l < 2; ++l) mul(YH3[l], HHH[l], P[l].Y);
    for (int l = 0; l < 2; ++l) {
        sub(X3[l], X3[l], HHH[l]);
        sub(X3[l], X3[l], V[l]);
        sub(X3[l], X3[l], V[l]);
        sub(t[l], V[l], X3[l]);
    }
    for (int l = 0; l < 2; ++l) mul(t[l], R[l], t[l]);
    for (int l = 0; l < 2; ++l) {
        sub(P[l].Y, t[l], YH3[l]);
        P[l].X = X3[l];
    }
}

// P := P + Q, both Jacobian, any points (infinity: Z = 0). Variable time.
inline void add_full(JPt &P, const JPt &Q) noexcept {
    if (fe_is_zero(Q.Z)) return;
    if (fe_is_zero(P.Z)) {
        P = Q;
        return;
    }
    Fe Z1Z1, Z2Z2, U1, U2, S1, S2, H, I, J, rr, V, t;
    sqr(Z1Z1, P.Z);
    sqr(Z2Z2, Q.Z);
    mul(U1, P.X, Z2Z2);
    mul(U2, Q.X, Z1Z1);
    mul(S1, P.Y, Q.Z);
    mul(S1, S1, Z2Z2);
    mul(S2, Q.Y, P.Z);
    mul(S2, S2, Z1Z1);
    sub(H, U2, U1);
    sub(rr, S2, S1);
    if (fe_is_zero(H)) {
        if (fe_is_zero(rr)) {
            Fe W = w_of(P.Z);
            dbl_w(P, W, false);
        } else {
            P.Z = Fe{};
        }
        return;
    }
    add(I, H, H);
    sqr(I, I);
    mul(J, H, I);
    add(rr, rr, rr);
    mul(V, U1, I);
    Fe X3;
    sqr(X3, rr);
    sub(X3, X3, J);
    sub(X3, X3, V);
    sub(X3, X3, V);
    sub(t, V, X3);
    mul(t, rr, t);
    mul(S1, S1, J);
    add(S1, S1, S1);
    Fe Z3;
    add(Z3, P.Z, Q.Z);
    sqr(Z3, Z3);
    sub(Z3, Z3, Z1Z1);
    sub(Z3, Z3, Z2Z2);
    mul(Z3, Z3, H);
    sub(P.Y, t, S1);
    P.X = X3;
    P.Z = Z3;
}

// P := P + (x, y), any P. Variable time. The formulas of madd; equal or
// opposite points, found from H before P changes, take add_full.
inline void madd_full(JPt &P, const Fe &x2, const Fe &y2) noexcept {
    if (fe_is_zero(P.Z)) {
        P.X = x2;
        P.Y = y2;
        P.Z = fe_one(kM);
        return;
    }
    Fe ZZ, H;
    madd_h(P, x2, ZZ, H);
    if (fe_is_zero(H)) {
        const JPt Q{x2, y2, fe_one(kM)};
        add_full(P, Q);  // takes the doubling or infinity branch
        return;
    }
    madd_rest(P, y2, ZZ, H);
}

// Signed digit i (odd, magnitude below 2^w, w = kTableWindow) of the
// regular w-bit recoding of an odd scalar k held in little-endian 32-bit
// words (nine, the top one for k + q): bits wi .. wi+w with bit wi forced
// to one, minus 2^w; the last digit is the rest, forced odd.
inline int digit(const uint32_t *kw, int i) noexcept {
    constexpr uint32_t kLow = (1u << kTableWindow) - 1u;
    constexpr uint32_t kWide = (2u << kTableWindow) - 1u;
    const int pos = kTableWindow * i;
    const uint64_t two = kw[pos >> 5] | (static_cast<uint64_t>(kw[(pos >> 5) + 1]) << 32);
    const uint32_t bits = static_cast<uint32_t>(two >> (pos & 31));
    if (i == kTableWindows - 1) return static_cast<int>((bits & kLow) | 1u);
    return static_cast<int>((bits & kWide) | 1u) - (1 << kTableWindow);
}

// Little-endian 32-bit words of an interface number, with a zero tenth word.
inline void to_le_words(uint32_t *le, const uint32_t *w) noexcept {
    for (int i = 0; i < 8; ++i) le[i] = w[7 - i];
    le[8] = 0;
    le[9] = 0;
}

}  // namespace tavel::sign2001::plain
