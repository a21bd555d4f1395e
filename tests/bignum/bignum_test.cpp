// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Multi-precision routines: the documented edge cases, refusals of unusable
// input, and random cross-checks against a plain second computation in the
// test (schoolbook products and bit-serial remainders).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "bignum/engine.hpp"
#include "bignum/le_arith.hpp"
#include "frame/cpu.hpp"

namespace {

using namespace tavel::bignum;
using Words = std::vector<uint32_t>;  // interface layout: word 0 most significant

// ---- plain reference arithmetic over little-endian vectors (le_arith.hpp) ----
using tavel::test::cmp, tavel::test::Le, tavel::test::mod, tavel::test::mul, tavel::test::trim;

Le le_of(const Words &w) { return Le(w.rbegin(), w.rend()); }
Words words_of(const Le &x, size_t n) {
    Words w(n, 0);
    for (size_t i = 0; i < n && i < x.size(); ++i) w[n - 1 - i] = x[i];
    return w;
}
Le shift_words(const Le &x, size_t k) {
    Le r(k, 0);
    r.insert(r.end(), x.begin(), x.end());
    return r;
}
Le powmod(const Le &b, const Le &e, const Le &m) {
    Le r{1};
    r = mod(r, m);
    for (size_t i = e.size() * 32; i-- > 0;) {
        r = mod(mul(r, r), m);
        if ((e[i / 32] >> (i % 32)) & 1) r = mod(mul(r, b), m);
    }
    return r;
}

Words mont_form(const Words &x, const Words &m) {  // x*R mod m
    return words_of(mod(shift_words(le_of(x), m.size()), le_of(m)), m.size());
}
Words plain_mod(const Le &x, const Words &m) { return words_of(mod(x, le_of(m)), m.size()); }

// An LModulus: the words of m and its constant.
Words modulus(const Words &m) {
    Words r = m;
    r.push_back(LMontConst(m.back()));
    return r;
}

std::mt19937_64 &rng() {
    static std::mt19937_64 g(20260101);
    return g;
}
Words random_words(size_t n, size_t zeros = 0) {
    Words w(n);
    for (size_t i = 0; i < n; ++i) w[i] = i < zeros ? 0 : static_cast<uint32_t>(rng()());
    return w;
}
// Random odd modulus of n words with `zeros` leading zero words.
Words random_modulus(size_t n, size_t zeros) {
    Words m = random_words(n, zeros);
    m[n - 1] |= 1;
    if (zeros < n && m[zeros] == 0) m[zeros] = 1;
    return m;
}
Words below(const Words &m) { return plain_mod(le_of(random_words(m.size())), m); }

// ---- word primitives -----------------------------------------------------------

TEST(BignumWords, AddSubCarryAndBorrow) {
    Words a{0xffffffffu, 0xffffffffu}, b{0, 1};
    EXPECT_EQ(LAdd(2, a.data(), b.data()), 1u);  // sum needs one more bit
    EXPECT_EQ(a, (Words{0, 0}));
    a = {0, 5};
    b = {0, 7};
    EXPECT_EQ(LSub(2, a.data(), b.data()), 1u);  // smaller minus larger
    EXPECT_EQ(a, (Words{0xffffffffu, 0xfffffffeu}));
    a = {1, 0};
    b = {0, 1};
    EXPECT_EQ(LSub(2, a.data(), b.data()), 0u);
    EXPECT_EQ(a, (Words{0, 0xffffffffu}));
    EXPECT_EQ(LAdd(2, a.data(), b.data()), 0u);
    EXPECT_EQ(a, (Words{1, 0}));
}

TEST(BignumWords, CompareAndShift) {
    const Words x{7, 0x80000000u, 3};
    EXPECT_EQ(LCmp(3, x.data(), x.data()), 0);
    const Words y{7, 0x80000000u, 4};  // differs only in the last word
    EXPECT_EQ(LCmp(3, x.data(), y.data()), -1);
    EXPECT_EQ(LCmp(3, y.data(), x.data()), 1);
    const Words z{6, 0xffffffffu, 0xffffffffu};
    EXPECT_EQ(LCmp(3, x.data(), z.data()), 1);

    Words s{0x80000001u, 0x80000000u};
    EXPECT_EQ(LShl1(2, s.data()), 1u);
    EXPECT_EQ(s, (Words{3, 0}));
    EXPECT_EQ(LShl1(2, s.data()), 0u);
    EXPECT_EQ(s, (Words{6, 0}));
    s = {3, 5};
    EXPECT_EQ(LShr1(2, s.data()), 1u);  // odd number
    EXPECT_EQ(s, (Words{1, 0x80000002u}));
    EXPECT_EQ(LShr1(2, s.data()), 0u);
    EXPECT_EQ(s, (Words{0, 0xc0000001u}));
}

TEST(BignumWords, NoWordsChangeNothing) {
    Words a{1, 2}, b{3, 4};
    EXPECT_EQ(LAdd(0, a.data(), b.data()), 0u);
    EXPECT_EQ(LSub(0, a.data(), b.data()), 0u);
    EXPECT_EQ(LShl1(0, a.data()), 0u);
    EXPECT_EQ(LShr1(0, a.data()), 0u);
    EXPECT_EQ(LCmp(0, a.data(), b.data()), 0);
    EXPECT_EQ(LAdd(-3, a.data(), b.data()), 0u);
    EXPECT_EQ(a, (Words{1, 2}));
    EXPECT_EQ(b, (Words{3, 4}));
}

TEST(BignumWords, OneConstant) {
    for (int n = 1; n <= kMaxWords; ++n) {
        const uint32_t *o = one_of(n);
        for (int i = 0; i < n - 1; ++i) ASSERT_EQ(o[i], 0u);
        ASSERT_EQ(o[n - 1], 1u);
    }
}

TEST(BignumWords, DivModEdges) {
    const int n = 3;
    Words q(n, 0xdeadu), r(n, 0xbeefu);
    const Words small{0, 0, 5}, big{0, 1, 0};
    LDivMod(n, small.data(), big.data(), q.data(), r.data());  // a < b
    EXPECT_EQ(q, Words(n, 0));
    EXPECT_EQ(r, small);
    LDivMod(n, big.data(), big.data(), q.data(), r.data());  // a = b
    EXPECT_EQ(q, (Words{0, 0, 1}));
    EXPECT_EQ(r, Words(n, 0));
    const Words all(n, 0xffffffffu);
    LDivMod(n, all.data(), one_of(n), q.data(), r.data());  // b = 1
    EXPECT_EQ(q, all);
    EXPECT_EQ(r, Words(n, 0));
    // A zero divisor is refused: the outputs stay as they were.
    q.assign(n, 0x1111u);
    r.assign(n, 0x2222u);
    const Words zero(n, 0);
    LDivMod(n, all.data(), zero.data(), q.data(), r.data());
    EXPECT_EQ(q, Words(n, 0x1111u));
    EXPECT_EQ(r, Words(n, 0x2222u));
    LDivMod(n, zero.data(), zero.data(), q.data(), r.data());
    EXPECT_EQ(q, Words(n, 0x1111u));
}

TEST(BignumWords, ModAddEdges) {
    const Words m{0, 0x80000000u, 0x1d};
    Words a{0, 0x1234u, 5};
    LModAdd(3, a.data(), LOne, m.data());  // b all zeros, a below m
    EXPECT_EQ(a, (Words{0, 0x1234u, 5}));
    Words b = m;
    LSub(3, b.data(), a.data());
    LModAdd(3, a.data(), b.data(), m.data());  // a + b = m
    EXPECT_EQ(a, Words(3, 0));
    // Reduction of an arbitrary value (b zero) and of a sum far above m.
    const Words x{0xffffffffu, 0xfedcba98u, 0x76543210u};
    a = x;
    LModAdd(3, a.data(), LOne, m.data());
    EXPECT_EQ(a, plain_mod(le_of(x), m));
    a = x;
    LModAdd(3, a.data(), x.data(), m.data());
    Le twice = le_of(x);
    twice.push_back(0);
    twice = mul(twice, Le{2});
    EXPECT_EQ(a, plain_mod(twice, m));
    // A zero modulus is refused.
    a = x;
    LModAdd(3, a.data(), x.data(), LOne);
    EXPECT_EQ(a, x);
}

TEST(BignumWords, ModSub) {
    const Words m{0x7fffffffu, 0xffffffedu};
    Words a{0, 5}, b{0, 9};
    LModSub(2, a.data(), b.data(), m.data());
    EXPECT_EQ(a, (Words{0x7fffffffu, 0xffffffe9u}));
    LModSub(2, a.data(), a.data(), m.data());
    EXPECT_EQ(a, (Words{0, 0}));
    // b far above a with a small modulus: (a - b) mod m.
    const Words sm{0, 1000};
    a = {0, 3};
    b = {0xffffffffu, 0xffffffffu};
    LModSub(2, a.data(), b.data(), sm.data());
    const uint64_t d = 0xffffffffffffffffull - 3;
    EXPECT_EQ(a, (Words{0, static_cast<uint32_t>((1000 - d % 1000) % 1000)}));
    // a far above b (neither reduced): the difference is reduced too.
    a = {0xffffffffu, 0xfffffff0u};
    b = {0, 7};
    LModSub(2, a.data(), b.data(), sm.data());
    EXPECT_EQ(a, (Words{0, static_cast<uint32_t>((0xfffffffffffffff0ull - 7) % 1000)}));
    // a >= b needs no modulus; a < b with a zero modulus is refused.
    a = {0, 9};
    b = {0, 4};
    LModSub(2, a.data(), b.data(), LOne);
    EXPECT_EQ(a, (Words{0, 5}));
    LModSub(2, b.data(), a.data(), LOne);
    EXPECT_EQ(b, (Words{0, 4}));
}

TEST(BignumWords, DivModRandom) {
    for (size_t n : {1, 2, 3, 8, 16, 33, 64}) {
        for (size_t zeros : {size_t{0}, n / 2, n - 1}) {
            const Words a = random_words(n, rng()() % 2 ? 0 : zeros / 2);
            const Words b = random_words(n, zeros);
            if (b.back() == 0 && zeros == n - 1) continue;
            Words q(n), r(n);
            LDivMod(static_cast<int>(n), a.data(), b.data(), q.data(), r.data());
            EXPECT_EQ(r, plain_mod(le_of(a), b)) << n;
            // q*b + r == a
            Le back = mul(le_of(q), le_of(b));
            Le rr = le_of(r);
            back.resize(std::max(back.size(), rr.size()) + 1, 0);
            uint64_t c = 0;
            for (size_t i = 0; i < back.size(); ++i) {
                c += static_cast<uint64_t>(back[i]) + (i < rr.size() ? rr[i] : 0);
                back[i] = static_cast<uint32_t>(c);
                c >>= 32;
            }
            EXPECT_EQ(cmp(back, le_of(a)), 0) << n;
        }
    }
}

// ---- Montgomery arithmetic -----------------------------------------------------

TEST(BignumMont, MontConst) {
    EXPECT_EQ(LMontConst(1), 0xffffffffu);
    EXPECT_EQ(LMontConst(0xffffffffu), 1u);
    for (uint32_t w : {0u, 2u, 0x80000000u, 0xfffffffeu, 0x12345678u}) EXPECT_EQ(LMontConst(w), 0u);
    for (uint32_t w = 1; w < 200000; w += 2) ASSERT_EQ(w * LMontConst(w), 0xffffffffu) << w;
    for (int i = 0; i < 100000; ++i) {
        const uint32_t w = static_cast<uint32_t>(rng()()) | 1;
        ASSERT_EQ(w * LMontConst(w), 0xffffffffu) << w;
    }
}

TEST(BignumMont, ToMontEdges) {
    for (size_t n : {1, 2, 8, 64}) {
        const Words m = random_modulus(n, n > 1 ? 1 : 0);
        const int ni = static_cast<int>(n);
        Words x(n, 0), dst(n, 7);
        LToMont(dst.data(), x.data(), m.data(), ni);
        EXPECT_EQ(dst, Words(n, 0));
        LToMont(dst.data(), one_of(ni), m.data(), ni);
        EXPECT_EQ(dst, mont_form(Words(one_of(ni), one_of(ni) + n), m));
        // At or above m: as for the reduced value; dst may be a.
        x = m;
        LToMont(x.data(), x.data(), m.data(), ni);
        EXPECT_EQ(x, Words(n, 0));
        x = Words(n, 0xffffffffu);
        Words red = plain_mod(le_of(x), m);
        LToMont(x.data(), x.data(), m.data(), ni);
        LToMont(red.data(), red.data(), m.data(), ni);
        EXPECT_EQ(x, red);
        EXPECT_EQ(x, mont_form(Words(n, 0xffffffffu), m));
    }
}

TEST(BignumMont, ProductsWithOne) {
    for (size_t n : {1, 2, 8, 16}) {
        const int ni = static_cast<int>(n);
        const Words m = random_modulus(n, 0), M = modulus(m);
        const Words x = below(m);
        // LMontMul(x, 1) = x*R^-1: multiplying back by R gives x.
        Words y = x;
        EXPECT_EQ(LMontMul(y.data(), one_of(ni), M.data(), ni), 0);
        EXPECT_EQ(plain_mod(shift_words(le_of(y), n), m), x);
        // Out of Montgomery form: LMontMul(LToMont(x), 1) = x mod m.
        Words z = random_words(n);
        const Words zred = plain_mod(le_of(z), m);
        LToMont(z.data(), z.data(), m.data(), ni);
        LMontMul(z.data(), one_of(ni), M.data(), ni);
        EXPECT_EQ(z, zred);
    }
}

TEST(BignumMont, RefusedLengthsAndModulus) {
    Words a(66, 3), b(66, 5), m(67, 0);
    m[65] = 1;
    const Words a0 = a;
    for (int n : {0, -1, 65, 1000}) {
        EXPECT_EQ(LMontMul(a.data(), b.data(), m.data(), n), 1);
        EXPECT_EQ(LMontSqr(a.data(), m.data(), n), 1);
        EXPECT_EQ(LMontMulMasked(a.data(), b.data(), m.data(), n), 1);
        EXPECT_NE(LToMont(a.data(), b.data(), m.data(), n), 0);
        EXPECT_NE(LPower(b.data(), b.data(), a.data(), 1, m.data(), n), 0);
        EXPECT_EQ(a, a0);
    }
    // A zero modulus is refused rather than looping.
    const Words z(9, 0);
    EXPECT_EQ(LMontMul(a.data(), b.data(), z.data(), 8), 1);
    EXPECT_EQ(LMontSqr(a.data(), z.data(), 8), 1);
    EXPECT_EQ(LMontMulMasked(a.data(), b.data(), z.data(), 8), 1);
    EXPECT_NE(LToMont(a.data(), b.data(), z.data(), 8), 0);
    EXPECT_NE(LPower(b.data(), b.data(), a.data(), 1, z.data(), 8), 0);
    EXPECT_EQ(a, a0);
}

// Operands far above m (any n words): the product is still fully reduced,
// with odd word counts (the 32-bit column product on 64-bit hosts) and
// moduli with leading zero words among them.
TEST(BignumMont, ProductOfOperandsAboveM) {
    for (size_t n : {1, 3, 5, 8, 9, 16}) {
        const int ni = static_cast<int>(n);
        for (size_t zeros : {size_t{0}, n / 2}) {
            const Words m = random_modulus(n, zeros), M = modulus(m);
            Le r(n + 1, 0);
            r[n] = 1;  // R
            for (int trial = 0; trial < 4; ++trial) {
                const Words a = trial == 0 ? Words(n, 0xffffffffu) : random_words(n);
                const Words b = random_words(n);
                Words p = a;
                LMontMul(p.data(), b.data(), M.data(), ni);
                EXPECT_LT(cmp(le_of(p), le_of(m)), 0) << n;
                EXPECT_EQ(cmp(mod(mul(le_of(p), r), le_of(m)), mod(mul(le_of(a), le_of(b)), le_of(m))), 0)
                    << n << " " << zeros;
                p = a;  // out of Montgomery form: the product by the one of LOne
                LMontMul(p.data(), one_of(ni), M.data(), ni);
                EXPECT_LT(cmp(le_of(p), le_of(m)), 0) << n;
                EXPECT_EQ(cmp(mod(mul(le_of(p), r), le_of(m)), mod(le_of(a), le_of(m))), 0) << n;
            }
        }
    }
}

TEST(BignumMont, MaskedEqualsPlain) {
    for (size_t n : {1, 8, 16}) {
        const int ni = static_cast<int>(n);
        const Words m = random_modulus(n, 0), M = modulus(m);
        const Words a = below(m), x = random_words(n);  // x not reduced
        Words B(2 * n, 0);
        std::copy(x.begin(), x.end(), B.begin());
        Words p = a, q = a;
        LMontMul(p.data(), x.data(), M.data(), ni);
        LMontMulMasked(q.data(), B.data(), M.data(), ni);
        EXPECT_EQ(p, q);  // second half zero
        const Words mask = random_words(n);
        for (size_t j = 0; j < n; ++j) {
            B[j] = x[j] - mask[j];
            B[n + j] = mask[j];
        }
        q = a;
        LMontMulMasked(q.data(), B.data(), M.data(), ni);
        EXPECT_EQ(p, q);
    }
}

// Random products, squares, conversions and powers at every size, with full
// and short moduli; operands below m and (for the product) up to R.
void check_random_sizes() {
    for (size_t n : {1, 2, 3, 5, 8, 9, 16, 32, 64}) {
        const int ni = static_cast<int>(n);
        // zeros = n: no leading zeros, every word but the last all ones (m
        // just below R: the largest carries).
        for (size_t zeros : {size_t{0}, size_t{1}, n / 2, n - 1, n}) {
            if (zeros > n || (zeros == n - 1 && n == 1)) continue;
            Words m = random_modulus(n, zeros == n ? 0 : zeros);
            if (zeros == n) std::fill(m.begin(), m.end() - 1, 0xffffffffu);
            const Words M = modulus(m);
            const Le mle = le_of(m);
            for (int trial = 0; trial < 3; ++trial) {
                const Words a = trial == 2 ? random_words(n) : below(m);
                const Words b = trial == 2 ? random_words(n) : below(m);
                const Words ab = plain_mod(mul(le_of(a), le_of(b)), m);
                Words p = a;
                ASSERT_EQ(LMontMul(p.data(), b.data(), M.data(), ni), 0);
                ASSERT_LT(cmp(le_of(p), mle), 0);
                ASSERT_EQ(plain_mod(shift_words(le_of(p), n), m), ab) << n << " " << zeros;
                Words s = a;
                LMontSqr(s.data(), M.data(), ni);
                EXPECT_EQ(plain_mod(shift_words(le_of(s), n), m),
                          plain_mod(mul(le_of(a), le_of(a)), m));
                Words t = a;
                LToMont(t.data(), t.data(), m.data(), ni);
                EXPECT_EQ(t, mont_form(a, m));
                // b^e with a short exponent (the plain powering is slow).
                Words e(n, 0);
                const size_t ew = std::min<size_t>(n, n >= 32 ? 2 : 8);
                for (size_t j = n - ew; j < n; ++j) e[j] = static_cast<uint32_t>(rng()());
                const Words B = mont_form(b, m);
                const Le want = powmod(le_of(plain_mod(le_of(b), m)), le_of(e), mle);
                Words d(n);
                LPower(B.data(), e.data(), d.data(), 1, M.data(), ni);
                EXPECT_EQ(d, words_of(want, n)) << n << " " << zeros;
                d = e;  // dst the same array as exp
                LPower(B.data(), d.data(), d.data(), 0, M.data(), ni);
                EXPECT_EQ(d, mont_form(words_of(want, n), m));
            }
        }
    }
}

TEST(BignumMont, RandomAgainstPlainArithmetic) { check_random_sizes(); }

// The processor features that choose kernels, hidden in turn: the plain row
// kernel where the assembly one would run (x86-64), the SSE2 and then the
// plain 32-bit forms where the AVX2 one would (i386).
const unsigned kKernelMasks[] = {
    ~(tavel::cpu::kBmi2 | tavel::cpu::kAdx),
    ~tavel::cpu::kAvx2,
    ~(tavel::cpu::kAvx2 | tavel::cpu::kSse2),
};

TEST(BignumMont, EveryKernelAgainstPlainArithmetic) {
    for (unsigned mask : kKernelMasks) {
        tavel::cpu::restrict_to(mask);
        check_random_sizes();
    }
    tavel::cpu::restrict_to(~0u);
}

// An even modulus has no Montgomery constant (LMontConst gives 0): the
// column method then adds no multiple of m, and a product is
// floor(a*b / R) mod m; the power chains such products.
TEST(BignumMont, EvenModulusFollowsTheColumnMethod) {
    for (size_t n : {1, 2, 8, 16}) {
        const int ni = static_cast<int>(n);
        Words m = random_words(n);
        m[n - 1] &= ~1u;
        m[0] |= 0x80000000u;
        const Words M = modulus(m);
        ASSERT_EQ(M[n], 0u);
        const Le mle = le_of(m);
        auto f = [&](const Le &x, const Le &y) {
            Le p = mul(x, y);
            Le q(p.begin() + static_cast<long>(std::min(n, p.size())), p.end());
            return mod(q, mle);
        };
        const Words a = random_words(n), b = random_words(n);
        Words p = a;
        LMontMul(p.data(), b.data(), M.data(), ni);
        EXPECT_EQ(p, words_of(f(le_of(a), le_of(b)), n));
        p = a;
        LMontSqr(p.data(), M.data(), ni);
        EXPECT_EQ(p, words_of(f(le_of(a), le_of(a)), n));
        Words t = a;
        LToMont(t.data(), t.data(), m.data(), ni);  // exact a*R mod m still
        EXPECT_EQ(t, mont_form(a, m));

        Words e(n, 0);
        e[n - 1] = static_cast<uint32_t>(rng()());
        Le T = le_of(mont_form(Words(one_of(ni), one_of(ni) + n), m));
        bool started = false;
        for (int i = 31; i >= 0; --i) {
            if (started) T = f(T, T);
            if ((e[n - 1] >> i) & 1) {
                T = f(T, le_of(b));
                started = true;
            }
        }
        T = f(T, Le{1});
        Words d(n);
        LPower(b.data(), e.data(), d.data(), 1, M.data(), ni);
        EXPECT_EQ(d, words_of(T, n)) << n;
    }
}

TEST(BignumMont, PowerEdges) {
    for (size_t n : {1, 8, 16}) {
        const int ni = static_cast<int>(n);
        const Words m = random_modulus(n, 0), M = modulus(m);
        const Words one_m = mont_form(Words(one_of(ni), one_of(ni) + n), m);
        const Words B = mont_form(below(m), m), zero(n, 0);
        Words d(n);
        LPower(B.data(), zero.data(), d.data(), 0, M.data(), ni);
        EXPECT_EQ(d, one_m);
        LPower(B.data(), zero.data(), d.data(), 1, M.data(), ni);
        EXPECT_EQ(d, Words(one_of(ni), one_of(ni) + n));
        LPower(B.data(), one_of(ni), d.data(), 0, M.data(), ni);
        EXPECT_EQ(d, B);
        LPower(B.data(), one_of(ni), d.data(), 1, M.data(), ni);
        Words bb = B;
        LMontMul(bb.data(), one_of(ni), M.data(), ni);
        EXPECT_EQ(d, bb);
        d = B;  // dst the same array as base
        LPower(d.data(), one_of(ni), d.data(), 0, M.data(), ni);
        EXPECT_EQ(d, B);
    }
}

// An exponent of en words gives the power of the same exponent padded with
// leading zero words to n, at every kind of modulus (the fast ones, with
// leading zero words, an even one), with zero, one and all-ones exponents;
// lengths outside 1..n are refused with dst untouched.
TEST(BignumMont, ShortExponentEqualsPaddedOne) {
    for (size_t n : {1, 3, 8, 16, 17, 32, 64}) {
        const int ni = static_cast<int>(n);
        for (int kind = 0; kind < 3; ++kind) {
            Words m = random_modulus(n, kind == 1 ? n / 2 : 0);
            if (kind == 2) m[n - 1] &= ~1u;  // even: the column method
            if (kind == 2 && m == Words(n, 0)) m[0] = 2;
            const Words M = modulus(m), B = mont_form(below(m), m);
            for (size_t en : {size_t{1}, std::min<size_t>(n, 8), n}) {
                for (int trial = 0; trial < 3; ++trial) {
                    Words e = random_words(en);
                    if (trial == 1) e.assign(en, 0), e[en - 1] = 1;
                    if (trial == 2) e.assign(en, 0xffffffffu);
                    Words E(n, 0), want(n), got(n);
                    std::copy(e.begin(), e.end(), E.end() - static_cast<long>(en));
                    for (int to_int : {0, 1}) {
                        ASSERT_EQ(LPower(B.data(), E.data(), want.data(), to_int, M.data(), ni), 0);
                        ASSERT_EQ(LPowerLen(B.data(), e.data(), static_cast<int>(en), got.data(), to_int,
                                            M.data(), ni),
                                  0);
                        EXPECT_EQ(got, want) << n << " kind " << kind << " en " << en;
                    }
                }
            }
            Words d(n, 7);
            EXPECT_EQ(LPowerLen(B.data(), B.data(), 0, d.data(), 0, M.data(), ni), 1);
            EXPECT_EQ(LPowerLen(B.data(), B.data(), ni + 1, d.data(), 0, M.data(), ni), 1);
            EXPECT_EQ(d, Words(n, 7));
        }
    }
}

// m = 1: every residue is 0.
TEST(BignumMont, ModulusOne) {
    for (size_t n : {1, 2, 8, 16, 33, 64}) {
        const int ni = static_cast<int>(n);
        Words m(n, 0);
        m[n - 1] = 1;
        const Words M = modulus(m), zero(n, 0);
        Words a(n, 0xffffffffu), d(n, 7), e = random_words(n);
        LMontMul(a.data(), e.data(), M.data(), ni);
        EXPECT_EQ(a, zero);
        LPower(e.data(), e.data(), d.data(), 1, M.data(), ni);
        EXPECT_EQ(d, zero);
        LToMont(d.data(), e.data(), m.data(), ni);
        EXPECT_EQ(d, zero);
    }
}

}  // namespace

namespace {

// The joint power equals two powers and their product, at every size, with
// full and short moduli, exponents of every length up to n words (zero and
// one included), and with dst the same array as an input.
void check_power_pair() {
    for (size_t n : {1, 2, 3, 8, 9, 16, 17, 32, 64}) {
        const int ni = static_cast<int>(n);
        for (size_t zeros : {size_t{0}, size_t{1}, n / 2}) {
            if (zeros >= n) continue;
            const Words m = random_modulus(n, zeros), M = modulus(m);
            for (int trial = 0; trial < 4; ++trial) {
                const size_t en = trial == 0 ? 1 : trial == 1 ? std::min<size_t>(n, 8) : n;
                const Words b1 = mont_form(below(m), m), b2 = mont_form(below(m), m);
                Words e1 = random_words(en), e2 = random_words(en);
                if (trial == 0) e1.assign(en, 0);                       // b1^0
                if (trial == 1) e2.assign(en, 0), e2[en - 1] = 1;       // b2^1
                if (trial == 3) e1.assign(en, 0xffffffffu);             // all ones
                Words E1(n, 0), E2(n, 0);
                std::copy(e1.begin(), e1.end(), E1.end() - static_cast<long>(en));
                std::copy(e2.begin(), e2.end(), E2.end() - static_cast<long>(en));
                for (int to_int : {0, 1}) {
                    Words u1(n), u2(n), want(n), got(n);
                    LPower(b1.data(), E1.data(), u1.data(), 0, M.data(), ni);
                    LPower(b2.data(), E2.data(), u2.data(), 0, M.data(), ni);
                    LMontMul(u1.data(), u2.data(), M.data(), ni);
                    if (to_int) LMontMul(u1.data(), one_of(ni), M.data(), ni);
                    ASSERT_EQ(LPowerPair(b1.data(), e1.data(), b2.data(), e2.data(),
                                         static_cast<int>(en), got.data(), to_int, M.data(), ni),
                              0);
                    EXPECT_EQ(got, u1) << n << " " << zeros << " " << trial;
                    got = b2;  // dst the same array as a base
                    LPowerPair(b1.data(), e1.data(), got.data(), e2.data(), static_cast<int>(en),
                               got.data(), to_int, M.data(), ni);
                    EXPECT_EQ(got, u1);
                }
            }
        }
    }
}

TEST(BignumPowerPair, EqualsTwoPowersAndTheirProduct) { check_power_pair(); }

TEST(BignumPowerPair, EveryKernelEqualsTwoPowers) {
    for (unsigned mask : kKernelMasks) {
        tavel::cpu::restrict_to(mask);
        check_power_pair();
    }
    tavel::cpu::restrict_to(~0u);
}

// A modulus without its Montgomery constant (even, or a foreign constant
// word) gives what the two column-method powers and products give.
TEST(BignumPowerPair, ModulusWithoutItsConstantFollowsTwoPowers) {
    for (size_t n : {1, 2, 8, 16}) {
        const int ni = static_cast<int>(n);
        for (int kind = 0; kind < 2; ++kind) {
            Words m = random_modulus(n, 0);
            if (kind == 0) m[n - 1] &= ~1u;
            Words M = modulus(m);
            if (kind == 1) M[n] ^= 0x100u;
            const Words b1 = random_words(n), b2 = random_words(n);
            const Words e1 = random_words(1), e2 = random_words(1);
            Words E1(n, 0), E2(n, 0), u1(n), u2(n), got(n);
            E1[n - 1] = e1[0];
            E2[n - 1] = e2[0];
            LPower(b1.data(), E1.data(), u1.data(), 0, M.data(), ni);
            LPower(b2.data(), E2.data(), u2.data(), 0, M.data(), ni);
            LMontMul(u1.data(), u2.data(), M.data(), ni);
            LMontMul(u1.data(), one_of(ni), M.data(), ni);
            LPowerPair(b1.data(), e1.data(), b2.data(), e2.data(), 1, got.data(), 1, M.data(), ni);
            EXPECT_EQ(got, u1) << n << " " << kind;
        }
    }
}

TEST(BignumPowerPair, RefusedLengthsAndModulus) {
    Words m = random_modulus(8, 0), M = modulus(m), x = random_words(8), d(8, 7);
    EXPECT_EQ(LPowerPair(x.data(), x.data(), x.data(), x.data(), 9, d.data(), 1, M.data(), 8), 1);
    EXPECT_EQ(LPowerPair(x.data(), x.data(), x.data(), x.data(), 0, d.data(), 1, M.data(), 8), 1);
    const Words zero(9, 0);
    EXPECT_EQ(LPowerPair(x.data(), x.data(), x.data(), x.data(), 8, d.data(), 1, zero.data(), 8), 1);
    EXPECT_EQ(d, Words(8, 7));
}

Le gcd(Le a, Le b) {
    trim(a);
    trim(b);
    while (!b.empty()) {
        Le r = mod(a, b);
        a = b;
        b = r;
    }
    return a;
}

// The inverse against the product it must give, and the refusals where
// there is none; for a prime modulus it equals a^(m-2) mod m.
TEST(BignumInverse, InverseOrRefusal) {
    for (size_t n : {1, 2, 3, 8, 16, 64}) {
        const int ni = static_cast<int>(n);
        for (size_t zeros : {size_t{0}, n / 2, n - 1}) {
            const Words m = random_modulus(n, zeros);
            for (int trial = 0; trial < 6; ++trial) {
                Words a = trial == 0 ? Words(n, 0) : random_words(n);  // also above m
                if (trial == 1) a = m, a[n - 1] -= 1;                  // m - 1
                if (trial == 2) {                                      // a multiple of a factor
                    a = Words(n, 0);
                    a[n - 1] = 3;
                }
                Words d(n, 0x5a5a5a5au);
                const int st = LInverseVar(d.data(), a.data(), m.data(), ni);
                const Le g = gcd(le_of(m), le_of(a));
                const bool coprime = g.size() == 1 && g[0] == 1;
                EXPECT_EQ(st, coprime ? 0 : 1) << n;
                if (coprime) {
                    EXPECT_LT(cmp(le_of(d), le_of(m)), 0);
                    const Le one = mod(mul(le_of(d), le_of(a)), le_of(m));
                    const Le unit = mod(Le{1}, le_of(m));
                    EXPECT_EQ(cmp(one, unit), 0) << n;
                } else {
                    EXPECT_EQ(d, Words(n, 0x5a5a5a5au));
                }
            }
        }
    }
    // m = 1: the inverse of anything is 0; even and zero moduli are refused.
    Words one(4, 0), even(4, 0), zero(4, 0), a = random_words(4), d(4, 9);
    one[3] = 1;
    even[3] = 10;
    EXPECT_EQ(LInverseVar(d.data(), a.data(), one.data(), 4), 0);
    EXPECT_EQ(d, zero);
    EXPECT_EQ(LInverseVar(d.data(), a.data(), even.data(), 4), 1);
    EXPECT_EQ(LInverseVar(d.data(), a.data(), zero.data(), 4), 1);
    // A prime modulus (2^255 - 19): a^(m-2) mod m.
    Words p(8, 0xffffffffu);
    p[0] = 0x7fffffffu;
    p[7] = 0xffffffedu;
    const Words P = modulus(p);
    for (int trial = 0; trial < 8; ++trial) {
        const Words x = below(p);
        Words e = p, want(8), got(8);
        e[7] -= 2;
        const Words X = mont_form(x, p);
        LPower(X.data(), e.data(), want.data(), 1, P.data(), 8);
        got = x;  // dst the same array as a
        ASSERT_EQ(LInverseVar(got.data(), got.data(), p.data(), 8), x == Words(8, 0) ? 1 : 0);
        if (x != Words(8, 0)) {
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
