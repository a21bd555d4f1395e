// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>

#include "cipher/masked_key.hpp"
#include "support/test_support.hpp"

namespace {

using tavel::test::forced_rng;
using tavel::test::steps_between;

void expect_key(const masked_key &mk, const uint32_t k[8]) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<uint32_t>(mk.masked[i] + mk.mask[i]), k[i]);
}

TEST(MaskedKey, SumsStayTheKeyAcrossRemasks) {
    const uint32_t k[8] = {1, 0xffffffffu, 3, 0x80000000u, 5, 6, 7, 0xdeadbeefu};
    Random_ctx r = forced_rng();
    masked_key mk;
    std::memcpy(mk.masked, k, sizeof k);
    tavel::cipher::masked_key_mask(&r, &mk);
    expect_key(mk, k);
    EXPECT_EQ(steps_between(forced_rng(), r), 16);
    for (int i = 0; i < 50; ++i) {
        const masked_key prev = mk;
        const Random_ctx before = r;
        tavel::cipher::masked_key_remask(&r, &mk);
        expect_key(mk, k);
        EXPECT_NE(std::memcmp(prev.mask, mk.mask, sizeof mk.mask), 0);
        EXPECT_EQ(steps_between(before, r), 16);
    }
}

TEST(MaskedKey, MaskIsTheWhitenedDraw) {
    // mask = E_W(M) blockwise, M the first 8 words drawn, W the next 8.
    Random_ctx r = forced_rng(), g = forced_rng();
    uint32_t M[8], W[8];
    for (auto &w : M) tavel::random::step(&g), w = tavel::random::output(&g);
    for (auto &w : W) tavel::random::step(&g), w = tavel::random::output(&g);
    const auto ref = tavel::test::default_ref();
    for (int j = 0; j < 4; ++j) ref.encrypt(W, M[2 * j], M[2 * j + 1]);
    masked_key mk{};
    tavel::cipher::masked_key_mask(&r, &mk);
    EXPECT_EQ(std::memcmp(mk.mask, M, sizeof M), 0);
}

}  // namespace
