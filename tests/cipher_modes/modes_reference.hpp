// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Byte-by-byte reference of the three stream modes, written straight from
// their step lists: one byte at a time, words converted in place with a byte
// swap, the cipher from the literal reference (nibble boxes, literal rounds)
// under the context's own substitution rows. Key masking uses the library's
// masking routines, so a reference context and a library context given the
// same generator must end byte-identical, masks and generator included.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "cipher/masked_key.hpp"
#include "cipher/sbox.hpp"
#include "frame/frame.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace tavel::modes_ref {

inline uint32_t swap32(uint32_t x) {
    return (x >> 24) | ((x >> 8) & 0xff00u) | ((x << 8) & 0xff0000u) | (x << 24);
}
inline uint32_t word_at(const uint8_t *p, int i) {
    uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    return w;
}
inline void set_word(uint8_t *p, int i, uint32_t w) { std::memcpy(p + 4 * i, &w, 4); }
// htonl applied in place to both words of an 8-byte register.
inline void convert_in_place(uint8_t *p) {
    set_word(p, 0, swap32(word_at(p, 0)));
    set_word(p, 1, swap32(word_at(p, 1)));
}

inline test::RefCipher cipher_of(const G28147_1989_sbox *s) {
    test::RefCipher c{};
    std::memcpy(c.rows, s->rows, sizeof c.rows);
    return c;
}
inline void plain_key(const masked_key &mk, uint32_t k[8]) {
    for (int i = 0; i < 8; ++i) k[i] = mk.masked[i] + mk.mask[i];
}
template <class Ctx>
void encrypt_words(const Ctx &ctx, uint32_t &n1, uint32_t &n2) {
    uint32_t k[8];
    plain_key(ctx.key, k);
    cipher_of(ctx.sbox).encrypt(k, n1, n2);
}
// The key as the inits take it: bytes copied into `masked`, each word swapped.
inline void load_key(masked_key &mk, const void *key) {
    std::memcpy(mk.masked, key, 32);
    for (auto &w : mk.masked) w = swap32(w);
}

// ---- gamma -----------------------------------------------------------------
inline void gamma_init(G28147_1989_gamma_ctx &c, G28147_1989_sbox *sbox, Random_ctx *rng,
                       const void *key, const void *iv) {
    c.rng = rng;
    c.sbox = sbox;
    load_key(c.key, key);
    cipher::masked_key_mask(rng, &c.key);
    uint8_t s[8] = {};
    if (iv != nullptr) std::memcpy(s, iv, 8);
    c.acc_n3 = swap32(word_at(s, 0));
    c.acc_n4 = swap32(word_at(s, 1));
    encrypt_words(c, c.acc_n3, c.acc_n4);
    c.gamma_pos = 8;
    cipher::masked_key_remask(rng, &c.key);
    c.initialised = 1;
}

inline void gamma_crypt(G28147_1989_gamma_ctx &c, const uint8_t *in, uint8_t *out, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (c.gamma_pos == 8) {
            c.acc_n3 += 0x01010101u;
            const uint32_t t = c.acc_n4 + 0x01010104u;
            c.acc_n4 = t < 0x01010104u ? c.acc_n4 + 0x01010104u + 1 : t;
            uint32_t n1 = c.acc_n3, n2 = c.acc_n4;
            encrypt_words(c, n1, n2);
            set_word(c.gamma, 0, swap32(n1));
            set_word(c.gamma, 1, swap32(n2));
            c.gamma_pos = 0;
        }
        out[i] = static_cast<uint8_t>(in[i] ^ c.gamma[c.gamma_pos++]);
    }
    cipher::masked_key_remask(c.rng, &c.key);
}

// ---- gamma with feedback ---------------------------------------------------
inline void ofb_init(G28147_1989_gamma_ofb_ctx &c, G28147_1989_sbox *sbox, Random_ctx *rng,
                     const void *key, const void *iv) {
    c.rng = rng;
    c.sbox = sbox;
    load_key(c.key, key);
    if (iv != nullptr)
        std::memcpy(c.feedback, iv, 8);
    else
        std::memset(c.feedback, 0, 8);
    c.gamma_pos = 8;
    cipher::masked_key_mask(rng, &c.key);
    c.initialised = 1;
}

inline void ofb_crypt(G28147_1989_gamma_ofb_ctx &c, const uint8_t *in, uint8_t *out, int32_t n,
                      bool decrypt) {
    for (int32_t i = 0; i < n; ++i) {
        if (c.gamma_pos == 8) {
            convert_in_place(c.feedback);
            uint32_t n1 = word_at(c.feedback, 0), n2 = word_at(c.feedback, 1);
            encrypt_words(c, n1, n2);
            set_word(c.gamma, 0, swap32(n1));
            set_word(c.gamma, 1, swap32(n2));
            c.gamma_pos = 0;
        }
        if (decrypt) {
            const uint8_t x = in[i];
            c.feedback[c.gamma_pos] = x;
            out[i] = static_cast<uint8_t>(x ^ c.gamma[c.gamma_pos]);
        } else {
            const auto x = static_cast<uint8_t>(in[i] ^ c.gamma[c.gamma_pos]);
            out[i] = x;
            c.feedback[c.gamma_pos] = x;
        }
        ++c.gamma_pos;
    }
    cipher::masked_key_remask(c.rng, &c.key);
}

// ---- MAC -------------------------------------------------------------------
inline void mac_cycle(const G28147_1989_mac_ctx &c, uint32_t st[2], const uint8_t *blk) {
    uint32_t k[8];
    plain_key(c.key, k);
    uint32_t n1 = st[0] ^ word_at(blk, 0), n2 = st[1] ^ word_at(blk, 1);
    cipher_of(c.sbox).mac(k, n1, n2);
    st[0] = n1;
    st[1] = n2;
}

inline void mac_init(G28147_1989_mac_ctx &c, G28147_1989_sbox *sbox, Random_ctx *rng,
                     const void *key, const void *iv) {
    c.rng = rng;
    c.sbox = sbox;
    load_key(c.key, key);
    uint8_t s[8] = {};
    if (iv != nullptr) std::memcpy(s, iv, 8);
    c.state[0] = swap32(word_at(s, 0));
    c.state[1] = swap32(word_at(s, 1));
    c.fill = 0;
    cipher::masked_key_mask(rng, &c.key);
    c.initialised = 1;
}

inline void mac_update(G28147_1989_mac_ctx &c, const uint8_t *data, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (c.fill == 8) {
            convert_in_place(c.block);
            mac_cycle(c, c.state, c.block);
            c.fill = 0;
        }
        c.block[c.fill++] = data[i];
    }
    cipher::masked_key_remask(c.rng, &c.key);
}

inline void mac_final(G28147_1989_mac_ctx &c, uint8_t mac[8]) {
    uint32_t m[2] = {c.state[0], c.state[1]};
    if (c.fill != 0) {
        for (int i = c.fill; i < 8; ++i) c.block[i] = 0;
        convert_in_place(c.block);
        mac_cycle(c, m, c.block);
    }
    set_word(mac, 0, swap32(m[0]));
    set_word(mac, 1, swap32(m[1]));
    cipher::masked_key_remask(c.rng, &c.key);
}

// ---- field-wise comparison (records have padding that copies may not keep);
// the generator pointers are left out: the two sides use separate generators
inline bool same_key(const masked_key &a, const masked_key &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
inline bool same(const G28147_1989_gamma_ctx &a, const G28147_1989_gamma_ctx &b) {
    return a.magic == b.magic && same_key(a.key, b.key) && a.acc_n3 == b.acc_n3 &&
           a.acc_n4 == b.acc_n4 && std::memcmp(a.gamma, b.gamma, 8) == 0 &&
           a.gamma_pos == b.gamma_pos && a.initialised == b.initialised &&
           a.sbox == b.sbox;
}
inline bool same(const G28147_1989_gamma_ofb_ctx &a, const G28147_1989_gamma_ofb_ctx &b) {
    return a.magic == b.magic && same_key(a.key, b.key) &&
           std::memcmp(a.feedback, b.feedback, 8) == 0 && std::memcmp(a.gamma, b.gamma, 8) == 0 &&
           a.gamma_pos == b.gamma_pos && a.initialised == b.initialised &&
           a.sbox == b.sbox;
}
inline bool same(const G28147_1989_mac_ctx &a, const G28147_1989_mac_ctx &b) {
    return a.magic == b.magic && same_key(a.key, b.key) &&
           std::memcmp(a.block, b.block, 8) == 0 && a.state[0] == b.state[0] &&
           a.state[1] == b.state[1] && a.fill == b.fill && a.initialised == b.initialised &&
           a.sbox == b.sbox;
}
inline bool same(const Random_ctx &a, const Random_ctx &b) {
    return std::memcmp(a.gen, b.gen, sizeof a.gen) == 0 && a.seeded == b.seeded &&
           std::memcmp(a.saved_gen, b.saved_gen, sizeof a.saved_gen) == 0 && a.lfsr == b.lfsr &&
           a.stop_nibble == b.stop_nibble && a.saved_seeded == b.saved_seeded;
}

// ---- shared test data --------------------------------------------------------
inline std::vector<uint8_t> pattern(std::size_t n, uint32_t seed) {
    std::mt19937 g(seed);
    std::vector<uint8_t> v(n);
    for (auto &b : v) b = static_cast<uint8_t>(g());
    return v;
}

// Chunk lengths: the fixed edge lengths and two calls long enough for the
// long-call kernels (over 1 KiB), then random ones up to 300 bytes (several
// groups of blocks), zero and negative counts among them.
inline std::vector<int32_t> chunking(uint32_t seed, std::size_t total) {
    std::vector<int32_t> v = {1, 7, 8, 9, 65, 0, -3, 3, 5, 16, 24, 1500, 1031};
    std::mt19937 g(seed);
    std::size_t sum = 0;
    for (int32_t x : v) sum += x > 0 ? static_cast<std::size_t>(x) : 0;
    while (sum < total) {
        int32_t x = static_cast<int32_t>(g() % 301) - 2;
        if (g() % 4 == 0) x = static_cast<int32_t>(g() % 17);
        v.push_back(x);
        sum += x > 0 ? static_cast<std::size_t>(x) : 0;
    }
    return v;
}

// One call of a chunked pass: where it starts in the data, the count passed
// and the bytes it covers (none for a zero or negative count).
struct Chunk {
    std::size_t off;
    int32_t n;
    std::size_t len;
};

// The chunking of `total` bytes as calls, ending before the first call that
// would run past the data.
inline std::vector<Chunk> chunks(uint32_t seed, std::size_t total) {
    std::vector<Chunk> v;
    std::size_t off = 0;
    for (int32_t n : chunking(seed, total)) {
        const std::size_t len = n > 0 ? static_cast<std::size_t>(n) : 0;
        if (off + len > total) break;
        v.push_back({off, n, len});
        off += len;
    }
    return v;
}

// What the mode tests share: the default boxes, a forced generator, a
// context cleared before each test, a key from the test's own formula and
// an IV.
template <class Ctx, int(TAVEL_CALL *Clear)(Ctx *)>
struct ModeFixture : ::testing::Test {
    G28147_1989_sbox sbox = cipher::default_sbox;
    Random_ctx rng = test::forced_rng();
    Ctx ctx;
    uint8_t key[32];
    uint8_t iv[8];

    ModeFixture(uint8_t (*key_byte)(int), const uint8_t (&v)[8]) {
        for (int i = 0; i < 32; ++i) key[i] = key_byte(i);
        std::memcpy(iv, v, sizeof iv);
    }
    void SetUp() override { Clear(&ctx); }
};

// The cipher test parameter set of RFC 4357 (1.2.643.2.2.31.0), K8 first:
// the boxes of the peers' mode vectors.
inline G28147_1989_sbox testparam_sbox() {
    static const uint8_t rows[8][16] = {
        {12, 6, 5, 2, 11, 0, 9, 13, 3, 14, 7, 10, 15, 4, 1, 8},
        {9, 11, 12, 0, 3, 6, 7, 5, 4, 8, 14, 15, 1, 10, 2, 13},
        {8, 15, 6, 11, 1, 9, 12, 5, 13, 3, 7, 10, 0, 14, 2, 4},
        {3, 14, 5, 9, 6, 8, 0, 13, 10, 11, 7, 12, 2, 1, 15, 4},
        {14, 9, 11, 2, 5, 15, 7, 1, 0, 13, 12, 6, 10, 4, 3, 8},
        {13, 8, 14, 12, 7, 3, 9, 10, 1, 5, 2, 4, 6, 15, 0, 11},
        {12, 9, 15, 14, 8, 1, 3, 10, 2, 7, 4, 13, 6, 0, 11, 5},
        {4, 2, 15, 5, 9, 1, 0, 8, 14, 3, 11, 12, 13, 7, 10, 6}};
    G28147_1989_sbox s{};
    std::memcpy(s.rows, rows, sizeof rows);
    return s;
}

// The CryptoPro A parameter set of RFC 4357 (1.2.643.2.2.31.1), K8 first:
// the boxes that the OpenSSL GOST engine's gost89-cnt uses by default.
inline G28147_1989_sbox cryptopro_a_sbox() {
    static const uint8_t rows[8][16] = {
        {11, 10, 15, 5, 0, 12, 14, 8, 6, 2, 3, 9, 1, 7, 13, 4},
        {1, 13, 2, 9, 7, 10, 6, 0, 8, 12, 4, 5, 15, 3, 11, 14},
        {3, 10, 13, 12, 1, 2, 0, 11, 7, 5, 9, 4, 8, 15, 14, 6},
        {11, 5, 1, 9, 8, 13, 15, 0, 14, 4, 2, 3, 12, 7, 10, 6},
        {14, 7, 10, 12, 13, 1, 3, 9, 0, 2, 11, 4, 15, 8, 5, 6},
        {14, 4, 6, 2, 11, 3, 13, 8, 12, 15, 5, 10, 0, 7, 1, 9},
        {3, 7, 14, 9, 8, 10, 15, 0, 5, 2, 6, 12, 11, 4, 13, 1},
        {9, 6, 3, 2, 8, 11, 1, 7, 10, 4, 14, 15, 12, 0, 13, 5}};
    G28147_1989_sbox s{};
    std::memcpy(s.rows, rows, sizeof rows);
    return s;
}

// Peers' byte strings read 4-byte groups little-endian; this library reads
// them big-endian.
inline std::vector<uint8_t> reverse_groups(std::vector<uint8_t> v) {
    for (std::size_t i = 0; i + 4 <= v.size(); i += 4) {
        std::swap(v[i], v[i + 3]);
        std::swap(v[i + 1], v[i + 2]);
    }
    return v;
}

}  // namespace tavel::modes_ref
