// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Fast scalar multiplications on any curve of a context (the run-time field),
// where only the affine x of the result is used: k*P for signing by a signed
// fixed window over a table made per call (constant time in k), and
// z1*P + z2*Q for verification by an interleaved width-5 NAF (public
// scalars, variable time).
//
// Both give the x of the double-and-add only where the two cannot differ:
// the base point lies on the curve and has the prime order q (checked once
// by set_parms, kept in the record's curve_kind word), and the public key
// lies on the curve outside the subgroup of the cofactor. The signing
// multiple meets no exceptional addition it does not handle (any_curve.cpp);
// in verification, any addition that meets equal or opposite points, or a
// sum at infinity, makes it give up so that the caller takes the
// double-and-add path.
#pragma once

#include <cstdint>

#include "tavel.h"

namespace tavel::sign2001 {

// The words of curve_kind.
constexpr uint32_t kKindCofactor = 0xffu;   // the cofactor where it is known (1..255), else 0
constexpr uint32_t kKindBaseOrder = 0x100u;  // P on the curve, of prime order q

// curve_kind of a record whose curve fields are filled (set_parms).
uint32_t curve_kind_of(const LR34_10_2001_ctx *ctx) noexcept;

// Whether q divides the order of a point (Montgomery form) of the record's
// curve: the record's base when curve_kind has kKindBaseOrder, or a point
// on the curve outside the subgroup of the known cofactor h (#E = h*q).
bool order_has_q(const LR34_10_2001_ctx *ctx, const LCuPoint *pt) noexcept;

// x (plain, eight interface words) of k*P for k in [1, q-1] on a record
// whose curve_kind has kKindBaseOrder; constant time in k.
void any_base_mul_x(const LR34_10_2001_ctx *ctx, const uint32_t *k, uint32_t *x_out) noexcept;

// Whether (x of z1*P + z2*Q) mod q equals r, for z1, z2 in [1, q-1] and Q
// the context's public key: 1 or 0, or -1 when this path does not apply
// (the key is not usable or the sum met a special case).
int any_joint_mul_matches(const LR34_10_2001_ctx *ctx, const uint32_t *z1, const uint32_t *z2,
                          const uint32_t *r) noexcept;

// Width-w NAF of an eight-word interface number: every digit zero or odd
// with magnitude below 2^(w-1), at most one nonzero digit in any w
// consecutive positions; out has kNafLen entries. Returns one past the
// highest nonzero position. Variable time (public scalars).
constexpr int kNafLen = 258;  // positions 0..256 of a number below 2^256, and a spare
int wnaf(int16_t *out, const uint32_t *k, int w) noexcept;

}  // namespace tavel::sign2001
