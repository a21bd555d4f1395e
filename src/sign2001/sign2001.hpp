// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001: the built-in record and the internal curve routines
// shared by the context, signature and key agreement sources.
#pragma once

#include <cstdint>

#include "tavel.h"

namespace tavel::sign2001 {

// The built-in parameter record (magic, curve, derived words, flags 1, no
// keys, no generator).
extern const LR34_10_2001_ctx LR34_10_2001_default_parms;

constexpr uint32_t kMagic = TAVEL_MAGIC_R34_10_2001;
constexpr int32_t kLen = 32;  // bytes of p, q, keys and coordinates
constexpr int kWords = 8;

// Z := one in the point's current form (flags 0x01 or 0x81).
void LCuToJacobian(const LR34_10_2001_ctx *ctx, LCuPoint *point) noexcept;
// X, Y := affine x, y in the point's form; Z := Z^-1; flags 0x80 or 0.
void LCuToAffine(const LR34_10_2001_ctx *ctx, LCuPoint *point) noexcept;

// True when the curve fields of ctx are those of the built-in record, so the
// precomputed table of its base point applies.
bool is_builtin_curve(const LR34_10_2001_ctx *ctx) noexcept;

// x mod q for an s-word x (q_r) and an n-word x (q_wide_r), as the record's
// Montgomery constants define it.
void LReduceQ(uint32_t *x, const LR34_10_2001_ctx *ctx) noexcept;
void LReduceQWide(uint32_t *x, const LR34_10_2001_ctx *ctx) noexcept;

// Refusals of a degenerate own secret: TAVEL_BAD_PARAMETER when the 8-word
// secret d is 0 modulo q, or when a point Tavel_LCuPower made from it is the
// point at infinity (Z = 0); else 0. Only the refusal branches on them.
int refuse_zero_mod_q(const LR34_10_2001_ctx *ctx, const uint32_t *d) noexcept;
int refuse_infinity(const LCuPoint *point) noexcept;

}  // namespace tavel::sign2001
