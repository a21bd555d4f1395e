// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "cipher/sbox.hpp"
#include "frame/frame.hpp"
#include "selftest/selftest_constants.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::to_hex;
using namespace tavel::selftest;

Random_ctx test_generator() {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, kSeed[0], kSeed[1], kSeed[2], kSeed[3], kSeed[4], kSeed[5], kSeed[6],
                       kSeed[7], 1);
    return r;
}

TEST(SelfTest, BothPassRepeatedly) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Tavel_TestCryptoFunctions_(), 0);
        EXPECT_EQ(Tavel_TestSignFunctions_(64), 0);
        EXPECT_EQ(Tavel_TestSignFunctions_(128), 0);
    }
    for (int32_t size : {0, -1, 256, 1000}) EXPECT_EQ(Tavel_TestSignFunctions_(size), 0) << size;
}

TEST(SelfTest, PassFromTwoThreadsAtOnce) {
    int results[2][3] = {};
    auto run = [](int *r) {
        for (int i = 0; i < 3; ++i) {
            r[0] |= Tavel_TestCryptoFunctions_();
            r[1] |= Tavel_TestSignFunctions_(64);
            r[2] |= Tavel_TestSignFunctions_(128);
        }
    };
    std::thread a(run, results[0]), b(run, results[1]);
    a.join();
    b.join();
    for (auto &r : results)
        for (int v : r) EXPECT_EQ(v, 0);
}

// The cipher test's chain with its published intermediate values, so a
// failure points at the step where the draws or byte orders go astray.
TEST(SelfTest, CryptoChainIntermediates) {
    Random_ctx rng = test_generator();
    const Random_ctx start = rng;
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    uint8_t key[32], iv1[8], iv2[8], plain[65], cipher[65];
    Tavel_Gen_SecretKey_(&rng, key, 1);
    EXPECT_EQ(to_hex(key, 32), "0bbe341cb275baefaef8717d5f84699c59afada10e4aebcee2095f8c862fbb80");
    Tavel_FillByRandom_(&rng, iv1, 8);
    tavel::store_be32(iv1, tavel::load_le32(iv1));
    tavel::store_be32(iv1 + 4, tavel::load_le32(iv1 + 4));
    Tavel_FillByRandom_(&rng, plain, 65);
    G28147_1989_gamma_ctx g{};
    Tavel_G28147_1989_gamma_init(&g, &sbox, &rng, key, iv1);
    Tavel_G28147_1989_gamma_crypt(&g, plain, cipher, 65);
    tavel::store_be32(iv1, g.acc_n3);
    tavel::store_be32(iv1 + 4, g.acc_n4);
    EXPECT_EQ(to_hex(iv1, 8), "50294d3e3df89db3");
    tavel::store_be32(iv2, kMacIv[0]);
    tavel::store_be32(iv2 + 4, kMacIv[1]);
    G28147_1989_mac_ctx m{};
    Tavel_G28147_1989_mac_init(&m, &sbox, &rng, key, iv2);
    Tavel_G28147_1989_mac_update(&m, cipher, 65);
    Tavel_G28147_1989_mac_final(&m, iv2);
    EXPECT_EQ(to_hex(iv2, 8), "6d3ed258e45626de");
    Tavel_Gen_SecretKey_(&rng, key, 1);
    EXPECT_EQ(to_hex(key, 32), "2e5cccb4d341a2055c8a15b87ad86800d690b2e4d05b1ef5f03454df2be8be7c");
    EXPECT_EQ(tavel::test::steps_between(start, rng), 147);
}

// The signature test's chain: start vector and hash for both sizes.
TEST(SelfTest, SignChainIntermediates) {
    struct Case {
        int32_t plen;
        const char *start, *hash;
    };
    const Case cases[] = {
        {64, "5478ae834566dd9abc112ed0956f95de540bb208bbcfbc291cd325fd758c0fb7",
         "be2c795ef4d0fa7403dcd5cfd32cfced54d8f90ffc2dffa54f11eb7eb0d19b10"},
        {128, "6d5948ffa715daf7a7218336acecb44887bbb653407d5a2ec8bbddca5c4d3170",
         "4439d7a44f0e4f0ec58fcf9064c819bcc0a5a83c94d3a338adb0db1a5e22a048"},
    };
    for (const auto &c : cases) {
        Random_ctx rng = test_generator();
        const Random_ctx start = rng;
        LR34_10_1994_ctx sig;
        LDH_PKA_ctx dh;
        Tavel_LR34_10_1994_clear(&sig);
        Tavel_LDH_PKA_clear(&dh);
        Tavel_LR34_10_1994_set_parms(&sig, &rng, nullptr, c.plen, nullptr, 0, nullptr);
        Tavel_LR34_10_1994_gen_secret_key(&sig);
        Tavel_LR34_10_1994_gen_public_key(&sig);
        Tavel_LDH_PKA_set_parms(&dh, &rng, nullptr, c.plen, nullptr);
        Tavel_LDH_PKA_gen_secret_key(&dh);
        Tavel_LDH_PKA_gen_public_key(&dh);
        uint8_t mutual[256];
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&dh, dh.public_key, mutual), 0);
        uint8_t value[32];
        for (int i = 0; i < 32; ++i) value[i] = static_cast<uint8_t>(mutual[i] ^ mutual[32 + i]);
        for (int i = 0; i < 8; ++i) tavel::store_be32(value + 4 * i, tavel::load_le32(value + 4 * i));
        EXPECT_EQ(to_hex(value, 32), c.start) << c.plen;
        uint8_t message[65];
        Tavel_FillByRandom_(&rng, message, 65);
        G28147_1989_sbox sbox = tavel::cipher::default_sbox;
        R34_11_1994_ctx h;
        Tavel_R34_11_1994_clear(&h);
        Tavel_R34_11_1994_init(&h, &sbox, &rng, value);
        Tavel_R34_11_1994_update(&h, message, 65);
        Tavel_R34_11_1994_final(&h, value);
        EXPECT_EQ(to_hex(value, 32), c.hash) << c.plen;
        uint8_t signature[64];
        Tavel_LR34_10_1994_sign(&sig, value, signature);
        EXPECT_EQ(to_hex(signature, 32),
                  to_hex(c.plen == 128 ? kSignAnswer1024 : kSignAnswer512, 32));
        EXPECT_EQ(tavel::test::steps_between(start, rng), 169) << c.plen;
        EXPECT_EQ(Tavel_LR34_10_1994_verify(&sig, value, signature), 0);
    }
}

}  // namespace
