// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST 28147-89 modes and the GOST R 34.11-94 hash, differentially: the data
// cut at fuzzer-chosen points gives the bytes of one call; decryption and a
// second gamma pass undo encryption; the S-box rows are the fuzzer's too.
// Input: 32 key bytes, 8 IV bytes, 1 byte of S-box choice (odd: the next 64
// bytes, as nibbles, are the rows), then cut lengths (one byte each, until a
// 0) and the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

struct Input {
    const uint8_t *p;
    std::size_t n;
    bool take(void *out, std::size_t k) {
        if (n < k) return false;
        std::memcpy(out, p, k);
        p += k;
        n -= k;
        return true;
    }
};

// A failed check names itself, then stops the run (libFuzzer keeps the input).
void must_at(bool ok, const char *what, int line) {
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
        std::abort();
    }
}
#define must(x) must_at((x), #x, __LINE__)

// Calls f(offset, length) over the data in the given cuts, the rest last.
template <class F>
void in_pieces(const std::vector<std::size_t> &cuts, std::size_t total, F f) {
    std::size_t at = 0;
    for (std::size_t c : cuts) {
        const std::size_t k = c < total - at ? c : total - at;
        f(at, k);
        at += k;
    }
    f(at, total - at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    Input in{data, size};
    uint8_t key[32], iv[8], choice = 0;
    if (!in.take(key, 32) || !in.take(iv, 8) || !in.take(&choice, 1)) return 0;
    G28147_1989_sbox sbox{};
    std::memcpy(sbox.rows, tavel::test::kTestRows, sizeof sbox.rows);
    if (choice & 1) {
        uint8_t nib[64];
        if (!in.take(nib, 64)) return 0;
        for (int i = 0; i < 128; ++i)
            sbox.rows[i / 16][i % 16] = static_cast<uint8_t>((nib[i / 2] >> (4 * (i & 1))) & 15);
    }
    std::vector<std::size_t> cuts;
    for (uint8_t c = 1; cuts.size() < 16 && in.take(&c, 1) && c != 0;) cuts.push_back(c);
    std::vector<uint8_t> msg(in.p, in.p + in.n);
    const std::size_t n = msg.size();
    msg.push_back(0);  // never an empty buffer: the calls refuse null pointers
    std::vector<uint8_t> one(n + 1), pieces(n + 1), back(n + 1);
    Random_ctx rng = tavel::test::forced_rng(7);
    const int st = [&] {
        G28147_1989_block_ctx c;
        Tavel_G28147_1989_block_clear(&c);
        return Tavel_G28147_1989_block_init(&c, &sbox, &rng, key);
    }();
    if (st != 0) return 0;  // rows the cipher refuses

    {  // gamma: one call = pieces; applied twice = identity
        G28147_1989_gamma_ctx a, b;
        Tavel_G28147_1989_gamma_clear(&a);
        Tavel_G28147_1989_gamma_clear(&b);
        must(Tavel_G28147_1989_gamma_init(&a, &sbox, &rng, key, iv) == 0);
        must(Tavel_G28147_1989_gamma_init(&b, &sbox, &rng, key, iv) == 0);
        must(Tavel_G28147_1989_gamma_crypt(&a, msg.data(), one.data(), static_cast<int32_t>(n)) == 0);
        in_pieces(cuts, n, [&](std::size_t at, std::size_t k) {
            must(Tavel_G28147_1989_gamma_crypt(&b, msg.data() + at, pieces.data() + at,
                                               static_cast<int32_t>(k)) == 0);
        });
        must(std::memcmp(one.data(), pieces.data(), n) == 0);
        G28147_1989_gamma_ctx d;
        Tavel_G28147_1989_gamma_clear(&d);
        must(Tavel_G28147_1989_gamma_init(&d, &sbox, &rng, key, iv) == 0);
        must(Tavel_G28147_1989_gamma_crypt(&d, one.data(), back.data(), static_cast<int32_t>(n)) == 0);
        must(std::memcmp(back.data(), msg.data(), n) == 0);
    }
    {  // gamma with feedback: encryption in pieces, decryption in place
        G28147_1989_gamma_ofb_ctx a, b, d;
        for (auto *c : {&a, &b, &d}) {
            Tavel_G28147_1989_gamma_ofb_clear(c);
            must(Tavel_G28147_1989_gamma_ofb_init(c, &sbox, &rng, key, iv) == 0);
        }
        must(Tavel_G28147_1989_gamma_ofb_encrypt(&a, msg.data(), one.data(), static_cast<int32_t>(n)) == 0);
        in_pieces(cuts, n, [&](std::size_t at, std::size_t k) {
            must(Tavel_G28147_1989_gamma_ofb_encrypt(&b, msg.data() + at, pieces.data() + at,
                                                     static_cast<int32_t>(k)) == 0);
        });
        must(std::memcmp(one.data(), pieces.data(), n) == 0);
        back = one;
        in_pieces(cuts, n, [&](std::size_t at, std::size_t k) {
            must(Tavel_G28147_1989_gamma_ofb_decrypt(&d, back.data() + at, back.data() + at,
                                                     static_cast<int32_t>(k)) == 0);
        });
        must(std::memcmp(back.data(), msg.data(), n) == 0);
    }
    {  // MAC: one update = pieces
        G28147_1989_mac_ctx a, b;
        uint8_t ma[8], mb[8];
        for (auto *c : {&a, &b}) {
            Tavel_G28147_1989_mac_clear(c);
            must(Tavel_G28147_1989_mac_init(c, &sbox, &rng, key, iv) == 0);
        }
        must(Tavel_G28147_1989_mac_update(&a, msg.data(), static_cast<int32_t>(n)) == 0);
        in_pieces(cuts, n, [&](std::size_t at, std::size_t k) {
            must(Tavel_G28147_1989_mac_update(&b, msg.data() + at, static_cast<int32_t>(k)) == 0);
        });
        must(Tavel_G28147_1989_mac_final(&a, ma) == 0);
        must(Tavel_G28147_1989_mac_final(&b, mb) == 0);
        must(std::memcmp(ma, mb, 8) == 0);
    }
    {  // simple replacement: whole blocks, encrypt then decrypt in place
        const std::size_t blocks = n / 8;
        G28147_1989_block_ctx c;
        Tavel_G28147_1989_block_clear(&c);
        must(Tavel_G28147_1989_block_init(&c, &sbox, &rng, key) == 0);
        back = msg;
        must(Tavel_G28147_1989_block_encrypt(&c, back.data(), back.data(), static_cast<int32_t>(blocks)) == 0);
        must(Tavel_G28147_1989_block_decrypt(&c, back.data(), back.data(), static_cast<int32_t>(blocks)) == 0);
        must(std::memcmp(back.data(), msg.data(), n) == 0);
    }
    {  // hash: one update = pieces (start vector from the IV bytes, repeated)
        uint8_t start[32], ha[32], hb[32];
        for (int i = 0; i < 32; ++i) start[i] = iv[i % 8];
        R34_11_1994_ctx a, b;
        for (auto *c : {&a, &b}) {
            Tavel_R34_11_1994_clear(c);
            must(Tavel_R34_11_1994_init(c, &sbox, &rng, start) == 0);
        }
        must(Tavel_R34_11_1994_update(&a, msg.data(), static_cast<int32_t>(n)) == 0);
        in_pieces(cuts, n, [&](std::size_t at, std::size_t k) {
            must(Tavel_R34_11_1994_update(&b, msg.data() + at, static_cast<int32_t>(k)) == 0);
        });
        must(Tavel_R34_11_1994_final(&a, ha) == 0);
        must(Tavel_R34_11_1994_final(&b, hb) == 0);
        must(std::memcmp(ha, hb, 32) == 0);
    }
    return 0;
}
