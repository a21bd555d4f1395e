// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001 on the CryptoPro-A, -B and -C curves: ours through the
// custom parameter path (set_parms with the curve's numbers) beside libgcrypt
// (curves GOST2001-CryptoPro-A/B/C), the OpenSSL GOST engine (paramsets A, B,
// C) and nettle (gc256b, which is CryptoPro-A). Key agreement: libgcrypt and
// nettle multiply a variable point; the engine derives a VKO key (the same
// multiplication by the secret times an 8-byte UKM, then a hash of the point),
// here also on the built-in curve (paramset "0").
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <gmp.h>
#include <nettle/ecc-curve.h>
#include <nettle/ecc.h>
#include <nettle/gostdsa.h>
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/objects.h>

#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "gost_engine.hpp"
#include "sign2001_parties.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A curve's numbers, big-endian hex, and its names in the peers.
struct Curve {
    const char *p, *a, *b, *q, *x, *y;
    const char *gcrypt;  // libgcrypt curve name
    const char *engine;  // GOST engine paramset
};

const Curve kCryptoProA{
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
    "00000000000000000000000000000000000000000000000000000000000000a6",
    "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14",
    "GOST2001-CryptoPro-A", "A"};
const Curve kCryptoProB{
    "8000000000000000000000000000000000000000000000000000000000000c99",
    "8000000000000000000000000000000000000000000000000000000000000c96",
    "3e1af419a269a5f866a7d3c25c3df80ae979259373ff2b182f49d4ce7e1bbc8b",
    "800000000000000000000000000000015f700cfff1a624e5e497161bcc8a198f",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "3fa8124359f96680b83d1c3eb2c070e5c545c9858d03ecfb744bf8d717717efc",
    "GOST2001-CryptoPro-B", "B"};
const Curve kCryptoProC{
    "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d759b",
    "9b9f605f5a858107ab1ec85e6b41c8aacf846e86789051d37998f7b9022d7598",
    "000000000000000000000000000000000000000000000000000000000000805a",
    "9b9f605f5a858107ab1ec85e6b41c8aa582ca3511eddfb74f02f3a6598980bb9",
    "0000000000000000000000000000000000000000000000000000000000000000",
    "41ece55743711a8c3cbf3783cd08c0ee4d4dc440d4641a8f366e550dfdb3bb67",
    "GOST2001-CryptoPro-C", "C"};
// The built-in curve, for the engine's key agreement only.
const Curve kBuiltIn{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "GOST2001-test", "0"};

Bytes from_hex(std::string_view s) {
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    Bytes b(s.size() / 2);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>(nibble(s[2 * i]) << 4 | nibble(s[2 * i + 1]));
    return b;
}

Bytes digest() {
    Bytes h(32);
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(0x5b + 7 * i);
    return h;
}

// ---- ours ----------------------------------------------------------------------
// A context on the curve through set_parms, with a fresh key pair; ok is
// false when a call failed.
struct CurveParty {
    Random_ctx rng{};
    LR34_10_2001_ctx c;
    LCuPoint pub{};
    bool ok;
    explicit CurveParty(const Curve &k) {
        const Bytes p = from_hex(k.p), a = from_hex(k.a), b = from_hex(k.b), q = from_hex(k.q);
        const Bytes x = from_hex(k.x), y = from_hex(k.y);
        LCuPoint g{};
        std::memcpy(g.X, x.data(), 32);
        std::memcpy(g.Y, y.data(), 32);
        Tavel_LR34_10_2001_clear(&c);
        int32_t len;
        ok = Tavel_LR34_10_2001_set_parms(&c, &rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g) == 0 &&
             Tavel_LR34_10_2001_gen_secret_key(&c) == 0 && Tavel_LR34_10_2001_gen_public_key(&c) == 0 &&
             Tavel_LR34_10_2001_get_public_key(&c, &pub, &len) == 0;
    }
};

void BM_Tavel_Sign2001(benchmark::State &st, const Curve *k) {
    CurveParty p(*k);
    Bytes h = digest(), sig(64);
    int bad = p.ok ? 0 : 1;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(sig.data());
    }
    if (bad != 0) st.SkipWithError("a call failed");
    st.SetItemsProcessed(st.iterations());
}

void BM_Tavel_Verify2001(benchmark::State &st, const Curve *k) {
    CurveParty p(*k);
    Bytes h = digest(), sig(64);
    int bad = p.ok ? Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data()) : 1;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_verify(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(bad);
    }
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}

void BM_Tavel_Mutual2001(benchmark::State &st, const Curve *k) {
    CurveParty a(*k), b(*k);
    LCuPoint out;
    int bad = a.ok && b.ok ? 0 : 1;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &out);
        benchmark::DoNotOptimize(&out);
    }
    if (bad != 0) st.SkipWithError("a call failed");
    st.SetItemsProcessed(st.iterations());
}

// ---- libgcrypt -------------------------------------------------------------------
struct GcryptKey {
    gcry_sexp_t key = nullptr, pub = nullptr, data = nullptr, sig = nullptr;
    explicit GcryptKey(const Curve &k) {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        gcry_sexp_t parms = nullptr, pair = nullptr;
        gcry_sexp_build(&parms, nullptr, "(genkey (ecc (curve %s)))", k.gcrypt);
        gcry_pk_genkey(&pair, parms);
        key = gcry_sexp_find_token(pair, "private-key", 0);
        pub = gcry_sexp_find_token(pair, "public-key", 0);
        const Bytes h = digest();
        gcry_sexp_build(&data, nullptr, "(data (flags gost) (value %b))", 32, h.data());
        gcry_pk_sign(&sig, data, key);
        gcry_sexp_release(parms);
        gcry_sexp_release(pair);
    }
    GcryptKey(const GcryptKey &) = delete;
    GcryptKey &operator=(const GcryptKey &) = delete;
    ~GcryptKey() {
        for (gcry_sexp_t x : {key, pub, data, sig}) gcry_sexp_release(x);
    }
};

void BM_Gcrypt_Sign2001(benchmark::State &st, const Curve *c) {
    GcryptKey k(*c);
    for (auto _ : st) {
        gcry_sexp_t s = nullptr;
        gcry_pk_sign(&s, k.data, k.key);
        gcry_sexp_release(s);
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_Gcrypt_Verify2001(benchmark::State &st, const Curve *c) {
    GcryptKey k(*c);
    int bad = 0;
    for (auto _ : st) bad |= gcry_pk_verify(k.sig, k.data, k.pub) != 0;
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}

// Variable-point multiplication by a 256-bit scalar, the work of a key agreement.
void BM_Gcrypt_Mutual2001(benchmark::State &st, const Curve *c) {
    gcry_check_version(nullptr);
    gcry_ctx_t ctx = nullptr;
    gcry_mpi_ec_new(&ctx, nullptr, c->gcrypt);
    gcry_mpi_point_t g = gcry_mpi_ec_get_point("g", ctx, 1), q = gcry_mpi_point_new(0),
                     r = gcry_mpi_point_new(0);
    gcry_mpi_t d = gcry_mpi_new(256), e = gcry_mpi_new(256);
    gcry_mpi_randomize(d, 255, GCRY_WEAK_RANDOM);
    gcry_mpi_randomize(e, 255, GCRY_WEAK_RANDOM);
    gcry_mpi_ec_mul(q, d, g, ctx);
    for (auto _ : st) {
        gcry_mpi_ec_mul(r, e, q, ctx);
        benchmark::DoNotOptimize(r);
    }
    gcry_mpi_release(d);
    gcry_mpi_release(e);
    gcry_mpi_point_release(g);
    gcry_mpi_point_release(q);
    gcry_mpi_point_release(r);
    gcry_ctx_release(ctx);
    st.SetItemsProcessed(st.iterations());
}

// ---- nettle (CryptoPro-A only) ----------------------------------------------------------
struct NettleKey {
    std::mt19937 g{2001};
    ecc_point pub;
    ecc_scalar key;
    dsa_signature sig;
    Bytes h = digest();
    NettleKey() {
        const ecc_curve *c = nettle_get_gost_gc256b();
        ecc_point_init(&pub, c);
        ecc_scalar_init(&key, c);
        ecdsa_generate_keypair(&pub, &key, &g, tavel_bench::nettle_random);
        dsa_signature_init(&sig);
        gostdsa_sign(&key, &g, tavel_bench::nettle_random, h.size(), h.data(), &sig);
    }
    NettleKey(const NettleKey &) = delete;
    NettleKey &operator=(const NettleKey &) = delete;
    ~NettleKey() {
        dsa_signature_clear(&sig);
        ecc_point_clear(&pub);
        ecc_scalar_clear(&key);
    }
};

void BM_Nettle_Sign2001(benchmark::State &st) {
    NettleKey k;
    for (auto _ : st)
        gostdsa_sign(&k.key, &k.g, tavel_bench::nettle_random, k.h.size(), k.h.data(), &k.sig);
    st.SetItemsProcessed(st.iterations());
}

void BM_Nettle_Verify2001(benchmark::State &st) {
    NettleKey k;
    int ok = 1;
    for (auto _ : st) ok &= gostdsa_verify(&k.pub, k.h.size(), k.h.data(), &k.sig);
    if (ok != 1) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}

void BM_Nettle_Mutual2001(benchmark::State &st) {
    NettleKey a, b;
    ecc_point r;
    ecc_point_init(&r, nettle_get_gost_gc256b());
    for (auto _ : st) ecc_point_mul(&r, &a.key, &b.pub);
    ecc_point_clear(&r);
    st.SetItemsProcessed(st.iterations());
}

// ---- OpenSSL GOST engine ------------------------------------------------------------
// A key pair of the engine on the paramset with a context of the operation
// on it (sign, verify or derive); key is null when the engine is not available.
struct EngineKey {
    ENGINE *e = tavel_bench::gost_engine_pkeys();
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *op = nullptr;
    explicit EngineKey(const Curve &c) {
        if (e == nullptr) return;
        EVP_PKEY_CTX *kc = EVP_PKEY_CTX_new_id(NID_id_GostR3410_2001, e);
        if (kc != nullptr && EVP_PKEY_keygen_init(kc) > 0 &&
            EVP_PKEY_CTX_ctrl_str(kc, "paramset", c.engine) > 0)
            EVP_PKEY_keygen(kc, &key);
        EVP_PKEY_CTX_free(kc);
        if (key != nullptr) op = EVP_PKEY_CTX_new(key, e);
    }
    EngineKey(const EngineKey &) = delete;
    EngineKey &operator=(const EngineKey &) = delete;
    ~EngineKey() {
        EVP_PKEY_CTX_free(op);
        EVP_PKEY_free(key);
    }
};

void BM_Engine_Sign2001(benchmark::State &st, const Curve *c) {
    EngineKey k(*c);
    if (k.op == nullptr || EVP_PKEY_sign_init(k.op) <= 0) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    const Bytes h = digest();
    uint8_t sig[64];
    for (auto _ : st) {
        size_t len = sizeof sig;
        EVP_PKEY_sign(k.op, sig, &len, h.data(), h.size());
        benchmark::DoNotOptimize(sig);
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_Engine_Verify2001(benchmark::State &st, const Curve *c) {
    EngineKey k(*c);
    if (k.op == nullptr || EVP_PKEY_sign_init(k.op) <= 0) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    const Bytes h = digest();
    uint8_t sig[64];
    size_t len = sizeof sig;
    EVP_PKEY_sign(k.op, sig, &len, h.data(), h.size());
    EVP_PKEY_CTX *vc = EVP_PKEY_CTX_new(k.key, k.e);
    EVP_PKEY_verify_init(vc);
    int ok = 1;
    for (auto _ : st) ok &= EVP_PKEY_verify(vc, sig, len, h.data(), h.size()) == 1;
    if (ok != 1) st.SkipWithError("signature did not verify");
    EVP_PKEY_CTX_free(vc);
    st.SetItemsProcessed(st.iterations());
}

void BM_Engine_Mutual2001(benchmark::State &st, const Curve *c) {
    EngineKey a(*c), b(*c);
    uint8_t ukm[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    if (a.op == nullptr || b.key == nullptr || EVP_PKEY_derive_init(a.op) <= 0 ||
        EVP_PKEY_derive_set_peer(a.op, b.key) <= 0 ||
        EVP_PKEY_CTX_ctrl(a.op, -1, -1, EVP_PKEY_CTRL_SET_IV, sizeof ukm, ukm) <= 0) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    uint8_t out[32];
    int ok = 1;
    for (auto _ : st) {
        size_t len = sizeof out;
        ok &= EVP_PKEY_derive(a.op, out, &len) == 1;
        benchmark::DoNotOptimize(out);
    }
    if (ok != 1) st.SkipWithError("derive failed");
    st.SetItemsProcessed(st.iterations());
}

#define TAVEL_ON_CURVES(f)                                                   \
    BENCHMARK_CAPTURE(f, CryptoProA, &kCryptoProA)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(f, CryptoProB, &kCryptoProB)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_CAPTURE(f, CryptoProC, &kCryptoProC)->Unit(benchmark::kMicrosecond)

TAVEL_ON_CURVES(BM_Tavel_Sign2001);
TAVEL_ON_CURVES(BM_Tavel_Verify2001);
TAVEL_ON_CURVES(BM_Tavel_Mutual2001);
TAVEL_ON_CURVES(BM_Gcrypt_Sign2001);
TAVEL_ON_CURVES(BM_Gcrypt_Verify2001);
TAVEL_ON_CURVES(BM_Gcrypt_Mutual2001);
TAVEL_ON_CURVES(BM_Engine_Sign2001);
TAVEL_ON_CURVES(BM_Engine_Verify2001);
TAVEL_ON_CURVES(BM_Engine_Mutual2001);
BENCHMARK(BM_Nettle_Sign2001)->Name("BM_Nettle_Sign2001/CryptoProA")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nettle_Verify2001)->Name("BM_Nettle_Verify2001/CryptoProA")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nettle_Mutual2001)->Name("BM_Nettle_Mutual2001/CryptoProA")->Unit(benchmark::kMicrosecond);
// The engine's key agreement on the built-in curve (its other operations
// there are in sign2001_bench.cpp).
BENCHMARK_CAPTURE(BM_Engine_Mutual2001, BuiltIn, &kBuiltIn)
    ->Name("BM_Engine_Mutual2001")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
