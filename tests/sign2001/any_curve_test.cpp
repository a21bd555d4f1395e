// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The curves people use (RFC 4357, RFC 7836) set through the custom path:
// the parameter sets themselves, the any-curve fixed window and joint
// multiplication against the double-and-add on random and edge scalars, and
// signatures of the fast paths against those of the double-and-add path
// from the same generator state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.hpp"
#include "frame/frame.hpp"
#include "sign2001/curve/curve.hpp"
#include "sign2001/fast/any_curve.hpp"
#include "sign2001/fast/known_curves.hpp"
#include "sign2001/sign2001.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

namespace s01 = tavel::sign2001;
namespace bn = tavel::bignum;
using tavel::test::forced_rng;
using tavel::test::from_hex;

struct CurveHex {
    const char *name, *p, *a, *b, *q, *x, *y;
    uint32_t cofactor;
};

// Typed from RFC 4357 section 11.4 (CryptoPro A, B, C; XchA and XchB are A
// and C) and RFC 7836 appendix A.2 (the Weierstrass form of the 256-bit
// twisted Edwards set A, cofactor 4); and the example curve of the standard.
const CurveHex kCurves[] = {
    {"CryptoPro-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
     "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
     "00000000000000000000000000000000000000000000000000000000000000a6",
     "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
     "0000000000000000000000000000000000000000000000000000000000000001",
     "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14", 1},
    {"CryptoPro-B", "8000000000000000000000000000000000000000000000000000000000000c99",
     "8000000000000000000000000000000000000000000000000000000000000c96",
     "3e1af419a269a5f866a7d3c25c3df80ae979259373ff2b182f49d4ce7e1bbc8b",
     "800000000000000000000000000000015f700cfff1a624e5e497161bcc8a198f",
     "0000000000000000000000000000000000000000000000000000000000000001",
     "3fa8124359f96680b83d1c3eb2c070e5c545c9858d03ecfb744bf8d717717efc", 1},
    {"CryptoPro-C", "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d759b",
     "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d7598",
     "000000000000000000000000000000000000000000000000000000000000805a",
     "9b9f605f5a858107ab1ec85e6b41c8aa582ca3511eddfb74f02f3a6598980bb9",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "41ece55743711a8c3cbf3783cd08c0ee4d4dc440d4641a8f366e550dfdb3bb67", 1},
    {"TC26-256-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
     "c2173f1513981673af4892c23035a27ce25e2013bf95aa33b22c656f277e7335",
     "295f9bae7428ed9ccc20e7c359a9d41a22fccd9108e17bf7ba9337a6f8ae9513",
     "400000000000000000000000000000000fd8cddfc87b6635c115af556c360c67",
     "91e38443a5e82c0d880923425712b2bb658b9196932e02c78b2582fe742daa28",
     "32879423ab1a0375895786c4bb46e9565fde0b5344766740af268adb32322e5c", 4},
    {"test curve", "8000000000000000000000000000000000000000000000000000000000000431",
     "0000000000000000000000000000000000000000000000000000000000000007",
     "5fbff498aa938ce739b8e022fbafef40563f6e6a3472fc2a514c0ce9dae23b7e",
     "8000000000000000000000000000000150fe8a1892976154c59cfc193accf5b3",
     "0000000000000000000000000000000000000000000000000000000000000002",
     "08e2a8a0e65147d4bd6316030e16d19c85c97f0a9ca267122b96abbcea7e8fc8", 1},
};

using Bytes = std::vector<uint8_t>;

LCuPoint iface_point(const Bytes &x, const Bytes &y) {
    LCuPoint g{};
    std::memcpy(g.X, x.data(), 32);
    std::memcpy(g.Y, y.data(), 32);
    return g;
}

int set_curve(LR34_10_2001_ctx *c, Random_ctx *rng, const CurveHex &h, const LCuPoint *base = nullptr) {
    const Bytes p = from_hex(h.p), q = from_hex(h.q), a = from_hex(h.a), b = from_hex(h.b);
    const LCuPoint g = base != nullptr ? *base : iface_point(from_hex(h.x), from_hex(h.y));
    Tavel_LR34_10_2001_clear(c);
    return Tavel_LR34_10_2001_set_parms(c, rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g);
}

LCuPoint affine(const LR34_10_2001_ctx *c, LCuPoint pt) {
    s01::LCuToAffine(c, &pt);
    Tavel_LMontToInt(c, &pt);
    return pt;
}

// The curves of the table, and CryptoPro-C with the base point 7G: a curve
// that only its parameters describe.
struct Curves {
    std::vector<LR34_10_2001_ctx> ctx;
    std::vector<std::string> names;
    Random_ctx rng = forced_rng();
    Curves() {
        for (const CurveHex &h : kCurves) {
            LR34_10_2001_ctx c;
            EXPECT_EQ(set_curve(&c, &rng, h), TAVEL_OK) << h.name;
            ctx.push_back(c);
            names.push_back(h.name);
        }
        const LR34_10_2001_ctx &cc = ctx[2];
        uint32_t seven[8] = {0, 0, 0, 0, 0, 0, 0, 7};
        LCuPoint g7;
        Tavel_LCuPower(&cc.base, seven, &g7, &cc);
        g7 = affine(&cc, g7);
        tavel::bswap_words(g7.X, 8);
        tavel::bswap_words(g7.Y, 8);
        LR34_10_2001_ctx c;
        EXPECT_EQ(set_curve(&c, &rng, kCurves[2], &g7), TAVEL_OK);
        ctx.push_back(c);
        names.push_back("CryptoPro-C, base 7G");
    }
};

struct Scalar {
    uint32_t w[8];
};

// Uniform in [1, q-1].
Scalar random_below_q(std::mt19937_64 &g, const uint32_t *q) {
    for (;;) {
        Scalar s;
        for (auto &w : s.w) w = static_cast<uint32_t>(g());
        const int shift = __builtin_clz(q[0]);
        s.w[0] &= shift == 0 ? ~0u : (~0u >> shift);
        uint32_t acc = 0;
        for (const uint32_t w : s.w) acc |= w;
        if (acc != 0 && bn::LCmp(8, s.w, q) < 0) return s;
    }
}

// Scalars k whose comb sums (even and odd windows of the signed 6-bit
// recoding) are equal points: A0 - A1 = q, found with Python integers by
// recoding q and alternating the signs of its digits. The other known sets
// have no such k below q.
const char *const kCombMeets[][2] = {
    {"ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",  // CryptoPro-A
     "e07e07e07e07e07e07e07e07e07e07e0ed990ff1614550f85a05e3163699a713"},
    {"9b9f605f5a858107ab1ec85e6b41c8aa582ca3511eddfb74f02f3a6598980bb9",  // CryptoPro-C
     "841e9840db7d9e86530149a674c030b5d9d4bcd0e6c27a8cefaec27a19601439"},
};

// 1..64, q-1..q-64 (the last window digit meets the table entry), 2^i and
// q - 2^i, and the scalars of kCombMeets.
std::vector<Scalar> edge_scalars(const uint32_t *q) {
    std::vector<Scalar> v;
    for (const auto &meet : kCombMeets) {
        Scalar mq, k;
        std::memcpy(mq.w, from_hex(meet[0]).data(), 32);
        std::memcpy(k.w, from_hex(meet[1]).data(), 32);
        tavel::bswap_words(mq.w, 8);
        tavel::bswap_words(k.w, 8);
        if (std::memcmp(mq.w, q, 32) == 0) v.push_back(k);
    }
    for (uint32_t k = 1; k <= 64; ++k) {
        Scalar s{};
        s.w[7] = k;
        v.push_back(s);
        Scalar t;
        std::memcpy(t.w, q, 32);
        bn::LSub(8, t.w, s.w);
        v.push_back(t);
    }
    for (int b = 1; b < 255; ++b) {
        Scalar s{};
        s.w[7 - b / 32] = 1u << (b % 32);
        if (bn::LCmp(8, s.w, q) >= 0) continue;
        v.push_back(s);
        Scalar t;
        std::memcpy(t.w, q, 32);
        bn::LSub(8, t.w, s.w);
        v.push_back(t);
    }
    return v;
}

// x of k*B by the double-and-add.
void slow_x(const LR34_10_2001_ctx *c, const LCuPoint &base, const uint32_t *k, uint32_t *x) {
    LCuPoint r;
    Tavel_LCuPower(&base, k, &r, c);
    const LCuPoint a = affine(c, r);
    std::memcpy(x, a.X, 32);
}

// y^2 = x^3 + a x + b (mod p) for interface bytes, by the multi-precision layer.
bool on_curve(const CurveHex &h) {
    uint32_t p[9], a[8], b[8], x[8], y[8], r2[8];
    const Bytes pb = from_hex(h.p), ab = from_hex(h.a), bb = from_hex(h.b), xb = from_hex(h.x),
                yb = from_hex(h.y);
    tavel::load_be_words(p, pb.data(), 8);
    tavel::load_be_words(a, ab.data(), 8);
    tavel::load_be_words(b, bb.data(), 8);
    tavel::load_be_words(x, xb.data(), 8);
    tavel::load_be_words(y, yb.data(), 8);
    p[8] = bn::LMontConst(p[7]);
    // plain products as Montgomery products by R^2, then by 1
    std::memcpy(r2, bn::one_of(8), 32);
    bn::LToMont(r2, r2, p, 8);
    bn::LToMont(r2, r2, p, 8);
    auto mul = [&](uint32_t *u, const uint32_t *v) {
        bn::LMontMul(u, v, p, 8);
        bn::LMontMul(u, r2, p, 8);
    };
    uint32_t lhs[8], rhs[8];
    std::memcpy(lhs, y, 32);
    mul(lhs, y);
    std::memcpy(rhs, x, 32);
    mul(rhs, x);
    bn::LModAdd(8, rhs, a, p);
    mul(rhs, x);
    bn::LModAdd(8, rhs, b, p);
    return std::memcmp(lhs, rhs, 32) == 0;
}

TEST(Sign2001AnyCurve, ParameterSetsLieOnTheirCurvesWithPrimeOrderBase) {
    for (const CurveHex &h : kCurves) {
        EXPECT_TRUE(on_curve(h)) << h.name;
        Random_ctx rng = forced_rng();
        LR34_10_2001_ctx c;
        ASSERT_EQ(set_curve(&c, &rng, h), TAVEL_OK) << h.name;
        // q*P at infinity by the double-and-add, (q-1)*P = -P.
        uint32_t q[8];
        std::memcpy(q, c.q, 32);
        LCuPoint r;
        Tavel_LCuPower(&c.base, q, &r, &c);
        EXPECT_EQ(r.flags, static_cast<uint32_t>(LCU_MONTGOMERY)) << h.name;
        const uint32_t zero[8] = {};
        EXPECT_EQ(0, std::memcmp(r.Z, zero, 32)) << h.name;
        q[7] -= 1;
        Tavel_LCuPower(&c.base, q, &r, &c);
        const LCuPoint m = affine(&c, r), g = affine(&c, c.base);
        EXPECT_EQ(0, std::memcmp(m.X, g.X, 32)) << h.name;
        uint32_t sum[8];
        std::memcpy(sum, m.Y, 32);
        bn::LModAdd(8, sum, g.Y, c.p);
        EXPECT_EQ(0, std::memcmp(sum, zero, 32)) << h.name;
        EXPECT_EQ(c.curve_kind, s01::kKindBaseOrder | h.cofactor) << h.name;
    }
}

TEST(Sign2001AnyCurve, CurvesTheChecksRefuse) {
    Random_ctx rng = forced_rng();
    LR34_10_2001_ctx c;
    // CryptoPro-A with q + 2 (not prime) and with a base off the curve.
    CurveHex h = kCurves[0];
    h.q = "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b895";
    ASSERT_EQ(set_curve(&c, &rng, h), TAVEL_OK);
    EXPECT_EQ(c.curve_kind, 0u);
    h = kCurves[0];
    LCuPoint g = iface_point(from_hex(h.x), from_hex(h.y));
    reinterpret_cast<uint8_t *>(g.Y)[31] ^= 1;
    ASSERT_EQ(set_curve(&c, &rng, h, &g), TAVEL_OK);
    EXPECT_EQ(c.curve_kind, 0u);
    // A base of another order: the q of CryptoPro-B on CryptoPro-A.
    h.q = kCurves[1].q;
    ASSERT_EQ(set_curve(&c, &rng, h), TAVEL_OK);
    EXPECT_EQ(c.curve_kind, 0u);
}

// fast(k, x) against the double-and-add on the edge scalars and n random
// ones: scalars within 62 of 0 or q make the last addition meet a table
// entry (equal points), which the fast paths take by the doubling.
template <class Fast>
void expect_base_mul_agrees(const LR34_10_2001_ctx &c, const std::string &name, std::mt19937_64 &g, int n,
                            Fast fast) {
    std::vector<Scalar> ks = edge_scalars(c.q);
    for (int i = 0; i < n; ++i) ks.push_back(random_below_q(g, c.q));
    for (size_t i = 0; i < ks.size(); ++i) {
        const Scalar &k = ks[i];
        uint32_t x[8], slow[8];
        fast(k.w, x);
        slow_x(&c, c.base, k.w, slow);
        ASSERT_EQ(0, std::memcmp(x, slow, 32)) << name << " " << std::hex << k.w[0] << " " << k.w[7];
    }
}

TEST(Sign2001AnyCurve, FixedWindowAgreesWithDoubleAndAdd) {
    const Curves cv;
    std::mt19937_64 g(12);
    for (size_t i = 0; i < cv.ctx.size(); ++i) {
        const LR34_10_2001_ctx &c = cv.ctx[i];
        expect_base_mul_agrees(c, cv.names[i], g, 2000,
                               [&](const uint32_t *k, uint32_t *x) { s01::any_base_mul_x(&c, k, x); });
    }
}

TEST(Sign2001AnyCurve, JointMultiplicationAgreesWithDoubleAndAdd) {
    const Curves cv;
    std::mt19937_64 g(34);
    for (size_t i = 0; i < cv.ctx.size(); ++i) {
        LR34_10_2001_ctx c = cv.ctx[i];
        const std::vector<Scalar> edges = edge_scalars(c.q);
        for (int key = 0; key < 10; ++key) {
            // Q = d*P as key generation leaves it (Jacobian) or as a loaded key (Z one)
            const Scalar d = random_below_q(g, c.q);
            Tavel_LCuPower(&c.base, d.w, &c.public_key, &c);
            if (key % 2 == 1) {
                c.public_key = affine(&c, c.public_key);
                s01::LCuToJacobian(&c, &c.public_key);
                Tavel_LIntToMont(&c, &c.public_key);
            }
            for (int n = 0; n < 60; ++n) {
                const Scalar z1 = n < 10 ? edges[static_cast<size_t>(g() % edges.size())] : random_below_q(g, c.q);
                const Scalar z2 = n % 10 == 5 ? edges[static_cast<size_t>(g() % edges.size())] : random_below_q(g, c.q);
                LCuPoint c1, c2;
                Tavel_LCuPower(&c.base, z1.w, &c1, &c);
                Tavel_LCuPower(&c.public_key, z2.w, &c2, &c);
                Tavel_LCuAdd(&c, &c1, &c2);
                uint32_t x[8];
                std::memcpy(x, affine(&c, c1).X, 32);
                s01::LReduceQWide(x, &c);
                ASSERT_EQ(1, s01::any_joint_mul_matches(&c, z1.w, z2.w, x)) << cv.names[i] << " " << n;
                x[7] ^= 1;
                ASSERT_EQ(0, s01::any_joint_mul_matches(&c, z1.w, z2.w, x)) << cv.names[i] << " " << n;
            }
        }
        // Q = -P with z1 = z2: the sum is at infinity and this path stands back.
        uint32_t qm1[8];
        std::memcpy(qm1, c.q, 32);
        qm1[7] -= 1;
        Tavel_LCuPower(&c.base, qm1, &c.public_key, &c);
        const Scalar z = random_below_q(g, c.q);
        const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        EXPECT_EQ(-1, s01::any_joint_mul_matches(&c, z.w, z.w, one)) << cv.names[i];
        // A key off the curve is left to the double-and-add.
        c.public_key.Y[7] ^= 1;
        EXPECT_EQ(-1, s01::any_joint_mul_matches(&c, z.w, z.w, one)) << cv.names[i];
    }
}

// The double-and-add of the exported function on the fields with their own
// fold (CryptoPro-A and B, TC26-256-A) gives the words, flags and infinity
// of the Montgomery loop: bases on the curve (affine, Jacobian), points
// off it, Y or Z zero, coordinates at or above p (left to the Montgomery
// loop), for random and edge scalars.
TEST(Sign2001AnyCurve, DoubleAndAddOnTheFoldFieldsGivesTheMontgomeryWords) {
    const Curves cv;
    std::mt19937_64 g(90);
    int fold_sets = 0;
    for (size_t i = 0; i < cv.ctx.size(); ++i) {
        const LR34_10_2001_ctx &c = cv.ctx[i];
        if (s01::fold_field_of(&c) == s01::kFieldMont) continue;
        ++fold_sets;
        const s01::Curve curve(&c);
        const std::vector<Scalar> edges = edge_scalars(c.q);
        LCuPoint jac;
        const Scalar d = random_below_q(g, c.q);
        Tavel_LCuPower(&c.base, d.w, &jac, &c);
        for (int n = 0; n < 300; ++n) {
            LCuPoint base = n % 2 == 0 ? c.base : jac;
            auto word = [&](uint32_t *w) {
                for (int j = 0; j < 8; ++j) w[j] = static_cast<uint32_t>(g());
                if (bn::LCmp(8, w, c.p) >= 0) bn::LSub(8, w, c.p);
            };
            if (n % 7 == 3) word(base.X), word(base.Y);  // off the curve
            if (n % 11 == 4) std::memset(base.Y, 0, 32);
            if (n % 13 == 5) std::memset(base.Z, 0, 32);
            if (n % 17 == 6) std::memcpy(base.X, c.p, 32);  // at p: not reduced
            Scalar k = n % 3 == 0 ? edges[static_cast<size_t>(g() % edges.size())] : random_below_q(g, c.q);
            if (n % 19 == 7) std::memset(k.w, 0, 32);
            if (n % 23 == 8) std::memset(k.w, 0xff, 32);
            LCuPoint got;
            Tavel_LCuPower(&base, k.w, &got, &c);
            s01::JPt want;
            const bool inf = s01::power(s01::ModRt(c.p), curve, s01::pt_load(&base), k.w, want);
            const s01::JPt g_pt = s01::pt_load(&got);
            ASSERT_TRUE(s01::fe_equal(want.X, g_pt.X) && s01::fe_equal(want.Y, g_pt.Y) &&
                        s01::fe_equal(want.Z, g_pt.Z))
                << cv.names[i] << " " << n;
            ASSERT_EQ(inf ? uint32_t{LCU_MONTGOMERY} : base.flags, got.flags) << cv.names[i] << " " << n;
        }
    }
    EXPECT_EQ(fold_sets, 3);
}

// The four sets of the tables are recognised, whatever else the record
// holds; the test curve through the custom path and a known curve with
// another base point are not.
TEST(Sign2001AnyCurve, KnownSetsRecognised) {
    const Curves cv;
    for (size_t i = 0; i < cv.ctx.size(); ++i) {
        const s01::KnownCurve *k = s01::known_curve_of(&cv.ctx[i]);
        if (i < static_cast<size_t>(s01::kKnownCurveCount)) {
            EXPECT_EQ(k, &s01::kKnownCurves[i]) << cv.names[i];
        } else {
            EXPECT_EQ(k, nullptr) << cv.names[i];
        }
    }
    LR34_10_2001_ctx c = cv.ctx[0];
    c.b_mont[3] ^= 1;
    EXPECT_EQ(s01::known_curve_of(&c), nullptr);
}

TEST(Sign2001AnyCurve, CombAgreesWithDoubleAndAdd) {
    const Curves cv;
    std::mt19937_64 g(78);
    for (int i = 0; i < s01::kKnownCurveCount; ++i) {
        const s01::KnownCurve &known = s01::kKnownCurves[i];
        expect_base_mul_agrees(cv.ctx[static_cast<size_t>(i)], cv.names[static_cast<size_t>(i)], g, 2000,
                               [&](const uint32_t *k, uint32_t *x) { s01::known_base_mul_x(known, k, x); });
    }
}

// The same generator state gives the same signatures, verification codes
// and draws with the fast paths as with the double-and-add path (a record
// whose curve_kind is 0).
TEST(Sign2001AnyCurve, SignaturesAndCodesAsByTheDoubleAndAddPath) {
    const Curves cv;
    std::mt19937 g(56);
    for (size_t i = 0; i < cv.ctx.size(); ++i) {
        LR34_10_2001_ctx fast = cv.ctx[i];
        Random_ctx rf = forced_rng(static_cast<uint32_t>(100 + i));
        fast.rng = &rf;
        ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&fast), TAVEL_OK);
        ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&fast), TAVEL_OK);
        LR34_10_2001_ctx slow = fast;
        Random_ctx rs = rf;
        slow.rng = &rs;
        slow.curve_kind = 0;
        for (int n = 0; n < 40; ++n) {
            uint8_t e[32], sf[64], ss[64];
            for (auto &b : e) b = static_cast<uint8_t>(g());
            ASSERT_EQ(Tavel_LR34_10_2001_sign(&fast, e, sf), TAVEL_OK);
            ASSERT_EQ(Tavel_LR34_10_2001_sign(&slow, e, ss), TAVEL_OK);
            ASSERT_EQ(0, std::memcmp(sf, ss, 64)) << cv.names[i] << " " << n;
            ASSERT_EQ(0, std::memcmp(&rf, &rs, sizeof rf));
            EXPECT_EQ(Tavel_LR34_10_2001_verify(&fast, e, sf), TAVEL_OK) << cv.names[i];
            uint8_t bad[64];
            std::memcpy(bad, sf, 64);
            bad[n % 64] ^= static_cast<uint8_t>(1u << (n % 8));
            EXPECT_EQ(Tavel_LR34_10_2001_verify(&fast, e, bad), Tavel_LR34_10_2001_verify(&slow, e, bad))
                << cv.names[i] << " " << n;
        }
    }
}

}  // namespace
