// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The plain form of the built-in field (products through 2^256 = -0x862)
// and the paths built on it give the values of the Montgomery routines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "bignum/bignum.hpp"
#include "sign2001/curve/curve.hpp"
#include "sign2001/field/field256.hpp"
#include "sign2001/fast/fixed_base.hpp"
#include "sign2001/inverse/inverse.hpp"
#include "sign2001/sign2001.hpp"
#include "tavel.h"

namespace {

namespace bn = tavel::bignum;
using namespace tavel::sign2001;

const LR34_10_2001_ctx &builtin() { return LR34_10_2001_default_parms; }

// a*b mod p by the multi-precision layer: (a*R^2*R^-1) * b * R^-1.
void ref_plain_mul(const uint32_t *a, const uint32_t *b, uint32_t *out) {
    std::memcpy(out, a, 32);
    bn::LMontMul(out, builtin().p_r2, builtin().p, 8);
    bn::LMontMul(out, b, builtin().p, 8);
}

// Whether the point's words are the limbs of P.
bool same_words(const JPt &P, const LCuPoint &q) {
    const JPt Q = pt_load(&q);
    return fe_equal(P.X, Q.X) && fe_equal(P.Y, Q.Y) && fe_equal(P.Z, Q.Z);
}

void words_of(std::mt19937_64 &g, uint32_t *w, int kind) {
    for (int i = 0; i < 8; ++i) w[i] = static_cast<uint32_t>(g());
    if (kind == 1) std::memset(w, 0, 20);                       // small
    if (kind == 2) std::memset(w, 0xff, 32);                    // 2^256 - 1
    if (kind == 3) {                                            // just below or above p
        std::memcpy(w, builtin().p, 32);
        w[7] += static_cast<uint32_t>(g() % 5) - 2u;
    }
    if (kind == 4) w[0] |= 0x80000000u;                         // top bit set
}

TEST(PlainField, ProductsAndSquaresAreExactForAnyOperands) {
    std::mt19937_64 g(2001);
    for (int i = 0; i < 20000; ++i) {
        uint32_t a[8], b[8], want[8], got[8];
        words_of(g, a, i % 5);
        words_of(g, b, (i / 5) % 5);
        const Fe fa = fe_load(a), fb = fe_load(b);
        Fe r;
        ref_plain_mul(a, b, want);
        plain_mul(r, fa, fb);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "mul " << i;
        detail::plain_mul_c(r, fa, fb);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "portable mul " << i;
        ref_plain_mul(a, a, want);
        plain_sqr(r, fa);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sqr " << i;
        detail::plain_mul_c(r, fa, fa);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "portable sqr " << i;
        r = fa;
        plain_mul(r, r, fb);  // in place
        ref_plain_mul(a, b, want);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "mul in place " << i;
        r = fa;
        plain_sqr(r, r);
        ref_plain_mul(a, a, want);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sqr in place " << i;
    }
    // Products whose fold carries out of 2^256 (the result then needs one or
    // two subtractions of p): (2^256 - 1) * b for b near 2^256 / 0x863.
    Fe ones;
    for (limb &w : ones.v) w = ~limb{0};
    const uint32_t carry_b[][8] = {
        {0x001e8642u, 0x88a505d7u, 0xb2bc2796u, 0x1e493603u, 0x93bbcc03u, 0x56af46f2u, 0x0ca3978cu, 0x94546b52u},
        {0x003d0c85u, 0x114a0bafu, 0x65784f2cu, 0x3c926c07u, 0x27779806u, 0xad5e8de4u, 0x19472f19u, 0x28a8d6a2u},
    };
    for (const auto &bw : carry_b) {
        uint32_t a[8], want[8], got[8];
        fe_store(a, ones);
        ref_plain_mul(a, bw, want);
        Fe r;
        plain_mul(r, ones, fe_load(bw));
        fe_store(got, r);
        EXPECT_EQ(0, std::memcmp(want, got, 32));
        detail::plain_mul_c(r, ones, fe_load(bw));
        fe_store(got, r);
        EXPECT_EQ(0, std::memcmp(want, got, 32));
    }
    // Results in [2^255, p), where bit 255 alone does not decide: a * 1.
    for (const uint32_t low : {0u, 1u, 0x42fu, 0x430u, 0x431u, 0x432u}) {
        const uint32_t a[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, low};
        const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        uint32_t want[8], got[8];
        ref_plain_mul(a, one, want);
        Fe r;
        plain_mul(r, fe_load(a), fe_load(one));
        fe_store(got, r);
        EXPECT_EQ(0, std::memcmp(want, got, 32)) << low;
        plain_sqr(r, fe_load(a));
        fe_store(got, r);
        ref_plain_mul(a, a, want);
        EXPECT_EQ(0, std::memcmp(want, got, 32)) << low;
    }
}

TEST(PlainField, FormsConvertBothWays) {
    std::mt19937_64 g(7);
    for (int i = 0; i < 5000; ++i) {
        uint32_t a[8], want[8], got[8];
        words_of(g, a, i % 5);
        // to the plain form: a*R^-1 mod p
        std::memcpy(want, a, 32);
        static constexpr uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        bn::LMontMul(want, one, builtin().p, 8);
        fe_store(got, fe_to_plain(fe_load(a)));
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << i;
        // and back: a*R mod p
        std::memcpy(want, a, 32);
        bn::LMontMul(want, builtin().p_r2, builtin().p, 8);
        fe_store(got, fe_from_plain(fe_load(a)));
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << i;
    }
}

// The exported double-and-add (plain form inside) against the same loop on
// the Montgomery routines of the built-in field and on the run-time field.
TEST(PlainField, ScalarMultiplicationGivesTheMontgomeryWords) {
    const LR34_10_2001_ctx *ctx = &builtin();
    const Curve c(ctx);
    std::mt19937_64 g(11);
    LCuPoint base = ctx->base;
    for (int i = 0; i < 2000; ++i) {
        uint32_t k[8];
        for (auto &w : k) w = static_cast<uint32_t>(g());
        if (i % 4 == 1) std::memset(k, 0, 24);  // short scalars
        if (i % 50 == 2) std::memset(k, 0, 32);
        LCuPoint got;
        ASSERT_EQ(0, Tavel_LCuPower(&base, k, &got, ctx));
        JPt want;
        const bool inf = power(ModGost{}, c, pt_load(&base), k, want);
        ASSERT_TRUE(same_words(want, got)) << i;
        ASSERT_EQ(inf ? uint32_t{LCU_MONTGOMERY} : base.flags, got.flags) << i;
        if (i % 20 == 0) {
            JPt rt;
            power(ModRt(ctx->p), c, pt_load(&base), k, rt);
            ASSERT_TRUE(fe_equal(rt.X, want.X) && fe_equal(rt.Y, want.Y) && fe_equal(rt.Z, want.Z));
        }
        // the affine form against the Montgomery routines
        LCuPoint aff = got;
        LCuToAffine(ctx, &aff);
        JPt wa = want;
        to_affine(ModGost{}, ctx->p, wa);
        ASSERT_TRUE(same_words(wa, aff)) << i;
        // next base: a Jacobian point with Z != 1 half of the time
        if (i % 2 == 0) {
            base = got;
            if ((base.flags & 0x80u) == 0 || fe_is_zero(fe_load(base.Z))) base = ctx->base;
        } else {
            base = ctx->base;
        }
    }
}

}  // namespace

namespace {

TEST(PlainField, TableReadsAgree) {
    using namespace tavel::sign2001;
    for (int i = 0; i < kTableWindows; ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(kTableEntries); ++j)
            for (int v = 0; v < 3; ++v) {
                Fe x, y;
                table_lookup(i, j, x, y, v);
                ASSERT_TRUE(fe_equal(x, kBaseTable[i][j].x) && fe_equal(y, kBaseTable[i][j].y))
                    << i << " " << j << " " << v;
            }
}

}  // namespace

namespace {

// A base point with a coordinate at or above p keeps the Montgomery loop (its
// subtractions leave such values as they are): same words as that loop.
TEST(PlainField, UnreducedBaseKeepsTheMontgomeryWords) {
    const LR34_10_2001_ctx *ctx = &LR34_10_2001_default_parms;
    const Curve c(ctx);
    std::mt19937_64 g(5);
    for (int i = 0; i < 200; ++i) {
        LCuPoint base = ctx->base;
        // X + p or Y + p where that stays below 2^256, or Z = p + small
        if (i % 3 == 2) {
            std::memcpy(base.Z, ctx->p, 32);
            base.Z[7] += static_cast<uint32_t>(i);
        } else {
            uint32_t *coord = (i % 3 == 0) ? base.X : base.Y;
            uint32_t save[8];
            std::memcpy(save, coord, 32);
            if (bn::LAdd(8, coord, ctx->p) != 0) std::memcpy(coord, save, 32);
        }
        uint32_t k[8];
        for (auto &w : k) w = static_cast<uint32_t>(g());
        LCuPoint got;
        Tavel_LCuPower(&base, k, &got, ctx);
        JPt want;
        power(ModGost{}, c, pt_load(&base), k, want);
        ASSERT_TRUE(same_words(want, got)) << i;
    }
}

// e * e^-1 = 1 (mod q) by the multi-precision layer, for random e and the edges.
TEST(PlainField, InverseModuloQ) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    std::mt19937_64 g(3);
    for (int i = 0; i < 3000; ++i) {
        uint32_t e[8], v[8], quot[8], rem[8];
        for (auto &w : e) w = static_cast<uint32_t>(g());
        if (i % 7 == 1) std::memset(e, 0, 24);
        bn::LDivMod(8, e, d.q, quot, rem);
        std::memcpy(e, rem, 32);
        if (i == 0) {
            std::memset(e, 0, 32);
            e[7] = 1;
        }
        if (i == 1) {
            std::memcpy(e, d.q, 32);
            e[7] -= 1;
        }
        if (i == 2) {
            std::memset(e, 0, 32);
            e[7] = 2;
        }
        if (bn::LCmp(8, e, std::array<uint32_t, 8>{}.data()) == 0) continue;
        inv_mod_q(e, v);
        // e * v * R^-1 * R^2 * R^-1 = e * v
        uint32_t t[8];
        std::memcpy(t, e, 32);
        bn::LMontMul(t, v, d.q, 8);
        bn::LMontMul(t, d.q_r2, d.q, 8);
        const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        ASSERT_EQ(0, std::memcmp(t, one, 32)) << i;
        ASSERT_LT(bn::LCmp(8, v, d.q), 0) << i;
    }
}

}  // namespace
