// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inversion by batches of division steps (Bernstein and Yang, "Fast
// constant-time gcd computation and modular inversion", 2019), for one word
// width: 64-bit words with 128-bit products (inverse.cpp) or 32-bit words
// with 64-bit products (inverse32.cpp).
//
// One division step on (delta, f, g), f odd:
//   delta > 0 and g odd:  (1 - delta, g, (g - f) / 2)
//   otherwise:            (1 + delta, f, (g + (g mod 2) * f) / 2)
// Starting from (1, m, x) g reaches 0 and f becomes +-gcd(m, x) = +-1. A
// batch of B steps depends only on the low B bits of f and g; it is made on
// machine words and gives a matrix T with 2^B * (f', g') = T * (f, g), whose
// rows have |u| + |v| <= 2^B. T is then applied to the full f and g and to
// d, e (mod m), kept with f = d*x and g = e*x (mod m), so at the end
// x^-1 = +-d. Numbers are held in limbs of B bits, so that dividing by 2^B
// drops one limb.
//
// A shape K gives the widths: W (word), S (signed word), D (signed double
// word), kBatch (B), kN (limbs), kRun (the longest run of steps packed in
// one word), kRuns (the runs of a batch), kCtBatches (batches of the
// constant-time form) and kFinish (a power of two with |d| < kFinish*m at
// the end). A modulus M gives its limbs l(i) and inv() = m^-1 mod 2^B.
#pragma once

#include <bit>
#include <cstdint>
#include <iterator>

#include "../../frame/frame.hpp"
#include "../field/field256.hpp"

namespace tavel::sign2001::divsteps {

// For an odd modulus f below 2^256 and 0 <= g < f, f^2 + 4g^2 <= 5 * 2^(2d)
// with d = 256, so g is 0 after floor((49d + 57) / 17) = 741 steps (the
// paper's Theorem 11.2).
constexpr int kStepBound = (49 * 256 + 57) / 17;

template <class K>
struct SL {  // signed: l[0..kN-2] in [0, 2^B), l[kN-1] signed
    typename K::S l[K::kN];
};

template <class K>
struct Trans {  // 2^B * (f', g') = (u v; q r) (f, g)
    typename K::S u, v, q, r;
};

template <class K>
constexpr int kBits = static_cast<int>(sizeof(typename K::W) * 8);
template <class K>
constexpr typename K::W kMask = (typename K::W{1} << K::kBatch) - 1;

template <class K>
inline typename K::S sar(typename K::W x, int n) noexcept {
    return static_cast<typename K::S>(x) >> n;
}

// Bits [pos, pos + B) of a (bits above 255 are zero).
template <class K>
inline typename K::W bits_at(const Fe &a, int pos) noexcept {
    using W = typename K::W;
    const int w = pos / kLimbBits, o = pos % kLimbBits;
    W x = static_cast<W>(a.v[w] >> o);
    if (o != 0 && w + 1 < kLimbs) x |= static_cast<W>(a.v[w + 1] << (kLimbBits - o));
    return x & kMask<K>;
}

template <class K>
inline SL<K> sl_of(const Fe &a) noexcept {
    SL<K> s;
    for (int i = 0; i < K::kN; ++i) s.l[i] = static_cast<typename K::S>(bits_at<K>(a, K::kBatch * i));
    return s;
}

// The value of s in [0, 2^256).
template <class K>
inline Fe fe_of(const SL<K> &s) noexcept {
    Fe a{};
    for (int i = 0; i < K::kN; ++i) {
        const limb x = static_cast<limb>(static_cast<typename K::W>(s.l[i]));
        const int pos = K::kBatch * i, w = pos / kLimbBits, o = pos % kLimbBits;
        a.v[w] |= x << o;
        if (o != 0 && w + 1 < kLimbs) a.v[w + 1] |= x >> (kLimbBits - o);
    }
    return a;
}

template <class K, class M>
inline SL<K> sl_mod(const M &m) noexcept {
    SL<K> s;
    for (int i = 0; i < K::kN; ++i) s.l[i] = m.l(i);
    return s;
}

// The low word of s.
template <class K>
inline typename K::W low_word(const SL<K> &s) noexcept {
    using W = typename K::W;
    return static_cast<W>(s.l[0]) | (static_cast<W>(s.l[1]) << K::kBatch);
}

// ---- runs of steps --------------------------------------------------------
// A run of t <= kRun steps with each row packed in one word: f (or g) in the
// low bits, the row's two matrix entries at bits kRun + 1 and 2 kRun + 3,
// all scaled by 2^t so that every step halves the g row exactly:
//   fuv = f + 2^(kRun+1) u + 2^(2kRun+3) v,  grs likewise with g, q, r.
// f and g start as the low t bits and stay in (-2^t, 2^t); the entries stay
// in [-2^t, 2^t], which the field widths separate again.
template <class K>
constexpr int kPosU = K::kRun + 1;
template <class K>
constexpr int kPosV = 2 * K::kRun + 3;

// The packed rows stay below 2^(bits - 2) and the runs make a batch.
template <class K>
constexpr bool shape_fits() noexcept {
    int sum = 0;
    for (const int t : K::kRuns) sum += t;
    return kPosV<K> + K::kRun <= kBits<K> - 2 && sum == K::kBatch;
}

// The two entries of a packed row.
template <class K>
inline void unpack(typename K::W w, typename K::S &a, typename K::S &b) noexcept {
    using W = typename K::W;
    constexpr int pu = kPosU<K>, dv = kPosV<K> - kPosU<K>;
    const W t = static_cast<W>(sar<K>(w + (W{1} << (pu - 1)), pu));  // a + 2^dv b
    b = sar<K>(t + (W{1} << (dv - 1)), dv);
    a = static_cast<typename K::S>(t - (static_cast<W>(b) << dv));
}

// zeta = -delta. The mask forms: c1 all ones for delta > 0, c2 for g odd,
// sw for both (the swap). Row g gains +-row f when g is odd (minus on a
// swap: ~x + 1 = -x), row f takes the old row g on a swap (f + (g - f)),
// row g is halved; the next c2 is read from bit 1 before the halving.
template <class K, int T>
inline void run_ct(typename K::W &zeta, typename K::W f, typename K::W g, Trans<K> &m) noexcept {
    using W = typename K::W;
    static_assert(T >= 1 && T <= K::kRun);
    constexpr int top = kBits<K> - 1;
    constexpr W low = (W{1} << T) - 1;
    W fuv = (f & low) + (W{1} << (kPosU<K> + T));
    W grs = (g & low) + (W{1} << (kPosV<K> + T));
    W z = zeta;
    W c2 = 0 - (grs & 1);
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 19
#endif
    for (int i = 0; i < T; ++i) {
        const W c1 = static_cast<W>(sar<K>(z, top));
        const W sw = c1 & c2;
        z = (z ^ sw) + ~sw;  // swap: -zeta - 1, otherwise zeta - 1
        const W pre = (grs - sw) + ((fuv & c2) ^ sw);
        fuv += pre & sw;
        c2 = static_cast<W>(sar<K>(pre << (top - 1), top));
        grs = static_cast<W>(sar<K>(pre, 1));
    }
    zeta = z;
    unpack<K>(fuv, m.u, m.v);
    unpack<K>(grs, m.q, m.r);
}

// The same steps in variable time (public values): a run of even g is
// passed at once by one shift of the packed row (exact: the entries are
// still multiples of 2^left), and for odd g both g + f and g - f are formed
// and one kept (selects on public data).
template <class K, int T>
inline void run_vt(typename K::W &zeta, typename K::W f, typename K::W g, Trans<K> &m) noexcept {
    using W = typename K::W;
    using S = typename K::S;
    static_assert(T >= 1 && T <= K::kRun);
    constexpr W low = (W{1} << T) - 1;
    W fuv = (f & low) + (W{1} << (kPosU<K> + T));
    W grs = (g & low) + (W{1} << (kPosV<K> + T));
    S z = static_cast<S>(zeta);
    int left = T;
    for (;;) {
        // even steps: (1 + delta, f, g / 2), at most the steps left
        const int k = std::countr_zero(static_cast<W>(grs | (W{1} << left)));
        grs = static_cast<W>(sar<K>(grs, k));
        z -= k;
        left -= k;
        if (left == 0) break;
        // g odd: delta > 0 gives (1 - delta, g, (g - f) / 2), otherwise
        // (1 + delta, f, (g + f) / 2); the halving is the next even step
        const bool sw = z < 0;
        const W sum = grs + fuv, diff = grs - fuv;
        fuv = sw ? grs : fuv;
        grs = sw ? diff : sum;
        z = sw ? -z : z;
    }
    zeta = static_cast<W>(z);
    unpack<K>(fuv, m.u, m.v);
    unpack<K>(grs, m.q, m.r);
}

// Run I of a batch on the low words f and g: its matrix multiplied into t
// (the first run's is t), and f and g moved on by it unless it is the last
// (each run spends T of their exact low bits).
template <class K, bool kConstTime, int I>
inline void batch_runs(typename K::W &zeta, typename K::W f, typename K::W g, Trans<K> &t) noexcept {
    using W = typename K::W;
    constexpr int T = K::kRuns[I];
    constexpr bool first = I == 0, last = I + 1 == static_cast<int>(std::size(K::kRuns));
    Trans<K> m;
    if constexpr (kConstTime) {
        run_ct<K, T>(zeta, f, g, m);
    } else {
        run_vt<K, T>(zeta, f, g, m);
    }
    if constexpr (first) {
        t = m;
    } else {
        const Trans<K> p = t;
        t.u = m.u * p.u + m.v * p.q;
        t.v = m.u * p.v + m.v * p.r;
        t.q = m.q * p.u + m.r * p.q;
        t.r = m.q * p.v + m.r * p.r;
    }
    if constexpr (!last) {
        const W nf = static_cast<W>(sar<K>(static_cast<W>(m.u) * f + static_cast<W>(m.v) * g, T));
        const W ng = static_cast<W>(sar<K>(static_cast<W>(m.q) * f + static_cast<W>(m.r) * g, T));
        batch_runs<K, kConstTime, I + 1>(zeta, nf, ng, t);
    }
}

// ---- batch updates --------------------------------------------------------
// (f, g) := T (f, g) / 2^B (exact).
template <class K>
inline void apply_fg(SL<K> &f, SL<K> &g, const Trans<K> &t) noexcept {
    using W = typename K::W;
    using S = typename K::S;
    using D = typename K::D;
    D cf = static_cast<D>(t.u) * f.l[0] + static_cast<D>(t.v) * g.l[0];
    D cg = static_cast<D>(t.q) * f.l[0] + static_cast<D>(t.r) * g.l[0];
    cf >>= K::kBatch;
    cg >>= K::kBatch;
    for (int i = 1; i < K::kN; ++i) {
        cf += static_cast<D>(t.u) * f.l[i] + static_cast<D>(t.v) * g.l[i];
        cg += static_cast<D>(t.q) * f.l[i] + static_cast<D>(t.r) * g.l[i];
        f.l[i - 1] = static_cast<S>(static_cast<W>(cf) & kMask<K>);
        g.l[i - 1] = static_cast<S>(static_cast<W>(cg) & kMask<K>);
        cf >>= K::kBatch;
        cg >>= K::kBatch;
    }
    f.l[K::kN - 1] = static_cast<S>(cf);
    g.l[K::kN - 1] = static_cast<S>(cg);
}

// (d, e) := T (d, e) / 2^B (mod m), both rows in one pass. The multiple k*m
// that clears the low B bits of a row is taken with k in [-2^(B-1),
// 2^(B-1)), so for |d|, |e| < X the results are below X + m/2 in magnitude.
template <class K, class M>
inline void apply_de(const M &m, SL<K> &d, SL<K> &e, const Trans<K> &t) noexcept {
    using W = typename K::W;
    using S = typename K::S;
    using D = typename K::D;
    constexpr int sh = kBits<K> - K::kBatch;
    const S d0 = d.l[0], e0 = e.l[0];
    D cd = static_cast<D>(t.u) * d0 + static_cast<D>(t.v) * e0;
    D ce = static_cast<D>(t.q) * d0 + static_cast<D>(t.r) * e0;
    const S kd = sar<K>((0 - static_cast<W>(cd) * m.inv()) << sh, sh);
    const S ke = sar<K>((0 - static_cast<W>(ce) * m.inv()) << sh, sh);
    cd += static_cast<D>(kd) * m.l(0);
    ce += static_cast<D>(ke) * m.l(0);
    cd >>= K::kBatch;
    ce >>= K::kBatch;
    for (int i = 1; i < K::kN; ++i) {
        const S di = d.l[i], ei = e.l[i];
        cd += static_cast<D>(t.u) * di + static_cast<D>(t.v) * ei;
        ce += static_cast<D>(t.q) * di + static_cast<D>(t.r) * ei;
        if (m.l(i) != 0) {
            cd += static_cast<D>(kd) * m.l(i);
            ce += static_cast<D>(ke) * m.l(i);
        }
        d.l[i - 1] = static_cast<S>(static_cast<W>(cd) & kMask<K>);
        e.l[i - 1] = static_cast<S>(static_cast<W>(ce) & kMask<K>);
        cd >>= K::kBatch;
        ce >>= K::kBatch;
    }
    d.l[K::kN - 1] = static_cast<S>(cd);
    e.l[K::kN - 1] = static_cast<S>(ce);
}

// s + j*m, limbs normalised; constant time. The sums are formed in double
// words: j*m.l(i) outgrows a word for a full-size limb on 32-bit words.
template <class K, class M>
inline SL<K> add_multiple(const M &m, const SL<K> &s, typename K::S j) noexcept {
    using W = typename K::W;
    using S = typename K::S;
    using D = typename K::D;
    SL<K> r;
    D c = 0;
    for (int i = 0; i < K::kN; ++i) {
        const D x = static_cast<D>(s.l[i]) + static_cast<D>(j) * m.l(i) + c;
        if (i == K::kN - 1) {
            r.l[i] = static_cast<S>(x);
        } else {
            r.l[i] = static_cast<S>(static_cast<W>(x) & kMask<K>);
            c = x >> K::kBatch;
        }
    }
    return r;
}

// The inverse from the final d and f = +-1: (f < 0 ? -d : d) mod m for d in
// (-kFinish*m, kFinish*m), fully reduced. Constant time: kFinish*m added,
// then kFinish*m, ..., 2m and m taken off where the result stays
// non-negative.
template <class K, class M>
inline Fe finish(const M &m, const SL<K> &d, const SL<K> &f) noexcept {
    using W = typename K::W;
    using S = typename K::S;
    constexpr int top = kBits<K> - 1;
    const W neg = static_cast<W>(f.l[K::kN - 1] >> top);
    SL<K> r;
    for (int i = 0; i < K::kN; ++i) r.l[i] = static_cast<S>((static_cast<W>(d.l[i]) ^ neg) - neg);
    r = add_multiple<K>(m, r, K::kFinish);
    for (S j = K::kFinish; j >= 1; j /= 2) {
        const SL<K> t = add_multiple<K>(m, r, -j);
        const W keep = static_cast<W>(t.l[K::kN - 1] >> top);  // t negative: keep r
        for (int i = 0; i < K::kN; ++i)
            r.l[i] = static_cast<S>((static_cast<W>(r.l[i]) & keep) | (static_cast<W>(t.l[i]) & ~keep));
    }
    return fe_of<K>(r);
}

// x mod m for x below 2m, constant time.
template <class K, class M>
inline Fe reduce_below(const M &m, const Fe &x) noexcept {
    const Fe mf = fe_of<K>(sl_mod<K>(m));
    Fe d;
    const limb br = sub_limbs(d.v, x.v, mf.v);
    Fe r;
    select_limbs(r.v, limb{0} - br, x.v, d.v);
    return r;
}

// x^-1 mod m in constant time (kCtBatches batches), the intermediates wiped.
template <class K, class M>
Fe inv_ct(const M &m, const Fe &z) noexcept {
    static_assert(K::kCtBatches * K::kBatch >= kStepBound, "step bound");
    static_assert(shape_fits<K>(), "runs of a batch");
    Fe x = reduce_below<K>(m, z);
    SL<K> f = sl_mod<K>(m), g = sl_of<K>(x), d{}, e{};
    e.l[0] = 1;
    typename K::W zeta = ~typename K::W{0};  // delta = 1
    for (int b = 0; b < K::kCtBatches; ++b) {
        Trans<K> t;
        batch_runs<K, true, 0>(zeta, low_word(f), low_word(g), t);
        apply_fg(f, g, t);
        apply_de(m, d, e, t);
    }
    const Fe r = finish<K>(m, d, f);
    wipe(&x, sizeof x);
    wipe(&f, sizeof f);
    wipe(&g, sizeof g);
    wipe(&d, sizeof d);
    wipe(&e, sizeof e);
    return r;
}

// x^-1 mod m in variable time: the batches stop once g is 0.
template <class K, class M>
Fe inv_vt(const M &m, const Fe &z) noexcept {
    static_assert(shape_fits<K>(), "runs of a batch");
    const Fe x = reduce_below<K>(m, z);
    SL<K> f = sl_mod<K>(m), g = sl_of<K>(x), d{}, e{};
    e.l[0] = 1;
    typename K::W zeta = ~typename K::W{0};  // delta = 1
    auto nonzero = [](const SL<K> &s) {
        typename K::S acc = 0;
        for (int i = 0; i < K::kN; ++i) acc |= s.l[i];
        return acc != 0;
    };
    for (int b = 0; b < K::kCtBatches && nonzero(g); ++b) {
        Trans<K> t;
        batch_runs<K, false, 0>(zeta, low_word(f), low_word(g), t);
        apply_fg(f, g, t);
        apply_de(m, d, e, t);
    }
    return finish<K>(m, d, f);
}

}  // namespace tavel::sign2001::divsteps
