// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The constant-time table lookup of the exponentiations with AVX2: every
// entry read in 32-byte vectors and combined under a mask. Compiled for AVX2
// whatever the library's baseline; called only where the processor and the
// system have it.
#include "engine.hpp"

#if TAVEL_BN_SELECT_AVX2
#include <immintrin.h>

namespace tavel::bignum::eng {

namespace {

// V vectors of every entry (entries `stride` vectors apart) into r; the
// accumulators stay in registers.
template <int V>
__attribute__((target("avx2"))) inline void select_v(W *__restrict r, const W *__restrict tab,
                                                     int count, unsigned idx, int stride) noexcept {
    __m256i acc[V];
    for (int j = 0; j < V; ++j) acc[j] = _mm256_setzero_si256();
    const __m256i want = _mm256_set1_epi32(static_cast<int>(idx));
    const auto *e = reinterpret_cast<const __m256i *>(tab);
    for (int k = 0; k < count; ++k, e += stride) {
        const __m256i mask = _mm256_cmpeq_epi32(_mm256_set1_epi32(k), want);
        for (int j = 0; j < V; ++j)
            acc[j] = _mm256_or_si256(acc[j], _mm256_and_si256(_mm256_loadu_si256(e + j), mask));
    }
    auto *out = reinterpret_cast<__m256i *>(r);
    for (int j = 0; j < V; ++j) _mm256_storeu_si256(out + j, acc[j]);
}

}  // namespace

__attribute__((target("avx2"))) void select_avx2(W *__restrict r, const W *__restrict tab, int count,
                                                 unsigned idx, int vectors) noexcept {
    constexpr int kPerVector = 32 / sizeof(W);
    // Entries of 2 or 4 vectors (512 and 1024 bits) in one pass; longer
    // ones in passes of 4 vectors.
    if (vectors == 2) return select_v<2>(r, tab, count, idx, 2);
    int j = 0;
    for (; j + 4 <= vectors; j += 4) select_v<4>(r + j * kPerVector, tab + j * kPerVector, count, idx, vectors);
    for (; j < vectors; ++j) select_v<1>(r + j * kPerVector, tab + j * kPerVector, count, idx, vectors);
}

}  // namespace tavel::bignum::eng
#endif
