// Field inversion by batches of division steps (Bernstein and Yang, "Fast
// constant-time gcd computation and modular inversion", 2019).
//
// One division step on (delta, f, g), f odd:
//   delta > 0 and g odd:  (1 - delta, g, (g - f) / 2)
//   otherwise:            (1 + delta, f, (g + (g mod 2) * f) / 2)
// Starting from (1, m, x) g reaches 0 and f becomes +-gcd(m, x) = +-1. A
// batch of 57 steps depends only on the low 57 bits of f and g; it is made
// on machine words and gives a matrix T with 2^57 * (f', g') = T * (f, g),
// whose rows have |u| + |v| <= 2^57. T is then applied to the full f and g
// and to d, e (mod m), kept with f = d*x and g = e*x (mod m), so at the end
// x^-1 = +-d. Numbers are held in limbs of 57 bits, so that dividing by
// 2^57 drops one limb. Hosts without 128-bit products use the 32-bit form
// of inverse32.cpp.
#include "inverse.hpp"

#include <cstring>

#include "../frame/frame.hpp"

namespace tavel::sign2001 {

#if defined(TAVEL_FE64)

namespace {

using i64 = int64_t;
using u64 = uint64_t;
__extension__ typedef __int128 i128;

constexpr int kBatch = 57;
constexpr u64 kMask = (u64{1} << kBatch) - 1;

// For an odd modulus f below 2^256 and 0 <= g < f, f^2 + 4g^2 <= 5 * 2^(2d)
// with d = 256, so g is 0 after floor((49d + 57) / 17) = 741 steps (the
// paper's Theorem 11.2): thirteen batches of 57 steps.
constexpr int kCtBatches = 13;
static_assert(kCtBatches * kBatch >= (49 * 256 + 57) / 17, "step bound");

// Signed numbers in five limbs of 57 bits: l[0..3] in [0, 2^57), l[4] signed.
struct SL {
    i64 l[5];
};

// Transition matrix of a batch: 2^57 * (f', g') = (u v; q r) (f, g).
struct Trans {
    i64 u, v, q, r;
};

// p = 2^255 + 0x431 = 0x431 + 2^27 * 2^228.
struct PMod {
    static constexpr i64 l(int i) noexcept { return i == 0 ? 0x431 : i == 4 ? i64{1} << 27 : 0; }
    static constexpr u64 inv() noexcept {
        u64 y = 0x431;  // Newton: y = p^-1 mod 2^64
        for (int i = 0; i < 6; ++i) y *= 2 - 0x431 * y;
        return y & kMask;
    }
};

// Run-time modulus.
struct RtMod {
    const detail::StepMod &m;
    i64 l(int i) const noexcept { return m.l[i]; }
    u64 inv() const noexcept { return m.inv; }
};

// Bits [pos, pos + 57) of a (pos < 256; bits above 255 are zero).
inline u64 bits_at(const Fe &a, int pos) noexcept {
    const int w = pos / 64, o = pos % 64;
    u64 x = static_cast<u64>(a.v[w]) >> o;
    if (o != 0 && w + 1 < 4) x |= static_cast<u64>(a.v[w + 1]) << (64 - o);
    return x & kMask;
}

inline SL sl_of(const Fe &a) noexcept {
    SL s;
    for (int i = 0; i < 5; ++i) s.l[i] = static_cast<i64>(bits_at(a, kBatch * i));
    return s;
}

// The value of s in [0, 2^256).
inline Fe fe_of(const SL &s) noexcept {
    Fe a{};
    for (int i = 0; i < 5; ++i) {
        const u64 x = static_cast<u64>(s.l[i]);
        const int pos = kBatch * i, w = pos / 64, o = pos % 64;
        a.v[w] |= x << o;
        if (o != 0 && w + 1 < 4) a.v[w + 1] |= x >> (64 - o);
    }
    return a;
}

template <class M>
inline SL sl_mod(const M &m) noexcept {
    SL s;
    for (int i = 0; i < 5; ++i) s.l[i] = m.l(i);
    return s;
}

// The low 64 bits of s.
inline u64 low64(const SL &s) noexcept { return static_cast<u64>(s.l[0]) | (static_cast<u64>(s.l[1]) << kBatch); }

// ---- constant-time steps --------------------------------------------------
// A run of t = 19 steps with each row packed in one word: f (or g) in the
// low bits, the row's two matrix entries at bits 20 and 41, all scaled by
// 2^19 so that every step halves the g row exactly:
//   fuv = f + 2^20 u + 2^41 v,  grs = g + 2^20 q + 2^41 r.
// f and g start as the low 19 bits and stay in (-2^19, 2^19); the entries
// stay in [-2^19, 2^19], which the field widths separate again.
constexpr int kRun = 19;
constexpr int kPosU = kRun + 1, kPosV = 2 * kRun + 3;
static_assert(3 * kRun == kBatch, "three runs per batch");
static_assert(kPosV + kRun <= 62, "packed rows stay below 2^62");

inline i64 sar(u64 x, int n) noexcept { return static_cast<i64>(x) >> n; }

// The two entries of a packed row.
inline void unpack(u64 w, i64 &a, i64 &b) noexcept {
    const u64 t = static_cast<u64>(sar(w + (u64{1} << (kPosU - 1)), kPosU));  // a + 2^21 b
    b = sar(t + (u64{1} << (kPosV - kPosU - 1)), kPosV - kPosU);
    a = static_cast<i64>(t - (static_cast<u64>(b) << (kPosV - kPosU)));
}

// zeta = -delta. The mask forms: c1 all ones for delta > 0, c2 for g odd,
// sw for both (the swap). Row g gains +-row f when g is odd (minus on a
// swap: ~x + 1 = -x), row f takes the old row g on a swap (f + (g - f)),
// row g is halved; the next c2 is read from bit 1 before the halving.
inline void run_ct(u64 &zeta, u64 f, u64 g, i64 &u, i64 &v, i64 &q, i64 &r) noexcept {
    constexpr u64 low = (u64{1} << kRun) - 1;
    u64 fuv = (f & low) + (u64{1} << (kPosU + kRun));
    u64 grs = (g & low) + (u64{1} << (kPosV + kRun));
    u64 z = zeta;
    u64 c2 = 0 - (grs & 1);
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 19
#endif
    for (int i = 0; i < kRun; ++i) {
        const u64 c1 = static_cast<u64>(sar(z, 63));
        const u64 sw = c1 & c2;
        z = (z ^ sw) + ~sw;  // swap: -zeta - 1, otherwise zeta - 1
        const u64 pre = (grs - sw) + ((fuv & c2) ^ sw);
        fuv += pre & sw;
        c2 = static_cast<u64>(sar(pre << 62, 63));
        grs = static_cast<u64>(sar(pre, 1));
    }
    zeta = z;
    unpack(fuv, u, v);
    unpack(grs, q, r);
}

// The same steps in variable time (public values): a run of even g is
// passed at once by one shift of the packed row (exact: the entries are
// still multiples of 2^left), and for odd g both g + f and g - f are formed
// and one kept (selects on public data).
inline void run_vt(u64 &zeta, u64 f, u64 g, i64 &u, i64 &v, i64 &q, i64 &r) noexcept {
    constexpr u64 low = (u64{1} << kRun) - 1;
    u64 fuv = (f & low) + (u64{1} << (kPosU + kRun));
    u64 grs = (g & low) + (u64{1} << (kPosV + kRun));
    i64 z = static_cast<i64>(zeta);
    int left = kRun;
    for (;;) {
        // even steps: (1 + delta, f, g / 2), at most the steps left
        const int k = __builtin_ctzll(grs | (u64{1} << left));
        grs = static_cast<u64>(sar(grs, k));
        z -= k;
        left -= k;
        if (left == 0) break;
        // g odd: delta > 0 gives (1 - delta, g, (g - f) / 2), otherwise
        // (1 + delta, f, (g + f) / 2); the halving is the next even step
        const bool sw = z < 0;
        const u64 sum = grs + fuv, diff = grs - fuv;
        fuv = sw ? grs : fuv;
        grs = sw ? diff : sum;
        z = sw ? -z : z;
    }
    zeta = static_cast<u64>(z);
    unpack(fuv, u, v);
    unpack(grs, q, r);
}

// 57 steps: three runs, the low words of f and g carried between them
// (each run leaves 64 - 19 exact low bits), the matrices multiplied.
template <bool kConstTime>
inline void divsteps(u64 &zeta, u64 f, u64 g, Trans &t) noexcept {
    auto run = [&zeta](u64 rf, u64 rg, i64 &ru, i64 &rv, i64 &rq, i64 &rr) {
        if constexpr (kConstTime) {
            run_ct(zeta, rf, rg, ru, rv, rq, rr);
        } else {
            run_vt(zeta, rf, rg, ru, rv, rq, rr);
        }
    };
    i64 u, v, q, r;
    run(f, g, u, v, q, r);
    Trans m{u, v, q, r};
    for (int k = 1; k < 3; ++k) {
        const u64 nf = static_cast<u64>(sar(static_cast<u64>(u) * f + static_cast<u64>(v) * g, kRun));
        const u64 ng = static_cast<u64>(sar(static_cast<u64>(q) * f + static_cast<u64>(r) * g, kRun));
        f = nf;
        g = ng;
        run(f, g, u, v, q, r);
        const Trans p = m;
        m.u = u * p.u + v * p.q;
        m.v = u * p.v + v * p.r;
        m.q = q * p.u + r * p.q;
        m.r = q * p.v + r * p.r;
    }
    t = m;
}

// (f, g) := T (f, g) / 2^57 (exact).
inline void apply_fg(SL &f, SL &g, const Trans &t) noexcept {
    i128 cf = static_cast<i128>(t.u) * f.l[0] + static_cast<i128>(t.v) * g.l[0];
    i128 cg = static_cast<i128>(t.q) * f.l[0] + static_cast<i128>(t.r) * g.l[0];
    cf >>= kBatch;
    cg >>= kBatch;
    for (int i = 1; i < 5; ++i) {
        cf += static_cast<i128>(t.u) * f.l[i] + static_cast<i128>(t.v) * g.l[i];
        cg += static_cast<i128>(t.q) * f.l[i] + static_cast<i128>(t.r) * g.l[i];
        f.l[i - 1] = static_cast<i64>(static_cast<u64>(cf) & kMask);
        g.l[i - 1] = static_cast<i64>(static_cast<u64>(cg) & kMask);
        cf >>= kBatch;
        cg >>= kBatch;
    }
    f.l[4] = static_cast<i64>(cf);
    g.l[4] = static_cast<i64>(cg);
}

// (d, e) := T (d, e) / 2^57 (mod m), |u| + |v| <= 2^57, both rows in one
// pass. The multiple k*m that clears the low 57 bits of a row is taken with
// k in [-2^56, 2^56), so for |d|, |e| < B the results are below B + m/2 in
// magnitude: after the at most thirteen batches d stays within (-8m, 8m).
template <class M>
inline void apply_de(const M &m, SL &d, SL &e, const Trans &t) noexcept {
    const i64 d0 = d.l[0], e0 = e.l[0];
    i128 cd = static_cast<i128>(t.u) * d0 + static_cast<i128>(t.v) * e0;
    i128 ce = static_cast<i128>(t.q) * d0 + static_cast<i128>(t.r) * e0;
    const i64 kd = sar((0 - static_cast<u64>(cd) * m.inv()) << (64 - kBatch), 64 - kBatch);
    const i64 ke = sar((0 - static_cast<u64>(ce) * m.inv()) << (64 - kBatch), 64 - kBatch);
    cd += static_cast<i128>(kd) * m.l(0);
    ce += static_cast<i128>(ke) * m.l(0);
    cd >>= kBatch;
    ce >>= kBatch;
    for (int i = 1; i < 5; ++i) {
        const i64 di = d.l[i], ei = e.l[i];
        cd += static_cast<i128>(t.u) * di + static_cast<i128>(t.v) * ei;
        ce += static_cast<i128>(t.q) * di + static_cast<i128>(t.r) * ei;
        if (m.l(i) != 0) {
            cd += static_cast<i128>(kd) * m.l(i);
            ce += static_cast<i128>(ke) * m.l(i);
        }
        d.l[i - 1] = static_cast<i64>(static_cast<u64>(cd) & kMask);
        e.l[i - 1] = static_cast<i64>(static_cast<u64>(ce) & kMask);
        cd >>= kBatch;
        ce >>= kBatch;
    }
    d.l[4] = static_cast<i64>(cd);
    e.l[4] = static_cast<i64>(ce);
}

// s + (mask & j*m), limbs normalised; constant time.
template <class M>
inline SL add_multiple(const M &m, const SL &s, u64 mask, i64 j) noexcept {
    SL r;
    i64 c = 0;
    for (int i = 0; i < 5; ++i) {
        const i64 x = s.l[i] + ((j * m.l(i)) & static_cast<i64>(mask)) + c;
        if (i == 4) {
            r.l[i] = x;
        } else {
            r.l[i] = static_cast<i64>(static_cast<u64>(x) & kMask);
            c = x >> kBatch;
        }
    }
    return r;
}

// The inverse from the final d and f = +-1: (f < 0 ? -d : d) mod m for d in
// (-8m, 8m), fully reduced. Constant time: 8m added, then 8m, 4m, 2m and m
// taken off where the result stays non-negative.
template <class M>
inline Fe finish(const M &m, const SL &d, const SL &f) noexcept {
    const u64 neg = static_cast<u64>(f.l[4] >> 63);
    SL r;
    for (int i = 0; i < 5; ++i) r.l[i] = static_cast<i64>((static_cast<u64>(d.l[i]) ^ neg) - neg);
    r = add_multiple(m, r, ~u64{0}, 8);
    for (i64 j = 8; j >= 1; j /= 2) {
        const SL t = add_multiple(m, r, ~u64{0}, -j);
        const u64 keep = static_cast<u64>(t.l[4] >> 63);  // t negative: keep r
        for (int i = 0; i < 5; ++i)
            r.l[i] = static_cast<i64>((static_cast<u64>(r.l[i]) & keep) | (static_cast<u64>(t.l[i]) & ~keep));
    }
    return fe_of(r);
}

// x mod m for x below 2m, constant time.
template <class M>
inline Fe reduce_below(const M &m, const Fe &x) noexcept {
    const Fe mf = fe_of(sl_mod(m));
    Fe d;
    const limb br = sub_limbs(d.v, x.v, mf.v);
    Fe r;
    select_limbs(r.v, limb{0} - br, x.v, d.v);
    return r;
}

Fe inv_ct(const Fe &z) noexcept {
    const PMod m;
    Fe x = reduce_below(m, z);
    SL f = sl_mod(m), g = sl_of(x), d{}, e{};
    e.l[0] = 1;
    u64 zeta = ~u64{0};  // delta = 1
    for (int b = 0; b < kCtBatches; ++b) {
        Trans t;
        divsteps<true>(zeta, low64(f), low64(g), t);
        apply_fg(f, g, t);
        apply_de(m, d, e, t);
    }
    const Fe r = finish(m, d, f);
    wipe(&x, sizeof x);
    wipe(&f, sizeof f);
    wipe(&g, sizeof g);
    wipe(&d, sizeof d);
    wipe(&e, sizeof e);
    return r;
}

template <class M>
Fe inv_vt(const M &m, const Fe &z) noexcept {
    const Fe x = reduce_below(m, z);
    SL f = sl_mod(m), g = sl_of(x), d{}, e{};
    e.l[0] = 1;
    u64 zeta = ~u64{0};  // delta = 1
    for (int b = 0; b < kCtBatches && (g.l[0] | g.l[1] | g.l[2] | g.l[3] | g.l[4]) != 0; ++b) {
        Trans t;
        divsteps<false>(zeta, low64(f), low64(g), t);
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

Fe fe_inv_vartime(const Fe &z) noexcept { return inv_vt(PMod{}, z); }

namespace detail {

StepMod step_mod_of(const uint32_t *m_words) noexcept {
    const SL s = sl_of(fe_load(m_words));
    StepMod m;
    for (int i = 0; i < 5; ++i) m.l[i] = s.l[i];
    u64 y = static_cast<u64>(s.l[0]);  // Newton: y = m^-1 mod 2^64 (m odd)
    const u64 m0 = y;
    for (int i = 0; i < 6; ++i) y *= 2 - m0 * y;
    m.inv = y & kMask;
    return m;
}

Fe inv_vartime(const Fe &x, const StepMod &m) noexcept { return inv_vt(RtMod{m}, x); }

}  // namespace detail

#endif  // TAVEL_FE64

}  // namespace tavel::sign2001
