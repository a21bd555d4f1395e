// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Fixed-base scalar multiplication k*P on the built-in curve for signing:
// the comb table of P read in constant time, in the plain form of the field.
#include "fixed_base.hpp"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "../curve/curve.hpp"
#include "../inverse/inverse.hpp"
#include "plain_point.hpp"
#include "../../frame/frame.hpp"
#include "../sign2001.hpp"

namespace tavel::sign2001 {

namespace {

using namespace plain;

// Table entry (2j+1)*2^(6i)*P selected in constant time: every entry of the
// row is read and kept by a mask.
inline void lookup_ct_generic(const AffinePt *row, uint32_t j, Fe &x, Fe &y) noexcept {
    x = Fe{};
    y = Fe{};
    for (uint32_t e = 0; e < static_cast<uint32_t>(kTableEntries); ++e) {
        const limb m = limb{0} - static_cast<limb>((static_cast<uint32_t>(e ^ j) - 1u) >> 31);
        for (int l = 0; l < kLimbs; ++l) {
            x.v[l] |= row[e].x.v[l] & m;
            y.v[l] |= row[e].y.v[l] & m;
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_LOOKUP_SIMD 1
// The same with 16-byte (SSE2) and 32-byte (AVX2) words.
inline void lookup_ct_sse2(const AffinePt *table_row, uint32_t j, Fe &x, Fe &y) noexcept {
    const __m128i *row = reinterpret_cast<const __m128i *>(table_row);
    const __m128i want = _mm_set1_epi32(static_cast<int>(j));
    __m128i idx = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi32(1);
    __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
    for (int e = 0; e < kTableEntries; ++e) {
        const __m128i m = _mm_cmpeq_epi32(idx, want);
        a0 = _mm_or_si128(a0, _mm_and_si128(m, _mm_load_si128(row + 4 * e)));
        a1 = _mm_or_si128(a1, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 1)));
        a2 = _mm_or_si128(a2, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 2)));
        a3 = _mm_or_si128(a3, _mm_and_si128(m, _mm_load_si128(row + 4 * e + 3)));
        idx = _mm_add_epi32(idx, one);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(x.v), a0);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(x.v) + 1, a1);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(y.v), a2);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(y.v) + 1, a3);
}

__attribute__((target("avx2"))) void lookup_ct_avx2(const AffinePt *table_row, uint32_t j, Fe &x,
                                                    Fe &y) noexcept {
    // Each entry's mask (all ones where the index matches) picks the entry by
    // a blend on the mask's sign bits: one operation per 32 bytes.
    const float *row = reinterpret_cast<const float *>(table_row);
    const __m256i want = _mm256_set1_epi32(static_cast<int>(j));
    const __m256i one = _mm256_set1_epi32(1);
    __m256i idx = _mm256_setzero_si256();
    __m256 a0 = _mm256_setzero_ps(), a1 = a0;
#if defined(__clang__)
#pragma clang loop unroll(full)
#elif defined(__GNUC__)
#pragma GCC unroll 32
#endif
    for (int e = 0; e < kTableEntries; ++e) {
        const __m256 m = _mm256_castsi256_ps(_mm256_cmpeq_epi32(idx, want));
        a0 = _mm256_blendv_ps(a0, _mm256_load_ps(row + 16 * e), m);
        a1 = _mm256_blendv_ps(a1, _mm256_load_ps(row + 16 * e + 8), m);
        idx = _mm256_add_epi32(idx, one);
    }
    _mm256_storeu_ps(reinterpret_cast<float *>(x.v), a0);
    _mm256_storeu_ps(reinterpret_cast<float *>(y.v), a1);
}

#endif

inline void lookup_ct(const AffinePt *row, uint32_t j, Fe &x, Fe &y) noexcept {
#if defined(TAVEL_LOOKUP_SIMD)
    static_assert(sizeof(AffinePt) == 64, "table entries of 64 bytes");
    if (cpu::has(cpu::kAvx2)) {
        lookup_ct_avx2(row, j, x, y);
    } else {
        lookup_ct_sse2(row, j, x, y);
    }
#else
    lookup_ct_generic(row, j, x, y);
#endif
}

}  // namespace

void comb_lookup(const AffinePt *row, uint32_t j, Fe &x, Fe &y) noexcept { lookup_ct(row, j, x, y); }

void table_lookup(int i, uint32_t j, Fe &x, Fe &y, int variant) noexcept {
#if defined(TAVEL_LOOKUP_SIMD)
    if (variant == 1) {
        lookup_ct_sse2(kBaseTable[i], j, x, y);
        return;
    }
    if (variant == 2 && cpu::has(cpu::kAvx2)) {
        lookup_ct_avx2(kBaseTable[i], j, x, y);
        return;
    }
#endif
    (void)variant;
    lookup_ct_generic(kBaseTable[i], j, x, y);
}

void base_mul_x(const uint32_t *k, uint32_t *x_out) noexcept {
    // x(k*P) = x((q-k)*P): an even k is replaced by the odd q - k.
    uint32_t kq[8], kw[10];
    std::memcpy(kq, LR34_10_2001_default_parms.q, sizeof kq);
    bignum::LSub(8, kq, k);
    const uint32_t odd = 0u - (k[7] & 1u);
    for (int i = 0; i < 8; ++i) kq[i] = (k[i] & odd) | (kq[i] & ~odd);
    to_le_words(kw, kq);

    // Two sums in lockstep, over the even and the odd windows, then added.
    // The rows of the next pair are read while the current pair is added.
    JPt acc[2];
    Fe x[2][2], y[2][2], H[2];
    auto read = [&](int i, int b, int l) {
        const int d = digit(kw, i);
        const uint32_t neg = static_cast<uint32_t>(d) >> 31;
        const uint32_t mag = static_cast<uint32_t>((d ^ -static_cast<int>(neg)) + static_cast<int>(neg));
        lookup_ct(kBaseTable[i], (mag - 1) >> 1, x[b][l], y[b][l]);
        fe_cneg(kM, y[b][l], y[b][l], limb{0} - static_cast<limb>(neg));
    };
    for (int l = 0; l < 2; ++l) {
        read(l, 0, l);
        acc[l].X = x[0][l];
        acc[l].Y = y[0][l];
        acc[l].Z = fe_one(kM);
    }
    read(2, 1, 0);
    read(3, 1, 1);
    int i = 2, b = 1;
    for (; i + 1 < kTableWindows; i += 2, b ^= 1) {
        if (i + 2 < kTableWindows) read(i + 2, b ^ 1, 0);
        if (i + 3 < kTableWindows) read(i + 3, b ^ 1, 1);
        if (i == 2) {
            madd2<true>(acc, x[b], y[b], H);
        } else {
            madd2(acc, x[b], y[b], H);
        }
    }
    if (i < kTableWindows) madd(acc[0], x[b][0], y[b][0]);
    // x of acc[0] + acc[1]: U1 = X1 Z2^2, U2 = X2 Z1^2, S1 = Y1 Z2^3,
    // S2 = Y2 Z1^3, H = U2 - U1, R = S2 - S1, X3 = R^2 - H^3 - 2 U1 H^2,
    // Z3 = Z1 Z2 H; where the two sums are equal (H = 0, fixed_base.hpp)
    // the doubling of acc[0] is taken instead, by a mask.
    JPt twice = acc[0];
    {
        Fe w = w_of(twice.Z);
        dbl_w(twice, w, false);
    }
    Fe t, zi;
    {
        Fe z1s, z2s, u1, u2, s1, s2, hh, hhh, r;
        lazy_sqr(kM, z1s, acc[0].Z);  // products that only feed products: partly reduced
        lazy_sqr(kM, z2s, acc[1].Z);
        mul(u1, acc[0].X, z2s);
        mul(u2, acc[1].X, z1s);
        lazy_mul(kM, s1, acc[1].Z, z2s);
        mul(s1, s1, acc[0].Y);
        lazy_mul(kM, s2, acc[0].Z, z1s);
        mul(s2, s2, acc[1].Y);
        sub(H[0], u2, u1);
        sub(r, s2, s1);
        lazy_sqr(kM, hh, H[0]);
        mul(hhh, hh, H[0]);
        mul(u1, u1, hh);
        sqr(t, r);
        sub(t, t, hhh);
        sub(t, t, u1);
        sub(t, t, u1);  // X3
        lazy_mul(kM, zi, acc[0].Z, acc[1].Z);
        lazy_mul(kM, zi, zi, H[0]);  // Z3
        const limb equal = zero_mask(H[0]);
        fe_cmov(t, twice.X, equal);
        fe_cmov(zi, twice.Z, equal);
        zi = fe_inv(kM, zi);
        lazy_sqr(kM, zi, zi);
        mul(t, t, zi);  // x = X3 / Z3^2
        wipe(&z1s, sizeof z1s);
        wipe(&z2s, sizeof z2s);
        wipe(&u1, sizeof u1);
        wipe(&u2, sizeof u2);
        wipe(&s1, sizeof s1);
        wipe(&s2, sizeof s2);
        wipe(&hh, sizeof hh);
        wipe(&hhh, sizeof hhh);
        wipe(&r, sizeof r);
    }
    fe_store(x_out, t);
    wipe(kq, sizeof kq);
    wipe(kw, sizeof kw);
    wipe(acc, sizeof acc);
    wipe(x, sizeof x);
    wipe(y, sizeof y);
    wipe(H, sizeof H);
    wipe(&t, sizeof t);
    wipe(&zi, sizeof zi);
    wipe(&twice, sizeof twice);
}

}  // namespace tavel::sign2001
