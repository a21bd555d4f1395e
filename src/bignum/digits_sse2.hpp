// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// SSE2 pieces shared by the vector kernels of the product on digits: the
// chain of quotient digits and carries in the low lane of SSE2 registers
// (no trips between vector and general registers), and the set-up of the
// accumulator and the shifted rows.
#pragma once

#include <emmintrin.h>

#include "digits.hpp"

#if defined(__i386__)
// The stack of a 32-bit caller (a Windows thread) may be aligned to 4 bytes
// only; the kernels realign theirs.
#define TAVEL_BN_REALIGN __attribute__((force_align_arg_pointer))
#else
#define TAVEL_BN_REALIGN
#endif
#define TAVEL_BN_SSE2_FN __attribute__((target("sse2"))) TAVEL_BN_REALIGN
#define TAVEL_BN_SSE2_INLINE __attribute__((target("sse2"), always_inline)) inline

namespace tavel::bignum::dig::sse2 {

TAVEL_BN_SSE2_INLINE __m128i lane(uint32_t x) noexcept {
    return _mm_cvtsi32_si128(static_cast<int>(x));
}

// x[0..n-1] = 0, n even.
TAVEL_BN_SSE2_INLINE void zero_lanes(uint64_t *x, int n) noexcept {
    const __m128i z = _mm_setzero_si128();
    for (int k = 0; k < n; k += 2) _mm_storeu_si128(reinterpret_cast<__m128i *>(x + k), z);
}

// rows[s] = a shifted up by s digits, in 64-bit lanes.
TAVEL_BN_SSE2_INLINE void shifted_rows(uint64_t (*rows)[kRowLanes], const uint32_t *a,
                                       int d) noexcept {
    const int w = row_lanes(d);
    for (int s = 0; s < kShifts; ++s) {
        zero_lanes(rows[s], w);
        for (int k = 0; k < d; ++k) rows[s][k + s] = a[k];
    }
}

// The working space of one product: the shifted copies of a, and the
// accumulator of 64-bit lanes (zero), filled by start().
struct Frame {
    alignas(32) uint64_t rows[kShifts][kRowLanes];
    alignas(32) uint64_t acc[2 * kMaxDigits + 8];
};
TAVEL_BN_SSE2_INLINE void start(Frame &f, const uint32_t *a, int d) noexcept {
    zero_lanes(f.acc, 2 * d + 8);
    shifted_rows(f.rows, a, d);
}

// Per row i: t = digit i (complete but for row i's terms) + a0*b_i + carry;
// u = t*m' mod 2^28; the carry (t + u*m0) >> 28 into digit i+1, whose value
// for the next row is read from the accumulator now (before row i is added
// there) with row i's two terms added here.
struct Chain {
    __m128i a0, a1, m0, m1, mp, mask, c, nxt;
    // Starts the product of a by some b in f.
    TAVEL_BN_SSE2_INLINE Chain(Frame &f, const uint32_t *a, const Modulus &m) noexcept
        : a0(lane(a[0])), a1(lane(a[1])), m0(lane(m.m0)), m1(lane(m.m1)), mp(lane(m.mp)),
          mask(lane(kMask)), c(_mm_setzero_si128()), nxt(_mm_setzero_si128()) {
        start(f, a, m.d);
    }

    TAVEL_BN_SSE2_INLINE void step(const uint64_t *acc, const uint32_t *b, int i, __m128i &bi,
                                   __m128i &u) noexcept {
        bi = lane(b[i]);
        const __m128i t = _mm_add_epi64(_mm_add_epi64(nxt, c), _mm_mul_epu32(a0, bi));
        u = _mm_and_si128(_mm_mul_epu32(t, mp), mask);
        c = _mm_srli_epi64(_mm_add_epi64(t, _mm_mul_epu32(u, m0)), kBits);
        const __m128i next = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(acc + i + 1));
        nxt = _mm_add_epi64(next, _mm_add_epi64(_mm_mul_epu32(a1, bi), _mm_mul_epu32(m1, u)));
    }

    // r = the digits hi[0..d-1] plus the carry, normalised.
    TAVEL_BN_SSE2_INLINE void finish(uint32_t *r, const uint64_t *hi, int d) noexcept {
        __m128i cc = c;
        for (int k = 0; k < d; ++k) {
            const __m128i t =
                _mm_add_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(hi + k)), cc);
            r[k] = static_cast<uint32_t>(_mm_cvtsi128_si32(t)) & kMask;
            cc = _mm_srli_epi64(t, kBits);
        }
    }
};

}  // namespace tavel::bignum::dig::sse2
