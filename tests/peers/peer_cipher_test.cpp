// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Simple replacement mode against libgcrypt's GOST 28147-89 ECB.
//
// Byte orders: libgcrypt reads a key as eight little-endian words and a
// block as two little-endian words; this library reads big-endian words. So
// every 4-byte group is reversed when bytes pass between the two. libgcrypt's
// S-box "1.2.643.2.2.30.0" is this library's built-in default_sbox.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

void reverse_groups(uint8_t *p, size_t n) {
    for (size_t i = 0; i + 4 <= n; i += 4) {
        std::swap(p[i], p[i + 3]);
        std::swap(p[i + 1], p[i + 2]);
    }
}

TEST(PeerCipher, BlockModeMatchesLibgcrypt) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    Random_ctx rng{};
    for (int trial = 0; trial < 20; ++trial) {
        uint8_t key[32];
        std::vector<uint8_t> plain(8 * (1 + trial * 3));
        Tavel_Random_Fill(&rng, key, 32);
        Tavel_Random_Fill(&rng, plain.data(), static_cast<int32_t>(plain.size()));

        G28147_1989_sbox sbox = tavel::cipher::default_sbox;
        G28147_1989_block_ctx ctx;
        Tavel_G28147_1989_block_clear(&ctx);
        ASSERT_EQ(Tavel_G28147_1989_block_init(&ctx, &sbox, &rng, key), 0);
        std::vector<uint8_t> ours(plain.size());
        ASSERT_EQ(Tavel_G28147_1989_block_encrypt(&ctx, plain.data(), ours.data(),
                                                  static_cast<int32_t>(plain.size() / 8)),
                  0);

        gcry_cipher_hd_t h;
        ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0), 0);
        // The macro carries its own semicolon.
        gcry_error_t sbox_err = gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>("1.2.643.2.2.30.0"), 0);
        ASSERT_EQ(sbox_err, 0u);
        uint8_t pkey[32];
        std::memcpy(pkey, key, 32);
        reverse_groups(pkey, 32);
        ASSERT_EQ(gcry_cipher_setkey(h, pkey, 32), 0);
        std::vector<uint8_t> theirs = plain;
        reverse_groups(theirs.data(), theirs.size());
        ASSERT_EQ(gcry_cipher_encrypt(h, theirs.data(), theirs.size(), nullptr, 0), 0);
        reverse_groups(theirs.data(), theirs.size());
        gcry_cipher_close(h);
        EXPECT_EQ(ours, theirs) << "trial " << trial;
        Tavel_G28147_1989_block_clear(&ctx);
    }
}

}  // namespace
