// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>

#define TAVEL_DECLARE_HTON
#include "frame/frame.hpp"
#include "tavel.h"

namespace {

TEST(Frame, HtonlReversesUnconditionally) {
    const uint8_t in[4] = {1, 2, 3, 4};
    uint32_t w;
    std::memcpy(&w, in, 4);
    const uint32_t r = htonl(w);
    uint8_t out[4];
    std::memcpy(out, &r, 4);
    EXPECT_EQ(out[0], 4);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(out[2], 2);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(htonl(htonl(0xdeadbeefu)), 0xdeadbeefu);
    EXPECT_EQ(tavel::bswap32(0x01020304u), 0x04030201u);
}

TEST(Frame, HtonsReadsOnlyTheLowHalf) {
    EXPECT_EQ(htons(0x1234), 0x3412);
    // The argument slot is 32 bits wide; only its low 16 bits count.
    using wide_htons = uint32_t (*)(uint32_t);
    auto f = reinterpret_cast<wide_htons>(reinterpret_cast<void (*)()>(&htons));
    EXPECT_EQ(f(0xabcd1234u) & 0xffffu, 0x3412u);
}

TEST(Frame, RdtickAdvances) {
    const uint32_t a = rdtick();
    uint32_t b = a;
    for (int i = 0; i < 1000000 && b == a; ++i) b = rdtick();
    EXPECT_NE(a, b);
}

TEST(Frame, WipeZeroes) {
    uint8_t buf[37];
    std::memset(buf, 0xa5, sizeof buf);
    tavel::wipe(buf, sizeof buf);
    for (uint8_t b : buf) EXPECT_EQ(b, 0);
}

TEST(Frame, ClearZeroesAllButMagic) {
    G28147_1989_block_ctx ctx;
    std::memset(&ctx, 0x5a, sizeof ctx);
    EXPECT_EQ(Tavel_G28147_1989_block_clear(nullptr), TAVEL_NULL_ARG);
    ASSERT_EQ(Tavel_G28147_1989_block_clear(&ctx), TAVEL_OK);
    EXPECT_EQ(ctx.magic, TAVEL_MAGIC_BLOCK);
    G28147_1989_block_ctx zero{};
    zero.magic = TAVEL_MAGIC_BLOCK;
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0);
}

}  // namespace
