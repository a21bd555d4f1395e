// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Exponentiations on 28-bit digits: the conversions between 32-bit words in
// Montgomery form and digits (R' = 2^(28D)), the fixed-window power with its
// masked table reads, and the joint power of verification.
#include <cstring>

#include "digits.hpp"
#include "internal.hpp"
#include "../frame/cpu.hpp"
#include "../frame/frame.hpp"

namespace tavel::bignum::dig {

using namespace detail;

MulFn best_kernel() noexcept {
#if TAVEL_BN_DIGITS_X86
    if (cpu::has(cpu::kAvx2)) return mul_avx2;
    if (cpu::has(cpu::kSse2)) return mul_sse2;
#endif
    return mul_plain;
}

bool vector_kernel() noexcept {
#if TAVEL_BN_DIGITS_X86
    return cpu::has(cpu::kSse2);
#else
    return false;
#endif
}

namespace {

// dg (d digits) = the little-endian words x (nw words); bits beyond d digits dropped.
void to_digits(uint32_t *dg, int d, const uint32_t *x, int nw) noexcept {
    for (int k = 0; k < d; ++k) {
        const int bit = kBits * k, w = bit >> 5, sh = bit & 31;
        uint64_t v = w < nw ? x[w] : 0u;
        if (w + 1 < nw) v |= static_cast<uint64_t>(x[w + 1]) << 32;
        dg[k] = static_cast<uint32_t>(v >> sh) & kMask;
    }
}
// x (nw words) = the normalised digits dg (d digits); bits beyond nw words dropped.
void from_digits(uint32_t *x, int nw, const uint32_t *dg, int d) noexcept {
    for (int i = 0; i < nw; ++i) x[i] = 0;
    for (int k = 0; k < d; ++k) {
        const int bit = kBits * k, w = bit >> 5, sh = bit & 31;
        const uint64_t v = static_cast<uint64_t>(dg[k]) << sh;
        if (w < nw) x[w] |= static_cast<uint32_t>(v);
        if (w + 1 < nw) x[w + 1] |= static_cast<uint32_t>(v >> 32);
    }
}
// r (digits) = 2^e mod m, m little-endian of n words.
void pow2_digits(uint32_t *r, int d, int e, const uint32_t *mle, int n) noexcept {
    uint32_t x[kDivMax] = {}, t[kMaxWords];
    x[e >> 5] = 1u << (e & 31);
    mod_le(x, (e >> 5) + 1, mle, n, t);
    to_digits(r, d, t, n);
}

// The modulus and the constants of one exponentiation. The numbers in
// words are in Montgomery form for R_L = 2^(32L), L the words of m.
struct Setup {
    Modulus z;
    MulFn mul;
    uint32_t one[kMaxDigits];  // R' mod m
    uint32_t in[kMaxDigits];   // R'^2 / R_L mod m: from R_L to R' by one product
    uint32_t out[kMaxDigits];  // R_L mod m: from R' to R_L by one product
};

void setup(Setup &s, const uint32_t *mle, int L, uint32_t mconst, MulFn mul) noexcept {
    const int d = digits_for(L);
    s.z.d = d;
    s.z.mp = mconst & kMask;
    s.mul = mul;
    uint32_t md[kMaxDigits];
    to_digits(md, d, mle, L);
    s.z.m0 = md[0];
    s.z.m1 = md[1];
    shifted_rows(s.z.m4, md, d);
    pow2_digits(s.one, d, kBits * d, mle, L);
    pow2_digits(s.in, d, 2 * kBits * d - 32 * L, mle, L);
    pow2_digits(s.out, d, 32 * L, mle, L);
}

// x (d digits, R' form) = a (L words below m, R_L form).
void enter(const Setup &s, uint32_t *x, const uint32_t *a, int L) noexcept {
    to_digits(x, s.z.d, a, L);
    s.mul(x, x, s.in, s.z);
}

// T (L words below m, R_L form) = x (d digits, R' form, below 2m), with one
// subtraction of m chosen without a branch.
void leave(const Setup &s, uint32_t *T, uint32_t *x, const uint32_t *mle, int L) noexcept {
    s.mul(x, x, s.out, s.z);
    uint32_t v[kMaxWords + 1], t[kMaxWords + 1];
    from_digits(v, L + 1, x, s.z.d);
    uint64_t br = 0;
    for (int j = 0; j <= L; ++j) {
        const uint64_t y = static_cast<uint64_t>(v[j]) - (j < L ? mle[j] : 0u) - br;
        t[j] = static_cast<uint32_t>(y);
        br = y >> 63;
    }
    const uint32_t keep = 0u - static_cast<uint32_t>(br);  // v < m: v stays
    for (int j = 0; j < L; ++j) T[j] = (v[j] & keep) | (t[j] & ~keep);
    wipe(v, sizeof v);
    wipe(t, sizeof t);
}

// The table of the fixed-window power: at most this many digits (32
// entries of 1024 bits, 16 of 2048), which bounds the stack.
constexpr int kTableDigits = 32 * digits_for(32);

// r = tab[idx], every entry read and combined under a mask.
void pick(uint32_t *r, const uint32_t *tab, int count, unsigned idx, int d) noexcept {
    for (int j = 0; j < d; ++j) r[j] = 0;
    for (int k = 0; k < count; ++k) {
        const uint32_t mask = 0u - static_cast<uint32_t>((static_cast<unsigned>(k) ^ idx) == 0);
        const uint32_t *e = tab + k * d;
        for (int j = 0; j < d; ++j) r[j] |= e[j] & mask;
    }
}

}  // namespace

void power_le(uint32_t *T, const uint32_t *base, const uint32_t *exp, int n, const uint32_t *mle,
              int L, uint32_t mconst, MulFn mul) noexcept {
    Setup s;
    setup(s, mle, L, mconst, mul);
    const int d = s.z.d;
    const int nb = 32 * n;
    uint32_t X[kMaxDigits];
    int w = nb > 512 ? 5 : nb > 64 ? 4 : 3;
    while ((d << w) > kTableDigits) --w;
    const int count = 1 << w;
    uint32_t tab[kTableDigits], S[kMaxDigits];
    std::memcpy(tab, s.one, sizeof(uint32_t) * static_cast<unsigned>(d));
    enter(s, tab + d, base, L);
    for (int k = 2; k < count; ++k) {
        if ((k & 1) == 0)
            mul(tab + k * d, tab + (k / 2) * d, tab + (k / 2) * d, s.z);
        else
            mul(tab + k * d, tab + (k - 1) * d, tab + d, s.z);
    }
    const int windows = (nb + w - 1) / w;
    int pos = (windows - 1) * w;
    pick(X, tab, count, exp_bits(exp, n, pos, nb - pos), d);
    while (pos > 0) {
        pos -= w;
        pick(S, tab, count, exp_bits(exp, n, pos, w), d);  // runs alongside the squarings
        for (int i = 0; i < w; ++i) mul(X, X, X, s.z);
        mul(X, X, S, s.z);
    }
    leave(s, T, X, mle, L);
    wipe(tab, sizeof(uint32_t) * static_cast<unsigned>(count * d));
    wipe(S, sizeof S);
    wipe(X, sizeof X);
}

void power_pair_le(uint32_t *T, const uint32_t *b1, const uint32_t *e1, const uint32_t *b2,
                   const uint32_t *e2, int en, const uint32_t *mle, int L, uint32_t mconst,
                   MulFn mul) noexcept {
    constexpr int kEntries = 8;  // windows of up to 4 bits: b, b^3, .., b^15
    Setup s;
    setup(s, mle, L, mconst, mul);
    const int d = s.z.d;
    const int top = 32 * en - 1;
    const Window f1 = next_window(e1, en, top, 1), f2 = next_window(e2, en, top, 1);
    const int hi = f1.lo > f2.lo ? f1.lo : f2.lo;
    uint32_t X[kMaxDigits];
    std::memcpy(X, s.one, sizeof(uint32_t) * static_cast<unsigned>(d));
    if (hi >= 0) {
        const int w = hi >= 96 ? 4 : 3;
        const int count = 1 << (w - 1);
        uint32_t tab[2][kEntries * kMaxDigits], S[kMaxDigits];
        const uint32_t *bases[2] = {b1, b2};
        for (int t = 0; t < 2; ++t) {
            uint32_t *tb = tab[t];
            enter(s, tb, bases[t], L);
            mul(S, tb, tb, s.z);
            for (int k = 1; k < count; ++k) mul(tb + k * d, tb + (k - 1) * d, S, s.z);
        }
        const uint32_t *es[2] = {e1, e2};
        Window win[2] = {next_window(e1, en, hi, w), next_window(e2, en, hi, w)};
        bool started = false;
        for (int i = hi; i >= 0; --i) {
            if (started) mul(X, X, X, s.z);
            for (int t = 0; t < 2; ++t) {
                if (win[t].lo != i) continue;
                const uint32_t *x = tab[t] + (win[t].val >> 1) * d;
                if (started) {
                    mul(X, X, x, s.z);
                } else {
                    std::memcpy(X, x, sizeof(uint32_t) * static_cast<unsigned>(d));
                    started = true;
                }
                win[t] = next_window(es[t], en, i - 1, w);
            }
        }
    }
    leave(s, T, X, mle, L);
}

}  // namespace tavel::bignum::dig
