// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The 256-bit field routines give the words of the multi-precision layer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.hpp"
#include "sign2001/field/field256.hpp"
#include "sign2001/ref_curve.hpp"
#include "sign2001/sign2001.hpp"

namespace {

namespace bn = tavel::bignum;
using namespace tavel::sign2001;

struct Modulus {
    const char *name;
    uint32_t w[9];  // n words then the constant word
};

void random_words(std::mt19937_64 &g, uint32_t *w, int kind) {
    for (int i = 0; i < 8; ++i) w[i] = static_cast<uint32_t>(g());
    if (kind == 1) std::memset(w, 0, 12);      // small
    if (kind == 2) std::memset(w, 0xff, 16);   // at or above most moduli
}

// a - b: no reduction when a >= b, else the least multiple of m added.
void ref_sub(const uint32_t *a, const uint32_t *b, const uint32_t *mw, uint32_t *out) {
    uint32_t diff[9] = {}, a9[9] = {}, b9[9] = {}, m9[9] = {};
    std::memcpy(a9 + 1, a, 32);
    std::memcpy(b9 + 1, b, 32);
    std::memcpy(m9 + 1, mw, 32);
    std::memcpy(diff, a9, sizeof diff);
    if (bn::LCmp(9, a9, b9) < 0) {
        // k = ceil((b - a) / m): diff = m - ((b - a) mod m), or 0
        uint32_t ba[9], q9[9], r9[9];
        std::memcpy(ba, b9, sizeof ba);
        bn::LSub(9, ba, a9);
        bn::LDivMod(9, ba, m9, q9, r9);
        const uint32_t zero[9] = {};
        std::memset(diff, 0, sizeof diff);
        if (bn::LCmp(9, r9, zero) != 0) {
            std::memcpy(diff, m9, sizeof diff);
            bn::LSub(9, diff, r9);
        }
    } else {
        bn::LSub(9, diff, b9);
    }
    std::memcpy(out, diff + 1, 32);
}

// fe_x2, fe_x3, fe_x4, fe_x7, fe_x8 against the chained additions (and the
// one subtraction of 7a = 8a - a) of the multi-precision layer.
template <class M>
void check_small_multiples(const M &m, const uint32_t *mw, const uint32_t *a) {
    uint32_t x2[8], x3[8], x4[8], x8[8], x7[8], got[8];
    std::memcpy(x2, a, 32);
    bn::LModAdd(8, x2, a, mw);
    std::memcpy(x3, x2, 32);
    bn::LModAdd(8, x3, a, mw);
    std::memcpy(x4, x2, 32);
    bn::LModAdd(8, x4, x2, mw);
    std::memcpy(x8, x4, 32);
    bn::LModAdd(8, x8, x4, mw);
    ref_sub(x8, a, mw, x7);
    const Fe fa = fe_load(a);
    Fe r;
    const struct {
        void (*f)(const M &, Fe &, const Fe &);
        const uint32_t *want;
        const char *name;
    } cases[] = {{fe_x2<M>, x2, "x2"}, {fe_x3<M>, x3, "x3"}, {fe_x4<M>, x4, "x4"},
                 {fe_x7<M>, x7, "x7"}, {fe_x8<M>, x8, "x8"}};
    for (const auto &c : cases) {
        c.f(m, r, fa);
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(c.want, got, 32)) << c.name;
        r = fa;
        c.f(m, r, r);  // in place
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(c.want, got, 32)) << c.name << " in place";
    }
}

#if defined(TAVEL_FE64)
// The portable carry chains of the fold of the built-in field against fe_x2 ... fe_x8.
template <class M, int K>
void check_portable_multiple(const Fe &a) {
    Fe want, got;
    fe_small_multiple<K>(M{}, want, a);
    detail::gost_mul_small<K, false, M>(got, a);
    EXPECT_TRUE(fe_equal(want, got)) << "portable x" << K;
}
template <class M, int... K>
void check_portable_multiples(const Fe &a) {
    (check_portable_multiple<M, K>(a), ...);
}
#endif

// The product of the kind by the multi-precision layer: a*b*R^-1 mod m, or
// a*b mod m for the kinds that hold plain residues (a*R moved in first).
template <class M>
void ref_mul(const M &, const uint32_t *a, const uint32_t *b, const uint32_t *mw, uint32_t *out) {
    if constexpr (M::kPlain) {
        bn::LToMont(out, a, mw, 8);
    } else {
        std::memcpy(out, a, 32);
    }
    bn::LMontMul(out, b, mw, 8);
}

// Runs the comparisons for one modulus kind.
template <class M>
void compare(const M &m, const uint32_t *mw, std::mt19937_64 &g, bool reduced_only) {
    for (int i = 0; i < 3000; ++i) {
        uint32_t a[8], b[8];
        random_words(g, a, i % 3);
        random_words(g, b, (i / 3) % 3);
        if (reduced_only) {
            uint32_t q8[8], r8[8];
            bn::LDivMod(8, a, mw, q8, r8);
            std::memcpy(a, r8, 32);
            bn::LDivMod(8, b, mw, q8, r8);
            std::memcpy(b, r8, 32);
        }
        Fe fa = fe_load(a), fb = fe_load(b), fr;
        uint32_t want[8], got[8];

        ref_mul(m, a, b, mw, want);
        fe_mul(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "mul " << i;

        ref_mul(m, a, a, mw, want);
        fe_sqr(m, fr, fa);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sqr " << i;

        std::memcpy(want, a, 32);
        bn::LModAdd(8, want, b, mw);
        fe_add(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "add " << i;

        uint32_t diff[8];
        ref_sub(a, b, mw, diff);
        fe_sub(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(diff, got, 32)) << "sub " << i;

        SCOPED_TRACE(i);
        check_small_multiples(m, mw, a);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

TEST(Field256, SameWordsAsTheMultiPrecisionRoutines) {
    std::mt19937_64 g(256);
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    compare(ModGost{}, d.p, g, false);
    const Modulus mods[] = {
        {"q", {}},
        {"CryptoPro-A p", {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                           0xffffffffu, 0xfffffd97u, 0}},
        {"top bit clear", {0x00000001u, 0x23456789u, 0xabcdef01u, 0x23456789u, 0xabcdef01u, 0x23456789u,
                           0xabcdef01u, 0x23456789u, 0}},
        {"one word", {0, 0, 0, 0, 0, 0, 0, 0x8000001du, 0}},
    };
    for (Modulus mo : mods) {
        SCOPED_TRACE(mo.name);
        if (std::string(mo.name) == "q") std::memcpy(mo.w, d.q, sizeof mo.w);
        mo.w[8] = bn::LMontConst(mo.w[7]);
        compare(ModRt(mo.w), mo.w, g, false);
    }
}

// The fields with their own fold (p = 2^256 - 617 and p = 2^255 + 3225,
// plain residues) on random operands and on the edges: 0, 1, 2, values
// around p, 2p - 2^256, 2^255 and 2^256, all pairs of them in products, sums
// and differences, and halves and negations of the values below p.
template <class M>
void check_fold_field(const char *name, uint32_t low_word) {
    SCOPED_TRACE(name);
    uint32_t mw[9] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                      0xffffffffu, 0xffffffffu, low_word, 0};
    if (M::kPlus) std::memset(mw, 0, 32), mw[0] = 0x80000000u, mw[7] = low_word;
    mw[8] = bn::LMontConst(mw[7]);
    const M m{};
    for (int i = 0; i < 8; ++i) ASSERT_EQ(fe_load(mw).v[i % kLimbs], m.p(i % kLimbs));
    std::mt19937_64 g(low_word);
    compare(m, mw, g, false);
    compare(m, mw, g, true);
    // edges: offsets from 0, p, 2^255 and 2^256 (mod 2^256)
    std::vector<std::array<uint32_t, 8>> edges;
    auto at = [&](const uint32_t *base, int32_t delta) {
        std::array<uint32_t, 8> w{};
        if (base != nullptr) std::memcpy(w.data(), base, 32);
        uint32_t d[8] = {};
        d[7] = static_cast<uint32_t>(delta < 0 ? -delta : delta);
        if (delta < 0) {
            bn::LSub(8, w.data(), d);
        } else {
            bn::LAdd(8, w.data(), d);
        }
        edges.push_back(w);
    };
    const uint32_t half_way[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0};
    uint32_t two_p[8];  // 2p mod 2^256
    std::memcpy(two_p, mw, 32);
    bn::LShl1(8, two_p);
    for (const int32_t d : {0, 1, 2, 3}) at(nullptr, d);
    for (const int32_t d : {-2, -1, 0, 1, 2, 617, 3225, 6450}) at(mw, d);
    for (const int32_t d : {-1, 0, 1}) at(two_p, d);
    for (const int32_t d : {-3225, -1, 0, 1, 3225}) at(half_way, d);
    for (const int32_t d : {-6450, -617, -1}) at(nullptr, d);
    Fe r;
    uint32_t want[8], got[8];
    for (const auto &a : edges) {
        for (const auto &b : edges) {
            const Fe fa = fe_load(a.data()), fb = fe_load(b.data());
            ref_mul(m, a.data(), b.data(), mw, want);
            fe_mul(m, r, fa, fb);
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << "mul";
            std::memcpy(want, a.data(), 32);
            bn::LModAdd(8, want, b.data(), mw);
            fe_add(m, r, fa, fb);
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << "add";
            ref_sub(a.data(), b.data(), mw, want);
            fe_sub(m, r, fa, fb);
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sub";
#if defined(TAVEL_FE64)
            // the portable carry chains give the same words
            Fe t;
            detail::fold_sub<M, false>(t, fa, fb);
            ASSERT_TRUE(fe_equal(r, t)) << "portable sub";
            fe_add(m, r, fa, fb);
            detail::gost_add_fold<false, M>(t, fa, fb);
            ASSERT_TRUE(fe_equal(r, t)) << "portable add";
#endif
        }
#if defined(TAVEL_FE64)
        check_portable_multiples<M, 2, 3, 4, 7, 8>(fe_load(a.data()));
#endif
        ref_mul(m, a.data(), a.data(), mw, want);
        fe_sqr(m, r, fe_load(a.data()));
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sqr";
        check_small_multiples(m, mw, a.data());
        if (bn::LCmp(8, a.data(), mw) >= 0) continue;
        // below p: half ((a + p) / 2 or a / 2) and negation (p - a, 0 for 0)
        uint32_t s9[9] = {}, p9[9] = {}, half[8], neg[8];
        std::memcpy(s9 + 1, a.data(), 32);
        std::memcpy(p9 + 1, mw, 32);
        if ((a[7] & 1u) != 0) bn::LAdd(9, s9, p9);
        for (int w = 0; w < 8; ++w) half[w] = (s9[w + 1] >> 1) | (s9[w] << 31);
        std::memcpy(neg, mw, 32);
        bn::LSub(8, neg, a.data());
        const uint32_t zero[8] = {};
        if (std::memcmp(a.data(), zero, 32) == 0) std::memset(neg, 0, 32);
        fe_half(m, r, fe_load(a.data()));
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(half, got, 32)) << "half";
        fe_neg(m, r, fe_load(a.data()));
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(neg, got, 32)) << "neg";
        fe_cneg(m, r, fe_load(a.data()), ~limb{0});
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(neg, got, 32)) << "cneg";
    }
}

TEST(Field256, FoldFieldsGiveTheMultiPrecisionValues) {
    check_fold_field<ModA>("2^256 - 617", 0xfffffd97u);
    check_fold_field<ModB>("2^255 + 3225", 0x00000c99u);
}

// The edges of the built-in field (0, 1, p - 1, p, p + 1, 2^255 - 1, 2^255,
// 2^256 - 1, values whose multiples land just below or above p or 2^256) on
// both forms of the field: small multiples and sums.
TEST(Field256, SmallMultiplesAndSumsAtTheEdges) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    std::vector<std::array<uint32_t, 8>> edges;
    auto with_low = [&](uint32_t top, uint32_t low) {
        std::array<uint32_t, 8> w{};
        w[0] = top;
        w[7] = low;
        edges.push_back(w);
    };
    for (uint32_t low : {0u, 1u, 2u, 0x430u, 0x431u, 0x432u, 0x862u, 0x1000u})
        for (uint32_t top : {0u, 0x80000000u}) with_low(top, low);
    std::array<uint32_t, 8> ones;
    ones.fill(0xffffffffu);
    edges.push_back(ones);  // 2^256 - 1
    ones[0] = 0x7fffffffu;
    edges.push_back(ones);  // 2^255 - 1
    // ceil(j*p/k) and one less for k = 2..8: multiples just above or below j*p
    for (uint32_t k = 2; k <= 8; ++k)
        for (uint32_t j = 1; j < k; ++j) {
            uint32_t jp[9] = {}, k9[9] = {}, q9[9], r9[9];
            jp[8] = 0;
            // j*p as nine words
            uint64_t c = 0;
            for (int i = 7; i >= 0; --i) {
                const uint64_t v = static_cast<uint64_t>(d.p[i]) * j + c;
                jp[i + 1] = static_cast<uint32_t>(v);
                c = v >> 32;
            }
            jp[0] = static_cast<uint32_t>(c);
            k9[8] = k;
            bn::LDivMod(9, jp, k9, q9, r9);
            std::array<uint32_t, 8> w;
            std::memcpy(w.data(), q9 + 1, 32);
            edges.push_back(w);
            const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
            bn::LAdd(8, w.data(), one);
            edges.push_back(w);
        }
    std::mt19937_64 g(78);
    for (int i = 0; i < 2000; ++i) {
        std::array<uint32_t, 8> w;
        random_words(g, w.data(), i % 3);
        if (i % 4 == 3) w[0] |= 0x80000000u;
        edges.push_back(w);
    }
    for (const auto &w : edges) {
        check_small_multiples(ModGost{}, d.p, w.data());
        check_small_multiples(GostPlain{}, d.p, w.data());
        if (::testing::Test::HasFatalFailure()) return;
#if defined(TAVEL_FE64)
        // the portable carry chains of the same fold
        check_portable_multiples<GostPlain, 2, 3, 4, 7, 8>(fe_load(w.data()));
        if (::testing::Test::HasFailure()) return;
#endif
    }
    // Sums of the edges (every pair of the fixed ones, random partners for
    // the rest) on both forms, and the portable chains of the fold.
    const size_t fixed = edges.size() - 2000;
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = 0; j < (i < fixed ? fixed : 3); ++j) {
            const auto &a = edges[i];
            const auto &b = i < fixed ? edges[j] : edges[(i * 7 + j * 13) % edges.size()];
            uint32_t want[8], got[8];
            std::memcpy(want, a.data(), 32);
            bn::LModAdd(8, want, b.data(), d.p);
            Fe r;
            fe_add(ModGost{}, r, fe_load(a.data()), fe_load(b.data()));
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << i << " " << j;
            fe_add(GostPlain{}, r, fe_load(a.data()), fe_load(b.data()));
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << i << " " << j;
#if defined(TAVEL_FE64)
            detail::gost_add_fold<false>(r, fe_load(a.data()), fe_load(b.data()));
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << "portable " << i << " " << j;
            detail::gost_add_fold<true>(r, fe_load(a.data()), fe_load(b.data()));
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(want, got, 32)) << "fold " << i << " " << j;
#endif
        }
}

// Halving, negation and conditional negation of the built-in field on both
// forms, against word arithmetic here, for the edges and random values
// (including values at or above p, where the formulas still give fixed words:
// (a + p*odd) / 2 with the carry, p - a mod 2^256 and 0 for 0).
TEST(Field256, HalvesAndNegations) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    std::mt19937_64 g(92);
    for (int i = 0; i < 6000; ++i) {
        uint32_t a[8];
        random_words(g, a, i % 3);
        if (i % 5 == 3) a[0] |= 0x80000000u;
        if (i < 8) {  // 0, 1, p - 1, p, p + 1, 2^256 - 1, 2^255, 2^255 - 1
            const uint32_t lows[] = {0, 1, 0x430, 0x431, 0x432};
            std::memset(a, 0, 32);
            if (i < 2) a[7] = static_cast<uint32_t>(i);
            if (i >= 2 && i < 5) std::memcpy(a, d.p, 32), a[7] = lows[i];
            if (i == 5) std::memset(a, 0xff, 32);
            if (i == 6) a[0] = 0x80000000u;
            if (i == 7) std::memset(a, 0xff, 32), a[0] = 0x7fffffffu;
        }
        // half: (a + p) / 2 or a / 2, nine words
        uint32_t s9[9] = {}, p9[9] = {}, half[8];
        std::memcpy(s9 + 1, a, 32);
        std::memcpy(p9 + 1, d.p, 32);
        if ((a[7] & 1u) != 0) bn::LAdd(9, s9, p9);
        for (int w = 0; w < 8; ++w) half[w] = (s9[w + 1] >> 1) | (s9[w] << 31);
        // negation: p - a mod 2^256, 0 for 0
        uint32_t neg[8], zero[8] = {};
        std::memcpy(neg, d.p, 32);
        bn::LSub(8, neg, a);
        const bool is_zero = std::memcmp(a, zero, 32) == 0;
        if (is_zero) std::memset(neg, 0, 32);
        const Fe fa = fe_load(a);
        Fe r;
        uint32_t got[8];
        auto check = [&](const auto &m, const char *form) {
            fe_half(m, r, fa);
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(half, got, 32)) << "half " << form << " " << i;
            fe_neg(m, r, fa);
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(neg, got, 32)) << "neg " << form << " " << i;
            fe_cneg(m, r, fa, ~limb{0});
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(neg, got, 32)) << "cneg " << form << " " << i;
            fe_cneg(m, r, fa, limb{0});
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(a, got, 32)) << "cneg kept " << form << " " << i;
            r = fa;
            fe_half(m, r, r);  // in place
            fe_store(got, r);
            ASSERT_EQ(0, std::memcmp(half, got, 32)) << "half in place " << form << " " << i;
        };
        check(ModGost{}, "Montgomery");
        check(GostPlain{}, "plain");
        check(ModRt(d.p), "run-time");
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The limb chains with their carry and borrow against the multi-precision
// layer, in place too.
TEST(Field256, LimbChains) {
    std::mt19937_64 g(4);
    for (int i = 0; i < 3000; ++i) {
        uint32_t a[8], b[8], want[8], got[8];
        random_words(g, a, i % 3);
        random_words(g, b, (i / 3) % 3);
        if (i % 7 == 0) std::memcpy(b, a, 32);
        const Fe fa = fe_load(a), fb = fe_load(b);
        Fe r;
        std::memcpy(want, a, 32);
        const uint32_t c = bn::LAdd(8, want, b);
        ASSERT_EQ(c, add_limbs(r.v, fa.v, fb.v)) << i;
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << i;
        std::memcpy(want, a, 32);
        const uint32_t br = bn::LSub(8, want, b);
        r = fa;
        ASSERT_EQ(br, sub_limbs(r.v, r.v, fb.v)) << i;
        fe_store(got, r);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << i;
        ASSERT_EQ(br != 0, lt_mask(fa, fb) != 0) << i;
    }
}

TEST(Field256, PowerAndMontgomeryOne) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    uint32_t e[8] = {0x12345678u, 0, 0, 0xffffffffu, 0, 0x80000000u, 1, 0x2fu}, base[8], want[8], got[8];
    std::memcpy(base, d.base.Y, 32);
    bn::LPower(base, e, want, 0, d.p, 8);
    fe_store(got, fe_pow(ModGost{}, fe_load(base), e));
    EXPECT_EQ(0, std::memcmp(want, got, 32));
    const uint32_t zero[8] = {};
    fe_store(got, fe_pow(ModGost{}, fe_load(base), zero));
    EXPECT_EQ(0, std::memcmp(d.base.Z, got, 32));  // R mod p
}

}  // namespace

namespace {

using tavel::test::RefCurve;

TEST(Field256, JacobianWordsOfTheBuildingBlocksAreTheFormulas) {
    const RefCurve ref;
    const LR34_10_2001_ctx &c = ref.c;
    std::mt19937_64 g(1363);
    RefCurve::Pt base{ref.ld(c.base.X), ref.ld(c.base.Y), ref.ld(c.base.Z)};
    for (int i = 0; i < 40; ++i) {
        uint32_t k[8];
        for (auto &w : k) w = static_cast<uint32_t>(g());
        if (i == 0) std::memcpy(k, c.q, 32);  // q: the point at infinity at the last step
        LCuPoint r;
        Tavel_LCuPower(&c.base, k, &r, &c);
        const RefCurve::Pt want = ref.power(base, k);
        ASSERT_EQ(0, std::memcmp(r.X, want.X.data(), 32)) << i;
        ASSERT_EQ(0, std::memcmp(r.Y, want.Y.data(), 32)) << i;
        ASSERT_EQ(0, std::memcmp(r.Z, want.Z.data(), 32)) << i;
        // A Jacobian base (Z not one) exercises the general addition.
        if (i % 8 == 1) {
            LCuPoint r2;
            uint32_t k2[8] = {0, 0, 0, 0, 0, 0, 0x1234u, static_cast<uint32_t>(g())};
            Tavel_LCuPower(&r, k2, &r2, &c);
            const RefCurve::Pt want2 = ref.power(want, k2);
            ASSERT_EQ(0, std::memcmp(r2.X, want2.X.data(), 32)) << i;
            ASSERT_EQ(0, std::memcmp(r2.Y, want2.Y.data(), 32)) << i;
            ASSERT_EQ(0, std::memcmp(r2.Z, want2.Z.data(), 32)) << i;
        }
    }
}

}  // namespace
