// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Degenerate own secrets: a d that is 0 modulo q, and the point at infinity
// as a result, tested without a branch on d or the point but the refusal.
#include "../bignum/bignum.hpp"
#include "../frame/frame.hpp"
#include "sign2001.hpp"

namespace tavel::sign2001 {

int refuse_zero_mod_q(const LR34_10_2001_ctx *ctx, const uint32_t *d) noexcept {
    // d*R_q*R_q^-1 = d mod q, fully reduced: 0 exactly for the multiples of q.
    uint32_t t[kWords];
    for (int i = 0; i < kWords; ++i) t[i] = d[i];
    bignum::LMontMul(t, ctx->q_r, ctx->q, kWords);
    const uint32_t acc = or_words(t, kWords);
    wipe(t, sizeof t);
    return status_if_zero(acc, TAVEL_BAD_PARAMETER);
}

int refuse_infinity(const LCuPoint *point) noexcept {
    return status_if_zero(or_words(point->Z, kWords), TAVEL_BAD_PARAMETER);
}

}  // namespace tavel::sign2001
