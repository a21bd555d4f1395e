// Field inversion by batches of division steps (Bernstein and Yang, "Fast
// constant-time gcd computation and modular inversion", 2019).
//
// One division step on (delta, f, g), f odd:
//   delta > 0 and g odd:  (1 - delta, g, (g - f) / 2)
//   otherwise:            (1 + delta, f, (g + (g mod 2) * f) / 2)
// Starting from (1, m, x) g reaches 0 and f becomes +-gcd(m, x) = +-1. A run
// of 62 steps depends only on the low 62 bits of f and g; it is computed on
// one machine word and gives a matrix T with 2^62 * (f', g') = T * (f, g),
// whose rows have |u| + |v| <= 2^62. T is then applied to the full f and g
// and to d, e (mod m), kept with f = d*x and g = e*x (mod m), so at the end
// x^-1 = +-d.
#include "inverse.hpp"

#include <cstring>

#include "../frame/frame.hpp"

namespace tavel::sign2001 {

#if defined(TAVEL_FE64)

namespace {

using i64 = int64_t;
using u64 = uint64_t;
__extension__ typedef __int128 i128;

constexpr u64 kMask62 = (u64{1} << 62) - 1;
constexpr int kBatch = 62;

// For f = p (below 2^d, d = log2 p just above 255) and 0 <= g < p, f^2 + 4g^2
// <= 5 * 2^(2d), so g is 0 after floor((49d + 57) / 17) = 738 steps (the
// paper's Theorem 11.2); twelve runs of 62 steps cover them.
constexpr int kCtBatches = 12;
static_assert(kCtBatches * kBatch >= 738, "step bound");

// Signed numbers in five limbs of 62 bits: l[0..3] in [0, 2^62), l[4] signed.
struct S62 {
    i64 l[5];
};

// Transition matrix of one run: 2^62 * (f', g') = (u v; q r) (f, g).
struct Trans {
    i64 u, v, q, r;
};

// p = 2^255 + 0x431 = 0x431 + 2^7 * 2^248.
struct P62 {
    static constexpr i64 l(int i) noexcept { return i == 0 ? 0x431 : i == 4 ? 0x80 : 0; }
    static constexpr u64 inv62() noexcept {
        u64 y = 0x431;  // Newton: y = p^-1 mod 2^64
        for (int i = 0; i < 6; ++i) y *= 2 - 0x431 * y;
        return y & kMask62;
    }
};

// Run-time modulus.
struct R62 {
    const detail::Mod62 &m;
    i64 l(int i) const noexcept { return m.l[i]; }
    u64 inv62() const noexcept { return m.inv62; }
};

inline S62 s62_of(const Fe &a) noexcept {
    S62 s;
    const u64 a0 = a.v[0], a1 = a.v[1], a2 = a.v[2], a3 = a.v[3];
    s.l[0] = static_cast<i64>(a0 & kMask62);
    s.l[1] = static_cast<i64>(((a0 >> 62) | (a1 << 2)) & kMask62);
    s.l[2] = static_cast<i64>(((a1 >> 60) | (a2 << 4)) & kMask62);
    s.l[3] = static_cast<i64>(((a2 >> 58) | (a3 << 6)) & kMask62);
    s.l[4] = static_cast<i64>(a3 >> 56);
    return s;
}

// The value of s in [0, 2^256).
inline Fe fe_of(const S62 &s) noexcept {
    Fe a;
    const u64 l0 = static_cast<u64>(s.l[0]), l1 = static_cast<u64>(s.l[1]), l2 = static_cast<u64>(s.l[2]),
              l3 = static_cast<u64>(s.l[3]), l4 = static_cast<u64>(s.l[4]);
    a.v[0] = l0 | (l1 << 62);
    a.v[1] = (l1 >> 2) | (l2 << 60);
    a.v[2] = (l2 >> 4) | (l3 << 58);
    a.v[3] = (l3 >> 6) | (l4 << 56);
    return a;
}

template <class M>
inline S62 s62_mod(const M &m) noexcept {
    S62 s;
    for (int i = 0; i < 5; ++i) s.l[i] = m.l(i);
    return s;
}

// The low 64 bits of s.
inline u64 low64(const S62 &s) noexcept { return static_cast<u64>(s.l[0]) | (static_cast<u64>(s.l[1]) << 62); }

// 62 division steps on the low words, constant time: every step does the
// same operations, the choices made by masks. Returns the new delta.
inline i64 divsteps_ct(i64 delta, u64 f, u64 g, Trans &t) noexcept {
    u64 u = 1, v = 0, q = 0, r = 1;
    u64 d = static_cast<u64>(delta);
    for (int i = 0; i < kBatch; ++i) {
        // c1: delta > 0 (|delta| stays far below 2^63); c2: g odd.
        const u64 c1 = static_cast<u64>(static_cast<i64>(0 - d) >> 63);
        const u64 c2 = 0 - (g & 1);
        const u64 sw = c1 & c2;
        // delta := (sw ? -delta : delta) + 1
        d = (d ^ sw) - sw + 1;
        // row g += (sw ? -row f : row f) when g is odd
        g += ((f & c2) ^ sw) - sw;
        q += ((u & c2) ^ sw) - sw;
        r += ((v & c2) ^ sw) - sw;
        // on a swap row f takes the old row g: f + (g - f)
        f += g & sw;
        u += q & sw;
        v += r & sw;
        g >>= 1;
        u <<= 1;
        v <<= 1;
    }
    t.u = static_cast<i64>(u);
    t.v = static_cast<i64>(v);
    t.q = static_cast<i64>(q);
    t.r = static_cast<i64>(r);
    return static_cast<i64>(d);
}

// The same steps in variable time: a run of even g is passed at once, the
// swap is made by masks.
inline i64 divsteps_vt(i64 delta, u64 f, u64 g, Trans &t) noexcept {
    u64 u = 1, v = 0, q = 0, r = 1;
    int left = kBatch;
    for (;;) {
        // even steps: (1 + delta, f, g / 2), row f doubled
        const int z = g == 0 ? left : __builtin_ctzll(g);
        const int k = z < left ? z : left;
        g >>= k;
        u <<= k;
        v <<= k;
        delta += k;
        left -= k;
        if (left == 0) break;
        // g odd: on delta > 0 (f, g) := (g, -f), delta := -delta; then
        // g += f, made even (its halving is the next even step).
        const u64 sw = static_cast<u64>(static_cast<i64>(0 - static_cast<u64>(delta)) >> 63);
        const u64 tf = (f ^ g) & sw, tu = (u ^ q) & sw, tv = (v ^ r) & sw;
        f ^= tf;
        g ^= tf;
        u ^= tu;
        q ^= tu;
        v ^= tv;
        r ^= tv;
        g = (g ^ sw) - sw;
        q = (q ^ sw) - sw;
        r = (r ^ sw) - sw;
        delta = static_cast<i64>((static_cast<u64>(delta) ^ sw) - sw);
        g += f;
        q += u;
        r += v;
    }
    t.u = static_cast<i64>(u);
    t.v = static_cast<i64>(v);
    t.q = static_cast<i64>(q);
    t.r = static_cast<i64>(r);
    return delta;
}

// (f, g) := T (f, g) / 2^62 (exact).
inline void apply_fg(S62 &f, S62 &g, const Trans &t) noexcept {
    i128 cf = static_cast<i128>(t.u) * f.l[0] + static_cast<i128>(t.v) * g.l[0];
    i128 cg = static_cast<i128>(t.q) * f.l[0] + static_cast<i128>(t.r) * g.l[0];
    cf >>= 62;
    cg >>= 62;
    for (int i = 1; i < 5; ++i) {
        cf += static_cast<i128>(t.u) * f.l[i] + static_cast<i128>(t.v) * g.l[i];
        cg += static_cast<i128>(t.q) * f.l[i] + static_cast<i128>(t.r) * g.l[i];
        f.l[i - 1] = static_cast<i64>(static_cast<u64>(cf) & kMask62);
        g.l[i - 1] = static_cast<i64>(static_cast<u64>(cg) & kMask62);
        cf >>= 62;
        cg >>= 62;
    }
    f.l[4] = static_cast<i64>(cf);
    g.l[4] = static_cast<i64>(cg);
}

// One row of the update of d, e: (a*d + b*e) / 2^62 (mod m) for d, e in
// [-m, m), |a| + |b| <= 2^62. The multiple k*m added to clear the low 62
// bits is taken with k in [-2^62, 0) for a non-negative sum and in
// [0, 2^62) for a negative one, so the result is again in [-m, m).
template <class M>
inline S62 de_row(const M &m, const S62 &d, const S62 &e, i64 a, i64 b) noexcept {
    u64 s[4];
    i128 c = 0;
    for (int i = 0; i < 4; ++i) {
        c += static_cast<i128>(a) * d.l[i] + static_cast<i128>(b) * e.l[i];
        s[i] = static_cast<u64>(c) & kMask62;
        c >>= 62;
    }
    const i128 hi = c + static_cast<i128>(a) * d.l[4] + static_cast<i128>(b) * e.l[4];  // sum >> 248
    const u64 nonneg = ~static_cast<u64>(static_cast<i64>(hi >> 64) >> 63);
    const i64 k = static_cast<i64>(((0 - s[0] * m.inv62()) & kMask62) - (nonneg & (u64{1} << 62)));
    S62 o;
    c = static_cast<i128>(s[0]) + static_cast<i128>(k) * m.l(0);
    c >>= 62;
    for (int i = 1; i < 4; ++i) {
        c += static_cast<i128>(s[i]);
        if (m.l(i) != 0) c += static_cast<i128>(k) * m.l(i);
        o.l[i - 1] = static_cast<i64>(static_cast<u64>(c) & kMask62);
        c >>= 62;
    }
    c += hi + static_cast<i128>(k) * m.l(4);
    o.l[3] = static_cast<i64>(static_cast<u64>(c) & kMask62);
    o.l[4] = static_cast<i64>(c >> 62);
    return o;
}

template <class M>
inline void apply_de(const M &m, S62 &d, S62 &e, const Trans &t) noexcept {
    const S62 nd = de_row(m, d, e, t.u, t.v);
    const S62 ne = de_row(m, d, e, t.q, t.r);
    d = nd;
    e = ne;
}

// s + sign * (mask & m), sign +1 or -1, limbs normalised; constant time.
template <class M>
inline S62 add_masked(const M &m, const S62 &s, u64 mask, i64 sign) noexcept {
    S62 r;
    i64 c = 0;
    for (int i = 0; i < 4; ++i) {
        const i64 x = s.l[i] + sign * (m.l(i) & static_cast<i64>(mask)) + c;
        r.l[i] = static_cast<i64>(static_cast<u64>(x) & kMask62);
        c = x >> 62;
    }
    r.l[4] = s.l[4] + sign * (m.l(4) & static_cast<i64>(mask)) + c;
    return r;
}

// The inverse from the final d and f = +-1: (f < 0 ? -d : d) mod m for d in
// [-m, m), fully reduced. Constant time.
template <class M>
inline Fe finish(const M &m, const S62 &d, const S62 &f) noexcept {
    const u64 neg = static_cast<u64>(f.l[4] >> 63);
    S62 r;
    i64 c = 0;
    for (int i = 0; i < 4; ++i) {
        const i64 x = static_cast<i64>((static_cast<u64>(d.l[i]) ^ neg) - neg) + c;
        r.l[i] = static_cast<i64>(static_cast<u64>(x) & kMask62);
        c = x >> 62;
    }
    r.l[4] = static_cast<i64>((static_cast<u64>(d.l[4]) ^ neg) - neg) + c;
    // r in [-m, m]: m added when negative, then taken off when r is m
    r = add_masked(m, r, static_cast<u64>(r.l[4] >> 63), 1);
    const S62 t = add_masked(m, r, ~u64{0}, -1);
    const u64 below = static_cast<u64>(t.l[4] >> 63);
    for (int i = 0; i < 5; ++i)
        r.l[i] = static_cast<i64>((static_cast<u64>(r.l[i]) & below) | (static_cast<u64>(t.l[i]) & ~below));
    return fe_of(r);
}

// x mod m for x below 2m, constant time.
template <class M>
inline Fe reduce_below(const M &m, const Fe &x) noexcept {
    const Fe mf = fe_of(s62_mod(m));
    Fe d;
    const limb br = sub_limbs(d.v, x.v, mf.v);
    Fe r;
    select_limbs(r.v, limb{0} - br, x.v, d.v);
    return r;
}

Fe inv_ct(const Fe &z) noexcept {
    const P62 m;
    const Fe x = reduce_below(m, z);
    S62 f = s62_mod(m), g = s62_of(x), d{}, e{};
    e.l[0] = 1;
    i64 delta = 1;
    for (int b = 0; b < kCtBatches; ++b) {
        Trans t;
        delta = divsteps_ct(delta, low64(f), low64(g), t);
        apply_fg(f, g, t);
        apply_de(m, d, e, t);
    }
    const Fe r = finish(m, d, f);
    wipe(&f, sizeof f);
    wipe(&g, sizeof g);
    wipe(&d, sizeof d);
    wipe(&e, sizeof e);
    return r;
}

template <class M>
Fe inv_vt(const M &m, const Fe &z) noexcept {
    const Fe x = reduce_below(m, z);
    S62 f = s62_mod(m), g = s62_of(x), d{}, e{};
    e.l[0] = 1;
    i64 delta = 1;
    while ((g.l[0] | g.l[1] | g.l[2] | g.l[3] | g.l[4]) != 0) {
        Trans t;
        delta = divsteps_vt(delta, low64(f), low64(g), t);
        apply_fg(f, g, t);
        apply_de(m, d, e, t);
    }
    return finish(m, d, f);
}

}  // namespace

Fe fe_inv(const GostPlain &, const Fe &z) noexcept { return inv_ct(z); }

Fe fe_inv(const ModGost &, const Fe &z) noexcept {
    // (zR)^-1 = z^-1 R^-1, times R^2 = 0x862^2 (mod p) in the plain product
    Fe r = inv_ct(z);
    plain_mul(r, r, fe_small(0x464584));
    return r;
}

Fe fe_inv_vartime(const Fe &z) noexcept { return inv_vt(P62{}, z); }

namespace detail {

Mod62 mod62_of(const uint32_t *m_words) noexcept {
    const S62 s = s62_of(fe_load(m_words));
    Mod62 m;
    for (int i = 0; i < 5; ++i) m.l[i] = s.l[i];
    u64 y = static_cast<u64>(s.l[0]);  // Newton: y = m^-1 mod 2^64 (m odd)
    const u64 m0 = y;
    for (int i = 0; i < 6; ++i) y *= 2 - m0 * y;
    m.inv62 = y & kMask62;
    return m;
}

Fe inv_vartime(const Fe &x, const Mod62 &m) noexcept { return inv_vt(R62{m}, x); }

}  // namespace detail

#else  // no 128-bit products: Fermat, x^(p-2)

namespace {
constexpr uint32_t kPMinus2[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0x0000042fu};
}

Fe fe_inv(const GostPlain &m, const Fe &z) noexcept { return fe_pow(m, z, kPMinus2); }
Fe fe_inv(const ModGost &m, const Fe &z) noexcept { return fe_pow(m, z, kPMinus2); }
Fe fe_inv_vartime(const Fe &z) noexcept { return fe_pow(GostPlain{}, z, kPMinus2); }

#endif  // TAVEL_FE64

}  // namespace tavel::sign2001
