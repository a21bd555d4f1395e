// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Every product kernel against GMP on random operands of every length from
// 1 to 64 words: the 28-bit digit kernels of the 32-bit exponentiations
// (plain, SSE2, AVX2: a*b/2^(28D) mod m, below 2m) and the Montgomery
// products on native limbs with each kernel the processor has (hidden in
// turn with cpu::restrict_to); and the whole 8-limb assembly product and
// square on the moduli and operands with the largest carries.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "bignum/digits.hpp"
#include "bignum/engine_adx.hpp"
#include "frame/cpu.hpp"

namespace {

using namespace tavel::bignum;
namespace cpu = tavel::cpu;

struct Z {
    mpz_t v;
    Z() { mpz_init(v); }
    ~Z() { mpz_clear(v); }
    Z(const Z &) = delete;
    Z &operator=(const Z &) = delete;
};

std::mt19937_64 &rng() {
    static std::mt19937_64 g(0x9e3779b9);
    return g;
}

// Little-endian 32-bit words <-> mpz; digits of `bits` bits <-> mpz.
void set_words(mpz_t z, const std::vector<uint32_t> &w, int order) {
    mpz_import(z, w.size(), order, sizeof(uint32_t), 0, 0, w.data());
}
std::vector<uint32_t> digits_of(const mpz_t z, int d) {
    std::vector<uint32_t> r(static_cast<size_t>(d));
    Z t;
    for (int k = 0; k < d; ++k) {
        mpz_fdiv_q_2exp(t.v, z, static_cast<mp_bitcnt_t>(dig::kBits * k));
        r[static_cast<size_t>(k)] = static_cast<uint32_t>(mpz_get_ui(t.v) & dig::kMask);
    }
    return r;
}
void set_digits(mpz_t z, const std::vector<uint32_t> &dg) {
    mpz_set_ui(z, 0);
    for (size_t k = dg.size(); k-- > 0;) {
        mpz_mul_2exp(z, z, dig::kBits);
        mpz_add_ui(z, z, dg[k]);
    }
}
// n words in interface layout (most significant first) of z < 2^(32n).
std::vector<uint32_t> words_of(const mpz_t z, int n) {
    std::vector<uint32_t> w(static_cast<size_t>(n)), tmp(static_cast<size_t>(n) + 1);
    size_t cnt = 0;
    mpz_export(tmp.data(), &cnt, 1, sizeof(uint32_t), 0, 0, z);
    std::copy(tmp.begin(), tmp.begin() + static_cast<long>(cnt), w.end() - static_cast<long>(cnt));
    return w;
}
std::vector<uint32_t> random_words(size_t n) {
    std::vector<uint32_t> w(n);
    for (auto &x : w) x = static_cast<uint32_t>(rng()());
    return w;
}

TEST(PeerDigits, EveryKernelMatchesGmpAtEveryLength) {
    struct Kernel {
        const char *name;
        dig::MulFn fn;
        unsigned needs;
    };
    std::vector<Kernel> kernels{{"plain", dig::mul_plain, 0}};
#if TAVEL_BN_DIGITS_X86
    kernels.push_back({"sse2", dig::mul_sse2, cpu::kSse2});
    kernels.push_back({"avx2", dig::mul_avx2, cpu::kAvx2});
#endif
    for (int n = 1; n <= 64; ++n) {
        std::vector<uint32_t> mw = random_words(static_cast<size_t>(n));
        mw[0] |= 1;
        mw.back() |= 0x80000000u;
        Z m, m2, a, b, want, got, rinv, t;
        set_words(m.v, mw, -1);
        mpz_mul_2exp(m2.v, m.v, 1);
        dig::Modulus z{};
        z.d = dig::digits_for(n);
        const auto md = digits_of(m.v, z.d);
        z.mp = LMontConst(mw[0]) & dig::kMask;
        z.m0 = md[0];
        z.m1 = md[1];
        dig::shifted_rows(z.m4, md.data(), z.d);
        mpz_set_ui(t.v, 1);
        mpz_mul_2exp(t.v, t.v, static_cast<mp_bitcnt_t>(dig::kBits * z.d));
        ASSERT_NE(mpz_invert(rinv.v, t.v, m.v), 0);
        for (int trial = 0; trial < 4; ++trial) {
            // Operands below 2m; trial 0 takes the largest.
            set_words(a.v, random_words(static_cast<size_t>(n) + 1), -1);
            set_words(b.v, random_words(static_cast<size_t>(n) + 1), -1);
            mpz_mod(a.v, a.v, m2.v);
            mpz_mod(b.v, b.v, m2.v);
            if (trial == 0) mpz_sub_ui(a.v, m2.v, 1), mpz_sub_ui(b.v, m2.v, 1);
            mpz_mul(want.v, a.v, b.v);
            mpz_mul(want.v, want.v, rinv.v);
            mpz_mod(want.v, want.v, m.v);
            const auto ad = digits_of(a.v, z.d), bd = digits_of(b.v, z.d);
            for (const Kernel &k : kernels) {
                if (!cpu::has(k.needs)) continue;
                std::vector<uint32_t> r(static_cast<size_t>(z.d));
                k.fn(r.data(), ad.data(), bd.data(), z);
                for (uint32_t x : r) ASSERT_LE(x, dig::kMask) << k.name << " " << n;
                set_digits(got.v, r);
                EXPECT_LT(mpz_cmp(got.v, m2.v), 0) << k.name << " " << n;
                mpz_mod(got.v, got.v, m.v);
                EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << k.name << " " << n;
            }
        }
    }
}

TEST(PeerDigits, LimbKernelsMatchGmpAtEveryLength) {
    const unsigned masks[] = {~0u, ~(cpu::kBmi2 | cpu::kAdx), ~cpu::kAvx2,
                              ~(cpu::kAvx2 | cpu::kSse2)};
    for (unsigned mask : masks) {
        cpu::restrict_to(mask);
        for (int n = 1; n <= 64; ++n) {
            std::vector<uint32_t> mw = random_words(static_cast<size_t>(n));
            mw.back() |= 1;  // interface layout: the last word is the lowest
            mw[0] |= n % 3 == 0 ? 0x80000000u : 1u;
            std::vector<uint32_t> M = mw;
            M.push_back(LMontConst(mw.back()));
            Z m, r, rinv, a, b, want, got, e;
            set_words(m.v, mw, 1);
            mpz_set_ui(r.v, 1);
            mpz_mul_2exp(r.v, r.v, static_cast<mp_bitcnt_t>(32 * n));
            ASSERT_NE(mpz_invert(rinv.v, r.v, m.v), 0);
            for (int trial = 0; trial < 3; ++trial) {
                std::vector<uint32_t> aw = random_words(static_cast<size_t>(n)),
                                      bw = random_words(static_cast<size_t>(n));
                set_words(a.v, aw, 1);
                set_words(b.v, bw, 1);
                mpz_mod(a.v, a.v, m.v);
                mpz_mod(b.v, b.v, m.v);
                if (trial == 0) mpz_sub_ui(a.v, m.v, 1);
                std::vector<uint32_t> x = words_of(a.v, n), y = words_of(b.v, n);
                // a*b/R, and a^e (e of at most 8 words) in Montgomery form.
                ASSERT_EQ(LMontMul(x.data(), y.data(), M.data(), n), 0);
                mpz_mul(want.v, a.v, b.v);
                mpz_mul(want.v, want.v, rinv.v);
                mpz_mod(want.v, want.v, m.v);
                set_words(got.v, x, 1);
                EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << std::hex << mask << std::dec << " mul " << n;
                std::vector<uint32_t> ew = random_words(static_cast<size_t>(std::min(n, 8)));
                std::vector<uint32_t> B(y), d(static_cast<size_t>(n));
                LToMont(B.data(), B.data(), mw.data(), n);
                ASSERT_EQ(LPowerLen(B.data(), ew.data(), static_cast<int>(ew.size()), d.data(), 1,
                                    M.data(), n),
                          0);
                set_words(e.v, ew, 1);
                mpz_powm(want.v, b.v, e.v, m.v);
                set_words(got.v, d, 1);
                EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << std::hex << mask << std::dec << " power " << n;
            }
        }
    }
    cpu::restrict_to(~0u);
}

#if TAVEL_BN_ADX
// The 8-limb assembly product and square against the plain kernel and GMP.
// Moduli just below 2^512 (and with long runs of ones or zeros) and operands
// at m-1, R-1, 0 and 1 give the carries that reach the top registers.
// Operands below R but not below m must give the very same words as the
// plain kernel (one subtraction, the same quotient digits).
TEST(PeerDigits, EightLimbAssemblyMatchesPlainAndGmp) {
    namespace eng = tavel::bignum::eng;
    if (!cpu::has(cpu::kBmi2 | cpu::kAdx)) GTEST_SKIP() << "no BMI2/ADX";
    using Adx = eng::Fixed<eng::AdxKernel, 8>;
    using Plain = eng::Fixed<eng::PlainKernel, 8>;
    using Limbs = std::array<eng::W, 8>;
    const eng::W ones = ~eng::W{0};
    auto random_limbs = [] {
        Limbs x;
        for (auto &v : x) v = rng()();
        return x;
    };
    std::vector<Limbs> moduli = {
        {ones, ones, ones, ones, ones, ones, ones, ones},  // 2^512 - 1
        {1, 0, 0, 0, 0, 0, 0, eng::W{1} << 63},             // 2^511 + 1
        {ones - 2, ones, ones, ones, ones, ones, ones, ones},
        {1, 0, 0, 0, 0, 0, 0, 1},  // far below R
    };
    for (int k = 0; k < 40; ++k) {
        Limbs m = random_limbs();
        if (k % 2 == 0)
            for (int j = 1 + k % 7; j < 8; ++j) m[static_cast<size_t>(j)] = ones;
        if (k % 5 == 0) m[7] >>= k % 64;
        m[0] |= 1;
        moduli.push_back(m);
    }
    Z M, R, Rinv, A, B, want, got;
    mpz_set_ui(R.v, 1);
    mpz_mul_2exp(R.v, R.v, 512);
    auto set = [](mpz_t z, const Limbs &x) { mpz_import(z, 8, -1, sizeof(eng::W), 0, 0, x.data()); };
    for (const Limbs &m : moduli) {
        set(M.v, m);
        ASSERT_NE(mpz_invert(Rinv.v, R.v, M.v), 0);
        const eng::W mp = eng::neg_inverse(m[0]);
        Limbs mm1 = m;
        mm1[0] -= 1;  // m - 1 (m is odd)
        const Limbs zero{}, one{1}, top = {ones, ones, ones, ones, ones, ones, ones, ones};
        std::vector<Limbs> ops = {zero, one, mm1, top};
        for (int k = 0; k < 6; ++k) ops.push_back(random_limbs());
        for (const Limbs &a : ops) {
            for (const Limbs &b : ops) {
                set(A.v, a);
                set(B.v, b);
                const bool reduced = mpz_cmp(A.v, M.v) < 0 && mpz_cmp(B.v, M.v) < 0;
                Limbs r{}, p{};
                Adx::mul(r.data(), a.data(), b.data(), m.data(), mp);
                Plain::mul(p.data(), a.data(), b.data(), m.data(), mp);
                EXPECT_EQ(r, p) << "mul";
                mpz_mul(want.v, A.v, B.v);
                mpz_mul(want.v, want.v, Rinv.v);
                mpz_mod(want.v, want.v, M.v);
                set(got.v, r);
                if (reduced) {
                    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "mul";
                } else {
                    mpz_mod(got.v, got.v, M.v);
                    EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "mul, operands above m";
                }
                Limbs x = a;  // in place, as the exponentiation runs it
                Adx::mul(x.data(), x.data(), b.data(), m.data(), mp);
                EXPECT_EQ(x, r) << "mul in place";
            }
            Limbs s{}, q{};
            Adx::sqr(s.data(), a.data(), m.data(), mp);
            Plain::sqr(q.data(), a.data(), m.data(), mp);
            EXPECT_EQ(s, q) << "sqr";
            set(A.v, a);
            mpz_mul(want.v, A.v, A.v);
            mpz_mul(want.v, want.v, Rinv.v);
            mpz_mod(want.v, want.v, M.v);
            set(got.v, s);
            if (mpz_cmp(A.v, M.v) < 0) {
                EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "sqr";
            }
            mpz_mod(got.v, got.v, M.v);
            EXPECT_EQ(mpz_cmp(got.v, want.v), 0) << "sqr";
            Limbs x = a;
            Adx::sqr(x.data(), x.data(), m.data(), mp);
            EXPECT_EQ(x, s) << "sqr in place";
        }
    }
}
#endif

}  // namespace
