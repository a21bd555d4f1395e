// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Montgomery arithmetic on 28-bit digits for vector multipliers (SSE2 and
// AVX2 pmuludq: two or four 32 x 32-bit products per instruction), used by
// the exponentiations of the 32-bit build.
//
// A number is D digits of 28 bits, little-endian, each in a 32-bit word;
// R' = 2^(28D) with R' > 4m. The product is the "almost Montgomery" one:
// for a, b < 2m it gives a*b/R' mod m plus at most one m, below 2m, with
// every digit normalised (below 2^28). Sums of products stay in 64-bit
// lanes without carries until the end of the product: 2D products of at most
// 2^56 each fit for every D here. Every kernel runs in time independent of
// the values.
#pragma once

#include <cstdint>

#include "bignum.hpp"

#if defined(__i386__) || defined(__x86_64__)
#define TAVEL_BN_DIGITS_X86 1
#endif

namespace tavel::bignum::dig {

constexpr int kBits = 28;
constexpr uint32_t kMask = (1u << kBits) - 1;
// Digits for m below 2^(32n): 28D >= 32n + 2.
constexpr int digits_for(int n) noexcept { return (32 * n + 2 + kBits - 1) / kBits; }
constexpr int kMaxDigits = digits_for(kMaxWords);  // 74
// Rows of a product start at an even lane of the accumulator: an operand is
// kept in this many copies, shifted up by 0 and 1 digits.
constexpr int kShifts = 2;
// Lanes of a row: D + 1 (the shifted copy) rounded up to whole AVX2 vectors.
constexpr int row_lanes(int d) noexcept { return (d + kShifts - 1 + 3) / 4 * 4; }
constexpr int kRowLanes = row_lanes(kMaxDigits);

// The modulus as the kernels take it. m4[s] holds m shifted up by s digits
// (s = 0, 1) in 64-bit lanes, so that every row of the product starts at a
// whole SSE2 vector of the accumulator.
struct Modulus {
    int d;        // D
    uint32_t mp;  // -m^-1 mod 2^28
    uint32_t m0;  // the lowest two digits of m
    uint32_t m1;
    uint64_t m4[kShifts][kRowLanes];
};

// r = a*b/R' mod m (almost reduced, see above); a, b of D normalised digits,
// below 2m. r may alias a or b.
using MulFn = void (*)(uint32_t *r, const uint32_t *a, const uint32_t *b, const Modulus &m) noexcept;

void mul_plain(uint32_t *r, const uint32_t *a, const uint32_t *b, const Modulus &m) noexcept;
#if TAVEL_BN_DIGITS_X86
void mul_sse2(uint32_t *r, const uint32_t *a, const uint32_t *b, const Modulus &m) noexcept;
void mul_avx2(uint32_t *r, const uint32_t *a, const uint32_t *b, const Modulus &m) noexcept;
#endif

// The fastest kernel the processor has (frame/cpu.hpp); the plain one when
// it has no vector multiplier.
MulFn best_kernel() noexcept;
// Whether a vector kernel is there (the exponentiations use digits then).
bool vector_kernel() noexcept;

// Shared by the kernels: the shifted copies of a (D digits) in 64-bit lanes.
inline void shifted_rows(uint64_t (*rows)[kRowLanes], const uint32_t *a, int d) noexcept {
    const int w = row_lanes(d);
    for (int s = 0; s < kShifts; ++s)
        for (int k = 0; k < w; ++k) rows[s][k] = k >= s && k - s < d ? a[k - s] : 0u;
}

// ---- exponentiation on digits (digits_power.cpp) ------------------------------
// Numbers in 32-bit little-endian words, L of them, in Montgomery form for
// R_L = 2^(32L); m (mle, L words, odd, mconst = -m^-1 mod 2^32) with a
// non-zero top word. Results are fully reduced; each routine computes the
// same value as its limb form.

// T = base^exp (base below m; exp of n words, interface layout): fixed
// windows over all 32n bits, every table entry read for every window (time
// independent of the exponent's bits).
void power_le(uint32_t *T, const uint32_t *base, const uint32_t *exp, int n, const uint32_t *mle,
              int L, uint32_t mconst, MulFn mul) noexcept;
// T = b1^e1 * b2^e2 (bases below m; exponents of en words): sliding windows
// over public exponents.
void power_pair_le(uint32_t *T, const uint32_t *b1, const uint32_t *e1, const uint32_t *b2,
                   const uint32_t *e2, int en, const uint32_t *mle, int L, uint32_t mconst,
                   MulFn mul) noexcept;

}  // namespace tavel::bignum::dig
