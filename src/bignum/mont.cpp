// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Montgomery arithmetic and exponentiation.
//
// Fast path: an odd modulus whose constant word is -m^-1 mod 2^32 (as every
// LModulus built by LMontConst is) runs on native limbs (engine.hpp), with a
// fixed-window exponentiation. Any other modulus word or constant (an even
// modulus, a foreign constant) runs the word-serial reference method, whose
// results such inputs define.
#include <cstring>
#include <type_traits>

#include "bignum.hpp"
#include "digits.hpp"
#include "engine.hpp"
#include "engine_adx.hpp"
#include "internal.hpp"
#include "../frame/cpu.hpp"
#include "../frame/frame.hpp"

#if !TAVEL_BN_LIMB64 && TAVEL_BN_DIGITS_X86
// The 32-bit build runs its exponentiations on 28-bit digits where the
// processor has a vector multiplier (SSE2, AVX2), from this many words of m.
#define TAVEL_BN_DIGIT_POWER 1
#endif

namespace tavel::bignum {

using namespace detail;

namespace {
#if TAVEL_BN_DIGIT_POWER
constexpr int kDigitMinWords = 8;
bool on_digits(int L) noexcept { return L >= kDigitMinWords && dig::vector_kernel(); }
#endif
}  // namespace

namespace {

bool is_zero_le(const uint32_t *x, int n) noexcept { return sig_words(x, n) == 0; }

// Montgomery product over 32-bit words, little-endian: r = floor((a*b + u*m) / R)
// reduced modulo m, with the quotient digits u_i = t_0 * mc taken from the
// running sum. For an odd m and mc = -m^-1 mod 2^32 this is a*b*R^-1 mod m;
// for any other mc it is still the value the column method defines. The
// operand word j of b is bw(j). m must not be zero. b_below_m: the caller
// knows b < m (then one subtraction is all it takes). No branch and no
// index depends on a, b or the result; the time depends on n and on m's
// length.
template <class BWord>
void mont_mul_le(uint32_t *r, const uint32_t *a, BWord bw, const uint32_t *m, uint32_t mc,
                 int n, bool b_below_m = false) noexcept {
    uint32_t t[kMaxWords + 2] = {};
    for (int i = 0; i < n; ++i) {
        const uint64_t bi = bw(i);
        uint64_t c = 0;
        for (int j = 0; j < n; ++j) {
            c += t[j] + a[j] * bi;
            t[j] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        c += t[n];
        t[n] = static_cast<uint32_t>(c);
        t[n + 1] = static_cast<uint32_t>(c >> 32);
        const uint64_t u = static_cast<uint32_t>(t[0] * mc);
        c = (t[0] + u * m[0]) >> 32;
        for (int j = 1; j < n; ++j) {
            c += t[j] + u * m[j];
            t[j - 1] = static_cast<uint32_t>(c);
            c >>= 32;
        }
        c += t[n];
        t[n - 1] = static_cast<uint32_t>(c);
        t[n] = t[n + 1] + static_cast<uint32_t>(c >> 32);
        t[n + 1] = 0;
    }
    // t < a*b/R + m < R + m: one masked subtraction leaves it below R (below
    // m when b < m); operands above m take the fixed-count reduction.
    uint32_t d[kMaxWords + 1];
    uint64_t br = 0;
    for (int j = 0; j < n; ++j) {
        const uint64_t x = static_cast<uint64_t>(t[j]) - m[j] - br;
        d[j] = static_cast<uint32_t>(x);
        br = x >> 63;
    }
    const uint32_t ge = static_cast<uint32_t>((static_cast<uint64_t>(t[n]) - br) >> 63) ^ 1u;
    const uint32_t mask = 0u - ge;
    for (int j = 0; j < n; ++j) r[j] = (d[j] & mask) | (t[j] & ~mask);
    if (!b_below_m) reduce_le(r, n, 32 * n, m, n);
    wipe(t, sizeof t);
    wipe(d, sizeof d);
}

// True for an odd modulus with the matching constant word.
bool fast_modulus(const uint32_t *m, int n) noexcept {
    return (m[n - 1] & 1) != 0 && m[n - 1] * m[n] == 0xffffffffu;
}

// Significant words of an interface-layout number.
int sig_iface(const uint32_t *x, int n) noexcept {
    int i = 0;
    while (i < n && x[i] == 0) ++i;
    return n - i;
}

// r = 2^(32*k) mod m, little-endian; m (little-endian, n words) not zero.
void pow2_mod(uint32_t *r, int k, const uint32_t *mle, int n) noexcept {
    if (k == sig_words(mle, n) && (mle[k - 1] >> 31) != 0) {
        // m of k words with its top bit set: 2^(32k) - m is below m.
        uint64_t br = 0;
        for (int i = 0; i < n; ++i) {
            const uint64_t t = 0 - static_cast<uint64_t>(i < k ? mle[i] : 0u) - br;
            r[i] = i < k ? static_cast<uint32_t>(t) : 0u;
            br = t >> 63;
        }
        return;
    }
    uint32_t x[kDivMax] = {};
    x[k] = 1;
    mod_le(x, k + 1, mle, n, r);
}

// Calls fn with the engine for L limbs: unrolled ones for the common
// lengths, the run-time length one otherwise.
template <class Fn>
void with_engine(int L, Fn &&fn) noexcept {
    using namespace eng;
#if TAVEL_BN_ADX
    if (cpu::has(cpu::kBmi2 | cpu::kAdx)) {
        switch (L) {
            case 4: return fn(Fixed<AdxKernel, 4>{});
            case 8: return fn(Fixed<AdxKernel, 8>{});
            case 16: return fn(Fixed<AdxKernel, 16>{});
            case 32: return fn(Fixed<AdxKernel, 32>{});
            default: return fn(Var{});
        }
    }
#endif
    switch (L) {
        case 8 / kWordsPerLimb: return fn(Fixed<PlainKernel, 8 / kWordsPerLimb>{});
        case 16 / kWordsPerLimb: return fn(Fixed<PlainKernel, 16 / kWordsPerLimb>{});
        case 32 / kWordsPerLimb: return fn(Fixed<PlainKernel, 32 / kWordsPerLimb>{});
        default: return fn(Var{});
    }
}

// a = r mod m (r of n/kWordsPerLimb limbs, destroyed), without a branch on
// r. The reduction leaves r below R: below m for an operand below m (then
// reduced says so and r is stored as it is), and below 2m anyway for m with
// its top bit set, where one more masked subtraction is all it takes; other
// moduli take a fixed-count reduction.
void store_reduced(uint32_t *a, eng::W *r, const eng::W *M, const uint32_t *m, int n,
                   bool reduced = false) noexcept {
    using namespace eng;
    const int L = n / kWordsPerLimb;
    if (reduced) {
        store_limbs(a, n, r, L);
        return;
    }
    if ((m[0] >> 31) != 0) {
        W br = 0;  // r - m borrows? Then nothing is subtracted; no copy kept.
        for (int j = 0; j < L; ++j) br = static_cast<W>((static_cast<DW>(r[j]) - M[j] - br) >> (2 * kWB - 1));
        const W mask = br - 1;
        br = 0;
        for (int j = 0; j < L; ++j) {
            const DW d = static_cast<DW>(r[j]) - (M[j] & mask) - br;
            r[j] = static_cast<W>(d);
            br = static_cast<W>(d >> (2 * kWB - 1));
        }
        store_limbs(a, n, r, L);
        return;
    }
    uint32_t x[kMaxWords], mle[kMaxWords] = {};
    store_limbs(a, n, r, L);
    to_le(x, a, n);
    to_le(mle, m, n);
    reduce_le(x, n, 32 * n, mle, n);
    from_le(a, x, n);
    wipe(x, sizeof x);
}

// Product on native limbs for an n-word fast modulus with n a whole number
// of limbs. bf(i) gives limb i of the second operand; b_below_m: the caller
// knows that operand is below m, and so is the product then.
template <class BF>
void fast_mont_mul(uint32_t *a, BF bf, const uint32_t *m, int n, bool b_below_m = false) noexcept {
    using namespace eng;
    const int L = n / kWordsPerLimb;
    W A[kMaxLimbs], M[kMaxLimbs], r[kMaxLimbs], t[2 * kMaxLimbs];
    load_limbs(A, L, a, n);
    load_limbs(M, L, m, n);
    W m0;
    load_limbs(&m0, 1, m, n);
    const W mp = neg_inverse_from(m0, m[n]);
    with_engine(L, [&](auto e) {
        using E = decltype(e);
        if constexpr (std::is_same_v<E, Var>) {
            Var::mul_full(t, A, bf, L);
            Var::redc(r, t, M, mp, L);
        } else {
            E::mul_full(t, A, bf);
            E::redc(r, t, M, mp);
        }
    });
    store_reduced(a, r, M, m, n, b_below_m);
    const std::size_t used = sizeof(W) * static_cast<unsigned>(L);  // only L limbs were written
    wipe(A, used);
    wipe(r, used);
    wipe(t, 2 * used);
}

// a = a*b*R^-1 mod m for a non-zero LModulus m of n words (1 <= n <= 64);
// b_below_m: the caller knows b < m (one subtraction then does).
void mont_mul_words(uint32_t *a, const uint32_t *b, const uint32_t *m, int n, bool b_below_m) noexcept {
    if (fast_modulus(m, n) && n % eng::kWordsPerLimb == 0) {
        fast_mont_mul(a, [b, n](int i) {
            eng::W v;
            eng::load_limbs(&v, 1, b, n - i * eng::kWordsPerLimb);
            return v;
        }, m, n, b_below_m);
        return;
    }
    uint32_t aa[kMaxWords], bb[kMaxWords], mm[kMaxWords], r[kMaxWords];
    to_le(mm, m, n);
    to_le(aa, a, n);
    to_le(bb, b, n);
    mont_mul_le(r, aa, [&](int i) { return bb[i]; }, mm, m[n], n, b_below_m);
    from_le(a, r, n);
    wipe(aa, sizeof aa);
    wipe(bb, sizeof bb);
    wipe(r, sizeof r);
}

// ---- exponentiation on limbs ----------------------------------------------

// The exponentiations keep their tables in frames of their own, apart from
// the frames of their callers (the stack stays within bounds).
#define TAVEL_BN_NOINLINE __attribute__((noinline))

// The widest window: 16 entries of the longest modulus keep the table of
// LPower at 8 KiB (2^6 entries gain about 1% on 2048-bit exponents only).
constexpr int kMaxWindow = 5;

// T = base^e in Montgomery form over L limbs, e of n words. base below R_L
// (reduced here), one = R_L mod m. All 32n bits of e are processed, leading
// zeros included, in windows of fixed width with every table entry read for
// every window: time depends on n only.
template <class E>
TAVEL_BN_NOINLINE void power_limbs(eng::W *T, const eng::W *base, const uint32_t *e, int n,
                                   const eng::W *m, eng::W mp, const eng::W *one, int L) noexcept {
    using namespace eng;
    const int nb = 32 * n;
    const int w = nb > 512 ? kMaxWindow : nb > 64 ? 4 : 3;
    const int count = 1 << w;
    W tab[(1 << kMaxWindow) * kMaxLimbs], S[kMaxLimbs];
    for (int j = 0; j < L; ++j) tab[j] = one[j];
    E::mul(tab + L, base, one, m, mp, L);
    for (int k = 2; k < count; ++k) {
        if ((k & 1) == 0)
            E::sqr(tab + k * L, tab + (k / 2) * L, m, mp, L);
        else
            E::mul(tab + k * L, tab + (k - 1) * L, tab + L, m, mp, L);
    }
    const int windows = (nb + w - 1) / w;
    int pos = (windows - 1) * w;
    E::pick(T, tab, count, exp_bits(e, n, pos, nb - pos), L);
    while (pos > 0) {
        pos -= w;
        // The lookup first: it does not depend on T, so the processor runs
        // it alongside the squarings, whose carry chains leave it idle.
        E::pick(S, tab, count, exp_bits(e, n, pos, w), L);
        for (int i = 0; i < w; ++i) E::sqr(T, T, m, mp, L);
        E::mul(T, T, S, m, mp, L);
    }
    wipe(tab, sizeof(W) * static_cast<unsigned>(count * L));
    wipe(S, sizeof S);
}

// T = b1^e1 * b2^e2 in Montgomery form over L limbs, the exponents of en
// words: one chain of squarings, each exponent cut into sliding windows
// with a table of odd powers of its base. Public exponents only: the time
// and the table indexes follow their bits.
template <class E>
TAVEL_BN_NOINLINE void power_pair_limbs(eng::W *T, const eng::W *b1, const uint32_t *e1, const eng::W *b2,
                      const uint32_t *e2, int en, const eng::W *m, eng::W mp, const eng::W *one,
                      int L) noexcept {
    using namespace eng;
    constexpr int kEntries = 1 << (kMaxWindow - 1);
    const int top = 32 * en - 1;
    const Window f1 = next_window(e1, en, top, 1), f2 = next_window(e2, en, top, 1);
    const int hi = f1.lo > f2.lo ? f1.lo : f2.lo;  // the highest 1 bit of either
    for (int j = 0; j < L; ++j) T[j] = one[j];
    if (hi < 0) return;
    const int w = hi >= 768 ? kMaxWindow : hi >= 96 ? 4 : 3;
    const int count = 1 << (w - 1);
    W tab[2][kEntries * kMaxLimbs], S[kMaxLimbs];
    const W *bases[2] = {b1, b2};
    for (int t = 0; t < 2; ++t) {  // b, b^3, b^5, ... (b reduced below m first)
        W *tb = tab[t];
        E::mul(tb, bases[t], one, m, mp, L);
        E::sqr(S, tb, m, mp, L);
        for (int k = 1; k < count; ++k) E::mul(tb + k * L, tb + (k - 1) * L, S, m, mp, L);
    }
    const uint32_t *es[2] = {e1, e2};
    Window win[2] = {next_window(e1, en, hi, w), next_window(e2, en, hi, w)};
    bool started = false;
    for (int i = hi; i >= 0; --i) {
        if (started) E::sqr(T, T, m, mp, L);
        for (int t = 0; t < 2; ++t) {
            if (win[t].lo != i) continue;
            const W *x = tab[t] + (win[t].val >> 1) * L;
            if (started) {
                E::mul(T, T, x, m, mp, L);
            } else {
                for (int j = 0; j < L; ++j) T[j] = x[j];
                started = true;
            }
            win[t] = next_window(es[t], en, i - 1, w);
        }
    }
    wipe(S, sizeof S);
}

// The modulus on native limbs for the exponentiations: L limbs cover m's
// significant words; when that is not n words (leading zero words, or an odd
// n on a 64-bit host), bases move from R = 2^(32n) to R_L on the way in and
// back on the way out.
struct LimbModulus {
    int L;
    bool same;
    eng::W mp;
    eng::W M[eng::kMaxLimbs], one[eng::kMaxLimbs];  // m, and R_L mod m
    uint32_t mle[kMaxWords];              // m, little-endian words
    uint32_t rl[kMaxWords + 2];           // R_L mod m, little-endian words
};

void limb_modulus(LimbModulus &z, const uint32_t *m, int n, int sig) noexcept {
    using namespace eng;
    z.L = (sig + kWordsPerLimb - 1) / kWordsPerLimb;
    z.same = z.L * kWordsPerLimb == n;
    to_le(z.mle, m, n);
    load_limbs(z.M, z.L, m, n);
    W m0;
    load_limbs(&m0, 1, m, n);
    z.mp = neg_inverse_from(m0, m[n]);
    pow2_mod(z.rl, z.L * kWordsPerLimb, z.mle, n);
    uint32_t t[kMaxWords];
    from_le(t, z.rl, n);
    load_limbs(z.one, z.L, t, n);
}

// out = a base given in the interface's Montgomery form, on limbs in R_L form.
void limbs_in(const LimbModulus &z, eng::W *out, const uint32_t *base, const uint32_t *m,
              int n) noexcept {
    if (z.same) {
        eng::load_limbs(out, z.L, base, n);
        return;
    }
    uint32_t r[kMaxWords], t[kMaxWords];
    from_le(r, z.rl, n);
    std::memcpy(t, base, sizeof(uint32_t) * static_cast<unsigned>(n));
    mont_mul_words(t, r, m, n, true);  // R_L mod m < m
    eng::load_limbs(out, z.L, t, n);
    wipe(t, sizeof t);
}

// dst = T (R_L form, destroyed) out of Montgomery form (to_int != 0) or in
// the interface's form.
template <class En>
void limbs_out(const LimbModulus &z, eng::W *T, uint32_t *dst, int to_int, int n) noexcept {
    using namespace eng;
    const int L = z.L;
    if (to_int != 0 || !z.same) {
        W X[kMaxLimbs];
        for (int j = 0; j < L; ++j) X[j] = 0;
        if (to_int != 0) {
            X[0] = 1;
        } else {  // back to R: times R mod m, divided by R_L
            uint32_t r[kMaxWords], t[kMaxWords];
            pow2_mod(r, n, z.mle, n);
            from_le(t, r, n);
            load_limbs(X, L, t, n);
        }
        En::mul(T, T, X, z.M, z.mp, L);
    }
    store_limbs(dst, n, T, L);
}

// Binary square-and-multiply with the reference product (any modulus).
int reference_power(const uint32_t *base, const uint32_t *exp, uint32_t *dst, int to_int,
                    const uint32_t *m, int n) noexcept;

}  // namespace


uint32_t LMontConst(uint32_t w) noexcept {
    if ((w & 1) == 0) return 0;
    uint32_t x = w;  // correct to 3 bits; each step doubles the precision
    for (int i = 0; i < 4; ++i) x *= 2 - w * x;
    return 0u - x;
}

int LToMont(uint32_t *dst, const uint32_t *a, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    uint32_t mm[kMaxWords + 1], mle[kMaxWords], r[kMaxWords];
    to_le(mle, m, n);
    if (is_zero_le(mle, n)) return 1;  // zero modulus: dst is left as it is
    if ((m[n - 1] & 1) != 0) {
        // a*R mod m as the product of a by R^2 mod m: no branch on a.
        std::memcpy(mm, m, sizeof(uint32_t) * static_cast<unsigned>(n));
        mm[n] = LMontConst(m[n - 1]);
        pow2_mod(r, 2 * n, mle, n);
        uint32_t r2[kMaxWords];
        from_le(r2, r, n);
        std::memcpy(r, a, sizeof(uint32_t) * static_cast<unsigned>(n));
        mont_mul_words(r, r2, mm, n, true);  // R^2 mod m < m
        std::memcpy(dst, r, sizeof(uint32_t) * static_cast<unsigned>(n));
    } else {
        uint32_t x[2 * kMaxWords];
        std::memset(x, 0, sizeof(uint32_t) * static_cast<unsigned>(n));
        to_le(x + n, a, n);
        mod_le(x, 2 * n, mle, n, r);
        from_le(dst, r, n);
        wipe(x, sizeof x);
    }
    wipe(r, sizeof r);
    return 0;
}

int LMontMul(uint32_t *a, const uint32_t *b, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    if (sig_iface(m, n) == 0) return 1;  // zero modulus: refused
    // The product by the one of n words (out of Montgomery form) is below m
    // whatever a is: told by the address, not by any value.
    mont_mul_words(a, b, m, n, b == one_of(n));
    return 0;
}

int LMontSqr(uint32_t *a, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    if (sig_iface(m, n) == 0) return 1;
    if (fast_modulus(m, n) && n % eng::kWordsPerLimb == 0) {
        using namespace eng;
        const int L = n / kWordsPerLimb;
        W A[kMaxLimbs], M[kMaxLimbs];
        load_limbs(A, L, a, n);
        load_limbs(M, L, m, n);
        W m0;
    load_limbs(&m0, 1, m, n);
    const W mp = neg_inverse_from(m0, m[n]);
        with_engine(L, [&](auto e) { decltype(e)::sqr(A, A, M, mp, L); });
        store_reduced(a, A, M, m, n);
        wipe(A, sizeof(W) * static_cast<unsigned>(L));
        return 0;
    }
    return LMontMul(a, a, m, n);
}

int LMontMulMasked(uint32_t *a, const uint32_t *B, const uint32_t *m, int n) noexcept {
    if (n < 1 || n > kMaxWords) return 1;
    if (sig_iface(m, n) == 0) return 1;
    if (fast_modulus(m, n) && n % eng::kWordsPerLimb == 0) {
        // Limb i of the operand from the two halves, word by word.
        fast_mont_mul(a, [B, n](int i) {
            eng::W v = 0;
            for (int h = eng::kWordsPerLimb - 1; h >= 0; --h) {
                const int idx = n - 1 - (i * eng::kWordsPerLimb + h);
                v = static_cast<eng::W>(v << 16 << 16) | static_cast<uint32_t>(B[idx] + B[n + idx]);
            }
            return v;
        }, m, n);
        return 0;
    }
    uint32_t aa[kMaxWords], mm[kMaxWords], r[kMaxWords];
    to_le(mm, m, n);
    to_le(aa, a, n);
    // Operand word i (little-endian) is interface word n-1-i of both halves.
    mont_mul_le(
        r, aa, [&](int i) { return static_cast<uint32_t>(B[n - 1 - i] + B[2 * n - 1 - i]); }, mm,
        m[n], n);
    from_le(a, r, n);
    wipe(aa, sizeof aa);
    wipe(r, sizeof r);
    return 0;
}

namespace {

int reference_power(const uint32_t *base, const uint32_t *exp, uint32_t *dst, int to_int,
                    const uint32_t *m, int n) noexcept {
    uint32_t T[kMaxWords], B[kMaxWords], E[kMaxWords];
    std::memcpy(B, base, sizeof(uint32_t) * static_cast<unsigned>(n));
    std::memcpy(E, exp, sizeof(uint32_t) * static_cast<unsigned>(n));
    std::memcpy(T, one_of(n), sizeof(uint32_t) * static_cast<unsigned>(n));
    LToMont(T, T, m, n);
    bool started = false;
    for (int i = 0; i < 32 * n; ++i) {
        const uint32_t bit = (E[i >> 5] >> (31 - (i & 31))) & 1;
        if (started) LMontSqr(T, m, n);
        if (bit != 0) {
            LMontMul(T, B, m, n);
            started = true;
        }
    }
    if (to_int != 0) LMontMul(T, one_of(n), m, n);
    std::memcpy(dst, T, sizeof(uint32_t) * static_cast<unsigned>(n));
    wipe(T, sizeof T);
    wipe(B, sizeof B);
    wipe(E, sizeof E);
    return 0;
}

}  // namespace

int LPower(const uint32_t *base, const uint32_t *exp, uint32_t *dst, int to_int, const uint32_t *m,
           int n) noexcept {
    return LPowerLen(base, exp, n, dst, to_int, m, n);
}

int LPowerLen(const uint32_t *base, const uint32_t *exp, int en, uint32_t *dst, int to_int,
              const uint32_t *m, int n) noexcept {
    using namespace eng;
    if (n < 1 || n > kMaxWords || en < 1 || en > n) return 1;
    const int sig = sig_iface(m, n);
    if (sig == 0) return 1;  // zero modulus: refused
    uint32_t E[kMaxWords] = {};
    if (!fast_modulus(m, n)) {
        std::memcpy(E + (n - en), exp, sizeof(uint32_t) * static_cast<unsigned>(en));
        reference_power(base, E, dst, to_int, m, n);
        wipe(E, sizeof E);
        return 0;
    }

    LimbModulus z;
    limb_modulus(z, m, n, sig);
    W Bl[kMaxLimbs], T[kMaxLimbs];
    std::memcpy(E, exp, sizeof(uint32_t) * static_cast<unsigned>(en));
    limbs_in(z, Bl, base, m, n);
    with_engine(z.L, [&](auto e) {
        using En = decltype(e);
#if TAVEL_BN_DIGIT_POWER
        if (on_digits(z.L)) {
            En::mul(Bl, Bl, z.one, z.M, z.mp, z.L);  // below m
            dig::power_le(T, Bl, E, en, z.M, z.L, z.mp, dig::best_kernel());
        } else
#endif
        {
            power_limbs<En>(T, Bl, E, en, z.M, z.mp, z.one, z.L);
        }
        limbs_out<En>(z, T, dst, to_int, n);
    });
    wipe(E, sizeof E);
    wipe(T, sizeof T);
    wipe(Bl, sizeof Bl);
    return 0;
}

int LPowerPair(const uint32_t *b1, const uint32_t *e1, const uint32_t *b2, const uint32_t *e2,
               int en, uint32_t *dst, int to_int, const uint32_t *m, int n) noexcept {
    using namespace eng;
    if (n < 1 || n > kMaxWords || en < 1 || en > n) return 1;
    const int sig = sig_iface(m, n);
    if (sig == 0) return 1;  // zero modulus: refused
    if (!fast_modulus(m, n)) {
        // The products such a modulus defines, in the order of two powers.
        uint32_t E[kMaxWords] = {}, u1[kMaxWords], u2[kMaxWords];
        const std::size_t ew = sizeof(uint32_t) * static_cast<unsigned>(en);
        std::memcpy(E + (n - en), e1, ew);
        reference_power(b1, E, u1, 0, m, n);
        std::memcpy(E + (n - en), e2, ew);
        reference_power(b2, E, u2, 0, m, n);
        LMontMul(u1, u2, m, n);
        if (to_int != 0) LMontMul(u1, one_of(n), m, n);
        std::memcpy(dst, u1, sizeof(uint32_t) * static_cast<unsigned>(n));
        return 0;
    }
    LimbModulus z;
    limb_modulus(z, m, n, sig);
    uint32_t E1[kMaxWords], E2[kMaxWords];
    W B1[kMaxLimbs], B2[kMaxLimbs], T[kMaxLimbs];
    std::memcpy(E1, e1, sizeof(uint32_t) * static_cast<unsigned>(en));
    std::memcpy(E2, e2, sizeof(uint32_t) * static_cast<unsigned>(en));
    limbs_in(z, B1, b1, m, n);
    limbs_in(z, B2, b2, m, n);
    with_engine(z.L, [&](auto e) {
        using En = decltype(e);
#if TAVEL_BN_DIGIT_POWER
        if (on_digits(z.L)) {
            En::mul(B1, B1, z.one, z.M, z.mp, z.L);  // below m
            En::mul(B2, B2, z.one, z.M, z.mp, z.L);
            dig::power_pair_le(T, B1, E1, B2, E2, en, z.M, z.L, z.mp, dig::best_kernel());
        } else
#endif
        {
            power_pair_limbs<En>(T, B1, E1, B2, E2, en, z.M, z.mp, z.one, z.L);
        }
        limbs_out<En>(z, T, dst, to_int, n);
    });
    return 0;
}

}  // namespace tavel::bignum
