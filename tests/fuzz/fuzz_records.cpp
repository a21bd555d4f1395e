// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Corrupted records: an initialised record of the fuzzer's choice has bytes
// overwritten (everything but its two pointers for the cipher and hash
// records; the stored lengths and flags for the others), then every data
// call runs on it. The calls may refuse; under the sanitizers none may read
// or write outside its buffers.
// Input: 1 byte record kind, then (offset, length, bytes) runs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

struct Range {
    std::size_t begin, end;
};

// Writes the fuzzer's runs into the given byte ranges of the record.
template <class Ctx>
void corrupt(Ctx *ctx, const uint8_t *p, std::size_t n, std::initializer_list<Range> ranges) {
    std::vector<std::size_t> where;
    for (const Range &r : ranges)
        for (std::size_t i = r.begin; i < r.end; ++i) where.push_back(i);
    auto *bytes = reinterpret_cast<uint8_t *>(ctx);
    while (n >= 3 && !where.empty()) {
        std::size_t at = (p[0] | std::size_t{p[1]} << 8) % where.size();
        std::size_t len = p[2] % 8 + 1;
        p += 3;
        n -= 3;
        for (; len > 0 && n > 0 && at < where.size(); --len, --n, ++at) bytes[where[at]] = *p++;
    }
}

#define FIELDS_BEFORE(T, member) Range{0, offsetof(T, member)}
#define FIELD(T, member) Range{offsetof(T, member), offsetof(T, member) + sizeof(T::member)}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 8;
    const uint8_t *p = data + 1;
    const std::size_t n = size - 1;
    G28147_1989_sbox sbox{};
    std::memcpy(sbox.rows, tavel::test::kTestRows, sizeof sbox.rows);
    Random_ctx rng{};
    Tavel_ForceRandom_(&rng, 1, 2, 3, 4, 5, 6, 7, 8, 1);
    uint8_t key[32] = {1, 2, 3}, iv[8] = {4, 5, 6}, in[200] = {7}, out[200], tag[32];
    switch (kind) {
        case 0: {
            G28147_1989_block_ctx c;
            Tavel_G28147_1989_block_clear(&c);
            Tavel_G28147_1989_block_init(&c, &sbox, &rng, key);
            corrupt(&c, p, n, {FIELDS_BEFORE(G28147_1989_block_ctx, rng)});
            Tavel_G28147_1989_block_encrypt(&c, in, out, 25);
            Tavel_G28147_1989_block_decrypt(&c, in, out, 3);
            break;
        }
        case 1: {
            G28147_1989_gamma_ctx c;
            Tavel_G28147_1989_gamma_clear(&c);
            Tavel_G28147_1989_gamma_init(&c, &sbox, &rng, key, iv);
            Tavel_G28147_1989_gamma_crypt(&c, in, out, 3);
            corrupt(&c, p, n, {FIELDS_BEFORE(G28147_1989_gamma_ctx, rng)});
            Tavel_G28147_1989_gamma_crypt(&c, in, out, 1);
            Tavel_G28147_1989_gamma_crypt(&c, in, out, 200);
            break;
        }
        case 2: {
            G28147_1989_gamma_ofb_ctx c;
            Tavel_G28147_1989_gamma_ofb_clear(&c);
            Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, &rng, key, iv);
            Tavel_G28147_1989_gamma_ofb_encrypt(&c, in, out, 5);
            corrupt(&c, p, n, {FIELDS_BEFORE(G28147_1989_gamma_ofb_ctx, rng)});
            Tavel_G28147_1989_gamma_ofb_encrypt(&c, in, out, 1);
            Tavel_G28147_1989_gamma_ofb_decrypt(&c, in, out, 200);
            break;
        }
        case 3: {
            G28147_1989_mac_ctx c;
            Tavel_G28147_1989_mac_clear(&c);
            Tavel_G28147_1989_mac_init(&c, &sbox, &rng, key, iv);
            Tavel_G28147_1989_mac_update(&c, in, 5);
            corrupt(&c, p, n, {FIELDS_BEFORE(G28147_1989_mac_ctx, rng)});
            Tavel_G28147_1989_mac_update(&c, in, 1);
            Tavel_G28147_1989_mac_update(&c, in, 200);
            Tavel_G28147_1989_mac_final(&c, tag);
            break;
        }
        case 4: {
            R34_11_1994_ctx c;
            Tavel_R34_11_1994_clear(&c);
            Tavel_R34_11_1994_init(&c, &sbox, &rng, nullptr);
            Tavel_R34_11_1994_update(&c, in, 40);
            corrupt(&c, p, n, {FIELDS_BEFORE(R34_11_1994_ctx, rng), FIELD(R34_11_1994_ctx, count_high)});
            Tavel_R34_11_1994_update(&c, in, 1);
            Tavel_R34_11_1994_update(&c, in, 200);
            Tavel_R34_11_1994_final(&c, tag);
            break;
        }
        case 5: {
            LR34_10_1994_ctx c;
            Tavel_LR34_10_1994_clear(&c);
            Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, 64, nullptr, 32, nullptr);
            Tavel_LR34_10_1994_gen_secret_key(&c);
            corrupt(&c, p, n, {FIELD(LR34_10_1994_ctx, p_len), FIELD(LR34_10_1994_ctx, q_len),
                               FIELD(LR34_10_1994_ctx, flags)});
            uint8_t sig[256], big[256];
            int32_t len = 0;
            // A length another set_parms could have stored makes the record
            // inconsistent but not out of range: exponentiation then runs
            // over the zero words as a modulus, slowly; only the reads run.
            if (c.p_len == 64 && c.q_len == 32) {
                Tavel_LR34_10_1994_gen_public_key(&c);
                Tavel_LR34_10_1994_sign(&c, in, sig);
                Tavel_LR34_10_1994_verify(&c, in, sig);
            }
            Tavel_LR34_10_1994_get_public_key(&c, big, &len);
            Tavel_LR34_10_1994_get_secret_key(&c, big, &len);
            Tavel_LR34_10_1994_get_parms(&c, big, &len, big, &len, big);
            break;
        }
        case 6: {
            LDH_PKA_ctx c;
            Tavel_LDH_PKA_clear(&c);
            Tavel_LDH_PKA_set_parms(&c, &rng, nullptr, 64, nullptr);
            Tavel_LDH_PKA_gen_secret_key(&c);
            corrupt(&c, p, n, {FIELD(LDH_PKA_ctx, p_len), FIELD(LDH_PKA_ctx, flags)});
            uint8_t big[256], shared[256] = {5};
            int32_t len = 0;
            if (c.p_len == 64) {  // as for 34.10-94
                Tavel_LDH_PKA_gen_public_key(&c);
                Tavel_LDH_PKA_get_public_key(&c, big, &len);
                Tavel_LDH_PKA_gen_mutual_key(&c, big, shared);
            }
            Tavel_LDH_PKA_get_parms(&c, big, &len, big);
            break;
        }
        default: {
            LR34_10_2001_ctx c;
            Tavel_LR34_10_2001_clear(&c);
            Tavel_LR34_10_2001_set_parms(&c, &rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr);
            Tavel_LR34_10_2001_gen_secret_key(&c);
            corrupt(&c, p, n, {FIELD(LR34_10_2001_ctx, p_len), FIELD(LR34_10_2001_ctx, q_len),
                               FIELD(LR34_10_2001_ctx, flags)});
            uint8_t sig[64], big[64];
            int32_t len = 0;
            LCuPoint pt;
            Tavel_LR34_10_2001_gen_public_key(&c);
            Tavel_LR34_10_2001_sign(&c, in, sig);
            Tavel_LR34_10_2001_verify(&c, in, sig);
            Tavel_LR34_10_2001_get_public_key(&c, &pt, &len);
            Tavel_LR34_10_2001_get_secret_key(&c, big, &len);
            break;
        }
    }
    return 0;
}
