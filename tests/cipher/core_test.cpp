// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include "cipher/core.hpp"
#include "cipher/sbox.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using namespace tavel::cipher;

struct Lcg {
    uint64_t s;
    uint32_t next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(s >> 32);
    }
};

TEST(Core, MatchesLiteralReference) {
    const auto ref = tavel::test::default_ref();
    const uint32_t *T = default_lookup();
    Lcg g{1};
    for (int t = 0; t < 200; ++t) {
        uint32_t k[8];
        for (auto &w : k) w = g.next();
        const uint32_t in[2] = {g.next(), g.next()};

        uint32_t n1 = in[0], n2 = in[1];
        ref.encrypt(k, n1, n2);
        uint32_t out[2];
        Tavel__GOSTE_(T, k, in, out);
        ASSERT_EQ(out[0], n1);
        ASSERT_EQ(out[1], n2);

        n1 = in[0], n2 = in[1];
        ref.decrypt(k, n1, n2);
        decrypt_block(T, k, in, out);
        ASSERT_EQ(out[0], n1);
        ASSERT_EQ(out[1], n2);

        n1 = in[0], n2 = in[1];
        ref.mac(k, n1, n2);
        uint32_t state[2] = {0, 0};
        mac_step(T, k, state, in);
        ASSERT_EQ(state[0], n1);
        ASSERT_EQ(state[1], n2);
    }
}

TEST(Core, DecryptInvertsEncryptAndInPlaceWorks) {
    const uint32_t *T = default_lookup();
    Lcg g{2};
    uint32_t k[8];
    for (auto &w : k) w = g.next();
    uint32_t blk[2] = {g.next(), g.next()};
    const uint32_t orig[2] = {blk[0], blk[1]};
    uint32_t sep[2];
    encrypt_block(T, k, blk, sep);
    encrypt_block(T, k, blk, blk);
    EXPECT_EQ(blk[0], sep[0]);
    EXPECT_EQ(blk[1], sep[1]);
    decrypt_block(T, k, blk, blk);
    EXPECT_EQ(blk[0], orig[0]);
    EXPECT_EQ(blk[1], orig[1]);
    decrypt_block(T, k, blk, blk);
    encrypt_block(T, k, blk, blk);
    EXPECT_EQ(blk[0], orig[0]);
}

TEST(Core, MacCycleIsSixteenEncryptionRounds) {
    // The MAC cycle of D from state 0 holds the registers that encryption of
    // D holds after its sixteenth round.
    auto ref = tavel::test::default_ref();
    Lcg g{3};
    uint32_t k[8];
    for (auto &w : k) w = g.next();
    const uint32_t d[2] = {g.next(), g.next()};
    uint32_t sched[16];
    for (int i = 0; i < 16; ++i) sched[i] = k[i % 8];
    uint32_t n1 = d[0], n2 = d[1];
    ref.rounds(sched, 16, true, n1, n2);
    uint32_t state[2] = {0, 0};
    mac_step(default_lookup(), k, state, d);
    EXPECT_EQ(state[0], n1);
    EXPECT_EQ(state[1], n2);
}

TEST(Core, MaskedFormsEqualPlainWhateverTheSplit) {
    const uint32_t *T = default_lookup();
    Lcg g{4};
    uint32_t k[8];
    for (auto &w : k) w = g.next();
    const uint32_t in[2] = {g.next(), g.next()};
    uint32_t want[2], wantd[2];
    encrypt_block(T, k, in, want);
    decrypt_block(T, k, in, wantd);
    for (int split = 0; split < 5; ++split) {
        masked_key mk;
        for (int i = 0; i < 8; ++i) {
            mk.mask[i] = split == 0 ? 0 : g.next();
            mk.masked[i] = k[i] - mk.mask[i];
        }
        const masked_key before = mk;
        uint32_t out[2];
        encrypt_masked(T, &mk, in, out);
        EXPECT_EQ(out[0], want[0]);
        EXPECT_EQ(out[1], want[1]);
        decrypt_masked(T, &mk, in, out);
        EXPECT_EQ(out[0], wantd[0]);
        EXPECT_EQ(out[1], wantd[1]);
        uint32_t s1[2] = {5, 6}, s2[2] = {5, 6};
        mac_step(T, k, s1, in);
        mac_step_masked(T, &mk, s2, in);
        EXPECT_EQ(s1[0], s2[0]);
        EXPECT_EQ(s1[1], s2[1]);
        EXPECT_EQ(std::memcmp(&mk, &before, sizeof mk), 0);  // only read
    }
}

TEST(Core, InterleavedBlocksEqualSingleBlocks) {
    const uint32_t *T = default_lookup();
    Lcg g{5};
    uint32_t k[8];
    for (auto &w : k) w = g.next();
    for (size_t n : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 17u, 33u}) {
        std::vector<uint32_t> in(2 * n), out(2 * n), dec(2 * n);
        for (auto &w : in) w = g.next();
        encrypt_blocks(T, k, in.data(), out.data(), n);
        for (size_t i = 0; i < n; ++i) {
            uint32_t o[2];
            encrypt_block(T, k, &in[2 * i], o);
            ASSERT_EQ(o[0], out[2 * i]);
            ASSERT_EQ(o[1], out[2 * i + 1]);
        }
        decrypt_blocks(T, k, out.data(), dec.data(), n);
        EXPECT_EQ(dec, in);
    }
}

}  // namespace
