// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

Random_ctx forced_arith() {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, 0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u, 0x55555555u,
                       0x66666666u, 0x77777777u, 0x88888888u, 1);
    return r;
}

TEST(Random, ArithmeticCheck) {
    Random_ctx r = forced_arith();
    uint8_t a[7], b[7];
    ASSERT_EQ(Tavel_Random_Fill(&r, a, 7), 0);
    Tavel_FillByRandom_(&r, b, 7);
    const uint8_t ea[7] = {0x1e, 0x90, 0xce, 0x4e, 0xba, 0x8e, 0xd3};
    const uint8_t eb[7] = {0x58, 0xcf, 0xc2, 0x39, 0xf7, 0x6c, 0x9e};
    EXPECT_EQ(0, std::memcmp(a, ea, 7));
    EXPECT_EQ(0, std::memcmp(b, eb, 7));
}

}  // namespace

namespace {

using tavel::test::forced_rng;
using tavel::test::steps_between;

TEST(Random, ZeroedContextsSeedDifferently) {
    Random_ctx a{}, b{};
    uint8_t x[32], y[32];
    Tavel_FillByRandom_(&a, x, 32);
    Tavel_FillByRandom_(&b, y, 32);
    EXPECT_EQ(a.seeded, 1);
    EXPECT_NE(std::memcmp(x, y, 32), 0);
}

TEST(Random, ForcedContextsRepeat) {
    Random_ctx a = forced_rng(), b = forced_rng();
    uint8_t x[40], y[40];
    Tavel_FillByRandom_(&a, x, 40);
    Tavel_FillByRandom_(&b, y, 40);
    EXPECT_EQ(std::memcmp(x, y, 40), 0);
}

TEST(Random, RandomFillNullLeavesUnseeded) {
    Random_ctx r{};
    EXPECT_EQ(Tavel_Random_Fill(&r, nullptr, 8), TAVEL_NULL_ARG);
    EXPECT_EQ(r.seeded, 0);
    Random_ctx zero{};
    EXPECT_EQ(std::memcmp(&r, &zero, sizeof r), 0);
}

TEST(Random, ZeroBytesSeedsAndWritesNothing) {
    Random_ctx r{};
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(Tavel_Random_Fill(&r, buf, 0), 0);
    EXPECT_EQ(r.seeded, 1);
    EXPECT_EQ(buf[0], 9);
    Random_ctx s{};
    Tavel_FillByRandom_(&s, buf, 0);
    EXPECT_EQ(s.seeded, 1);
}

TEST(Random, NegativeCountWritesNothingAndDrawsNothing) {
    Random_ctx r = forced_rng();
    const Random_ctx before = r;
    uint8_t buf[4] = {9, 9, 9, 9};
    EXPECT_EQ(Tavel_Random_Fill(&r, buf, -5), 0);
    Tavel_FillByRandom_(&r, buf, -1);
    EXPECT_EQ(buf[0], 9);
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
}

TEST(Random, FillFormsAreByteReversedWords) {
    Random_ctx a = forced_rng(), b = forced_rng();
    uint8_t le[8], be[8];
    Tavel_FillByRandom_(&a, le, 8);
    Tavel_Random_Fill(&b, be, 8);
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 4; ++i) EXPECT_EQ(le[4 * w + i], be[4 * w + 3 - i]);
    EXPECT_EQ(std::memcmp(a.gen, b.gen, sizeof a.gen), 0);

    // A 5-byte draw ends with the second word's least (resp. most) significant byte.
    Random_ctx c = forced_rng(), d = forced_rng();
    uint8_t five_le[5], five_be[5];
    Tavel_FillByRandom_(&c, five_le, 5);
    Tavel_Random_Fill(&d, five_be, 5);
    Random_ctx e = forced_rng();
    tavel::random::step(&e);
    tavel::random::step(&e);
    const uint32_t w2 = tavel::random::output(&e);
    EXPECT_EQ(five_le[4], w2 & 0xff);
    EXPECT_EQ(five_be[4], w2 >> 24);
    EXPECT_EQ(steps_between(forced_rng(), c), 2);
    EXPECT_EQ(steps_between(forced_rng(), d), 2);
}

TEST(Random, DrawsDoNotSharePartialWords) {
    Random_ctx a = forced_rng(), b = forced_rng();
    uint8_t x[4], y3[3], y1[1];
    Tavel_FillByRandom_(&a, x, 4);
    Tavel_FillByRandom_(&b, y3, 3);
    Tavel_FillByRandom_(&b, y1, 1);
    EXPECT_EQ(steps_between(forced_rng(), a), 1);
    EXPECT_EQ(steps_between(forced_rng(), b), 2);
    EXPECT_EQ(std::memcmp(x, y3, 3), 0);
}

TEST(Random, ForceSavesAndZeroFlagDoesNotLast) {
    Random_ctx r = forced_rng();
    const Random_ctx before = r;
    Tavel_ForceRandom_(&r, 1, 2, 3, 4, 5, 6, 7, 8, 0);
    EXPECT_EQ(std::memcmp(r.saved_gen, before.gen, sizeof r.gen), 0);
    EXPECT_EQ(r.saved_seeded, 1);
    EXPECT_EQ(r.seeded, 0);
    uint8_t buf[4];
    Tavel_FillByRandom_(&r, buf, 4);
    EXPECT_EQ(r.seeded, 1);
    Random_ctx stepped{};
    Tavel_ForceRandom_(&stepped, 1, 2, 3, 4, 5, 6, 7, 8, 1);
    tavel::random::step(&stepped);
    EXPECT_NE(std::memcmp(r.gen, stepped.gen, sizeof r.gen), 0);  // reseeded, not forced
    Tavel_ForceRandom_(&r, 1, 2, 3, 4, 5, 6, 7, 8, -1);
    EXPECT_EQ(r.seeded, -1);  // the flag byte widened with its sign
}

TEST(Random, StepIsMultiplyWithCarry) {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, 0x00020003u, 0xffffffffu, 0, 0, 0, 0, 0, 0, 1);
    tavel::random::step(&r);
    EXPECT_EQ(r.gen[0], 0x4650u * 3u + 2u);
    EXPECT_EQ(r.gen[1], 0x78b7u * 0xffffu + 0xffffu);
}

}  // namespace
