// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/frame.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::forced_rng;
using tavel::test::steps_between;

// W1..W8 form the key, the next 8n words the plaintext; every block is
// encrypted under the key and every word written big-endian.
std::vector<uint8_t> reference(int n) {
    Random_ctx r = forced_rng();
    auto word = [&r] {
        tavel::random::step(&r);
        return tavel::random::output(&r);
    };
    uint32_t k[8];
    for (auto &w : k) w = word();
    const auto ref = tavel::test::default_ref();
    std::vector<uint8_t> out;
    for (int i = 0; i < 4 * n; ++i) {
        uint32_t n1 = word(), n2 = word();
        ref.encrypt(k, n1, n2);
        for (uint32_t w : {n1, n2})
            for (int b = 3; b >= 0; --b) out.push_back(static_cast<uint8_t>(w >> (8 * b)));
    }
    return out;
}

TEST(SecretKey, EqualsIndependentComputationAndDrawCounts) {
    for (int n : {0, 1, 2, 8}) {
        Random_ctx r = forced_rng();
        std::vector<uint8_t> out(32 * n + 4, 0xee);
        EXPECT_EQ(Tavel_Gen_SecretKey_(&r, out.data(), n), 0);
        EXPECT_EQ(steps_between(forced_rng(), r), 8 + 8 * n) << n;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 32 * n), reference(n));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out[32 * n + i], 0xee);  // nothing beyond
    }
}

TEST(SecretKey, ZeroBlocksSeedsAndNegativeActsAsZero) {
    Random_ctx r{};
    uint8_t b = 7;
    Tavel_Gen_SecretKey_(&r, &b, 0);
    EXPECT_EQ(r.seeded, 1);
    EXPECT_EQ(b, 7);
    Random_ctx f = forced_rng();
    Tavel_Gen_SecretKey_(&f, &b, -3);
    EXPECT_EQ(steps_between(forced_rng(), f), 8);
    EXPECT_EQ(b, 7);
}

}  // namespace
