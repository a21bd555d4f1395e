// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Keyed hashes and key derivation: HMAC (RFC 2104) over SHA-256 and over
// GOST R 34.11-94 (CryptoPro parameters, block 32 bytes, as RFC 4357 and
// 'openssl dgst -md_gost94 -hmac' have it), and PBKDF2 (RFC 8018) with
// HMAC-SHA256.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hashing.hpp"

namespace cli {

// PBKDF2-HMAC-SHA256 of the passphrase and salt: n bytes into out.
void pbkdf2_sha256(const uint8_t *pass, size_t pass_len, const uint8_t *salt, size_t salt_len,
                   uint32_t iterations, uint8_t *out, size_t n);

// HMAC with GOST R 34.11-94 under the CryptoPro parameters, streamed.
class HmacGost94 {
public:
    HmacGost94();
    // Each reports a failed library call and returns false.
    bool init(const uint8_t *key, size_t key_len);
    bool update(const uint8_t *data, size_t n);
    bool final(uint8_t out[32]);

private:
    Hasher inner_, outer_;
};

}  // namespace cli
