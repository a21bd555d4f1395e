// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001: signing, verification and key agreement on the built-in
// curve, beside libgcrypt (curve "GOST2001-test", the same curve), nettle
// (gostdsa on gc256b = CryptoPro-A, same field size; its variable-point
// multiplication for the key agreement) and the OpenSSL GOST engine
// (paramset "0", id-GostR3410-2001-TestParamSet, the same curve) when it loads.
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
#include <vector>

#include "gost_engine.hpp"
#include "sign2001_parties.hpp"
#include "tavel.h"

namespace {

using tavel_bench::nettle_random;
using tavel_bench::Party;

using Bytes = std::vector<uint8_t>;

Bytes digest() {
    Bytes h(32);
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(0x5b + 7 * i);
    return h;
}

void BM_Tavel_Sign2001(benchmark::State &st) {
    Party p;
    Bytes h = digest(), sig(64);
    for (auto _ : st) {
        Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(sig.data());
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_Sign2001);

void BM_Tavel_Verify2001(benchmark::State &st) {
    Party p;
    Bytes h = digest(), sig(64);
    Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
    int bad = 0;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_verify(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(bad);
    }
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_Verify2001);

void BM_Tavel_Mutual2001(benchmark::State &st) {
    Party a, b;
    LCuPoint out;
    for (auto _ : st) {
        Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &out);
        benchmark::DoNotOptimize(&out);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_Mutual2001);

// ---- libgcrypt -----------------------------------------------------------------
struct GcryptKey {
    gcry_sexp_t key = nullptr, pub = nullptr, data = nullptr, sig = nullptr;
    GcryptKey() {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        gcry_sexp_t parms = nullptr, pair = nullptr;
        gcry_sexp_build(&parms, nullptr, "(genkey (ecc (curve GOST2001-test)))");
        gcry_pk_genkey(&pair, parms);
        key = gcry_sexp_find_token(pair, "private-key", 0);
        pub = gcry_sexp_find_token(pair, "public-key", 0);
        const Bytes h = digest();
        gcry_sexp_build(&data, nullptr, "(data (flags gost) (value %b))", 32, h.data());
        gcry_pk_sign(&sig, data, key);
        gcry_sexp_release(parms);
        gcry_sexp_release(pair);
    }
    ~GcryptKey() {
        for (gcry_sexp_t x : {key, pub, data, sig}) gcry_sexp_release(x);
    }
};

void BM_Gcrypt_Sign2001(benchmark::State &st) {
    GcryptKey k;
    for (auto _ : st) {
        gcry_sexp_t s = nullptr;
        gcry_pk_sign(&s, k.data, k.key);
        gcry_sexp_release(s);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Gcrypt_Sign2001);

void BM_Gcrypt_Verify2001(benchmark::State &st) {
    GcryptKey k;
    int bad = 0;
    for (auto _ : st) bad |= gcry_pk_verify(k.sig, k.data, k.pub) != 0;
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Gcrypt_Verify2001);

// Variable-point multiplication by a 256-bit scalar, the work of a key agreement.
void BM_Gcrypt_Mutual2001(benchmark::State &st) {
    gcry_check_version(nullptr);
    gcry_ctx_t ctx = nullptr;
    gcry_mpi_ec_new(&ctx, nullptr, "GOST2001-test");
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
BENCHMARK(BM_Gcrypt_Mutual2001);

// ---- nettle ----------------------------------------------------------------------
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
        ecdsa_generate_keypair(&pub, &key, &g, nettle_random);
        dsa_signature_init(&sig);
        gostdsa_sign(&key, &g, nettle_random, h.size(), h.data(), &sig);
    }
    ~NettleKey() {
        dsa_signature_clear(&sig);
        ecc_point_clear(&pub);
        ecc_scalar_clear(&key);
    }
};

void BM_Nettle_Sign2001(benchmark::State &st) {
    NettleKey k;
    for (auto _ : st) gostdsa_sign(&k.key, &k.g, nettle_random, k.h.size(), k.h.data(), &k.sig);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Nettle_Sign2001);

void BM_Nettle_Verify2001(benchmark::State &st) {
    NettleKey k;
    int ok = 1;
    for (auto _ : st) ok &= gostdsa_verify(&k.pub, k.h.size(), k.h.data(), &k.sig);
    if (ok != 1) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Nettle_Verify2001);

void BM_Nettle_Mutual2001(benchmark::State &st) {
    NettleKey a, b;
    ecc_point r;
    ecc_point_init(&r, nettle_get_gost_gc256b());
    for (auto _ : st) ecc_point_mul(&r, &a.key, &b.pub);
    ecc_point_clear(&r);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Nettle_Mutual2001);

// ---- OpenSSL GOST engine ------------------------------------------------------------
// The engine with its key methods made the default: key generation goes
// through them.
ENGINE *gost_engine() {
    static ENGINE *e = [] {
        ENGINE *x = tavel_bench::gost_engine();
        if (x != nullptr) ENGINE_set_default(x, ENGINE_METHOD_PKEY_METHS | ENGINE_METHOD_PKEY_ASN1_METHS);
        return x;
    }();
    return e;
}

EVP_PKEY *engine_key(const char *paramset = "0", int nid = NID_id_GostR3410_2001) {
    ENGINE *e = gost_engine();
    if (e == nullptr) return nullptr;
    EVP_PKEY_CTX *kc = EVP_PKEY_CTX_new_id(nid, e);
    EVP_PKEY *key = nullptr;
    if (kc != nullptr && EVP_PKEY_keygen_init(kc) > 0 && EVP_PKEY_CTX_ctrl_str(kc, "paramset", paramset) > 0)
        EVP_PKEY_keygen(kc, &key);
    EVP_PKEY_CTX_free(kc);
    return key;
}

// An engine key with a signing context on it and the digest to sign; key is
// null when the engine is not available.
struct EngineKey {
    EVP_PKEY *key;
    EVP_PKEY_CTX *sc = nullptr;
    Bytes h;
    explicit EngineKey(const char *paramset = "0", int nid = NID_id_GostR3410_2001)
        : key(engine_key(paramset, nid)) {
        if (key == nullptr) return;
        sc = EVP_PKEY_CTX_new(key, gost_engine());
        EVP_PKEY_sign_init(sc);
        h = digest();
    }
    EngineKey(const EngineKey &) = delete;
    EngineKey &operator=(const EngineKey &) = delete;
    ~EngineKey() {
        EVP_PKEY_CTX_free(sc);
        EVP_PKEY_free(key);
    }
};

void BM_Engine_SignOn(benchmark::State &st, const char *paramset, int nid) {
    EngineKey k(paramset, nid);
    if (k.key == nullptr) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    uint8_t sig[64];
    for (auto _ : st) {
        size_t len = sizeof sig;
        EVP_PKEY_sign(k.sc, sig, &len, k.h.data(), k.h.size());
        benchmark::DoNotOptimize(sig);
    }
    st.SetItemsProcessed(st.iterations());
}
void BM_Engine_Sign2001(benchmark::State &st) { BM_Engine_SignOn(st, "0", NID_id_GostR3410_2001); }
BENCHMARK(BM_Engine_Sign2001);

void BM_Engine_VerifyOn(benchmark::State &st, const char *paramset, int nid) {
    EngineKey k(paramset, nid);
    if (k.key == nullptr) {
        st.SkipWithError("GOST engine not available");
        return;
    }
    uint8_t sig[64];
    size_t len = sizeof sig;
    EVP_PKEY_sign(k.sc, sig, &len, k.h.data(), k.h.size());
    EVP_PKEY_CTX *vc = EVP_PKEY_CTX_new(k.key, gost_engine());
    EVP_PKEY_verify_init(vc);
    int ok = 1;
    for (auto _ : st) ok &= EVP_PKEY_verify(vc, sig, len, k.h.data(), k.h.size()) == 1;
    if (ok != 1) st.SkipWithError("signature did not verify");
    EVP_PKEY_CTX_free(vc);
    st.SetItemsProcessed(st.iterations());
}
void BM_Engine_Verify2001(benchmark::State &st) { BM_Engine_VerifyOn(st, "0", NID_id_GostR3410_2001); }
BENCHMARK(BM_Engine_Verify2001);

// ---- the same curves on both sides ---------------------------------------------------
// tavel through the custom path of set_parms on the RFC 4357 / RFC 7836 sets
// (and CryptoPro-C with the base point 7P, a curve no table knows); the
// engine on the same paramsets; nettle's gc256b is CryptoPro-A (above).
using tavel_bench::CurveHex;

void BM_Tavel_SignOn(benchmark::State &st, const CurveHex *curve, bool other_base) {
    Party p(curve, other_base);
    Bytes h = digest(), sig(64);
    for (auto _ : st) {
        Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(sig.data());
    }
    st.SetItemsProcessed(st.iterations());
}
void BM_Tavel_VerifyOn(benchmark::State &st, const CurveHex *curve, bool other_base) {
    Party p(curve, other_base);
    Bytes h = digest(), sig(64);
    Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
    int bad = 0;
    for (auto _ : st) bad |= Tavel_LR34_10_2001_verify(&p.c, h.data(), sig.data());
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}
void BM_Tavel_MutualOn(benchmark::State &st, const CurveHex *curve, bool other_base) {
    Party a(curve, other_base), b(curve, other_base);
    LCuPoint out;
    for (auto _ : st) {
        Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &out);
        benchmark::DoNotOptimize(&out);
    }
    st.SetItemsProcessed(st.iterations());
}
#define TAVEL_SAME_CURVE(NAME, CURVE, OTHER)                         \
    BENCHMARK_CAPTURE(BM_Tavel_SignOn, NAME, &CURVE, OTHER);         \
    BENCHMARK_CAPTURE(BM_Tavel_VerifyOn, NAME, &CURVE, OTHER);       \
    BENCHMARK_CAPTURE(BM_Tavel_MutualOn, NAME, &CURVE, OTHER)
TAVEL_SAME_CURVE(CryptoPro_A, tavel_bench::kCryptoProA, false);
TAVEL_SAME_CURVE(CryptoPro_B, tavel_bench::kCryptoProB, false);
TAVEL_SAME_CURVE(CryptoPro_C, tavel_bench::kCryptoProC, false);
TAVEL_SAME_CURVE(TC26_256_A, tavel_bench::kTc26A, false);
TAVEL_SAME_CURVE(CryptoPro_C_base_7P, tavel_bench::kCryptoProC, true);
#undef TAVEL_SAME_CURVE
BENCHMARK_CAPTURE(BM_Engine_SignOn, CryptoPro_A, "A", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_VerifyOn, CryptoPro_A, "A", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_SignOn, CryptoPro_B, "B", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_VerifyOn, CryptoPro_B, "B", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_SignOn, CryptoPro_C, "C", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_VerifyOn, CryptoPro_C, "C", NID_id_GostR3410_2001);
BENCHMARK_CAPTURE(BM_Engine_SignOn, TC26_256_A, "TCA", NID_id_GostR3410_2012_256);
BENCHMARK_CAPTURE(BM_Engine_VerifyOn, TC26_256_A, "TCA", NID_id_GostR3410_2012_256);

}  // namespace
