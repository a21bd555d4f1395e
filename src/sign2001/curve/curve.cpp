// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The exported curve building blocks and the affine/Jacobian conversions.
#include <cstring>

#include "curve.hpp"
#include "../fast/any_curve.hpp"
#include "../../frame/frame.hpp"
#include "../fast/known_curves.hpp"
#include "../sign2001.hpp"

namespace tavel::sign2001 {

namespace {
constexpr uint32_t kGostP[9] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0x00000431u, 0x883b2b2fu};
}

Curve::Curve(const LR34_10_2001_ctx *ctx) noexcept
    : a(fe_load(ctx->a_mont)), half(fe_load(ctx->half_mont)), r2(fe_load(ctx->p_r2)) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    const bool field = is_gost_field(ctx);
    a_seven = field && std::memcmp(ctx->a_mont, d.a_mont, sizeof d.a_mont) == 0;
    half_exact = field && std::memcmp(ctx->half_mont, d.half_mont, sizeof d.half_mont) == 0;
}

int meet_from_of(const LR34_10_2001_ctx *ctx, const LCuPoint *base) noexcept {
    // Bit i (from the top, i = 0..255) doubles the running multiple m*B,
    // 1 <= m < 2^i, and adds B to 2m*B. The step is exceptional only if the
    // order of B divides m (infinity), 2m (Y = 0), 2m - 1 or 2m + 1 (equal or
    // opposite points), all below 2^(i+1). An order that q divides is at
    // least q, so for such a base only the bits with 2^(i+1) > q can be.
    // (Before the first set bit the steps run on B and are dropped.)
    if (!order_has_q(ctx, base)) return 0;
    int top = 0;  // index of q's leading bit, counted from the top
    while (top < 255 && ((ctx->q[top >> 5] >> (31 - (top & 31))) & 1u) == 0) ++top;
    return 255 - top;
}

bool is_gost_field(const LR34_10_2001_ctx *ctx) noexcept {
    return std::memcmp(ctx->p, kGostP, sizeof kGostP) == 0;
}

void LCuToJacobian(const LR34_10_2001_ctx *ctx, LCuPoint *point) noexcept {
    Fe z = fe_small(1);
    if ((point->flags & LCU_MONTGOMERY) != 0) {
        with_field(ctx, [&](const auto &m) { fe_mul(m, z, z, fe_load(ctx->p_r2)); });
        point->flags = LCU_MONTGOMERY | LCU_Z_ONE;
    } else {
        point->flags = LCU_Z_ONE;
    }
    fe_store(point->Z, z);
}

void LCuToAffine(const LR34_10_2001_ctx *ctx, LCuPoint *point) noexcept {
    const bool came_mont = (point->flags & LCU_MONTGOMERY) != 0;
    if (!came_mont) Tavel_LIntToMont(ctx, point);
    JPt P = pt_load(point);
    if (is_gost_field(ctx)) {
        // The same values in the plain form (faster products), and back.
        JPt Q = pt_to_plain(P);
        to_affine(GostPlain{}, ctx->p, Q);
        P = pt_from_plain(Q);
        wipe(&Q, sizeof Q);
    } else {
        // every product there has an operand below p: the one, the power
        // and Z^-2 so far
        to_affine(ModRt(ctx->p, true), ctx->p, P);
    }
    pt_store(point, P);
    wipe(&P, sizeof P);
    if (came_mont) {
        point->flags = LCU_MONTGOMERY;
    } else {
        Tavel_LMontToInt(ctx, point);
        point->flags = 0;
    }
}

}  // namespace tavel::sign2001

using namespace tavel::sign2001;

extern "C" {

TAVEL_API uint32_t TAVEL_CALL Tavel_LIntToMont(const LR34_10_2001_ctx *ctx, LCuPoint *point) {
    with_field(ctx, [&](const auto &m) {
        const Fe r2 = fe_load(ctx->p_r2);
        JPt P = pt_load(point);
        fe_mul(m, P.X, P.X, r2);
        fe_mul(m, P.Y, P.Y, r2);
        fe_mul(m, P.Z, P.Z, r2);
        pt_store(point, P);
    }, true);  // products by R^2 mod p: one operand below p
    point->flags |= LCU_MONTGOMERY;
    return point->flags;
}

TAVEL_API uint32_t TAVEL_CALL Tavel_LMontToInt(const LR34_10_2001_ctx *ctx, LCuPoint *point) {
    with_field(ctx, [&](const auto &m) {
        const Fe one = fe_small(1);
        JPt P = pt_load(point);
        fe_mul(m, P.X, P.X, one);
        fe_mul(m, P.Y, P.Y, one);
        fe_mul(m, P.Z, P.Z, one);
        pt_store(point, P);
    }, true);  // products by one: one operand below p
    point->flags &= ~LCU_MONTGOMERY;
    return point->flags;
}

TAVEL_API int TAVEL_CALL Tavel_LCuDub(const LR34_10_2001_ctx *ctx, LCuPoint *point) {
    const Curve c(ctx);
    const bool inf = with_field(ctx, [&](const auto &m) {
        JPt P = pt_load(point);
        const bool r = dub(m, c, P);
        pt_store(point, P);
        return r;
    });
    if (inf) point->flags = LCU_MONTGOMERY;
    return 0;
}

TAVEL_API int TAVEL_CALL Tavel_LCuAdd(const LR34_10_2001_ctx *ctx, LCuPoint *point,
                                      const LCuPoint *other) {
    const Curve c(ctx);
    const bool inf = with_field(ctx, [&](const auto &m) {
        JPt P = pt_load(point);
        const JPt Q = pt_load(other);
        const bool r = add(m, c, P, Q, z_is_one(m, Q.Z));
        pt_store(point, P);
        return r;
    });
    if (inf) point->flags = LCU_MONTGOMERY;
    return 0;
}

TAVEL_API int TAVEL_CALL Tavel_LCuPower(const LCuPoint *base, const uint32_t *k,
                                        LCuPoint *result, const LR34_10_2001_ctx *ctx) {
    const Curve c(ctx);
    const uint32_t flags = base->flags;
    JPt R;
    const JPt B = pt_load(base);
    const int meet_from = meet_from_of(ctx, base);
    limb inf;
    if (is_gost_field(ctx) && pt_canonical(B)) {
        // Every value of the double-and-add is a field element below p, so
        // the plain form computes the same values with faster products.
        Curve cp = c;
        cp.a = fe_to_plain(c.a);
        cp.half = fe_to_plain(c.half);
        JPt Rp;
        inf = power_reduced(GostPlain{}, cp, pt_to_plain(B), k, Rp, meet_from);
        R = pt_from_plain(Rp);
        tavel::wipe(&Rp, sizeof Rp);
    } else if (fold_power(ctx, B, k, R, inf, meet_from)) {
        // the same on the field of p's own fold (CryptoPro-A and B, TC26-256-A)
    } else {
        // A base below p keeps every value of the double-and-add below p.
        inf = with_field(ctx, [&](const auto &m) { return power(m, c, B, k, R, meet_from); },
                         pt_below(B, ctx->p));
    }
    pt_store(result, R);
    // 0x80 for the point at infinity, else the base's word: the bits the
    // two share (0x80 for a base in Montgomery form) do not depend on k.
    result->flags = flags ^ ((flags ^ LCU_MONTGOMERY) & static_cast<uint32_t>(inf));
    tavel::wipe(&R, sizeof R);
    return 0;
}

}  // extern "C"
