// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// A GOST R 34.11-94 hash context of the library, with its substitution box
// record and generator beside it; cleared when it goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavel.h"

namespace cli {

struct SboxInfo;

struct Hasher {
    G28147_1989_sbox sbox;
    Random_ctx rng;
    R34_11_1994_ctx ctx;

    explicit Hasher(const SboxInfo &s);
    ~Hasher();
    Hasher(const Hasher &) = delete;
    Hasher &operator=(const Hasher &) = delete;

    // Each reports a failed library call and returns false.
    bool init();
    bool update(const uint8_t *data, size_t n);
    bool final(uint8_t out[32]);  // the 32 bytes as Tavel_R34_11_1994_final writes them
};

}  // namespace cli
