// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher/sbox.hpp"
#include "frame/frame.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::forced_rng;
using tavel::test::steps_between;

struct BlockFixture : ::testing::Test {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng = forced_rng();
    G28147_1989_block_ctx ctx{};
    uint8_t key[32];

    void SetUp() override {
        for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
        Tavel_G28147_1989_block_clear(&ctx);
        ASSERT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, key), TAVEL_OK);
    }
};

// Encryption of interface bytes by the literal reference: big-endian words.
std::vector<uint8_t> reference_ecb(const uint8_t key[32], const std::vector<uint8_t> &in,
                                   bool decrypt) {
    uint32_t k[8];
    tavel::load_be_words(k, key, 8);
    const auto ref = tavel::test::default_ref();
    std::vector<uint8_t> out(in.size());
    for (size_t i = 0; i < in.size(); i += 8) {
        uint32_t n1 = tavel::load_be32(&in[i]), n2 = tavel::load_be32(&in[i + 4]);
        decrypt ? ref.decrypt(k, n1, n2) : ref.encrypt(k, n1, n2);
        tavel::store_be32(&out[i], n1);
        tavel::store_be32(&out[i + 4], n2);
    }
    return out;
}

TEST_F(BlockFixture, EncryptDecryptMatchReference) {
    for (int n : {1, 2, 5, 63, 64, 65, 200}) {
        std::vector<uint8_t> plain(8 * n), enc(8 * n), dec(8 * n);
        for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 31 + n);
        const auto copy = plain;
        ASSERT_EQ(Tavel_G28147_1989_block_encrypt(&ctx, plain.data(), enc.data(), n), TAVEL_OK);
        EXPECT_EQ(plain, copy);  // input untouched
        EXPECT_EQ(enc, reference_ecb(key, plain, false));
        ASSERT_EQ(Tavel_G28147_1989_block_decrypt(&ctx, enc.data(), dec.data(), n), TAVEL_OK);
        EXPECT_EQ(dec, plain);
    }
}

TEST_F(BlockFixture, InPlaceGivesTheSameResult) {
    std::vector<uint8_t> buf(8 * 11), sep(8 * 11);
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i);
    const auto plain = buf;
    Tavel_G28147_1989_block_encrypt(&ctx, plain.data(), sep.data(), 11);
    Tavel_G28147_1989_block_encrypt(&ctx, buf.data(), buf.data(), 11);
    EXPECT_EQ(buf, sep);
    Tavel_G28147_1989_block_decrypt(&ctx, buf.data(), buf.data(), 11);
    EXPECT_EQ(buf, plain);
}

TEST_F(BlockFixture, EachCallRemasksOnce) {
    uint8_t b[16] = {};
    for (int n : {2, 1, 0, -4}) {
        const Random_ctx before = rng;
        const masked_key mk = ctx.key;
        ASSERT_EQ(Tavel_G28147_1989_block_encrypt(&ctx, b, b, n), TAVEL_OK);
        EXPECT_EQ(steps_between(before, rng), 16) << n;
        EXPECT_NE(std::memcmp(&mk, &ctx.key, sizeof mk), 0);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(static_cast<uint32_t>(mk.masked[i] + mk.mask[i]),
                      static_cast<uint32_t>(ctx.key.masked[i] + ctx.key.mask[i]));
    }
}

TEST_F(BlockFixture, InitDrawsOneMaskAndStoresTheKey) {
    EXPECT_EQ(steps_between(forced_rng(), rng), 16);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(static_cast<uint32_t>(ctx.key.masked[i] + ctx.key.mask[i]),
                  tavel::load_be32(key + 4 * i));
    EXPECT_EQ(ctx.rng, &rng);
    EXPECT_EQ(ctx.sbox, &sbox);
    EXPECT_EQ(ctx.initialised, 1u);
}

TEST_F(BlockFixture, StatusCodesInOrderAndFailuresChangeNothing) {
    uint8_t in[8] = {1}, out[8] = {2};
    struct Case {
        const char *what;
        G28147_1989_block_ctx *c;
        const void *in;
        void *out;
        int want;
    };
    G28147_1989_block_ctx bad_magic = ctx;
    bad_magic.magic = 1;
    G28147_1989_block_ctx not_init = ctx;
    not_init.initialised = 2;
    G28147_1989_block_ctx both = bad_magic;
    both.initialised = 0;
    const Case cases[] = {
        {"null ctx", nullptr, in, out, TAVEL_NULL_ARG},
        {"null in", &ctx, nullptr, out, TAVEL_NULL_ARG},
        {"null out", &ctx, in, nullptr, TAVEL_NULL_ARG},
        {"null before magic", &bad_magic, nullptr, out, TAVEL_NULL_ARG},
        {"bad magic", &bad_magic, in, out, TAVEL_BAD_MAGIC},
        {"magic before flag", &both, in, out, TAVEL_BAD_MAGIC},
        {"flag not exactly 1", &not_init, in, out, TAVEL_NOT_INIT},
    };
    for (const auto &c : cases) {
        for (bool dec : {false, true}) {
            const Random_ctx r0 = rng;
            G28147_1989_block_ctx snapshot{};
            if (c.c) snapshot = *c.c;
            uint8_t out_before[8];
            std::memcpy(out_before, out, 8);
            const int st = dec ? Tavel_G28147_1989_block_decrypt(c.c, c.in, c.out, 1)
                               : Tavel_G28147_1989_block_encrypt(c.c, c.in, c.out, 1);
            EXPECT_EQ(st, c.want) << c.what;
            EXPECT_EQ(std::memcmp(&r0, &rng, sizeof rng), 0) << c.what;
            EXPECT_EQ(std::memcmp(out_before, out, 8), 0) << c.what;
            if (c.c) {
                EXPECT_EQ(std::memcmp(&snapshot, c.c, sizeof snapshot), 0) << c.what;
            }
        }
    }
}

TEST_F(BlockFixture, InitStatusCodes) {
    const G28147_1989_block_ctx before = ctx;
    const Random_ctx r0 = rng;
    uint8_t other[32] = {};
    EXPECT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, other), TAVEL_ALREADY_INIT);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);  // keeps the first key
    EXPECT_EQ(Tavel_G28147_1989_block_init(&ctx, nullptr, &rng, key), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, nullptr, key), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(&r0, &rng, sizeof rng), 0);

    // A context whose magic was overwritten: operations give 14, init gives 1.
    ctx.magic = 0x12345678u;
    uint8_t b[8] = {};
    EXPECT_EQ(Tavel_G28147_1989_block_encrypt(&ctx, b, b, 1), TAVEL_BAD_MAGIC);
    EXPECT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, key), TAVEL_ALREADY_INIT);

    // Stale bytes with a non-zero flag are refused; flag 0 with a wrong magic is cleared.
    G28147_1989_block_ctx stale;
    std::memset(&stale, 0x77, sizeof stale);
    const G28147_1989_block_ctx stale_copy = stale;
    EXPECT_EQ(Tavel_G28147_1989_block_init(&stale, &sbox, &rng, key), TAVEL_ALREADY_INIT);
    EXPECT_EQ(std::memcmp(&stale, &stale_copy, sizeof stale), 0);
    stale.initialised = 0;
    EXPECT_EQ(Tavel_G28147_1989_block_init(&stale, &sbox, &rng, key), TAVEL_OK);
    EXPECT_EQ(stale.magic, TAVEL_MAGIC_BLOCK);
}

}  // namespace
