// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.11-94 under the test parameters against libgcrypt
// (GCRY_MD_GOSTR3411_94), rhash (RHASH_GOST94) and nettle (gosthash94).
// All three use the test parameter set, which is default_sbox, and write the
// 32 result bytes in the order of this library's final. They skip the zero
// padding block of the empty message, so only non-empty messages compare.
#include <gcrypt.h>
#include <gtest/gtest.h>
#include <nettle/gosthash94.h>
#include <rhash.h>

#include <cstring>
#include <random>
#include <vector>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ours(const Bytes &m, std::mt19937 &gen) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    R34_11_1994_ctx ctx;
    Tavel_R34_11_1994_clear(&ctx);
    EXPECT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr), 0);
    size_t pos = 0;  // in random pieces
    while (pos < m.size()) {
        size_t n = gen() % 100;
        if (n > m.size() - pos) n = m.size() - pos;
        EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, m.data() + pos, static_cast<int32_t>(n)), 0);
        pos += n;
    }
    Bytes out(32);
    EXPECT_EQ(Tavel_R34_11_1994_final(&ctx, out.data()), 0);
    return out;
}

Bytes gcrypt(const Bytes &m) {
    Bytes out(32);
    gcry_md_hash_buffer(GCRY_MD_GOSTR3411_94, out.data(), m.data(), m.size());
    return out;
}

Bytes rhash(const Bytes &m) {
    Bytes out(32);
    EXPECT_EQ(rhash_msg(RHASH_GOST94, m.data(), m.size(), out.data()), 0);
    return out;
}

Bytes nettle(const Bytes &m) {
    gosthash94_ctx ctx;
    gosthash94_init(&ctx);
    gosthash94_update(&ctx, m.size(), m.data());
    Bytes out(32);
    gosthash94_digest(&ctx, out.size(), out.data());
    return out;
}

TEST(PeerHash, AgreesWithLibgcryptRhashNettle) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    rhash_library_init();
    std::mt19937 gen(3411);
    std::vector<size_t> lengths = {1, 2, 31, 32, 33, 63, 64, 65, 95, 96, 97, 1000, 4096, 65537};
    for (int i = 0; i < 24; ++i) lengths.push_back(1 + gen() % 3000);
    for (size_t len : lengths) {
        Bytes m(len);
        for (auto &b : m) b = static_cast<uint8_t>(gen());
        const Bytes mine = ours(m, gen);
        EXPECT_EQ(mine, gcrypt(m)) << "libgcrypt, length " << len;
        EXPECT_EQ(mine, rhash(m)) << "rhash, length " << len;
        EXPECT_EQ(mine, nettle(m)) << "nettle, length " << len;
    }
}

// A message past 2^29 bytes (its bit length no longer fits 32 bits), streamed
// through ours and nettle in the same pieces. Slow: run on request with
// --gtest_also_run_disabled_tests.
TEST(PeerHash, DISABLED_LongMessageAgreesWithNettle) {
    const size_t total = (size_t{1} << 29) + 1000, piece = size_t{1} << 20;
    Bytes chunk(piece);
    for (size_t i = 0; i < piece; ++i) chunk[i] = static_cast<uint8_t>(i * 7 + 3);
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    R34_11_1994_ctx ctx;
    Tavel_R34_11_1994_clear(&ctx);
    ASSERT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr), 0);
    gosthash94_ctx peer;
    gosthash94_init(&peer);
    for (size_t done = 0; done < total;) {
        const size_t n = total - done < piece ? total - done : piece;
        ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, chunk.data(), static_cast<int32_t>(n)), 0);
        gosthash94_update(&peer, n, chunk.data());
        done += n;
    }
    Bytes mine(32), theirs(32);
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, mine.data()), 0);
    gosthash94_digest(&peer, theirs.size(), theirs.data());
    EXPECT_EQ(mine, theirs);
    EXPECT_EQ(ctx.count, static_cast<uint32_t>(total - 1000 + 992));
}

}  // namespace
