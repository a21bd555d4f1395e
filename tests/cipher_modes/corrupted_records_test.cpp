// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Initialised cipher and hash records whose position fields hold values that
// no init or data call can leave: every data call refuses them with
// TAVEL_BAD_PARAMETER before it reads or writes anything (record, generator,
// output). The limits themselves still work.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <vector>

#include "cipher/sbox.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using tavel::test::bytes_of;
using tavel::test::forced_rng;

constexpr int32_t kBadPositions[] = {-1, -200, 9, 33, 4096, INT32_MIN, INT32_MAX};

struct Keyed {
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng = forced_rng(7);
    uint8_t key[32];
    uint8_t iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t data[100];
    Keyed() {
        for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(3 * i + 1);
        for (int i = 0; i < 100; ++i) data[i] = static_cast<uint8_t>(i);
    }
};

// Runs call on a copy of ctx (with its own generator copy) and checks that
// the status is 17 and that the record, the generator and the 100-byte
// output are exactly as before.
template <class Ctx>
void expect_refused(const Ctx &ctx, const Random_ctx &rng,
                    const std::function<int(Ctx *, uint8_t *)> &call, const char *what,
                    int32_t bad) {
    Ctx c = ctx;
    Random_ctx r = rng;
    c.rng = &r;
    const auto before = bytes_of(c);
    uint8_t out[100];
    std::memset(out, 0xa5, sizeof out);
    EXPECT_EQ(call(&c, out), TAVEL_BAD_PARAMETER) << what << " " << bad;
    EXPECT_EQ(bytes_of(c), before) << what << " " << bad;
    EXPECT_EQ(bytes_of(r), bytes_of(rng)) << what << " " << bad;
    for (uint8_t b : out) ASSERT_EQ(b, 0xa5) << what << " " << bad;
}

TEST(CorruptedRecords, GammaPositionOutOfRange) {
    Keyed k;
    G28147_1989_gamma_ctx c;
    Tavel_G28147_1989_gamma_clear(&c);
    ASSERT_EQ(Tavel_G28147_1989_gamma_init(&c, &k.sbox, &k.rng, k.key, k.iv), TAVEL_OK);
    std::function<int(G28147_1989_gamma_ctx *, uint8_t *)> crypt =
        [&](G28147_1989_gamma_ctx *x, uint8_t *out) {
            return Tavel_G28147_1989_gamma_crypt(x, k.data, out, 100);
        };
    for (int32_t bad : kBadPositions) {
        G28147_1989_gamma_ctx b = c;
        b.gamma_pos = bad;
        expect_refused(b, k.rng, crypt, "gamma_crypt", bad);
    }
    // 0 and 8 are positions the record can hold.
    for (int32_t ok : {0, 8}) {
        G28147_1989_gamma_ctx b = c;
        b.gamma_pos = ok;
        uint8_t out[100];
        EXPECT_EQ(Tavel_G28147_1989_gamma_crypt(&b, k.data, out, 100), TAVEL_OK) << ok;
    }
}

TEST(CorruptedRecords, FeedbackPositionOutOfRange) {
    Keyed k;
    G28147_1989_gamma_ofb_ctx c;
    Tavel_G28147_1989_gamma_ofb_clear(&c);
    ASSERT_EQ(Tavel_G28147_1989_gamma_ofb_init(&c, &k.sbox, &k.rng, k.key, k.iv), TAVEL_OK);
    using Call = std::function<int(G28147_1989_gamma_ofb_ctx *, uint8_t *)>;
    const Call enc = [&](G28147_1989_gamma_ofb_ctx *x, uint8_t *out) {
        return Tavel_G28147_1989_gamma_ofb_encrypt(x, k.data, out, 100);
    };
    const Call dec = [&](G28147_1989_gamma_ofb_ctx *x, uint8_t *out) {
        return Tavel_G28147_1989_gamma_ofb_decrypt(x, k.data, out, 100);
    };
    for (int32_t bad : kBadPositions) {
        G28147_1989_gamma_ofb_ctx b = c;
        b.gamma_pos = bad;
        expect_refused(b, k.rng, enc, "gamma_ofb_encrypt", bad);
        expect_refused(b, k.rng, dec, "gamma_ofb_decrypt", bad);
    }
    for (int32_t ok : {0, 8}) {
        G28147_1989_gamma_ofb_ctx b = c;
        b.gamma_pos = ok;
        uint8_t out[100];
        EXPECT_EQ(Tavel_G28147_1989_gamma_ofb_encrypt(&b, k.data, out, 100), TAVEL_OK) << ok;
    }
}

TEST(CorruptedRecords, MacFillOutOfRange) {
    Keyed k;
    G28147_1989_mac_ctx c;
    Tavel_G28147_1989_mac_clear(&c);
    ASSERT_EQ(Tavel_G28147_1989_mac_init(&c, &k.sbox, &k.rng, k.key, k.iv), TAVEL_OK);
    using Call = std::function<int(G28147_1989_mac_ctx *, uint8_t *)>;
    const Call update = [&](G28147_1989_mac_ctx *x, uint8_t *) {
        return Tavel_G28147_1989_mac_update(x, k.data, 100);
    };
    const Call final = [&](G28147_1989_mac_ctx *x, uint8_t *out) {
        return Tavel_G28147_1989_mac_final(x, out);
    };
    for (int32_t bad : kBadPositions) {
        G28147_1989_mac_ctx b = c;
        b.fill = bad;
        expect_refused(b, k.rng, update, "mac_update", bad);
        expect_refused(b, k.rng, final, "mac_final", bad);
    }
    for (int32_t ok : {0, 8}) {
        G28147_1989_mac_ctx b = c;
        b.fill = ok;
        uint8_t m[8];
        EXPECT_EQ(Tavel_G28147_1989_mac_update(&b, k.data, 100), TAVEL_OK) << ok;
        EXPECT_EQ(Tavel_G28147_1989_mac_final(&b, m), TAVEL_OK) << ok;
    }
}

TEST(CorruptedRecords, HashFillAndCountOutOfRange) {
    Keyed k;
    R34_11_1994_ctx c;
    Tavel_R34_11_1994_clear(&c);
    ASSERT_EQ(Tavel_R34_11_1994_init(&c, &k.sbox, &k.rng, nullptr), TAVEL_OK);
    ASSERT_EQ(Tavel_R34_11_1994_update(&c, k.data, 70), TAVEL_OK);  // count 64, fill 6
    using Call = std::function<int(R34_11_1994_ctx *, uint8_t *)>;
    const Call update = [&](R34_11_1994_ctx *x, uint8_t *) {
        return Tavel_R34_11_1994_update(x, k.data, 100);
    };
    const Call final = [&](R34_11_1994_ctx *x, uint8_t *out) {
        return Tavel_R34_11_1994_final(x, out);
    };
    struct Case {
        int32_t fill;
        uint32_t count, count_high;
    };
    std::vector<Case> cases;
    for (int32_t bad : kBadPositions)
        if (bad < 0 || bad > 32) cases.push_back({bad, 64, 0});
    cases.push_back({6, 65, 0});   // a count that is not whole blocks
    cases.push_back({6, 31, 0});
    cases.push_back({0, 32, 0});   // nothing held, yet blocks were counted
    cases.push_back({0, 0, 1});
    for (const Case &e : cases) {
        R34_11_1994_ctx b = c;
        b.fill = e.fill;
        b.count = e.count;
        b.count_high = e.count_high;
        expect_refused(b, k.rng, update, "hash update", e.fill);
        expect_refused(b, k.rng, final, "hash final", e.fill);
    }
    // Every fill 1..32 and a count beyond 32 bits are states update can leave.
    for (int32_t ok : {1, 32}) {
        R34_11_1994_ctx b = c;
        b.fill = ok;
        b.count_high = 1;
        uint8_t h[32];
        EXPECT_EQ(Tavel_R34_11_1994_final(&b, h), TAVEL_OK) << ok;
        EXPECT_EQ(Tavel_R34_11_1994_update(&b, k.data, 100), TAVEL_OK) << ok;
    }
}

}  // namespace
