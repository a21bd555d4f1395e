// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Known-answer test of the hash, the GOST R 34.10-94 signature and the
// discrete-logarithm key agreement working together under a forced
// generator: the compared r depends on every draw made before the signature.
#include <cstring>

#include "../cipher/sbox.hpp"
#include "../frame/frame.hpp"
#include "selftest_constants.hpp"

namespace tavel::selftest {

int sign_functions(int32_t size) noexcept {
    R34_11_1994_ctx hash{};
    LR34_10_1994_ctx sig{};
    LDH_PKA_ctx dh{};
    Random_ctx rng{};
    G28147_1989_sbox sbox{};
    uint8_t mutual[256] = {}, value[32] = {}, signature[64] = {}, message[65] = {};
    const int32_t plen = size == 128 ? 128 : 64;

    sbox = cipher::default_sbox;
    Tavel_ForceRandom_(&rng, kSeed[0], kSeed[1], kSeed[2], kSeed[3], kSeed[4], kSeed[5],
                       kSeed[6], kSeed[7], 1);

    Tavel_LR34_10_1994_set_parms(&sig, &rng, nullptr, plen, nullptr, 0, nullptr);
    Tavel_LR34_10_1994_gen_secret_key(&sig);
    Tavel_LR34_10_1994_gen_public_key(&sig);

    Tavel_LDH_PKA_set_parms(&dh, &rng, nullptr, plen, nullptr);
    Tavel_LDH_PKA_gen_secret_key(&dh);
    Tavel_LDH_PKA_gen_public_key(&dh);
    // The peer value is the context's own public value exactly as it lies in
    // the record (Montgomery form, host-order words), read as interface bytes.
    Tavel_LDH_PKA_gen_mutual_key(&dh, dh.public_key, mutual);

    // Start vector: the two halves of the first 64 bytes XORed, each 4-byte
    // group reversed (init reverses them back).
    for (int i = 0; i < 32; ++i) value[i] = static_cast<uint8_t>(mutual[i] ^ mutual[32 + i]);
    for (int i = 0; i < 8; ++i) store_be32(value + 4 * i, load_le32(value + 4 * i));

    Tavel_FillByRandom_(&rng, message, 65);

    Tavel_R34_11_1994_init(&hash, &sbox, &rng, value);
    Tavel_R34_11_1994_update(&hash, message, 65);
    Tavel_R34_11_1994_final(&hash, value);
    Tavel_R34_11_1994_clear(&hash);

    Tavel_LR34_10_1994_sign(&sig, value, signature);

    const uint8_t *answer = plen == 128 ? kSignAnswer1024 : kSignAnswer512;
    int result = 1;
    if (std::memcmp(signature, answer, 32) == 0) {
        const int w = Tavel_LR34_10_1994_verify(&sig, value, signature);
        result = w == 0 ? 0 : 1;
    }
    Tavel_LR34_10_1994_clear(&sig);
    Tavel_LDH_PKA_clear(&dh);
    wipe(mutual, sizeof mutual);
    wipe(&rng, sizeof rng);
    return result;
}

}  // namespace tavel::selftest

extern "C" TAVEL_API int TAVEL_CALL Tavel_TestSignFunctions_(int32_t size) {
    return tavel::selftest::sign_functions(size);
}
