// Verification on the built-in curve: whether x(z1*P + z2*Q) mod q = r,
// with the table of P and a signed window for the public key Q, in the plain
// form of the field (variable time: every input is public).
#include <cstring>

#include "curve.hpp"
#include "fixed_base.hpp"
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

bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const LCuPoint *Qp,
                       const uint32_t *r) noexcept {
    // Odd multiples Q, 3Q, ..., 15Q.
    JPt tab[8];
    tab[0] = pt_to_plain(pt_load(Qp));
    JPt twice = tab[0];
    dbl(twice);
    for (int i = 1; i < 8; ++i) {
        tab[i] = tab[i - 1];
        add_full(tab[i], twice);
    }
    // Width-5 NAF of z2.
    int8_t naf[258];
    int top = -1;
    {
        uint32_t k[9];
        for (int i = 0; i < 8; ++i) k[i] = z2[7 - i];
        k[8] = 0;
        int pos = 0;
        auto nonzero = [&] {
            uint32_t a = 0;
            for (uint32_t w : k) a |= w;
            return a != 0;
        };
        while (nonzero()) {
            int d = 0;
            if ((k[0] & 1u) != 0) {
                d = static_cast<int>(k[0] & 31u);
                if (d > 16) d -= 32;
                // k -= d
                if (d > 0) {
                    uint64_t br = static_cast<uint32_t>(d);
                    for (int i = 0; i < 9 && br != 0; ++i) {
                        const uint64_t v = static_cast<uint64_t>(k[i]) - br;
                        k[i] = static_cast<uint32_t>(v);
                        br = (v >> 63) & 1u;
                    }
                } else {
                    uint64_t c = static_cast<uint32_t>(-d);
                    for (int i = 0; i < 9 && c != 0; ++i) {
                        const uint64_t v = static_cast<uint64_t>(k[i]) + c;
                        k[i] = static_cast<uint32_t>(v);
                        c = v >> 32;
                    }
                }
            }
            naf[pos] = static_cast<int8_t>(d);
            if (d != 0) top = pos;
            ++pos;
            for (int i = 0; i < 8; ++i) k[i] = (k[i] >> 1) | (k[i + 1] << 31);
            k[8] >>= 1;
        }
    }
    JPt acc{};
    for (int i = top; i >= 0; --i) {
        if (i != top) dbl(acc);
        const int d = naf[i];
        if (d > 0) {
            add_full(acc, tab[d >> 1]);
        } else if (d < 0) {
            JPt n = tab[(-d) >> 1];
            fe_neg(kM, n.Y, n.Y);
            add_full(acc, n);
        }
    }
    // z1*P from the table: z1 made odd by adding q.
    uint32_t kw[10];
    to_le_words(kw, z1);
    if ((kw[0] & 1u) == 0) {
        uint64_t c = 0;
        const uint32_t *q = LR34_10_2001_default_parms.q;
        for (int i = 0; i < 8; ++i) {
            c += static_cast<uint64_t>(kw[i]) + q[7 - i];
            kw[i] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        kw[8] = static_cast<uint32_t>(c);
    }
    for (int i = 0; i < kTableWindows; ++i) {
        const int d = digit(kw, i);
        const AffinePt &e = kBaseTable[i][((d < 0 ? -d : d) - 1) >> 1];
        Fe y = e.y;
        if (d < 0) fe_neg(kM, y, y);
        madd_full(acc, e.x, y);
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
