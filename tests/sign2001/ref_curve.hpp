// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// A second computation of the 34.10-2001 double-and-add for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "bignum/bignum.hpp"
#include "sign2001/sign2001.hpp"
#include "tavel.h"

namespace tavel::test {

// The IEEE 1363 doubling, addition and double-and-add written out on the
// multi-precision routines (LMontMul, LModAdd, LModSub over eight words):
// an independent computation of the Jacobian words the building blocks hand out.
struct RefCurve {
    const LR34_10_2001_ctx &c;
    explicit RefCurve(const LR34_10_2001_ctx &ctx = tavel::sign2001::LR34_10_2001_default_parms) : c(ctx) {}
    using W = std::array<uint32_t, 8>;
    struct Pt {
        W X, Y, Z;
    };
    W mul(W a, const W &b) const {
        tavel::bignum::LMontMul(a.data(), b.data(), c.p, 8);
        return a;
    }
    W add(W a, const W &b) const {
        tavel::bignum::LModAdd(8, a.data(), b.data(), c.p);
        return a;
    }
    W sub(W a, const W &b) const {
        tavel::bignum::LModSub(8, a.data(), b.data(), c.p);
        return a;
    }
    static bool zero(const W &a) {
        for (uint32_t w : a)
            if (w != 0) return false;
        return true;
    }
    W ld(const uint32_t *w) const {
        W r;
        std::memcpy(r.data(), w, 32);
        return r;
    }
    Pt infinity() const {
        W one{};
        one[7] = 1;
        const W m = mul(one, ld(c.p_r2));
        return {m, m, W{}};
    }
    // inf: set when the step gives the point at infinity by its rule
    Pt dub(const Pt &P, bool &inf) const {
        if (zero(P.Y) || zero(P.Z)) {
            inf = true;
            return infinity();
        }
        W t = mul(P.Z, P.Z);
        t = mul(t, t);
        t = mul(t, ld(c.a_mont));
        const W x2 = mul(P.X, P.X);
        W M = add(add(add(x2, x2), x2), t);
        W Z3 = mul(P.Z, P.Y);
        Z3 = add(Z3, Z3);
        const W Y2 = mul(P.Y, P.Y);
        W S = mul(P.X, Y2);
        S = add(S, S);
        S = add(S, S);
        W X3 = sub(sub(mul(M, M), S), S);
        W T = mul(Y2, Y2);
        T = add(T, T);
        T = add(T, T);
        T = add(T, T);
        W Y3 = sub(mul(sub(S, X3), M), T);
        return {X3, Y3, Z3};
    }
    Pt addp(const Pt &P, const Pt &Q, bool &inf) const {
        W one{};
        one[7] = 1;
        const bool q1 = mul(Q.Z, one) == one;
        W U1 = P.X, S1 = P.Y;
        if (!q1) {
            W t = mul(Q.Z, Q.Z);
            U1 = mul(P.X, t);
            t = mul(t, Q.Z);
            S1 = mul(P.Y, t);
        }
        W t = mul(P.Z, P.Z);
        const W U2 = mul(Q.X, t);
        t = mul(t, P.Z);
        const W S2 = mul(Q.Y, t);
        const W Wd = sub(U1, U2), R = sub(S1, S2);
        if (zero(Wd)) {
            if (zero(R)) return dub(P, inf);
            inf = true;
            return infinity();
        }
        const W T = sub(add(U1, U1), Wd), M = sub(add(S1, S1), R);
        W Z3 = P.Z;
        if (!q1) Z3 = mul(Z3, Q.Z);
        Z3 = mul(Z3, Wd);
        const W W2 = mul(Wd, Wd), W3 = mul(Wd, W2), TW2 = mul(W2, T);
        const W X3 = sub(mul(R, R), TW2);
        const W V = sub(sub(TW2, X3), X3);
        W Y3 = sub(mul(R, V), mul(W3, M));
        Y3 = mul(Y3, ld(c.half_mont));
        return {X3, Y3, Z3};
    }
    // k*B; *inf (if given) says whether a step gave the point at infinity
    // (the flags word of the result is then 0x80).
    Pt power(const Pt &B, const uint32_t *k, bool *inf = nullptr) const {
        bool at_inf = false;
        int i = 0;
        while (i < 256 && ((k[i >> 5] >> (31 - (i & 31))) & 1u) == 0) ++i;
        Pt acc = B;
        if (i == 256) {
            acc = infinity();
            at_inf = true;
        }
        for (int j = i + 1; j < 256; ++j) {
            acc = dub(acc, at_inf);
            if ((k[j >> 5] >> (31 - (j & 31))) & 1u) acc = addp(acc, B, at_inf);
        }
        if (inf != nullptr) *inf = at_inf;
        return acc;
    }
};

}  // namespace tavel::test
