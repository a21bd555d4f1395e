// Verification on the built-in curve: whether x(z1*P + z2*Q) mod q = r,
// with the table of P and a signed window for the public key Q, in the plain
// form of the field (variable time: every input is public).
#include <cstring>

#include "curve.hpp"
#include "fixed_base.hpp"
#include "inverse.hpp"
#include "plain_point.hpp"
#include "sign2001.hpp"

namespace tavel::sign2001 {

using namespace plain;

bool public_key_usable(const LCuPoint *Q) noexcept {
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
    return fe_equal(lhs, rhs);
}

namespace {

constexpr int kNafLen = 258;  // positions 0..256 of a number below 2^256, and a spare

// Width-w NAF of an eight-word interface number: every digit zero or odd
// with magnitude below 2^(w-1), at most one nonzero digit in any w
// consecutive positions. Returns one past the highest nonzero position.
int wnaf(int16_t *out, const uint32_t *k, int w) noexcept {
    uint32_t le[10];
    for (int i = 0; i < 8; ++i) le[i] = k[7 - i];
    le[8] = le[9] = 0;
    auto bits = [&](int pos, int n) {
        const uint64_t two = le[pos >> 5] | (static_cast<uint64_t>(le[(pos >> 5) + 1]) << 32);
        return static_cast<int>(static_cast<uint32_t>(two >> (pos & 31)) & ((1u << n) - 1u));
    };
    std::memset(out, 0, kNafLen * sizeof *out);
    int carry = 0, end = 0;
    for (int pos = 0; pos <= 256;) {
        if (bits(pos, 1) == carry) {  // this position of k + carry is even
            ++pos;
            continue;
        }
        int v = bits(pos, w) + carry;
        carry = (v >> (w - 1)) & 1;
        v -= carry << w;
        out[pos] = static_cast<int16_t>(v);
        end = pos + 1;
        pos += w;
    }
    return end;
}

}  // namespace

bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const LCuPoint *Qp,
                       const uint32_t *r) noexcept {
    // Odd multiples Q, 3Q, ..., 15Q. On the curve scaled by the Z of 2Q,
    // where 2Q is affine, Q + 2Q + ... are mixed additions; their results
    // are the true points with Z times that of 2Q. Then all of them affine
    // with one inversion (products of the Z, inverted, unwound). The group
    // of the curve has the prime order q, so Q (on the curve, not at
    // infinity) has order q: no multiple below q is at infinity and no two
    // of these additions meet equal or opposite points.
    const JPt q = pt_to_plain(pt_load(Qp));
    JPt d = q;
    dbl(d);
    JPt tab[8];
    tab[0] = q;
    {
        Fe zd2, zd3;
        sqr(zd2, d.Z);
        mul(zd3, zd2, d.Z);
        JPt cur;
        mul(cur.X, q.X, zd2);
        mul(cur.Y, q.Y, zd3);
        cur.Z = q.Z;
        for (int i = 1; i < 8; ++i) {
            madd(cur, d.X, d.Y);
            tab[i].X = cur.X;
            tab[i].Y = cur.Y;
            mul(tab[i].Z, cur.Z, d.Z);
        }
    }
    AffinePt aq[8];
    {
        Fe pre[8];
        pre[0] = tab[0].Z;
        for (int i = 1; i < 8; ++i) mul(pre[i], pre[i - 1], tab[i].Z);
        Fe inv = fe_inv_vartime(pre[7]);
        for (int i = 7; i >= 0; --i) {
            Fe zi, zi2, zi3;
            if (i > 0) {
                mul(zi, inv, pre[i - 1]);
                mul(inv, inv, tab[i].Z);
            } else {
                zi = inv;
            }
            sqr(zi2, zi);
            mul(zi3, zi2, zi);
            mul(aq[i].x, tab[i].X, zi2);
            mul(aq[i].y, tab[i].Y, zi3);
        }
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
