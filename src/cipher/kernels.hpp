// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The vector kernels of the independent-block paths and the one place that
// picks among them.
//
// The kernels compute the substitution with byte shuffles: every entry of a
// lookup table is the XOR of a value chosen by the high nibble of its byte
// and one chosen by the low nibble (that is how the record's tables are
// expanded from its rows), so eight 16-entry tables, one per nibble of the
// round input, give the whole substitution. Each shuffle looks up one nibble
// position in every 32-bit lane at once.
#pragma once

#include <cstddef>
#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_CIPHER_X86 1
#endif

namespace tavel::cipher {

// The nibble tables of four lookup tables: for byte position p of the round
// input (0 least significant), lo[p][n] and hi[p][n] are the output byte
// contributions of low and high nibble n.
struct alignas(16) nibble_tables {
    uint8_t lo[4][16];
    uint8_t hi[4][16];
};
void make_nibble_tables(const uint32_t *T, nibble_tables &n) noexcept;

// Runs (and last parts of runs) from this many blocks on go to a byte-sliced
// kernel, from kWordsFrom blocks on to a word-parallel one; shorter ones are
// faster on the interleaved table lookups.
constexpr std::size_t kVectorFrom = 12;
constexpr std::size_t kWordsFrom = 8;
// Blocks per batch of the modes that collect their kernel input in a buffer
// (each batch ends with a wipe of the stack its kernel used).
constexpr std::size_t kBatchBlocks = 256;

// More than the frames of the byte-sliced kernels take (about 6 KiB on
// AVX2), where key words and broadcast key bytes are spilled from registers:
// the stack their callers wipe after them.
constexpr std::size_t kVectorStack = 7168;

// The gamma mode's counter steps: N3 += C2 modulo 2^32, N4 += C1 modulo
// 2^32 - 1.
constexpr uint32_t kGammaC1 = 0x01010104u;
constexpr uint32_t kGammaC2 = 0x01010101u;

// A run of this many blocks or more but fewer than kVectorFrom can carry the
// whitening encryptions of a re-mask (crypt_blocks_masking).
bool masking_kernel_for(std::size_t nblocks) noexcept;

// Encrypts or decrypts nblocks blocks (masking_kernel_for(nblocks) must hold)
// and, in the same rounds, the four blocks of mask in place under the key
// white with the tables D, rotated (ROTL11 of each entry). in and out may be
// the same array.
void crypt_blocks_masking(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                          uint32_t *out, std::size_t nblocks, bool decrypt, const uint32_t *D,
                          const uint32_t white[8], uint32_t mask[8]) noexcept;

// Whether crypt_blocks_vector has a kernel on this processor.
bool have_vector_kernel() noexcept;

// Encrypts or decrypts nblocks blocks of two host words with the widest
// vector kernels the processor has; returns the number of blocks done (0 when
// there is no kernel or the run is too short to gain from one: the caller
// does the rest, fewer than kWordsFrom blocks). in and out may be the same array.
std::size_t crypt_blocks_vector(const uint32_t *T, const uint32_t k[8], const uint32_t *in,
                                uint32_t *out, std::size_t nblocks, bool decrypt) noexcept;

// How many of nblocks gamma blocks gamma_blocks_vector makes: whole groups
// of the byte-sliced kernel, or none.
std::size_t gamma_vector_blocks(std::size_t nblocks) noexcept;

// nblocks gamma blocks (as gamma_vector_blocks gave) under k with the tables
// T, the first with the counters first, each next one step further (N4 of
// first in [1, 2^32 - 1], as after a step): encrypted, serialised big-endian,
// XORed from src into dst (they may be the same). last receives the bytes of
// the final gamma block. Wipes the stack the kernel used.
void gamma_blocks_vector(const uint32_t *T, const uint32_t k[8], const uint32_t first[2],
                         const uint8_t *src, uint8_t *dst, std::size_t nblocks,
                         uint8_t last[8]) noexcept;

#if defined(TAVEL_CIPHER_X86)
// Blocks per group of each kernel; nblocks must be a multiple of it.
constexpr std::size_t kAvx2Width = 32;
constexpr std::size_t kSsse3Width = 16;
void crypt_blocks_avx2(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept;
void crypt_blocks_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                        uint32_t *out, std::size_t nblocks, bool decrypt) noexcept;
void gamma_blocks_avx2(const nibble_tables &n, const uint32_t k[8], const uint32_t first[2],
                       const uint8_t *src, uint8_t *dst, std::size_t nblocks,
                       uint8_t last[8]) noexcept;
void gamma_blocks_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t first[2],
                        const uint8_t *src, uint8_t *dst, std::size_t nblocks,
                        uint8_t last[8]) noexcept;
// The word-parallel kernels (word_kernel.hpp): nblocks a multiple of the
// words per register, 8 on AVX2 and 4 on SSSE3.
constexpr std::size_t kAvx2Words = 8;
constexpr std::size_t kSsse3Words = 4;
void crypt_words_avx2(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                      uint32_t *out, std::size_t nblocks, bool decrypt) noexcept;
void crypt_words_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                       uint32_t *out, std::size_t nblocks, bool decrypt) noexcept;
// The same on one or two groups (nblocks one or two times the words per
// register), encrypting in the same rounds the four blocks of mask in place
// under the key white with the rotated tables D, in general registers.
void crypt_words_masking_avx2(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                              uint32_t *out, std::size_t nblocks, bool decrypt,
                              const uint32_t *D, const uint32_t white[8],
                              uint32_t mask[8]) noexcept;
void crypt_words_masking_ssse3(const nibble_tables &n, const uint32_t k[8], const uint32_t *in,
                               uint32_t *out, std::size_t nblocks, bool decrypt,
                               const uint32_t *D, const uint32_t white[8],
                               uint32_t mask[8]) noexcept;
// expand_sbox on SSE2 (sbox_sse2.cpp) and AVX2 (sbox_avx2.cpp).
void expand_sbox_sse2(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept;
void expand_sbox_avx2(const uint8_t rows[8][16], uint32_t lookup[4][256]) noexcept;
#endif

}  // namespace tavel::cipher
