// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 signing and verification.
//
// Work buffer of Tavel_LSign and Tavel_LCheck: 24 host words, h in words
// 0..7, r in 8..15, the second half of the signature (sigma) in 16..23.
#include "../bignum/bignum.hpp"
#include "../cipher/masked_key.hpp"
#include "../frame/frame.hpp"
#include "../random/random.hpp"
#include "sign94.hpp"

using namespace tavel;
using namespace tavel::sign94;
namespace bn = tavel::bignum;

namespace {

constexpr int s = kQWords;
constexpr int kBufWords = 3 * s;

// With sound parameters a k is rejected with probability near 2^-255; a
// thousand rejections in a row mean parameters that can never sign (a
// generator that is 0 modulo p, for instance).
constexpr int kMaxAttempts = 1000;

// Also for k and for the parts of a signature being made: their one bit
// (a fresh k is drawn) leaves through status_if_zero.
bool is_zero(const uint32_t *a, int n) noexcept {
    return status_if_zero(or_words(a, static_cast<std::size_t>(n)), 1) != 0;
}

// h := h mod q; a result of 0 becomes 1.
void reduce_hash(uint32_t *h, const uint32_t *q) noexcept {
    if (bn::LCmp(s, h, q) >= 0) {
        uint32_t quot[s], rem[s];
        bn::LDivMod(s, h, q, quot, rem);
        for (int i = 0; i < s; ++i) h[i] = rem[i];
    }
    if (is_zero(h, s)) h[s - 1] = 1;
}

// v mod q, v of n words, without a branch on v (a^k mod p gives r). v is
// folded from its top chunk of s words down, acc = acc*R + chunk with
// R = 2^(32s), everything times R (Montgomery form) through products with
// R^2 mod q: each has an operand below q (q is odd, set_parms refuses
// others), so each result is fully reduced; the last product divides by R.
void mod_q(const uint32_t *v, const uint32_t *q, int n, uint32_t *out) noexcept {
    uint32_t r2[s] = {}, acc[s], t[s];
    if ((q[0] >> 31) != 0) {
        bn::LSub(s, r2, q);  // R - q = R mod q: q is above R/2
    } else {
        bn::LToMont(r2, bn::one_of(s), q, s);
    }
    bn::LToMont(r2, r2, q, s);
    const int top = n % s == 0 ? s : n % s;  // words of the top chunk
    for (int i = 0; i < s; ++i) acc[i] = i < s - top ? 0 : v[i - (s - top)];
    bn::LMontMul(acc, r2, q, s);
    for (int pos = top; pos < n; pos += s) {
        bn::LMontMul(acc, r2, q, s);
        for (int i = 0; i < s; ++i) t[i] = v[pos + i];
        bn::LMontMul(t, r2, q, s);
        bn::LModAdd(s, acc, t, q);
    }
    bn::LMontMul(acc, bn::one_of(s), q, s);
    for (int i = 0; i < s; ++i) out[i] = acc[i];
    wipe(acc, sizeof acc);
    wipe(t, sizeof t);
}

// Whether q is the q of a built-in set (a prime).
bool q_known_prime(const uint32_t *q) noexcept {
    uint32_t d512 = 0, d1024 = 0;
    for (int i = 0; i < s; ++i) {
        d512 |= q[i] ^ LR34_10_1994_parms_512.q[i];
        d1024 |= q[i] ^ LR34_10_1994_parms_1024.q[i];
    }
    return d512 == 0 || d1024 == 0;
}

int sign(LR34_10_1994_ctx *ctx, uint32_t *buf) noexcept {
    const int n = ctx->p_len / 4;
    const uint32_t *q = ctx->q;
    uint32_t *h = buf;
    reduce_hash(h, q);

    uint32_t k[s], v[bn::kMaxWords], r[s], t[s], u[s], sigma[s];
    uint32_t B[2 * s];  // the masked key as one 16-word operand
    for (int i = 0; i < s; ++i) {
        B[i] = ctx->secret_key.masked[i];
        B[s + i] = ctx->secret_key.mask[i];
    }
    scoped_wipe guard(k, v, t, u, sigma, B);

    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        random::gen_secret_key(ctx->rng, k, 1);
        load_be_words(k, k, s);
        bn::LToMont(k, k, q, s);                  // k*R_q mod q ...
        bn::LMontMul(k, bn::one_of(s), q, s);     // ... times R_q^-1: k mod q
        if (is_zero(k, s)) continue;

        bn::LPowerLen(ctx->a_mont, k, s, v, 1, ctx->p, n);  // a^k mod p, time fixed by q's length
        mod_q(v, q, n, r);
        if (is_zero(r, s)) continue;

        // sigma = (x*r + k*h) mod q; x is used only through its two masked halves.
        for (int i = 0; i < s; ++i) t[i] = r[i], u[i] = k[i];
        bn::LMontMulMasked(t, B, q, s);  // r*x*R_q^-1
        bn::LMontMul(u, h, q, s);        // k*h*R_q^-1
        bn::LToMont(sigma, t, q, s);     // r*x
        bn::LToMont(u, u, q, s);         // k*h
        bn::LModAdd(s, sigma, u, q);
        if (is_zero(sigma, s)) continue;

        for (int i = 0; i < s; ++i) {
            buf[s + i] = r[i];
            buf[2 * s + i] = sigma[i];
        }
        return TAVEL_OK;
    }
    return TAVEL_BAD_PARAMETER;
}

int check(LR34_10_1994_ctx *ctx, uint32_t *buf) noexcept {
    const int n = ctx->p_len / 4;
    const uint32_t *q = ctx->q;
    uint32_t *h = buf;
    const uint32_t *r = buf + s;
    const uint32_t *sigma = buf + 2 * s;

    if (is_zero(r, s)) return TAVEL_SIG_FIRST_ZERO;
    if (is_zero(sigma, s)) return TAVEL_SIG_SECOND_ZERO;
    if (bn::LCmp(s, h, q) >= 0) {
        uint32_t quot[s], rem[s];
        bn::LDivMod(s, h, q, quot, rem);
        for (int i = 0; i < s; ++i) h[i] = rem[i];
    }
    if (bn::LCmp(s, r, q) >= 0) return TAVEL_SIG_FIRST_RANGE;
    if (bn::LCmp(s, sigma, q) >= 0) return TAVEL_SIG_SECOND_RANGE;
    if (is_zero(h, s)) h[s - 1] = 1;

    // v = h^(q-2) mod q, the inverse of h when q is prime: then found by the
    // extended Euclidean algorithm (h and q are public).
    uint32_t t[s], v[s], w[s];
    if (!q_known_prime(q) || bn::LInverseVar(v, h, q, s) != 0) {
        uint32_t e[s];
        for (int i = 0; i < s; ++i) e[i] = q[i];
        bn::LSub(s, e, bn::one_of(s));
        bn::LSub(s, e, bn::one_of(s));
        bn::LToMont(t, h, q, s);
        bn::LPower(t, e, v, 1, q, s);
    }

    // z1 = sigma*v mod q and z2 = (q - r)*v mod q.
    uint32_t z1[s], z2[s];
    for (int i = 0; i < s; ++i) w[i] = sigma[i];
    bn::LMontMul(w, v, q, s);
    bn::LToMont(z1, w, q, s);
    for (int i = 0; i < s; ++i) w[i] = q[i];
    bn::LSub(s, w, r);
    bn::LMontMul(w, v, q, s);
    bn::LToMont(z2, w, q, s);

    // u = (a^z1 * y^z2 mod p) mod q, one joint exponentiation.
    uint32_t u1[bn::kMaxWords], u[s];
    bn::LPowerPair(ctx->a_mont, z1, ctx->public_key, z2, s, u1, 1, ctx->p, n);
    mod_q(u1, q, n, u);

    uint32_t diff = 0;
    for (int i = 0; i < s; ++i) diff |= u[i] ^ r[i];
    return diff == 0 ? TAVEL_OK : TAVEL_SIG_MISMATCH;
}

}  // namespace

extern "C" {

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_sign(LR34_10_1994_ctx *ctx, const void *hash,
                                                 void *sig_out) {
    if (ctx == nullptr || hash == nullptr || sig_out == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kSecret) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    uint32_t buf[kBufWords] = {};
    scoped_wipe guard(buf);
    load_be_words(buf, hash, s);
    if (int st = sign(ctx, buf)) return st;
    store_be_words(sig_out, buf + s, 2 * s);
    cipher::masked_key_remask(ctx->rng, &ctx->secret_key);
    return TAVEL_OK;
}

TAVEL_API int TAVEL_CALL Tavel_LR34_10_1994_verify(LR34_10_1994_ctx *ctx, const void *hash,
                                                   const void *sig) {
    if (ctx == nullptr || hash == nullptr || sig == nullptr) return TAVEL_NULL_ARG;
    if ((ctx->flags & kParms) == 0) return TAVEL_NOT_INIT;
    if ((ctx->flags & kPublic) == 0) return TAVEL_NO_KEY;
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    uint32_t buf[kBufWords];
    load_be_words(buf, hash, s);
    load_be_words(buf + s, sig, 2 * s);
    return check(ctx, buf);
}

// Building blocks on host words; the interface functions above make the
// pointer and state tests. Both refuse (17) a record whose lengths set_parms
// could not have stored.
TAVEL_API int TAVEL_CALL Tavel_LSign(LR34_10_1994_ctx *ctx, uint32_t *buf) {
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    return sign(ctx, buf);
}

TAVEL_API int TAVEL_CALL Tavel_LCheck(LR34_10_1994_ctx *ctx, uint32_t *buf) {
    if (!lengths_ok(ctx)) return TAVEL_BAD_PARAMETER;
    return check(ctx, buf);
}

}  // extern "C"
