// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The double-and-add takes its exceptional steps by masks: the scalars at
// which the last additions meet the base (k around q and 2q), and points of
// small order on tiny curves, where the running multiple meets the point at
// infinity, points with Y = 0 and the base at any step, give the Jacobian
// words and the flags of the step-by-step formulas, through Tavel_LCuPower,
// key generation and key agreement.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "frame/frame.hpp"
#include "sign2001/ref_curve.hpp"
#include "sign2001/sign2001.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

namespace bn = tavel::bignum;
namespace s01 = tavel::sign2001;
using tavel::test::RefCurve;

struct Scalar {
    uint32_t w[8];
};

Scalar small(uint32_t v) {
    Scalar s{};
    s.w[7] = v;
    return s;
}

// j*q + delta (delta may be negative), as eight interface words.
Scalar around(const uint32_t *q, uint32_t j, int32_t delta) {
    Scalar s{};
    for (uint32_t i = 0; i < j; ++i) bn::LAdd(8, s.w, q);
    const Scalar d = small(static_cast<uint32_t>(delta < 0 ? -delta : delta));
    if (delta < 0) {
        bn::LSub(8, s.w, d.w);
    } else {
        bn::LAdd(8, s.w, d.w);
    }
    return s;
}

// A point in the record's form (Montgomery, Z one, flags 0x81) from plain
// host-order words.
LCuPoint mont_point(const LR34_10_2001_ctx *c, const uint32_t *x, const uint32_t *y) {
    LCuPoint pt{};
    std::memcpy(pt.X, x, 32);
    std::memcpy(pt.Y, y, 32);
    s01::LCuToJacobian(c, &pt);
    Tavel_LIntToMont(c, &pt);
    return pt;
}

RefCurve::Pt ref_point(const RefCurve &ref, const LCuPoint &pt) { return {ref.ld(pt.X), ref.ld(pt.Y), ref.ld(pt.Z)}; }

void expect_power(const LR34_10_2001_ctx *c, const LCuPoint &base, const Scalar &k, const char *what) {
    const RefCurve ref(*c);
    bool inf = false;
    const RefCurve::Pt want = ref.power(ref_point(ref, base), k.w, &inf);
    LCuPoint got;
    Tavel_LCuPower(&base, k.w, &got, c);
    ASSERT_EQ(0, std::memcmp(got.X, want.X.data(), 32)) << what << " " << std::hex << k.w[0] << " " << k.w[7];
    ASSERT_EQ(0, std::memcmp(got.Y, want.Y.data(), 32)) << what << " " << std::hex << k.w[0] << " " << k.w[7];
    ASSERT_EQ(0, std::memcmp(got.Z, want.Z.data(), 32)) << what << " " << std::hex << k.w[0] << " " << k.w[7];
    ASSERT_EQ(inf ? uint32_t{LCU_MONTGOMERY} : base.flags, got.flags) << what;
}

// 0..3, around q and 2q (the additions of the last bits meet the base), the
// halves of q +- 1, and all ones.
std::vector<Scalar> edge_scalars(const uint32_t *q) {
    std::vector<Scalar> v;
    for (uint32_t k = 0; k < 4; ++k) v.push_back(small(k));
    for (int32_t d = -4; d <= 5; ++d) {
        v.push_back(around(q, 1, d));
        const Scalar two_q = around(q, 2, d);
        if (bn::LCmp(8, two_q.w, q) > 0) v.push_back(two_q);  // no wrap past 2^256
    }
    for (int32_t d : {-1, 1}) {
        Scalar h = around(q, 1, d);
        for (int i = 7; i > 0; --i) h.w[i] = (h.w[i] >> 1) | (h.w[i - 1] << 31);
        h.w[0] >>= 1;
        v.push_back(h);
    }
    Scalar ones;
    std::memset(ones.w, 0xff, 32);
    v.push_back(ones);
    return v;
}

Scalar random_scalar(std::mt19937_64 &g) {
    Scalar s;
    for (auto &w : s.w) w = static_cast<uint32_t>(g());
    return s;
}

using Bytes = std::vector<uint8_t>;

Bytes be32(uint32_t v) {
    Bytes b(32, 0);
    for (int i = 0; i < 4; ++i) b[31 - i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

int set_curve(LR34_10_2001_ctx *c, Random_ctx *rng, const Bytes &p, const Bytes &q, const Bytes &a, const Bytes &b,
              const Bytes &x, const Bytes &y) {
    LCuPoint g{};
    std::memcpy(g.X, x.data(), 32);
    std::memcpy(g.Y, y.data(), 32);
    Tavel_LR34_10_2001_clear(c);
    return Tavel_LR34_10_2001_set_parms(c, rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g);
}

// CryptoPro-A (RFC 4357) with q's leading bit at the top (meeting only at
// the last bit), TC26-256-A (RFC 7836, cofactor 4) with q below 2^255, and
// the Weierstrass form of Curve25519 (from u^2 = u^3 + 486662 u^2 + u by
// x = u + 486662/3, computed with Python integers; cofactor 8, p and q below
// 2^255).
struct NamedCurve {
    const char *name, *p, *a, *b, *q, *x, *y;
};
const NamedCurve kCurves[] = {
    {"CryptoPro-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
     "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
     "00000000000000000000000000000000000000000000000000000000000000a6",
     "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
     "0000000000000000000000000000000000000000000000000000000000000001",
     "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14"},
    {"TC26-256-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
     "c2173f1513981673af4892c23035a27ce25e2013bf95aa33b22c656f277e7335",
     "295f9bae7428ed9ccc20e7c359a9d41a22fccd9108e17bf7ba9337a6f8ae9513",
     "400000000000000000000000000000000fd8cddfc87b6635c115af556c360c67",
     "91e38443a5e82c0d880923425712b2bb658b9196932e02c78b2582fe742daa28",
     "32879423ab1a0375895786c4bb46e9565fde0b5344766740af268adb32322e5c"},
    {"Wei25519", "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed",
     "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa984914a144",
     "7b425ed097b425ed097b425ed097b425ed097b425ed097b4260b5e9c7710c864",
     "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed",
     "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaad245a",
     "20ae19a1b8a086b4e01edd2c7748d14c923d4d7e6d7c61b229e9c5a27eced3d9"},
};

TEST(Sign2001PowerEdges, ScalarsAroundTheOrderGiveTheFormulasWords) {
    Random_ctx rng = tavel::test::forced_rng();
    std::vector<LR34_10_2001_ctx> ctxs(1 + std::size(kCurves));
    ctxs[0] = s01::LR34_10_2001_default_parms;
    for (size_t i = 0; i < std::size(kCurves); ++i) {
        using tavel::test::from_hex;
        const NamedCurve &h = kCurves[i];
        ASSERT_EQ(TAVEL_OK, set_curve(&ctxs[i + 1], &rng, from_hex(h.p), from_hex(h.q), from_hex(h.a),
                                      from_hex(h.b), from_hex(h.x), from_hex(h.y)))
            << h.name;
    }
    std::mt19937_64 g(99);
    for (const LR34_10_2001_ctx &c : ctxs) {
        // the record's base, and 7 times it in Jacobian form (found to have
        // the order q by its own test, not by being the base)
        LCuPoint jac;
        const Scalar seven = small(7);
        Tavel_LCuPower(&c.base, seven.w, &jac, &c);
        const LCuPoint *bases[] = {&c.base, &jac};
        for (const LCuPoint *base : bases) {
            for (const Scalar &k : edge_scalars(c.q)) expect_power(&c, *base, k, "edge");
            for (int i = 0; i < 6; ++i) expect_power(&c, *base, random_scalar(g), "random");
        }
    }
}

// The points of y^2 = x^3 + a x + b over the field of 223, by trial.
std::vector<std::pair<uint32_t, uint32_t>> tiny_points(uint32_t a, uint32_t b) {
    std::vector<std::pair<uint32_t, uint32_t>> pts;
    constexpr uint32_t p = 223;
    for (uint32_t x = 0; x < p; ++x)
        for (uint32_t y = 0; y < p; ++y)
            if ((y * y) % p == (x * x % p * x + a * x + b) % p) pts.emplace_back(x, y);
    return pts;
}

// Curves over the field of 223 (p_len 32, any odd q): #E = 198 = 2 * 99
// with the base (13, 121) of order 99, and #E = 228 with points of orders
// 2, 3, 4, 6, 12, 19, ... Every point is a base here; the running multiple
// meets the point at infinity, Y = 0 and the base at many steps.
struct TinyCurve {
    uint32_t a, b, q, x, y;
};
constexpr TinyCurve kTiny[] = {{27, 51, 99, 13, 121}, {27, 2, 57, 3, 35}};

TEST(Sign2001PowerEdges, SmallOrderPointsGiveTheFormulasWords) {
    Random_ctx rng = tavel::test::forced_rng();
    std::mt19937_64 g(223);
    for (const TinyCurve &t : kTiny) {
        LR34_10_2001_ctx c;
        ASSERT_EQ(TAVEL_OK, set_curve(&c, &rng, be32(223), be32(t.q), be32(t.a), be32(t.b), be32(t.x), be32(t.y)));
        const auto pts = tiny_points(t.a, t.b);
        ASSERT_GT(pts.size(), 100u);
        for (size_t i = 0; i < pts.size(); i += 13) {
            const Scalar x = small(pts[i].first), y = small(pts[i].second);
            const LCuPoint base = mont_point(&c, x.w, y.w);
            for (uint32_t k = 0; k < 30; ++k) expect_power(&c, base, small(k), "small");
            for (int r = 0; r < 3; ++r) expect_power(&c, base, random_scalar(g), "random");
        }
    }
}

// Key agreement with peers of small order: the result of the formulas (its
// affine x, y and the inverse of its Z, as the call hands them out), or 17
// when it is the point at infinity.
TEST(Sign2001PowerEdges, AgreementWithSmallOrderPeers) {
    Random_ctx rng = tavel::test::forced_rng();
    const TinyCurve &t = kTiny[1];
    LR34_10_2001_ctx c;
    ASSERT_EQ(TAVEL_OK, set_curve(&c, &rng, be32(223), be32(t.q), be32(t.a), be32(t.b), be32(t.x), be32(t.y)));
    const RefCurve ref(c);
    const auto pts = tiny_points(t.a, t.b);
    int refused = 0, agreed = 0;
    for (uint32_t d = 1; d < 130; d += 3) {
        if (d % t.q == 0) continue;
        const Bytes key = be32(d);
        Tavel_LR34_10_2001_clear_secret_key(&c);
        ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_set_secret_key(&c, key.data()));
        for (size_t i = d % 7; i < pts.size(); i += 17) {
            const Scalar x = small(pts[i].first), y = small(pts[i].second), dk = small(d);
            const LCuPoint base = mont_point(&c, x.w, y.w);
            const RefCurve::Pt r = ref.power(ref_point(ref, base), dk.w);
            LCuPoint peer{};
            std::memcpy(peer.X, be32(pts[i].first).data(), 32);
            std::memcpy(peer.Y, be32(pts[i].second).data(), 32);
            LCuPoint out;
            const int st = Tavel_LR34_10_2001_gen_mutual_key(&c, &peer, &out);
            if (RefCurve::zero(r.Z)) {
                EXPECT_EQ(TAVEL_BAD_PARAMETER, st) << d << " " << i;
                ++refused;
                continue;
            }
            ASSERT_EQ(TAVEL_OK, st) << d << " " << i;
            LCuPoint want{};
            std::memcpy(want.X, r.X.data(), 32);
            std::memcpy(want.Y, r.Y.data(), 32);
            std::memcpy(want.Z, r.Z.data(), 32);
            want.flags = base.flags;
            s01::LCuToAffine(&c, &want);
            Tavel_LMontToInt(&c, &want);
            tavel::bswap_words(want.X, 8);
            tavel::bswap_words(want.Y, 8);
            ASSERT_EQ(0, std::memcmp(&want, &out, sizeof out)) << d << " " << i;
            ++agreed;
        }
    }
    EXPECT_GT(refused, 5);
    EXPECT_GT(agreed, 50);
}

// Key generation with secrets around q: the stored public key (Jacobian, as
// the double-and-add leaves it) is the formulas' k*P, or 17 at infinity.
TEST(Sign2001PowerEdges, KeyGenerationAroundTheOrder) {
    Random_ctx rng = tavel::test::forced_rng();
    const RefCurve ref;
    const LR34_10_2001_ctx &parms = s01::LR34_10_2001_default_parms;
    for (uint32_t j = 1; j <= 1; ++j) {  // 2q is above 2^256 here
        for (int32_t delta = -2; delta <= 3; ++delta) {
            if (delta == 0) continue;  // a multiple of q: refused before anything
            const Scalar d = around(parms.q, j, delta);
            uint8_t key[32];
            tavel::store_be_words(key, d.w, 8);
            LR34_10_2001_ctx c;
            Tavel_LR34_10_2001_clear(&c);
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                                             nullptr));
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_set_secret_key(&c, key));
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_gen_public_key(&c)) << j << " " << delta;
            const RefCurve::Pt want = ref.power(ref_point(ref, parms.base), d.w);
            EXPECT_EQ(0, std::memcmp(c.public_key.X, want.X.data(), 32)) << j << " " << delta;
            EXPECT_EQ(0, std::memcmp(c.public_key.Y, want.Y.data(), 32)) << j << " " << delta;
            EXPECT_EQ(0, std::memcmp(c.public_key.Z, want.Z.data(), 32)) << j << " " << delta;
            EXPECT_EQ(parms.base.flags, c.public_key.flags);
        }
    }
}

// Signing, verification and agreement on the named curves (the signing
// multiple of a curve with a base of order q, the double-and-add of the keys).
TEST(Sign2001PowerEdges, NamedCurvesSignVerifyAndAgree) {
    Random_ctx rng = tavel::test::forced_rng(77);
    for (const NamedCurve &h : kCurves) {
        using tavel::test::from_hex;
        LR34_10_2001_ctx a, b;
        for (LR34_10_2001_ctx *c : {&a, &b}) {
            ASSERT_EQ(TAVEL_OK, set_curve(c, &rng, from_hex(h.p), from_hex(h.q), from_hex(h.a), from_hex(h.b),
                                          from_hex(h.x), from_hex(h.y)))
                << h.name;
            ASSERT_NE(0u, c->curve_kind) << h.name;
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_gen_secret_key(c));
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_gen_public_key(c));
        }
        uint8_t hash[32], sig[64];
        for (int i = 0; i < 32; ++i) hash[i] = static_cast<uint8_t>(5 * i + 3);
        for (int round = 0; round < 4; ++round) {
            ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_sign(&a, hash, sig)) << h.name;
            EXPECT_EQ(TAVEL_OK, Tavel_LR34_10_2001_verify(&a, hash, sig)) << h.name;
            sig[round] ^= 1;
            EXPECT_NE(TAVEL_OK, Tavel_LR34_10_2001_verify(&a, hash, sig)) << h.name;
        }
        LCuPoint qa, qb, ka, kb;
        int32_t len = 0;
        ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_get_public_key(&a, &qa, &len));
        ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_get_public_key(&b, &qb, &len));
        ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_gen_mutual_key(&a, &qb, &ka));
        ASSERT_EQ(TAVEL_OK, Tavel_LR34_10_2001_gen_mutual_key(&b, &qa, &kb));
        EXPECT_EQ(0, std::memcmp(ka.X, kb.X, 32)) << h.name;
        EXPECT_EQ(0, std::memcmp(ka.Y, kb.Y, 32)) << h.name;
    }
}

}  // namespace
