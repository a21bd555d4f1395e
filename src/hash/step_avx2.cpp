// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The GOST R 34.11-94 step function with AVX2 (the mixing on whole 256-bit
// values, units broadcast from memory), and the comparison of tables that
// recognises the well-known boxes. Only this file of the hash is compiled for
// AVX2; it runs only where the processor reports it.
#include "../cipher/target.hpp"
#include "hash.hpp"

#if defined(TAVEL_HASH_X86)
// The standard headers are read before the instruction set is switched, so
// none of their inline functions is compiled for AVX2 here (see step_sse2.cpp).
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

TAVEL_TARGET_BEGIN("avx2")

#define TAVEL_HASH_SSE2 1
#define TAVEL_HASH_AVX2 1
#include "step_impl.hpp"

namespace tavel::hash {

TAVEL_HASH_FORMS(avx2)

uint32_t differences_avx2(const void *a, const void *b, std::size_t n) noexcept {
    __m256i acc0 = _mm256_setzero_si256(), acc1 = _mm256_setzero_si256();
    const auto *pa = static_cast<const __m256i *>(a);
    const auto *pb = static_cast<const __m256i *>(b);
    auto diff = [&](std::size_t j) TAVEL_LAMBDA_INLINE {
        return _mm256_xor_si256(_mm256_loadu_si256(pa + j), _mm256_loadu_si256(pb + j));
    };
    for (std::size_t j = 0; j < n / 32; j += 4) {
        acc0 = _mm256_or_si256(acc0, _mm256_or_si256(diff(j), diff(j + 1)));
        acc1 = _mm256_or_si256(acc1, _mm256_or_si256(diff(j + 2), diff(j + 3)));
    }
    const __m256i acc = _mm256_or_si256(acc0, acc1);
    const __m128i h = _mm_or_si128(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1));
    const __m128i t = _mm_or_si128(h, _mm_srli_si128(h, 8));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(t, _mm_srli_si128(t, 4))));
}

}  // namespace tavel::hash

TAVEL_TARGET_END
#endif
