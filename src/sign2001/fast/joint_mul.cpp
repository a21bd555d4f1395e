// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Verification on the built-in curve: whether x(z1*P + z2*Q) mod q = r,
// with the table of P and a signed window for the public key Q, in the plain
// form of the field (variable time: every input is public).
#include <cstring>

#include "any_curve.hpp"
#include "../curve/curve.hpp"
#include "fixed_base.hpp"
#include "../inverse/inverse.hpp"
#include "plain_point.hpp"
#include "../sign2001.hpp"

namespace tavel::sign2001 {

using namespace plain;

bool public_key_usable(const LCuPoint *Q, JPt &plain_q) noexcept {
    const JPt Pm = pt_load(Q);
    if (!pt_canonical(Pm) || fe_is_zero(Pm.Z)) return false;
    const JPt P = pt_to_plain(Pm);
    // Y^2 = X^3 + a X Z^4 + b Z^6
    Fe z2, z4, z6, lhs, rhs, t;
    sqr(z2, P.Z);
    sqr(z4, z2);
    mul(z6, z4, z2);
    sqr(lhs, P.Y);
    sqr(rhs, P.X);
    mul(t, fe_to_plain(fe_load(LR34_10_2001_default_parms.a_mont)), z4);
    add(rhs, rhs, t);
    mul(rhs, rhs, P.X);
    mul(t, fe_to_plain(fe_load(LR34_10_2001_default_parms.b_mont)), z6);
    add(rhs, rhs, t);
    if (!fe_equal(lhs, rhs)) return false;
    plain_q = P;
    return true;
}

bool public_key_usable(const LCuPoint *Q) noexcept {
    JPt plain_q;
    return public_key_usable(Q, plain_q);
}

namespace {

// The number of trailing zero bits of a nonzero x.
inline int ctz32(uint32_t x) noexcept {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(x);
#else
    int n = 0;
    for (; (x & 1u) == 0; x >>= 1) ++n;
    return n;
#endif
}

}  // namespace

// Width-w NAF of an eight-word interface number: every digit zero or odd
// with magnitude below 2^(w-1), at most one nonzero digit in any w
// consecutive positions. Returns one past the highest nonzero position.
int wnaf(int16_t *out, const uint32_t *k, int w) noexcept {
    uint32_t le[10];
    for (int i = 0; i < 8; ++i) le[i] = k[7 - i];
    le[8] = le[9] = 0;
    // 32 bits of k from position pos on (pos <= 256: le[9] is the last read)
    auto window = [&](int pos) {
        const uint64_t two = le[pos >> 5] | (static_cast<uint64_t>(le[(pos >> 5) + 1]) << 32);
        return static_cast<uint32_t>(two >> (pos & 31));
    };
    std::memset(out, 0, kNafLen * sizeof *out);
    int carry = 0, end = 0;
    for (int pos = 0; pos <= 256;) {
        // Positions where k + carry is even (bit equal to carry) are passed
        // by runs.
        const uint32_t odd = window(pos) ^ (0u - static_cast<uint32_t>(carry));
        if (odd == 0) {
            pos += 32;
            continue;
        }
        const int run = ctz32(odd);
        if (run != 0) {
            pos += run;
            continue;
        }
        int v = static_cast<int>(window(pos) & ((1u << w) - 1u)) + carry;
        carry = (v >> (w - 1)) & 1;
        v -= carry << w;
        out[pos] = static_cast<int16_t>(v);
        end = pos + 1;
        pos += w;
    }
    return end;
}

namespace {

// out[j] = (2j+1) Q affine for j < n (n >= 1), for a point Q of the built-in
// curve (plain form, Z != 0) of order q; h holds n values of scratch.
//
// All multiples share one Z: the doubling gives 2Q and Q on the same Z, and
// each addition of 2Q to the last multiple (H = x(last) - x(2Q), C = H^2,
// W1 = x(2Q) C, W2 = x(last) C, X3 = (y(last) - y(2Q))^2 - W1 - W2,
// Y3 = (y(last) - y(2Q)) (W1 - X3) - y(2Q) (W2 - W1), Z3 = Z H) also gives
// 2Q on the new Z as (W1, y(2Q) (W2 - W1)). Multiple j then has
// Z_j = Z_0 H_1 ... H_j; all of them affine with one inversion of Z_(n-1),
// unwound by the H. Q has the prime order q, so no multiple below q is at
// infinity and no two of these additions meet equal or opposite points
// (2n - 1 < q).
void odd_multiples(const JPt &q, AffinePt *out, Fe *h, int n) noexcept {
    JPt d = q;  // 2Q by the doubling scaled by 1/2; Q on its Z is (A, Y^4)
    dbl_half(d, w_of(q.Z), out[0].x, out[0].y);
    Fe dx = d.X, dy = d.Y, z = d.Z;
    for (int i = 1; i < n; ++i) {
        Fe C, W1, W2, dd, h3, t;
        sub(h[i], out[i - 1].x, dx);
        sqr(C, h[i]);
        mul(W1, dx, C);
        mul(W2, out[i - 1].x, C);
        sub(dd, out[i - 1].y, dy);
        sub(h3, W2, W1);
        sqr(out[i].x, dd);
        sub(out[i].x, out[i].x, W1);
        sub(out[i].x, out[i].x, W2);
        sub(t, W1, out[i].x);
        mul(t, dd, t);
        mul(dy, dy, h3);
        sub(out[i].y, t, dy);
        dx = W1;
        mul(z, z, h[i]);
    }
    Fe inv = fe_inv_vartime(z);
    for (int i = n - 1; i >= 0; --i) {
        Fe zi2, zi3;
        sqr(zi2, inv);
        mul(zi3, zi2, inv);
        mul(out[i].x, out[i].x, zi2);
        mul(out[i].y, out[i].y, zi3);
        if (i > 0) mul(inv, inv, h[i]);
    }
}

}  // namespace

bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const LCuPoint *Qp,
                       const uint32_t *r) noexcept {
    return joint_mul_matches(z1, z2, pt_to_plain(pt_load(Qp)), r);
}

bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const JPt &q,
                       const uint32_t *r) noexcept {
    AffinePt aq[8];
    {
        Fe h[8];
        odd_multiples(q, aq, h, 8);
    }
    // One doubling chain: width-5 digits of z2 over Q's multiples, width-9
    // digits of z1 over the odd multiples of P (1P, 3P, ..., 255P).
    int16_t n1[kNafLen], n2[kNafLen];
    const int e1 = wnaf(n1, z1, kOddWidth);
    const int e2 = wnaf(n2, z2, 5);
    JPt acc{};
    Fe W{};
    bool started = false;
    for (int i = (e1 > e2 ? e1 : e2) - 1; i >= 0; --i) {
        const int d1 = n1[i], d2 = n2[i];
        if (started) dbl_w(acc, W, (d1 | d2) == 0);
        if (d2 != 0) {
            const AffinePt &e = aq[(d2 < 0 ? -d2 : d2) >> 1];
            Fe y = e.y;
            if (d2 < 0) fe_neg(kM, y, y);
            madd_full(acc, e.x, y);
        }
        if (d1 != 0) {
            const AffinePt &e = kBaseOdd[(d1 < 0 ? -d1 : d1) >> 1];
            Fe y = e.y;
            if (d1 < 0) fe_neg(kM, y, y);
            madd_full(acc, e.x, y);
        }
        if ((d1 | d2) != 0) {
            started = true;
            if (i > 0) W = w_of(acc.Z);
        }
    }
    // x == r with x below p < q: X == r * Z^2.
    if (fe_is_zero(acc.Z)) return false;
    const Fe p = modulus_of(kM);
    const Fe rv = fe_load(r);
    if (lt_mask(rv, p) == 0) return false;
    Fe rm, z2s;
    sqr(z2s, acc.Z);
    rm = rv;
    mul(rm, rm, z2s);
    return fe_equal(rm, acc.X);
}

}  // namespace tavel::sign2001
