// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The body of the GOST R 34.11-94 step function, compiled three times:
// portable (step.cpp), with SSE2 (step_sse2.cpp, which defines
// TAVEL_HASH_SSE2 and, on 32-bit x86, switches the instruction set on first)
// and with AVX2 (step_avx2.cpp, which also defines TAVEL_HASH_AVX2: the
// mixing on whole 256-bit values). Everything here has internal linkage, so
// no form can stand in for another.
//
// Key generation: A moves 64-bit parts and P is a byte transpose (as vector
// shuffles with SSE2, as word shifts and masks otherwise). The four
// encryptions of the parts of H are independent and run in lockstep, each
// lane with its own key, from the byte tables or, for long runs, from
// rotated byte tables with the rotation built in. Mixing: psi is linear over the
// sixteen 16-bit units of a value, so the whole mixing,
// psi^61(H ^ psi(M ^ psi^12(S))) = psi^61(H) ^ psi^62(M) ^ psi^74(S),
// is a fixed set of unit XORs computed at compile time and expanded into
// straight-line code; the H and M terms do not wait for the encryptions.
#pragma once

#include <array>
#include <cstddef>
#include <utility>

#if defined(TAVEL_HASH_AVX2)
#include <immintrin.h>
#elif defined(TAVEL_HASH_SSE2)
#include <emmintrin.h>
#endif

#include "../cipher/core.hpp"
#include "../frame/frame.hpp"
#include "hash.hpp"

#if defined(__GNUC__) || defined(__clang__)
#define TAVEL_HASH_NOINLINE __attribute__((noinline))
#define TAVEL_HASH_INLINE inline __attribute__((always_inline))
// Hides the value of p from the optimiser: loads through it are not merged
// with earlier ones, so each key word is read where it is used instead of
// being held in a register (and spilled) across rounds.
#define TAVEL_HASH_FRESH(p) __asm__("" : "+r"(p))
#elif defined(_MSC_VER)
#define TAVEL_HASH_NOINLINE __declspec(noinline)
#define TAVEL_HASH_INLINE __forceinline
#define TAVEL_HASH_FRESH(p) ((void)0)
#else
#define TAVEL_HASH_NOINLINE
#define TAVEL_HASH_INLINE inline
#define TAVEL_HASH_FRESH(p) ((void)0)
#endif

namespace tavel::hash {
namespace {

// C3 as eight words, word 0 (least significant) first.
constexpr uint32_t kC3[8] = {0xff00ff00u, 0xff00ff00u, 0x00ff00ffu, 0x00ff00ffu,
                             0x00ffff00u, 0xff0000ffu, 0x000000ffu, 0xff00ffffu};

// Row j has bit i set when input unit i is XORed into output unit j. With
// 32 inputs, units 0-15 are of one value and 16-31 of another.
using UnitMatrix = std::array<uint32_t, 16>;

// psi: unit j <- unit j+1 (j < 15); unit 15 <- units 0^1^2^3^12^15.
constexpr UnitMatrix psi_power(int k) {
    UnitMatrix m{};
    for (int j = 0; j < 16; ++j) m[j] = 1u << j;
    for (int r = 0; r < k; ++r) {
        UnitMatrix n{};
        for (int j = 0; j < 15; ++j) n[j] = m[j + 1];
        n[15] = m[0] ^ m[1] ^ m[2] ^ m[3] ^ m[12] ^ m[15];
        m = n;
    }
    return m;
}

// [psi^a | psi^b] on the units of two values side by side.
constexpr UnitMatrix psi_pair(int a, int b) {
    const UnitMatrix ma = psi_power(a), mb = psi_power(b);
    UnitMatrix m{};
    for (int j = 0; j < 16; ++j) m[j] = ma[j] | (mb[j] << 16);
    return m;
}

// H_new = psi^61(H ^ psi(M ^ psi^12(S))) = psi^61(H) ^ psi^62(M) ^ psi^74(S):
// the first two terms do not wait for the encryptions.
constexpr UnitMatrix kPsiHM = psi_pair(61, 62);
constexpr UnitMatrix kPsiS = psi_power(74);

static_assert(psi_power(1)[0] == 0x0002 && psi_power(1)[15] == 0x900f);

// XOR of the units u[Lo..Hi) selected by Row, as a balanced tree.
template <uint32_t Row, std::size_t Lo, std::size_t Hi>
TAVEL_HASH_INLINE uint32_t tree_xor(const uint32_t *u) noexcept {
    if constexpr (Hi - Lo == 1) {
        return ((Row >> Lo) & 1u) != 0 ? u[Lo] : 0u;
    } else {
        constexpr std::size_t Mid = (Lo + Hi) / 2;
        return tree_xor<Row, Lo, Mid>(u) ^ tree_xor<Row, Mid, Hi>(u);
    }
}

// out = M(in) on units held one per 32-bit variable; in and out distinct.
template <UnitMatrix M, std::size_t N, std::size_t... J>
TAVEL_HASH_INLINE void apply_units(const uint32_t *in, uint32_t *out,
                                   std::index_sequence<J...>) noexcept {
    ((out[J] = tree_xor<M[J], 0, N>(in)), ...);
}

template <UnitMatrix M, std::size_t N>
TAVEL_HASH_INLINE void apply_units(const uint32_t *in, uint32_t *out) noexcept {
    apply_units<M, N>(in, out, std::make_index_sequence<16>{});
}

#if defined(TAVEL_HASH_SSE2)
// SSE2 form of the mixing (x86, so the 16-bit units of a value are its
// memory order): out = XOR over inputs i of broadcast(unit i) AND column i,
// where column i has 0xffff in the output units that unit i enters.
template <std::size_t N>
struct ColumnMasks {
    alignas(32) uint16_t m[N][16];
};

template <std::size_t N>
constexpr ColumnMasks<N> column_masks(const UnitMatrix &M) {
    ColumnMasks<N> c{};
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = 0; j < 16; ++j)
            c.m[i][j] = ((M[j] >> i) & 1u) != 0 ? uint16_t{0xffff} : uint16_t{0};
    return c;
}

constexpr ColumnMasks<32> kColumnsHM = column_masks<32>(kPsiHM);
constexpr ColumnMasks<16> kColumnsS = column_masks<16>(kPsiS);

// Unit P (0..7) of v in every 16-bit lane.
template <int P>
TAVEL_HASH_INLINE __m128i broadcast_unit(__m128i v) noexcept {
    if constexpr (P < 4)
        return _mm_shuffle_epi32(_mm_shufflelo_epi16(v, P * 0x55), 0x00);
    else
        return _mm_shuffle_epi32(_mm_shufflehi_epi16(v, (P - 4) * 0x55), 0xff);
}

template <std::size_t N>
constexpr bool column_used(const ColumnMasks<N> &c, std::size_t i) {
    for (std::size_t j = 0; j < 16; ++j)
        if (c.m[i][j] != 0) return true;
    return false;
}

// acc (two accumulator pairs, split by input parity) ^= column I's term.
template <const auto &C, std::size_t I>
TAVEL_HASH_INLINE void mix_term(const __m128i *v, __m128i *acc) noexcept {
    if constexpr (column_used(C, I)) {
        const __m128i b = broadcast_unit<static_cast<int>(I % 8)>(v[I / 8]);
        const auto *col = reinterpret_cast<const __m128i *>(C.m[I]);
        __m128i *a = acc + 2 * (I & 1);
        a[0] = _mm_xor_si128(a[0], _mm_and_si128(b, _mm_load_si128(col)));
        a[1] = _mm_xor_si128(a[1], _mm_and_si128(b, _mm_load_si128(col + 1)));
    }
}

template <const auto &C, std::size_t... I>
TAVEL_HASH_INLINE void mix(const __m128i *v, __m128i *acc, std::index_sequence<I...>) noexcept {
    (mix_term<C, I>(v, acc), ...);
}

#if defined(TAVEL_HASH_AVX2)
// With AVX2 a whole value is one register and a unit is broadcast straight
// from memory: acc[I % 4] ^= broadcast(unit I) AND column I.
template <const auto &C, std::size_t I>
TAVEL_HASH_INLINE void mix_term256(const uint8_t *unit, __m256i *acc) noexcept {
    if constexpr (column_used(C, I)) {
        const __m256i b = _mm256_broadcastw_epi16(_mm_loadu_si16(unit));
        const auto *col = reinterpret_cast<const __m256i *>(C.m[I]);
        acc[I % 4] = _mm256_xor_si256(acc[I % 4], _mm256_and_si256(b, _mm256_load_si256(col)));
        // Each term in its place: the optimiser would otherwise load every
        // unit first and spill them (eight vector registers in 32-bit code).
        __asm__("" : "+x"(acc[I % 4]));
    }
}

// Units 0-15 from a, 16-31 from b.
template <const auto &C, std::size_t... I>
TAVEL_HASH_INLINE void mix256(const uint8_t *a, const uint8_t *b, __m256i *acc,
                              std::index_sequence<I...>) noexcept {
    ((I < 16 ? mix_term256<C, I>(a + 2 * I, acc) : mix_term256<C, I>(b + 2 * (I % 16), acc)),
     ...);
}
#endif
#endif

#if !defined(TAVEL_HASH_SSE2)
// y = A(y): parts (y1, y2, y3, y4) -> (y2, y3, y4, y1 ^ y2), y1 in words 0-1.
inline void transform_a(uint32_t y[8]) noexcept {
    const uint32_t t0 = y[0] ^ y[2], t1 = y[1] ^ y[3];
    for (int i = 0; i < 6; ++i) y[i] = y[i + 2];
    y[6] = t0;
    y[7] = t1;
}

// y = A(A(y)).
inline void transform_aa(uint32_t y[8]) noexcept {
    const uint32_t t0 = y[0] ^ y[2], t1 = y[1] ^ y[3], t2 = y[2] ^ y[4], t3 = y[3] ^ y[5];
    y[0] = y[4];
    y[1] = y[5];
    y[2] = y[6];
    y[3] = y[7];
    y[4] = t0;
    y[5] = t1;
    y[6] = t2;
    y[7] = t3;
}

// Four output words k0..k3, byte i of k_c = byte c of r_i.
inline void transpose4(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t r3, uint32_t *k) noexcept {
    const uint32_t t0 = (r0 & 0x00ff00ffu) | ((r1 & 0x00ff00ffu) << 8);
    const uint32_t t1 = ((r0 >> 8) & 0x00ff00ffu) | (r1 & 0xff00ff00u);
    const uint32_t t2 = (r2 & 0x00ff00ffu) | ((r3 & 0x00ff00ffu) << 8);
    const uint32_t t3 = ((r2 >> 8) & 0x00ff00ffu) | (r3 & 0xff00ff00u);
    k[0] = (t0 & 0xffffu) | (t2 << 16);
    k[1] = (t1 & 0xffffu) | (t3 << 16);
    k[2] = (t0 >> 16) | (t2 & 0xffff0000u);
    k[3] = (t1 >> 16) | (t3 & 0xffff0000u);
}

// k = P(u ^ v): new byte i + 4c = old byte 8i + c.
inline void key_of(const uint32_t u[8], const uint32_t v[8], uint32_t k[8]) noexcept {
    transpose4(u[0] ^ v[0], u[2] ^ v[2], u[4] ^ v[4], u[6] ^ v[6], k);
    transpose4(u[1] ^ v[1], u[3] ^ v[3], u[5] ^ v[5], u[7] ^ v[7], k + 4);
}

inline void to_units(const uint32_t w[8], uint32_t u[16]) noexcept {
    for (int i = 0; i < 8; ++i) {
        u[2 * i] = w[i] & 0xffffu;
        u[2 * i + 1] = w[i] >> 16;
    }
}
#endif

// f(x) = ROTL11(S(x)) from the four byte tables, with the table offsets as
// address displacements and the lookups combined as a balanced tree.
struct ByteRound {
    const uint32_t *T;
    const uint32_t *T2;  // T + 512, kept in a register of its own (see ByteRound::make)
    static ByteRound make(const uint32_t *T) noexcept {
        const uint32_t *t2 = T + 512;
        TAVEL_HASH_FRESH(t2);
        return {T, t2};
    }
    TAVEL_HASH_INLINE uint32_t operator()(uint32_t x) const noexcept {
        const uint32_t s =
            (T[x >> 24] ^ T[256 + static_cast<std::size_t>((x >> 16) & 0xffu)]) ^
            (T2[(x >> 8) & 0xffu] ^ T[768 + static_cast<std::size_t>(x & 0xffu)]);
        return cipher::rotl11(s);
    }
};

// The same f from the rotated tables.
struct RotatedRound {
    const uint32_t *R;
    TAVEL_HASH_INLINE uint32_t operator()(uint32_t x) const noexcept {
        return (R[x >> 24] ^ R[256 + static_cast<std::size_t>((x >> 16) & 0xffu)]) ^
               (R[512 + static_cast<std::size_t>((x >> 8) & 0xffu)] ^
                R[768 + static_cast<std::size_t>(x & 0xffu)]);
    }
};

// The same f from the wide tables.
struct WideRound {
    const wide_tables *W;
    TAVEL_HASH_INLINE uint32_t operator()(uint32_t x) const noexcept {
        return (W->low[x & 0xffu] ^ W->high[x >> 20]) ^ W->mid[(x >> 8) & 0xfffu];
    }
};

// s = E(K_j, part j of h) for j = 0..3, the four encryptions in lockstep on
// the cipher's schedule, lane j under the key words k[8j..8j+7]; the eight
// block words stay in registers. Kept out of line: the 32 key words are then
// read as memory operands instead of being spread over registers and spilled.
template <class Round>
TAVEL_HASH_NOINLINE void encrypt_parts(const Round f, const uint32_t *k, const uint32_t h[8],
                                       uint32_t s[8]) noexcept {
    uint32_t a0 = h[0], b0 = h[1], a1 = h[2], b1 = h[3], a2 = h[4], b2 = h[5], a3 = h[6],
             b3 = h[7];
    cipher::run_rounds<cipher::kEncryptOrder>([&](auto r) TAVEL_LAMBDA_INLINE {
        using R = decltype(r);
        if constexpr (R::index % 8 == 0) TAVEL_HASH_FRESH(k);
        constexpr std::size_t w = R::key;
        if constexpr (R::into_b) {
            b0 ^= f(a0 + k[w]);
            b1 ^= f(a1 + k[8 + w]);
            b2 ^= f(a2 + k[16 + w]);
            b3 ^= f(a3 + k[24 + w]);
        } else {
            a0 ^= f(b0 + k[w]);
            a1 ^= f(b1 + k[8 + w]);
            a2 ^= f(b2 + k[16 + w]);
            a3 ^= f(b3 + k[24 + w]);
        }
    });
#if defined(TAVEL_HASH_SSE2) && !defined(TAVEL_HASH_AVX2)
    // Whole-vector stores, so the mixing's vector loads are forwarded.
    _mm_storeu_si128(reinterpret_cast<__m128i *>(s),
                     _mm_setr_epi32(static_cast<int>(b0), static_cast<int>(a0),
                                    static_cast<int>(b1), static_cast<int>(a1)));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(s + 4),
                     _mm_setr_epi32(static_cast<int>(b2), static_cast<int>(a2),
                                    static_cast<int>(b3), static_cast<int>(a3)));
#else
    s[0] = b0; s[1] = a0; s[2] = b1; s[3] = a1;
    s[4] = b2; s[5] = a2; s[6] = b3; s[7] = a3;
#endif
}

#if defined(TAVEL_HASH_SSE2)
// A value as two vectors: lo = parts (y1, y2), hi = (y3, y4), y1 least significant.
struct Vec256 {
    __m128i lo, hi;
};

// (a.part1, b.part0): the upper half of a, then the lower half of b.
TAVEL_HASH_INLINE __m128i upper_lower(__m128i a, __m128i b) noexcept {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b), 1));
}

// A(y) = (y2, y3, y4, y1 ^ y2).
TAVEL_HASH_INLINE Vec256 vec_a(Vec256 y) noexcept {
    const __m128i t = _mm_xor_si128(y.lo, _mm_srli_si128(y.lo, 8));  // y1 ^ y2 below
    return {upper_lower(y.lo, y.hi), upper_lower(y.hi, t)};
}

// A(A(y)) = (y3, y4, y1 ^ y2, y2 ^ y3).
TAVEL_HASH_INLINE Vec256 vec_aa(Vec256 y) noexcept {
    return {y.hi, _mm_xor_si128(y.lo, upper_lower(y.lo, y.hi))};
}

// K = P(u ^ v): rows of 8 bytes r0..r3 (bytes 8i..8i+7) become the columns,
// K word c = (r0[c], r1[c], r2[c], r3[c]).
TAVEL_HASH_INLINE void vec_key(Vec256 u, Vec256 v, uint32_t *k) noexcept {
    const __m128i x = _mm_xor_si128(u.lo, v.lo), y = _mm_xor_si128(u.hi, v.hi);
    const __m128i a = _mm_unpacklo_epi8(x, _mm_unpackhi_epi64(x, x));  // r0, r1 interleaved
    const __m128i b = _mm_unpacklo_epi8(y, _mm_unpackhi_epi64(y, y));  // r2, r3 interleaved
    _mm_storeu_si128(reinterpret_cast<__m128i *>(k), _mm_unpacklo_epi16(a, b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(k + 4), _mm_unpackhi_epi16(a, b));
}

template <class Round>
inline void step(const Round f, uint32_t H[8], const uint8_t *M) noexcept {
    const Vec256 h = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(H)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(H + 4))};
    const Vec256 m = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(M)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i *>(M + 16))};
    alignas(16) uint32_t hw[8], k[32];
    _mm_store_si128(reinterpret_cast<__m128i *>(hw), h.lo);
    _mm_store_si128(reinterpret_cast<__m128i *>(hw + 4), h.hi);

    // Key generation.
    const Vec256 c3 = {_mm_loadu_si128(reinterpret_cast<const __m128i *>(kC3)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(kC3 + 4))};
    Vec256 u = h, v = m;
    vec_key(u, v, k);
    u = vec_a(u);
    v = vec_aa(v);
    vec_key(u, v, k + 8);
    u = vec_a(u);
    u = {_mm_xor_si128(u.lo, c3.lo), _mm_xor_si128(u.hi, c3.hi)};
    v = vec_aa(v);
    vec_key(u, v, k + 16);
    u = vec_a(u);
    v = vec_aa(v);
    vec_key(u, v, k + 24);

#if defined(TAVEL_HASH_AVX2)
    // The part of the mixing that depends on H and M only.
    __m256i acc[4] = {_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256(),
                      _mm256_setzero_si256()};
    // The units are read from memory (hidden from the optimiser, which would
    // otherwise extract them from the registers already holding H).
    const auto *hu = reinterpret_cast<const uint8_t *>(hw);
    TAVEL_HASH_FRESH(hu);
    mix256<kColumnsHM>(hu, M, acc, std::make_index_sequence<32>{});

    // Encryption of the four 64-bit parts of H, part j under key K(j+1).
    alignas(32) uint32_t s[8];
    encrypt_parts(f, k, hw, s);

    // Mixing.
    const auto *su = reinterpret_cast<const uint8_t *>(s);
    mix256<kColumnsS>(su, su, acc, std::make_index_sequence<16>{});
    // Stored as the two halves the next step loads, so that they are forwarded.
    const __m256i out = _mm256_xor_si256(_mm256_xor_si256(acc[0], acc[1]),
                                         _mm256_xor_si256(acc[2], acc[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(H), _mm256_castsi256_si128(out));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(H + 4), _mm256_extracti128_si256(out, 1));
#else
    // The part of the mixing that depends on H and M only.
    const __m128i hmv[4] = {h.lo, h.hi, m.lo, m.hi};
    __m128i acc[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(),
                      _mm_setzero_si128()};
    mix<kColumnsHM>(hmv, acc, std::make_index_sequence<32>{});

    // Encryption of the four 64-bit parts of H, part j under key K(j+1).
    alignas(16) uint32_t s[8];
    encrypt_parts(f, k, hw, s);

    // Mixing.
    const __m128i sv[2] = {_mm_load_si128(reinterpret_cast<const __m128i *>(s)),
                           _mm_load_si128(reinterpret_cast<const __m128i *>(s + 4))};
    mix<kColumnsS>(sv, acc, std::make_index_sequence<16>{});
    _mm_storeu_si128(reinterpret_cast<__m128i *>(H), _mm_xor_si128(acc[0], acc[2]));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(H + 4), _mm_xor_si128(acc[1], acc[3]));
#endif
}
#else
template <class Round>
inline void step(const Round f, uint32_t H[8], const uint8_t *M) noexcept {
    uint32_t h[8], m[8];
    for (int i = 0; i < 8; ++i) {
        h[i] = H[i];
        m[i] = load_le32(M + 4 * i);
    }

    // Key generation.
    uint32_t k[4][8], u[8], v[8];
    for (int i = 0; i < 8; ++i) {
        u[i] = h[i];
        v[i] = m[i];
    }
    key_of(u, v, k[0]);
    transform_a(u);
    transform_aa(v);
    key_of(u, v, k[1]);
    transform_a(u);
    for (int i = 0; i < 8; ++i) u[i] ^= kC3[i];
    transform_aa(v);
    key_of(u, v, k[2]);
    transform_a(u);
    transform_aa(v);
    key_of(u, v, k[3]);

    // The part of the mixing that depends on H and M only.
    uint32_t x[32], hm[16];
    to_units(h, x);
    to_units(m, x + 16);
    apply_units<kPsiHM, 32>(x, hm);

    // Encryption of the four 64-bit parts of H, part j under key K(j+1).
    uint32_t s[8], y[16];
    encrypt_parts(f, &k[0][0], h, s);

    // Mixing.
    to_units(s, x);
    apply_units<kPsiS, 16>(x, y);
    for (int j = 0; j < 16; ++j) y[j] ^= hm[j];
    for (int i = 0; i < 8; ++i) H[i] = y[2 * i] | (y[2 * i + 1] << 16);
}
#endif

// The step on n blocks at p in turn, each also added into sum (eight words,
// word 0 least significant); the chaining value stays in registers between
// the steps.
template <class Round>
inline void run(const Round f, uint32_t H[8], uint32_t sum[8], const uint8_t *p,
                std::size_t n) noexcept {
    alignas(32) uint32_t h[8];
    for (int i = 0; i < 8; ++i) h[i] = H[i];
    for (std::size_t b = 0; b < n; ++b, p += 32) {
        step(f, h, p);
        uint32_t x[8];
        for (int i = 0; i < 8; ++i) x[i] = load_le32(p + 4 * i);
        add256(sum, x);
    }
    for (int i = 0; i < 8; ++i) H[i] = h[i];
}

}  // namespace
}  // namespace tavel::hash

// The functions each compilation of this body exports, named with its suffix
// (portable, sse2, avx2): the step on the byte, rotated and wide tables, and
// the run of steps on the wide tables.
#define TAVEL_HASH_FORMS(sfx)                                                                    \
    void step_##sfx(const uint32_t *T, uint32_t H[8], const uint8_t *M) noexcept {              \
        step(ByteRound::make(T), H, M);                                                          \
    }                                                                                            \
    void step_rotated_##sfx(const rotated_tables &w, uint32_t H[8], const uint8_t *M) noexcept { \
        step(RotatedRound{w.r}, H, M);                                                           \
    }                                                                                            \
    void step_wide_##sfx(const wide_tables &w, uint32_t H[8], const uint8_t *M) noexcept {      \
        step(WideRound{&w}, H, M);                                                               \
    }                                                                                            \
    void run_wide_##sfx(const wide_tables &w, uint32_t H[8], uint32_t sum[8], const uint8_t *p, \
                        std::size_t n) noexcept {                                                \
        run(WideRound{&w}, H, sum, p, n);                                                        \
    }
