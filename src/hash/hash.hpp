// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.11-94: the step (compression) function and the control-sum addition.
//
// Every 256-bit value is 32 bytes, least significant byte first; as words,
// word i is bytes 4i..4i+3 (little-endian), word 0 least significant.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavel::hash {

// H = step(H, M) under the expanded lookup tables T (4 x 256 words).
// M is 32 bytes anywhere (also the caller's buffer) and is only read;
// H is written after every read of the old H and of M.
void R34_11_1994_step(const uint32_t *T, uint32_t H[8], const uint8_t *M) noexcept;

// The round function's substitution with the rotation built in: the four
// byte tables, each entry rotated by 11 (the rotation distributes over the
// XOR of the four lookups), so a round needs no rotation. 4 KiB; worth
// building for long runs.
struct alignas(64) rotated_tables {
    uint32_t r[1024];
};
void make_rotated_tables(const uint32_t *T, rotated_tables &w) noexcept;

// R34_11_1994_step with the round computed from rotated tables of the same T.
void step_rotated(const rotated_tables &w, uint32_t H[8], const uint8_t *M) noexcept;

// The round function as three tables indexed by bits 0-7, 8-19 and 20-31 of
// its input, the rotation built in: three lookups and no rotation per round.
// 33 KiB, so held only for the well-known substitution boxes, read-only
// (known_tables.cpp), never built in a frame.
struct alignas(64) wide_tables {
    uint32_t low[256];
    uint32_t mid[4096];
    uint32_t high[4096];
};

// The wide tables of a well-known substitution box whose lookup tables T
// (4 x 256 words) holds exactly, or null. Reads all of T whatever it holds.
const wide_tables *known_wide_tables(const uint8_t rows[8][16], const uint32_t *T) noexcept;

// R34_11_1994_step with the round computed from the wide tables of the same T.
void step_wide(const wide_tables &w, uint32_t H[8], const uint8_t *M) noexcept;

// step_wide on the n blocks at p in turn, each also added into sum (eight
// words, word 0 least significant).
void run_wide(const wide_tables &w, uint32_t H[8], uint32_t sum[8], const uint8_t *p,
              std::size_t n) noexcept;

// The forms behind the functions above, one per compilation of the step:
// portable (step.cpp), SSE2 (step_sse2.cpp) and AVX2 (step_avx2.cpp); the
// processor must have the instruction set of the form called.
#define TAVEL_HASH_DECLARE_FORMS(sfx)                                                          \
    void step_##sfx(const uint32_t *T, uint32_t H[8], const uint8_t *M) noexcept;               \
    void step_rotated_##sfx(const rotated_tables &w, uint32_t H[8], const uint8_t *M) noexcept; \
    void step_wide_##sfx(const wide_tables &w, uint32_t H[8], const uint8_t *M) noexcept;       \
    void run_wide_##sfx(const wide_tables &w, uint32_t H[8], uint32_t sum[8], const uint8_t *p, \
                        std::size_t n) noexcept;
TAVEL_HASH_DECLARE_FORMS(portable)

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVEL_HASH_X86 1
TAVEL_HASH_DECLARE_FORMS(sse2)
TAVEL_HASH_DECLARE_FORMS(avx2)
// The OR of the XORs of the n bytes at a and b (n a multiple of 128), in a
// word, with no branch on them; the processor must have AVX2.
uint32_t differences_avx2(const void *a, const void *b, std::size_t n) noexcept;
#endif

// acc = (acc + x) mod 2^(8n), both least significant byte first; returns the
// carry out of the top byte. n <= 0 does nothing and returns 0.
uint32_t R34_11_1994_add(int n, uint8_t *acc, const uint8_t *x) noexcept;

// The 256-bit addition on words, as used for every block: acc += x mod 2^256.
// On x86 one add-with-carry chain (the 64-bit sums would be pairs of
// registers in the 32-bit builds).
inline uint32_t add256(uint32_t acc[8], const uint32_t x[8]) noexcept {
#if defined(TAVEL_HASH_X86)
    unsigned char c = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned int t;
        c = __builtin_ia32_addcarryx_u32(c, acc[i], x[i], &t);
        acc[i] = t;
    }
    return c;
#else
    uint32_t c = 0;
    for (int i = 0; i < 8; ++i) {
        const uint64_t t = static_cast<uint64_t>(acc[i]) + x[i] + c;
        acc[i] = static_cast<uint32_t>(t);
        c = static_cast<uint32_t>(t >> 32);
    }
    return c;
#endif
}

}  // namespace tavel::hash
