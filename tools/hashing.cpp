// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.11-94 over an input or a buffer, under named parameters.
#include <cstring>

#include "cli.hpp"
#include "hashing.hpp"
#include "params.hpp"

namespace cli {

Hasher::Hasher(const SboxInfo &s) {
    fill_sbox(s, sbox);
    std::memset(&rng, 0, sizeof rng);
    std::memset(&ctx, 0, sizeof ctx);
}

Hasher::~Hasher() {
    Tavel_R34_11_1994_clear(&ctx);
    wipe(&rng, sizeof rng);
}

bool Hasher::init() {
    int st = Tavel_R34_11_1994_clear(&ctx);
    if (st == 0) st = Tavel_R34_11_1994_init(&ctx, &sbox, &rng, nullptr);
    if (st != 0) library_error("Tavel_R34_11_1994_init", st);
    return st == 0;
}

bool Hasher::update(const uint8_t *data, size_t n) {
    // The library takes signed 32-bit lengths: long buffers go in pieces.
    while (n > 0) {
        int32_t k = n > kChunk ? static_cast<int32_t>(kChunk) : static_cast<int32_t>(n);
        int st = Tavel_R34_11_1994_update(&ctx, data, k);
        if (st != 0) {
            library_error("Tavel_R34_11_1994_update", st);
            return false;
        }
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

bool Hasher::final(uint8_t out[32]) {
    int st = Tavel_R34_11_1994_final(&ctx, out);
    if (st != 0) library_error("Tavel_R34_11_1994_final", st);
    return st == 0;
}

bool hash_input(Input &in, const SboxInfo &sbox, uint8_t out[32]) {
    Hasher h(sbox);
    if (!h.init()) return false;
    bool ok = feed_input(in, [&](const uint8_t *data, int32_t n) {
        return h.update(data, static_cast<size_t>(n));
    });
    return ok && h.final(out);
}

bool hash_bytes(const SboxInfo &sbox, const uint8_t *data, size_t n, uint8_t out[32]) {
    Hasher h(sbox);
    return h.init() && h.update(data, n) && h.final(out);
}

}  // namespace cli
