// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The well-known parameter sets (CryptoPro-A = XchA, CryptoPro-B,
// CryptoPro-C = XchB, TC26-256-A), recognised in a context by their fields,
// and signing's k*P on them from the comb table of their base point.
#pragma once

#include <cstdint>

#include "fixed_base.hpp"
#include "tavel.h"

namespace tavel::sign2001 {

// A parameter set as set_parms stores it: p with its Montgomery constant
// word, R^2 mod p, q, and a, b and the base point's x and y in Montgomery form (all
// interface words), with the comb table (2j+1) * 2^(6i) * P and the odd
// multiples (2j+1) * P for verification's width-9 digits (kOddWidth), in
// Montgomery form (known_tables.cpp, generated).
struct KnownCurve {
    uint32_t p[9], p_r2[8], q[8], a_mont[8], b_mont[8], x_mont[8], y_mont[8];
    const AffinePt (*comb)[kTableEntries];
    const AffinePt *odd;
};

constexpr int kKnownCurveCount = 4;
extern const KnownCurve kKnownCurves[kKnownCurveCount];

// The known set whose curve, group order and base point a context holds
// (the base point with Z = one), or nullptr.
const KnownCurve *known_curve_of(const LR34_10_2001_ctx *ctx) noexcept;

// x (plain, eight interface words) of k*P for the set's base point, k in
// [1, q-1]; constant time in k.
void known_base_mul_x(const KnownCurve &curve, const uint32_t *k, uint32_t *x_out) noexcept;

}  // namespace tavel::sign2001
