// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Fast scalar multiplications of the built-in curve where only the affine x
// of the result is used: k*P for signing (fixed-base table, constant time)
// and z1*P + z2*Q for verification (table for P, signed window for Q).
#pragma once

#include <cstdint>

#include "../field/field256.hpp"
#include "tavel.h"

namespace tavel::sign2001 {

struct JPt;

struct AffinePt {
    Fe x, y;  // plain form for the built-in curve, Montgomery form for the known curves
};

constexpr int kTableWindow = 6;
constexpr int kTableWindows = 43;
constexpr int kTableEntries = 1 << (kTableWindow - 1);

// (2j+1) * 2^(6i) * P, generated from the curve values.
extern const AffinePt kBaseTable[kTableWindows][kTableEntries];

// (2j+1) * P: the digits of width kOddWidth in verification.
constexpr int kOddWidth = 9;
extern const AffinePt kBaseOdd[1 << (kOddWidth - 2)];

// The comb sums below (built-in and known sets) never meet an exceptional
// addition but one. With k' the odd one of k and q - k, k' = sum d_i 2^(6i)
// over the 43 windows (d_i odd, |d_i| <= 63, the top one at most 15 as
// k' < 2^256), and the even and odd windows summed apart: before window i
// joins its sum, that sum is a nonzero integer S with |S| < 2^(6i)/64, so
// S -+ d_i 2^(6i) is nonzero and within 2^(6i)/64 of an odd multiple of
// 2^(6i). For i <= 41 it is below 2^252 < q, for i = 42 below 2^256, where
// every multiple of q lies at least 0.7 * 2^252 from an odd multiple of
// 2^252 (q / 2^252 is 8.0, 16.0, 8.0, 9.73 and 4.0 for the built-in,
// CryptoPro-A, -B, -C and TC26-256-A sets): no addition meets equal or
// opposite points, and neither sum is at infinity. The two sums A0 and A1
// add up to k', so they are never opposite; they may be equal, and the
// final addition then takes the doubling of one by a mask.

// x (plain, eight interface words) of k*P for the built-in base point, k in
// [1, q-1] as eight interface words. Constant time in k.
void base_mul_x(const uint32_t *k, uint32_t *x_out) noexcept;

// Whether the affine x of z1*P + z2*Q, reduced modulo q, equals r (all
// eight-word interface numbers; z1, z2 in [1, q-1]); Q is the context's
// public key, which must lie on the curve (see public_key_usable).
bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const LCuPoint *Q,
                       const uint32_t *r) noexcept;
// The same for Q already in the plain form (as public_key_usable gives it).
bool joint_mul_matches(const uint32_t *z1, const uint32_t *z2, const JPt &q,
                       const uint32_t *r) noexcept;

// Whether a point in Montgomery form has coordinates below p, Z != 0 and
// lies on the built-in curve.
bool public_key_usable(const LCuPoint *Q) noexcept;
// The same, and for a usable point its coordinates in the plain form.
bool public_key_usable(const LCuPoint *Q, JPt &plain_q) noexcept;

// Entry j of a row of kTableEntries points read in constant time (every
// entry is read), by the widest form the processor has.
void comb_lookup(const AffinePt *row, uint32_t j, Fe &x, Fe &y) noexcept;

// Entry j of row i of the table read in constant time; variant 0 the
// portable loop, 1 and 2 the 16- and 32-byte forms where the host has them
// (the others fall back to the portable loop). For tests.
void table_lookup(int i, uint32_t j, Fe &x, Fe &y, int variant) noexcept;

}  // namespace tavel::sign2001
