// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// HMAC-SHA256, PBKDF2-HMAC-SHA256 and HMAC-GOST R 34.11-94.
#include "kdf.hpp"

#include <cstring>

#include "cli.hpp"
#include "params.hpp"
#include "sha256.hpp"

namespace cli {
namespace {

// The HMAC-SHA256 pads of a key, as two hash states after their first block:
// PBKDF2 starts every iteration's HMAC from these copies.
struct HmacSha256Key {
    Sha256 inner, outer;

    HmacSha256Key(const uint8_t *key, size_t n) {
        uint8_t k[64] = {0};
        if (n > 64) {
            Sha256 h;
            h.update(key, n);
            h.final(k);
        } else {
            std::memcpy(k, key, n);
        }
        uint8_t pad[64];
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x36;
        inner.update(pad, 64);
        for (int i = 0; i < 64; ++i) pad[i] = k[i] ^ 0x5c;
        outer.update(pad, 64);
        wipe(pad, sizeof pad);
        wipe(k, sizeof k);
    }

    void mac(const uint8_t *a, size_t an, const uint8_t *b, size_t bn, uint8_t out[32]) const {
        Sha256 i = inner, o = outer;
        i.update(a, an);
        i.update(b, bn);
        uint8_t d[32];
        i.final(d);
        o.update(d, 32);
        o.final(out);
        wipe(d, sizeof d);
    }
};

}  // namespace

void pbkdf2_sha256(const uint8_t *pass, size_t pass_len, const uint8_t *salt, size_t salt_len,
                   uint32_t iterations, uint8_t *out, size_t n) {
    HmacSha256Key key(pass, pass_len);
    for (uint32_t block = 1; n > 0; ++block) {
        const uint8_t index[4] = {static_cast<uint8_t>(block >> 24),
                                  static_cast<uint8_t>(block >> 16),
                                  static_cast<uint8_t>(block >> 8), static_cast<uint8_t>(block)};
        uint8_t u[32], t[32];
        key.mac(salt, salt_len, index, 4, u);
        std::memcpy(t, u, 32);
        for (uint32_t i = 1; i < iterations; ++i) {
            key.mac(u, 32, nullptr, 0, u);
            for (int j = 0; j < 32; ++j) t[j] ^= u[j];
        }
        size_t k = n < 32 ? n : 32;
        std::memcpy(out, t, k);
        out += k;
        n -= k;
        wipe(u, sizeof u);
        wipe(t, sizeof t);
    }
}

HmacGost94::HmacGost94() : inner_(cryptopro_hash_sbox()), outer_(cryptopro_hash_sbox()) {}

bool HmacGost94::init(const uint8_t *key, size_t key_len) {
    uint8_t k[32] = {0};
    if (key_len > 32) {
        if (!inner_.init() || !inner_.update(key, key_len) || !inner_.final(k)) return false;
    } else {
        std::memcpy(k, key, key_len);
    }
    uint8_t ipad[32], opad[32];
    for (int i = 0; i < 32; ++i) {
        ipad[i] = k[i] ^ 0x36;
        opad[i] = k[i] ^ 0x5c;
    }
    bool ok = inner_.init() && inner_.update(ipad, 32) && outer_.init() &&
              outer_.update(opad, 32);
    wipe(k, sizeof k);
    wipe(ipad, sizeof ipad);
    wipe(opad, sizeof opad);
    return ok;
}

bool HmacGost94::update(const uint8_t *data, size_t n) { return inner_.update(data, n); }

bool HmacGost94::final(uint8_t out[32]) {
    uint8_t d[32];
    bool ok = inner_.final(d) && outer_.update(d, 32) && outer_.final(out);
    wipe(d, sizeof d);
    return ok;
}

}  // namespace cli
