// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 context: parameters, key generation, key access.
#include "../bignum/bignum.hpp"
#include "../cipher/masked_key.hpp"
#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "sign94.hpp"

using namespace tavel;
using namespace tavel::sign94;
namespace bn = tavel::bignum;

namespace {

constexpr uint32_t kMagic = TAVEL_MAGIC_R34_10_1994;

// The tests of the caller's values on the custom path of set_parms, made
// before anything is written: 16 for lengths the record cannot hold, 17 for
// numbers no Montgomery arithmetic (even modulus) or signature (a trivial
// modulus or generator) can use.
int custom_parms_check(const void *p, int32_t p_len, const void *q, int32_t q_len,
                       const void *a) noexcept {
    if (!p_len_ok(p_len, 32) || q_len != kQLen) return TAVEL_BAD_LENGTH;
    if (!be_is_odd(p, p_len) || !be_is_odd(q, q_len) || !be_above_one(p, p_len) ||
        !be_above_one(q, q_len) || !be_above_one(a, p_len))
        return TAVEL_BAD_PARAMETER;
    return TAVEL_OK;
}

}  // namespace

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear(LR34_10_1994_ctx *ctx) {
    return clear_ctx(ctx, kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_parms(LR34_10_1994_ctx *ctx, Random_ctx *rng,
                                                      const void *p, int32_t p_len,
                                                      const void *q, int32_t q_len,
                                                      const void *a) {
    // The built-in substitution box's tables are constant: nothing to expand.
    if (ctx == nullptr || rng == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) != 0) return TAVEL_ALREADY_INIT;
    const bool custom = p != nullptr && q != nullptr && a != nullptr;
    if (custom) {
        if (int st = custom_parms_check(p, p_len, q, q_len, a)) return st;
    }
    if (ctx->magic != kMagic) clear_record(ctx, kMagic);

    if (!custom) {
        *ctx = p_len == 128 ? LR34_10_1994_parms_1024 : LR34_10_1994_parms_512;
        ctx->rng = rng;
        return TAVEL_OK;
    }
    ctx->rng = rng;
    const int n = p_len / 4;
    ctx->p_len = p_len;
    load_be_words(ctx->p, p, static_cast<std::size_t>(n));
    ctx->q_len = q_len;
    load_be_words(ctx->q, q, kQWords);
    load_be_words(ctx->a, a, static_cast<std::size_t>(n));
    ctx->p[n] = bn::LMontConst(ctx->p[n - 1]);
    ctx->q[kQWords] = bn::LMontConst(ctx->q[kQWords - 1]);
    bn::LToMont(ctx->a_mont, ctx->a, ctx->p, n);
    ctx->flags |= kParms;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_parms(LR34_10_1994_ctx *ctx, void *p_out,
                                                      int32_t *p_len_out, void *q_out,
                                                      int32_t *q_len_out, void *a_out) {
    if (ctx == nullptr || p_len_out == nullptr || q_len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    const auto n = static_cast<std::size_t>(ctx->p_len / 4);
    *p_len_out = ctx->p_len;
    *q_len_out = ctx->q_len;
    if (p_out != nullptr) store_be_words(p_out, ctx->p, n);
    if (q_out != nullptr) store_be_words(q_out, ctx->q, kQWords);
    if (a_out != nullptr) store_be_words(a_out, ctx->a, n);
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_secret_key(LR34_10_1994_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & (kSecret | kPublic)) != 0) return TAVEL_KEY_PRESENT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    // One whitened block, delivered as big-endian words, becomes x in host words.
    random::gen_secret_key(ctx->rng, ctx->secret_key.masked, 1);
    load_be_words(ctx->secret_key.masked, ctx->secret_key.masked, kQWords);
    cipher::masked_key_mask(ctx->rng, &ctx->secret_key);
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_gen_public_key(LR34_10_1994_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) != 0) return TAVEL_KEY_PRESENT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    const int n = ctx->p_len / 4;
    masked_key &sk = ctx->secret_key;
    // x as an exponent of q's length (its time does not depend on x).
    uint32_t e[kQWords];
    for (int i = 0; i < kQWords; ++i) {
        sk.masked[i] += sk.mask[i];
        e[i] = sk.masked[i];
    }
    bn::LPowerLen(ctx->a_mont, e, kQWords, ctx->public_key, 0, ctx->p, n);
    wipe(e, sizeof e);
    cipher::masked_key_mask(ctx->rng, &sk);  // a fresh mask over the plain words
    ctx->flags |= kPublic;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_secret_key(LR34_10_1994_ctx *ctx,
                                                           void *key_out, int32_t *len_out) {
    if (ctx == nullptr || len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *len_out = ctx->q_len;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    if (key_out != nullptr) {
        uint32_t x[kQWords];
        for (int i = 0; i < kQWords; ++i) x[i] = ctx->secret_key.masked[i] + ctx->secret_key.mask[i];
        store_be_words(key_out, x, kQWords);
        wipe(x, sizeof x);
        cipher::masked_key_remask(ctx->rng, &ctx->secret_key);
    }
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_get_public_key(LR34_10_1994_ctx *ctx,
                                                           void *key_out, int32_t *len_out) {
    return get_public_key(ctx, key_out, len_out);
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_secret_key(LR34_10_1994_ctx *ctx,
                                                           const void *key) {
    if (ctx == nullptr || key == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) != 0) return TAVEL_KEY_PRESENT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    cipher::masked_key_load(ctx->rng, &ctx->secret_key, key);
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_set_public_key(LR34_10_1994_ctx *ctx,
                                                           const void *key) {
    if (ctx == nullptr || key == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) != 0) return TAVEL_KEY_PRESENT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    const int n = ctx->p_len / 4;
    load_be_words(ctx->public_key, key, static_cast<std::size_t>(n));
    bn::LToMont(ctx->public_key, ctx->public_key, ctx->p, n);
    ctx->flags |= kPublic;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_secret_key(LR34_10_1994_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    wipe(ctx->secret_key.masked, kQLen);  // the mask words stay
    ctx->flags &= ~kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_clear_public_key(LR34_10_1994_ctx *ctx) {
    return clear_public_key(ctx);
}

}  // extern "C"
