// Arithmetic modulo a 256-bit odd modulus m in Montgomery form, R = 2^256.
//
// Elements are held as little-endian limbs: four 64-bit limbs where the
// compiler has a 128-bit product, eight 32-bit limbs otherwise (i386).
// Every routine gives exactly the value of the word-by-word routines of the
// multi-precision layer, for any 256-bit operands:
//   mul  a*b*R^-1 mod m, fully reduced
//   add  (a + b) mod m, fully reduced
//   sub  a - b when a >= b (not reduced further), otherwise a - b + k*m
//        with the least k that makes it non-negative
// Operands below m (every value the curve code produces itself) take the
// constant-time path; larger ones take a rare exact path.
//
// Two modulus kinds share the code: ModGost, the field of the built-in curve
// with its limbs known at compile time (the zero limbs and the top limb 2^63
// cost nothing in the reduction), and ModRt, any modulus read at run time.
#pragma once

#include <cstdint>
#include <cstring>

#include "../bignum/bignum.hpp"

namespace tavel::sign2001 {

#if defined(__SIZEOF_INT128__)
using limb = uint64_t;
__extension__ typedef unsigned __int128 dlimb;
constexpr int kLimbs = 4;
constexpr int kLimbBits = 64;
#else
using limb = uint32_t;
using dlimb = uint64_t;
constexpr int kLimbs = 8;
constexpr int kLimbBits = 32;
#endif

struct Fe {
    limb v[kLimbs];
};

// ---- conversions from and to the interface word layout -------------------
// w: eight 32-bit words, word 0 most significant.
inline Fe fe_load(const uint32_t *w) noexcept {
    Fe r;
#if defined(__SIZEOF_INT128__)
    for (int i = 0; i < 4; ++i)
        r.v[i] = (static_cast<uint64_t>(w[6 - 2 * i]) << 32) | w[7 - 2 * i];
#else
    for (int i = 0; i < 8; ++i) r.v[i] = w[7 - i];
#endif
    return r;
}
inline void fe_store(uint32_t *w, const Fe &a) noexcept {
#if defined(__SIZEOF_INT128__)
    for (int i = 0; i < 4; ++i) {
        w[6 - 2 * i] = static_cast<uint32_t>(a.v[i] >> 32);
        w[7 - 2 * i] = static_cast<uint32_t>(a.v[i]);
    }
#else
    for (int i = 0; i < 8; ++i) w[7 - i] = a.v[i];
#endif
}

constexpr Fe fe_small(limb x) noexcept {
    Fe r{};
    r.v[0] = x;
    return r;
}

// ---- limb helpers --------------------------------------------------------
inline limb add_limbs(limb *r, const limb *a, const limb *b) noexcept {
    limb c = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb s = static_cast<dlimb>(a[i]) + b[i] + c;
        r[i] = static_cast<limb>(s);
        c = static_cast<limb>(s >> kLimbBits);
    }
    return c;
}
inline limb sub_limbs(limb *r, const limb *a, const limb *b) noexcept {
    limb br = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const dlimb d = static_cast<dlimb>(a[i]) - b[i] - br;
        r[i] = static_cast<limb>(d);
        br = static_cast<limb>(d >> kLimbBits) & 1u;
    }
    return br;
}
// r = mask ? a : b, mask all ones or zero.
inline void select_limbs(limb *r, limb mask, const limb *a, const limb *b) noexcept {
    for (int i = 0; i < kLimbs; ++i) r[i] = (a[i] & mask) | (b[i] & ~mask);
}
inline bool fe_is_zero(const Fe &a) noexcept {
    limb acc = 0;
    for (int i = 0; i < kLimbs; ++i) acc |= a.v[i];
    return acc == 0;
}
inline bool fe_equal(const Fe &a, const Fe &b) noexcept {
    limb acc = 0;
    for (int i = 0; i < kLimbs; ++i) acc |= a.v[i] ^ b.v[i];
    return acc == 0;
}
// All ones when a < b.
inline limb lt_mask(const Fe &a, const Fe &b) noexcept {
    limb d[kLimbs];
    return limb{0} - sub_limbs(d, a.v, b.v);
}
inline void fe_cmov(Fe &r, const Fe &a, limb mask) noexcept { select_limbs(r.v, mask, a.v, r.v); }

// -x mod 2^LB^-1 for odd x (Newton iteration).
constexpr limb neg_inverse(limb x) noexcept {
    limb y = x;  // x*x = 1 mod 8
    for (int i = 0; i < 6; ++i) y *= 2 - x * y;
    return limb{0} - y;
}

// ---- the two modulus kinds ------------------------------------------------
// The field of the built-in curve, p = 2^255 + 0x431.
struct ModGost {
    static constexpr limb p(int i) noexcept {
        return i == 0 ? limb{0x431} : i == kLimbs - 1 ? limb{1} << (kLimbBits - 1) : limb{0};
    }
    static constexpr limb minv() noexcept { return neg_inverse(limb{0x431}); }
    static constexpr bool top() noexcept { return true; }
};

// Any modulus whose lowest word is odd.
struct ModRt {
    limb pl[kLimbs];
    limb mi;
    bool top_bit;
    explicit ModRt(const uint32_t *m_words) noexcept {
        const Fe f = fe_load(m_words);
        std::memcpy(pl, f.v, sizeof pl);
        mi = neg_inverse(pl[0] | 1u);
        top_bit = (pl[kLimbs - 1] >> (kLimbBits - 1)) != 0;
    }
    limb p(int i) const noexcept { return pl[i]; }
    limb minv() const noexcept { return mi; }
    bool top() const noexcept { return top_bit; }
};

template <class M>
inline Fe modulus_of(const M &m) noexcept {
    Fe r;
    for (int i = 0; i < kLimbs; ++i) r.v[i] = m.p(i);
    return r;
}

namespace detail {
// x mod m for a value of 256 bits (rare path: operands at or above m).
void reduce_slow(Fe &x, const Fe &m) noexcept;
}  // namespace detail

// r = x mod m when x < 2^256 + m is held as hi*2^256 + x (hi 0 or 1).
template <class M>
inline void reduce_once(const M &m, Fe &r, const limb *x, limb hi) noexcept {
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    const limb br = sub_limbs(d, x, p.v);
    const limb use = limb{0} - ((hi | (br ^ 1u)) & 1u);
    select_limbs(r.v, use, d, x);
    if (lt_mask(r, p) == 0) {  // only for operands at or above m
        if (m.top()) {
            sub_limbs(r.v, r.v, p.v);
        } else {
            detail::reduce_slow(r, p);
        }
    }
}

// r = a*b*R^-1 mod m (CIOS; r may alias a or b).
template <class M>
inline void fe_mul(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    limb t[kLimbs + 2] = {};
    const limb mi = m.minv();
    for (int i = 0; i < kLimbs; ++i) {
        limb c = 0;
        const limb bi = b.v[i];
        for (int j = 0; j < kLimbs; ++j) {
            const dlimb s = static_cast<dlimb>(a.v[j]) * bi + t[j] + c;
            t[j] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        dlimb s = static_cast<dlimb>(t[kLimbs]) + c;
        t[kLimbs] = static_cast<limb>(s);
        t[kLimbs + 1] = static_cast<limb>(s >> kLimbBits);
        const limb u = t[0] * mi;
        s = static_cast<dlimb>(u) * m.p(0) + t[0];
        c = static_cast<limb>(s >> kLimbBits);
        for (int j = 1; j < kLimbs; ++j) {
            s = static_cast<dlimb>(u) * m.p(j) + t[j] + c;
            t[j - 1] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        s = static_cast<dlimb>(t[kLimbs]) + c;
        t[kLimbs - 1] = static_cast<limb>(s);
        t[kLimbs] = t[kLimbs + 1] + static_cast<limb>(s >> kLimbBits);
    }
    reduce_once(m, r, t, t[kLimbs]);
}

// r = a*a*R^-1 mod m: the cross products once, doubled, then the squares,
// then a Montgomery reduction of the double-width square.
template <class M>
inline void fe_sqr(const M &m, Fe &r, const Fe &a) noexcept {
    constexpr int n = kLimbs;
    limb t[2 * n + 1] = {};
    for (int i = 0; i < n; ++i) {
        limb c = 0;
        for (int j = i + 1; j < n; ++j) {
            const dlimb s = static_cast<dlimb>(a.v[i]) * a.v[j] + t[i + j] + c;
            t[i + j] = static_cast<limb>(s);
            c = static_cast<limb>(s >> kLimbBits);
        }
        t[i + n] = c;
    }
    // double
    limb top = 0;
    for (int i = 1; i < 2 * n; ++i) {
        const limb nt = t[i] >> (kLimbBits - 1);
        t[i] = (t[i] << 1) | top;
        top = nt;
    }
    // add squares
    limb c = 0;
    for (int i = 0; i < n; ++i) {
        const dlimb sq = static_cast<dlimb>(a.v[i]) * a.v[i];
        dlimb s = static_cast<dlimb>(t[2 * i]) + static_cast<limb>(sq) + c;
        t[2 * i] = static_cast<limb>(s);
        s = static_cast<dlimb>(t[2 * i + 1]) + static_cast<limb>(sq >> kLimbBits) +
            static_cast<limb>(s >> kLimbBits);
        t[2 * i + 1] = static_cast<limb>(s);
        c = static_cast<limb>(s >> kLimbBits);
    }
    t[2 * n] = c;  // 0: a square of 2n limbs fits
    // reduction, one limb at a time
    const limb mi = m.minv();
    limb hi = 0;
    for (int i = 0; i < n; ++i) {
        const limb u = t[i] * mi;
        dlimb s = static_cast<dlimb>(u) * m.p(0) + t[i];
        limb cc = static_cast<limb>(s >> kLimbBits);
        for (int j = 1; j < n; ++j) {
            s = static_cast<dlimb>(u) * m.p(j) + t[i + j] + cc;
            t[i + j] = static_cast<limb>(s);
            cc = static_cast<limb>(s >> kLimbBits);
        }
        s = static_cast<dlimb>(t[i + n]) + cc + hi;
        t[i + n] = static_cast<limb>(s);
        hi = static_cast<limb>(s >> kLimbBits);
    }
    reduce_once(m, r, t + n, hi);
}

// r = (a + b) mod m.
template <class M>
inline void fe_add(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    const Fe p = modulus_of(m);
    limb s[kLimbs];
    if ((lt_mask(a, p) & lt_mask(b, p)) == 0) {  // only for operands at or above m
        Fe aa = a, bb = b;
        detail::reduce_slow(aa, p);
        detail::reduce_slow(bb, p);
        const limb c = add_limbs(s, aa.v, bb.v);
        reduce_once(m, r, s, c);
        return;
    }
    const limb c = add_limbs(s, a.v, b.v);
    reduce_once(m, r, s, c);
}

namespace detail {
// a - b + k*m with the least k, for a < b where one addition of m is not enough.
void sub_slow(Fe &r, const Fe &a, const Fe &b, const Fe &m) noexcept;
}  // namespace detail

// r = a - b with the semantics described at the top.
template <class M>
inline void fe_sub(const M &m, Fe &r, const Fe &a, const Fe &b) noexcept {
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    const limb br = sub_limbs(d, a.v, b.v);
    limb pm[kLimbs];
    for (int i = 0; i < kLimbs; ++i) pm[i] = p.v[i] & (limb{0} - br);
    limb s[kLimbs];
    const limb c = add_limbs(s, d, pm);
    if ((br & (c ^ 1u)) != 0) {  // only for b far above a (b at or above m)
        const Fe aa = a, bb = b;
        detail::sub_slow(r, aa, bb, p);
        return;
    }
    std::memcpy(r.v, s, sizeof s);
}

// Multiplication by a small constant through additions (exact as repeated fe_add).
template <class M>
inline void fe_dbl(const M &m, Fe &r, const Fe &a) noexcept {
    fe_add(m, r, a, a);
}

// Negation of a value below m: m - a, and 0 for 0.
template <class M>
inline void fe_neg(const M &m, Fe &r, const Fe &a) noexcept {
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    sub_limbs(d, p.v, a.v);
    const limb z = fe_is_zero(a) ? ~limb{0} : limb{0};
    for (int i = 0; i < kLimbs; ++i) r.v[i] = d[i] & ~z;
}

// Conditional negation (mask all ones: negate) of a value below m, constant time.
template <class M>
inline void fe_cneg(const M &m, Fe &r, const Fe &a, limb mask) noexcept {
    const Fe p = modulus_of(m);
    limb d[kLimbs];
    sub_limbs(d, p.v, a.v);
    limb nz = 0;
    for (int i = 0; i < kLimbs; ++i) nz |= a.v[i];
    const limb nzmask = limb{0} - static_cast<limb>((nz | (limb{0} - nz)) >> (kLimbBits - 1));
    const limb use = mask & nzmask;
    select_limbs(r.v, use, d, a.v);
}

// R mod m, the Montgomery form of one.
template <class M>
inline Fe mont_one(const M &m) noexcept {
    const Fe p = modulus_of(m);
    Fe r;
    const Fe zero{};
    sub_limbs(r.v, zero.v, p.v);  // 2^256 - m
    if (lt_mask(r, p) == 0) detail::reduce_slow(r, p);
    return r;
}

// dst = base^e in Montgomery arithmetic (left to right, from the first set
// bit of e); e as eight interface words. Exponent zero gives R mod m. The
// running time depends on e only.
template <class M>
inline Fe fe_pow(const M &m, const Fe &base, const uint32_t *e) noexcept {
    Fe t = mont_one(m);
    bool started = false;
    for (int i = 0; i < 256; ++i) {
        const uint32_t bit = (e[i >> 5] >> (31 - (i & 31))) & 1u;
        if (started) fe_sqr(m, t, t);
        if (bit != 0) {
            fe_mul(m, t, t, base);
            started = true;
        }
    }
    return t;
}

}  // namespace tavel::sign2001
