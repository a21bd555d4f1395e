// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The substitution box expansion on AVX2. A table's odd row, spread into
// words and shifted to the table's byte, is the same for all sixteen runs;
// a run is that XOR the even row's value for the run, broadcast. The whole
// record is compared with what it holds first, with no store: a record
// expanded before (every init but its first) is then left as it is. Where
// it differs, each run that differs is stored, as the SSE2 form does. Only
// this file is compiled for AVX2; it runs only where the processor reports it.
#include "kernels.hpp"
#include "target.hpp"

#if defined(TAVEL_CIPHER_X86)
#include <immintrin.h>

#include <cstdint>

TAVEL_TARGET_BEGIN("avx2")

namespace tavel::cipher {
namespace {

struct Spread {
    __m256i odd[2];   // entries 0..7, 8..15 of the odd row, shifted to the byte
    __m256i even[2];  // (even entry << 4) mod 256, shifted to the byte
};

inline Spread spread(const uint8_t *even, const uint8_t *odd, int shift) noexcept {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i *>(odd));
    const __m128i e = _mm_and_si128(
        _mm_slli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(even)), 4),
        _mm_set1_epi8(static_cast<char>(0xf0)));
    const __m128i n = _mm_cvtsi32_si128(shift);
    Spread s;
    s.odd[0] = _mm256_sll_epi32(_mm256_cvtepu8_epi32(o), n);
    s.odd[1] = _mm256_sll_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(o, 8)), n);
    s.even[0] = _mm256_sll_epi32(_mm256_cvtepu8_epi32(e), n);
    s.even[1] = _mm256_sll_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(e, 8)), n);
    return s;
}

// Run hi of a table: its sixteen words in r[0], r[1].
inline void run(const Spread &s, int hi, __m256i r[2]) noexcept {
    const __m256i v = _mm256_permutevar8x32_epi32(s.even[hi >> 3], _mm256_set1_epi32(hi & 7));
    r[0] = _mm256_xor_si256(s.odd[0], v);
    r[1] = _mm256_xor_si256(s.odd[1], v);
}

inline __m256i load(const uint32_t *p) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}

}  // namespace

void expand_sbox_avx2(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept {
    Spread s[4];
    for (int t = 0; t < 4; ++t) s[t] = spread(rows[2 * t], rows[2 * t + 1], 24 - 8 * t);
    __m256i diff = _mm256_setzero_si256();
    for (int t = 0; t < 4; ++t)
        for (int hi = 0; hi < 16; ++hi) {
            __m256i r[2];
            run(s[t], hi, r);
            const uint32_t *dst = &lookup[t][16 * hi];
            diff = _mm256_or_si256(diff, _mm256_xor_si256(r[0], load(dst)));
            diff = _mm256_or_si256(diff, _mm256_xor_si256(r[1], load(dst + 8)));
        }
    if (_mm256_testz_si256(diff, diff)) return;
    for (int t = 0; t < 4; ++t)
        for (int hi = 0; hi < 16; ++hi) {
            __m256i r[2];
            run(s[t], hi, r);
            uint32_t *dst = &lookup[t][16 * hi];
            const __m256i d = _mm256_or_si256(_mm256_xor_si256(r[0], load(dst)),
                                              _mm256_xor_si256(r[1], load(dst + 8)));
            if (!_mm256_testz_si256(d, d)) {
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst), r[0]);
                _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 8), r[1]);
            }
        }
}

}  // namespace tavel::cipher

TAVEL_TARGET_END
#endif
