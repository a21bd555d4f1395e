// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The rescheduled double-and-add of the built-in field gives the words and
// the infinity flag of the step-by-step formulas, on the exact rare paths too.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bignum/bignum.hpp"
#include "sign2001/curve/curve.hpp"
#include "sign2001/field/field256.hpp"
#include "sign2001/sign2001.hpp"
#include "tavel.h"

namespace {

namespace bn = tavel::bignum;
using namespace tavel::sign2001;

const LR34_10_2001_ctx &builtin() { return LR34_10_2001_default_parms; }

// A field element below p: random, small, zero, one, p - 1, p - 2, or one
// at or above 2^255.
Fe element(std::mt19937_64 &g, int kind) {
    uint32_t w[8];
    for (auto &x : w) x = static_cast<uint32_t>(g());
    w[0] &= 0x7fffffffu;
    switch (kind) {
        case 1: std::memset(w, 0, 24); break;
        case 2: std::memset(w, 0, 32); break;
        case 3: std::memset(w, 0, 32); w[7] = 1; break;
        case 4: case 5:
            std::memcpy(w, builtin().p, 32);
            w[7] -= static_cast<uint32_t>(kind - 3);
            break;
        case 6:
            std::memset(w, 0, 32);
            w[0] = 0x80000000u;
            w[7] = static_cast<uint32_t>(g() % 0x431u);
            break;
        default: break;
    }
    return fe_load(w);
}

void scalar(std::mt19937_64 &g, uint32_t *k, int kind) {
    for (int i = 0; i < 8; ++i) k[i] = static_cast<uint32_t>(g());
    if (kind == 1) std::memset(k, 0, 28);          // a few bits
    if (kind == 2) std::memset(k, 0, 32);          // zero
    if (kind == 3) std::memset(k, 0xff, 32);       // all ones
    if (kind == 4) k[0] |= 0x80000000u;            // top bit set
}

void expect_same(const JPt &want, bool want_inf, const JPt &got, bool got_inf, int i) {
    EXPECT_TRUE(fe_equal(want.X, got.X)) << i;
    EXPECT_TRUE(fe_equal(want.Y, got.Y)) << i;
    EXPECT_TRUE(fe_equal(want.Z, got.Z)) << i;
    EXPECT_EQ(want_inf, got_inf) << i;
}

// KA*a + KB*b (or KA*a - KB*b) by repeated fe_add and one fe_sub per unit
// of KB: the chains the combined forms stand for.
Fe chained(const Fe &a, unsigned ka, const Fe &b, unsigned kb, bool neg) {
    const GostPlain m;
    Fe r{};
    for (unsigned i = 0; i < ka; ++i) fe_add(m, r, r, a);
    for (unsigned i = 0; i < kb; ++i) {
        if (neg) {
            fe_sub(m, r, r, b);
        } else {
            fe_add(m, r, r, b);
        }
    }
    return r;
}

template <unsigned KA, unsigned KB, bool Neg>
void check_lin(const Fe &a, const Fe &b, int i) {
    const Fe want = chained(a, KA, b, KB, Neg);
    Fe got, got_c;
    gost_lin<KA, KB, Neg>(got, a, b);
    gost_lin_c<KA, KB, Neg>(got_c, a, b);
    EXPECT_TRUE(fe_equal(want, got)) << KA << " " << KB << " " << Neg << " " << i;
    EXPECT_TRUE(fe_equal(want, got_c)) << KA << " " << KB << " " << Neg << " " << i;
}

// Any 256-bit value: an element below p, or one of p .. 2^256 - 1 (the
// range of a product left unreduced).
Fe any_value(std::mt19937_64 &g, int kind) {
    if (kind < 8) return element(g, kind);
    uint32_t w[8];
    for (auto &x : w) x = static_cast<uint32_t>(g());
    if (kind == 8) std::memset(w, 0xff, 32);  // 2^256 - 1
    if (kind == 9) {                           // p + small
        std::memcpy(w, builtin().p, 32);
        w[7] += static_cast<uint32_t>(g() % 64);
    }
    w[0] |= 0x80000000u;
    return fe_load(w);
}

// Every combination the step uses on any 256-bit operands (with the edges
// 0, 1, small, p - 1, p + small, 2^256 - 1), and sums and differences of
// reduced ones, against the chained field sums.
TEST(CurvePower, SmallCombinationsAreTheChainedSums) {
    std::mt19937_64 g(7);
    const GostPlain m;
    for (int i = 0; i < 4000; ++i) {
        const Fe a = any_value(g, i % 11), b = any_value(g, (i / 11) % 11);
        check_lin<3, 7, false>(a, b, i);
        check_lin<3, 1, false>(a, b, i);
        check_lin<1, 8, true>(a, b, i);
        check_lin<4, 1, true>(a, b, i);
        check_lin<1, 2, true>(a, b, i);
        check_lin<1, 1, true>(a, b, i);
        check_lin<1, 1, false>(a, b, i);
        if (i % 11 < 8 && (i / 11) % 11 < 8) {  // below p
            Fe want, got;
            fe_add(m, want, a, b);
            gost_add(got, a, b);
            EXPECT_TRUE(fe_equal(want, got)) << i;
            fe_sub(m, want, a, b);
            gost_sub(got, a, b);
            EXPECT_TRUE(fe_equal(want, got)) << i;
        }
        if (::testing::Test::HasFailure()) return;
    }
}

// The partly reduced products: below 2^256 and congruent to the reduced
// ones, for any operands (taken back below p by a product with one).
TEST(CurvePower, LazyProductsAreCongruent) {
    std::mt19937_64 g(8);
    const GostPlain m;
    for (int i = 0; i < 4000; ++i) {
        const Fe a = any_value(g, i % 11), b = any_value(g, (i / 11) % 11);
        Fe want, got;
        fe_mul(m, want, a, b);
        lazy_mul(m, got, a, b);
        fe_mul(m, got, got, fe_small(1));
        EXPECT_TRUE(fe_equal(want, got)) << i;
        fe_sqr(m, want, a);
        lazy_sqr(m, got, a);
        fe_mul(m, got, got, fe_small(1));
        EXPECT_TRUE(fe_equal(want, got)) << i;
        if (::testing::Test::HasFailure()) return;
    }
}

// The partly reduced sums and differences: below 2^256 and congruent to the
// field sums for any operands, also where folding the carry back carries
// again (a - b just below 0, a + b just above 2^256); gost_canon brings them
// below p and gost_is_zero_lazy knows both forms of zero.
TEST(CurvePower, LazySumsAndDifferencesAreCongruent) {
    std::mt19937_64 g(9);
    const Fe p = modulus_of(ModGost{});
    for (int i = 0; i < 6000; ++i) {
        const Fe a = any_value(g, i % 11);
        Fe b = any_value(g, (i / 11) % 11);
        Fe near{};  // 0 .. 0x862
        near.v[0] = static_cast<limb>(g() % 0x863);
        if (i % 3 == 1) add_limbs(b.v, a.v, near.v);  // b = a + small: a - b = -small
        if (i % 3 == 2) {                              // b = 2^256 - a + small: a + b = 2^256 + small
            const Fe zero{};
            sub_limbs(b.v, zero.v, a.v);
            add_limbs(b.v, b.v, near.v);
        }
        Fe got = a;
        gost_sub_lazy(got, got, b);
        gost_canon(got);
        EXPECT_TRUE(fe_equal(chained(a, 1, b, 1, true), got)) << i;
        gost_add_lazy(got, a, b);
        gost_canon(got);
        EXPECT_TRUE(fe_equal(chained(a, 1, b, 1, false), got)) << i;
        if (::testing::Test::HasFailure()) return;
    }
    Fe one = fe_small(1);
    EXPECT_TRUE(gost_is_zero_lazy(Fe{}));
    EXPECT_TRUE(gost_is_zero_lazy(p));
    EXPECT_FALSE(gost_is_zero_lazy(one));
    add_limbs(one.v, one.v, p.v);  // p + 1
    EXPECT_FALSE(gost_is_zero_lazy(one));
    gost_canon(one);
    EXPECT_TRUE(fe_equal(one, fe_small(1)));
}

// One random base (Z one or not, Y zero now and then) and scalar: the
// rescheduled loop against the step-by-step one.
template <class M>
void check_step(const M &m, const Curve &c, std::mt19937_64 &g, int i) {
    JPt B{element(g, static_cast<int>(g() % 8)), element(g, static_cast<int>(g() % 8)), fe_small(1)};
    if (i % 3 != 0) B.Z = element(g, static_cast<int>(g() % 8));
    if (i % 37 == 5) B.Y = Fe{};
    uint32_t k[8];
    scalar(g, k, i % 6);
    JPt want, got;
    const bool want_inf = power(m, c, B, k, want);
    const bool got_inf = power_reduced(m, c, B, k, got);
    expect_same(want, want_inf, got, got_inf, i);
}

// Random bases and curve constants (points need not lie on a curve: every
// rewritten term is an identity of the field), with Y or Z zero now and then
// for the doubling's infinity, against the step-by-step loop.
TEST(CurvePower, RescheduledLoopGivesTheWordsOfTheFormulas) {
    const LR34_10_2001_ctx *ctx = &builtin();
    const Curve plain_curve = [&] {
        Curve c(ctx);
        c.a = fe_to_plain(c.a);
        c.half = fe_to_plain(c.half);
        return c;
    }();
    std::mt19937_64 g(2001);
    for (int i = 0; i < 600; ++i) {
        Curve c = plain_curve;
        switch (i % 4) {
            case 1: c.a_seven = false; break;                         // a = 7 by the product
            case 2: c.half_exact = false; break;                      // 1/2 by the product
            case 3:                                                   // any a, any "half"
                c.a_seven = c.half_exact = false;
                c.a = element(g, static_cast<int>(g() % 8));
                c.half = element(g, static_cast<int>(g() % 8));
                break;
            default: break;
        }
        check_step(GostPlain{}, c, g, i);
        if (::testing::Test::HasFailure()) return;
    }
}

// The same on the fields with their own fold (every value fully reduced
// there): random curve constants, 1/2 by the product or by the halving.
template <class M>
void check_fold_reschedule(uint64_t seed) {
    const M m{};
    std::mt19937_64 g(seed);
    for (int i = 0; i < 300; ++i) {
        Curve c(&builtin());
        c.a_seven = false;
        c.a = element(g, static_cast<int>(g() % 8));
        c.half_exact = i % 2 == 0;
        if (c.half_exact) {
            fe_half(m, c.half, fe_small(1));
        } else {
            c.half = element(g, static_cast<int>(g() % 8));
        }
        check_step(m, c, g, i);
        if (::testing::Test::HasFailure()) return;
    }
}

TEST(CurvePower, RescheduledLoopOnTheFoldFields) {
    check_fold_reschedule<ModA>(617);
    check_fold_reschedule<ModB>(3225);
}

// Scalars around the group order make the last steps meet the base
// (W = 0 with R = 0: the doubling; with R != 0: infinity), for the
// generator and a Jacobian multiple of it, through the exported function
// against the Montgomery loop.
TEST(CurvePower, ScalarsAtTheOrderTakeTheExactPaths) {
    const LR34_10_2001_ctx *ctx = &builtin();
    const Curve c(ctx);
    LCuPoint jac;
    const uint32_t seven[8] = {0, 0, 0, 0, 0, 0, 0, 7};
    Tavel_LCuPower(&ctx->base, seven, &jac, ctx);
    const LCuPoint *bases[] = {&ctx->base, &jac};
    const int32_t deltas[] = {-3, -2, -1, 0, 1, 2, 3};
    for (const LCuPoint *base : bases) {
        for (int32_t delta : deltas) {
            uint32_t k[8], d[8] = {};
            std::memcpy(k, ctx->q, 32);
            d[7] = static_cast<uint32_t>(delta < 0 ? -delta : delta);
            if (delta < 0) bn::LSub(8, k, d); else bn::LAdd(8, k, d);
            LCuPoint got;
            Tavel_LCuPower(base, k, &got, ctx);
            JPt want;
            const bool inf = power(ModGost{}, c, pt_load(base), k, want);
            expect_same(want, delta == 0, pt_load(&got), inf, delta);  // infinity at the order only
            EXPECT_EQ(inf ? uint32_t{LCU_MONTGOMERY} : base->flags, got.flags) << delta;
        }
    }
}

}  // namespace
