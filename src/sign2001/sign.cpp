// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 signing and verification, and the curve key agreement.
#include <cstring>

#include "../bignum/bignum.hpp"
#include "../cipher/masked_key.hpp"
#include "fast/any_curve.hpp"
#include "curve/curve.hpp"
#include "fast/fixed_base.hpp"
#include "inverse/inverse.hpp"
#include "fast/known_curves.hpp"
#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "sign2001.hpp"

using namespace tavel;
using namespace tavel::sign2001;
namespace bn = tavel::bignum;

namespace tavel::sign2001 {

// x*R*R^-1 mod q: x itself below q, x mod q above, by one product whatever
// x is (k and s are secret; no comparison decides whether to reduce).
void LReduceQ(uint32_t *x, const LR34_10_2001_ctx *ctx) noexcept {
    bn::LMontMul(x, ctx->q_r, ctx->q, kWords);
}

void LReduceQWide(uint32_t *x, const LR34_10_2001_ctx *ctx) noexcept {
    bn::LMontMul(x, ctx->q_wide_r, ctx->q_wide, kWords);
}

}  // namespace tavel::sign2001

namespace {

constexpr uint32_t kParms = TAVEL_FLAG_PARMS;
constexpr uint32_t kSecret = TAVEL_FLAG_SECRET_KEY;
constexpr uint32_t kPublic = TAVEL_FLAG_PUBLIC_KEY;
constexpr int kMaxSignTries = 1000;

// For k and the parts of a signature being made too: the one bit (a fresh
// k is drawn) leaves through status_if_zero.
bool is_zero8(const uint32_t *x) noexcept { return status_if_zero(or_words(x, kWords), 1) != 0; }

// Montgomery product modulo q on the 256-bit routines (q is odd and has its
// top bit set in every accepted record, but ModRt handles any odd q).
void mul_q(const ModRt &mq, uint32_t *a, const uint32_t *b) noexcept {
    Fe x = fe_load(a);
    fe_mul(mq, x, x, fe_load(b));
    fe_store(a, x);
}

// The affine x of k*P by the general path: double-and-add, affine form, out
// of Montgomery form.
void base_mul_x_general(const LR34_10_2001_ctx *ctx, const uint32_t *k, uint32_t *x) noexcept {
    LCuPoint pt;
    Tavel_LCuPower(&ctx->base, k, &pt, ctx);
    LCuToAffine(ctx, &pt);
    Tavel_LMontToInt(ctx, &pt);
    std::memcpy(x, pt.X, 4 * kWords);
    wipe(&pt, sizeof pt);
}

// r and s for e (already read) under the context's key. Returns 17 after
// kMaxSignTries rejected values of k.
int sign_core(LR34_10_2001_ctx *ctx, uint32_t *e, uint32_t *r, uint32_t *s) noexcept {
    const bool builtin = is_builtin_curve(ctx);
    const bool any = (ctx->curve_kind & kKindBaseOrder) != 0;
    const KnownCurve *known = builtin || !any ? nullptr : known_curve_of(ctx);
    const ModRt mq(ctx->q, true);  // e, k, r*d/R and the record's constants are below q
    if (bn::LCmp(kWords, e, ctx->q) >= 0) LReduceQ(e, ctx);
    if (is_zero8(e)) e[kWords - 1] = 1;
    uint32_t k[8], x[8], t[8], u[8];
    scoped_wipe guard(k, x, t, u);
    for (int tries = 0; tries < kMaxSignTries; ++tries) {
        random::gen_secret_key(ctx->rng, k, 1);
        bswap_words(k, kWords);
        if (builtin) {
            mul_q(mq, k, ctx->q_r);  // k mod q, for every k in the same time
        } else {
            LReduceQ(k, ctx);
        }
        if (is_zero8(k)) continue;
        // The path follows from the curve alone; each is constant time in k.
        if (builtin) {
            base_mul_x(k, x);
        } else if (known != nullptr) {
            known_base_mul_x(*known, k, x);
        } else if (any) {
            any_base_mul_x(ctx, k, x);
        } else {
            base_mul_x_general(ctx, k, x);
        }
        LReduceQWide(x, ctx);
        std::memcpy(r, x, 4 * kWords);
        if (is_zero8(r)) continue;
        std::memcpy(t, r, 4 * kWords);
        bn::LMontMulMasked(t, ctx->secret_key.masked, ctx->q, kWords);
        std::memcpy(u, k, 4 * kWords);
        mul_q(mq, u, e);
        if (builtin) {
            // t = r*d/R and u = k*e/R: their sum, times R^2 mod q (q_r2)
            // by a Montgomery product, is r*d + k*e mod q.
            Fe sum = fe_load(t);
            fe_add(mq, sum, sum, fe_load(u));
            fe_mul(mq, sum, sum, fe_load(ctx->q_r2));
            fe_store(s, sum);
            wipe(&sum, sizeof sum);
        } else {
            bn::LToMont(s, t, ctx->q, kWords);
            bn::LToMont(u, u, ctx->q, kWords);
            bn::LModAdd(kWords, s, u, ctx->q);
            LReduceQ(s, ctx);
        }
        if (is_zero8(s)) continue;
        return TAVEL_OK;
    }
    return TAVEL_BAD_PARAMETER;
}

int verify_core(const LR34_10_2001_ctx *ctx, uint32_t *e, const uint32_t *r, const uint32_t *s) noexcept {
    if (is_zero8(r)) return TAVEL_SIG_FIRST_ZERO;
    if (is_zero8(s)) return TAVEL_SIG_SECOND_ZERO;
    if (bn::LCmp(kWords, e, ctx->q) >= 0) LReduceQ(e, ctx);
    if (bn::LCmp(kWords, r, ctx->q) >= 0) return TAVEL_SIG_FIRST_RANGE;
    if (bn::LCmp(kWords, s, ctx->q) >= 0) return TAVEL_SIG_SECOND_RANGE;
    if (is_zero8(e)) e[kWords - 1] = 1;

    JPt q_plain;
    const bool fast = is_builtin_curve(ctx) && public_key_usable(&ctx->public_key, q_plain);
    const ModRt mq(ctx->q);
    uint32_t v[8], z1[8], z2[8];
    if (fast) {
        inv_mod_q(e, v);
    } else if (known_curve_of(ctx) != nullptr) {
        // q is prime, so e^(q-2) is the inverse: variable-time division
        // steps (e is public and in [1, q-1])
        fe_store(v, detail::inv_vartime(fe_load(e), detail::step_mod_of(ctx->q)));
    } else {
        static constexpr uint32_t two[8] = {0, 0, 0, 0, 0, 0, 0, 2};
        uint32_t ex[8];
        std::memcpy(v, e, sizeof v);
        mul_q(mq, v, ctx->q_r2);
        std::memcpy(ex, ctx->q, sizeof ex);
        bn::LSub(kWords, ex, two);
        const Fe vm = fe_pow(mq, fe_load(v), ex);
        Fe vi;
        fe_mul(mq, vi, vm, fe_small(1));
        fe_store(v, vi);
    }
    std::memcpy(z1, s, sizeof z1);
    mul_q(mq, z1, v);
    mul_q(mq, z1, ctx->q_r2);
    std::memcpy(z2, ctx->q, sizeof z2);
    bn::LSub(kWords, z2, r);
    mul_q(mq, z2, v);
    mul_q(mq, z2, ctx->q_r2);

    if (fast) return joint_mul_matches(z1, z2, q_plain, r) ? TAVEL_OK : TAVEL_SIG_MISMATCH;
    const int any = any_joint_mul_matches(ctx, z1, z2, r);
    if (any >= 0) return any != 0 ? TAVEL_OK : TAVEL_SIG_MISMATCH;

    LCuPoint c1, c2;
    Tavel_LCuPower(&ctx->base, z1, &c1, ctx);
    Tavel_LCuPower(&ctx->public_key, z2, &c2, ctx);
    Tavel_LCuAdd(ctx, &c1, &c2);
    LCuToAffine(ctx, &c1);
    Tavel_LMontToInt(ctx, &c1);
    LReduceQWide(c1.X, ctx);
    return std::memcmp(c1.X, r, 4 * kWords) == 0 ? TAVEL_OK : TAVEL_SIG_MISMATCH;
}

// Whether an interface point's x and y (host words) are below p and satisfy
// y^2 = x^3 + a*x + b (mod p).
bool peer_on_curve(const LR34_10_2001_ctx *ctx, const uint32_t *x, const uint32_t *y) noexcept {
    if (bn::LCmp(kWords, x, ctx->p) >= 0 || bn::LCmp(kWords, y, ctx->p) >= 0) return false;
    return with_field(ctx, [&](const auto &m) {
        const Fe r2 = fe_load(ctx->p_r2);
        Fe X, Y, lhs, rhs, t;
        fe_mul(m, X, fe_load(x), r2);
        fe_mul(m, Y, fe_load(y), r2);
        fe_sqr(m, lhs, Y);
        fe_sqr(m, rhs, X);
        fe_add(m, rhs, rhs, fe_load(ctx->a_mont));
        fe_mul(m, rhs, rhs, X);
        fe_add(m, rhs, rhs, fe_load(ctx->b_mont));
        (void)t;
        return fe_equal(lhs, rhs);
    });
}

}  // namespace

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_sign(LR34_10_2001_ctx *ctx, const void *hash, void *sig) {
    if (ctx == nullptr || hash == nullptr || sig == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    uint32_t v[3][8];
    scoped_wipe guard(v);
    load_be_words(v[0], hash, kWords);
    if (int st = sign_core(ctx, v[0], v[1], v[2])) return st;
    auto *out = static_cast<uint8_t *>(sig);
    store_be_words(out, v[1], kWords);
    store_be_words(out + kLen, v[2], kWords);
    cipher::masked_key_remask(ctx->rng, &ctx->secret_key);
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_verify(LR34_10_2001_ctx *ctx, const void *hash,
                                                   const void *sig) {
    if (ctx == nullptr || hash == nullptr || sig == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) == 0) return TAVEL_NO_KEY;
    uint32_t v[3][8];
    load_be_words(v[0], hash, kWords);
    load_be_words(v[1], sig, kWords);
    load_be_words(v[2], static_cast<const uint8_t *>(sig) + kLen, kWords);
    return verify_core(ctx, v[0], v[1], v[2]);
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_2001_gen_mutual_key(LR34_10_2001_ctx *ctx,
                                                           const LCuPoint *peer, LCuPoint *out) {
    if (ctx == nullptr || peer == nullptr || out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    // The peer's point must lie on the curve: multiplying a point of another
    // curve (invalid-curve attack) would hand out d modulo its small order.
    LCuPoint pt = *peer;
    bswap_words(pt.X, kWords);
    bswap_words(pt.Y, kWords);
    if (!peer_on_curve(ctx, pt.X, pt.Y)) return TAVEL_BAD_PARAMETER;

    masked_key &sk = ctx->secret_key;
    // A secret that is 0 modulo q, or a shared point at infinity, gives a
    // value anyone knows: refused, nothing written, nothing drawn (d lives
    // in a local wiped on every return).
    uint32_t d[kWords];
    for (int i = 0; i < kWords; ++i) d[i] = sk.masked[i] + sk.mask[i];
    LCuPoint res;
    scoped_wipe guard(d, res, pt);
    if (int st = refuse_zero_mod_q(ctx, d)) return st;
    LCuToJacobian(ctx, &pt);
    Tavel_LIntToMont(ctx, &pt);
    Tavel_LCuPower(&pt, d, &res, ctx);
    if (int st = refuse_infinity(&res)) return st;
    cipher::masked_key_remask(ctx->rng, &sk);
    LCuToAffine(ctx, &res);
    Tavel_LMontToInt(ctx, &res);
    bswap_words(res.X, kWords);
    bswap_words(res.Y, kWords);
    *out = res;
    return TAVEL_OK;
}

}  // extern "C"
