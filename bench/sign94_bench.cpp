// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 signing and verification on both built-in sets, key
// agreement in the three built-in groups; beside each, OpenSSL doing the
// same modular work (sign: one exponentiation by a 256-bit k; verify: an
// inverse mod q and two 256-bit exponentiations; agreement: one exponentiation
// by a full-length exponent), all in constant-time Montgomery form; and GMP
// doing it with mpz_powm (variable time, its fastest form) and mpz_powm_sec.
#include <benchmark/benchmark.h>
#include <gmp.h>
#include <openssl/bn.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Signer {
    Random_ctx rng{};
    LR34_10_1994_ctx ctx;
    Bytes p, q, a, y, hash = Bytes(32, 0x5b), sig = Bytes(64);
    explicit Signer(int32_t p_len) : p(static_cast<size_t>(p_len)), q(32), a(p.size()), y(p.size()) {
        Tavel_LR34_10_1994_clear(&ctx);
        Tavel_LR34_10_1994_set_parms(&ctx, &rng, nullptr, p_len, nullptr, 0, nullptr);
        Tavel_LR34_10_1994_gen_secret_key(&ctx);
        Tavel_LR34_10_1994_gen_public_key(&ctx);
        int32_t l1, l2;
        Tavel_LR34_10_1994_get_parms(&ctx, p.data(), &l1, q.data(), &l2, a.data());
        Tavel_LR34_10_1994_get_public_key(&ctx, y.data(), &l1);
        Tavel_LR34_10_1994_sign(&ctx, hash.data(), sig.data());
    }
};

void BM_Tavel_Sign94(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    for (auto _ : st) {
        Tavel_LR34_10_1994_sign(&s.ctx, s.hash.data(), s.sig.data());
        benchmark::DoNotOptimize(s.sig.data());
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_Sign94)->Arg(64)->Arg(128);

void BM_Tavel_Verify94(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    int ok = 0;
    for (auto _ : st) {
        ok |= Tavel_LR34_10_1994_verify(&s.ctx, s.hash.data(), s.sig.data());
        benchmark::DoNotOptimize(ok);
    }
    if (ok != 0) st.SkipWithError("signature did not verify");
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_Verify94)->Arg(64)->Arg(128);

// Two parties on a built-in group; agree() computes a's shared value.
struct TavelDh {
    Random_ctx rng{};
    LDH_PKA_ctx a, b;
    Bytes peer, key;
    explicit TavelDh(int32_t p_len) : peer(static_cast<size_t>(p_len)), key(peer.size()) {
        for (LDH_PKA_ctx *c : {&a, &b}) {
            Tavel_LDH_PKA_clear(c);
            Tavel_LDH_PKA_set_parms(c, &rng, nullptr, p_len, nullptr);
            Tavel_LDH_PKA_gen_secret_key(c);
            Tavel_LDH_PKA_gen_public_key(c);
        }
        int32_t len;
        Tavel_LDH_PKA_get_public_key(&b, peer.data(), &len);
    }
    void agree() {
        Tavel_LDH_PKA_gen_mutual_key(&a, peer.data(), key.data());
        benchmark::DoNotOptimize(key.data());
    }
};

void BM_Tavel_DH(benchmark::State &st) {
    TavelDh d(static_cast<int32_t>(st.range(0)));
    for (auto _ : st) d.agree();
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Tavel_DH)->Arg(64)->Arg(128)->Arg(256);

// ---- OpenSSL, the same exponentiations ----

struct Bn {
    BIGNUM *b;
    Bn() : b(BN_new()) {}
    explicit Bn(const Bytes &v) : b(BN_bin2bn(v.data(), static_cast<int>(v.size()), nullptr)) {}
    ~Bn() { BN_free(b); }
    Bn(const Bn &) = delete;
    Bn &operator=(const Bn &) = delete;
};

void BM_OpenSSL_Sign94Work(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    BN_CTX *bc = BN_CTX_new();
    const Bn p(s.p), q(s.q), a(s.a);
    Bn k, v, r;
    BN_MONT_CTX *mont = BN_MONT_CTX_new();
    BN_MONT_CTX_set(mont, p.b, bc);
    BN_rand_range(k.b, q.b);
    for (auto _ : st) {
        BN_mod_exp_mont_consttime(v.b, a.b, k.b, p.b, bc, mont);
        BN_mod(r.b, v.b, q.b, bc);
        benchmark::DoNotOptimize(r.b);
    }
    BN_MONT_CTX_free(mont);
    BN_CTX_free(bc);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_OpenSSL_Sign94Work)->Arg(64)->Arg(128);

void BM_OpenSSL_Verify94Work(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    BN_CTX *bc = BN_CTX_new();
    const Bn p(s.p), q(s.q), a(s.a), y(s.y), h(s.hash);
    Bn z1, z2, u1, u2, u, v;
    BN_MONT_CTX *mont = BN_MONT_CTX_new();
    BN_MONT_CTX_set(mont, p.b, bc);
    BN_rand_range(z1.b, q.b);
    BN_rand_range(z2.b, q.b);
    for (auto _ : st) {
        BN_mod_inverse(v.b, h.b, q.b, bc);
        BN_mod_exp_mont(u1.b, a.b, z1.b, p.b, bc, mont);
        BN_mod_exp_mont(u2.b, y.b, z2.b, p.b, bc, mont);
        BN_mod_mul_montgomery(u.b, u1.b, u2.b, mont, bc);
        benchmark::DoNotOptimize(u.b);
    }
    BN_MONT_CTX_free(mont);
    BN_CTX_free(bc);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_OpenSSL_Verify94Work)->Arg(64)->Arg(128);

// Full-length exponent of p_len bytes modulo the group's p (the 1024-bit p
// for the wide group, as in gen_mutual_key there).
struct OsslDh {
    Signer s;
    BN_CTX *bc = BN_CTX_new();
    const Bn p, g;
    Bn x, k;
    BN_MONT_CTX *mont = BN_MONT_CTX_new();
    explicit OsslDh(int32_t p_len) : s(p_len == 64 ? 64 : 128), p(s.p), g(s.a) {
        BN_MONT_CTX_set(mont, p.b, bc);
        BN_rand(x.b, 8 * p_len, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY);
    }
    ~OsslDh() {
        BN_MONT_CTX_free(mont);
        BN_CTX_free(bc);
    }
    OsslDh(const OsslDh &) = delete;
    OsslDh &operator=(const OsslDh &) = delete;
    void power() {
        BN_mod_exp_mont_consttime(k.b, g.b, x.b, p.b, bc, mont);
        benchmark::DoNotOptimize(k.b);
    }
};

void BM_OpenSSL_DHWork(benchmark::State &st) {
    OsslDh d(static_cast<int32_t>(st.range(0)));
    for (auto _ : st) d.power();
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_OpenSSL_DHWork)->Arg(64)->Arg(128)->Arg(256);

// ---- GMP, the same exponentiations ----

struct Mpz {
    mpz_t v;
    Mpz() { mpz_init(v); }
    explicit Mpz(const Bytes &b) {
        mpz_init(v);
        mpz_import(v, b.size(), 1, 1, 1, 0, b.data());
    }
    ~Mpz() { mpz_clear(v); }
    Mpz(const Mpz &) = delete;
    Mpz &operator=(const Mpz &) = delete;
};

gmp_randstate_t &gmp_rng() {
    static gmp_randstate_t r;
    static bool ready = false;
    if (!ready) {
        gmp_randinit_default(r);
        ready = true;
    }
    return r;
}

// r = b^e mod p by mpz_powm_sec (sec) or mpz_powm.
void gmp_power(mpz_t r, const mpz_t b, const mpz_t e, const mpz_t p, bool sec) {
    if (sec)
        mpz_powm_sec(r, b, e, p);
    else
        mpz_powm(r, b, e, p);
}

// range(1): 0 mpz_powm, 1 mpz_powm_sec.
void BM_Gmp_Sign94Work(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    const Mpz p(s.p), q(s.q), a(s.a);
    Mpz k, v, r;
    mpz_urandomm(k.v, gmp_rng(), q.v);
    const bool sec = st.range(1) != 0;
    for (auto _ : st) {
        gmp_power(v.v, a.v, k.v, p.v, sec);
        mpz_mod(r.v, v.v, q.v);
        benchmark::DoNotOptimize(r.v);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Gmp_Sign94Work)->Args({64, 0})->Args({64, 1})->Args({128, 0})->Args({128, 1});

void BM_Gmp_Verify94Work(benchmark::State &st) {
    Signer s(static_cast<int32_t>(st.range(0)));
    const Mpz p(s.p), q(s.q), a(s.a), y(s.y), h(s.hash);
    Mpz z1, z2, u1, u2, u, v;
    mpz_urandomm(z1.v, gmp_rng(), q.v);
    mpz_urandomm(z2.v, gmp_rng(), q.v);
    for (auto _ : st) {
        mpz_invert(v.v, h.v, q.v);
        mpz_powm(u1.v, a.v, z1.v, p.v);
        mpz_powm(u2.v, y.v, z2.v, p.v);
        mpz_mul(u.v, u1.v, u2.v);
        mpz_mod(u.v, u.v, p.v);
        benchmark::DoNotOptimize(u.v);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Gmp_Verify94Work)->Arg(64)->Arg(128);

struct GmpDh {
    Signer s;
    const Mpz p, g;
    Mpz x, k;
    explicit GmpDh(int32_t p_len) : s(p_len == 64 ? 64 : 128), p(s.p), g(s.a) {
        mpz_urandomb(x.v, gmp_rng(), static_cast<mp_bitcnt_t>(8 * p_len));
        mpz_setbit(x.v, static_cast<mp_bitcnt_t>(8 * p_len - 1));
    }
    void power(bool sec) {
        gmp_power(k.v, g.v, x.v, p.v, sec);
        benchmark::DoNotOptimize(k.v);
    }
};

void BM_Gmp_DHWork(benchmark::State &st) {
    GmpDh d(static_cast<int32_t>(st.range(0)));
    const bool sec = st.range(1) != 0;
    for (auto _ : st) d.power(sec);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Gmp_DHWork)->Args({64, 0})->Args({64, 1})->Args({128, 0})->Args({128, 1})
    ->Args({256, 0})->Args({256, 1});

// Key agreement side by side: each iteration runs ours, OpenSSL and GMP
// (mpz_powm) once, in turn, so that all see the same machine load (a shared
// machine moves separate runs by more than the differences measured).
// Counters: the fastest time of each (microseconds) and peer_over_ours =
// fastest peer / ours.
void BM_PowerSideBySideDH(benchmark::State &st) {
    const auto p_len = static_cast<int32_t>(st.range(0));
    TavelDh t(p_len);
    OsslDh o(p_len);
    GmpDh g(p_len);
    using clk = std::chrono::steady_clock;
    double ours = 1e30, ossl = 1e30, gmp = 1e30;
    for (auto _ : st) {
        const auto t0 = clk::now();
        t.agree();
        const auto t1 = clk::now();
        o.power();
        const auto t2 = clk::now();
        g.power(false);
        const auto t3 = clk::now();
        ours = std::min(ours, std::chrono::duration<double, std::micro>(t1 - t0).count());
        ossl = std::min(ossl, std::chrono::duration<double, std::micro>(t2 - t1).count());
        gmp = std::min(gmp, std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    st.counters["ours_us"] = ours;
    st.counters["openssl_us"] = ossl;
    st.counters["gmp_us"] = gmp;
    st.counters["peer_over_ours"] = std::min(ossl, gmp) / ours;
}
BENCHMARK(BM_PowerSideBySideDH)->Arg(64)->Arg(128)->Arg(256);

}  // namespace
