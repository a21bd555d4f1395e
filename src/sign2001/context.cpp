// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 context: parameters, key generation and key access.
#include <cstddef>
#include <cstring>

#include "../bignum/bignum.hpp"
#include "../cipher/masked_key.hpp"
#include "fast/any_curve.hpp"
#include "curve/curve.hpp"
#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "sign2001.hpp"

using namespace tavel;
using namespace tavel::sign2001;
namespace bn = tavel::bignum;

namespace tavel::sign2001 {

bool is_builtin_curve(const LR34_10_2001_ctx *ctx) noexcept {
    constexpr std::size_t from = offsetof(LR34_10_2001_ctx, a_mont);
    constexpr std::size_t to = offsetof(LR34_10_2001_ctx, flags);
    return std::memcmp(reinterpret_cast<const uint8_t *>(ctx) + from,
                       reinterpret_cast<const uint8_t *>(&LR34_10_2001_default_parms) + from,
                       to - from) == 0;
}

}  // namespace tavel::sign2001

namespace {

constexpr uint32_t kParms = TAVEL_FLAG_PARMS;
constexpr uint32_t kSecret = TAVEL_FLAG_SECRET_KEY;
constexpr uint32_t kPublic = TAVEL_FLAG_PUBLIC_KEY;

bool be_odd(const void *num) noexcept { return (static_cast<const uint8_t *>(num)[kLen - 1] & 1u) != 0; }
bool be_above_one(const void *num) noexcept {
    const auto *b = static_cast<const uint8_t *>(num);
    for (int i = 0; i < kLen - 1; ++i)
        if (b[i] != 0) return true;
    return b[kLen - 1] > 1;
}

// Converts the coordinate words of an interface point between host and
// interface order.
void swap_xy(LCuPoint *pt) noexcept {
    bswap_words(pt->X, kWords);
    bswap_words(pt->Y, kWords);
}

// Builds the record from the caller's values (lengths and parity already tested).
void build_custom(LR34_10_2001_ctx *ctx, const void *p, int32_t p_len, const void *q,
                  int32_t q_len, const void *a, const void *b, const LCuPoint *base) noexcept {
    constexpr int n = kWords, s = kWords;
    ctx->p_len = p_len;
    load_be_words(ctx->p, p, n);
    ctx->q_len = q_len;
    load_be_words(ctx->q, q, s);
    ctx->p[n] = bn::LMontConst(ctx->p[n - 1]);
    ctx->q[s] = bn::LMontConst(ctx->q[s - 1]);
    load_be_words(ctx->a_mont, a, n);
    load_be_words(ctx->b_mont, b, n);
    std::memcpy(ctx->p_r2, bn::one_of(n), 4 * n);
    bn::LToMont(ctx->p_r2, ctx->p_r2, ctx->p, n);
    bn::LToMont(ctx->p_r2, ctx->p_r2, ctx->p, n);
    std::memcpy(ctx->q_r2, bn::one_of(s), 4 * s);
    bn::LToMont(ctx->q_r2, ctx->q_r2, ctx->q, s);
    bn::LToMont(ctx->q_r2, ctx->q_r2, ctx->q, s);
    bn::LMontMul(ctx->a_mont, ctx->p_r2, ctx->p, n);
    bn::LMontMul(ctx->b_mont, ctx->p_r2, ctx->p, n);
    ctx->base = *base;
    bswap_words(ctx->base.X, n);
    bswap_words(ctx->base.Y, n);
    bswap_words(ctx->base.Z, n);
    LCuToJacobian(ctx, &ctx->base);
    Tavel_LIntToMont(ctx, &ctx->base);
    std::memset(ctx->q_wide, 0, sizeof ctx->q_wide);
    std::memcpy(ctx->q_wide + (n - s), ctx->q, 4 * (s + 1));
    bn::LToMont(ctx->q_r, bn::one_of(s), ctx->q, s);
    bn::LToMont(ctx->q_wide_r, bn::one_of(n), ctx->q_wide, n);
    static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
    uint32_t e[8];
    std::memcpy(e, ctx->p, sizeof e);
    bn::LSub(n, e, two);
    std::memcpy(ctx->half_mont, two, sizeof two);
    bn::LMontMul(ctx->half_mont, ctx->p_r2, ctx->p, n);
    bn::LPower(ctx->half_mont, e, ctx->half_mont, 0, ctx->p, n);
    ctx->curve_kind = curve_kind_of(ctx);
}

}  // namespace

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear(LR34_10_2001_ctx *ctx) {
    return clear_ctx(ctx, kMagic);
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_parms(LR34_10_2001_ctx *ctx, Random_ctx *rng,
                                                      const void *p, int32_t p_len,
                                                      const void *q, int32_t q_len,
                                                      const void *a, const void *b,
                                                      const LCuPoint *base) {
    // The built-in substitution box's tables are constant: nothing to expand.
    if (ctx == nullptr || rng == nullptr) return TAVEL_NULL_ARG;
    if (q_len != kLen) return TAVEL_BAD_LENGTH;
    if ((ctx->flags & kParms) != 0) return TAVEL_ALREADY_INIT;
    const bool custom = p != nullptr && q != nullptr && a != nullptr && b != nullptr &&
                        base != nullptr;
    if (custom) {
        // The record's fields hold eight words; Montgomery arithmetic needs
        // odd moduli, and a modulus of 0 or 1 leaves nothing to compute in.
        if (p_len != kLen) return TAVEL_BAD_LENGTH;
        if (!be_odd(p) || !be_odd(q) || !be_above_one(p) || !be_above_one(q))
            return TAVEL_BAD_PARAMETER;
    }
    if (ctx->magic != kMagic) clear_record(ctx, kMagic);
    if (!custom) {
        *ctx = LR34_10_2001_default_parms;
        ctx->rng = rng;
        return TAVEL_OK;
    }
    ctx->rng = rng;
    build_custom(ctx, p, p_len, q, q_len, a, b, base);
    ctx->flags |= kParms;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_parms(LR34_10_2001_ctx *ctx, void *p_out,
                                                      int32_t *p_len_out, void *q_out,
                                                      int32_t *q_len_out, void *a_out,
                                                      void *b_out, LCuPoint *base_out) {
    if (ctx == nullptr || p_len_out == nullptr || q_len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *p_len_out = ctx->p_len;
    *q_len_out = ctx->q_len;
    if (p_out != nullptr) store_be_words(p_out, ctx->p, kWords);
    if (q_out != nullptr) store_be_words(q_out, ctx->q, kWords);
    uint32_t t[8];
    if (a_out != nullptr) {
        std::memcpy(t, ctx->a_mont, sizeof t);
        bn::LMontMul(t, bn::one_of(kWords), ctx->p, kWords);
        store_be_words(a_out, t, kWords);
    }
    if (b_out != nullptr) {
        std::memcpy(t, ctx->b_mont, sizeof t);
        bn::LMontMul(t, bn::one_of(kWords), ctx->p, kWords);
        store_be_words(b_out, t, kWords);
    }
    if (base_out != nullptr) {
        LCuPoint pt = ctx->base;
        LCuToAffine(ctx, &pt);
        Tavel_LMontToInt(ctx, &pt);
        swap_xy(&pt);
        *base_out = pt;
    }
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_secret_key(LR34_10_2001_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & (kSecret | kPublic)) != 0) return TAVEL_KEY_PRESENT;
    // A multiple of q would give the point at infinity: drawn again.
    do {
        random::gen_secret_key(ctx->rng, ctx->secret_key.masked, 1);
        bswap_words(ctx->secret_key.masked, kWords);
    } while (refuse_zero_mod_q(ctx, ctx->secret_key.masked) != 0);
    cipher::masked_key_mask(ctx->rng, &ctx->secret_key);
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_public_key(LR34_10_2001_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) != 0) return TAVEL_KEY_PRESENT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    masked_key &sk = ctx->secret_key;
    // A secret that is 0 modulo q, or a result at infinity, would publish the
    // point at infinity: refused, nothing written, nothing drawn. The plain d
    // lives in a local wiped on every return; the re-mask draws as the mask
    // over the record's words did.
    uint32_t d[kWords];
    for (int i = 0; i < kWords; ++i) d[i] = sk.masked[i] + sk.mask[i];
    LCuPoint pub;
    scoped_wipe guard(d, pub);
    if (int st = refuse_zero_mod_q(ctx, d)) return st;
    Tavel_LCuPower(&ctx->base, d, &pub, ctx);
    if (int st = refuse_infinity(&pub)) return st;
    cipher::masked_key_remask(ctx->rng, &sk);
    ctx->public_key = pub;
    ctx->flags |= kPublic;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_secret_key(LR34_10_2001_ctx *ctx, void *key_out,
                                                           int32_t *len_out) {
    if (ctx == nullptr || len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *len_out = ctx->q_len;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (key_out != nullptr) {
        uint32_t d[8];
        for (int i = 0; i < kWords; ++i) d[i] = ctx->secret_key.masked[i] + ctx->secret_key.mask[i];
        store_be_words(key_out, d, kWords);
        wipe(d, sizeof d);
        cipher::masked_key_remask(ctx->rng, &ctx->secret_key);
    }
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_get_public_key(LR34_10_2001_ctx *ctx,
                                                           LCuPoint *point_out, int32_t *len_out) {
    if (ctx == nullptr || len_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    *len_out = ctx->p_len;
    if ((ctx->flags & kPublic) == 0) return TAVEL_NO_KEY;
    if (point_out != nullptr) {
        LCuPoint pt = ctx->public_key;
        LCuToAffine(ctx, &pt);
        Tavel_LMontToInt(ctx, &pt);
        swap_xy(&pt);
        *point_out = pt;
    }
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_secret_key(LR34_10_2001_ctx *ctx, const void *key) {
    if (ctx == nullptr || key == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) != 0) return TAVEL_KEY_PRESENT;
    uint32_t d[kWords];
    load_be_words(d, key, kWords);
    const int degenerate = refuse_zero_mod_q(ctx, d);  // 0, q, ...: no usable key
    wipe(d, sizeof d);
    if (degenerate != 0) return degenerate;
    cipher::masked_key_load(ctx->rng, &ctx->secret_key, key);
    ctx->flags |= kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_set_public_key(LR34_10_2001_ctx *ctx,
                                                           const LCuPoint *point) {
    if (ctx == nullptr || point == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) != 0) return TAVEL_KEY_PRESENT;
    ctx->public_key = *point;
    swap_xy(&ctx->public_key);
    LCuToJacobian(ctx, &ctx->public_key);
    Tavel_LIntToMont(ctx, &ctx->public_key);
    ctx->flags |= kPublic;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_secret_key(LR34_10_2001_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    wipe(ctx->secret_key.masked, sizeof ctx->secret_key.masked);
    ctx->flags &= ~kSecret;
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_clear_public_key(LR34_10_2001_ctx *ctx) {
    if (ctx == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    wipe(&ctx->public_key, sizeof ctx->public_key);
    ctx->flags &= ~kPublic;
    return TAVEL_OK;
}

}  // extern "C"
