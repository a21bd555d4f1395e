// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Verification by one joint exponentiation and a Euclidean inverse gives
// the statuses of the definition: v = h^(q-2) mod q, two powers modulo p and
// their product, written out here with the multi-precision routines.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.hpp"
#include "sign94/sign94.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

namespace bn = tavel::bignum;
using Bytes = std::vector<uint8_t>;
constexpr int s = 8;

bool zero(const uint32_t *a, int n) {
    for (int i = 0; i < n; ++i)
        if (a[i] != 0) return false;
    return true;
}
void mod_q(const uint32_t *v, const uint32_t *q, int n, uint32_t *out) {
    uint32_t qw[bn::kMaxWords] = {}, quot[bn::kMaxWords], rem[bn::kMaxWords];
    for (int i = 0; i < s; ++i) qw[n - s + i] = q[i];
    bn::LDivMod(n, v, qw, quot, rem);
    for (int i = 0; i < s; ++i) out[i] = rem[n - s + i];
}

// The checks in their order, the inverse as a power and two powers modulo p.
int two_power_check(const LR34_10_1994_ctx &c, const uint32_t *in) {
    const int n = c.p_len / 4;
    uint32_t h[s], r[s], sg[s];
    std::memcpy(h, in, sizeof h);
    std::memcpy(r, in + s, sizeof r);
    std::memcpy(sg, in + 2 * s, sizeof sg);
    if (zero(r, s)) return TAVEL_SIG_FIRST_ZERO;
    if (zero(sg, s)) return TAVEL_SIG_SECOND_ZERO;
    if (bn::LCmp(s, h, c.q) >= 0) {
        uint32_t quot[s], rem[s];
        bn::LDivMod(s, h, c.q, quot, rem);
        std::memcpy(h, rem, sizeof h);
    }
    if (bn::LCmp(s, r, c.q) >= 0) return TAVEL_SIG_FIRST_RANGE;
    if (bn::LCmp(s, sg, c.q) >= 0) return TAVEL_SIG_SECOND_RANGE;
    if (zero(h, s)) h[s - 1] = 1;
    uint32_t e[s], t[s], v[s], w[s];
    std::memcpy(e, c.q, sizeof e);
    bn::LSub(s, e, bn::one_of(s));
    bn::LSub(s, e, bn::one_of(s));
    bn::LToMont(t, h, c.q, s);
    bn::LPower(t, e, v, 1, c.q, s);
    uint32_t Z1[bn::kMaxWords] = {}, Z2[bn::kMaxWords] = {};
    std::memcpy(w, sg, sizeof w);
    bn::LMontMul(w, v, c.q, s);
    bn::LToMont(Z1 + (n - s), w, c.q, s);
    std::memcpy(w, c.q, sizeof w);
    bn::LSub(s, w, r);
    bn::LMontMul(w, v, c.q, s);
    bn::LToMont(Z2 + (n - s), w, c.q, s);
    uint32_t u1[bn::kMaxWords], u2[bn::kMaxWords], u[s];
    bn::LPower(c.a_mont, Z1, u1, 0, c.p, n);
    bn::LPower(c.public_key, Z2, u2, 0, c.p, n);
    bn::LMontMul(u1, u2, c.p, n);
    bn::LMontMul(u1, bn::one_of(n), c.p, n);
    mod_q(u1, c.q, n, u);
    return std::memcmp(u, r, sizeof u) == 0 ? TAVEL_OK : TAVEL_SIG_MISMATCH;
}

// Work buffers around a signature of this context: the signature itself,
// changed hashes and halves, and the range limits of h, r and sigma.
std::vector<std::vector<uint32_t>> cases(LR34_10_1994_ctx &c, std::mt19937 &g) {
    std::vector<std::vector<uint32_t>> out;
    std::vector<uint32_t> q(c.q, c.q + s), qm1 = q, qp1 = q, one(s, 0), zero_w(s, 0);
    qm1[s - 1] -= 1;  // q is odd: no borrow
    qp1[s - 1] += 1;
    one[s - 1] = 1;
    std::vector<uint32_t> hashes[] = {zero_w, one, q, qp1, qm1, std::vector<uint32_t>(s, 0xffffffffu)};
    for (auto &h : hashes) {
        uint32_t buf[3 * s];
        std::memcpy(buf, h.data(), 4 * s);
        if (Tavel_LSign(&c, buf) != TAVEL_OK) continue;
        std::vector<uint32_t> sig(buf, buf + 3 * s);
        std::memcpy(sig.data(), h.data(), 4 * s);  // LSign reduced h in place
        out.push_back(sig);
        for (const auto *hh : {&zero_w, &one, &q, &qp1}) {  // other hashes
            auto x = sig;
            std::memcpy(x.data(), hh->data(), 4 * s);
            out.push_back(x);
        }
        for (const auto *r : {&zero_w, &one, &qm1, &q, &qp1}) {  // r at its limits
            auto x = sig;
            std::memcpy(x.data() + s, r->data(), 4 * s);
            out.push_back(x);
        }
        for (const auto *sg : {&zero_w, &one, &qm1, &q}) {  // sigma at its limits
            auto x = sig;
            std::memcpy(x.data() + 2 * s, sg->data(), 4 * s);
            out.push_back(x);
        }
        auto x = sig;  // random in-range halves
        x[s + 3] ^= g();
        x[2 * s + 5] ^= g();
        out.push_back(x);
    }
    return out;
}

void expect_same_statuses(LR34_10_1994_ctx &c, std::mt19937 &g) {
    int ok = 0;
    for (const auto &w : cases(c, g)) {
        uint32_t buf[3 * s];
        std::memcpy(buf, w.data(), sizeof buf);
        const int want = two_power_check(c, w.data());
        EXPECT_EQ(Tavel_LCheck(&c, buf), want);
        ok += want == TAVEL_OK;
    }
    EXPECT_GT(ok, 0);
}

TEST(R3410_94Verify, JointPowerGivesTheStatusesOfTwoPowers) {
    std::mt19937 g(1994);
    for (int32_t p_len : {64, 128}) {
        for (int key = 0; key < 3; ++key) {
            Random_ctx rng = tavel::test::forced_rng(0x1000u + static_cast<uint32_t>(key));
            LR34_10_1994_ctx c;
            Tavel_LR34_10_1994_clear(&c);
            ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, p_len, nullptr, 0, nullptr), 0);
            ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
            ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);
            expect_same_statuses(c, g);
        }
    }
}

// A caller's q that is not prime: h^(q-2) is then no inverse, and the
// statuses still follow the power. A tiny prime group with leading zero
// words in every number, too.
TEST(R3410_94Verify, CustomGroupsFollowThePower) {
    std::mt19937 g(94);
    const Bytes p = tavel::test::from_hex(
        "EE8172AE8996608FB69359B89EB82A69854510E2977A4D63BC97322CE5DC3386EA0A12B343E9190F231775398458"
        "39786BB0C345D165976EF2195EC9B1C379E3");
    const Bytes a = tavel::test::from_hex(
        "9E96031500C8774A869582D4AFDE2127AFAD2538B4B6270A6F7C8837B50D50F206755984A49E509304D648BE2AB5"
        "AAB18EBE2CD46AC3D8495B142AA6CE23E21C");
    Bytes q = tavel::test::from_hex("98915E7EC8265EDFCDA31E88F24809DDB064BDC7285DD50D7289F0AC6F49DD2D");
    q[31] += 2;  // odd, a multiple of 3
    Bytes tp(32, 0), tq(32, 0), ta(32, 0);
    tp[31] = 23, tq[31] = 11, ta[31] = 2;
    struct Group {
        const Bytes &p, &q, &a;
    } groups[] = {{p, q, a}, {tp, tq, ta}};
    for (const Group &gr : groups) {
        Random_ctx rng = tavel::test::forced_rng(0x2000u);
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        const auto len = static_cast<int32_t>(gr.p.size());
        ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, gr.p.data(), len, gr.q.data(), 32,
                                               gr.a.data()),
                  0);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);
        for (const auto &w : cases(c, g)) {
            uint32_t buf[3 * s];
            std::memcpy(buf, w.data(), sizeof buf);
            EXPECT_EQ(Tavel_LCheck(&c, buf), two_power_check(c, w.data()));
        }
    }
}

}  // namespace
