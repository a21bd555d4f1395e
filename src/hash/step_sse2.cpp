// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The GOST R 34.11-94 step function with SSE2 (key generation and mixing as
// vector shuffles and masks). The 32-bit builds compile only this file for
// SSE2 and run it only where the processor reports it.
#include "../cipher/target.hpp"
#include "hash.hpp"

#if defined(TAVEL_HASH_X86)
// The standard headers are read before the instruction set is switched, so
// none of their inline functions is compiled for SSE2 here; the library's
// that follow are templates and always-inline helpers, none emitted out of
// line: this object defines only the functions below.
#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>

#if !defined(__SSE2__)
#define TAVEL_HASH_SWITCHED 1
TAVEL_TARGET_BEGIN("sse2")
#endif

#define TAVEL_HASH_SSE2 1
#include "step_impl.hpp"

namespace tavel::hash {

TAVEL_HASH_FORMS(sse2)

uint32_t differences_sse2(const void *a, const void *b, std::size_t n) noexcept {
    __m128i acc0 = _mm_setzero_si128(), acc1 = _mm_setzero_si128();
    const auto *pa = static_cast<const __m128i *>(a);
    const auto *pb = static_cast<const __m128i *>(b);
    for (std::size_t j = 0; j < n / 16; j += 2) {
        acc0 = _mm_or_si128(acc0, _mm_xor_si128(_mm_loadu_si128(pa + j), _mm_loadu_si128(pb + j)));
        acc1 = _mm_or_si128(acc1,
                            _mm_xor_si128(_mm_loadu_si128(pa + j + 1), _mm_loadu_si128(pb + j + 1)));
    }
    const __m128i acc = _mm_or_si128(acc0, acc1);
    const __m128i t = _mm_or_si128(acc, _mm_srli_si128(acc, 8));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_or_si128(t, _mm_srli_si128(t, 4))));
}

}  // namespace tavel::hash

#if defined(TAVEL_HASH_SWITCHED)
TAVEL_TARGET_END
#endif
#endif
