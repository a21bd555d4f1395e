// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 signatures and discrete-logarithm key agreement: the
// built-in records and the checks shared by both contexts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../bignum/bignum.hpp"
#include "../frame/frame.hpp"
#include "tavel.h"

namespace tavel::sign94 {

// Complete records (magic, parameters, derived words, flags 1, no keys, no rng).
extern const LR34_10_1994_ctx LR34_10_1994_parms_512;
extern const LR34_10_1994_ctx LR34_10_1994_parms_1024;
extern const LDH_PKA_ctx LDH_PKA_parms_512;
extern const LDH_PKA_ctx LDH_PKA_parms_1024;
extern const LDH_PKA_ctx LDH_PKA_parms_1024_wide;

constexpr int32_t kQLen = 32;  // q, keys and per-signature numbers: 256 bits
constexpr int kQWords = kQLen / 4;
constexpr int32_t kMaxPLen = 256;

// A byte length of p: a multiple of 4 from min_len to 256.
constexpr bool p_len_ok(int32_t len, int32_t min_len) noexcept {
    return len >= min_len && len <= kMaxPLen && len % 4 == 0;
}

// The lengths a context can only have been given by its set_parms. Every
// operation tests them before it computes, so a record that was never set up
// cannot make one read or write beyond its fields.
inline bool lengths_ok(const LR34_10_1994_ctx *ctx) noexcept {
    return p_len_ok(ctx->p_len, 32) && ctx->q_len == kQLen;
}
inline bool lengths_ok(const LDH_PKA_ctx *ctx) noexcept { return p_len_ok(ctx->p_len, 4); }

// Tests of a caller's len-byte big-endian number.
inline bool be_is_odd(const void *num, int32_t len) noexcept {
    return (static_cast<const uint8_t *>(num)[len - 1] & 1u) != 0;
}
inline bool be_above_one(const void *num, int32_t len) noexcept {
    const auto *b = static_cast<const uint8_t *>(num);
    for (int32_t i = 0; i + 1 < len; ++i)
        if (b[i] != 0) return true;
    return b[len - 1] > 1;
}

// Flags word of both contexts.
constexpr uint32_t kParms = 1u;
constexpr uint32_t kSecret = 2u;
constexpr uint32_t kPublic = 4u;

// get_public_key and clear_public_key, alike in both contexts: y is held as
// y*R mod p in p_len bytes.
template <class Ctx>
int get_public_key(Ctx *ctx, void *key_out, int32_t *len_out) noexcept {
    if (ctx == nullptr || len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *len_out = ctx->p_len;
    if ((ctx->flags & kPublic) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    if (key_out != nullptr) {
        const int n = ctx->p_len / 4;
        uint32_t y[bignum::kMaxWords];
        for (int i = 0; i < n; ++i) y[i] = ctx->public_key[i];
        bignum::LMontMul(y, bignum::one_of(n), ctx->p, n);
        store_be_words(key_out, y, static_cast<std::size_t>(n));
    }
    return TAVEL_OK;
}

template <class Ctx>
int clear_public_key(Ctx *ctx) noexcept {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    wipe(ctx->public_key, static_cast<std::size_t>(ctx->p_len));
    ctx->flags &= ~kPublic;
    return TAVEL_OK;
}

}  // namespace tavel::sign94
