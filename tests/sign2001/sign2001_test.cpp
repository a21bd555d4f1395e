// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001: curve building blocks, context, signatures, key agreement.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "sign2001/fast/fixed_base.hpp"
#include "sign2001/sign2001.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tavel::test::forced_rng;
using tavel::test::bytes_of;
using tavel::test::from_hex;
using tavel::test::steps_between;
using tavel::test::to_hex;
using tavel::sign2001::LR34_10_2001_default_parms;

// The built-in curve (the example of GOST R 34.10-2001), big-endian hex.
const char *const kP = "8000000000000000000000000000000000000000000000000000000000000431";
const char *const kA = "0000000000000000000000000000000000000000000000000000000000000007";
const char *const kB = "5FBFF498AA938CE739B8E022FBAFEF40563F6E6A3472FC2A514C0CE9DAE23B7E";
const char *const kQ = "8000000000000000000000000000000150FE8A1892976154C59CFC193ACCF5B3";
const char *const kGx = "0000000000000000000000000000000000000000000000000000000000000002";
const char *const kGy = "08E2A8A0E65147D4BD6316030E16D19C85C97F0A9CA267122B96ABBCEA7E8FC8";
// The standard's signature example.
const char *const kD = "7A929ADE789BB9BE10ED359DD39A72C11B60961F49397EEE1D19CE9891EC3B28";
const char *const kQx = "7F2B49E270DB6D90D8595BEC458B50C58585BA1D4E9B788F6689DBD8E56FD80B";
const char *const kQy = "26F1B489D6701DD185C8413A977B3CBBAF64D1C593D26627DFFB101A87FF77DA";
const char *const kE = "2DFBC1B372D89A1188C09C52E0EEC61FCE52032AB1022E8E67ECE6672B043EE5";
const char *const kR = "41AA28D2F1AB148280CD9ED56FEDA41974053554A42767B83AD043FD39DC0493";
const char *const kS = "01456C64BA4642A1653C235A98A60249BCD6D3F746B631DF928014F6C5BF9C40";

Bytes hexb(const char *h) { return from_hex(h); }
std::string join(const char *a, const char *b) {
    std::string s;
    s.append(a);
    s.append(b);
    return s;
}
std::string up(std::string s) {
    for (auto &c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// An interface point (x, y big-endian, Z zero, flags 0).
LCuPoint iface_point(const Bytes &x, const Bytes &y) {
    LCuPoint pt{};
    std::memcpy(pt.X, x.data(), 32);
    std::memcpy(pt.Y, y.data(), 32);
    return pt;
}
// Host words of a big-endian number.
void words_of(uint32_t *w, const Bytes &b) { tavel::load_be_words(w, b.data(), 8); }

struct Ctx {
    LR34_10_2001_ctx c;
    Random_ctx rng;
    explicit Ctx(uint32_t seed = 0x243F6A88u) : rng(forced_rng(seed)) {
        Tavel_LR34_10_2001_clear(&c);
        EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr), 0);
    }
    LR34_10_2001_ctx *operator->() { return &c; }
};

Bytes public_xy(LR34_10_2001_ctx *c) {
    LCuPoint pt;
    int32_t len = 0;
    EXPECT_EQ(Tavel_LR34_10_2001_get_public_key(c, &pt, &len), 0);
    EXPECT_EQ(len, 32);
    return cat(Bytes(reinterpret_cast<uint8_t *>(pt.X), reinterpret_cast<uint8_t *>(pt.X) + 32),
               Bytes(reinterpret_cast<uint8_t *>(pt.Y), reinterpret_cast<uint8_t *>(pt.Y) + 32));
}

// ---- the built-in record ---------------------------------------------------

TEST(Sign2001Parms, CustomPathBuildsTheBuiltInRecordFieldByField) {
    Random_ctx rng = forced_rng();
    LR34_10_2001_ctx c;
    Tavel_LR34_10_2001_clear(&c);
    const Bytes p = hexb(kP), q = hexb(kQ), a = hexb(kA), b = hexb(kB);
    const LCuPoint g = iface_point(hexb(kGx), hexb(kGy));
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g), 0);
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    struct Field {
        const char *name;
        size_t off, size;
    };
#define F(x) Field{#x, offsetof(LR34_10_2001_ctx, x), sizeof(d.x)}
    const Field fields[] = {F(magic),  F(secret_key), F(public_key), F(a_mont),   F(b_mont),
                            F(p),      F(p_r2),       F(q),          F(q_r2),     F(q_wide),
                            F(q_r),    F(q_wide_r),   F(base),       F(half_mont), F(p_len),
                            F(q_len),  F(flags)};
#undef F
    for (const Field &f : fields)
        EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t *>(&c) + f.off,
                                 reinterpret_cast<const uint8_t *>(&d) + f.off, f.size))
            << f.name;
    EXPECT_EQ(c.rng, &rng);
    // The constants the record is known by.
    EXPECT_EQ(d.p[8], 0x883b2b2fu);
    EXPECT_EQ(d.q[8], 0x34713e85u);
    EXPECT_EQ(d.p_r2[7], 0x464584u);
    EXPECT_EQ(d.base.Z[0], 0x7fffffffu);
    EXPECT_EQ(d.base.Z[7], 0xfffffbcfu);
    EXPECT_EQ(d.base.flags, 0x81u);
}

TEST(Sign2001Parms, DefaultPathAndGetParms) {
    // Any missing parameter pointer selects the built-in curve.
    const Bytes p = hexb(kP), q = hexb(kQ), a = hexb(kA), b = hexb(kB);
    const LCuPoint g = iface_point(hexb(kGx), hexb(kGy));
    for (int missing = 0; missing < 5; ++missing) {
        Random_ctx rng = forced_rng();
        LR34_10_2001_ctx c;
        Tavel_LR34_10_2001_clear(&c);
        const void *pp[5] = {p.data(), q.data(), a.data(), b.data(), &g};
        pp[missing] = nullptr;
        ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, pp[0], 7, pp[1], 32, pp[2], pp[3],
                                               static_cast<const LCuPoint *>(pp[4])),
                  0);
        EXPECT_EQ(c.rng, &rng);
        c.rng = nullptr;
        EXPECT_EQ(0, std::memcmp(&c, &LR34_10_2001_default_parms, sizeof c)) << missing;
        c.rng = &rng;
        uint8_t po[32], qo[32], ao[32], bo[32];
        LCuPoint go;
        int32_t pl = 0, ql = 0;
        const Random_ctx before = rng;
        ASSERT_EQ(Tavel_LR34_10_2001_get_parms(&c, po, &pl, qo, &ql, ao, bo, &go), 0);
        EXPECT_EQ(pl, 32);
        EXPECT_EQ(ql, 32);
        EXPECT_EQ(up(to_hex(po, 32)), kP);
        EXPECT_EQ(up(to_hex(qo, 32)), kQ);
        EXPECT_EQ(up(to_hex(ao, 32)), kA);
        EXPECT_EQ(up(to_hex(bo, 32)), kB);
        EXPECT_EQ(up(to_hex(go.X, 32)), kGx);
        EXPECT_EQ(up(to_hex(go.Y, 32)), kGy);
        const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
        EXPECT_EQ(0, std::memcmp(go.Z, one, 32));
        EXPECT_EQ(go.flags, 0u);
        EXPECT_EQ(0, std::memcmp(&before, &rng, sizeof rng));
    }
}

// ---- the standard's example --------------------------------------------------

TEST(Sign2001Example, SecretKeyGivesThePublicKeyAndTheSignatureVerifies) {
    Ctx a;
    const Bytes d = hexb(kD);
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&a.c, d.data()), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&a.c), 0);
    EXPECT_EQ(up(to_hex(public_xy(&a.c).data(), 64)), join(kQx, kQy));

    Ctx v;
    const LCuPoint qpt = iface_point(hexb(kQx), hexb(kQy));
    ASSERT_EQ(Tavel_LR34_10_2001_set_public_key(&v.c, &qpt), 0);
    const Bytes e = hexb(kE);
    const Bytes sig = cat(hexb(kR), hexb(kS));
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&v.c, e.data(), sig.data()), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&a.c, e.data(), sig.data()), 0);  // Jacobian public key
    for (size_t i = 0; i < 64; ++i) {
        for (uint8_t flip : {0x01, 0x80}) {
            Bytes bad = sig;
            bad[i] ^= flip;
            EXPECT_NE(Tavel_LR34_10_2001_verify(&v.c, e.data(), bad.data()), 0) << i;
        }
    }
    Bytes e2 = e;
    e2[31] ^= 1;
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&v.c, e2.data(), sig.data()), TAVEL_SIG_MISMATCH);
}

TEST(Sign2001Example, BuildingBlocksGiveThePublicKey) {
    const LR34_10_2001_ctx *ctx = &LR34_10_2001_default_parms;
    uint32_t d[8];
    words_of(d, hexb(kD));
    LCuPoint pt;
    Tavel_LCuPower(&ctx->base, d, &pt, ctx);
    EXPECT_EQ(pt.flags, 0x81u);
    tavel::sign2001::LCuToAffine(ctx, &pt);
    EXPECT_EQ(pt.flags, 0x80u);
    EXPECT_EQ(Tavel_LMontToInt(ctx, &pt), 0u);
    uint32_t qx[8], qy[8];
    words_of(qx, hexb(kQx));
    words_of(qy, hexb(kQy));
    EXPECT_EQ(0, std::memcmp(pt.X, qx, 32));
    EXPECT_EQ(0, std::memcmp(pt.Y, qy, 32));
}

// ---- signatures made by libgcrypt --------------------------------------------
// libgcrypt takes the digest of (data (flags gost) (value #..#)) as one
// big-endian number, as sign and verify here read their 32 hash bytes, so the
// same 32 bytes go to both sides unchanged.

struct PeerSig {
    const char *curve, *d, *qx, *qy, *e, *r, *s;
};
const PeerSig kPeerSigs[] = {
    {"test", "09a18129116183d70738562e48d253535030c52d2f7aec9516e778f53c29925b",
     "5a6608ba425db4e90cd5b4e5ac90837676452826e79d8ea219df5b075d17f69f",
     "28f962187e3a2904e22b577225ee04626e081a8dae0014cf4acc4be74178f674",
     "232e9793b17089a21394d915788ee89da71b32df3c563c20a6473a1e975c1f7b",
     "522d9f142faea9d8f4ac2b9e68ed01784bd68a401aa02b095c5fe20fdc358b57",
     "74ee4a6a02da45d981a74d6834dea6be6ab4f0eab14bd60987cab3f720725e80"},
    {"test", "3930915461381ff6c1aa835f32212225fb8231e55ff8d724d84a52afbec6ad7d",
     "52871b7fcc70bf9b1ac93e72957242e3e5d6d8bef96b9fe8d92b3618cbeb768e",
     "209cd9168359fb7a73dfd42f50235be4c0c41c3d747c1b40b0d912fd41961fac",
     "da5b0f35e6738cd254b32980d6ba61ba20adbe2d889c08be09e54565e2369f05",
     "08fcd14efc0d5d2c57cbd6b653e3c2e7cc4de2af2862e3ea0fa0d15b6a14540e",
     "5692ad7f4ea1b98c1623930ec8ef65419b6ef49ed0e105b8692c8c8d01176eea"},
    {"test", "2e4696021f689ff5a5e73e1f31d0ff4005c7c9d8d845024cb89121ef7c1d89e5",
     "5905cb7b4a083bf7076765b74f7703a3fb7df3cdeb119e6365c72355e1c87ff6",
     "488ab01680949169200308e9014e7aa7022e866f9c6ee953d8929977be63be5a",
     "e3eb6a57212f76472eac681cdbab42229b9dc762b09590576e85612c56fead9e",
     "1ac73a5353b8fd771b36c70545becb568f6027d4ae627c4ed33b1e9e1c23b9a5",
     "34258c9b79bb6d0da1e35cc0a6e760bfe39b2b5f73617ff976b536e8ccdf6294"},
    {"cpa", "023bac80780ce34604c3d5334dc87b433dafd6397dfa7ae5056189b982f1c7f9",
     "dc20556b03d51de667481c9a28c179e8480fef976786b20b155a97e465e3c374",
     "47686e308209090ae9d63a706a3157857e6b44e3e6e1b126a6afdffaf5c99f99",
     "fbac6231b07fcf4cfcdb33da98b3af1a3cd93bb9565c0ed144096721a042fc30",
     "ab6d6dd069329082bf14eea1f0788bffad3509c011958be28d451a50850271a7",
     "950c18f0ec2dbfaf82f927fa6e2940095b450b3dd54c9d80e08fa1a0d0dbda52"},
    {"cpa", "170c11161b20252a2f34393e43484d52575c61666b70757a7f84898e93989da2",
     "cc1d15f36c2f8184020775344bf59fd705c9ed0c5d421c13b240e9e34e72d11d",
     "d9e3189e70c48ac3b19393d60ab80a42050554185c3b8b829ea3fe79e179f19c",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "f00e4813693f0a20b81e022adf692dbb964f9af872007ab43c4be0cc3b5bfc34",
     "3eeec5d3fab2f5c9f6361c7560fd7275402f8626a0e4c2ba3c3a707dda2a411c"},
};

// GOST2001-CryptoPro-A (as libgcrypt names it), set through the custom path.
void set_cryptopro_a(LR34_10_2001_ctx *c, Random_ctx *rng) {
    const Bytes p = hexb("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97");
    const Bytes a = hexb("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94");
    const Bytes b = hexb("00000000000000000000000000000000000000000000000000000000000000a6");
    const Bytes q = hexb("ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893");
    const LCuPoint g = iface_point(hexb("0000000000000000000000000000000000000000000000000000000000000001"),
                                   hexb("8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14"));
    Tavel_LR34_10_2001_clear(c);
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(c, rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g), 0);
}

TEST(Sign2001Peers, LibgcryptSignaturesVerifyAndKeysMatch) {
    for (const PeerSig &t : kPeerSigs) {
        SCOPED_TRACE(t.d);
        Random_ctx rng = forced_rng();
        LR34_10_2001_ctx c;
        if (std::string(t.curve) == "test") {
            Tavel_LR34_10_2001_clear(&c);
            ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr), 0);
        } else {
            set_cryptopro_a(&c, &rng);
        }
        const Bytes d = hexb(t.d);
        ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&c, d.data()), 0);
        ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&c), 0);
        EXPECT_EQ(to_hex(public_xy(&c).data(), 64), join(t.qx, t.qy));
        const Bytes e = hexb(t.e);
        const Bytes sig = cat(hexb(t.r), hexb(t.s));
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&c, e.data(), sig.data()), 0);
        Bytes bad = sig;
        bad[40] ^= 4;
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&c, e.data(), bad.data()), TAVEL_SIG_MISMATCH);
        // Our own signature on the custom curve verifies too.
        uint8_t own[64];
        ASSERT_EQ(Tavel_LR34_10_2001_sign(&c, e.data(), own), 0);
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&c, e.data(), own), 0);
    }
}

// ---- point arithmetic at the edges -------------------------------------------

const LR34_10_2001_ctx *builtin() { return &LR34_10_2001_default_parms; }

// The point at infinity as the building blocks produce it.
void expect_infinity(const LCuPoint &pt) {
    const LCuPoint &b = builtin()->base;  // its Z is R mod p
    EXPECT_EQ(0, std::memcmp(pt.X, b.Z, 32));
    EXPECT_EQ(0, std::memcmp(pt.Y, b.Z, 32));
    const uint32_t zero[8] = {};
    EXPECT_EQ(0, std::memcmp(pt.Z, zero, 32));
    EXPECT_EQ(pt.flags, 0x80u);
}

LCuPoint affine_of(LCuPoint pt) {
    tavel::sign2001::LCuToAffine(builtin(), &pt);
    Tavel_LMontToInt(builtin(), &pt);
    return pt;
}

TEST(Sign2001Curve, MultiplesAtTheEdges) {
    const LR34_10_2001_ctx *ctx = builtin();
    uint32_t k[8];
    LCuPoint r;
    words_of(k, hexb(kQ));
    Tavel_LCuPower(&ctx->base, k, &r, ctx);
    expect_infinity(r);  // q*P
    k[7] += 1;
    Tavel_LCuPower(&ctx->base, k, &r, ctx);  // (q+1)*P
    const LCuPoint a = affine_of(r), g = affine_of(ctx->base);
    EXPECT_EQ(0, std::memcmp(a.X, g.X, 32));
    EXPECT_EQ(0, std::memcmp(a.Y, g.Y, 32));
    const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1}, zero[8] = {};
    Tavel_LCuPower(&ctx->base, one, &r, ctx);
    EXPECT_EQ(0, std::memcmp(&r, &ctx->base, sizeof r));  // 1*P is P's record
    Tavel_LCuPower(&ctx->base, zero, &r, ctx);
    expect_infinity(r);  // 0*P
    r = ctx->base;
    Tavel_LCuPower(&r, k, &r, ctx);  // result may be the base's record
    const LCuPoint a2 = affine_of(r);
    EXPECT_EQ(0, std::memcmp(a2.X, g.X, 32));
}

TEST(Sign2001Curve, AdditionAndDoubling) {
    const LR34_10_2001_ctx *ctx = builtin();
    uint32_t k[8];
    words_of(k, hexb(kD));
    LCuPoint p;
    Tavel_LCuPower(&ctx->base, k, &p, ctx);  // a Jacobian point, Z not one

    for (const LCuPoint *other : {static_cast<const LCuPoint *>(&p), &ctx->base}) {
        LCuPoint d = *other, s1 = *other, s2 = *other;
        Tavel_LCuDub(ctx, &d);
        Tavel_LCuAdd(ctx, &s1, &s1);     // the same record
        const LCuPoint copy = *other;
        Tavel_LCuAdd(ctx, &s2, &copy);   // an equal copy
        EXPECT_EQ(0, std::memcmp(&d, &s1, sizeof d));
        EXPECT_EQ(0, std::memcmp(&d, &s2, sizeof d));
    }
    // P + (-P): X and Z the same, Y replaced by p - Y.
    LCuPoint neg = p, sum = p;
    uint32_t pw[8];
    std::memcpy(pw, ctx->p, sizeof pw);
    tavel::bignum::LSub(8, pw, p.Y);
    std::memcpy(neg.Y, pw, sizeof pw);
    Tavel_LCuAdd(ctx, &sum, &neg);
    expect_infinity(sum);
    // Doubling the point at infinity, and a point with Y = 0.
    Tavel_LCuDub(ctx, &sum);
    expect_infinity(sum);
    LCuPoint y0 = p;
    std::memset(y0.Y, 0, 32);
    y0.flags = 0x81;
    Tavel_LCuDub(ctx, &y0);
    expect_infinity(y0);
    // Doubling agrees with the addition of P and 2P giving 3P.
    LCuPoint two = ctx->base, three = ctx->base;
    Tavel_LCuDub(ctx, &two);
    Tavel_LCuAdd(ctx, &two, &ctx->base);
    const uint32_t k3[8] = {0, 0, 0, 0, 0, 0, 0, 3};
    Tavel_LCuPower(&ctx->base, k3, &three, ctx);
    EXPECT_EQ(0, std::memcmp(&two, &three, sizeof two));
}

TEST(Sign2001Curve, MontgomeryConversionsAndJacobianForm) {
    const LR34_10_2001_ctx *ctx = builtin();
    LCuPoint pt{};
    for (int i = 0; i < 8; ++i) {
        pt.X[i] = 0x01010101u * static_cast<uint32_t>(i + 1);
        pt.Y[i] = 0x10203040u + static_cast<uint32_t>(i);
        pt.Z[i] = static_cast<uint32_t>(i);
    }
    pt.X[0] &= 0x7fffffffu;
    pt.Y[0] &= 0x7fffffffu;
    pt.flags = 0x41;
    const LCuPoint orig = pt;
    EXPECT_EQ(Tavel_LIntToMont(ctx, &pt), 0xc1u);
    EXPECT_EQ(Tavel_LMontToInt(ctx, &pt), 0x41u);
    EXPECT_EQ(0, std::memcmp(&pt, &orig, sizeof pt));

    LCuPoint j{};
    tavel::sign2001::LCuToJacobian(ctx, &j);
    const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(j.Z, one, 32));
    EXPECT_EQ(j.flags, 0x01u);
    j.flags = 0x80;
    tavel::sign2001::LCuToJacobian(ctx, &j);
    EXPECT_EQ(0, std::memcmp(j.Z, ctx->base.Z, 32));  // R mod p
    EXPECT_EQ(j.flags, 0x81u);

    // Affine form of a plain point comes out plain, with flags 0.
    LCuPoint plain = ctx->base;
    Tavel_LMontToInt(ctx, &plain);
    tavel::sign2001::LCuToAffine(ctx, &plain);
    EXPECT_EQ(plain.flags, 0u);
    uint32_t gy[8];
    words_of(gy, hexb(kGy));
    EXPECT_EQ(0, std::memcmp(plain.Y, gy, 32));
    EXPECT_EQ(plain.X[7], 2u);
}

// ---- the fast paths agree with double-and-add ----------------------------------

// A scalar in [1, q-1]: most below 2^255, some between 2^255 and q.
void random_scalar(std::mt19937_64 &g, uint32_t *k, int i) {
    const uint32_t zero[8] = {};
    do {
        for (int w = 0; w < 8; ++w) k[w] = static_cast<uint32_t>(g());
        if (i % 4 != 0) {
            k[0] &= 0x7fffffffu;
        } else {  // 2^255 + a number below 2^128
            k[0] = 0x80000000u;
            k[1] = k[2] = k[3] = 0;
        }
    } while (std::memcmp(k, zero, 32) == 0);
}

// The affine x of k*P by the building blocks (double-and-add).
void slow_x(const LR34_10_2001_ctx *ctx, const LCuPoint &base, const uint32_t *k, uint32_t *x) {
    LCuPoint r;
    Tavel_LCuPower(&base, k, &r, ctx);
    const LCuPoint a = [&] {
        LCuPoint t = r;
        tavel::sign2001::LCuToAffine(ctx, &t);
        Tavel_LMontToInt(ctx, &t);
        return t;
    }();
    std::memcpy(x, a.X, 32);
}

TEST(Sign2001FastPaths, FixedBaseTableAgreesWithDoubleAndAdd) {
    std::mt19937_64 g(2001);
    const LR34_10_2001_ctx *ctx = builtin();
    for (int i = 0; i < 2000; ++i) {
        uint32_t k[8], fast[8], slow[8];
        random_scalar(g, k, i);
        if (i == 1) {  // q - 1 and 1: both give x of P
            std::memcpy(k, ctx->q, 32);
            k[7] -= 1;
        }
        if (i == 2) {
            std::memset(k, 0, 32);
            k[7] = 1;
        }
        tavel::sign2001::base_mul_x(k, fast);
        slow_x(ctx, ctx->base, k, slow);
        ASSERT_EQ(0, std::memcmp(fast, slow, 32)) << i;
    }
}

TEST(Sign2001FastPaths, JointMultiplicationAgreesWithTheBuildingBlocks) {
    std::mt19937_64 g(34102001);
    const LR34_10_2001_ctx *ctx = builtin();
    for (int i = 0; i < 600; ++i) {
        uint32_t d[8], z1[8], z2[8];
        random_scalar(g, d, i + 1);
        random_scalar(g, z1, i);
        random_scalar(g, z2, i / 2);
        LCuPoint q;
        Tavel_LCuPower(&ctx->base, d, &q, ctx);  // Jacobian, as gen_public_key leaves it
        if (i % 3 == 0) {  // affine with Z one, as set_public_key leaves it
            q = affine_of(q);
            tavel::sign2001::LCuToJacobian(ctx, &q);
            Tavel_LIntToMont(ctx, &q);
        }
        ASSERT_TRUE(tavel::sign2001::public_key_usable(&q));
        LCuPoint c1, c2;
        Tavel_LCuPower(&ctx->base, z1, &c1, ctx);
        Tavel_LCuPower(&q, z2, &c2, ctx);
        Tavel_LCuAdd(ctx, &c1, &c2);
        const LCuPoint s = affine_of(c1);
        uint32_t x[8];
        std::memcpy(x, s.X, 32);
        tavel::sign2001::LReduceQWide(x, ctx);
        ASSERT_TRUE(tavel::sign2001::joint_mul_matches(z1, z2, &q, x)) << i;
        x[7] ^= 1;
        ASSERT_FALSE(tavel::sign2001::joint_mul_matches(z1, z2, &q, x)) << i;
    }
    // z1*P + z2*Q at infinity (Q = P, z2 = q - z1): x is 0, never equal to r.
    uint32_t z1[8] = {0, 0, 0, 0, 0, 0, 0, 12345}, z2[8];
    std::memcpy(z2, ctx->q, 32);
    tavel::bignum::LSub(8, z2, z1);
    const uint32_t one[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(tavel::sign2001::joint_mul_matches(z1, z2, &ctx->base, one));
}

TEST(Sign2001FastPaths, PublicKeyCheck) {
    const LR34_10_2001_ctx *ctx = builtin();
    LCuPoint q = ctx->base;
    EXPECT_TRUE(tavel::sign2001::public_key_usable(&q));
    q.Y[7] ^= 1;
    EXPECT_FALSE(tavel::sign2001::public_key_usable(&q));  // off the curve
    q = ctx->base;
    std::memset(q.Z, 0, 32);
    EXPECT_FALSE(tavel::sign2001::public_key_usable(&q));  // infinity
    q = ctx->base;
    std::memcpy(q.X, ctx->p, 32);
    EXPECT_FALSE(tavel::sign2001::public_key_usable(&q));  // coordinate not below p
}

// An off-curve public key takes the general path and gives its result.
TEST(Sign2001FastPaths, OffCurvePublicKeyVerifiesByTheGeneralPath) {
    Ctx v;
    const LCuPoint bad = iface_point(hexb(kQx), hexb(kGy));
    ASSERT_EQ(Tavel_LR34_10_2001_set_public_key(&v.c, &bad), 0);
    const Bytes e = hexb(kE), sig = cat(hexb(kR), hexb(kS));
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&v.c, e.data(), sig.data()), TAVEL_SIG_MISMATCH);
}

// ---- verification outcomes -----------------------------------------------------

TEST(Sign2001Verify, CodesInOrder) {
    Ctx v;
    const LCuPoint qpt = iface_point(hexb(kQx), hexb(kQy));
    ASSERT_EQ(Tavel_LR34_10_2001_set_public_key(&v.c, &qpt), 0);
    const Bytes zero(32, 0), q = hexb(kQ), r = hexb(kR), s = hexb(kS), e = hexb(kE);
    Bytes qm1 = q;
    qm1[31] -= 1;
    Bytes one(32, 0);
    one[31] = 1;
    struct Case {
        Bytes r, s;
        int code;
    };
    const Case cases[] = {
        {zero, zero, TAVEL_SIG_FIRST_ZERO}, {zero, s, TAVEL_SIG_FIRST_ZERO},
        {r, zero, TAVEL_SIG_SECOND_ZERO},   {q, zero, TAVEL_SIG_SECOND_ZERO},
        {q, q, TAVEL_SIG_FIRST_RANGE},      {q, s, TAVEL_SIG_FIRST_RANGE},
        {r, q, TAVEL_SIG_SECOND_RANGE},     {Bytes(32, 0xff), one, TAVEL_SIG_FIRST_RANGE},
        {qm1, one, TAVEL_SIG_MISMATCH},     {r, s, TAVEL_OK},
    };
    for (const Case &c : cases) {
        const Bytes sig = cat(c.r, c.s);
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&v.c, e.data(), sig.data()), c.code)
            << to_hex(sig.data(), 64);
    }
}

TEST(Sign2001Verify, HashZeroAndHashQActAsOne) {
    Ctx a;
    ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&a.c), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&a.c), 0);
    Bytes one(32, 0);
    one[31] = 1;
    const Bytes zero(32, 0), q = hexb(kQ);
    uint8_t sig[64];
    ASSERT_EQ(Tavel_LR34_10_2001_sign(&a.c, one.data(), sig), 0);
    for (const Bytes &h : {one, zero, q}) EXPECT_EQ(Tavel_LR34_10_2001_verify(&a.c, h.data(), sig), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_sign(&a.c, zero.data(), sig), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&a.c, one.data(), sig), 0);
    // A hash above q is reduced: q + 5 and 5 give the same check.
    Bytes five(32, 0), q5 = q;
    five[31] = 5;
    q5[31] += 5;
    ASSERT_EQ(Tavel_LR34_10_2001_sign(&a.c, q5.data(), sig), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_verify(&a.c, five.data(), sig), 0);
}

TEST(Sign2001Verify, SignaturesVerifyElsewhereAndVerificationChangesNothing) {
    Ctx a(1), b(2);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&a.c), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&a.c), 0);
    LCuPoint pub;
    int32_t len;
    ASSERT_EQ(Tavel_LR34_10_2001_get_public_key(&a.c, &pub, &len), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_set_public_key(&b.c, &pub), 0);
    uint8_t key_before[32], key_after[32];
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&a.c, key_before, &len), 0);
    std::mt19937_64 g(7);
    for (int i = 0; i < 20; ++i) {
        uint8_t h[32], sig[64];
        for (auto &x : h) x = static_cast<uint8_t>(g());
        const masked_key mk = a->secret_key;
        ASSERT_EQ(Tavel_LR34_10_2001_sign(&a.c, h, sig), 0);
        EXPECT_NE(0, std::memcmp(&mk, &a->secret_key, sizeof mk));  // re-masked
        const Bytes before_a = bytes_of(a.c), before_b = bytes_of(b.c);
        const Random_ctx ra = a.rng, rb = b.rng;
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&a.c, h, sig), 0);
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&b.c, h, sig), 0);
        EXPECT_EQ(before_a, bytes_of(a.c));
        EXPECT_EQ(before_b, bytes_of(b.c));
        EXPECT_EQ(0, std::memcmp(&ra, &a.rng, sizeof ra));
        EXPECT_EQ(0, std::memcmp(&rb, &b.rng, sizeof rb));
    }
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&a.c, key_after, &len), 0);
    EXPECT_EQ(0, std::memcmp(key_before, key_after, 32));
}


// ---- status codes, their order, and failed calls --------------------------------

// Runs f on a copy of the context state and checks that a failing call
// changed neither the record nor the generator.
template <class F>
void expect_code(Ctx &c, int code, F f, const char *what) {
    const Bytes before = bytes_of(c.c);
    const Random_ctx rng = c.rng;
    EXPECT_EQ(f(&c.c), code) << what;
    if (code != 0) {
        EXPECT_EQ(before, bytes_of(c.c)) << what;
        EXPECT_EQ(0, std::memcmp(&rng, &c.rng, sizeof rng)) << what;
    }
}

TEST(Sign2001Codes, EveryFunctionTestsInOrder) {
    uint8_t buf[64] = {1}, hash[32] = {3};
    int32_t len = -1;
    LCuPoint pt = iface_point(hexb(kQx), hexb(kQy)), out{};
    const Bytes d = hexb(kD);
    using Fn = int (*)(LR34_10_2001_ctx *);
    // No parameters: every operation returns 2, nulls come first.
    {
        LR34_10_2001_ctx raw;
        Tavel_LR34_10_2001_clear(&raw);
        Ctx c;
        c.c = raw;
        const Fn fns[] = {
            Tavel_LR34_10_2001_gen_secret_key, Tavel_LR34_10_2001_gen_public_key,
            Tavel_LR34_10_2001_clear_secret_key, Tavel_LR34_10_2001_clear_public_key};
        for (Fn f : fns) expect_code(c, TAVEL_NOT_INIT, f, "no parms");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_get_secret_key(x, buf, &len); }, "gsk");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_get_public_key(x, &out, &len); }, "gpk");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_set_secret_key(x, d.data()); }, "ssk");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_set_public_key(x, &pt); }, "spk");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_sign(x, hash, buf); }, "sign");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_verify(x, hash, buf); }, "verify");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_gen_mutual_key(x, &pt, &out); }, "mutual");
        expect_code(c, TAVEL_NOT_INIT, [&](auto *x) { return Tavel_LR34_10_2001_get_parms(x, buf, &len, buf, &len, buf, buf, &out); }, "parms");
        EXPECT_EQ(len, -1);
        // nulls before the state
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_get_secret_key(x, buf, nullptr); }, "gsk0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_get_public_key(x, &out, nullptr); }, "gpk0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_set_secret_key(x, nullptr); }, "ssk0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_set_public_key(x, nullptr); }, "spk0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_sign(x, nullptr, buf); }, "sign0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_sign(x, hash, nullptr); }, "sign1");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_verify(x, nullptr, buf); }, "verify0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_verify(x, hash, nullptr); }, "verify1");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_gen_mutual_key(x, nullptr, &out); }, "mutual0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_gen_mutual_key(x, &pt, nullptr); }, "mutual1");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_get_parms(x, buf, nullptr, buf, &len, buf, buf, &out); }, "parms0");
        expect_code(c, TAVEL_NULL_ARG, [&](auto *x) { return Tavel_LR34_10_2001_get_parms(x, buf, &len, buf, nullptr, buf, buf, &out); }, "parms1");
    }
    // Null contexts.
    EXPECT_EQ(Tavel_LR34_10_2001_clear(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_secret_key(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_clear_secret_key(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_clear_public_key(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_sign(nullptr, hash, buf), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_verify(nullptr, hash, buf), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_mutual_key(nullptr, &pt, &out), TAVEL_NULL_ARG);

    // Parameters set, no keys.
    Ctx c;
    expect_code(c, TAVEL_NO_KEY, Tavel_LR34_10_2001_gen_public_key, "gen_public_key without a secret key");
    len = -1;
    expect_code(c, TAVEL_NO_KEY, [&](auto *x) { return Tavel_LR34_10_2001_get_secret_key(x, buf, &len); }, "gsk");
    EXPECT_EQ(len, 32);  // the length is written before the key test
    len = -1;
    expect_code(c, TAVEL_NO_KEY, [&](auto *x) { return Tavel_LR34_10_2001_get_public_key(x, &out, &len); }, "gpk");
    EXPECT_EQ(len, 32);
    expect_code(c, TAVEL_NO_KEY, [&](auto *x) { return Tavel_LR34_10_2001_sign(x, hash, buf); }, "sign");
    expect_code(c, TAVEL_NO_KEY, [&](auto *x) { return Tavel_LR34_10_2001_verify(x, hash, buf); }, "verify");
    expect_code(c, TAVEL_NO_KEY, [&](auto *x) { return Tavel_LR34_10_2001_gen_mutual_key(x, &pt, &out); }, "mutual");
    // Public key only: gen_secret_key refuses, set_secret_key works, sign needs the secret key.
    ASSERT_EQ(Tavel_LR34_10_2001_set_public_key(&c.c, &pt), 0);
    expect_code(c, TAVEL_KEY_PRESENT, Tavel_LR34_10_2001_gen_secret_key, "gen_secret_key with a public key");
    expect_code(c, TAVEL_KEY_PRESENT, [&](auto *x) { return Tavel_LR34_10_2001_set_public_key(x, &pt); }, "spk twice");
    expect_code(c, TAVEL_KEY_PRESENT, Tavel_LR34_10_2001_gen_public_key, "gen_public_key with a public key");
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&c.c, d.data()), 0);
    expect_code(c, TAVEL_KEY_PRESENT, [&](auto *x) { return Tavel_LR34_10_2001_set_secret_key(x, d.data()); }, "ssk twice");
    // clear_secret_key: masked words zero, mask kept, then gen_public_key gives 3.
    ASSERT_EQ(Tavel_LR34_10_2001_clear_public_key(&c.c), 0);
    const masked_key mk = c->secret_key;
    ASSERT_EQ(Tavel_LR34_10_2001_clear_secret_key(&c.c), 0);
    const uint32_t zero[8] = {};
    EXPECT_EQ(0, std::memcmp(c->secret_key.masked, zero, 32));
    EXPECT_EQ(0, std::memcmp(c->secret_key.mask, mk.mask, 32));
    EXPECT_EQ(c->flags, 1u);
    expect_code(c, TAVEL_NO_KEY, Tavel_LR34_10_2001_gen_public_key, "after clear_secret_key");
    const LCuPoint zero_pt{};
    EXPECT_EQ(0, std::memcmp(&c->public_key, &zero_pt, sizeof zero_pt));
    // get_secret_key with no buffer: the length only, nothing drawn.
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&c.c, d.data()), 0);
    len = 0;
    expect_code(c, 0, [&](auto *x) { return Tavel_LR34_10_2001_get_secret_key(x, nullptr, &len); }, "len only");
    EXPECT_EQ(len, 32);
    // Clear: all zero but the magic.
    ASSERT_EQ(Tavel_LR34_10_2001_clear(&c.c), 0);
    LR34_10_2001_ctx z{};
    z.magic = TAVEL_MAGIC_R34_10_2001;
    EXPECT_EQ(bytes_of(z), bytes_of(c.c));
}

TEST(Sign2001Codes, SetParmsTestsAndCustomChecks) {
    const Bytes p = hexb(kP), q = hexb(kQ), a = hexb(kA), b = hexb(kB);
    const LCuPoint g = iface_point(hexb(kGx), hexb(kGy));
    Random_ctx rng = forced_rng();
    LR34_10_2001_ctx c;
    Tavel_LR34_10_2001_clear(&c);
    c.magic = 0x12345678u;  // foreign magic: set_parms clears the record first
    Bytes before = bytes_of(c);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(nullptr, &rng, p.data(), 32, q.data(), 20, a.data(), b.data(), &g), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, nullptr, p.data(), 32, q.data(), 20, a.data(), b.data(), &g), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, p.data(), 32, q.data(), 20, a.data(), b.data(), &g), TAVEL_BAD_LENGTH);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 20, nullptr, nullptr, nullptr), TAVEL_BAD_LENGTH);
    // Custom values: p_len other than 32, then even or trivial moduli.
    Bytes even_p = p, even_q = q, one(32, 0), zero(32, 0);
    even_p[31] ^= 1;
    even_q[31] ^= 1;
    one[31] = 1;
    struct Case {
        const Bytes *p;
        int32_t p_len;
        const Bytes *q;
        int code;
    };
    const Case cases[] = {{&p, 28, &q, TAVEL_BAD_LENGTH}, {&p, 64, &q, TAVEL_BAD_LENGTH},
                          {&p, -4, &q, TAVEL_BAD_LENGTH}, {&even_p, 32, &q, TAVEL_BAD_PARAMETER},
                          {&p, 32, &even_q, TAVEL_BAD_PARAMETER}, {&one, 32, &q, TAVEL_BAD_PARAMETER},
                          {&p, 32, &one, TAVEL_BAD_PARAMETER}, {&zero, 32, &q, TAVEL_BAD_PARAMETER},
                          {&p, 32, &zero, TAVEL_BAD_PARAMETER}};
    for (const Case &t : cases) {
        EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, t.p->data(), t.p_len, t.q->data(), 32, a.data(), b.data(), &g), t.code);
        EXPECT_EQ(before, bytes_of(c));
    }
    const Random_ctx r0 = forced_rng();
    EXPECT_EQ(0, std::memcmp(&r0, &rng, sizeof rng));
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr), 0);
    before = bytes_of(c);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr), TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, p.data(), 28, q.data(), 32, a.data(), b.data(), &g), TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 20, nullptr, nullptr, nullptr), TAVEL_BAD_LENGTH);
    EXPECT_EQ(before, bytes_of(c));
    EXPECT_EQ(0, std::memcmp(&r0, &rng, sizeof rng));  // set_parms draws nothing
}

// ---- draws from the generator ----------------------------------------------------

TEST(Sign2001Draws, EachFunctionDrawsExactly) {
    Ctx c;
    const Bytes d = hexb(kD);
    uint8_t buf[64], h[32] = {9};
    int32_t len;
    LCuPoint pt{}, out{};
    struct Step {
        const char *what;
        long steps;  // 4 bytes each
        std::function<int()> f;
    };
    const std::vector<Step> steps = {
        {"gen_secret_key", 32, [&] { return Tavel_LR34_10_2001_gen_secret_key(&c.c); }},
        {"gen_public_key", 16, [&] { return Tavel_LR34_10_2001_gen_public_key(&c.c); }},
        {"get_secret_key", 16, [&] { return Tavel_LR34_10_2001_get_secret_key(&c.c, buf, &len); }},
        {"get_public_key", 0, [&] { return Tavel_LR34_10_2001_get_public_key(&c.c, &pt, &len); }},
        {"get_parms", 0, [&] { return Tavel_LR34_10_2001_get_parms(&c.c, buf, &len, buf, &len, buf, buf, &out); }},
        {"sign", 32, [&] { return Tavel_LR34_10_2001_sign(&c.c, h, buf); }},
        {"verify", 0, [&] { return Tavel_LR34_10_2001_verify(&c.c, h, buf); }},
        {"gen_mutual_key", 16, [&] { return Tavel_LR34_10_2001_gen_mutual_key(&c.c, &pt, &out); }},
        {"clear_public_key", 0, [&] { return Tavel_LR34_10_2001_clear_public_key(&c.c); }},
        {"clear_secret_key", 0, [&] { return Tavel_LR34_10_2001_clear_secret_key(&c.c); }},
        {"set_secret_key", 16, [&] { return Tavel_LR34_10_2001_set_secret_key(&c.c, d.data()); }},
        {"set_public_key", 0, [&] { return Tavel_LR34_10_2001_set_public_key(&c.c, &pt); }},
    };
    for (const Step &s : steps) {
        const Random_ctx before = c.rng;
        ASSERT_EQ(s.f(), 0) << s.what;
        EXPECT_EQ(steps_between(before, c.rng), s.steps) << s.what;
    }
}

// ---- forced generator: keys and signature against an independent computation ----
// d, k from the forced generator; Q = d*P, r = x(k*P) mod q, s = (r*d + k*e) mod q
// computed with Python integers (affine formulas) from these d, k and e.

const char *const kForcedExpected =
    "b98384a04ee0c14e03e95b49f53b4e911a5b0bbe6ef258ac56af1b3e842a5822\n"  // d (above q: not reduced)
    "bd2b3c70dbef31743feb2230ea73606fff1e3b1515ecccee949ef3b934ee203c\n"  // k
    "1949f45f81cc55b5d419c01dc4e63e69523ffbbf637bcc634af1bcd37c9b9a8f"     // Qx
    "078e8b5e72db262e2b4fda791ddff41913e255bed3a5d3e008da5bf913e15824\n"  // Qy
    "4aead8eb7530164242b917034277b32079920180534e0f61a1a56815efce67cc"     // r
    "48860eb47f2a282f42d6e00fed9078a7ca419947a4f38e7b0a86f6200638bc7f";    // s

TEST(Sign2001Forced, KeysAndSignatureMatchAnIndependentComputation) {
    Ctx c(0x31415926u);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&c.c), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&c.c), 0);
    uint8_t d[32];
    int32_t len;
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&c.c, d, &len), 0);
    Random_ctx copy = c.rng;
    uint8_t k[32];
    Tavel_Gen_SecretKey_(&copy, k, 1);  // the k that sign draws first
    const Bytes e = hexb(kE);
    uint8_t sig[64];
    ASSERT_EQ(Tavel_LR34_10_2001_sign(&c.c, e.data(), sig), 0);
    std::string got = to_hex(d, 32);
    for (const std::string &part : {to_hex(k, 32), to_hex(public_xy(&c.c).data(), 64), to_hex(sig, 64)}) {
        got.append("\n");
        got.append(part);
    }
    EXPECT_EQ(got, kForcedExpected) << got;
}

// ---- key agreement ------------------------------------------------------------------

TEST(Sign2001Mutual, BothSidesAgreeAndOwnKeyGivesDSquared) {
    Ctx a(11), b(12);
    for (Ctx *c : {&a, &b}) {
        ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&c->c), 0);
        ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&c->c), 0);
    }
    LCuPoint pa, pb, ab, ba;
    int32_t len;
    ASSERT_EQ(Tavel_LR34_10_2001_get_public_key(&a.c, &pa, &len), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_get_public_key(&b.c, &pb, &len), 0);
    uint8_t da[32], da2[32];
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&a.c, da, &len), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&a.c, &pb, &ab), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&b.c, &pa, &ba), 0);
    EXPECT_EQ(0, std::memcmp(ab.X, ba.X, 64));  // X and Y
    EXPECT_EQ(ab.flags, 0u);
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&a.c, da2, &len), 0);
    EXPECT_EQ(0, std::memcmp(da, da2, 32));
    // Own key: (d*d mod q)*P; the peer buffer may be the output buffer.
    LCuPoint self = pa;
    ASSERT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&a.c, &self, &self), 0);
    uint32_t dw[8], dd[8];
    tavel::load_be_words(dw, da, 8);
    std::memcpy(dd, dw, 32);
    const LR34_10_2001_ctx *ctx = builtin();
    tavel::bignum::LMontMul(dd, dw, ctx->q, 8);  // d*d/R
    tavel::bignum::LMontMul(dd, ctx->q_r2, ctx->q, 8);  // d*d mod q
    uint32_t x[8];
    slow_x(ctx, ctx->base, dd, x);
    uint32_t sx[8];
    tavel::load_be_words(sx, self.X, 8);
    EXPECT_EQ(0, std::memcmp(sx, x, 32));
}

TEST(Sign2001Mutual, PeerPointIsChecked) {
    Ctx a;
    const Bytes d = hexb(kD);
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&a.c, d.data()), 0);
    const Bytes qx = hexb(kQx), qy = hexb(kQy), p = hexb(kP);
    Bytes qy1 = qy, x_above = qx;
    qy1[31] ^= 1;
    // x + p: the same residue, but not below p.
    unsigned carry = 0;
    for (int i = 31; i >= 0; --i) {
        const unsigned t = x_above[i] + p[i] + carry;
        x_above[i] = static_cast<uint8_t>(t);
        carry = t >> 8;
    }
    Bytes y_eq_p = p;
    const LCuPoint bad[] = {iface_point(qx, qy1), iface_point(Bytes(32, 0), Bytes(32, 0)),
                            iface_point(qx, y_eq_p), iface_point(Bytes(32, 0xff), qy)};
    for (const LCuPoint &pt : bad) {
        LCuPoint out;
        std::memset(&out, 0x5a, sizeof out);
        const LCuPoint out0 = out;
        const Bytes before = bytes_of(a.c);
        const Random_ctx rng = a.rng;
        EXPECT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&a.c, &pt, &out), TAVEL_BAD_PARAMETER);
        EXPECT_EQ(0, std::memcmp(&out, &out0, sizeof out));
        EXPECT_EQ(before, bytes_of(a.c));
        EXPECT_EQ(0, std::memcmp(&rng, &a.rng, sizeof rng));
    }
    (void)x_above;
    // The example's public key is on the curve.
    const LCuPoint good = iface_point(qx, qy);
    LCuPoint out;
    EXPECT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&a.c, &good, &out), 0);
}

// ---- signing gives up on a curve whose multiples all have x = 0 -------------------

TEST(Sign2001Sign, GivesUpAfterRepeatedRejections) {
    // y^2 = x^3 + x (b = 0) over the built-in p; base point (0, 0) of order 2:
    // its multiples are itself and the point at infinity, both with x = 0.
    const Bytes p = hexb(kP), q = hexb(kQ), zero(32, 0);
    Bytes one(32, 0);
    one[31] = 1;
    const LCuPoint g = iface_point(zero, zero);
    Random_ctx rng = forced_rng();
    LR34_10_2001_ctx c;
    Tavel_LR34_10_2001_clear(&c);
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&c, &rng, p.data(), 32, q.data(), 32, one.data(), zero.data(), &g), 0);
    const Bytes d = hexb(kD);
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&c, d.data()), 0);
    uint8_t sig[64];
    std::memset(sig, 0x77, sizeof sig);
    const Random_ctx before = rng;
    EXPECT_EQ(Tavel_LR34_10_2001_sign(&c, hexb(kE).data(), sig), TAVEL_BAD_PARAMETER);
    EXPECT_EQ(steps_between(before, rng, 200000), 16 * 1000);  // 1000 values of k, 64 bytes each
    for (uint8_t x : sig) EXPECT_EQ(x, 0x77);
}

}  // namespace
