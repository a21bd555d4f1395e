// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Known-answer test of the cipher modes: a forced generator feeds keys, an
// initial value and a plaintext through gamma, MAC and gamma-with-feedback
// in a fixed chain. Because every mask draw moves the second key, the answer
// also checks the number of random bytes each mode operation draws.
#include <cstring>

#include "../cipher/sbox.hpp"
#include "../frame/frame.hpp"
#include "selftest_constants.hpp"

namespace tavel::selftest {

int crypto_functions() noexcept {
    G28147_1989_gamma_ctx g1{}, g2{};
    G28147_1989_gamma_ofb_ctx f1{}, f2{};
    G28147_1989_mac_ctx m1{};
    Random_ctx rng{};
    G28147_1989_sbox sbox{};
    uint8_t key[32] = {}, iv1[8] = {}, iv2[8] = {}, plain[65] = {}, cipher[65] = {};

    Tavel_ForceRandom_(&rng, kSeed[0], kSeed[1], kSeed[2], kSeed[3], kSeed[4], kSeed[5],
                       kSeed[6], kSeed[7], 1);
    sbox = cipher::default_sbox;

    Tavel_Gen_SecretKey_(&rng, key, 1);
    Tavel_FillByRandom_(&rng, iv1, 8);
    store_be32(iv1, load_le32(iv1));
    store_be32(iv1 + 4, load_le32(iv1 + 4));
    Tavel_FillByRandom_(&rng, plain, 65);

    Tavel_G28147_1989_gamma_init(&g1, &sbox, &rng, key, iv1);
    Tavel_G28147_1989_gamma_crypt(&g1, plain, cipher, 65);
    store_be32(iv1, g1.acc_n3);
    store_be32(iv1 + 4, g1.acc_n4);
    Tavel_G28147_1989_gamma_clear(&g1);

    store_be32(iv2, kMacIv[0]);
    store_be32(iv2 + 4, kMacIv[1]);
    Tavel_G28147_1989_mac_init(&m1, &sbox, &rng, key, iv2);
    Tavel_G28147_1989_mac_update(&m1, cipher, 65);
    Tavel_G28147_1989_mac_final(&m1, iv2);
    Tavel_G28147_1989_mac_clear(&m1);

    Tavel_Gen_SecretKey_(&rng, key, 1);

    Tavel_G28147_1989_gamma_init(&g2, &sbox, &rng, key, iv2);
    Tavel_G28147_1989_gamma_crypt(&g2, cipher, plain, 65);
    Tavel_G28147_1989_gamma_clear(&g2);

    Tavel_G28147_1989_gamma_ofb_init(&f1, &sbox, &rng, key, iv1);
    Tavel_G28147_1989_gamma_ofb_encrypt(&f1, cipher, plain, 65);
    Tavel_G28147_1989_gamma_ofb_clear(&f1);

    Tavel_G28147_1989_gamma_ofb_init(&f2, &sbox, &rng, key, iv2);
    Tavel_G28147_1989_gamma_ofb_decrypt(&f2, cipher, plain, 65);
    Tavel_G28147_1989_gamma_ofb_clear(&f2);

    const int result = std::memcmp(plain, kCryptoAnswer, sizeof plain) == 0 ? 0 : 1;
    wipe(key, sizeof key);
    wipe(&rng, sizeof rng);
    return result;
}

}  // namespace tavel::selftest

extern "C" TAVEL_API int TAVEL_CALL Tavel_TestCryptoFunctions_(void) {
    return tavel::selftest::crypto_functions();
}
