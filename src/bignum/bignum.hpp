// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Multi-precision unsigned integers: n 32-bit host-order words, word 0 most
// significant (1 <= n <= 64). Word routines and Montgomery arithmetic.
//
// An LModulus is the n words of an odd m followed by m' = -m^-1 mod 2^32.
// R = 2^(32n). Results are exact and canonical (fully reduced), whatever
// the method used inside.
#pragma once

#include <cstdint>

namespace tavel::bignum {

constexpr int kMaxWords = 64;

// The number one in 64 words; its last n words are the one of n words, its
// leading words a block of zeros.
extern const uint32_t LOne[kMaxWords];
inline const uint32_t *one_of(int n) noexcept { return LOne + (kMaxWords - n); }

// ---- word primitives ----
uint32_t LAdd(int n, uint32_t *a, const uint32_t *b) noexcept;   // a += b, carry out
uint32_t LSub(int n, uint32_t *a, const uint32_t *b) noexcept;   // a -= b, borrow out
int LCmp(int n, const uint32_t *a, const uint32_t *b) noexcept;  // -1, 0, 1
uint32_t LShl1(int n, uint32_t *a) noexcept;                     // bit shifted out
uint32_t LShr1(int n, uint32_t *a) noexcept;                     // bit shifted out
void LModAdd(int n, uint32_t *a, const uint32_t *b, const uint32_t *m) noexcept;  // a = (a+b) mod m
// a = (a-b) mod m for any a, b, without a branch on them (time depends on n
// and m's length); with a zero modulus a - b where a >= b, else a unchanged.
void LModSub(int n, uint32_t *a, const uint32_t *b, const uint32_t *m) noexcept;
// quot = a div b, rem = a mod b; quot, rem distinct from each other and from a, b.
void LDivMod(int n, const uint32_t *a, const uint32_t *b, uint32_t *quot, uint32_t *rem) noexcept;

// ---- Montgomery arithmetic ----
uint32_t LMontConst(uint32_t w) noexcept;  // -w^-1 mod 2^32 for odd w, 0 for even
// dst = a*R mod m (m as n plain words); dst may be a.
int LToMont(uint32_t *dst, const uint32_t *a, const uint32_t *m, int n) noexcept;
// a = a*b*R^-1 mod m, m an LModulus; 1 and nothing done when n > 64.
int LMontMul(uint32_t *a, const uint32_t *b, const uint32_t *m, int n) noexcept;
int LMontSqr(uint32_t *a, const uint32_t *m, int n) noexcept;
// B holds 2n words: operand word j = B[j] + B[n+j] (mod 2^32), never formed whole.
int LMontMulMasked(uint32_t *a, const uint32_t *B, const uint32_t *m, int n) noexcept;
// dst = base^exp (base in Montgomery form, exp of n words); to_int != 0
// converts out of the form. dst may alias base or exp. Time depends on n,
// not on the exponent's bits (leading zeros included) nor the base's value.
int LPower(const uint32_t *base, const uint32_t *exp, uint32_t *dst, int to_int,
           const uint32_t *m, int n) noexcept;
// The same with an exponent of en words (1 <= en <= n): time depends on en
// and n. 1 and nothing done for other en.
int LPowerLen(const uint32_t *base, const uint32_t *exp, int en, uint32_t *dst, int to_int,
              const uint32_t *m, int n) noexcept;

// ---- on public values only (time and memory accesses follow the values) ----
// dst = b1^e1 * b2^e2 (bases in Montgomery form, exponents of en words,
// 1 <= en <= n) by one simultaneous sliding-window exponentiation; to_int as
// for LPower. Equal to two LPower calls and their product. dst may alias
// any input.
int LPowerPair(const uint32_t *b1, const uint32_t *e1, const uint32_t *b2, const uint32_t *e2,
               int en, uint32_t *dst, int to_int, const uint32_t *m, int n) noexcept;
// dst = a^-1 mod m for an odd m (n plain words) by the binary extended
// Euclidean algorithm; 0, or 1 with dst unchanged when gcd(a, m) != 1 or m
// is even or zero. dst may alias a.
int LInverseVar(uint32_t *dst, const uint32_t *a, const uint32_t *m, int n) noexcept;

}  // namespace tavel::bignum
