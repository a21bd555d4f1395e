// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The well-known parameter sets (CryptoPro-A = XchA, CryptoPro-B,
// CryptoPro-C = XchB, TC26-256-A), recognised in a context by their fields,
// and signing's k*P on them from the comb table of their base point.
#pragma once

#include <cstdint>

#include "../curve/curve.hpp"
#include "fixed_base.hpp"
#include "tavel.h"

namespace tavel::sign2001 {

// The field a set's fast paths compute in: Montgomery form modulo the
// run-time p, or the plain form of a field with its own fold (ModA, ModB).
enum KnownField { kFieldMont, kFieldA, kFieldB };

// A parameter set as set_parms stores it: p with its Montgomery constant
// word, R^2 mod p, q, and a, b and the base point's x and y in Montgomery form (all
// interface words), with the comb table (2j+1) * 2^(6i) * P and the odd
// multiples (2j+1) * P for verification's width-9 digits (kOddWidth), in
// the form of the set's field (known_tables.cpp, generated).
struct KnownCurve {
    uint32_t p[9], p_r2[8], q[8], a_mont[8], b_mont[8], x_mont[8], y_mont[8];
    const AffinePt (*comb)[kTableEntries];
    const AffinePt *odd;
    KnownField field;
};

// Calls f(m) with the modulus kind of the set's field.
template <class F>
inline auto with_known_field(const KnownCurve &curve, F &&f) {
    if (curve.field == kFieldA) return f(ModA{});
    if (curve.field == kFieldB) return f(ModB{});
    return f(ModRt(curve.p));
}

// The field with its own fold whose p and R^2 mod p a record holds
// (kFieldA, kFieldB), else kFieldMont.
KnownField fold_field_of(const LR34_10_2001_ctx *ctx) noexcept;

// Values of a record (Montgomery form) in the form of the kind M, and
// back: a fold field's plain residues fully reduced from any 256-bit
// words; the Montgomery kinds keep the words.
template <class M>
inline Fe from_record(const M &m, const uint32_t *p_words, const Fe &x) noexcept {
    if constexpr (M::kFold) {
        (void)m;
        Fe r;
        fe_mul(ModRt(p_words), r, x, fe_small(1));
        return r;
    } else {
        (void)m;
        (void)p_words;
        return x;
    }
}
template <class M>
inline Fe to_record(const M &m, const Fe &x) noexcept {
    if constexpr (M::kFold) {
        Fe r_mod_p, r;  // 2^256 - p, below p for p above 2^255
        sub_limbs(r_mod_p.v, Fe{}.v, modulus_of(m).v);
        fe_mul(m, r, x, r_mod_p);
        return r;
    } else {
        return x;
    }
}

constexpr int kKnownCurveCount = 4;
extern const KnownCurve kKnownCurves[kKnownCurveCount];

// The known set whose curve, group order and base point a context holds
// (the base point with Z = one), or nullptr.
const KnownCurve *known_curve_of(const LR34_10_2001_ctx *ctx) noexcept;

// result = k*base by the double-and-add (power, meet_from as there) on the
// field with its own fold of the record's p, for a base whose coordinates
// are below p: the words and the infinity mask of power() in Montgomery form. False when the
// record's p has no such field or the base is not below p (nothing done).
bool fold_power(const LR34_10_2001_ctx *ctx, const JPt &base, const uint32_t *k, JPt &result, limb &inf,
                int meet_from) noexcept;

// x (plain, eight interface words) of k*P for the set's base point, k in
// [1, q-1]; constant time in k.
void known_base_mul_x(const KnownCurve &curve, const uint32_t *k, uint32_t *x_out) noexcept;

}  // namespace tavel::sign2001
