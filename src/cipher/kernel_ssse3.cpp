// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The byte-sliced kernel on SSSE3: groups of 16 blocks. Only this file is
// compiled for SSSE3; it runs only where the processor reports it.
#include "kernels.hpp"
#include "chain_round.hpp"
#include "target.hpp"

#if defined(TAVEL_CIPHER_X86)
// The library headers that follow the target switch see these already
// included, so no standard inline function is compiled for SSSE3 here.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

TAVEL_TARGET_BEGIN("ssse3")

#include "sliced_kernel.hpp"
#include "word_kernel.hpp"

namespace tavel::cipher {
namespace {

struct Ssse3 {
    using reg = __m128i;
    static constexpr std::size_t kGroup = 16;  // blocks per group of eight registers
    static constexpr std::size_t kWords = 4;   // words per register
    static TAVEL_FORCE_INLINE reg table(const uint8_t t[16]) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t));
    }
    static TAVEL_FORCE_INLINE reg lanes16(char b0, char b1, char b2, char b3, char b4, char b5,
                                          char b6, char b7, char b8, char b9, char b10,
                                          char b11, char b12, char b13, char b14,
                                          char b15) noexcept {
        return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14,
                             b15);
    }
    static TAVEL_FORCE_INLINE reg load(const uint32_t *p) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    static TAVEL_FORCE_INLINE void store(uint32_t *p, reg x) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x);
    }
    static TAVEL_FORCE_INLINE void store(reg *p, reg x) noexcept { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), x); }
    static TAVEL_FORCE_INLINE reg zero() noexcept { return _mm_setzero_si128(); }
    static TAVEL_FORCE_INLINE reg set8(char v) noexcept { return _mm_set1_epi8(v); }
    static TAVEL_FORCE_INLINE reg add8(reg x, reg y) noexcept { return _mm_add_epi8(x, y); }
    static TAVEL_FORCE_INLINE reg sub8(reg x, reg y) noexcept { return _mm_sub_epi8(x, y); }
    static TAVEL_FORCE_INLINE reg cmpgt8(reg x, reg y) noexcept { return _mm_cmpgt_epi8(x, y); }
    static TAVEL_FORCE_INLINE reg cmpeq8(reg x, reg y) noexcept { return _mm_cmpeq_epi8(x, y); }
    static TAVEL_FORCE_INLINE reg and_(reg x, reg y) noexcept { return _mm_and_si128(x, y); }
    static TAVEL_FORCE_INLINE reg or_(reg x, reg y) noexcept { return _mm_or_si128(x, y); }
    static TAVEL_FORCE_INLINE reg xor_(reg x, reg y) noexcept { return _mm_xor_si128(x, y); }
    static TAVEL_FORCE_INLINE reg shuffle(reg t, reg i) noexcept { return _mm_shuffle_epi8(t, i); }
    static TAVEL_FORCE_INLINE reg set32(int v) noexcept { return _mm_set1_epi32(v); }
    static TAVEL_FORCE_INLINE reg add32(reg x, reg y) noexcept { return _mm_add_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg sub32(reg x, reg y) noexcept { return _mm_sub_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg cmpgt32(reg x, reg y) noexcept { return _mm_cmpgt_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg set64(long long v) noexcept { return _mm_set1_epi64x(v); }
    template <int S>
    static TAVEL_FORCE_INLINE reg sll32(reg x) noexcept { return _mm_slli_epi32(x, S); }
    template <int S>
    static TAVEL_FORCE_INLINE reg srl32(reg x) noexcept { return _mm_srli_epi32(x, S); }
    // The even and the odd words of x and y (within each 128-bit lane).
    static TAVEL_FORCE_INLINE reg evens(reg x, reg y) noexcept {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), _MM_SHUFFLE(2, 0, 2, 0)));
    }
    static TAVEL_FORCE_INLINE reg odds(reg x, reg y) noexcept {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), _MM_SHUFFLE(3, 1, 3, 1)));
    }
    template <int S>
    static TAVEL_FORCE_INLINE reg srl16(reg x) noexcept { return _mm_srli_epi16(x, S); }
    template <int S>
    static TAVEL_FORCE_INLINE reg sll16(reg x) noexcept { return _mm_slli_epi16(x, S); }
    static TAVEL_FORCE_INLINE reg unpacklo16(reg x, reg y) noexcept { return _mm_unpacklo_epi16(x, y); }
    static TAVEL_FORCE_INLINE reg unpackhi16(reg x, reg y) noexcept { return _mm_unpackhi_epi16(x, y); }
    static TAVEL_FORCE_INLINE reg unpacklo32(reg x, reg y) noexcept { return _mm_unpacklo_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg unpackhi32(reg x, reg y) noexcept { return _mm_unpackhi_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg unpacklo64(reg x, reg y) noexcept { return _mm_unpacklo_epi64(x, y); }
    static TAVEL_FORCE_INLINE reg unpackhi64(reg x, reg y) noexcept { return _mm_unpackhi_epi64(x, y); }
};

// One group at a time: two do not fit the sixteen registers.
constexpr std::size_t kInFlight = 1;

}  // namespace

void crypt_blocks_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept {
    crypt_sliced<Ssse3, kInFlight>(n, k, in, out, nblocks, decrypt);
}

void gamma_blocks_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t first[2],
                        const uint8_t *src, uint8_t *dst, std::size_t nblocks,
                        uint8_t last[8]) noexcept {
    gamma_sliced<Ssse3, kInFlight>(n, k, first, src, dst, nblocks, last);
}

void crypt_words_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept {
    crypt_words<Ssse3>(n, k, in, out, nblocks, decrypt);
}

void crypt_words_masking_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                               uint32_t *out, std::size_t nblocks, bool decrypt,
                               const uint32_t *D, const uint32_t white[8],
                               uint32_t mask[8]) noexcept {
    crypt_words_masking<Ssse3>(n, k, in, out, nblocks, decrypt, D, white, mask);
}

}  // namespace tavel::cipher

TAVEL_TARGET_END
#endif
