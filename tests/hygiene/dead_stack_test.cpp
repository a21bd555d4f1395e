// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// After the exported calls of each family, the stack the library used below
// the caller holds no plain key word, no run of four key bytes in either
// byte order and no key byte broadcast over a vector: every secret lives
// masked in its record, and whatever a call formed from it is wiped before
// it returns. The dead stack is read through
// a frame as deep as the calls' (painted beforehand, so only residue of the
// calls themselves can match). The records are cleared before their frames
// die, as a careful caller does.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cipher/sbox.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::forced_rng;

constexpr std::size_t kDepth = 48 * 1024;

__attribute__((noinline)) void paint_stack() {
    uint8_t area[kDepth];
    std::memset(area, 0xa5, kDepth);
    __asm__ __volatile__("" : : "r"(area) : "memory");
}

// Offset below the caller of the first 4-byte window of the secret found in
// the dead stack, in either byte order, or -1.
__attribute__((noinline)) long find_in_dead_stack(const std::vector<uint8_t> &secret) {
    uint8_t area[kDepth];
    // The barrier says area may have been written: its bytes are read as
    // they lie, the residue of the calls made before.
    __asm__ __volatile__("" : : "r"(area) : "memory");
    std::vector<uint8_t> copy(area, area + kDepth);
    // A key byte broadcast over a vector register (the byte-sliced kernels'
    // form): sixteen copies in a row.
    for (uint8_t v : secret) {
        if (v == 0x00 || v == 0xff || v == 0xa5) continue;  // also the paint and wiped bytes
        std::size_t run = 0;
        for (std::size_t i = 0; i < kDepth; ++i) {
            run = copy[i] == v ? run + 1 : 0;
            if (run == 16) return static_cast<long>(kDepth - i);
        }
    }
    for (std::size_t w = 0; w + 4 <= secret.size(); w += 4) {
        const uint8_t le[4] = {secret[w], secret[w + 1], secret[w + 2], secret[w + 3]};
        const uint8_t be[4] = {le[3], le[2], le[1], le[0]};
        for (std::size_t i = 0; i + 4 <= kDepth; ++i)
            if (std::memcmp(&copy[i], le, 4) == 0 || std::memcmp(&copy[i], be, 4) == 0)
                return static_cast<long>(kDepth - i);
    }
    return -1;
}

struct Family {
    const char *name;
    // Runs the family's calls with the 32-byte secret; returns the secret
    // actually used (for the generator, the key it drew).
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> run;
};

std::vector<uint8_t> cipher_calls(std::vector<uint8_t> key) {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng = forced_rng(11);
    uint8_t iv[8] = {9, 8, 7, 6, 5, 4, 3, 2}, data[256], out[256], mac[8];
    for (int i = 0; i < 256; ++i) data[i] = static_cast<uint8_t>(i);
    G28147_1989_block_ctx b;
    Tavel_G28147_1989_block_clear(&b);
    EXPECT_EQ(Tavel_G28147_1989_block_init(&b, &sbox, &rng, key.data()), 0);
    for (int32_t n : {1, 2, 32}) {
        EXPECT_EQ(Tavel_G28147_1989_block_encrypt(&b, data, out, n), 0);
        EXPECT_EQ(Tavel_G28147_1989_block_decrypt(&b, out, out, n), 0);
    }
    G28147_1989_gamma_ctx g;
    Tavel_G28147_1989_gamma_clear(&g);
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(&g, &sbox, &rng, key.data(), iv), 0);
    for (int32_t n : {5, 8, 256}) EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&g, data, out, n), 0);
    G28147_1989_gamma_ofb_ctx f;
    Tavel_G28147_1989_gamma_ofb_clear(&f);
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&f, &sbox, &rng, key.data(), iv), 0);
    for (int32_t n : {5, 8, 256}) {
        EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_encrypt(&f, data, out, n), 0);
        EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_decrypt(&f, out, out, n), 0);
    }
    G28147_1989_mac_ctx m;
    Tavel_G28147_1989_mac_clear(&m);
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&m, &sbox, &rng, key.data(), iv), 0);
    for (int32_t n : {3, 8, 256}) EXPECT_EQ(Tavel_G28147_1989_mac_update(&m, data, n), 0);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(&m, mac), 0);
    Tavel_G28147_1989_block_clear(&b);
    Tavel_G28147_1989_gamma_clear(&g);
    Tavel_G28147_1989_gamma_ofb_clear(&f);
    Tavel_G28147_1989_mac_clear(&m);
    return key;
}

std::vector<uint8_t> generator_calls(std::vector<uint8_t> seed) {
    Random_ctx rng{};
    uint32_t w[8];
    std::memcpy(w, seed.data(), sizeof w);
    Tavel_ForceRandom_(&rng, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], 1);
    std::vector<uint8_t> key(32);
    EXPECT_EQ(Tavel_Gen_SecretKey_(&rng, key.data(), 1), 0);
    return key;
}

std::vector<uint8_t> sign94_calls(std::vector<uint8_t> x) {
    x[0] &= 0x3f;  // below q
    Random_ctx rng = forced_rng(12);
    LR34_10_1994_ctx c;
    Tavel_LR34_10_1994_clear(&c);
    EXPECT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, 64, nullptr, 32, nullptr), 0);
    EXPECT_EQ(Tavel_LR34_10_1994_set_secret_key(&c, x.data()), 0);
    EXPECT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);
    uint8_t hash[32] = {1, 2, 3}, sig[64];
    EXPECT_EQ(Tavel_LR34_10_1994_sign(&c, hash, sig), 0);
    Tavel_LR34_10_1994_clear(&c);
    return x;
}

std::vector<uint8_t> dh_calls(std::vector<uint8_t> x) {
    Random_ctx rng = forced_rng(13);
    LDH_PKA_ctx a, b;
    for (LDH_PKA_ctx *c : {&a, &b}) {
        Tavel_LDH_PKA_clear(c);
        EXPECT_EQ(Tavel_LDH_PKA_set_parms(c, &rng, nullptr, 64, nullptr), 0);
    }
    std::vector<uint8_t> full(64);
    for (int i = 0; i < 32; ++i) {
        full[i] = x[i];
        full[32 + i] = static_cast<uint8_t>(x[31 - i] ^ 0x5c);
    }
    full[0] &= 0x3f;  // below p
    EXPECT_EQ(Tavel_LDH_PKA_set_secret_key(&a, full.data()), 0);
    EXPECT_EQ(Tavel_LDH_PKA_gen_secret_key(&b), 0);
    EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&a), 0);
    EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&b), 0);
    uint8_t yb[64], k[64];
    int32_t len = 0;
    EXPECT_EQ(Tavel_LDH_PKA_get_public_key(&b, yb, &len), 0);
    EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&a, yb, k), 0);
    Tavel_LDH_PKA_clear(&a);  // the record holds x itself; it dies with this frame
    return full;
}

std::vector<uint8_t> sign2001_calls(std::vector<uint8_t> d) {
    d[0] &= 0x3f;  // below q
    Random_ctx rng = forced_rng(14);
    LR34_10_2001_ctx a, b;
    for (LR34_10_2001_ctx *c : {&a, &b}) {
        Tavel_LR34_10_2001_clear(c);
        EXPECT_EQ(Tavel_LR34_10_2001_set_parms(c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                               nullptr),
                  0);
    }
    EXPECT_EQ(Tavel_LR34_10_2001_set_secret_key(&a, d.data()), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_secret_key(&b), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(&a), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_public_key(&b), 0);
    uint8_t hash[32] = {4, 5, 6}, sig[64];
    EXPECT_EQ(Tavel_LR34_10_2001_sign(&a, hash, sig), 0);
    LCuPoint qb, k;
    int32_t len = 0;
    EXPECT_EQ(Tavel_LR34_10_2001_get_public_key(&b, &qb, &len), 0);
    EXPECT_EQ(Tavel_LR34_10_2001_gen_mutual_key(&a, &qb, &k), 0);
    Tavel_LR34_10_2001_clear(&a);
    Tavel_LR34_10_2001_clear(&b);
    return d;
}

class DeadStack : public ::testing::TestWithParam<Family> {};

TEST_P(DeadStack, NoKeyMaterialLeftBelowTheCaller) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer keeps its own stack layout";
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
    GTEST_SKIP() << "AddressSanitizer keeps its own stack layout";
#  endif
#endif
    std::mt19937 gen(20260);
    for (int round = 0; round < 5; ++round) {
        std::vector<uint8_t> secret(32);
        for (auto &b : secret) b = static_cast<uint8_t>(gen());
        paint_stack();
        const std::vector<uint8_t> used = GetParam().run(secret);
        const long at = find_in_dead_stack(used);
        EXPECT_EQ(at, -1) << GetParam().name << ", key " << round << ": a key word " << at
                          << " bytes below the caller";
    }
}

INSTANTIATE_TEST_SUITE_P(Families, DeadStack,
                         ::testing::Values(Family{"cipher", cipher_calls},
                                           Family{"generator", generator_calls},
                                           Family{"sign94", sign94_calls},
                                           Family{"dh", dh_calls},
                                           Family{"sign2001", sign2001_calls}),
                         [](const auto &param) { return std::string(param.param.name); });

}  // namespace
