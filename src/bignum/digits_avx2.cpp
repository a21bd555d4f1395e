// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The product on 28-bit digits with AVX2: vpmuludq forms four 32 x 32-bit
// products per instruction into four 64-bit lanes; the quotient digits and
// carries run as in the SSE2 kernel. Compiled for AVX2 whatever the
// library's baseline; called only where the processor and the system have it.
#include "digits.hpp"

#if TAVEL_BN_DIGITS_X86
#include <immintrin.h>

#include "digits_sse2.hpp"

namespace tavel::bignum::dig {

__attribute__((target("avx2"))) TAVEL_BN_REALIGN void mul_avx2(uint32_t *r, const uint32_t *a,
                                                                const uint32_t *b,
                                                                const Modulus &m) noexcept {
    const int d = m.d, w = row_lanes(d);
    sse2::Frame f;
    sse2::Chain ch(f, a, m);
    for (int i = 0; i < d; ++i) {
        __m128i bi, u;
        ch.step(f.acc, b, i, bi, u);
        const __m256i vb = _mm256_broadcastd_epi32(bi), vu = _mm256_broadcastd_epi32(u);
        // Rows start at even lanes: half the vectors straddle 32 bytes.
        auto *ac = reinterpret_cast<__m256i *>(f.acc + (i & ~1));
        const auto *ar = reinterpret_cast<const __m256i *>(f.rows[i & 1]);
        const __m256i *mr = reinterpret_cast<const __m256i *>(m.m4[i & 1]);
        for (int k = 0; k < w / 4; ++k) {
            __m256i x = _mm256_loadu_si256(ac + k);
            x = _mm256_add_epi64(x, _mm256_mul_epu32(_mm256_loadu_si256(ar + k), vb));
            x = _mm256_add_epi64(x, _mm256_mul_epu32(_mm256_loadu_si256(mr + k), vu));
            _mm256_storeu_si256(ac + k, x);
        }
    }
    ch.finish(r, f.acc + d, d);
}

}  // namespace tavel::bignum::dig
#endif
