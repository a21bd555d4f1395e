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

struct OfbFixture
    : ref::ModeFixture<G28147_1989_gamma_ofb_ctx, Tavel_G28147_1989_gamma_ofb_clear> {
    OfbFixture()
        : ModeFixture([](int i) { return static_cast<uint8_t>(0xf0 - i * 5); },
                      {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}) {}
    G28147_1989_gamma_ofb_ctx fresh(Random_ctx *r, const void *v) {
        G28147_1989_gamma_ofb_ctx c = ctx;
        EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, r, key, v), TAVEL_OK);
        return c;
    }
};

int crypt(G28147_1989_gamma_ofb_ctx *c, const void *in, void *out, int32_t n, bool dec) {
    return dec ? Tavel_G28147_1989_gamma_ofb_decrypt(c, in, out, n)
               : Tavel_G28147_1989_gamma_ofb_encrypt(c, in, out, n);
}

// Both directions, in separate and in the same buffer: library and reference
// end byte-identical after every call, register bytes included.
TEST_F(OfbFixture, MatchesByteByByteReferenceOverRandomChunkings) {
    // Every kernel form this processor has.
    for (const auto &form : tavel::test::kernel_forms()) {
        const tavel::test::ForcedForm forced(form);
        SCOPED_TRACE(form.name);
        for (uint32_t seed : {11u, 12u, 13u, 14u}) {
            for (bool dec : {false, true}) {
                for (bool inplace : {false, true}) {
                    G28147_1989_gamma_ofb_ctx lib = ctx, model = ctx;  // the cleared record
                    Random_ctx rl = forced_rng(seed), rm = forced_rng(seed);
                    const void *v = seed % 2 ? iv : nullptr;
                    ASSERT_EQ(Tavel_G28147_1989_gamma_ofb_init(&lib, &sbox, &rl, key, v), TAVEL_OK);
                    ref::ofb_init(model, &sbox, &rm, key, v);
                    ASSERT_TRUE(ref::same(lib, model));
                    const auto data = ref::pattern(5000, seed);
                    for (const auto [off, n, len] : ref::chunks(seed, data.size())) {
                        std::vector<uint8_t> out_l(data.begin() + off, data.begin() + off + len);
                        std::vector<uint8_t> out_m(len);
                        out_l.push_back(0xaa);
                        out_m.push_back(0xaa);
                        const uint8_t *src = inplace ? out_l.data() : data.data() + off;
                        ASSERT_EQ(crypt(&lib, src, out_l.data(), n, dec), TAVEL_OK);
                        ref::ofb_crypt(model, data.data() + off, out_m.data(), n, dec);
                        ASSERT_EQ(out_l, out_m) << seed << " " << dec << " " << off << " " << n;
                        ASSERT_TRUE(ref::same(lib, model)) << "offset " << off;
                        ASSERT_TRUE(ref::same(rl, rm));
                    }
                }
            }
        }
    }
}

TEST_F(OfbFixture, RoundTripAndSplitting) {
    const auto plain = ref::pattern(777, 5);
    Random_ctx r1 = rng, r2 = rng, r3 = rng;
    auto e1 = fresh(&r1, iv), e2 = fresh(&r2, iv), d = fresh(&r3, iv);
    std::vector<uint8_t> whole(plain.size()), parts(plain.size()), back(plain.size());
    Tavel_G28147_1989_gamma_ofb_encrypt(&e1, plain.data(), whole.data(), 777);
    std::size_t off = 0;
    for (int32_t n : {1, 7, 8, 9, 65, 300, 387}) {
        Tavel_G28147_1989_gamma_ofb_encrypt(&e2, plain.data() + off, parts.data() + off, n);
        Tavel_G28147_1989_gamma_ofb_decrypt(&d, parts.data() + off, back.data() + off, n);
        off += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(whole, parts);
    EXPECT_EQ(back, plain);
}

// One changed ciphertext byte changes that byte and the whole next block of
// the decryption, and nothing after.
TEST_F(OfbFixture, ErrorPropagation) {
    const auto plain = ref::pattern(64, 6);
    Random_ctx r1 = rng;
    auto e = fresh(&r1, iv);
    std::vector<uint8_t> ct(64);
    Tavel_G28147_1989_gamma_ofb_encrypt(&e, plain.data(), ct.data(), 64);
    for (std::size_t pos : {0u, 13u, 23u, 47u, 63u}) {
        auto bad = ct;
        bad[pos] ^= 0x40;
        Random_ctx r2 = rng;
        auto d = fresh(&r2, iv);
        std::vector<uint8_t> out(64);
        Tavel_G28147_1989_gamma_ofb_decrypt(&d, bad.data(), out.data(), 64);
        const std::size_t next = pos / 8 * 8 + 8;
        for (std::size_t i = 0; i < 64; ++i) {
            if (i == pos)
                EXPECT_EQ(out[i], plain[i] ^ 0x40);
            else if (i >= next && i < next + 8)
                ;  // garbled: the next block's gamma depends on the changed byte
            else
                EXPECT_EQ(out[i], plain[i]) << pos << " " << i;
        }
        if (next < 64) {
            EXPECT_NE(std::memcmp(out.data() + next, plain.data() + next, 8), 0);
            int differing = 0;
            for (std::size_t i = next; i < next + 8; ++i) differing += out[i] != plain[i];
            EXPECT_GE(differing, 6) << pos;  // the whole block, not a byte of it
        }
    }
}

TEST_F(OfbFixture, NullIvIsZeroIvAndInitDrawsOneMask) {
    const uint8_t zero[8] = {};
    Random_ctx ra = rng, rb = rng;
    auto a = fresh(&ra, nullptr), b = fresh(&rb, zero);
    EXPECT_TRUE(ref::same(a, b));
    EXPECT_EQ(steps_between(rng, ra), 16);
    EXPECT_EQ(std::memcmp(a.feedback, zero, 8), 0);
    Random_ctx rc = rng;
    auto c = fresh(&rc, iv);
    EXPECT_EQ(std::memcmp(c.feedback, iv, 8), 0);  // kept as given
    EXPECT_EQ(c.gamma_pos, 8);
}

TEST_F(OfbFixture, GeneratorStepsPerCall) {
    Random_ctx r = rng;
    auto c = fresh(&r, iv);
    std::vector<uint8_t> buf(100);
    for (bool dec : {false, true})
        for (int32_t n : {0, -5, 1, 8, 100}) {
            const Random_ctx before = r;
            const auto keep = c;
            ASSERT_EQ(crypt(&c, buf.data(), buf.data(), n, dec), TAVEL_OK);
            EXPECT_EQ(steps_between(before, r), 16);
            if (n <= 0) {
                EXPECT_EQ(std::memcmp(c.feedback, keep.feedback, 8), 0);
                EXPECT_EQ(c.gamma_pos, keep.gamma_pos);
            }
        }
}

TEST_F(OfbFixture, StatusCodesInOrder) {
    uint8_t b[8] = {};
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&ctx, nullptr, &rng, key, iv), TAVEL_NULL_ARG);
    G28147_1989_sbox other = sbox;
    std::memset(other.lookup, 0, sizeof other.lookup);
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(nullptr, &other, &rng, key, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(other.lookup, sbox.lookup, sizeof sbox.lookup), 0);
    const Random_ctx start = rng;
    const auto cleared = ctx;
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&ctx, &sbox, &rng, nullptr, iv), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&ctx, &sbox, nullptr, key, iv), TAVEL_NULL_ARG);
    for (bool dec : {false, true}) EXPECT_EQ(crypt(&ctx, b, b, 8, dec), TAVEL_NOT_INIT);
    EXPECT_TRUE(ref::same(ctx, cleared));
    EXPECT_TRUE(ref::same(rng, start));

    ASSERT_EQ(Tavel_G28147_1989_gamma_ofb_init(&ctx, &sbox, &rng, key, iv), TAVEL_OK);
    const auto good = ctx;
    const Random_ctx r0 = rng;
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_init(&ctx, &sbox, &rng, key, nullptr),
              TAVEL_ALREADY_INIT);
    for (bool dec : {false, true}) {
        EXPECT_EQ(crypt(nullptr, b, b, 8, dec), TAVEL_NULL_ARG);
        EXPECT_EQ(crypt(&ctx, nullptr, b, 8, dec), TAVEL_NULL_ARG);
        EXPECT_EQ(crypt(&ctx, b, nullptr, 8, dec), TAVEL_NULL_ARG);
        auto bad = ctx;
        bad.magic = TAVEL_MAGIC_GAMMA;
        EXPECT_EQ(crypt(&bad, b, b, 8, dec), TAVEL_BAD_MAGIC);
        bad = ctx;
        bad.initialised = 0;
        EXPECT_EQ(crypt(&bad, b, b, 8, dec), TAVEL_NOT_INIT);
    }
    EXPECT_TRUE(ref::same(ctx, good));
    EXPECT_TRUE(ref::same(rng, r0));
    EXPECT_EQ(std::memcmp(b, "\0\0\0\0\0\0\0\0", 8), 0);
    EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_clear(nullptr), TAVEL_NULL_ARG);
}

// libgcrypt and the OpenSSL GOST engine CFB under the cipher test boxes,
// converted to this library's word order (whole 4-byte groups only).
TEST(OfbVectors, MatchPeerCfb) {
    const char *pt_hex =
        "090c0f1215181b1e2124272a2d303336393c3f4245484b4e5154575a5d606366696c6f7275787b7e"
        "8184878a8d909396999c9fa2a5a8abaeb1b4b7babdc0c3c6";
    const char *ct_hex =
        "d9a97acc4a67a255a2243c9c87f4b17a60591d18a9960aabd8f8f9b2257eb2d631e5f5a903505248"
        "1061789ba526c5d34c38335a50ab794f7104c9e0a3ddc7cf";
    const auto key = ref::reverse_groups(
        from_hex("030a11181f262d343b424950575e656c737a81888f969da4abb2b9c0c7ced5dc"));
    const auto iv = ref::reverse_groups(from_hex("01060b10151a1f24"));
    for (std::size_t len : {8u, 16u, 20u, 64u}) {  // 20: the 23-byte vector's whole groups
        auto pt = from_hex(pt_hex), ct = from_hex(ct_hex);
        pt.resize(len);
        ct.resize(len);
        G28147_1989_sbox sbox = ref::testparam_sbox();
        Random_ctx rng{};
        for (bool dec : {false, true}) {
            G28147_1989_gamma_ofb_ctx c;
            Tavel_G28147_1989_gamma_ofb_clear(&c);
            ASSERT_EQ(Tavel_G28147_1989_gamma_ofb_init(&c, &sbox, &rng, key.data(), iv.data()),
                      0);
            auto in = ref::reverse_groups(dec ? ct : pt);
            std::vector<uint8_t> out(len);
            crypt(&c, in.data(), out.data(), static_cast<int32_t>(len), dec);
            EXPECT_EQ(ref::reverse_groups(out), dec ? pt : ct) << len << " " << dec;
        }
    }
}

}  // namespace
