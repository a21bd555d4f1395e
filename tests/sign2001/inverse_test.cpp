// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Inversions in the field of the built-in curve and modulo its group order:
// the division-step routines against the Fermat power and the
// multi-precision layer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "sign2001/field/field256.hpp"
#include "sign2001/fast/fixed_base.hpp"
#include "sign2001/fast/known_curves.hpp"
#include "sign2001/inverse/inverse.hpp"
#include "sign2001/sign2001.hpp"

namespace {

namespace bn = tavel::bignum;
using namespace tavel::sign2001;
using Words = std::array<uint32_t, 8>;

const LR34_10_2001_ctx &builtin() { return LR34_10_2001_default_parms; }

// 2^k as eight interface words (k < 256).
Words pow2(int k) {
    Words w{};
    w[7 - k / 32] = uint32_t{1} << (k % 32);
    return w;
}
Words plus(Words w, int32_t d) {
    Words a{};
    if (d >= 0) {
        a[7] = static_cast<uint32_t>(d);
        bn::LAdd(8, w.data(), a.data());
    } else {
        a[7] = static_cast<uint32_t>(-d);
        bn::LSub(8, w.data(), a.data());
    }
    return w;
}

// Edge values for a modulus m: 0, 1, 2, m-1, m-2, m, m+1 (where below
// 2^256), powers of two and their neighbours, values with long runs of zero
// or one bits, then random values (some with zeroed words).
std::vector<Words> inputs(const uint32_t *m_words, int random_count) {
    Words m;
    std::memcpy(m.data(), m_words, 32);
    std::vector<Words> v = {Words{}, plus(Words{}, 1), plus(Words{}, 2), plus(m, -1), plus(m, -2), m,
                            plus(m, 1), plus(m, 0x7fffffff)};
    for (int k : {1, 31, 32, 61, 62, 63, 64, 124, 128, 200, 248, 254, 255}) {
        v.push_back(pow2(k));
        v.push_back(plus(pow2(k), 1));
        v.push_back(plus(pow2(k), -1));
    }
    Words ones;
    ones.fill(0xffffffffu);
    v.push_back(ones);  // 2^256 - 1
    Words high = ones;
    high[0] = 0x7fffffffu;  // 2^255 - 1
    v.push_back(high);
    std::mt19937_64 g(738);
    for (int i = 0; i < random_count; ++i) {
        Words w;
        for (auto &x : w) x = static_cast<uint32_t>(g());
        if (i % 5 == 1) std::memset(w.data() + 1, 0, 24);  // sparse
        if (i % 5 == 2) w[0] &= 0x7fffffffu;
        if (i % 5 == 3) w[0] = 0x80000000u;                // near 2^255
        v.push_back(w);
    }
    return v;
}

constexpr uint32_t kPMinus2[8] = {0x80000000u, 0, 0, 0, 0, 0, 0, 0x0000042fu};

TEST(Inverse, FieldInverseIsTheFermatPowerInBothForms) {
    const Fe zero{};
    std::vector<Words> field = inputs(builtin().p, 5000);
    Words q;
    std::memcpy(q.data(), builtin().q, 32);
    field.insert(field.end(), {q, plus(q, -1), plus(q, 1)});
    for (const Words &w : field) {
        const Fe z = fe_load(w.data());
        // plain form: constant and variable time
        const Fe want = fe_pow(GostPlain{}, z, kPMinus2);
        ASSERT_TRUE(fe_equal(want, fe_inv(GostPlain{}, z)));
        ASSERT_TRUE(fe_equal(want, fe_inv_vartime(z)));
        // z * z^-1 = 1 unless z = 0 (mod p)
        Fe prod;
        plain_mul(prod, z, want);
        const bool is_zero_mod_p = fe_is_zero(want);
        ASSERT_TRUE(fe_equal(prod, is_zero_mod_p ? zero : fe_small(1)));
        // Montgomery form: the same words as its own Fermat power
        const Fe wm = fe_pow(ModGost{}, z, kPMinus2);
        ASSERT_TRUE(fe_equal(wm, fe_inv(ModGost{}, z)));
        ASSERT_TRUE(fe_equal(fe_from_plain(want), fe_inv(ModGost{}, fe_from_plain(z))));
    }
}

TEST(Inverse, ModuloQByTheMultiPrecisionLayer) {
    const uint32_t *q = builtin().q;
    uint32_t q2[8];
    std::memcpy(q2, q, 32);
    q2[7] -= 2;
    for (Words w : inputs(q, 3000)) {
        uint32_t quot[8], rem[8];
        bn::LDivMod(8, w.data(), q, quot, rem);
        if (bn::LCmp(8, rem, Words{}.data()) == 0) continue;  // e is in [1, q-1]
        uint32_t v[8];
        inv_mod_q(rem, v);
        // e^(q-2) by the multi-precision power, and e * v = 1
        uint32_t bm[8], want[8];
        bn::LToMont(bm, rem, q, 8);
        bn::LPower(bm, q2, want, 1, q, 8);
        ASSERT_EQ(0, std::memcmp(want, v, 32));
        uint32_t t[8];
        std::memcpy(t, rem, 32);
        bn::LMontMul(t, v, q, 8);
        bn::LMontMul(t, builtin().q_r2, q, 8);
        ASSERT_EQ(0, std::memcmp(t, plus(Words{}, 1).data(), 32));
    }
}

// The division steps modulo a run-time modulus, constant and variable
// time, against the Fermat power: the p and q of every known set (TC26's q
// has a clear top bit) and the built-in q; inputs below the modulus.
TEST(Inverse, RunTimeModulusIsTheFermatPower) {
    std::vector<const uint32_t *> moduli = {builtin().q};
    for (const KnownCurve &c : kKnownCurves) {
        moduli.push_back(c.p);
        moduli.push_back(c.q);
    }
    for (const uint32_t *mw : moduli) {
        uint32_t m9[9], e[8];
        std::memcpy(m9, mw, 32);
        m9[8] = bn::LMontConst(m9[7]);
        std::memcpy(e, mw, 32);
        bn::LSub(8, e, plus(Words{}, 2).data());
        const ModRt m(m9);
        const detail::StepMod sm = detail::step_mod_of(mw);
        Words r2{};  // R^2 mod m
        bn::LToMont(r2.data(), plus(Words{}, 1).data(), m9, 8);
        bn::LToMont(r2.data(), r2.data(), m9, 8);
        for (Words w : inputs(mw, 1000)) {
            uint32_t quot[8], rem[8];
            bn::LDivMod(8, w.data(), mw, quot, rem);
            const Fe x = fe_load(rem);
            // x^(m-2): x moved into Montgomery form (a product with R^2),
            // the Montgomery power, and out again (a product with 1)
            Fe xm, want;
            fe_mul(m, xm, x, fe_load(r2.data()));
            fe_mul(m, want, fe_pow(m, xm, e), fe_small(1));
            ASSERT_TRUE(fe_equal(want, detail::inv_consttime(x, sm))) << std::hex << mw[0] << " " << rem[0];
            ASSERT_TRUE(fe_equal(want, detail::inv_vartime(x, sm))) << std::hex << mw[0] << " " << rem[0];
        }
    }
}

}  // namespace
