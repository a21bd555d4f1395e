// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The shuffle kernel on SSSE3: four blocks per register. Only this file is
// compiled for SSSE3; it runs only where the processor reports it.
#include "kernels.hpp"

#if defined(TAVEL_CIPHER_X86)
// The library headers that follow the target switch see these already
// included, so no standard inline function is compiled for SSSE3 here.
#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("ssse3"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("ssse3")
#endif

#include "nibble_kernel.hpp"

namespace tavel::cipher {
namespace {

struct Ssse3 {
    using reg = __m128i;
    static constexpr std::size_t kBlocks = 4;
    static TAVEL_FORCE_INLINE reg table(const uint8_t t[16]) noexcept {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(t));
    }
    static TAVEL_FORCE_INLINE reg set1(int v) noexcept { return _mm_set1_epi32(v); }
    static TAVEL_FORCE_INLINE reg add(reg x, reg y) noexcept { return _mm_add_epi32(x, y); }
    static TAVEL_FORCE_INLINE reg and_(reg x, reg y) noexcept { return _mm_and_si128(x, y); }
    static TAVEL_FORCE_INLINE reg or_(reg x, reg y) noexcept { return _mm_or_si128(x, y); }
    static TAVEL_FORCE_INLINE reg xor_(reg x, reg y) noexcept { return _mm_xor_si128(x, y); }
    static TAVEL_FORCE_INLINE reg shuffle(reg t, reg i) noexcept { return _mm_shuffle_epi8(t, i); }
    template <int S>
    static TAVEL_FORCE_INLINE reg srl(reg x) noexcept { return _mm_srli_epi32(x, S); }
    template <int S>
    static TAVEL_FORCE_INLINE reg sll(reg x) noexcept { return _mm_slli_epi32(x, S); }

    // Four blocks (a0 b0 ... a3 b3) into a = (a0..a3), b = (b0..b3).
    static TAVEL_FORCE_INLINE void load_blocks(const uint32_t *p, reg &a, reg &b) noexcept {
        const __m128 v0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
        const __m128 v1 =
            _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4)));
        a = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)));
        b = _mm_castps_si128(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    // The inverse: blocks (x0 y0 x1 y1 ...).
    static TAVEL_FORCE_INLINE void store_blocks(uint32_t *p, reg x, reg y) noexcept {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm_unpacklo_epi32(x, y));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(p + 4), _mm_unpackhi_epi32(x, y));
    }
};

// Four registers in flight where there are sixteen of them, two on 32-bit x86.
#if defined(__x86_64__)
constexpr std::size_t kInFlight = 4;
#else
constexpr std::size_t kInFlight = 2;
#endif

}  // namespace

void crypt_blocks_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept {
    KernelConsts<Ssse3> c;
    load_consts<Ssse3>(n, c);
    if (decrypt)
        crypt_run<Ssse3, kInFlight, true>(c, k, in, out, nblocks);
    else
        crypt_run<Ssse3, kInFlight, false>(c, k, in, out, nblocks);
}

}  // namespace tavel::cipher

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif
