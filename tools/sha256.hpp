// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// SHA-256 (FIPS 180-4), for PBKDF2-HMAC-SHA256: the passphrase key derivation
// of PKCS#8 files that OpenSSL and its GOST engine both read, and of
// 'tavel encrypt'. The program's own: the library has no SHA-2.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

struct Sha256 {
    uint32_t h[8];
    uint8_t block[64];
    size_t fill;
    uint64_t bytes;

    Sha256();
    ~Sha256();  // wipes the state
    void update(const void *data, size_t n);
    void final(uint8_t out[32]);
};

}  // namespace cli
