// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Modular exponentiation: LPower against OpenSSL's BN_mod_exp_mont_consttime
// and libgcrypt's gcry_mpi_powm on the same moduli, bases and exponents.
// Sizes: modulus bits / exponent bits as used by signing (256-bit
// exponents), verification and key agreement (full-length exponents); "wide"
// is a 1024-bit modulus held in 64 words, as the third key-agreement group.
#include <benchmark/benchmark.h>
#include <gcrypt.h>
#include <openssl/bn.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"

namespace {

using namespace tavel::bignum;

struct Case {
    int n;                   // words of the numbers
    std::vector<uint32_t> m;  // n words + constant
    std::vector<uint32_t> base, base_mont, exp;
    std::vector<uint8_t> m_be, base_be, exp_be;  // significant bytes, big-endian
};

std::vector<uint8_t> to_bytes(const std::vector<uint32_t> &w, int n) {
    std::vector<uint8_t> b;
    for (int i = 0; i < n; ++i)
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(w[i] >> s));
    size_t z = 0;
    while (z + 1 < b.size() && b[z] == 0) ++z;
    return {b.begin() + static_cast<long>(z), b.end()};
}

Case make_case(int mod_bits, int exp_bits, int n) {
    std::mt19937 g(static_cast<unsigned>(mod_bits * 7919 + exp_bits + n));
    Case c;
    c.n = n;
    c.m.assign(n + 1, 0);
    const int mw = mod_bits / 32, ew = exp_bits / 32;
    for (int i = n - mw; i < n; ++i) c.m[i] = g();
    c.m[n - mw] |= 0x80000000u;
    c.m[n - 1] |= 1;
    c.m[n] = LMontConst(c.m[n - 1]);
    c.base.assign(n, 0);
    for (int i = n - mw + 1; i < n; ++i) c.base[i] = g();
    c.exp.assign(n, 0);
    for (int i = n - ew; i < n; ++i) c.exp[i] = g();
    c.exp[n - ew] |= 0x80000000u;
    c.base_mont.assign(n, 0);
    LToMont(c.base_mont.data(), c.base.data(), c.m.data(), n);
    c.m_be = to_bytes(c.m, n);
    c.base_be = to_bytes(c.base, n);
    c.exp_be = to_bytes(c.exp, n);
    return c;
}

void BM_LPower(benchmark::State &st) {
    const Case c = make_case(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                             static_cast<int>(st.range(2)));
    std::vector<uint32_t> out(c.n);
    for (auto _ : st) {
        LPower(c.base_mont.data(), c.exp.data(), out.data(), 1, c.m.data(), c.n);
        benchmark::DoNotOptimize(out.data());
    }
}

// A case's numbers in OpenSSL's form, with the Montgomery context of m.
struct OsslPower {
    BN_CTX *ctx = BN_CTX_new();
    BIGNUM *m, *b, *e, *r;
    BN_MONT_CTX *mont;
    explicit OsslPower(const Case &c) {
        m = BN_bin2bn(c.m_be.data(), static_cast<int>(c.m_be.size()), nullptr);
        b = BN_bin2bn(c.base_be.data(), static_cast<int>(c.base_be.size()), nullptr);
        e = BN_bin2bn(c.exp_be.data(), static_cast<int>(c.exp_be.size()), nullptr);
        r = BN_new();
        BN_set_flags(e, BN_FLG_CONSTTIME);
        mont = BN_MONT_CTX_new();
        BN_MONT_CTX_set(mont, m, ctx);
    }
    OsslPower(const OsslPower &) = delete;
    OsslPower &operator=(const OsslPower &) = delete;
    ~OsslPower() {
        BN_MONT_CTX_free(mont);
        BN_free(r);
        BN_free(e);
        BN_free(b);
        BN_free(m);
        BN_CTX_free(ctx);
    }
    void power() { BN_mod_exp_mont_consttime(r, b, e, m, ctx, mont); }
};

// A case's numbers in libgcrypt's form.
struct GcryptPower {
    gcry_mpi_t m, b, e, r;
    explicit GcryptPower(const Case &c) {
        gcry_check_version(nullptr);
        gcry_mpi_scan(&m, GCRYMPI_FMT_USG, c.m_be.data(), c.m_be.size(), nullptr);
        gcry_mpi_scan(&b, GCRYMPI_FMT_USG, c.base_be.data(), c.base_be.size(), nullptr);
        gcry_mpi_scan(&e, GCRYMPI_FMT_USG, c.exp_be.data(), c.exp_be.size(), nullptr);
        r = gcry_mpi_new(0);
    }
    GcryptPower(const GcryptPower &) = delete;
    GcryptPower &operator=(const GcryptPower &) = delete;
    ~GcryptPower() {
        gcry_mpi_release(r);
        gcry_mpi_release(e);
        gcry_mpi_release(b);
        gcry_mpi_release(m);
    }
    void power() { gcry_mpi_powm(r, b, e, m); }
};

void BM_OpenSSL_ModExpConstTime(benchmark::State &st) {
    const Case c = make_case(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                             static_cast<int>(st.range(2)));
    OsslPower o(c);
    for (auto _ : st) {
        o.power();
        benchmark::DoNotOptimize(o.r);
    }
}

void BM_Gcrypt_Powm(benchmark::State &st) {
    const Case c = make_case(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                             static_cast<int>(st.range(2)));
    GcryptPower g(c);
    for (auto _ : st) {
        g.power();
        benchmark::DoNotOptimize(g.r);
    }
}

// {modulus bits, exponent bits, words}
#define TAVEL_POWER_SIZES                                                                  \
    Args({512, 256, 16})->Args({1024, 256, 32})->Args({1024, 1024, 32})->Args({2048, 2048, 64}) \
        ->Args({1024, 1024, 64})->Unit(benchmark::kMicrosecond)

BENCHMARK(BM_LPower)->TAVEL_POWER_SIZES;
BENCHMARK(BM_OpenSSL_ModExpConstTime)->TAVEL_POWER_SIZES;
BENCHMARK(BM_Gcrypt_Powm)->TAVEL_POWER_SIZES;

// The three side by side: each iteration runs ours, OpenSSL and libgcrypt once,
// in turn, so that all see the same machine load. Counters: the fastest time
// of each (microseconds) and peer_over_ours = fastest peer / ours (>= 1 means
// ours is at least as fast).
void BM_PowerSideBySide(benchmark::State &st) {
    const Case c = make_case(static_cast<int>(st.range(0)), static_cast<int>(st.range(1)),
                             static_cast<int>(st.range(2)));
    std::vector<uint32_t> out(c.n);
    OsslPower o(c);
    GcryptPower g(c);
    using clk = std::chrono::steady_clock;
    double ours = 1e30, ossl = 1e30, gcr = 1e30;
    for (auto _ : st) {
        const auto t0 = clk::now();
        LPower(c.base_mont.data(), c.exp.data(), out.data(), 1, c.m.data(), c.n);
        const auto t1 = clk::now();
        o.power();
        const auto t2 = clk::now();
        g.power();
        const auto t3 = clk::now();
        benchmark::DoNotOptimize(out.data());
        ours = std::min(ours, std::chrono::duration<double, std::micro>(t1 - t0).count());
        ossl = std::min(ossl, std::chrono::duration<double, std::micro>(t2 - t1).count());
        gcr = std::min(gcr, std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    st.counters["ours_us"] = ours;
    st.counters["openssl_us"] = ossl;
    st.counters["gcrypt_us"] = gcr;
    st.counters["peer_over_ours"] = std::min(ossl, gcr) / ours;
}
BENCHMARK(BM_PowerSideBySide)->TAVEL_POWER_SIZES;

// The 256-bit product and square (curve arithmetic).
void BM_LMontMul256(benchmark::State &st) {
    const Case c = make_case(256, 256, 8);
    std::vector<uint32_t> a = c.base_mont;
    for (auto _ : st) {
        LMontMul(a.data(), c.base_mont.data(), c.m.data(), 8);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_LMontMul256);

void BM_LMontSqr256(benchmark::State &st) {
    const Case c = make_case(256, 256, 8);
    std::vector<uint32_t> a = c.base_mont;
    for (auto _ : st) {
        LMontSqr(a.data(), c.m.data(), 8);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_LMontSqr256);

}  // namespace
