// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The shuffle kernel on AVX2: eight blocks per register. Only this file is
// compiled for AVX2; it runs only where the processor reports it.
#include "kernels.hpp"

#if defined(TAVEL_CIPHER_X86)
// The library headers that follow the target switch see these already
// included, so no standard inline function is compiled for AVX2 here.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "nibble_kernel.hpp"

namespace tavel::cipher {
namespace {

struct Avx2 {
    using reg = __m256i;
    static constexpr std::size_t kBlocks = 8;
    static TAVEL_FORCE_INLINE reg table(const uint8_t t[16]) noexcept {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)));
    }
    static TAVEL_FORCE_INLINE reg set1(int v) noexcept { return _mm256_set1_epi32(v); }
    static TAVEL_FORCE_INLINE reg add(reg x, reg y) noexcept { return _mm256_add_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg and_(reg x, reg y) noexcept { return _mm256_and_si256(x, y); }
    static TAVEL_FORCE_INLINE reg or_(reg x, reg y) noexcept { return _mm256_or_si256(x, y); }
    static TAVEL_FORCE_INLINE reg xor_(reg x, reg y) noexcept { return _mm256_xor_si256(x, y); }
    static TAVEL_FORCE_INLINE reg shuffle(reg t, reg i) noexcept { return _mm256_shuffle_epi8(t, i); }
    template <int S>
    static TAVEL_FORCE_INLINE reg srl(reg x) noexcept { return _mm256_srli_epi32(x, S); }
    template <int S>
    static TAVEL_FORCE_INLINE reg sll(reg x) noexcept { return _mm256_slli_epi32(x, S); }

    // Eight blocks (a0 b0 a1 b1 ... a7 b7) into a = (a0..a7), b = (b0..b7),
    // lanes in the order 0 1 2 3 4 5 6 7.
    static TAVEL_FORCE_INLINE void load_blocks(const uint32_t *p, reg &a, reg &b) noexcept {
        const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
        const reg v0 = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), split);
        const reg v1 = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 8)), split);
        a = _mm256_permute2x128_si256(v0, v1, 0x20);
        b = _mm256_permute2x128_si256(v0, v1, 0x31);
    }
    // The inverse: blocks (x0 y0 x1 y1 ...).
    static TAVEL_FORCE_INLINE void store_blocks(uint32_t *p, reg x, reg y) noexcept {
        const __m256i join = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
        const reg v0 = _mm256_permute2x128_si256(x, y, 0x20);
        const reg v1 = _mm256_permute2x128_si256(x, y, 0x31);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm256_permutevar8x32_epi32(v0, join));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(p + 8),
                            _mm256_permutevar8x32_epi32(v1, join));
    }
};

// Four registers in flight where there are sixteen of them, two on 32-bit x86.
#if defined(__x86_64__)
constexpr std::size_t kInFlight = 4;
#else
constexpr std::size_t kInFlight = 2;
#endif

}  // namespace

void crypt_blocks_avx2(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept {
    KernelConsts<Avx2> c;
    load_consts<Avx2>(n, c);
    if (decrypt)
        crypt_run<Avx2, kInFlight, true>(c, k, in, out, nblocks);
    else
        crypt_run<Avx2, kInFlight, false>(c, k, in, out, nblocks);
    _mm256_zeroupper();
}

}  // namespace tavel::cipher

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
