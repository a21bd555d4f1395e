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

namespace {

// The stages run in frames of their own, each with only its own record, so
// that the deepest calls sit below little more than their record.

// Key agreement with the context's own public value; the start vector of the
// hash is drawn from the shared value.
[[gnu::noinline]] void agree(Random_ctx &rng, int32_t plen, uint8_t value[32]) noexcept {
    LDH_PKA_ctx dh{};
    uint8_t mutual[128] = {};  // p_len bytes: 64 or 128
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
    Tavel_LDH_PKA_clear(&dh);
    wipe(mutual, sizeof mutual);
}

// The digest of 65 drawn bytes under the test S-box, from the start vector in value.
[[gnu::noinline]] void digest(Random_ctx &rng, uint8_t value[32]) noexcept {
    R34_11_1994_ctx hash{};
    uint8_t message[65] = {};
    Tavel_FillByRandom_(&rng, message, 65);
    // The built-in record already holds its expanded tables, so init only
    // compares them and writes nothing: no 4 KiB copy in this frame.
    Tavel_R34_11_1994_init(&hash, const_cast<G28147_1989_sbox *>(&cipher::default_sbox), &rng,
                           value);
    Tavel_R34_11_1994_update(&hash, message, 65);
    Tavel_R34_11_1994_final(&hash, value);
    Tavel_R34_11_1994_clear(&hash);
}

// The signature keys: set_parms, gen_secret_key and gen_public_key on gen.
void make_keys(LR34_10_1994_ctx &sig, Random_ctx &gen, int32_t plen) noexcept {
    Tavel_LR34_10_1994_set_parms(&sig, &gen, nullptr, plen, nullptr, 0, nullptr);
    Tavel_LR34_10_1994_gen_secret_key(&sig);
    Tavel_LR34_10_1994_gen_public_key(&sig);
}

// The signature keys take the first draws, the key agreement and the digest
// the next ones. Only their draws are needed here: the record is dropped, so
// that it and the key agreement's record are never on the stack together.
[[gnu::noinline]] void skip_keys(Random_ctx &rng, int32_t plen) noexcept {
    LR34_10_1994_ctx sig{};
    make_keys(sig, rng, plen);
    Tavel_LR34_10_1994_clear(&sig);
}

// The same keys made again from the generator's start, which then takes on
// the state the other stages left, so that signing draws its k where it would
// have with one record throughout.
[[gnu::noinline]] int sign_and_verify(Random_ctx &start, const Random_ctx &rng, int32_t plen,
                                      const uint8_t value[32]) noexcept {
    LR34_10_1994_ctx sig{};
    uint8_t signature[64] = {};
    make_keys(sig, start, plen);
    start = rng;
    Tavel_LR34_10_1994_sign(&sig, value, signature);

    const uint8_t *answer = plen == 128 ? kSignAnswer1024 : kSignAnswer512;
    int result = 1;
    if (std::memcmp(signature, answer, 32) == 0) {
        const int w = Tavel_LR34_10_1994_verify(&sig, value, signature);
        result = w == 0 ? 0 : 1;
    }
    Tavel_LR34_10_1994_clear(&sig);
    return result;
}

}  // namespace

int sign_functions(int32_t size) noexcept {
    Random_ctx rng{}, start{};
    uint8_t value[32] = {};
    const int32_t plen = size == 128 ? 128 : 64;

    Tavel_ForceRandom_(&rng, kSeed[0], kSeed[1], kSeed[2], kSeed[3], kSeed[4], kSeed[5],
                       kSeed[6], kSeed[7], 1);
    start = rng;
    skip_keys(rng, plen);
    agree(rng, plen, value);
    digest(rng, value);
    const int result = sign_and_verify(start, rng, plen, value);
    wipe(&rng, sizeof rng);
    wipe(&start, sizeof start);
    return result;
}

}  // namespace tavel::selftest

extern "C" TAVEL_API int TAVEL_CALL Tavel_TestSignFunctions_(int32_t size) {
    return tavel::selftest::sign_functions(size);
}
