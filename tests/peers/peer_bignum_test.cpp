// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Multi-precision routines against libgcrypt's gcry_mpi on random odd
// moduli of every size class, full and with leading zero words.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bignum/bignum.hpp"

namespace {

using namespace tavel::bignum;
using Words = std::vector<uint32_t>;

struct Mpi {
    gcry_mpi_t v = gcry_mpi_new(0);
    Mpi() = default;
    explicit Mpi(const Words &w) {
        std::vector<uint8_t> b;
        for (uint32_t x : w)
            for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(x >> s));
        gcry_mpi_release(v);
        gcry_mpi_scan(&v, GCRYMPI_FMT_USG, b.data(), b.size(), nullptr);
    }
    Mpi(const Mpi &) = delete;
    Mpi &operator=(const Mpi &) = delete;
    ~Mpi() { gcry_mpi_release(v); }
    Words words(size_t n) const {
        std::vector<uint8_t> b(4 * n);
        size_t len = 0;
        std::vector<uint8_t> tmp(4 * n + 8);
        gcry_mpi_print(GCRYMPI_FMT_USG, tmp.data(), tmp.size(), &len, v);
        EXPECT_LE(len, 4 * n);
        std::copy(tmp.begin(), tmp.begin() + static_cast<long>(len), b.end() - static_cast<long>(len));
        Words w(n);
        for (size_t i = 0; i < n; ++i)
            w[i] = (uint32_t{b[4 * i]} << 24) | (uint32_t{b[4 * i + 1]} << 16) |
                   (uint32_t{b[4 * i + 2]} << 8) | b[4 * i + 3];
        return w;
    }
};

std::mt19937_64 &rng() {
    static std::mt19937_64 g(0x5eed2026);
    return g;
}
Words random_words(size_t n, size_t zeros) {
    Words w(n);
    for (size_t i = 0; i < n; ++i) w[i] = i < zeros ? 0 : static_cast<uint32_t>(rng()());
    return w;
}

class PeerBignum : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gcry_check_version(nullptr)); }
};

TEST_P(PeerBignum, MontgomeryAndPowerMatchLibgcrypt) {
    const size_t n = GetParam();
    const int ni = static_cast<int>(n);
    for (size_t zeros : {size_t{0}, size_t{1}, n / 2, n - 1}) {
        if (zeros >= n || (zeros == 1 && n < 3)) continue;
        for (int trial = 0; trial < 4; ++trial) {
            Words m = random_words(n, zeros);
            m[n - 1] |= 1;
            if (trial == 1) m[zeros] |= 0x80000000u;  // top bit set, as the built-in sets
            if (m[zeros] == 0) m[zeros] = 1;
            Words M = m;
            M.push_back(LMontConst(m[n - 1]));
            Mpi pm(m), R, Rinv, t;
            gcry_mpi_set_bit(R.v, static_cast<unsigned>(32 * n));
            ASSERT_TRUE(gcry_mpi_invm(Rinv.v, R.v, pm.v));

            // Operands below m, and (trial 3) anything below R.
            const Words a0 = random_words(n, trial == 3 ? 0 : zeros + 1);
            const Words b0 = random_words(n, trial == 3 ? 0 : zeros + 1);
            Mpi pa(a0), pb(b0), want;

            Words a = a0;
            ASSERT_EQ(LMontMul(a.data(), b0.data(), M.data(), ni), 0);
            gcry_mpi_mulm(t.v, pa.v, pb.v, pm.v);
            gcry_mpi_mulm(want.v, t.v, Rinv.v, pm.v);
            EXPECT_EQ(a, want.words(n)) << "mul n=" << n << " zeros=" << zeros;

            a = a0;
            LMontSqr(a.data(), M.data(), ni);
            gcry_mpi_mulm(t.v, pa.v, pa.v, pm.v);
            gcry_mpi_mulm(want.v, t.v, Rinv.v, pm.v);
            EXPECT_EQ(a, want.words(n)) << "sqr n=" << n;

            Words B(2 * n);  // masked operand: b0 = first half + second half, word by word
            const Words mask = random_words(n, 0);
            for (size_t j = 0; j < n; ++j) {
                B[j] = b0[j] - mask[j];
                B[n + j] = mask[j];
            }
            Words am = a0;
            LMontMulMasked(am.data(), B.data(), M.data(), ni);
            Words ap = a0;
            LMontMul(ap.data(), b0.data(), M.data(), ni);
            EXPECT_EQ(am, ap);

            a = a0;
            LToMont(a.data(), a.data(), m.data(), ni);
            gcry_mpi_mulm(want.v, pa.v, R.v, pm.v);
            EXPECT_EQ(a, want.words(n)) << "tomont n=" << n;

            // b^e with a full-length exponent, in and out of Montgomery form.
            const Words e = random_words(n, trial == 2 ? n - std::min<size_t>(n, 8) : 0);
            Mpi pe(e), bm;
            gcry_mpi_mod(bm.v, pb.v, pm.v);
            Words base = b0;
            LToMont(base.data(), base.data(), m.data(), ni);
            Words d(n);
            LPower(base.data(), e.data(), d.data(), 1, M.data(), ni);
            gcry_mpi_powm(want.v, bm.v, pe.v, pm.v);
            EXPECT_EQ(d, want.words(n)) << "power n=" << n << " zeros=" << zeros;
            LPower(base.data(), e.data(), d.data(), 0, M.data(), ni);
            gcry_mpi_mulm(t.v, want.v, R.v, pm.v);
            EXPECT_EQ(d, t.words(n)) << "power mont n=" << n;
        }
    }
}

TEST_P(PeerBignum, DivModMatchesLibgcrypt) {
    const size_t n = GetParam();
    for (size_t zeros : {size_t{0}, n / 2, n - 1}) {
        for (int trial = 0; trial < 4; ++trial) {
            const Words a = random_words(n, trial == 0 ? zeros : 0);
            Words b = random_words(n, zeros);
            if (b[n - 1] == 0) b[n - 1] = 3;
            Words q(n), r(n);
            LDivMod(static_cast<int>(n), a.data(), b.data(), q.data(), r.data());
            Mpi pa(a), pb(b), pq, pr;
            gcry_mpi_div(pq.v, pr.v, pa.v, pb.v, 0);
            EXPECT_EQ(q, pq.words(n)) << n;
            EXPECT_EQ(r, pr.words(n)) << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PeerBignum, ::testing::Values(1, 2, 3, 8, 9, 16, 24, 32, 33, 64));

}  // namespace
