// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Own secrets that give the point at infinity are refused with
// TAVEL_BAD_PARAMETER and nothing is written: d = 0 and multiples of q at
// set_secret_key, and results at infinity in gen_public_key and
// gen_mutual_key (here from a small curve whose order q = 99 breaks the
// precondition of the double-and-add: d = 399 makes its accumulator pass
// through infinity). Usable neighbours of the refused values still work.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::bytes_of;
using tavel::test::forced_rng;

std::vector<uint8_t> be32(unsigned v) {
    std::vector<uint8_t> b(32, 0);
    for (int i = 0; i < 4; ++i) b[31 - i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
}

void builtin(LR34_10_2001_ctx *c, Random_ctx *rng) {
    Tavel_LR34_10_2001_clear(c);
    ASSERT_EQ(Tavel_LR34_10_2001_set_parms(c, rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                           nullptr),
              0);
}

// y^2 = x^3 + 27x + 51 over p = 223, base (13, 121) of order 99.
int small_curve(LR34_10_2001_ctx *c, Random_ctx *rng) {
    const std::vector<uint8_t> p = be32(223), q = be32(99), a = be32(27), b = be32(51);
    LCuPoint g{};
    const std::vector<uint8_t> x = be32(13), y = be32(121);
    std::memcpy(g.X, x.data(), 32);
    std::memcpy(g.Y, y.data(), 32);
    Tavel_LR34_10_2001_clear(c);
    return Tavel_LR34_10_2001_set_parms(c, rng, p.data(), 32, q.data(), 32, a.data(), b.data(), &g);
}

TEST(Sign2001Degenerate, SecretsThatAreMultiplesOfQRefusedBySetSecretKey) {
    std::vector<uint8_t> q(32);
    {
        Random_ctx rng = forced_rng(3);
        LR34_10_2001_ctx c;
        builtin(&c, &rng);
        int32_t p_len = 0, q_len = 0;
        ASSERT_EQ(Tavel_LR34_10_2001_get_parms(&c, nullptr, &p_len, q.data(), &q_len, nullptr,
                                               nullptr, nullptr),
                  0);
    }
    std::vector<uint8_t> q_minus_1 = q, q_plus_1 = q;
    q_minus_1[31] -= 1;
    q_plus_1[31] += 1;
    const struct {
        const char *what;
        std::vector<uint8_t> d;
        int status;
    } cases[] = {
        {"0", std::vector<uint8_t>(32, 0), TAVEL_BAD_PARAMETER},
        {"q", q, TAVEL_BAD_PARAMETER},
        {"1", be32(1), TAVEL_OK},
        {"q - 1", q_minus_1, TAVEL_OK},
        {"q + 1", q_plus_1, TAVEL_OK},
    };
    for (const auto &t : cases) {
        Random_ctx rng = forced_rng(3);
        LR34_10_2001_ctx c;
        builtin(&c, &rng);
        const auto before = bytes_of(c);
        const auto rng_before = bytes_of(rng);
        EXPECT_EQ(Tavel_LR34_10_2001_set_secret_key(&c, t.d.data()), t.status) << t.what;
        if (t.status != TAVEL_OK) {
            EXPECT_EQ(bytes_of(c), before) << t.what;
            EXPECT_EQ(bytes_of(rng), rng_before) << t.what;
            EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(&c), TAVEL_NO_KEY) << t.what;
        } else {
            EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(&c), TAVEL_OK) << t.what;
        }
    }
}

TEST(Sign2001Degenerate, ResultsAtInfinityRefusedAndNothingWritten) {
    Random_ctx rng = forced_rng(5);
    LR34_10_2001_ctx c;
    if (small_curve(&c, &rng) != TAVEL_OK) GTEST_SKIP() << "set_parms refuses the order-99 curve";
    // 99 itself is refused up front; 399 = 4*99 + 3 is not a multiple of q.
    EXPECT_EQ(Tavel_LR34_10_2001_set_secret_key(&c, be32(99).data()), TAVEL_BAD_PARAMETER);
    ASSERT_EQ(Tavel_LR34_10_2001_set_secret_key(&c, be32(399).data()), TAVEL_OK);
    LCuPoint peer{};
    const std::vector<uint8_t> x = be32(13), y = be32(121);
    std::memcpy(peer.X, x.data(), 32);
    std::memcpy(peer.Y, y.data(), 32);
    LCuPoint out;
    std::memset(&out, 0x5a, sizeof out);
    const LCuPoint untouched = out;
    auto record = bytes_of(c);
    auto generator = bytes_of(rng);
    const int mutual = Tavel_LR34_10_2001_gen_mutual_key(&c, &peer, &out);
    if (mutual != TAVEL_OK) {  // a refusal writes nothing and draws nothing
        EXPECT_EQ(bytes_of(c), record);
        EXPECT_EQ(bytes_of(rng), generator);
    }
    record = bytes_of(c);
    generator = bytes_of(rng);
    const int pub = Tavel_LR34_10_2001_gen_public_key(&c);
    if (pub != TAVEL_OK) {
        EXPECT_EQ(bytes_of(c), record);
        EXPECT_EQ(bytes_of(rng), generator);
    }
    // Either the arithmetic finds the true multiple 3G (a point, status 0)
    // or it meets infinity and the call refuses: never infinity with 0.
    if (pub == TAVEL_OK) {
        LCuPoint q;
        int32_t len = 0;
        ASSERT_EQ(Tavel_LR34_10_2001_get_public_key(&c, &q, &len), TAVEL_OK);
        uint8_t zero[32] = {};
        EXPECT_FALSE(std::memcmp(q.X, zero, 32) == 0 && std::memcmp(q.Y, zero, 32) == 0);
    } else {
        EXPECT_EQ(pub, TAVEL_BAD_PARAMETER);
        LCuPoint q;
        int32_t len = 0;
        EXPECT_EQ(Tavel_LR34_10_2001_get_public_key(&c, &q, &len), TAVEL_NO_KEY);
    }
    if (mutual == TAVEL_OK) {
        uint8_t zero[32] = {};
        EXPECT_FALSE(std::memcmp(out.X, zero, 32) == 0 && std::memcmp(out.Y, zero, 32) == 0);
    } else {
        EXPECT_EQ(mutual, TAVEL_BAD_PARAMETER);
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
    }
}

TEST(Sign2001Degenerate, GeneratedSecretsAreUsable) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Random_ctx rng = forced_rng(seed);
        LR34_10_2001_ctx c;
        builtin(&c, &rng);
        ASSERT_EQ(Tavel_LR34_10_2001_gen_secret_key(&c), TAVEL_OK);
        EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(&c), TAVEL_OK) << seed;
    }
}

}  // namespace
