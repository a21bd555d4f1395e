// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/cpu.hpp"
#include "random/random.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::forced_rng;

// The generator written out independently: eight multiply-with-carry lanes
// (16-bit value, 16-bit carry), the output word the XOR of the even lanes'
// values shifted up and the odd lanes' values.
struct Model {
    uint32_t g[8];
    explicit Model(const Random_ctx &r) { std::memcpy(g, r.gen, sizeof g); }
    uint32_t word() {
        static const uint32_t m[8] = {0x4650, 0x78b7, 0x5a7b, 0x4b0f, 0x711f, 0x6174, 0x4a82, 0x54db};
        for (int i = 0; i < 8; ++i) g[i] = m[i] * (g[i] & 0xffff) + (g[i] >> 16);
        uint32_t w = 0;
        for (int i = 0; i < 8; i += 2) w ^= (g[i] << 16) ^ (g[i + 1] & 0xffff);
        return w;
    }
};

// Word and byte draws of every length up to a few words, from several
// states, one after another: the words, the bytes (least significant first,
// a partial last word cut) and the state after each draw; with the vector
// form of the steps and with the portable one.
TEST(RandomDraws, WordsAndBytesEqualTheLaneModel) {
    for (unsigned mask : {~0u, 0u})
    for (uint32_t base : {0x243F6A88u, 0u, 0xffffffffu, 0x0000ffffu, 0x80008000u, 0x7fff8000u}) {
        tavel::cpu::restrict_to(mask);
        Random_ctx r = forced_rng(base);
        Model m(r);
        for (int n = 0; n <= 37; ++n) {
            std::vector<uint32_t> w(n + 1, 0xa5a5a5a5u);
            tavel::random::fill_words(&r, w.data(), static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) ASSERT_EQ(w[i], m.word()) << base << " " << n << " " << i;
            EXPECT_EQ(w[n], 0xa5a5a5a5u);
            std::vector<uint8_t> b(n + 1, 0x5a);
            tavel::random::fill_bytes(&r, b.data(), n);
            for (int i = 0; i < n; i += 4) {
                const uint32_t x = m.word();
                for (int j = i; j < n && j < i + 4; ++j)
                    ASSERT_EQ(b[j], static_cast<uint8_t>(x >> (8 * (j - i)))) << base << " " << n;
            }
            EXPECT_EQ(b[n], 0x5a);
            ASSERT_EQ(std::memcmp(r.gen, m.g, sizeof m.g), 0) << base << " " << n;
        }
        tavel::cpu::restrict_to(~0u);
    }
}

}  // namespace
