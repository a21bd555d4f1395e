// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Own secrets that make the key agreement's values 1: an exponent of 0, and
// exponents that a group element's order divides. The public value and the
// shared value are refused with TAVEL_BAD_PARAMETER and nothing is written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame/frame.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tavel::test::bytes_of;

struct Group {
    Bytes p, g;
};

// The tiny group p = 23 (g = 5 of order 22), and the built-in 1024-bit group.
LDH_PKA_ctx with_secret(Random_ctx *rng, const Group *grp, int32_t p_len, const Bytes &x) {
    LDH_PKA_ctx c;
    Tavel_LDH_PKA_clear(&c);
    EXPECT_EQ(Tavel_LDH_PKA_set_parms(&c, rng, grp ? grp->p.data() : nullptr, p_len,
                                      grp ? grp->g.data() : nullptr),
              TAVEL_OK);
    EXPECT_EQ(Tavel_LDH_PKA_set_secret_key(&c, x.data()), TAVEL_OK);
    return c;
}

TEST(DhDegenerate, ZeroExponentRefusedInBothSteps) {
    const Group tiny{{0, 0, 0, 23}, {0, 0, 0, 5}};
    for (int32_t p_len : {4, 64, 128}) {
        Random_ctx rng{};
        const Bytes zero(static_cast<size_t>(p_len), 0);
        LDH_PKA_ctx c = with_secret(&rng, p_len == 4 ? &tiny : nullptr, p_len, zero);
        const auto before = bytes_of(c);
        EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&c), TAVEL_BAD_PARAMETER) << p_len;
        EXPECT_EQ(bytes_of(c), before) << p_len;
        // Any usable peer: 2 is neither 0, 1 nor p - 1.
        Bytes peer(static_cast<size_t>(p_len), 0), out(static_cast<size_t>(p_len), 0xcc);
        peer.back() = 2;
        EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, peer.data(), out.data()),
                  TAVEL_BAD_PARAMETER)
            << p_len;
        EXPECT_EQ(out, Bytes(static_cast<size_t>(p_len), 0xcc)) << p_len;
        EXPECT_EQ(bytes_of(c), before) << p_len;
    }
}

// In the group of 23: 5 has order 22, 2 has order 11. The exponent 22 takes
// g to 1; the exponent 11 takes the peer 2 to 1 but g to 22, a usable value.
TEST(DhDegenerate, ResultOneRefused) {
    const Group tiny{{0, 0, 0, 23}, {0, 0, 0, 5}};
    struct Case {
        uint32_t x;
        int public_status;
        uint32_t peer;
        int mutual_status;
        uint32_t shared;
    };
    const Case cases[] = {
        {22, TAVEL_BAD_PARAMETER, 3, TAVEL_BAD_PARAMETER, 0},  // 3^22 = 1
        {44, TAVEL_BAD_PARAMETER, 2, TAVEL_BAD_PARAMETER, 0},
        {11, TAVEL_OK, 2, TAVEL_BAD_PARAMETER, 0},              // 2^11 = 1
        {11, TAVEL_OK, 5, TAVEL_OK, 22},                        // 5^11 = 22
        {3, TAVEL_OK, 2, TAVEL_OK, 8},
    };
    for (const Case &e : cases) {
        Random_ctx rng{};
        Bytes x(4);
        tavel::store_be32(x.data(), e.x);
        LDH_PKA_ctx c = with_secret(&rng, &tiny, 4, x);
        const auto before = bytes_of(c);
        EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&c), e.public_status) << e.x;
        if (e.public_status != TAVEL_OK) {
            EXPECT_EQ(bytes_of(c), before) << e.x;
        }
        uint8_t peer[4], out[4] = {0xcc, 0xcc, 0xcc, 0xcc};
        tavel::store_be32(peer, e.peer);
        const auto held = bytes_of(c);
        EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, peer, out), e.mutual_status) << e.x;
        EXPECT_EQ(bytes_of(c), held) << e.x;
        EXPECT_EQ(tavel::load_be32(out), e.mutual_status == TAVEL_OK ? e.shared : 0xccccccccu)
            << e.x;
    }
}

}  // namespace
