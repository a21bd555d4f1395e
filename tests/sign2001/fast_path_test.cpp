// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The curve fast paths against the building blocks: the generated tables,
// signing's k*P on edge and patterned scalars, verification's z1*P + z2*Q
// on public keys and scalars that make the sum meet its own terms.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "sign2001/fast/fixed_base.hpp"
#include "sign2001/sign2001.hpp"
#include "tavel.h"

namespace {

using tavel::sign2001::LR34_10_2001_default_parms;
namespace s01 = tavel::sign2001;

const LR34_10_2001_ctx *ctx() { return &LR34_10_2001_default_parms; }

struct Scalar {
    uint32_t w[8];  // interface words, word 0 most significant
};

Scalar small(uint32_t v) {
    Scalar s{};
    s.w[7] = v;
    return s;
}
Scalar pow2(int bit) {
    Scalar s{};
    s.w[7 - bit / 32] = 1u << (bit % 32);
    return s;
}
Scalar q_minus(const Scalar &d) {
    Scalar s;
    std::memcpy(s.w, ctx()->q, 32);
    tavel::bignum::LSub(8, s.w, d.w);
    return s;
}
Scalar q_minus(uint32_t v) { return q_minus(small(v)); }
Scalar q_minus_pow2(int bit) { return q_minus(pow2(bit)); }
Scalar filled(uint32_t word, uint32_t top) {
    Scalar s;
    for (auto &w : s.w) w = word;
    s.w[0] = top;
    return s;
}

// Scalars in [1, q-1] with runs of ones and zeros at both ends, every
// window boundary pattern and both sides of 2^255.
std::vector<Scalar> edge_scalars() {
    std::vector<Scalar> v;
    for (uint32_t k = 1; k <= 130; ++k) v.push_back(small(k));
    for (uint32_t k = 1; k <= 130; ++k) v.push_back(q_minus(k));
    for (int b = 1; b < 256; ++b) {
        v.push_back(pow2(b));
        v.push_back(q_minus_pow2(b - 1));
    }
    for (uint32_t top : {0x7fffffffu, 0x55555555u, 0x2aaaaaaau, 0x00000001u, 0x3f03f03fu})
        for (uint32_t word : {0xffffffffu, 0x00000000u, 0x55555555u, 0xaaaaaaaau, 0x0fc0fc0fu, 0xf03f03f0u}) {
            Scalar s = filled(word, top);
            if (top == 1u && word == 0) s.w[7] = 1;
            v.push_back(s);
        }
    v.push_back(filled(0, 0x80000000u));  // 2^255
    Scalar s = filled(0xffffffffu, 0x80000000u);  // 2^255 + 2^128 - 1, below q
    s.w[1] = s.w[2] = s.w[3] = 0;
    v.push_back(s);
    return v;
}

LCuPoint affine(LCuPoint pt) {
    s01::LCuToAffine(ctx(), &pt);
    Tavel_LMontToInt(ctx(), &pt);
    return pt;
}

// x of k*B by double-and-add.
void slow_x(const LCuPoint &base, const uint32_t *k, uint32_t *x) {
    LCuPoint r;
    Tavel_LCuPower(&base, k, &r, ctx());
    const LCuPoint a = affine(r);
    std::memcpy(x, a.X, 32);
}

// (x mod q) of z1*P + z2*Q by double-and-add, and whether the sum is at infinity.
bool slow_joint_x(const uint32_t *z1, const uint32_t *z2, const LCuPoint &q, uint32_t *x) {
    LCuPoint c1, c2;
    Tavel_LCuPower(&ctx()->base, z1, &c1, ctx());
    Tavel_LCuPower(&q, z2, &c2, ctx());
    Tavel_LCuAdd(ctx(), &c1, &c2);
    const uint32_t zero[8] = {};
    if (std::memcmp(c1.Z, zero, 32) == 0) return false;
    const LCuPoint a = affine(c1);
    std::memcpy(x, a.X, 32);
    s01::LReduceQWide(x, ctx());
    return true;
}

// The words of a table entry's coordinate, as interface words.
void fe_words(uint32_t *w, const s01::Fe &f) { s01::fe_store(w, f); }

void expect_entry(const s01::AffinePt &e, const uint32_t *k, const char *what, int i, int j) {
    LCuPoint r;
    Tavel_LCuPower(&ctx()->base, k, &r, ctx());
    const LCuPoint a = affine(r);
    uint32_t x[8], y[8];
    fe_words(x, e.x);
    fe_words(y, e.y);
    ASSERT_EQ(0, std::memcmp(x, a.X, 32)) << what << " " << i << " " << j;
    ASSERT_EQ(0, std::memcmp(y, a.Y, 32)) << what << " " << i << " " << j;
}

TEST(Sign2001FastPathTables, EveryEntryIsItsMultipleOfTheBasePoint) {
    for (int i = 0; i < s01::kTableWindows; ++i)
        for (int j = 0; j < s01::kTableEntries; ++j) {
            // (2j+1) * 2^(wi) mod q as 2j+1 sums of 2^(wi)
            const Scalar unit = pow2(s01::kTableWindow * i);
            uint32_t k[8] = {};
            for (int t = 0; t < 2 * j + 1; ++t) tavel::bignum::LModAdd(8, k, unit.w, ctx()->q);
            expect_entry(s01::kBaseTable[i][j], k, "comb", i, j);
        }
    for (int j = 0; j < (1 << (s01::kOddWidth - 2)); ++j) {
        const Scalar k = small(static_cast<uint32_t>(2 * j + 1));
        expect_entry(s01::kBaseOdd[j], k.w, "odd", 0, j);
    }
}

TEST(Sign2001FastPaths, FixedBaseOnEdgeAndPatternedScalars) {
    for (const Scalar &k : edge_scalars()) {
        uint32_t fast[8], slow[8];
        s01::base_mul_x(k.w, fast);
        slow_x(ctx()->base, k.w, slow);
        ASSERT_EQ(0, std::memcmp(fast, slow, 32)) << std::hex << k.w[0] << " " << k.w[7];
    }
}

// Public keys: the base point itself, its negative, small and random
// multiples, in Jacobian form (as key generation leaves them) and with Z
// one (as a loaded key).
std::vector<LCuPoint> public_keys() {
    std::vector<LCuPoint> keys;
    std::mt19937_64 g(7);
    std::vector<Scalar> d = {small(1), q_minus(1), small(2), small(3), small(15), small(16),
                             q_minus(2), pow2(128), q_minus_pow2(200)};
    for (int i = 0; i < 4; ++i) {
        Scalar s;
        for (auto &w : s.w) w = static_cast<uint32_t>(g());
        s.w[0] &= 0x7fffffffu;
        d.push_back(s);
    }
    for (size_t i = 0; i < d.size(); ++i) {
        LCuPoint q;
        Tavel_LCuPower(&ctx()->base, d[i].w, &q, ctx());
        if (i % 2 == 1) {
            q = affine(q);
            s01::LCuToJacobian(ctx(), &q);
            Tavel_LIntToMont(ctx(), &q);
        }
        keys.push_back(q);
    }
    return keys;
}

TEST(Sign2001FastPaths, JointMultiplicationOnEdgeScalarsAndKeys) {
    const std::vector<LCuPoint> keys = public_keys();
    const std::vector<Scalar> edges = edge_scalars();
    std::mt19937_64 g(2001);
    int mismatched = 0;
    for (size_t kq = 0; kq < keys.size(); ++kq) {
        const LCuPoint &q = keys[kq];
        ASSERT_TRUE(s01::public_key_usable(&q));
        for (size_t n = 0; n < 120; ++n) {
            // pairs of edge scalars, and equal pairs: with Q a small multiple
            // of P the partial sums meet the table entries (doubling and
            // cancelling inside the chain), and for Q = -P the sum vanishes
            const Scalar &z1 = edges[(n * 37 + kq * 11) % edges.size()];
            const Scalar &z2 = n % 3 == 0 ? z1 : edges[static_cast<size_t>(g() % edges.size())];
            uint32_t x[8];
            if (!slow_joint_x(z1.w, z2.w, q, x)) {
                const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
                EXPECT_FALSE(s01::joint_mul_matches(z1.w, z2.w, &q, one));
                ++mismatched;
                continue;
            }
            ASSERT_TRUE(s01::joint_mul_matches(z1.w, z2.w, &q, x)) << kq << " " << n;
            x[7] ^= 1;
            ASSERT_FALSE(s01::joint_mul_matches(z1.w, z2.w, &q, x)) << kq << " " << n;
            x[7] ^= 1;
            x[0] ^= 0x00010000u;
            ASSERT_FALSE(s01::joint_mul_matches(z1.w, z2.w, &q, x)) << kq << " " << n;
        }
    }
    EXPECT_GT(mismatched, 0);  // Q = -P with z1 = z2 reaches infinity
}

// r between p and q is never the x of a point (x is below p).
TEST(Sign2001FastPaths, JointMultiplicationRejectsRAtOrAboveP) {
    const Scalar z1 = small(5), z2 = small(9);
    uint32_t r[8];
    std::memcpy(r, ctx()->p, 32);
    EXPECT_FALSE(s01::joint_mul_matches(z1.w, z2.w, &ctx()->base, r));
    r[7] += 1;
    EXPECT_FALSE(s01::joint_mul_matches(z1.w, z2.w, &ctx()->base, r));
}

}  // namespace
