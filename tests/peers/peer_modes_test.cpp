// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Gamma with feedback and the MAC against libgcrypt's GOST 28147-89 CFB and
// imitovstavka under the same boxes ("1.2.643.2.2.30.0" is default_sbox).
//
// Byte orders: libgcrypt reads keys, IVs and blocks as little-endian words,
// this library big-endian ones; every 4-byte group is reversed between the
// two, so the data compared are whole groups. libgcrypt's MAC runs a single
// block of data twice (the block, then a zero block): MACs are compared on
// two blocks or more.
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "cipher/sbox.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes reversed_groups(Bytes v) {
    for (size_t i = 0; i + 4 <= v.size(); i += 4) {
        std::swap(v[i], v[i + 3]);
        std::swap(v[i + 1], v[i + 2]);
    }
    return v;
}

Bytes random_bytes(std::mt19937 &g, size_t n) {
    Bytes v(n);
    for (auto &b : v) b = static_cast<uint8_t>(g());
    return v;
}

Bytes gcrypt_cfb(const Bytes &key, const Bytes &iv, const Bytes &in, bool decrypt) {
    gcry_cipher_hd_t h;
    EXPECT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_CFB, 0), 0u);
    gcry_error_t err = gcry_cipher_ctl(h, GCRYCTL_SET_SBOX, const_cast<char *>("1.2.643.2.2.30.0"), 0);
    EXPECT_EQ(err, 0u);
    const Bytes k = reversed_groups(key), v = reversed_groups(iv);
    EXPECT_EQ(gcry_cipher_setkey(h, k.data(), k.size()), 0u);
    EXPECT_EQ(gcry_cipher_setiv(h, v.data(), v.size()), 0u);
    Bytes buf = reversed_groups(in);
    EXPECT_EQ(decrypt ? gcry_cipher_decrypt(h, buf.data(), buf.size(), nullptr, 0)
                      : gcry_cipher_encrypt(h, buf.data(), buf.size(), nullptr, 0),
              0u);
    gcry_cipher_close(h);
    return reversed_groups(buf);
}

Bytes gcrypt_mac(const Bytes &key, const Bytes &data) {
    gcry_mac_hd_t h;
    EXPECT_EQ(gcry_mac_open(&h, GCRY_MAC_GOST28147_IMIT, 0, nullptr), 0u);
    char oid[] = "1.2.643.2.2.30.0";
    EXPECT_EQ(gcry_mac_ctl(h, GCRYCTL_SET_SBOX, oid, sizeof oid - 1), 0u);
    const Bytes k = reversed_groups(key), d = reversed_groups(data);
    EXPECT_EQ(gcry_mac_setkey(h, k.data(), k.size()), 0u);
    EXPECT_EQ(gcry_mac_write(h, d.data(), d.size()), 0u);
    Bytes m(8);
    size_t n = m.size();
    EXPECT_EQ(gcry_mac_read(h, m.data(), &n), 0u);
    EXPECT_EQ(n, 8u);
    gcry_mac_close(h);
    return reversed_groups(m);
}

TEST(PeerModes, FeedbackModeMatchesLibgcryptCfb) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    std::mt19937 g(2024);
    for (size_t len : {4u, 8u, 12u, 16u, 60u, 64u, 516u, 4096u}) {
        const Bytes key = random_bytes(g, 32), iv = random_bytes(g, 8), plain = random_bytes(g, len);
        const Bytes theirs = gcrypt_cfb(key, iv, plain, false);
        G28147_1989_sbox sbox = tavel::cipher::default_sbox;
        Random_ctx rng{};
        for (bool dec : {false, true}) {
            G28147_1989_gamma_ofb_ctx c;
            Tavel_G28147_1989_gamma_ofb_clear(&c);
            ASSERT_EQ(Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, &rng, key.data(), iv.data()), 0);
            const Bytes &in = dec ? theirs : plain;
            Bytes out(len);
            // Fed in two uneven pieces: the stream continues across calls.
            const auto first = static_cast<int32_t>(len / 3);
            if (dec) {
                Tavel_G28147_1989_gamma_ofb_decrypt(&c, in.data(), out.data(), first);
                Tavel_G28147_1989_gamma_ofb_decrypt(&c, in.data() + first, out.data() + first,
                                                    static_cast<int32_t>(len) - first);
            } else {
                Tavel_G28147_1989_gamma_ofb_encrypt(&c, in.data(), out.data(), first);
                Tavel_G28147_1989_gamma_ofb_encrypt(&c, in.data() + first, out.data() + first,
                                                    static_cast<int32_t>(len) - first);
            }
            EXPECT_EQ(out, dec ? plain : theirs) << len << (dec ? " decrypt" : " encrypt");
            EXPECT_EQ(gcrypt_cfb(key, iv, theirs, true), plain);
        }
    }
}

TEST(PeerModes, MacMatchesLibgcryptImitovstavka) {
    ASSERT_TRUE(gcry_check_version(nullptr));
    std::mt19937 g(77);
    for (size_t len : {12u, 16u, 20u, 24u, 100u, 1000u, 16384u}) {
        const Bytes key = random_bytes(g, 32), data = random_bytes(g, len);
        G28147_1989_sbox sbox = tavel::cipher::default_sbox;
        Random_ctx rng{};
        G28147_1989_mac_ctx c;
        Tavel_G28147_1989_mac_clear(&c);
        ASSERT_EQ(Tavel_G28147_1989_mac_init(&c, &sbox, &rng, key.data(), nullptr), 0);
        Tavel_G28147_1989_mac_update(&c, data.data(), static_cast<int32_t>(len));
        Bytes ours(8);
        Tavel_G28147_1989_mac_final(&c, ours.data());
        EXPECT_EQ(ours, gcrypt_mac(key, data)) << len;
    }
}

}  // namespace
