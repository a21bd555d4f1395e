// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cipher/sbox.hpp"
#include "cipher/kernel_forms.hpp"
#include "modes_reference.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

namespace ref = tavel::modes_ref;
using tavel::test::forced_rng;
using tavel::test::from_hex;
using tavel::test::steps_between;
using tavel::test::to_hex;

struct MacFixture : ref::ModeFixture<G28147_1989_mac_ctx, Tavel_G28147_1989_mac_clear> {
    MacFixture()
        : ModeFixture([](int i) { return static_cast<uint8_t>(i * i + 17); },
                      {0xde, 0xad, 0xbe, 0xef, 0x01, 0x02, 0x03, 0x04}) {}
    // MAC of data in one update, from a fresh context.
    std::vector<uint8_t> mac_of(const std::vector<uint8_t> &data, const void *v) {
        G28147_1989_mac_ctx c = ctx;
        Random_ctx r = rng;
        EXPECT_EQ(Tavel_G28147_1989_mac_init(&c, &sbox, &r, key, v), TAVEL_OK);
        static const uint8_t none = 0;
        const uint8_t *p = data.empty() ? &none : data.data();
        EXPECT_EQ(Tavel_G28147_1989_mac_update(&c, p, static_cast<int32_t>(data.size())), TAVEL_OK);
        std::vector<uint8_t> m(8);
        EXPECT_EQ(Tavel_G28147_1989_mac_final(&c, m.data()), TAVEL_OK);
        return m;
    }
};

// Library and reference end byte-identical after every update, and final
// gives the same MAC and context at every point of the stream.
TEST_F(MacFixture, MatchesByteByByteReferenceOverRandomChunkings) {
    // Every kernel form this processor has.
    for (const auto &form : tavel::test::kernel_forms()) {
        const tavel::test::ForcedForm forced(form);
        SCOPED_TRACE(form.name);
        for (uint32_t seed : {21u, 22u, 23u, 24u}) {
            G28147_1989_mac_ctx lib = ctx, model = ctx;  // the cleared record
            Random_ctx rl = forced_rng(seed), rm = forced_rng(seed);
            const void *v = seed % 2 ? iv : nullptr;
            ASSERT_EQ(Tavel_G28147_1989_mac_init(&lib, &sbox, &rl, key, v), TAVEL_OK);
            ref::mac_init(model, &sbox, &rm, key, v);
            ASSERT_TRUE(ref::same(lib, model));
            const auto data = ref::pattern(5000, seed);
            for (const auto [off, n, len] : ref::chunks(seed, data.size())) {
                ASSERT_EQ(Tavel_G28147_1989_mac_update(&lib, data.data() + off, n), TAVEL_OK);
                ref::mac_update(model, data.data() + off, n);
                ASSERT_TRUE(ref::same(lib, model)) << seed << " " << off << " " << n;
                // A final on copies: same MAC, same context after it.
                G28147_1989_mac_ctx fl = lib, fm = model;
                Random_ctx gl = rl, gm = rm;
                fl.rng = &gl;
                fm.rng = &gm;
                uint8_t ml[8], mm[8];
                ASSERT_EQ(Tavel_G28147_1989_mac_final(&fl, ml), TAVEL_OK);
                ref::mac_final(fm, mm);
                ASSERT_EQ(std::memcmp(ml, mm, 8), 0);
                fl.rng = fm.rng = nullptr;
                ASSERT_TRUE(ref::same(fl, fm));
                ASSERT_TRUE(ref::same(gl, gm));
            }
        }
    }
}

TEST_F(MacFixture, SplittingGivesOneUpdatesMac) {
    const auto data = ref::pattern(700, 3);
    const auto whole = mac_of(data, iv);
    G28147_1989_mac_ctx c = ctx;
    Random_ctx r = rng;
    Tavel_G28147_1989_mac_init(&c, &sbox, &r, key, iv);
    std::size_t off = 0;
    for (int32_t n : {1, 7, 8, 9, 65, 0, 300, 310}) {
        Tavel_G28147_1989_mac_update(&c, data.data() + off, n);
        off += static_cast<std::size_t>(n);
    }
    uint8_t m[8];
    Tavel_G28147_1989_mac_final(&c, m);
    EXPECT_EQ(to_hex(m, 8), to_hex(whole.data(), 8));
}

TEST_F(MacFixture, EdgeCases) {
    // No data: the initial value itself (zero without one).
    EXPECT_EQ(to_hex(mac_of({}, iv).data(), 8), to_hex(iv, 8));
    EXPECT_EQ(to_hex(mac_of({}, nullptr).data(), 8), "0000000000000000");
    // Null iv = zero iv.
    const uint8_t zero[8] = {};
    const auto d = ref::pattern(40, 8);
    EXPECT_EQ(mac_of(d, nullptr), mac_of(d, zero));
    // Zero padding: 5 bytes = the same 5 bytes and three zeros.
    std::vector<uint8_t> five(d.begin(), d.begin() + 5), eight = five;
    eight.resize(8, 0);
    EXPECT_EQ(mac_of(five, iv), mac_of(eight, iv));
    // 8 bytes: one cycle, by final; 9 bytes: one cycle in update, one in final.
    uint32_t k[8];
    tavel::load_be_words(k, key, 8);
    const auto rc = tavel::test::default_ref();
    uint32_t n1 = tavel::load_be32(iv) ^ tavel::load_be32(&d[0]);
    uint32_t n2 = tavel::load_be32(iv + 4) ^ tavel::load_be32(&d[4]);
    rc.mac(k, n1, n2);
    uint8_t one[8];
    tavel::store_be32(one, n1);
    tavel::store_be32(one + 4, n2);
    EXPECT_EQ(to_hex(mac_of({d.begin(), d.begin() + 8}, iv).data(), 8), to_hex(one, 8));
    n1 ^= static_cast<uint32_t>(d[8]) << 24;
    rc.mac(k, n1, n2);
    tavel::store_be32(one, n1);
    tavel::store_be32(one + 4, n2);
    EXPECT_EQ(to_hex(mac_of({d.begin(), d.begin() + 9}, iv).data(), 8), to_hex(one, 8));
    // The cycles happen where they should: 8 bytes leave the state alone.
    G28147_1989_mac_ctx c = ctx;
    Random_ctx r = rng;
    Tavel_G28147_1989_mac_init(&c, &sbox, &r, key, iv);
    Tavel_G28147_1989_mac_update(&c, d.data(), 8);
    EXPECT_EQ(c.state[0], tavel::load_be32(iv));
    EXPECT_EQ(c.fill, 8);
    Tavel_G28147_1989_mac_update(&c, d.data() + 8, 1);
    EXPECT_NE(c.state[0], tavel::load_be32(iv));
    EXPECT_EQ(c.fill, 1);
    const uint32_t s0 = c.state[0], s1 = c.state[1];
    uint8_t m[8];
    Tavel_G28147_1989_mac_final(&c, m);
    EXPECT_EQ(c.state[0], s0);  // final works on a copy
    EXPECT_EQ(c.state[1], s1);
    EXPECT_EQ(c.fill, 1);
}

TEST_F(MacFixture, GeneratorStepsPerCall) {
    Random_ctx before = rng;
    ASSERT_EQ(Tavel_G28147_1989_mac_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    EXPECT_EQ(steps_between(before, rng), 16);
    std::vector<uint8_t> buf(100, 1);
    for (int32_t n : {0, -2, 1, 8, 100}) {
        before = rng;
        ASSERT_EQ(Tavel_G28147_1989_mac_update(&ctx, buf.data(), n), TAVEL_OK);
        EXPECT_EQ(steps_between(before, rng), 16) << n;
    }
    before = rng;
    uint8_t m[8];
    ASSERT_EQ(Tavel_G28147_1989_mac_final(&ctx, m), TAVEL_OK);
    EXPECT_EQ(steps_between(before, rng), 16);
}

TEST_F(MacFixture, StatusCodesInOrder) {
    uint8_t b[8] = {}, m[8] = {};
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&ctx, nullptr, &rng, key, iv), TAVEL_NULL_ARG);
    G28147_1989_sbox other = sbox;
    std::memset(other.lookup, 0, sizeof other.lookup);
    EXPECT_EQ(Tavel_G28147_1989_mac_init(nullptr, &other, &rng, key, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(other.lookup, sbox.lookup, sizeof sbox.lookup), 0);
    const Random_ctx start = rng;
    const auto cleared = ctx;
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&ctx, &sbox, &rng, nullptr, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&ctx, &sbox, nullptr, key, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_update(&ctx, b, 8), TAVEL_NOT_INIT);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(&ctx, m), TAVEL_NOT_INIT);
    EXPECT_TRUE(ref::same(ctx, cleared));
    EXPECT_TRUE(ref::same(rng, start));

    ASSERT_EQ(Tavel_G28147_1989_mac_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    const auto good = ctx;
    const Random_ctx r0 = rng;
    EXPECT_EQ(Tavel_G28147_1989_mac_init(&ctx, &sbox, &rng, key, nullptr), TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_G28147_1989_mac_update(nullptr, b, 8), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_update(&ctx, nullptr, 0), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(nullptr, m), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(&ctx, nullptr), TAVEL_NULL_ARG);
    auto bad = ctx;
    bad.initialised = 3;
    EXPECT_EQ(Tavel_G28147_1989_mac_update(&bad, b, 8), TAVEL_NOT_INIT);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(&bad, m), TAVEL_NOT_INIT);
    EXPECT_TRUE(ref::same(ctx, good));
    EXPECT_TRUE(ref::same(rng, r0));
    EXPECT_EQ(std::memcmp(m, "\0\0\0\0\0\0\0\0", 8), 0);
    // The MAC operations do not test the magic.
    bad = ctx;
    bad.magic = 0;
    EXPECT_EQ(Tavel_G28147_1989_mac_update(&bad, b, 8), TAVEL_OK);
    EXPECT_EQ(Tavel_G28147_1989_mac_final(&bad, m), TAVEL_OK);
    EXPECT_EQ(Tavel_G28147_1989_mac_clear(nullptr), TAVEL_NULL_ARG);
}

// libgcrypt's GCRY_MAC_GOST28147_IMIT and the OpenSSL GOST engine under the
// cipher test boxes, IV zero. The peers pad the data with zeros to whole
// blocks and run a single block twice (the block, then a zero block); the
// same bytes here, with each 4-byte group reversed, give the same value.
TEST(MacVectors, MatchPeerImitovstavka) {
    const char *data_hex =
        "030a11181f262d343b424950575e656c737a81888f969da4abb2b9c0c7ced5dce3eaf1f8ff060d141b"
        "222930373e454c535a61686f767d848b9299a0a7aeb5bcc3cad1d8dfe6edf4fb020910171e252c333a"
        "41484f565d646b727980878e959ca3aab1b8";
    struct V {
        std::size_t len;
        const char *mac;
    } vs[] = {{8, "4de1183b1770926d"},  {16, "2e0692534d94e8b0"}, {5, "96ba04ccc1137574"},
              {9, "d110d2ca21ab2794"},  {100, "b7991c0d2d9b026e"}, {1, "cc52390e3e480847"},
              {64, "80e260dcec0dcc74"}};
    const auto key = ref::reverse_groups(
        from_hex("010c17222d38434e59646f7a85909ba6b1bcc7d2dde8f3fe09141f2a35404b56"));
    for (const auto &v : vs) {
        auto data = from_hex(data_hex);
        data.resize(v.len);
        data.resize((v.len + 7) / 8 * 8, 0);
        if (data.size() == 8) data.resize(16, 0);
        data = ref::reverse_groups(data);
        G28147_1989_sbox sbox = ref::testparam_sbox();
        Random_ctx rng{};
        G28147_1989_mac_ctx c;
        Tavel_G28147_1989_mac_clear(&c);
        ASSERT_EQ(Tavel_G28147_1989_mac_init(&c, &sbox, &rng, key.data(), nullptr), 0);
        Tavel_G28147_1989_mac_update(&c, data.data(), static_cast<int32_t>(data.size()));
        std::vector<uint8_t> m(8);
        Tavel_G28147_1989_mac_final(&c, m.data());
        EXPECT_EQ(to_hex(ref::reverse_groups(m).data(), 8), v.mac) << v.len;
    }
}

}  // namespace
