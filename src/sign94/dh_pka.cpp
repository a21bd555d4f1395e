// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Diffie-Hellman key agreement in the multiplicative group modulo p.
#include "../bignum/bignum.hpp"
#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "sign94.hpp"

using namespace tavel;
using namespace tavel::sign94;
namespace bn = tavel::bignum;

namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_LDH_PKA;

std::size_t words(const LDH_PKA_ctx *ctx) noexcept {
    return static_cast<std::size_t>(ctx->p_len / 4);
}

// A peer's value whose residue is 0, 1 or p - 1 forces the shared value to
// 0 or 1, or to +-1 whatever the exponent: refused. residue is the value
// reduced modulo p.
bool peer_usable(const uint32_t *residue, const uint32_t *p, int n) noexcept {
    uint32_t pm1[bn::kMaxWords];
    for (int i = 0; i < n; ++i) pm1[i] = p[i];
    bn::LSub(n, pm1, bn::one_of(n));
    uint32_t top = 0;
    for (int i = 0; i < n - 1; ++i) top |= residue[i];
    const bool zero_or_one = top == 0 && residue[n - 1] <= 1;
    return !zero_or_one && bn::LCmp(n, residue, pm1) != 0;
}

// Whether the n words of x are all zero, for a secret x: the one bit leaves
// through status_if_zero.
bool all_zero(const uint32_t *x, int n) noexcept {
    return status_if_zero(or_words(x, static_cast<std::size_t>(n)), 1) != 0;
}

// Whether the n-word residue x is 1 (x derived from the secret).
bool is_one(const uint32_t *x, int n) noexcept {
    const uint32_t acc = or_words(x, static_cast<std::size_t>(n - 1)) | (x[n - 1] ^ 1u);
    return status_if_zero(acc, 1) != 0;
}

}  // namespace

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear(LDH_PKA_ctx *ctx) { return clear_ctx(ctx, kMagic); }

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_parms(LDH_PKA_ctx *ctx, Random_ctx *rng,
                                                 const void *p, int32_t p_len, const void *g) {
    // The built-in substitution box's tables are constant: nothing to expand.
    if (ctx == nullptr || rng == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) != 0) return TAVEL_ALREADY_INIT;
    const bool custom = p != nullptr && g != nullptr;
    if (custom) {
        // Before anything is written: a length the record cannot hold (16), an
        // even modulus (no Montgomery constant) or a trivial p or g (17).
        if (!p_len_ok(p_len, 4)) return TAVEL_BAD_LENGTH;
        if (!be_is_odd(p, p_len) || !be_above_one(p, p_len) || !be_above_one(g, p_len))
            return TAVEL_BAD_PARAMETER;
    }
    if (ctx->magic != kMagic) clear_record(ctx, kMagic);

    if (!custom) {
        *ctx = p_len == 256   ? LDH_PKA_parms_1024_wide
               : p_len == 128 ? LDH_PKA_parms_1024
                              : LDH_PKA_parms_512;
        ctx->rng = rng;
        return TAVEL_OK;
    }
    ctx->rng = rng;
    const int n = p_len / 4;
    ctx->p_len = p_len;
    load_be_words(ctx->p, p, static_cast<std::size_t>(n));
    load_be_words(ctx->g, g, static_cast<std::size_t>(n));
    ctx->p[n] = bn::LMontConst(ctx->p[n - 1]);
    bn::LToMont(ctx->g_mont, ctx->g, ctx->p, n);
    ctx->flags |= kParms;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_parms(LDH_PKA_ctx *ctx, void *p_out,
                                                 int32_t *p_len_out, void *g_out) {
    if (ctx == nullptr || p_len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    *p_len_out = ctx->p_len;
    if (p_out != nullptr) store_be_words(p_out, ctx->p, words(ctx));
    if (g_out != nullptr) store_be_words(g_out, ctx->g, words(ctx));
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_secret_key(LDH_PKA_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & (kSecret | kPublic)) != 0) return TAVEL_KEY_PRESENT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    // Eight blocks fill the whole field; its first p_len bytes, read as a
    // big-endian number, are x, and only they are turned into host words.
    // An exponent of 0 would make every value it yields 1: drawn again.
    do {
        random::gen_secret_key(ctx->rng, ctx->secret_key, 8);
        load_be_words(ctx->secret_key, ctx->secret_key, words(ctx));
    } while (all_zero(ctx->secret_key, static_cast<int>(words(ctx))));
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_public_key(LDH_PKA_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) != 0) return TAVEL_KEY_PRESENT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    const int n = static_cast<int>(words(ctx));
    // An exponent of 0, or one that takes g to 1, gives the public value 1,
    // which would tell every peer the shared value: refused, nothing written.
    if (all_zero(ctx->secret_key, n)) return TAVEL_BAD_PARAMETER;
    uint32_t y[bn::kMaxWords], c[bn::kMaxWords];
    scoped_wipe guard(y, c);
    // y*R mod p. For a p with leading zero words (the wide group) the
    // exponentiation itself works over p's significant words.
    bn::LPower(ctx->g_mont, ctx->secret_key, y, 0, ctx->p, n);
    // y is 1 exactly when y*R mod p is R mod p (compared without a branch
    // on y: leaving the Montgomery form would reduce by one).
    bn::LToMont(c, bn::one_of(n), ctx->p, n);
    uint32_t diff = 0;
    for (int i = 0; i < n; ++i) diff |= y[i] ^ c[i];
    if (status_if_zero(diff, 1) != 0) return TAVEL_BAD_PARAMETER;
    for (int i = 0; i < n; ++i) ctx->public_key[i] = y[i];
    ctx->flags |= kPublic;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_secret_key(LDH_PKA_ctx *ctx, void *key_out,
                                                      int32_t *len_out) {
    if (ctx == nullptr || len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *len_out = ctx->p_len;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    if (key_out != nullptr) store_be_words(key_out, ctx->secret_key, words(ctx));
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_get_public_key(LDH_PKA_ctx *ctx, void *key_out,
                                                      int32_t *len_out) {
    return get_public_key(ctx, key_out, len_out);
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_set_secret_key(LDH_PKA_ctx *ctx, const void *key) {
    if (ctx == nullptr || key == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) != 0) return TAVEL_KEY_PRESENT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    load_be_words(ctx->secret_key, key, words(ctx));
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_secret_key(LDH_PKA_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    wipe(ctx->secret_key, static_cast<std::size_t>(ctx->p_len));
    ctx->flags &= ~kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_clear_public_key(LDH_PKA_ctx *ctx) {
    return clear_public_key(ctx);
}

TAVEL_API int TAVEL_CALL Tavel_LDH_PKA_gen_mutual_key(LDH_PKA_ctx *ctx, const void *peer,
                                                      void *key_out) {
    if (ctx == nullptr || key_out == nullptr || peer == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    const int n = static_cast<int>(words(ctx));
    uint32_t t[bn::kMaxWords], c[bn::kMaxWords];
    scoped_wipe guard(t, c);
    load_be_words(t, peer, words(ctx));
    bn::LToMont(t, t, ctx->p, n);  // reduces a value at or above p on the way
    for (int i = 0; i < n; ++i) c[i] = t[i];
    bn::LMontMul(c, bn::one_of(n), ctx->p, n);  // the residue
    if (!peer_usable(c, ctx->p, n)) return TAVEL_BAD_PARAMETER;
    // An exponent of 0 (or one the peer's order divides) gives the shared
    // value 1, known to anyone: refused, nothing written.
    if (all_zero(ctx->secret_key, n)) return TAVEL_BAD_PARAMETER;
    bn::LPower(t, ctx->secret_key, t, 1, ctx->p, n);  // peer^x mod p
    if (is_one(t, n)) return TAVEL_BAD_PARAMETER;
    store_be_words(key_out, t, words(ctx));
    return TAVEL_OK;
}

}  // extern "C"
