// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Byte helpers shared by the stream modes (gamma, gamma with feedback, MAC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../frame/frame.hpp"

namespace tavel::cipher {

// dst = src ^ gamma over n bytes, eight at a time where possible. dst may be
// src (each group is read before it is written).
inline void xor_bytes(uint8_t *dst, const uint8_t *src, const uint8_t *gamma,
                      std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, g;
        std::memcpy(&a, src + i, 8);
        std::memcpy(&g, gamma + i, 8);
        a ^= g;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>(src[i] ^ gamma[i]);
}

// The bytes of an 8-byte register whose two words have been converted in
// place from big-endian bytes to host words: each 4-byte group of the
// register's bytes reversed. w holds the two big-endian words of the register.
inline void store_converted(uint8_t *reg, const uint32_t w[2]) noexcept {
    store_le32(reg, w[0]);
    store_le32(reg + 4, w[1]);
}

}  // namespace tavel::cipher
