// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 signatures exchanged with libgcrypt (the built-in curve as
// "GOST2001-test"; CryptoPro-A, -B, -C and TC26-256-A, as "GOST2012-256-A",
// set here through the custom path) and nettle (gostdsa on its gc256b curve,
// which is GOST2001-CryptoPro-A).
//
// Hash bytes: sign and verify here read their 32 bytes as one big-endian
// number. libgcrypt reads (data (flags gost) (value #..#)) big-endian too, so
// both get the same bytes. nettle's gostdsa reads the digest bytes
// little-endian, so it gets them reversed.
#include <gcrypt.h>
#include <gmp.h>
#include <gtest/gtest.h>
#include <nettle/ecc-curve.h>
#include <nettle/ecc.h>
#include <nettle/gostdsa.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <random>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tavel::test::forced_rng;
using tavel::test::from_hex;

struct Party {
    LR34_10_2001_ctx c;
    Random_ctx rng;
    Bytes d, x, y;
};

// A parameter set as big-endian hex: p, a, b, q, base x, base y (RFC 4357
// section 11.4, RFC 7836 appendix A.2), and libgcrypt's name for it.
struct CurveHex {
    const char *gcrypt, *p, *a, *b, *q, *x, *y;
};
const CurveHex kCryptoProA = {
    "GOST2001-CryptoPro-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
    "00000000000000000000000000000000000000000000000000000000000000a6",
    "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14"};
const CurveHex kCurves[] = {
    {"GOST2001-test", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    kCryptoProA,
    {"GOST2001-CryptoPro-B", "8000000000000000000000000000000000000000000000000000000000000c99",
     "8000000000000000000000000000000000000000000000000000000000000c96",
     "3e1af419a269a5f866a7d3c25c3df80ae979259373ff2b182f49d4ce7e1bbc8b",
     "800000000000000000000000000000015f700cfff1a624e5e497161bcc8a198f",
     "0000000000000000000000000000000000000000000000000000000000000001",
     "3fa8124359f96680b83d1c3eb2c070e5c545c9858d03ecfb744bf8d717717efc"},
    {"GOST2001-CryptoPro-C", "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d759b",
     "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d7598",
     "000000000000000000000000000000000000000000000000000000000000805a",
     "9b9f605f5a858107ab1ec85e6b41c8aa582ca3511eddfb74f02f3a6598980bb9",
     "0000000000000000000000000000000000000000000000000000000000000000",
     "41ece55743711a8c3cbf3783cd08c0ee4d4dc440d4641a8f366e550dfdb3bb67"},
    {"GOST2012-256-A", "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
     "c2173f1513981673af4892c23035a27ce25e2013bf95aa33b22c656f277e7335",
     "295f9bae7428ed9ccc20e7c359a9d41a22fccd9108e17bf7ba9337a6f8ae9513",
     "400000000000000000000000000000000fd8cddfc87b6635c115af556c360c67",
     "91e38443a5e82c0d880923425712b2bb658b9196932e02c78b2582fe742daa28",
     "32879423ab1a0375895786c4bb46e9565fde0b5344766740af268adb32322e5c"},
};

// A fresh key pair on the curve (the built-in one when its p is null).
void make_party(Party &p, uint32_t seed, const CurveHex &h) {
    p.rng = forced_rng(seed);
    Tavel_LR34_10_2001_clear(&p.c);
    if (h.p != nullptr) {
        const Bytes pp = from_hex(h.p), a = from_hex(h.a), b = from_hex(h.b), q = from_hex(h.q);
        LCuPoint g{};
        const Bytes gx = from_hex(h.x), gy = from_hex(h.y);
        std::memcpy(g.X, gx.data(), 32);
        std::memcpy(g.Y, gy.data(), 32);
        ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&p.c, &p.rng, pp.data(), 32, q.data(), 32, a.data(), b.data(), &g), 0);
    } else {
        ASSERT_EQ(Tavel_LR34_10_2001_set_parms(&p.c, &p.rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr), 0);
    }
    ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&p.c), 0);
    ASSERT_EQ(Tavel_LR34_10_2001_gen_public_key(&p.c), 0);
    int32_t len;
    p.d.resize(32);
    ASSERT_EQ(Tavel_LR34_10_2001_get_secret_key(&p.c, p.d.data(), &len), 0);
    LCuPoint pub;
    ASSERT_EQ(Tavel_LR34_10_2001_get_public_key(&p.c, &pub, &len), 0);
    const auto *px = reinterpret_cast<const uint8_t *>(pub.X);
    const auto *py = reinterpret_cast<const uint8_t *>(pub.Y);
    p.x.assign(px, px + 32);
    p.y.assign(py, py + 32);
}

Bytes mpi_bytes(gcry_sexp_t sig, const char *name) {
    gcry_sexp_t l = gcry_sexp_find_token(sig, name, 0);
    EXPECT_NE(l, nullptr);
    gcry_mpi_t v = gcry_sexp_nth_mpi(l, 1, GCRYMPI_FMT_USG);
    Bytes out(32);
    size_t n = 0;
    Bytes tmp(64);
    gcry_mpi_print(GCRYMPI_FMT_USG, tmp.data(), tmp.size(), &n, v);
    std::copy(tmp.begin(), tmp.begin() + static_cast<long>(n), out.begin() + static_cast<long>(32 - n));
    gcry_mpi_release(v);
    gcry_sexp_release(l);
    return out;
}

TEST(PeerSign2001, LibgcryptBothWays) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    std::mt19937 g(2001);
    for (int i = 0; i < 12 * static_cast<int>(std::size(kCurves)); ++i) {
        const CurveHex &curve = kCurves[i % std::size(kCurves)];
        SCOPED_TRACE(curve.gcrypt);
        Party p;
        make_party(p, 1000u + static_cast<uint32_t>(i), curve);
        Bytes q04 = {4};
        q04.insert(q04.end(), p.x.begin(), p.x.end());
        q04.insert(q04.end(), p.y.begin(), p.y.end());
        gcry_sexp_t key = nullptr, pub = nullptr;
        ASSERT_EQ(gcry_sexp_build(&key, nullptr, "(private-key (ecc (curve %s) (q %b) (d %b)))", curve.gcrypt,
                                  static_cast<int>(q04.size()), q04.data(), 32, p.d.data()), 0);
        ASSERT_EQ(gcry_sexp_build(&pub, nullptr, "(public-key (ecc (curve %s) (q %b)))", curve.gcrypt,
                                  static_cast<int>(q04.size()), q04.data()), 0);
        Bytes e(32);
        for (auto &b : e) b = static_cast<uint8_t>(g());
        gcry_sexp_t data = nullptr;
        ASSERT_EQ(gcry_sexp_build(&data, nullptr, "(data (flags gost) (value %b))", 32, e.data()), 0);

        // libgcrypt signs, we verify.
        gcry_sexp_t sig = nullptr;
        ASSERT_EQ(gcry_pk_sign(&sig, data, key), 0);
        Bytes rs = mpi_bytes(sig, "r");
        const Bytes s = mpi_bytes(sig, "s");
        rs.insert(rs.end(), s.begin(), s.end());
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&p.c, e.data(), rs.data()), 0) << i;
        rs[7] ^= 0x10;
        EXPECT_NE(Tavel_LR34_10_2001_verify(&p.c, e.data(), rs.data()), 0) << i;
        gcry_sexp_release(sig);

        // We sign, libgcrypt verifies.
        uint8_t own[64];
        ASSERT_EQ(Tavel_LR34_10_2001_sign(&p.c, e.data(), own), 0);
        gcry_sexp_t osig = nullptr;
        ASSERT_EQ(gcry_sexp_build(&osig, nullptr, "(sig-val (gost (r %b) (s %b)))", 32, own, 32, own + 32), 0);
        EXPECT_EQ(gcry_pk_verify(osig, data, pub), 0) << i;
        own[40] ^= 1;
        gcry_sexp_t bad = nullptr;
        ASSERT_EQ(gcry_sexp_build(&bad, nullptr, "(sig-val (gost (r %b) (s %b)))", 32, own, 32, own + 32), 0);
        EXPECT_NE(gcry_pk_verify(bad, data, pub), 0) << i;
        for (gcry_sexp_t x : {osig, bad, data, key, pub}) gcry_sexp_release(x);
    }
}

void mpz_from(mpz_t z, const Bytes &b) { mpz_import(z, b.size(), 1, 1, 1, 0, b.data()); }
Bytes mpz_bytes(const mpz_t z) {
    Bytes out(32, 0);
    size_t n = 0;
    Bytes tmp(64);
    mpz_export(tmp.data(), &n, 1, 1, 1, 0, z);
    std::copy(tmp.begin(), tmp.begin() + static_cast<long>(n), out.begin() + static_cast<long>(32 - n));
    return out;
}

void lfib_random(void *ctx, size_t n, uint8_t *dst) {
    auto *g = static_cast<std::mt19937 *>(ctx);
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<uint8_t>((*g)());
}

TEST(PeerSign2001, NettleBothWaysOnCryptoProA) {
    const ecc_curve *curve = nettle_get_gost_gc256b();
    std::mt19937 g(34);
    for (int i = 0; i < 8; ++i) {
        Party p;
        make_party(p, 2000u + static_cast<uint32_t>(i), kCryptoProA);
        ecc_point pub;
        ecc_scalar key;
        ecc_point_init(&pub, curve);
        ecc_scalar_init(&key, curve);
        mpz_t x, y, d, r, s;
        mpz_inits(x, y, d, r, s, nullptr);
        mpz_from(x, p.x);
        mpz_from(y, p.y);
        mpz_from(d, p.d);
        ASSERT_EQ(ecc_point_set(&pub, x, y), 1);  // our public key is on nettle's curve
        mpz_t q;
        mpz_init(q);
        mpz_from(q, from_hex("ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893"));
        mpz_mod(d, d, q);
        ASSERT_EQ(ecc_scalar_set(&key, d), 1);
        Bytes e(32);
        for (auto &b : e) b = static_cast<uint8_t>(g());
        Bytes e_le(e.rbegin(), e.rend());

        // nettle signs, we verify.
        dsa_signature sig;
        dsa_signature_init(&sig);
        gostdsa_sign(&key, &g, lfib_random, e_le.size(), e_le.data(), &sig);
        Bytes rs = mpz_bytes(sig.r);
        const Bytes sb = mpz_bytes(sig.s);
        rs.insert(rs.end(), sb.begin(), sb.end());
        EXPECT_EQ(Tavel_LR34_10_2001_verify(&p.c, e.data(), rs.data()), 0) << i;

        // We sign, nettle verifies.
        uint8_t own[64];
        ASSERT_EQ(Tavel_LR34_10_2001_sign(&p.c, e.data(), own), 0);
        dsa_signature os;
        dsa_signature_init(&os);
        mpz_from(os.r, Bytes(own, own + 32));
        mpz_from(os.s, Bytes(own + 32, own + 64));
        EXPECT_EQ(gostdsa_verify(&pub, e_le.size(), e_le.data(), &os), 1) << i;
        EXPECT_EQ(gostdsa_verify(&pub, e.size(), e.data(), &os), 0) << i;  // the other byte order fails

        dsa_signature_clear(&sig);
        dsa_signature_clear(&os);
        mpz_clears(x, y, d, r, s, q, nullptr);
        ecc_point_clear(&pub);
        ecc_scalar_clear(&key);
    }
}

}  // namespace
