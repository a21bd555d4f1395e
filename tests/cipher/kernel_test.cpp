// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Every cipher kernel against the portable interleaved lanes: random keys,
// random substitution rows (any byte values, as a record may hold), random
// run lengths, in place and not.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "cipher/core.hpp"
#include "cipher/kernels.hpp"
#include "cipher/sbox.hpp"
#include "kernel_forms.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::ForcedForm;
using tavel::test::kernel_forms;

struct Case {
    G28147_1989_sbox sbox;
    uint32_t key[8];
    std::vector<uint32_t> data;
};

Case random_case(std::mt19937 &g, std::size_t nblocks) {
    Case c{};
    for (auto &row : c.sbox.rows)
        for (auto &v : row) v = static_cast<uint8_t>(g() % 3 == 0 ? g() : g() & 15);
    tavel::cipher::expand_sbox(c.sbox.rows, c.sbox.lookup);
    for (auto &w : c.key) w = static_cast<uint32_t>(g());
    c.data.resize(2 * nblocks);
    for (auto &w : c.data) w = static_cast<uint32_t>(g());
    return c;
}

TEST(Kernels, EveryFormEqualsThePortableLanes) {
    for (const auto &form : kernel_forms()) {
        ForcedForm forced(form);
        std::mt19937 g(12345);
        for (int trial = 0; trial < 300; ++trial) {
            // Every length up to three groups of the widest kernel, then random ones.
            const std::size_t n = trial < 100 ? trial : 100 + g() % 700;
            const Case c = random_case(g, n);
            const uint32_t *T = &c.sbox.lookup[0][0];
            std::vector<uint32_t> want(c.data.size()), got(c.data.size()), back(c.data.size());
            tavel::cipher::encrypt_blocks_portable(T, c.key, c.data.data(), want.data(), n);
            tavel::cipher::encrypt_blocks(T, c.key, c.data.data(), got.data(), n);
            ASSERT_EQ(got, want) << form.name << " encryption, " << n << " blocks";
            tavel::cipher::decrypt_blocks_portable(T, c.key, want.data(), back.data(), n);
            ASSERT_EQ(back, c.data);
            std::vector<uint32_t> inplace = want;
            tavel::cipher::decrypt_blocks(T, c.key, inplace.data(), inplace.data(), n);
            ASSERT_EQ(inplace, c.data) << form.name << " decryption, " << n << " blocks";
        }
    }
}

// The vector kernels take every run from eight blocks on; each lane of a
// register must see its own block and no other (a single changed block
// changes only its own output).
TEST(Kernels, LanesAreIndependent) {
    for (const auto &form : kernel_forms()) {
        ForcedForm forced(form);
        std::mt19937 g(777);
        const std::size_t n = 40;
        const Case c = random_case(g, n);
        const uint32_t *T = &c.sbox.lookup[0][0];
        std::vector<uint32_t> base(2 * n), changed(2 * n);
        tavel::cipher::encrypt_blocks(T, c.key, c.data.data(), base.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            std::vector<uint32_t> in = c.data;
            in[2 * i + (i & 1)] ^= 1u << (i % 32);
            tavel::cipher::encrypt_blocks(T, c.key, in.data(), changed.data(), n);
            for (std::size_t j = 0; j < n; ++j) {
                const bool same = changed[2 * j] == base[2 * j] && changed[2 * j + 1] == base[2 * j + 1];
                ASSERT_EQ(same, j != i) << form.name << " block " << i << " lane " << j;
            }
        }
    }
}

TEST(Kernels, NibbleTablesRebuildTheLookup) {
    std::mt19937 g(99);
    for (int trial = 0; trial < 20; ++trial) {
        const Case c = random_case(g, 0);
        tavel::cipher::nibble_tables n{};
        tavel::cipher::make_nibble_tables(&c.sbox.lookup[0][0], n);
        for (int t = 0; t < 4; ++t)
            for (int a = 0; a < 256; ++a) {
                const int p = 3 - t;
                const uint32_t v = static_cast<uint32_t>(n.hi[p][a >> 4] ^ n.lo[p][a & 15]) << (8 * p);
                ASSERT_EQ(v, c.sbox.lookup[t][a]) << "table " << t << " entry " << a;
            }
    }
}

// The short runs that carry the whitening of their own re-mask: data and
// the whole context (mask, masked key, counters) as the portable form leaves
// them, for every run length around them: simple replacement both ways,
// gamma and decryption with feedback.
TEST(Kernels, RunsCarryingTheReMaskLeaveThePortableContext) {
    std::mt19937 g(4242);
    const Case c = random_case(g, 16);
    uint8_t key[32], iv[8], data[128];
    for (auto &b : key) b = static_cast<uint8_t>(g());
    for (auto &b : iv) b = static_cast<uint8_t>(g());
    for (auto &b : data) b = static_cast<uint8_t>(g());
    struct Result {
        std::vector<uint8_t> out, ctx;
    };
    // One call of each kind on fresh contexts under a forced generator.
    auto run = [&](int kind, int32_t n) {
        G28147_1989_sbox sbox = c.sbox;
        Random_ctx rng = tavel::test::forced_rng();
        Result r;
        r.out.assign(128, 0);
        if (kind < 2) {
            G28147_1989_block_ctx b;
            Tavel_G28147_1989_block_clear(&b);
            Tavel_G28147_1989_block_init(&b, &sbox, &rng, key);
            if (kind == 0)
                Tavel_G28147_1989_block_encrypt(&b, data, r.out.data(), n);
            else
                Tavel_G28147_1989_block_decrypt(&b, data, r.out.data(), n);
            r.ctx = tavel::test::bytes_of(b.key);
        } else if (kind == 3) {
            G28147_1989_gamma_ofb_ctx o;
            Tavel_G28147_1989_gamma_ofb_clear(&o);
            Tavel_G28147_1989_gamma_ofb_init(&o, &sbox, &rng, key, iv);
            Tavel_G28147_1989_gamma_ofb_decrypt(&o, data, r.out.data(), 8 * n);
            o.rng = nullptr;
            o.sbox = nullptr;
            r.ctx = tavel::test::bytes_of(o);
        } else {
            G28147_1989_gamma_ctx m;
            Tavel_G28147_1989_gamma_clear(&m);
            Tavel_G28147_1989_gamma_init(&m, &sbox, &rng, key, iv);
            Tavel_G28147_1989_gamma_crypt(&m, data, r.out.data(), 8 * n);
            m.rng = nullptr;
            m.sbox = nullptr;
            r.ctx = tavel::test::bytes_of(m);
        }
        const auto g2 = tavel::test::bytes_of(rng);
        r.ctx.insert(r.ctx.end(), g2.begin(), g2.end());
        return r;
    };
    for (int kind = 0; kind < 4; ++kind)
        for (int32_t n = 6; n <= 16; ++n) {
            Result want, got;
            {
                ForcedForm portable({"portable", 0u});
                want = run(kind, n);
            }
            for (const auto &form : kernel_forms()) {
                ForcedForm forced(form);
                got = run(kind, n);
                ASSERT_EQ(got.out, want.out) << form.name << " kind " << kind << " n " << n;
                ASSERT_EQ(got.ctx, want.ctx) << form.name << " kind " << kind << " n " << n;
            }
        }
}

}  // namespace
