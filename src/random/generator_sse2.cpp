// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The generator's steps on SSE2: the eight lanes in four registers of two
// 64-bit slots (the even lanes in two, the odd ones in two), each lane word in
// the low half of its slot, so that one unsigned 32 x 32 multiplication steps
// two lanes and a step is four of them with their masks, shifts and additions
// beside. The output words are folded four steps at a time. x86-64 only
// (where SSE2 is always there).
#include "random.hpp"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace tavel::random {
namespace {

struct Lanes4 {
    __m128i e0, e1, o0, o1;  // (g0, g2), (g4, g6), (g1, g3), (g5, g7)
};

inline __m128i step2(__m128i g, __m128i m, __m128i low16) noexcept {
    return _mm_add_epi64(_mm_mul_epu32(_mm_and_si128(g, low16), m), _mm_srli_epi64(g, 16));
}

// The output word of the lanes as they stand, in the low halves of the two
// slots, to be XORed together.
inline __m128i fold(const Lanes4 &l, __m128i low16) noexcept {
    const __m128i hi = _mm_slli_epi32(_mm_xor_si128(l.e0, l.e1), 16);
    return _mm_xor_si128(hi, _mm_and_si128(_mm_xor_si128(l.o0, l.o1), low16));
}

}  // namespace

void fill_words_sse2(uint32_t gen[8], void *out, std::size_t nwords) noexcept {
    const __m128i low16 = _mm_set1_epi64x(0xffff);
    const __m128i low32 = _mm_set1_epi64x(0xffffffff);
    const __m128i me0 = _mm_set_epi64x(0x5a7b, 0x4650), me1 = _mm_set_epi64x(0x4a82, 0x711f);
    const __m128i mo0 = _mm_set_epi64x(0x4b0f, 0x78b7), mo1 = _mm_set_epi64x(0x54db, 0x6174);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gen));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(gen + 4));
    Lanes4 l{_mm_and_si128(a, low32), _mm_and_si128(b, low32), _mm_srli_epi64(a, 32),
             _mm_srli_epi64(b, 32)};
    auto step = [&]() {
        l.e0 = step2(l.e0, me0, low16);
        l.e1 = step2(l.e1, me1, low16);
        l.o0 = step2(l.o0, mo0, low16);
        l.o1 = step2(l.o1, mo1, low16);
        return fold(l, low16);
    };
    auto *dst = static_cast<uint8_t *>(out);
    std::size_t i = 0;
    for (; i + 4 <= nwords; i += 4, dst += 16) {
        const __m128i x0 = step(), x1 = step(), x2 = step(), x3 = step();
        // (x0, x1, x0', x1') and (x2, x3, x2', x3'), then the slots XORed.
        const __m128i y01 = _mm_or_si128(x0, _mm_slli_epi64(x1, 32));
        const __m128i y23 = _mm_or_si128(x2, _mm_slli_epi64(x3, 32));
        const __m128i w = _mm_xor_si128(_mm_unpacklo_epi64(y01, y23), _mm_unpackhi_epi64(y01, y23));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), w);
    }
    for (; i < nwords; ++i, dst += 4) {
        const __m128i x = step();
        const __m128i w = _mm_xor_si128(x, _mm_unpackhi_epi64(x, x));
        const auto v = static_cast<uint32_t>(_mm_cvtsi128_si32(w));
        __builtin_memcpy(dst, &v, 4);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(gen),
                     _mm_or_si128(l.e0, _mm_slli_epi64(l.o0, 32)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(gen + 4),
                     _mm_or_si128(l.e1, _mm_slli_epi64(l.o1, 32)));
}

}  // namespace tavel::random

#endif
