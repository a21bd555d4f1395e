// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>

#include "cipher/core.hpp"
#include "cipher/sbox.hpp"
#include "kernel_forms.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::cipher::default_sbox;

uint32_t S(const G28147_1989_sbox &s, uint32_t x) {
    return s.lookup[0][x >> 24] ^ s.lookup[1][(x >> 16) & 255] ^ s.lookup[2][(x >> 8) & 255] ^
           s.lookup[3][x & 255];
}

TEST(Sbox, DefaultKnownAnswers) {
    EXPECT_EQ(default_sbox.lookup[0][0], 0x1D000000u);
    EXPECT_EQ(default_sbox.lookup[3][0], 0xE4u);
    EXPECT_EQ(S(default_sbox, 0), 0x1D4675E4u);
    // K8 first, K1 last.
    const uint8_t k8[4] = {1, 15, 13, 0}, k1[4] = {4, 10, 9, 2};
    EXPECT_EQ(std::memcmp(default_sbox.rows[0], k8, 4), 0);
    EXPECT_EQ(std::memcmp(default_sbox.rows[7], k1, 4), 0);
}

TEST(Sbox, ExpansionMatchesNibbleSubstitution) {
    const auto ref = tavel::test::default_ref();
    G28147_1989_sbox s{};
    std::memcpy(s.rows, default_sbox.rows, sizeof s.rows);
    tavel::cipher::expand_sbox(s.rows, s.lookup);
    EXPECT_EQ(std::memcmp(s.lookup, default_sbox.lookup, sizeof s.lookup), 0);
    for (uint32_t x = 1; x != 0; x = x * 0x9E3779B1u + 7u) {
        ASSERT_EQ(S(s, x), ref.S(x));
        if ((x & 0xfff) == 0) break;
    }
    // Twice gives the same tables.
    G28147_1989_sbox again = s;
    tavel::cipher::expand_sbox(again.rows, again.lookup);
    EXPECT_EQ(std::memcmp(&again, &s, sizeof s), 0);
}

TEST(Sbox, OutOfRangeEntriesCombineByXor) {
    G28147_1989_sbox s{};
    s.rows[1][0] = 0x1f;  // odd row: spills into the high nibble
    s.rows[0][0] = 0x3;   // even row 0x13 would lose its top bits
    s.rows[2][0] = 0x13;
    tavel::cipher::expand_sbox(s.rows, s.lookup);
    EXPECT_EQ(s.lookup[0][0], ((0x30u ^ 0x1fu) & 0xffu) << 24);
    EXPECT_EQ(s.lookup[1][0], ((0x130u ^ 0u) & 0xffu) << 16);
}

TEST(Sbox, FailedInitHasStillExpandedTheRecord) {
    G28147_1989_sbox s{};
    std::memcpy(s.rows, default_sbox.rows, sizeof s.rows);
    Random_ctx rng{};
    const uint8_t key[32] = {};
    EXPECT_EQ(Tavel_G28147_1989_block_init(nullptr, &s, &rng, key), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(s.lookup, default_sbox.lookup, sizeof s.lookup), 0);
}

// Every form of the expansion on rows of arbitrary bytes, against the
// definition entry by entry; a record already holding other tables is
// rewritten in full, and one holding these tables is left as it is.
TEST(Sbox, EveryFormExpandsArbitraryRows) {
    uint32_t x = 0x2545F491u;
    for (const auto &form : tavel::test::kernel_forms()) {
        SCOPED_TRACE(form.name);
        tavel::test::ForcedForm forced(form);
        for (int round = 0; round < 8; ++round) {
            G28147_1989_sbox s;
            for (auto &row : s.rows)
                for (auto &v : row) v = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
            for (auto &t : s.lookup)
                for (auto &v : t) v = (x = x * 1664525u + 1013904223u);
            if (round == 0) std::memset(s.lookup, 0, sizeof s.lookup);
            // Then the expanded record with one word changed: that run is
            // rewritten, the rest left.
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) s.lookup[round % 4][(x >> 8) & 255] ^= 1u << (x & 31);
                tavel::cipher::expand_sbox(s.rows, s.lookup);
                for (int t = 0; t < 4; ++t)
                    for (int a = 0; a < 256; ++a) {
                        const uint32_t b = ((static_cast<uint32_t>(s.rows[2 * t][a >> 4]) << 4) ^
                                            s.rows[2 * t + 1][a & 15]) & 0xffu;
                        ASSERT_EQ(s.lookup[t][a], b << (24 - 8 * t)) << t << " " << a;
                    }
            }
        }
    }
}

}  // namespace
