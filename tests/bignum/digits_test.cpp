// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The products on 28-bit digits: every vector kernel the processor has gives
// the plain kernel's digits, and the plain kernel gives a*b/R' mod m (below
// 2m, digits normalised), checked with a second computation in the test, on
// random moduli of every length from 1 to 64 words. The exponentiations of
// the 32-bit build through each kernel (forced with cpu::restrict_to).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "bignum/digits.hpp"
#include "bignum/le_arith.hpp"
#include "frame/cpu.hpp"

namespace {

using namespace tavel::bignum;
namespace cpu = tavel::cpu;

std::mt19937_64 &rng() {
    static std::mt19937_64 g(2801);
    return g;
}

using tavel::test::cmp, tavel::test::Le, tavel::test::mod, tavel::test::mul, tavel::test::shl_bits,
    tavel::test::sub, tavel::test::trim;

std::vector<uint32_t> digits_of(const Le &x, int d) {
    std::vector<uint32_t> r(static_cast<size_t>(d), 0);
    for (int k = 0; k < d; ++k)
        for (int b = 0; b < dig::kBits; ++b) {
            const size_t bit = static_cast<size_t>(dig::kBits * k + b);
            if (bit / 32 < x.size() && ((x[bit / 32] >> (bit % 32)) & 1)) r[static_cast<size_t>(k)] |= 1u << b;
        }
    return r;
}
Le value_of(const std::vector<uint32_t> &dg) {
    Le r;
    for (size_t k = dg.size(); k-- > 0;) {
        r = shl_bits(r, dig::kBits);
        if (r.empty()) r.push_back(0);
        r[0] |= dg[k];
    }
    trim(r);
    return r;
}

// A random odd modulus of n words, its top word non-zero (top bit set when full).
Le random_modulus(size_t n, bool full) {
    Le m(n);
    for (auto &w : m) w = static_cast<uint32_t>(rng()());
    m[0] |= 1;
    m[n - 1] |= full ? 0x80000000u : 1u;
    if (!full) m[n - 1] &= 0x7fffffffu;
    return m;
}
Le random_below(const Le &bound) {
    Le x(bound.size() + 1);
    for (auto &w : x) w = static_cast<uint32_t>(rng()());
    return mod(x, bound);
}

// The kernel's modulus record, filled as the exponentiations fill it.
dig::Modulus modulus_of(const Le &m) {
    dig::Modulus z{};
    z.d = dig::digits_for(static_cast<int>(m.size()));
    const std::vector<uint32_t> md = digits_of(m, z.d);
    z.mp = LMontConst(m[0]) & dig::kMask;
    z.m0 = md[0];
    z.m1 = md[1];
    dig::shifted_rows(z.m4, md.data(), z.d);
    return z;
}

struct Kernel {
    const char *name;
    dig::MulFn fn;
    unsigned needs;
};
std::vector<Kernel> kernels() {
    std::vector<Kernel> k{{"plain", dig::mul_plain, 0}};
#if TAVEL_BN_DIGITS_X86
    k.push_back({"sse2", dig::mul_sse2, cpu::kSse2});
    k.push_back({"avx2", dig::mul_avx2, cpu::kAvx2});
#endif
    return k;
}

TEST(BignumDigits, EveryKernelAtEveryLength) {
    for (size_t n = 1; n <= 64; ++n) {
        for (bool full : {true, false}) {
            if (!full && n == 1) continue;
            const Le m = random_modulus(n, full), m2 = shl_bits(m, 1);
            const dig::Modulus z = modulus_of(m);
            const int d = z.d;
            for (int trial = 0; trial < 3; ++trial) {
                // Operands below 2m, the top of that range included.
                const Le a = trial == 0 ? sub(m2, Le{1}) : random_below(m2);
                const Le b = trial == 1 ? sub(m2, Le{1}) : random_below(m2);
                const auto ad = digits_of(a, d), bd = digits_of(b, d);
                std::vector<uint32_t> want(static_cast<size_t>(d));
                dig::mul_plain(want.data(), ad.data(), bd.data(), z);
                for (uint32_t x : want) ASSERT_LE(x, dig::kMask);
                const Le r = value_of(want);
                EXPECT_LT(cmp(r, m2), 0) << n;
                EXPECT_EQ(cmp(mod(shl_bits(r, dig::kBits * d), m), mod(mul(a, b), m)), 0) << n;
                for (const Kernel &k : kernels()) {
                    if (!cpu::has(k.needs)) continue;
                    std::vector<uint32_t> got(ad);  // r the same array as a
                    k.fn(got.data(), got.data(), bd.data(), z);
                    EXPECT_EQ(got, want) << k.name << " " << n;
                    got = bd;  // and as b
                    k.fn(got.data(), ad.data(), got.data(), z);
                    EXPECT_EQ(got, want) << k.name << " " << n;
                }
            }
        }
    }
}

// The exponentiations on digits through each kernel against the plain
// kernel, at the lengths the 32-bit build sends there.
TEST(BignumDigits, PowersThroughEveryKernelAgree) {
    for (size_t n : {8, 9, 16, 17, 32, 64}) {
        const Le m = random_modulus(n, n != 17);
        const int L = static_cast<int>(n);
        const uint32_t mc = LMontConst(m[0]);
        const Le base = random_below(m), b2 = random_below(m);
        std::vector<uint32_t> e(n, 0), e2(8);
        for (size_t i = n - std::min<size_t>(n, 8); i < n; ++i) e[i] = static_cast<uint32_t>(rng()());
        for (auto &x : e2) x = static_cast<uint32_t>(rng()());
        Le want(n), want2(n);
        dig::power_le(want.data(), base.data(), e.data(), L, m.data(), L, mc, dig::mul_plain);
        dig::power_pair_le(want2.data(), base.data(), e2.data(), b2.data(), e2.data(), 8, m.data(), L,
                           mc, dig::mul_plain);
        EXPECT_LT(cmp(want, m), 0);
        for (const Kernel &k : kernels()) {
            if (!cpu::has(k.needs)) continue;
            Le got(n), got2(n);
            dig::power_le(got.data(), base.data(), e.data(), L, m.data(), L, mc, k.fn);
            dig::power_pair_le(got2.data(), base.data(), e2.data(), b2.data(), e2.data(), 8, m.data(),
                               L, mc, k.fn);
            EXPECT_EQ(got, want) << k.name << " " << n;
            EXPECT_EQ(got2, want2) << k.name << " " << n;
        }
    }
}

}  // namespace
