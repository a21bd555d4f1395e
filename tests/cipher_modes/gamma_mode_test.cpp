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

struct GammaFixture : ref::ModeFixture<G28147_1989_gamma_ctx, Tavel_G28147_1989_gamma_clear> {
    GammaFixture()
        : ModeFixture([](int i) { return static_cast<uint8_t>(i * 11 + 3); },
                      {0x92, 0x70, 0x12, 0x89, 0xf6, 0xd7, 0xcb, 0x14}) {}
};

// Library and reference from the same cleared record and generator state end
// byte-identical, over a chunking with every edge length and random ones.
TEST_F(GammaFixture, MatchesByteByByteReferenceOverRandomChunkings) {
    // Every kernel form this processor has.
    for (const auto &form : tavel::test::kernel_forms()) {
        const tavel::test::ForcedForm forced(form);
        SCOPED_TRACE(form.name);
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            G28147_1989_gamma_ctx lib = ctx, model = ctx;  // the cleared record
            Random_ctx rl = forced_rng(seed), rm = forced_rng(seed);
            ASSERT_EQ(Tavel_G28147_1989_gamma_init(&lib, &sbox, &rl, key, seed % 2 ? iv : nullptr),
                      TAVEL_OK);
            ref::gamma_init(model, &sbox, &rm, key, seed % 2 ? iv : nullptr);
            ASSERT_TRUE(ref::same(lib, model));
            const auto data = ref::pattern(5000, seed);
            for (const auto [off, n, len] : ref::chunks(seed, data.size())) {
                std::vector<uint8_t> out_l(len + 1, 0xaa), out_m(len + 1, 0xaa);
                ASSERT_EQ(Tavel_G28147_1989_gamma_crypt(&lib, data.data() + off, out_l.data(), n),
                          TAVEL_OK);
                ref::gamma_crypt(model, data.data() + off, out_m.data(), n);
                ASSERT_EQ(out_l, out_m) << "seed " << seed << " offset " << off << " n " << n;
                ASSERT_TRUE(ref::same(lib, model)) << "offset " << off;
                ASSERT_TRUE(ref::same(rl, rm));
            }
        }
    }
}

TEST_F(GammaFixture, SplittingAndInPlaceGiveOneCallsResult) {
    const auto data = ref::pattern(1000, 9);
    G28147_1989_gamma_ctx one = ctx, split = ctx, inplace = ctx;
    Random_ctx r1 = rng, r2 = rng, r3 = rng;
    Tavel_G28147_1989_gamma_init(&one, &sbox, &r1, key, iv);
    Tavel_G28147_1989_gamma_init(&split, &sbox, &r2, key, iv);
    Tavel_G28147_1989_gamma_init(&inplace, &sbox, &r3, key, iv);
    std::vector<uint8_t> whole(data.size()), parts(data.size()), buf = data;
    Tavel_G28147_1989_gamma_crypt(&one, data.data(), whole.data(), 1000);
    std::size_t off = 0;
    for (int32_t n : {1, 7, 8, 9, 65, 510, 400}) {
        Tavel_G28147_1989_gamma_crypt(&split, data.data() + off, parts.data() + off, n);
        Tavel_G28147_1989_gamma_crypt(&inplace, buf.data() + off, buf.data() + off, n);
        off += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(whole, parts);
    EXPECT_EQ(whole, buf);
    EXPECT_EQ(one.acc_n3, split.acc_n3);
    EXPECT_EQ(one.acc_n4, split.acc_n4);
    // A second context initialised alike takes the data back.
    G28147_1989_gamma_ctx back = ctx;
    Random_ctx r4 = rng;
    Tavel_G28147_1989_gamma_init(&back, &sbox, &r4, key, iv);
    Tavel_G28147_1989_gamma_crypt(&back, whole.data(), whole.data(), 1000);
    EXPECT_EQ(whole, data);
}

TEST_F(GammaFixture, NullIvIsZeroIv) {
    const uint8_t zero[8] = {};
    G28147_1989_gamma_ctx a = ctx, b = ctx;
    Random_ctx ra = rng, rb = rng;
    Tavel_G28147_1989_gamma_init(&a, &sbox, &ra, key, nullptr);
    Tavel_G28147_1989_gamma_init(&b, &sbox, &rb, key, zero);
    EXPECT_TRUE(ref::same(a, b));
}

// Counter carry of the modulo 2^32 - 1 addition, set directly in a context.
TEST_F(GammaFixture, CounterCarryCases) {
    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    struct Case {
        uint32_t n4, expect;
    } cases[] = {
        {0xfefefefbu, 0xffffffffu},  // sum exactly 2^32 - 1: kept
        {0xfefefefcu, 1u},       // sum exactly 2^32: wraps to 0, then 1
        {0xffffffffu, 0x01010104u},                 // wrap: 0x01010103 + 1
        {0u, 0x01010104u},
    };
    for (const auto &c : cases) {
        G28147_1989_gamma_ctx t = ctx;
        t.acc_n3 = 0xfeffffffu;
        t.acc_n4 = c.n4;
        t.gamma_pos = 8;
        uint8_t in[3] = {}, out[3];
        ASSERT_EQ(Tavel_G28147_1989_gamma_crypt(&t, in, out, 3), TAVEL_OK);
        EXPECT_EQ(t.acc_n4, c.expect) << std::hex << c.n4;
        EXPECT_EQ(t.acc_n3, 0x00010100u);
        // The gamma block is E(N3, N4) under the plain key.
        uint32_t k[8], n1 = t.acc_n3, n2 = t.acc_n4;
        ref::plain_key(t.key, k);
        tavel::test::default_ref().encrypt(k, n1, n2);
        uint8_t g[8];
        tavel::store_be32(g, n1);
        tavel::store_be32(g + 4, n2);
        EXPECT_EQ(std::memcmp(out, g, 3), 0);
        EXPECT_EQ(std::memcmp(t.gamma, g, 8), 0);
        EXPECT_EQ(t.gamma_pos, 3);
    }
}

// The same carries met inside long runs, where the vector kernels make the
// counters themselves: N4 reaching exactly 2^32 - 1, or wrapping, at block j
// of the run (in the first group, in a later one, in the rest after the
// groups), N3 wrapping too; every kernel form against the reference.
TEST_F(GammaFixture, CounterCarriesInsideLongRuns) {
    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    const auto data = ref::pattern(8 * 203, 5);
    for (const auto &form : tavel::test::kernel_forms()) {
        const tavel::test::ForcedForm forced(form);
        SCOPED_TRACE(form.name);
        for (uint32_t j : {1u, 2u, 7u, 16u, 31u, 32u, 33u, 64u, 100u, 200u}) {
            for (uint32_t extra : {0u, 1u, 0x01010103u}) {  // exactly 2^32 - 1, wrap to 0, to C1 - 1
                G28147_1989_gamma_ctx lib = ctx, model = ctx;
                lib.acc_n4 = model.acc_n4 = 0xffffffffu - j * 0x01010104u + extra;
                lib.acc_n3 = model.acc_n3 = 0u - j * 0x01010101u;
                Random_ctx rl = rng, rm = rng;
                lib.rng = &rl;
                model.rng = &rm;
                for (int32_t n : {3, 8 * 200, 8 * 203 - 3}) {
                    std::vector<uint8_t> out_l(data.size()), out_m(data.size());
                    ASSERT_EQ(Tavel_G28147_1989_gamma_crypt(&lib, data.data(), out_l.data(), n),
                              TAVEL_OK);
                    ref::gamma_crypt(model, data.data(), out_m.data(), n);
                    ASSERT_EQ(out_l, out_m) << "j " << j << " extra " << extra << " n " << n;
                    ASSERT_TRUE(ref::same(lib, model)) << "j " << j << " extra " << extra;
                }
            }
        }
    }
}

// Generator steps: init = mask + remask, crypt = remask, whatever the length.
TEST_F(GammaFixture, GeneratorStepsPerCall) {
    Random_ctx before = rng;
    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    EXPECT_EQ(steps_between(before, rng), 32);
    std::vector<uint8_t> buf(200);
    for (int32_t n : {0, -1, 1, 8, 200}) {
        before = rng;
        ASSERT_EQ(Tavel_G28147_1989_gamma_crypt(&ctx, buf.data(), buf.data(), n), TAVEL_OK);
        EXPECT_EQ(steps_between(before, rng), 16) << n;
    }
}

TEST_F(GammaFixture, ZeroLengthMakesNoBlock) {
    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    const G28147_1989_gamma_ctx before = ctx;
    uint8_t b[1] = {0x5a};
    ASSERT_EQ(Tavel_G28147_1989_gamma_crypt(&ctx, b, b, 0), TAVEL_OK);
    EXPECT_EQ(b[0], 0x5a);
    EXPECT_EQ(ctx.acc_n3, before.acc_n3);
    EXPECT_EQ(ctx.acc_n4, before.acc_n4);
    EXPECT_EQ(ctx.gamma_pos, 8);
}

// Status codes in order; a failed call changes nothing and draws nothing.
TEST_F(GammaFixture, StatusCodesInOrder) {
    uint8_t b[8] = {};
    G28147_1989_sbox other = sbox;
    std::memset(other.lookup, 0, sizeof other.lookup);
    // A null substitution box is refused before anything else.
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(nullptr, nullptr, nullptr, nullptr, nullptr),
              TAVEL_NULL_ARG);
    // The other pointer tests follow the expansion of the caller's record.
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(nullptr, &other, &rng, key, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(other.lookup, sbox.lookup, sizeof sbox.lookup), 0);
    const Random_ctx start = rng;
    const G28147_1989_gamma_ctx cleared = ctx;
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, nullptr, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, nullptr, key, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&ctx, b, b, 8), TAVEL_NOT_INIT);
    EXPECT_TRUE(ref::same(ctx, cleared));
    EXPECT_EQ(steps_between(start, rng, 0), 0);

    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    const G28147_1989_gamma_ctx good = ctx;
    const Random_ctx r0 = rng;
    uint8_t other_key[32] = {1};
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, other_key, iv),
              TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(nullptr, b, b, 8), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&ctx, nullptr, b, 8), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&ctx, b, nullptr, 8), TAVEL_NULL_ARG);
    EXPECT_TRUE(ref::same(ctx, good));
    EXPECT_TRUE(ref::same(rng, r0));

    G28147_1989_gamma_ctx bad = ctx;
    bad.magic ^= 1;
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&bad, b, b, 8), TAVEL_BAD_MAGIC);
    bad = ctx;
    bad.initialised = 2;
    EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&bad, b, b, 8), TAVEL_NOT_INIT);
    EXPECT_TRUE(ref::same(rng, r0));
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0", 8), 0);

    // Init on a record with a foreign magic and flag 0 clears it and succeeds.
    G28147_1989_gamma_ctx junk;
    std::memset(&junk, 0x5c, sizeof junk);
    junk.initialised = 0;
    EXPECT_EQ(Tavel_G28147_1989_gamma_init(&junk, &sbox, &rng, key, iv), TAVEL_OK);
    EXPECT_EQ(junk.magic, TAVEL_MAGIC_GAMMA);

    EXPECT_EQ(Tavel_G28147_1989_gamma_clear(nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_clear(&ctx), TAVEL_OK);
    G28147_1989_gamma_ctx zero{};
    zero.magic = TAVEL_MAGIC_GAMMA;
    EXPECT_TRUE(ref::same(ctx, zero));
}

// The OpenSSL GOST engine's gost89-cnt (the standard's counter mode),
// converted to this library's word order. These vectors come out under the
// engine's default CryptoPro A boxes, not the test boxes they are filed
// under (checked with the engine: its counter mode keeps its default boxes).
TEST(GammaVectors, MatchEngineCounterMode) {
    struct V {
        const char *pt, *ct;
    } vs[] = {
        {"090c0f1215181b1e", "14ffff1634f479bc"},
        {"090c0f1215181b1e2124272a2d303336", "14ffff1634f479bc8980c3f86770315c"},
        {"090c0f1215181b1e2124272a2d303336393c3f4245484b",
         "14ffff1634f479bc8980c3f86770315c70a42790600bb3"},
        {"090c0f1215181b1e2124272a2d303336393c3f4245484b4e5154575a5d606366696c6f7275787b7e"
         "8184878a8d909396999c9fa2a5a8abaeb1b4b7babdc0c3c6",
         "14ffff1634f479bc8980c3f86770315c70a42790600bb394697229b9cf453883753470cf20a40167"
         "b6a38c78cb0fcded87fbbb484c439232b0e81de070c805ca"},
    };
    const auto key =
        ref::reverse_groups(from_hex("030a11181f262d343b424950575e656c737a81888f969da4abb2b9c0c7ced5dc"));
    const auto iv = ref::reverse_groups(from_hex("01060b10151a1f24"));
    for (const auto &v : vs) {
        // Only whole 4-byte groups translate between the two byte orders.
        auto pt = from_hex(v.pt), ct = from_hex(v.ct);
        pt.resize(pt.size() / 4 * 4);
        ct.resize(ct.size() / 4 * 4);
        G28147_1989_sbox sbox = ref::cryptopro_a_sbox();
        Random_ctx rng{};
        G28147_1989_gamma_ctx ctx;
        Tavel_G28147_1989_gamma_clear(&ctx);
        ASSERT_EQ(Tavel_G28147_1989_gamma_init(&ctx, &sbox, &rng, key.data(), iv.data()), 0);
        auto in = ref::reverse_groups(pt);
        std::vector<uint8_t> out(in.size());
        Tavel_G28147_1989_gamma_crypt(&ctx, in.data(), out.data(),
                                      static_cast<int32_t>(in.size()));
        EXPECT_EQ(ref::reverse_groups(out), ct) << v.pt;
    }
}

}  // namespace
