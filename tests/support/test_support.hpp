// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Helpers shared by the unit tests: hex conversion, generator step counting
// and a plain reference of the block cipher.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "random/random.hpp"
#include "tavel.h"

namespace tavel::test {

inline std::vector<uint8_t> from_hex(const std::string &h) {
    std::vector<uint8_t> out(h.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(std::stoul(h.substr(2 * i, 2), nullptr, 16));
    return out;
}

inline std::string to_hex(const void *p, size_t n) {
    static const char *d = "0123456789abcdef";
    std::string s;
    const auto *b = static_cast<const uint8_t *>(p);
    for (size_t i = 0; i < n; ++i) {
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

// The bytes of a record as they lie in memory.
template <class T>
std::vector<uint8_t> bytes_of(const T &t) {
    std::vector<uint8_t> b(sizeof t);
    std::memcpy(b.data(), &t, sizeof t);
    return b;
}

// n host words written as big-endian bytes (the interface form).
inline std::vector<uint8_t> be_words(const uint32_t *w, size_t n) {
    std::vector<uint8_t> b(4 * n);
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) b[4 * i + k] = static_cast<uint8_t>(w[i] >> (24 - 8 * k));
    return b;
}

// A generator forced into a fixed state.
inline Random_ctx forced_rng(uint32_t base = 0x243F6A88u) {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, base, base * 3 + 1, base * 5 + 2, base * 7 + 3, base * 11 + 4,
                       base * 13 + 5, base * 17 + 6, base * 19 + 7, 1);
    return r;
}

// Number of generator steps that lead from `before` to `after` (-1 if none
// within `limit`).
inline long steps_between(const Random_ctx &before, const Random_ctx &after,
                          long limit = 100000) {
    Random_ctx r = before;
    for (long s = 0; s <= limit; ++s) {
        if (std::memcmp(r.gen, after.gen, sizeof r.gen) == 0) return s;
        tavel::random::step(&r);
    }
    return -1;
}

// Reference GOST 28147-89 with the boxes applied nibble by nibble and the
// rounds swapped literally, independent of the library's tables.
struct RefCipher {
    uint8_t rows[8][16];

    uint32_t S(uint32_t x) const {
        uint32_t y = 0;
        for (int r = 0; r < 8; ++r) {
            const int shift = 28 - 4 * r;
            y |= static_cast<uint32_t>(rows[r][(x >> shift) & 15]) << shift;
        }
        return y;
    }
    uint32_t f(uint32_t x, uint32_t k) const {
        const uint32_t s = S(x + k);
        return (s << 11) | (s >> 21);
    }
    // Runs the rounds with the given key schedule; the last round of a
    // 32-round cycle does not swap.
    void rounds(const uint32_t *sched, int n, bool last_swaps, uint32_t &n1, uint32_t &n2) const {
        for (int i = 0; i < n; ++i) {
            const uint32_t t = n2 ^ f(n1, sched[i]);
            if (i == n - 1 && !last_swaps) {
                n2 = t;
            } else {
                n2 = n1;
                n1 = t;
            }
        }
    }
    void encrypt(const uint32_t k[8], uint32_t &n1, uint32_t &n2) const {
        uint32_t s[32];
        for (int i = 0; i < 24; ++i) s[i] = k[i % 8];
        for (int i = 0; i < 8; ++i) s[24 + i] = k[7 - i];
        rounds(s, 32, false, n1, n2);
    }
    void decrypt(const uint32_t k[8], uint32_t &n1, uint32_t &n2) const {
        uint32_t s[32];
        for (int i = 0; i < 8; ++i) s[i] = k[i];
        for (int i = 8; i < 32; ++i) s[i] = k[7 - (i % 8)];
        rounds(s, 32, false, n1, n2);
    }
    void mac(const uint32_t k[8], uint32_t &n1, uint32_t &n2) const {
        uint32_t s[16];
        for (int i = 0; i < 16; ++i) s[i] = k[i % 8];
        rounds(s, 16, true, n1, n2);
    }
};

// The test parameter set of GOST R 34.11-94, K8 first.
inline constexpr uint8_t kTestRows[8][16] = {
    {1, 15, 13, 0, 5, 7, 10, 4, 9, 2, 3, 14, 6, 11, 8, 12},
    {13, 11, 4, 1, 3, 15, 5, 9, 0, 10, 14, 7, 6, 8, 2, 12},
    {4, 11, 10, 0, 7, 2, 1, 13, 3, 6, 8, 5, 9, 12, 15, 14},
    {6, 12, 7, 1, 5, 15, 13, 8, 4, 10, 9, 14, 0, 3, 11, 2},
    {7, 13, 10, 1, 0, 8, 9, 15, 14, 4, 6, 12, 11, 2, 5, 3},
    {5, 8, 1, 13, 10, 3, 4, 2, 14, 15, 12, 7, 6, 0, 9, 11},
    {14, 11, 4, 12, 6, 13, 15, 10, 2, 3, 8, 1, 0, 7, 5, 9},
    {4, 10, 9, 2, 13, 8, 0, 14, 6, 11, 1, 12, 7, 15, 5, 3}};

inline RefCipher default_ref() {
    RefCipher c{};
    std::memcpy(c.rows, kTestRows, sizeof kTestRows);
    return c;
}

// A substitution box record holding those rows (not yet expanded).
inline G28147_1989_sbox test_sbox() {
    G28147_1989_sbox s{};
    std::memcpy(s.rows, kTestRows, sizeof kTestRows);
    return s;
}

}  // namespace tavel::test
