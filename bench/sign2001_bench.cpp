// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-2001: signing, verification and key agreement on the built-in
// curve and on the parameter sets in practical use, ours beside the peers on
// the same curve: libgcrypt (by curve name), the OpenSSL GOST engine (by
// paramset, when it loads) and nettle (gostdsa on gc256b = CryptoPro-A; its
// rows on the built-in curve are on gc256b too, the same field size). Ours on
// a named set goes through the custom parameters of set_parms. Key agreement:
// libgcrypt and nettle multiply a variable point; the engine derives a VKO key
// (the same multiplication by the secret times an 8-byte UKM, then a hash).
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

#include <random>
#include <vector>

#include "gost_engine.hpp"
#include "sign2001_parties.hpp"
#include "tavel.h"

namespace {

using tavel_bench::CurveHex;
using tavel_bench::nettle_random;
using tavel_bench::Party;

using Bytes = std::vector<uint8_t>;

// A curve of the comparison: its numbers for us (null: the built-in curve)
// and its names in the peers (null: that peer does not run on it).
struct Curve {
    const CurveHex *hex;
    bool other_base;     // the numbers with the base point 7P: a curve no table knows
    const char *gcrypt;  // libgcrypt curve name
    const char *engine;  // GOST engine paramset
    int engine_nid;
};

const Curve kBuiltIn{nullptr, false, "GOST2001-test", "0", NID_id_GostR3410_2001};
const Curve kA{&tavel_bench::kCryptoProA, false, "GOST2001-CryptoPro-A", "A", NID_id_GostR3410_2001};
const Curve kB{&tavel_bench::kCryptoProB, false, "GOST2001-CryptoPro-B", "B", NID_id_GostR3410_2001};
const Curve kC{&tavel_bench::kCryptoProC, false, "GOST2001-CryptoPro-C", "C", NID_id_GostR3410_2001};
// libgcrypt fails on this one (its sign of the set gives nothing to verify).
const Curve kTc26A{&tavel_bench::kTc26A, false, nullptr, "TCA", NID_id_GostR3410_2012_256};
// The peers' rows for this one are those of CryptoPro-C.
const Curve kC7P{&tavel_bench::kCryptoProC, true, nullptr, nullptr, 0};

Bytes digest() {
    Bytes h(32);
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(0x5b + 7 * i);
    return h;
}

// ---- tavel ----------------------------------------------------------------------------
void BM_Tavel_Sign2001(benchmark::State &st, const Curve *c) {
    Party p(c->hex, c->other_base);
    Bytes h = digest(), sig(64);
    int bad = 0;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(sig.data());
    }
    if (bad != 0) st.SkipWithError("a call failed");
    st.SetItemsProcessed(st.iterations());
}

void BM_Tavel_Verify2001(benchmark::State &st, const Curve *c) {
    Party p(c->hex, c->other_base);
    Bytes h = digest(), sig(64);
    int bad = Tavel_LR34_10_2001_sign(&p.c, h.data(), sig.data());
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_verify(&p.c, h.data(), sig.data());
        benchmark::DoNotOptimize(bad);
    }
    if (bad != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}

void BM_Tavel_Mutual2001(benchmark::State &st, const Curve *c) {
    Party a(c->hex, c->other_base), b(c->hex, c->other_base);
    LCuPoint out;
    int bad = 0;
    for (auto _ : st) {
        bad |= Tavel_LR34_10_2001_gen_mutual_key(&a.c, &b.pub, &out);
        benchmark::DoNotOptimize(&out);
    }
    if (bad != 0) st.SkipWithError("a call failed");
    st.SetItemsProcessed(st.iterations());
}

// ---- libgcrypt ---------------------------------------------------------------------------
struct GcryptKey {
    gcry_sexp_t key = nullptr, pub = nullptr, data = nullptr, sig = nullptr;
    explicit GcryptKey(const Curve &c) {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        gcry_sexp_t parms = nullptr, pair = nullptr;
        gcry_sexp_build(&parms, nullptr, "(genkey (ecc (curve %s)))", c.gcrypt);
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

// ---- nettle (gc256b = CryptoPro-A) -------------------------------------------------------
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
    for (auto _ : st) gostdsa_sign(&k.key, &k.g, nettle_random, k.h.size(), k.h.data(), &k.sig);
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

// ---- OpenSSL GOST engine -------------------------------------------------------------------
// A key pair of the engine on the paramset with a context of the operation
// on it (sign, verify or derive); op is null when the engine is not available.
struct EngineKey {
    ENGINE *e = tavel_bench::gost_engine_pkeys();
    EVP_PKEY *key = nullptr;
    EVP_PKEY_CTX *op = nullptr;
    explicit EngineKey(const Curve &c) {
        if (e == nullptr) return;
        EVP_PKEY_CTX *kc = EVP_PKEY_CTX_new_id(c.engine_nid, e);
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

// Every operation of one implementation on the curves it runs on.
#define TAVEL_ON(f, CURVES) CURVES(f##Sign2001) CURVES(f##Verify2001) CURVES(f##Mutual2001)
#define TAVEL_ONE(f, NAME, CURVE) BENCHMARK_CAPTURE(f, NAME, &CURVE)->Unit(benchmark::kMicrosecond);
#define TAVEL_GCRYPT_CURVES(f) \
    TAVEL_ONE(f, BuiltIn, kBuiltIn) TAVEL_ONE(f, CryptoProA, kA) TAVEL_ONE(f, CryptoProB, kB) \
    TAVEL_ONE(f, CryptoProC, kC)
#define TAVEL_ENGINE_CURVES(f) TAVEL_GCRYPT_CURVES(f) TAVEL_ONE(f, TC26A, kTc26A)
#define TAVEL_OUR_CURVES(f) TAVEL_ENGINE_CURVES(f) TAVEL_ONE(f, CryptoProC7P, kC7P)

TAVEL_ON(BM_Tavel_, TAVEL_OUR_CURVES)
TAVEL_ON(BM_Gcrypt_, TAVEL_GCRYPT_CURVES)
TAVEL_ON(BM_Engine_, TAVEL_ENGINE_CURVES)
#undef TAVEL_ON
#undef TAVEL_ONE
#undef TAVEL_GCRYPT_CURVES
#undef TAVEL_ENGINE_CURVES
#undef TAVEL_OUR_CURVES

// nettle has gc256b only: its rows stand for CryptoPro-A and, at the same
// field size, for the built-in curve.
#define TAVEL_NETTLE(f)                                                                       \
    BENCHMARK(f)->Name(#f "/BuiltIn")->Unit(benchmark::kMicrosecond);                          \
    BENCHMARK(f)->Name(#f "/CryptoProA")->Unit(benchmark::kMicrosecond);
TAVEL_NETTLE(BM_Nettle_Sign2001)
TAVEL_NETTLE(BM_Nettle_Verify2001)
TAVEL_NETTLE(BM_Nettle_Mutual2001)
#undef TAVEL_NETTLE

}  // namespace
