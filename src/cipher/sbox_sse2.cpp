// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The substitution box expansion on SSE2: a run of sixteen entries is one
// vector of bytes spread into four vectors of words, compared with what the
// record holds and stored only where it differs. Only this file is compiled
// for SSE2 (the 32-bit builds run it only where the processor reports it).
#include "kernels.hpp"
#include "target.hpp"

#if defined(TAVEL_CIPHER_X86)
#include <emmintrin.h>

#include <cstdint>

TAVEL_TARGET_BEGIN("sse2")

namespace tavel::cipher {
namespace {

// The sixteen bytes of a run as four vectors of words, each byte moved to
// bits 8p..8p+7.
template <int P>
inline void spread(__m128i b, __m128i w[4]) noexcept {
    const __m128i z = _mm_setzero_si128();
    // Units of 16 bits with the byte in their low (P even) or high (P odd) half...
    const __m128i u0 = P % 2 == 0 ? _mm_unpacklo_epi8(b, z) : _mm_unpacklo_epi8(z, b);
    const __m128i u1 = P % 2 == 0 ? _mm_unpackhi_epi8(b, z) : _mm_unpackhi_epi8(z, b);
    // ...then in the low (P < 2) or high (P >= 2) half of each word.
    w[0] = P < 2 ? _mm_unpacklo_epi16(u0, z) : _mm_unpacklo_epi16(z, u0);
    w[1] = P < 2 ? _mm_unpackhi_epi16(u0, z) : _mm_unpackhi_epi16(z, u0);
    w[2] = P < 2 ? _mm_unpacklo_epi16(u1, z) : _mm_unpacklo_epi16(z, u1);
    w[3] = P < 2 ? _mm_unpackhi_epi16(u1, z) : _mm_unpackhi_epi16(z, u1);
}

// Table t serves byte position P = 3 - t.
template <int P>
inline void expand_table(const uint8_t *even, const uint8_t *odd, uint32_t *table) noexcept {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i *>(odd));
    for (int hi = 0; hi < 16; ++hi) {
        const __m128i b = _mm_xor_si128(o, _mm_set1_epi8(static_cast<char>(even[hi] << 4)));
        __m128i w[4];
        spread<P>(b, w);
        auto *dst = reinterpret_cast<__m128i *>(table + 16 * hi);
        __m128i d = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) d = _mm_or_si128(d, _mm_xor_si128(w[i], _mm_loadu_si128(dst + i)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(d, _mm_setzero_si128())) != 0xffff)
            for (int i = 0; i < 4; ++i) _mm_storeu_si128(dst + i, w[i]);
    }
}

}  // namespace

void expand_sbox_sse2(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept {
    expand_table<3>(rows[0], rows[1], lookup[0]);
    expand_table<2>(rows[2], rows[3], lookup[1]);
    expand_table<1>(rows[4], rows[5], lookup[2]);
    expand_table<0>(rows[6], rows[7], lookup[3]);
}
}  // namespace tavel::cipher

TAVEL_TARGET_END
#endif
