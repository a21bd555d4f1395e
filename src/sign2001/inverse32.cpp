// Field inversion on hosts without 128-bit products (i386, 32-bit Windows)
// by batches of division steps; the steps are those of inverse.cpp.
//
// A batch is 30 steps, made on 32-bit words from the low 30 bits of f and g;
// its matrix T (2^30 * (f', g') = T * (f, g)) has rows with |u| + |v| <=
// 2^30, so every entry fits 32 bits and every product of the batch update
// is one 32 x 32 -> 64-bit multiplication. Numbers are held in nine limbs of
// 30 bits, so that dividing by 2^30 drops one limb.
#include "inverse.hpp"

#include <bit>

#include "../frame/frame.hpp"

namespace tavel::sign2001 {

#if !defined(TAVEL_FE64)

namespace {

using i32 = int32_t;
using u32 = uint32_t;
using i64 = int64_t;

constexpr int kBatch = 30;
constexpr int kN = 9;
constexpr u32 kMask = (u32{1} << kBatch) - 1;

// 741 steps bring g to 0 for f = p and 0 <= g < p (inverse.cpp):
// twenty-five batches of 30 steps.
constexpr int kCtBatches = 25;
static_assert(kCtBatches * kBatch >= (49 * 256 + 57) / 17, "step bound");

// Signed numbers in nine limbs of 30 bits: l[0..7] in [0, 2^30), l[8] signed.
struct SL {
    i32 l[kN];
};

// Transition matrix of a batch: 2^30 * (f', g') = (u v; q r) (f, g).
struct Trans {
    i32 u, v, q, r;
};

// p = 2^255 + 0x431 = 0x431 + 2^15 * 2^240: two non-zero limbs.
constexpr i32 p_limb(int i) noexcept { return i == 0 ? 0x431 : i == kN - 1 ? i32{1} << 15 : 0; }
constexpr u32 p_inv() noexcept {
    u32 y = 0x431;  // Newton: y = p^-1 mod 2^32
    for (int i = 0; i < 5; ++i) y *= 2 - 0x431u * y;
    return y;
}
static_assert(p_inv() * 0x431u == 1u, "p^-1 mod 2^32");

inline SL sl_of(const Fe &a) noexcept {
    SL s;
    for (int i = 0; i < kN; ++i) {
        const int pos = kBatch * i, w = pos / 32, o = pos % 32;
        u32 x = a.v[w] >> o;
        if (o != 0 && w + 1 < kLimbs) x |= a.v[w + 1] << (32 - o);
        s.l[i] = static_cast<i32>(x & kMask);
    }
    return s;
}

// The value of s in [0, 2^256).
inline Fe fe_of(const SL &s) noexcept {
    Fe a{};
    for (int i = 0; i < kN; ++i) {
        const u32 x = static_cast<u32>(s.l[i]);
        const int pos = kBatch * i, w = pos / 32, o = pos % 32;
        a.v[w] |= x << o;
        if (o != 0 && w + 1 < kLimbs) a.v[w + 1] |= x >> (32 - o);
    }
    return a;
}

inline SL sl_p() noexcept {
    SL s;
    for (int i = 0; i < kN; ++i) s.l[i] = p_limb(i);
    return s;
}

// The low 32 bits of s.
inline u32 low32(const SL &s) noexcept { return static_cast<u32>(s.l[0]) | (static_cast<u32>(s.l[1]) << kBatch); }

// ---- steps ------------------------------------------------------------------
// A run of t <= 9 steps with each row packed in one 32-bit word, as in the
// 64-bit form: f (or g) in the low bits, the row's matrix entries at bits 10
// and 21, all scaled by 2^t so that every step halves the g row exactly:
//   fuv = f + 2^10 u + 2^21 v,  grs = g + 2^10 q + 2^21 r.
// f and g stay in (-2^t, 2^t) and the entries in [-2^t, 2^t], which the
// field widths separate again. With t = 9 the word g +- f formed before the
// halving stays below 2^31 in magnitude: its entries are q -+ u and r -+ v,
// so with k = |q| + |u| >= 1 (the first column of an invertible matrix) it
// is at most 2^10 + 2^10 k + 2^21 (2^10 - k) < 2^31.
constexpr int kRun = 9;
constexpr int kPosU = kRun + 1, kPosV = 2 * kRun + 3;
static_assert(kPosV + kRun <= 30, "packed rows stay below 2^31");

inline i32 sar(u32 x, int n) noexcept { return static_cast<i32>(x) >> n; }

// The two entries of a packed row, each read straight from the word: with f
// rounded off (2^9 added), u is the signed field of bits 10..20 and v what
// lies above it once u is rounded off too (2^20 added).
inline void unpack(u32 w, i32 &a, i32 &b) noexcept {
    constexpr u32 kHalfF = u32{1} << (kPosU - 1), kHalfA = u32{1} << (kPosV - 1);
    a = sar((w + kHalfF) << (32 - kPosV), 32 - (kPosV - kPosU));
    b = sar(w + kHalfF + kHalfA, kPosV);
}

// zeta = -delta. As in the 64-bit form: c1 all ones for delta > 0, c2 for
// g odd, sw for both (the swap). Row g gains +-row f when g is odd (minus on
// a swap), row f takes the old row g on a swap, row g is halved; the next c2
// is read from bit 1 before the halving.
template <int T>
inline void run_ct(u32 &zeta, u32 f, u32 g, i32 &u, i32 &v, i32 &q, i32 &r) noexcept {
    static_assert(T >= 1 && T <= kRun);
    constexpr u32 low = (u32{1} << T) - 1;
    u32 fuv = (f & low) + (u32{1} << (kPosU + T));
    u32 grs = (g & low) + (u32{1} << (kPosV + T));
    u32 z = zeta;
    u32 c2 = 0 - (grs & 1);
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 9
#endif
    for (int i = 0; i < T; ++i) {
        const u32 c1 = static_cast<u32>(sar(z, 31));
        const u32 sw = c1 & c2;
        z = (z ^ sw) + ~sw;  // swap: -zeta - 1, otherwise zeta - 1
        const u32 pre = (grs - sw) + ((fuv & c2) ^ sw);
        fuv += pre & sw;
        c2 = static_cast<u32>(sar(pre << 30, 31));
        grs = static_cast<u32>(sar(pre, 1));
    }
    zeta = z;
    unpack(fuv, u, v);
    unpack(grs, q, r);
}

// The same steps in variable time (public values): a run of even g passed
// at once, for odd g both g + f and g - f formed and one kept.
template <int T>
inline void run_vt(u32 &zeta, u32 f, u32 g, i32 &u, i32 &v, i32 &q, i32 &r) noexcept {
    static_assert(T >= 1 && T <= kRun);
    constexpr u32 low = (u32{1} << T) - 1;
    u32 fuv = (f & low) + (u32{1} << (kPosU + T));
    u32 grs = (g & low) + (u32{1} << (kPosV + T));
    i32 z = static_cast<i32>(zeta);
    int left = T;
    for (;;) {
        const int k = std::countr_zero(grs | (u32{1} << left));
        grs = static_cast<u32>(sar(grs, k));
        z -= k;
        left -= k;
        if (left == 0) break;
        const bool sw = z < 0;
        const u32 sum = grs + fuv, diff = grs - fuv;
        fuv = sw ? grs : fuv;
        grs = sw ? diff : sum;
        z = sw ? -z : z;
    }
    zeta = static_cast<u32>(z);
    unpack(fuv, u, v);
    unpack(grs, q, r);
}

// T steps from the low words f and g: the run's matrix is multiplied into m
// (m starts as the run's own on the first run), and unless this is the last
// run f and g move on by it (the run spends T of their exact low bits).
template <bool kConstTime, int T, bool kFirst, bool kLast>
inline void run_into(u32 &zeta, u32 &f, u32 &g, Trans &m) noexcept {
    i32 u, v, q, r;
    if constexpr (kConstTime) {
        run_ct<T>(zeta, f, g, u, v, q, r);
    } else {
        run_vt<T>(zeta, f, g, u, v, q, r);
    }
    if constexpr (kFirst) {
        m = Trans{u, v, q, r};
    } else {
        // exact in 32 bits: the product is the matrix of all steps so far
        const Trans p = m;
        m.u = u * p.u + v * p.q;
        m.v = u * p.v + v * p.r;
        m.q = q * p.u + r * p.q;
        m.r = q * p.v + r * p.r;
    }
    if constexpr (!kLast) {
        const u32 nf = static_cast<u32>(sar(static_cast<u32>(u) * f + static_cast<u32>(v) * g, T));
        const u32 ng = static_cast<u32>(sar(static_cast<u32>(q) * f + static_cast<u32>(r) * g, T));
        f = nf;
        g = ng;
    }
}

// 30 steps: runs of 9, 9, 9 and 3 on the low words (5 exact bits are left
// for the last run).
template <bool kConstTime>
inline void divsteps(u32 &zeta, u32 f, u32 g, Trans &t) noexcept {
    static_assert(3 * kRun + 3 == kBatch, "runs of a batch");
    run_into<kConstTime, kRun, true, false>(zeta, f, g, t);
    run_into<kConstTime, kRun, false, false>(zeta, f, g, t);
    run_into<kConstTime, kRun, false, false>(zeta, f, g, t);
    run_into<kConstTime, 3, false, true>(zeta, f, g, t);
}

// ---- batch updates ------------------------------------------------------------
// Each limb product is below 2^60 in magnitude (|u| + |v| <= 2^30, limbs
// below 2^30; the top limbs are far smaller), so the sums fit 64 bits.

// (f, g) := T (f, g) / 2^30 (exact).
inline void apply_fg(SL &f, SL &g, const Trans &t) noexcept {
    i64 cf = static_cast<i64>(t.u) * f.l[0] + static_cast<i64>(t.v) * g.l[0];
    i64 cg = static_cast<i64>(t.q) * f.l[0] + static_cast<i64>(t.r) * g.l[0];
    cf >>= kBatch;
    cg >>= kBatch;
    for (int i = 1; i < kN; ++i) {
        cf += static_cast<i64>(t.u) * f.l[i] + static_cast<i64>(t.v) * g.l[i];
        cg += static_cast<i64>(t.q) * f.l[i] + static_cast<i64>(t.r) * g.l[i];
        f.l[i - 1] = static_cast<i32>(static_cast<u32>(cf) & kMask);
        g.l[i - 1] = static_cast<i32>(static_cast<u32>(cg) & kMask);
        cf >>= kBatch;
        cg >>= kBatch;
    }
    f.l[kN - 1] = static_cast<i32>(cf);
    g.l[kN - 1] = static_cast<i32>(cg);
}

// (d, e) := T (d, e) / 2^30 (mod p), both rows in one pass. The multiple
// k*p that clears the low 30 bits of a row is taken with k in [-2^29, 2^29),
// so for |d|, |e| <= B the results are at most B + p/2 in magnitude: from
// d = 0, e = 1, after the at most twenty-five batches d is within (-13p, 13p)
// (its top limb below 2^19 in magnitude).
inline void apply_de(SL &d, SL &e, const Trans &t) noexcept {
    const i32 d0 = d.l[0], e0 = e.l[0];
    i64 cd = static_cast<i64>(t.u) * d0 + static_cast<i64>(t.v) * e0;
    i64 ce = static_cast<i64>(t.q) * d0 + static_cast<i64>(t.r) * e0;
    const i32 kd = sar((0 - static_cast<u32>(cd) * p_inv()) << (32 - kBatch), 32 - kBatch);
    const i32 ke = sar((0 - static_cast<u32>(ce) * p_inv()) << (32 - kBatch), 32 - kBatch);
    cd += static_cast<i64>(kd) * p_limb(0);
    ce += static_cast<i64>(ke) * p_limb(0);
    cd >>= kBatch;
    ce >>= kBatch;
    for (int i = 1; i < kN; ++i) {
        const i32 di = d.l[i], ei = e.l[i];
        cd += static_cast<i64>(t.u) * di + static_cast<i64>(t.v) * ei;
        ce += static_cast<i64>(t.q) * di + static_cast<i64>(t.r) * ei;
        if (p_limb(i) != 0) {
            cd += static_cast<i64>(kd) * p_limb(i);
            ce += static_cast<i64>(ke) * p_limb(i);
        }
        d.l[i - 1] = static_cast<i32>(static_cast<u32>(cd) & kMask);
        e.l[i - 1] = static_cast<i32>(static_cast<u32>(ce) & kMask);
        cd >>= kBatch;
        ce >>= kBatch;
    }
    d.l[kN - 1] = static_cast<i32>(cd);
    e.l[kN - 1] = static_cast<i32>(ce);
}

// s + j*p, limbs normalised (|j| <= 16, limbs below 2^30 in magnitude, so
// every sum fits 32 bits); constant time.
inline SL add_multiple(const SL &s, i32 j) noexcept {
    SL r;
    i32 c = 0;
    for (int i = 0; i < kN; ++i) {
        const i32 x = s.l[i] + j * p_limb(i) + c;
        if (i == kN - 1) {
            r.l[i] = x;
        } else {
            r.l[i] = static_cast<i32>(static_cast<u32>(x) & kMask);
            c = x >> kBatch;
        }
    }
    return r;
}

// The inverse from the final d and f = +-1: (f < 0 ? -d : d) mod p for d in
// (-16p, 16p), fully reduced. Constant time: 16p added, then 16p, 8p, 4p,
// 2p and p taken off where the result stays non-negative.
inline Fe finish(const SL &d, const SL &f) noexcept {
    const u32 neg = static_cast<u32>(f.l[kN - 1] >> 31);
    SL r;
    for (int i = 0; i < kN; ++i) r.l[i] = static_cast<i32>((static_cast<u32>(d.l[i]) ^ neg) - neg);
    r = add_multiple(r, 16);
    for (i32 j = 16; j >= 1; j /= 2) {
        const SL t = add_multiple(r, -j);
        const u32 keep = static_cast<u32>(t.l[kN - 1] >> 31);  // t negative: keep r
        for (int i = 0; i < kN; ++i)
            r.l[i] = static_cast<i32>((static_cast<u32>(r.l[i]) & keep) | (static_cast<u32>(t.l[i]) & ~keep));
    }
    return fe_of(r);
}

// x mod p for any 256-bit x (below 2p), constant time.
inline Fe reduce_below(const Fe &x) noexcept {
    const Fe pf = modulus_of(ModGost{});
    Fe d;
    const limb br = sub_limbs(d.v, x.v, pf.v);
    Fe r;
    select_limbs(r.v, limb{0} - br, x.v, d.v);
    return r;
}

Fe inv_ct(const Fe &z) noexcept {
    Fe x = reduce_below(z);
    SL f = sl_p(), g = sl_of(x), d{}, e{};
    e.l[0] = 1;
    u32 zeta = ~u32{0};  // delta = 1
    for (int b = 0; b < kCtBatches; ++b) {
        Trans t;
        divsteps<true>(zeta, low32(f), low32(g), t);
        apply_fg(f, g, t);
        apply_de(d, e, t);
    }
    const Fe r = finish(d, f);
    wipe(&x, sizeof x);
    wipe(&f, sizeof f);
    wipe(&g, sizeof g);
    wipe(&d, sizeof d);
    wipe(&e, sizeof e);
    return r;
}

Fe inv_vt(const Fe &z) noexcept {
    const Fe x = reduce_below(z);
    SL f = sl_p(), g = sl_of(x), d{}, e{};
    e.l[0] = 1;
    u32 zeta = ~u32{0};  // delta = 1
    auto nonzero = [](const SL &s) {
        i32 acc = 0;
        for (int i = 0; i < kN; ++i) acc |= s.l[i];
        return acc != 0;
    };
    for (int b = 0; b < kCtBatches && nonzero(g); ++b) {
        Trans t;
        divsteps<false>(zeta, low32(f), low32(g), t);
        apply_fg(f, g, t);
        apply_de(d, e, t);
    }
    return finish(d, f);
}

}  // namespace

Fe fe_inv(const GostPlain &, const Fe &z) noexcept { return inv_ct(z); }

Fe fe_inv(const ModGost &, const Fe &z) noexcept {
    // (zR)^-1 = z^-1 R^-1, times R^2 = 0x862^2 (mod p) in the plain product
    Fe r = inv_ct(z);
    plain_mul(r, r, fe_small(0x464584));
    return r;
}

Fe fe_inv_vartime(const Fe &z) noexcept { return inv_vt(z); }

#endif  // !TAVEL_FE64

}  // namespace tavel::sign2001
