// The 256-bit field routines give the words of the multi-precision layer.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bignum/bignum.hpp"
#include "sign2001/field256.hpp"
#include "sign2001/sign2001.hpp"

namespace {

namespace bn = tavel::bignum;
using namespace tavel::sign2001;

struct Modulus {
    const char *name;
    uint32_t w[9];  // n words then the constant word
};

void random_words(std::mt19937_64 &g, uint32_t *w, int kind) {
    for (int i = 0; i < 8; ++i) w[i] = static_cast<uint32_t>(g());
    if (kind == 1) std::memset(w, 0, 12);      // small
    if (kind == 2) std::memset(w, 0xff, 16);   // at or above most moduli
}

// Runs the comparisons for one modulus kind.
template <class M>
void compare(const M &m, const uint32_t *mw, std::mt19937_64 &g, bool reduced_only) {
    for (int i = 0; i < 3000; ++i) {
        uint32_t a[8], b[8];
        random_words(g, a, i % 3);
        random_words(g, b, (i / 3) % 3);
        if (reduced_only) {
            uint32_t q8[8], r8[8];
            bn::LDivMod(8, a, mw, q8, r8);
            std::memcpy(a, r8, 32);
            bn::LDivMod(8, b, mw, q8, r8);
            std::memcpy(b, r8, 32);
        }
        Fe fa = fe_load(a), fb = fe_load(b), fr;
        uint32_t want[8], got[8];

        std::memcpy(want, a, 32);
        bn::LMontMul(want, b, mw, 8);
        fe_mul(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "mul " << i;

        std::memcpy(want, a, 32);
        bn::LMontSqr(want, mw, 8);
        fe_sqr(m, fr, fa);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "sqr " << i;

        std::memcpy(want, a, 32);
        bn::LModAdd(8, want, b, mw);
        fe_add(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(want, got, 32)) << "add " << i;

        // a - b: no reduction when a >= b, else the least multiple of m added.
        uint32_t diff[9] = {}, a9[9] = {}, b9[9] = {}, m9[9] = {};
        std::memcpy(a9 + 1, a, 32);
        std::memcpy(b9 + 1, b, 32);
        std::memcpy(m9 + 1, mw, 32);
        std::memcpy(diff, a9, sizeof diff);
        if (bn::LCmp(9, a9, b9) < 0) {
            // k = ceil((b - a) / m): diff = m - ((b - a) mod m), or 0
            uint32_t ba[9], q9[9], r9[9];
            std::memcpy(ba, b9, sizeof ba);
            bn::LSub(9, ba, a9);
            bn::LDivMod(9, ba, m9, q9, r9);
            const uint32_t zero[9] = {};
            std::memset(diff, 0, sizeof diff);
            if (bn::LCmp(9, r9, zero) != 0) {
                std::memcpy(diff, m9, sizeof diff);
                bn::LSub(9, diff, r9);
            }
        } else {
            bn::LSub(9, diff, b9);
        }
        fe_sub(m, fr, fa, fb);
        fe_store(got, fr);
        ASSERT_EQ(0, std::memcmp(diff + 1, got, 32)) << "sub " << i;
    }
}

TEST(Field256, SameWordsAsTheMultiPrecisionRoutines) {
    std::mt19937_64 g(256);
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    compare(ModGost{}, d.p, g, false);
    const Modulus mods[] = {
        {"q", {}},
        {"CryptoPro-A p", {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                           0xffffffffu, 0xfffffd97u, 0}},
        {"top bit clear", {0x00000001u, 0x23456789u, 0xabcdef01u, 0x23456789u, 0xabcdef01u, 0x23456789u,
                           0xabcdef01u, 0x23456789u, 0}},
        {"one word", {0, 0, 0, 0, 0, 0, 0, 0x8000001du, 0}},
    };
    for (Modulus mo : mods) {
        SCOPED_TRACE(mo.name);
        if (std::string(mo.name) == "q") std::memcpy(mo.w, d.q, sizeof mo.w);
        mo.w[8] = bn::LMontConst(mo.w[7]);
        compare(ModRt(mo.w), mo.w, g, false);
    }
}

TEST(Field256, PowerAndMontgomeryOne) {
    const LR34_10_2001_ctx &d = LR34_10_2001_default_parms;
    uint32_t e[8] = {0x12345678u, 0, 0, 0xffffffffu, 0, 0x80000000u, 1, 0x2fu}, base[8], want[8], got[8];
    std::memcpy(base, d.base.Y, 32);
    bn::LPower(base, e, want, 0, d.p, 8);
    fe_store(got, fe_pow(ModGost{}, fe_load(base), e));
    EXPECT_EQ(0, std::memcmp(want, got, 32));
    const uint32_t zero[8] = {};
    fe_store(got, fe_pow(ModGost{}, fe_load(base), zero));
    EXPECT_EQ(0, std::memcmp(d.base.Z, got, 32));  // R mod p
}

}  // namespace
