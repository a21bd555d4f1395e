// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The product on 28-bit digits with SSE2: pmuludq forms two 32 x 32-bit
// products per instruction, paddq adds them to two 64-bit lanes of the
// accumulator; the quotient digits and carries run in the low lane of
// their own registers. Compiled for SSE2 whatever the library's baseline;
// called only where the processor has it.
#include "digits.hpp"

#if TAVEL_BN_DIGITS_X86
#include <emmintrin.h>

#include "digits_sse2.hpp"

namespace tavel::bignum::dig {

TAVEL_BN_SSE2_FN void mul_sse2(uint32_t *r, const uint32_t *a, const uint32_t *b,
                               const Modulus &m) noexcept {
    const int d = m.d, w = row_lanes(d);
    sse2::Frame f;
    sse2::Chain ch(f, a, m);
    for (int i = 0; i < d; ++i) {
        __m128i bi, u;
        ch.step(f.acc, b, i, bi, u);
        const __m128i vb = _mm_shuffle_epi32(bi, 0), vu = _mm_shuffle_epi32(u, 0);
        // Two vectors of a and of m per step: four lanes, as in the AVX2 form.
        __m128i *ac = reinterpret_cast<__m128i *>(f.acc + (i & ~1));
        const __m128i *ar = reinterpret_cast<const __m128i *>(f.rows[i & 1]);
        const __m128i *mr = reinterpret_cast<const __m128i *>(m.m4[i & 1]);
        for (int k = 0; k < w / 2; k += 2) {
            __m128i x0 = _mm_loadu_si128(ac + k), x1 = _mm_loadu_si128(ac + k + 1);
            x0 = _mm_add_epi64(x0, _mm_mul_epu32(_mm_loadu_si128(ar + k), vb));
            x1 = _mm_add_epi64(x1, _mm_mul_epu32(_mm_loadu_si128(ar + k + 1), vb));
            x0 = _mm_add_epi64(x0, _mm_mul_epu32(_mm_loadu_si128(mr + k), vu));
            x1 = _mm_add_epi64(x1, _mm_mul_epu32(_mm_loadu_si128(mr + k + 1), vu));
            _mm_storeu_si128(ac + k, x0);
            _mm_storeu_si128(ac + k + 1, x1);
        }
    }
    ch.finish(r, f.acc + d, d);
}

}  // namespace tavel::bignum::dig
#endif
