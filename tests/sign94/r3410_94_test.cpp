// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.10-94 context, signing and verification.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/frame.hpp"
#include "sign94/sign94.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tavel::test::be_words;
using tavel::test::bytes_of;
using tavel::test::from_hex;
using tavel::sign94::LR34_10_1994_parms_1024;
using tavel::sign94::LR34_10_1994_parms_512;


// The standard's example set and the 1024-bit set, as published.
const char *const kP512 =
    "EE8172AE8996608FB69359B89EB82A69854510E2977A4D63BC97322CE5DC3386EA0A12B343E9190F231775398458"
    "39786BB0C345D165976EF2195EC9B1C379E3";
const char *const kQ512 = "98915E7EC8265EDFCDA31E88F24809DDB064BDC7285DD50D7289F0AC6F49DD2D";
const char *const kA512 =
    "9E96031500C8774A869582D4AFDE2127AFAD2538B4B6270A6F7C8837B50D50F206755984A49E509304D648BE2AB5"
    "AAB18EBE2CD46AC3D8495B142AA6CE23E21C";
const char *const kP1024 =
    "AB8F37938356529E871514C1F48C5CBCE77B2F4FC9A2673AC2C1653DA8984090C0AC73775159A26BEF59909D4C98"
    "46631270E16653A6234668F2A52A01A39B921490E694C0F104B58D2E14970FCCB478F98D01E975A1028B9536D912"
    "DE5236D2DD2FC396B77153594D4178780E5F16F718471E2111C8CE64A7D7E196FA57142D";
const char *const kQ1024 = "BCC02CA0CE4F0753EC16105EE5D530AA00D39F3171842AB2C334A26B5F576E0F";
const char *const kA1024 =
    "3873BFE4A1FF0C45BA12C5785C62BF73D7DB6AD61F2BE760BC0AE2067DA412C8DE2EC5B62B706B3ACBD4773BDEC6"
    "D9DB1A90DD338B26BF60B2C4C9F3E6B6652C6D71BE2CE08FAD4365A0F83A280EB582A89F6DE5CB17330FCA0AE1CF"
    "B0EF4C1C3BD51A495990AA7139D804911A22FBE173533836CC15B4EC45BA11DB033A0804";

struct Set {
    int32_t p_len;
    const char *p, *q, *a;
    const LR34_10_1994_ctx *record;
};
const Set kSets[] = {{64, kP512, kQ512, kA512, &LR34_10_1994_parms_512},
                     {128, kP1024, kQ1024, kA1024, &LR34_10_1994_parms_1024}};

Random_ctx forced() {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, 0x3a1b5c7du, 0x11223344u, 0x55667788u, 0x99aabbccu, 0xddeeff01u,
                       0x2468ace0u, 0x13579bdfu, 0x0f1e2d3cu, 1);
    return r;
}
// The generator after nbytes more bytes.
Random_ctx advanced(Random_ctx r, int32_t nbytes) {
    Bytes sink(static_cast<size_t>(nbytes));
    Tavel_FillByRandom_(&r, sink.data(), nbytes);
    return r;
}

LR34_10_1994_ctx builtin(const Set &set, Random_ctx *rng) {
    LR34_10_1994_ctx c;
    Tavel_LR34_10_1994_clear(&c);
    EXPECT_EQ(Tavel_LR34_10_1994_set_parms(&c, rng, nullptr, set.p_len, nullptr, 0, nullptr), 0);
    return c;
}

#define EXPECT_FIELD_EQ(x, y, f) \
    EXPECT_EQ(0, std::memcmp(&(x).f, &(y).f, sizeof (x).f)) << "field " #f

TEST(R3410_94Parms, BuiltinRecordsEqualCustomPath) {
    for (const Set &set : kSets) {
        const LR34_10_1994_ctx &rec = *set.record;
        const Bytes p = be_words(rec.p, static_cast<size_t>(set.p_len / 4));
        const Bytes q = be_words(rec.q, 8);
        const Bytes a = be_words(rec.a, static_cast<size_t>(set.p_len / 4));
        // The record's p, q and a are the published numbers.
        EXPECT_EQ(p, from_hex(set.p));
        EXPECT_EQ(q, from_hex(set.q));
        EXPECT_EQ(a, from_hex(set.a));
        Random_ctx rng{};
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, p.data(), set.p_len, q.data(), 32,
                                               a.data()),
                  0);
        EXPECT_FIELD_EQ(c, rec, magic);
        EXPECT_FIELD_EQ(c, rec, secret_key);
        EXPECT_FIELD_EQ(c, rec, public_key);
        EXPECT_FIELD_EQ(c, rec, p);
        EXPECT_FIELD_EQ(c, rec, q);
        EXPECT_FIELD_EQ(c, rec, a);
        EXPECT_FIELD_EQ(c, rec, a_mont);
        EXPECT_FIELD_EQ(c, rec, p_len);
        EXPECT_FIELD_EQ(c, rec, q_len);
        EXPECT_FIELD_EQ(c, rec, flags);
        EXPECT_EQ(c.rng, &rng);
        EXPECT_EQ(rec.rng, nullptr);
    }
    // The published Montgomery constants.
    EXPECT_EQ(LR34_10_1994_parms_512.p[16], 0x73346c35u);
    EXPECT_EQ(LR34_10_1994_parms_512.q[8], 0xd5ee855bu);
    EXPECT_EQ(LR34_10_1994_parms_1024.p[32], 0x7afba45bu);
    EXPECT_EQ(LR34_10_1994_parms_1024.q[8], 0x83243f11u);
}

TEST(R3410_94Parms, BuiltinSelectionIgnoresLengths) {
    Random_ctx rng{};
    const Bytes num = from_hex(kQ512);
    struct Case {
        int32_t p_len, q_len;
        bool p, q, a;  // which pointers are given
        const LR34_10_1994_ctx *expected;
    } cases[] = {
        {128, 0, false, false, false, &LR34_10_1994_parms_1024},
        {128, 7, true, true, false, &LR34_10_1994_parms_1024},
        {64, 32, false, false, false, &LR34_10_1994_parms_512},
        {0, 0, true, false, true, &LR34_10_1994_parms_512},
        {256, 32, false, true, true, &LR34_10_1994_parms_512},
        {-1, -1, false, false, false, &LR34_10_1994_parms_512},
        {1000, 3, false, false, false, &LR34_10_1994_parms_512},
    };
    for (const Case &cs : cases) {
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, cs.p ? num.data() : nullptr, cs.p_len,
                                               cs.q ? num.data() : nullptr, cs.q_len,
                                               cs.a ? num.data() : nullptr),
                  0)
            << cs.p_len;
        EXPECT_EQ(c.rng, &rng);
        LR34_10_1994_ctx expected = *cs.expected;
        expected.rng = &rng;
        EXPECT_EQ(bytes_of(c), bytes_of(expected)) << cs.p_len;
    }
    // A record with flag 0 and a foreign magic is taken over.
    LR34_10_1994_ctx c;
    std::memset(&c, 0x5a, sizeof c);
    c.flags = 0;
    ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, 64, nullptr, 32, nullptr), 0);
    EXPECT_EQ(c.magic, TAVEL_MAGIC_R34_10_1994);
    EXPECT_EQ(c.flags, 1u);
}

TEST(R3410_94Parms, GetParmsGivesThePublishedValues) {
    for (const Set &set : kSets) {
        Random_ctx rng{};
        LR34_10_1994_ctx c = builtin(set, &rng);
        const Bytes before = bytes_of(c);
        Bytes p(256, 0xcc), q(32, 0xcc), a(256, 0xcc);
        int32_t p_len = -7, q_len = -7;
        ASSERT_EQ(Tavel_LR34_10_1994_get_parms(&c, p.data(), &p_len, q.data(), &q_len, a.data()), 0);
        EXPECT_EQ(p_len, set.p_len);
        EXPECT_EQ(q_len, 32);
        EXPECT_EQ(Bytes(p.begin(), p.begin() + set.p_len), from_hex(set.p));
        EXPECT_EQ(q, from_hex(set.q));
        EXPECT_EQ(Bytes(a.begin(), a.begin() + set.p_len), from_hex(set.a));
        EXPECT_EQ(p[static_cast<size_t>(set.p_len)], 0xcc);  // nothing beyond p_len bytes
        // Optional outputs may be null; the context is only read.
        ASSERT_EQ(Tavel_LR34_10_1994_get_parms(&c, nullptr, &p_len, nullptr, &q_len, nullptr), 0);
        EXPECT_EQ(bytes_of(c), before);
        EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
    }
}

TEST(R3410_94Parms, SetParmsTestsInOrderAndWritesNothingOnFailure) {
    const Bytes p = from_hex(kP512), q = from_hex(kQ512), a = from_hex(kA512);
    Bytes p_even = p, q_even = q, one(64, 0), zero(64, 0), q_one(32, 0), two(64, 0), big(260, 0x11);
    p_even[63] ^= 1;
    q_even[31] ^= 1;
    one[63] = 1;
    q_one[31] = 1;
    two[63] = 2;
    Random_ctx rng{};
    struct Case {
        const char *what;
        bool null_ctx, null_rng, flag;
        const uint8_t *p;
        int32_t p_len;
        const uint8_t *q;
        int32_t q_len;
        const uint8_t *a;
        int expected;
    } cases[] = {
        {"null ctx", true, false, false, p.data(), 64, q.data(), 32, a.data(), 15},
        {"null rng", false, true, true, p.data(), 3, q.data(), 32, a.data(), 15},
        {"flag set", false, false, true, p.data(), 3, q.data(), 5, a.data(), 1},
        {"flag set, builtin", false, false, true, nullptr, 64, nullptr, 32, nullptr, 1},
        {"p_len 0", false, false, false, p.data(), 0, q.data(), 32, a.data(), 16},
        {"p_len 28", false, false, false, p.data(), 28, q.data(), 32, a.data(), 16},
        {"p_len 62", false, false, false, p.data(), 62, q.data(), 32, a.data(), 16},
        {"p_len 65", false, false, false, p.data(), 65, q.data(), 32, a.data(), 16},
        {"p_len 260", false, false, false, big.data(), 260, q.data(), 32, big.data(), 16},
        {"p_len -64", false, false, false, p.data(), -64, q.data(), 32, a.data(), 16},
        {"q_len 31", false, false, false, p.data(), 64, q.data(), 31, a.data(), 16},
        {"q_len 64", false, false, false, p.data(), 64, p.data(), 64, a.data(), 16},
        {"q_len 0", false, false, false, p.data(), 64, q.data(), 0, a.data(), 16},
        {"length before parameter", false, false, false, p_even.data(), 64, q.data(), 16, a.data(), 16},
        {"even p", false, false, false, p_even.data(), 64, q.data(), 32, a.data(), 17},
        {"p zero", false, false, false, zero.data(), 64, q.data(), 32, a.data(), 17},
        {"p one", false, false, false, one.data(), 64, q.data(), 32, a.data(), 17},
        {"even q", false, false, false, p.data(), 64, q_even.data(), 32, a.data(), 17},
        {"q one", false, false, false, p.data(), 64, q_one.data(), 32, a.data(), 17},
        {"a zero", false, false, false, p.data(), 64, q.data(), 32, zero.data(), 17},
        {"a one", false, false, false, p.data(), 64, q.data(), 32, one.data(), 17},
        {"a two", false, false, false, p.data(), 64, q.data(), 32, two.data(), 0},
        {"p_len 32", false, false, false, p.data() + 32, 32, q.data(), 32, a.data() + 32, 0},
    };
    for (const Case &cs : cases) {
        LR34_10_1994_ctx c;
        std::memset(&c, 0xa5, sizeof c);  // foreign magic: a success clears it first
        c.flags = cs.flag ? 1u : 0u;
        const Bytes before = bytes_of(c);
        const Random_ctx rng_before = rng;
        const int st = Tavel_LR34_10_1994_set_parms(cs.null_ctx ? nullptr : &c,
                                                    cs.null_rng ? nullptr : &rng, cs.p, cs.p_len,
                                                    cs.q, cs.q_len, cs.a);
        EXPECT_EQ(st, cs.expected) << cs.what;
        EXPECT_EQ(bytes_of(rng), bytes_of(rng_before)) << cs.what;
        if (st != 0) {
            EXPECT_EQ(bytes_of(c), before) << cs.what;
        } else {
            EXPECT_EQ(c.magic, TAVEL_MAGIC_R34_10_1994) << cs.what;
            EXPECT_EQ(c.flags, 1u) << cs.what;
            EXPECT_EQ(c.p_len, cs.p_len) << cs.what;
        }
    }
}

// Key and signature functions against every key state. The states hold the
// same key pair, so that sign and verify succeed wherever a key is present.
enum State { kCleared, kParmsOnly, kSecretOnly, kPublicOnly, kBoth, kStates };

struct Fixture94 {
    Random_ctx rng = forced();
    Bytes x, y, hash = Bytes(32, 0x42), sig = Bytes(64);
    Fixture94() {
        LR34_10_1994_ctx c = builtin(kSets[0], &rng);
        Tavel_LR34_10_1994_gen_secret_key(&c);
        Tavel_LR34_10_1994_gen_public_key(&c);
        int32_t len = 0;
        x.resize(32);
        y.resize(64);
        Tavel_LR34_10_1994_get_secret_key(&c, x.data(), &len);
        Tavel_LR34_10_1994_get_public_key(&c, y.data(), &len);
        Tavel_LR34_10_1994_sign(&c, hash.data(), sig.data());
    }
    LR34_10_1994_ctx make(State st) {
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        if (st == kCleared) return c;
        c = builtin(kSets[0], &rng);
        if (st == kSecretOnly || st == kBoth) Tavel_LR34_10_1994_set_secret_key(&c, x.data());
        if (st == kPublicOnly || st == kBoth) Tavel_LR34_10_1994_set_public_key(&c, y.data());
        return c;
    }
};

TEST(R3410_94Keys, StatusOfEveryFunctionInEveryState) {
    Fixture94 fx;
    Bytes out(256);
    int32_t len = 0;
    const Bytes key_x = fx.x, key_y = fx.y;
    struct Fn {
        const char *name;
        int (*call)(LR34_10_1994_ctx *, Fixture94 &, uint8_t *, int32_t *);
        int expected[kStates];
        bool writes_length;
    } fns[] = {
        {"gen_secret_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_gen_secret_key(c); }, {2, 0, 4, 4, 4}, false},
        {"gen_public_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_gen_public_key(c); }, {2, 3, 0, 4, 4}, false},
        {"get_secret_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *o, int32_t *l) { return Tavel_LR34_10_1994_get_secret_key(c, o, l); }, {2, 3, 0, 3, 0}, true},
        {"get_public_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *o, int32_t *l) { return Tavel_LR34_10_1994_get_public_key(c, o, l); }, {2, 3, 3, 0, 0}, true},
        {"set_secret_key", [](LR34_10_1994_ctx *c, Fixture94 &f, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_set_secret_key(c, f.x.data()); }, {2, 0, 4, 0, 4}, false},
        {"set_public_key", [](LR34_10_1994_ctx *c, Fixture94 &f, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_set_public_key(c, f.y.data()); }, {2, 0, 0, 4, 4}, false},
        {"clear_secret_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_clear_secret_key(c); }, {2, 0, 0, 0, 0}, false},
        {"clear_public_key", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_clear_public_key(c); }, {2, 0, 0, 0, 0}, false},
        {"get_parms", [](LR34_10_1994_ctx *c, Fixture94 &, uint8_t *o, int32_t *l) { return Tavel_LR34_10_1994_get_parms(c, o, l, o, l, o); }, {2, 0, 0, 0, 0}, false},
        {"sign", [](LR34_10_1994_ctx *c, Fixture94 &f, uint8_t *o, int32_t *) { return Tavel_LR34_10_1994_sign(c, f.hash.data(), o); }, {2, 3, 0, 3, 0}, false},
        {"verify", [](LR34_10_1994_ctx *c, Fixture94 &f, uint8_t *, int32_t *) { return Tavel_LR34_10_1994_verify(c, f.hash.data(), f.sig.data()); }, {2, 3, 3, 0, 0}, false},
    };
    for (const Fn &fn : fns) {
        for (int st = 0; st < kStates; ++st) {
            LR34_10_1994_ctx c = fx.make(static_cast<State>(st));
            const Bytes before = bytes_of(c);
            const Random_ctx rng_before = fx.rng;
            std::fill(out.begin(), out.end(), 0xcc);
            len = -1;
            const int code = fn.call(&c, fx, out.data(), &len);
            EXPECT_EQ(code, fn.expected[st]) << fn.name << " state " << st;
            if (code != 0) {
                EXPECT_EQ(bytes_of(c), before) << fn.name << " state " << st;
                EXPECT_EQ(bytes_of(fx.rng), bytes_of(rng_before)) << fn.name << " state " << st;
                EXPECT_EQ(out, Bytes(256, 0xcc)) << fn.name << " state " << st;
                // The key read functions deliver the length even with 3.
                EXPECT_EQ(len, fn.writes_length && code == 3 ? (fn.name[4] == 's' ? 32 : 64) : -1)
                    << fn.name << " state " << st;
            }
        }
    }
    EXPECT_EQ(fx.x, key_x);
    EXPECT_EQ(fx.y, key_y);
}

TEST(R3410_94Keys, NullPointersComeFirst) {
    Random_ctx rng{};
    LR34_10_1994_ctx cleared;
    Tavel_LR34_10_1994_clear(&cleared);
    LR34_10_1994_ctx *c = &cleared;  // 15 before 2
    uint8_t buf[256];
    int32_t len;
    EXPECT_EQ(Tavel_LR34_10_1994_clear(nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_parms(nullptr, buf, &len, buf, &len, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_parms(c, buf, nullptr, buf, &len, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_parms(c, buf, &len, buf, nullptr, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_gen_secret_key(nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_gen_public_key(nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_secret_key(nullptr, buf, &len), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_secret_key(c, buf, nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_public_key(nullptr, buf, &len), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_get_public_key(c, buf, nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_set_secret_key(nullptr, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_set_secret_key(c, nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_set_public_key(nullptr, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_set_public_key(c, nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_clear_secret_key(nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_clear_public_key(nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_sign(nullptr, buf, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_sign(c, nullptr, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_sign(c, buf, nullptr), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_verify(nullptr, buf, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_verify(c, nullptr, buf), 15);
    EXPECT_EQ(Tavel_LR34_10_1994_verify(c, buf, nullptr), 15);
    LR34_10_1994_ctx fresh;
    Tavel_LR34_10_1994_clear(&fresh);
    EXPECT_EQ(bytes_of(cleared), bytes_of(fresh));
    EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
}

// A record whose lengths set_parms could not have stored is refused by every
// operation before it reads or writes a number.
TEST(R3410_94Keys, RecordWithImpossibleLengthsIsRefused) {
    Random_ctx rng{};
    for (auto [p_len, q_len] : {std::pair{1024, 32}, {64, 64}, {-4, 32}, {16, 32}, {64, 0}}) {
        LR34_10_1994_ctx c = builtin(kSets[0], &rng);
        c.flags = 7;
        c.p_len = p_len;
        c.q_len = q_len;
        const Bytes before = bytes_of(c);
        uint8_t buf[512] = {}, sig[64] = {1};
        int32_t len, len2;
        uint32_t work[24] = {1};
        EXPECT_EQ(Tavel_LR34_10_1994_get_parms(&c, buf, &len, buf, &len2, buf), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_get_secret_key(&c, buf, &len), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_get_public_key(&c, buf, &len), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_sign(&c, buf, sig), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, buf, sig), 17);
        EXPECT_EQ(Tavel_LSign(&c, work), 17);
        EXPECT_EQ(Tavel_LCheck(&c, work), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_clear_secret_key(&c), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_clear_public_key(&c), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 4);
        c.flags = 1;
        EXPECT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_set_secret_key(&c, buf), 17);
        EXPECT_EQ(Tavel_LR34_10_1994_set_public_key(&c, buf), 17);
        c.flags = 7;
        EXPECT_EQ(bytes_of(c), before);
        EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
    }
}

TEST(R3410_94Keys, KeyStateEdgeCases) {
    Fixture94 fx;
    int32_t len = -1;
    uint8_t buf[64];
    // get_secret_key without a buffer: the length only, no draw.
    LR34_10_1994_ctx c = fx.make(kSecretOnly);
    Random_ctx rng_before = fx.rng;
    EXPECT_EQ(Tavel_LR34_10_1994_get_secret_key(&c, nullptr, &len), 0);
    EXPECT_EQ(len, 32);
    EXPECT_EQ(bytes_of(fx.rng), bytes_of(rng_before));
    // With a buffer: the key given, whatever re-masking happened; one re-mask (64 bytes).
    const masked_key mk_before = c.secret_key;
    ASSERT_EQ(Tavel_LR34_10_1994_get_secret_key(&c, buf, &len), 0);
    EXPECT_EQ(Bytes(buf, buf + 32), fx.x);
    EXPECT_EQ(bytes_of(fx.rng), bytes_of(advanced(rng_before, 64)));
    EXPECT_NE(bytes_of(c.secret_key), bytes_of(mk_before));
    // gen_secret_key with only a public key present: 4; set_secret_key works.
    c = fx.make(kPublicOnly);
    EXPECT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 4);
    EXPECT_EQ(Tavel_LR34_10_1994_set_secret_key(&c, fx.x.data()), 0);
    // clear_secret_key: masked words zero, mask words kept, gen_public_key then 3.
    c = fx.make(kSecretOnly);
    const masked_key mk = c.secret_key;
    ASSERT_EQ(Tavel_LR34_10_1994_clear_secret_key(&c), 0);
    EXPECT_EQ(bytes_of(c.secret_key.masked), Bytes(32, 0));
    EXPECT_EQ(bytes_of(c.secret_key.mask), bytes_of(mk.mask));
    EXPECT_EQ(c.flags, 1u);
    EXPECT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 3);
    // clear_public_key zeroes the first p_len bytes.
    c = fx.make(kBoth);
    ASSERT_EQ(Tavel_LR34_10_1994_clear_public_key(&c), 0);
    EXPECT_EQ(bytes_of(c.public_key), Bytes(256, 0));
    EXPECT_EQ(c.flags, 3u);
}

TEST(R3410_94Keys, PublicKeyRoundTripAndReduction) {
    for (const Set &set : kSets) {
        Random_ctx rng{};
        const Bytes p = from_hex(set.p);
        const auto n = static_cast<size_t>(set.p_len);
        // below p: the same bytes back; p + 5: 5; p itself: 0.
        Bytes below = p, above = p, exact = p, five(n, 0), zero(n, 0);
        below[n - 1] -= 2;
        above[n - 1] += 5;  // p ends in neither 0xfb..0xff
        five[n - 1] = 5;
        for (auto [in, expected] : {std::pair{below, below}, {above, five}, {exact, zero}}) {
            LR34_10_1994_ctx c = builtin(set, &rng);
            ASSERT_EQ(Tavel_LR34_10_1994_set_public_key(&c, in.data()), 0);
            Bytes out(n);
            int32_t len = 0;
            ASSERT_EQ(Tavel_LR34_10_1994_get_public_key(&c, out.data(), &len), 0);
            EXPECT_EQ(len, set.p_len);
            EXPECT_EQ(out, expected);
        }
    }
}

// Known answers from a forced generator. x and the k of each signature are
// the whitened blocks that Tavel_Gen_SecretKey_ delivers at the positions of
// the draws (x first; then a 64-byte mask at gen_secret_key and at
// gen_public_key; then per signature one block and a 64-byte re-mask):
//   x  = 90bc13d0ecf9afadf210710e8849df1997d62dc30d2127b18f5965cc672bf0bc
//   k0 = b7fec228b4f1865fa6f3745ef2967741aa1072993d3128f0ce8a356210357afe
//   k1 = a44d8ea8087281ff613a62f37b49d649b3b9d4db91d29622975f9082806b095f
//   k2 = 37711754e0de970760acca2e7dde7d0d5206d261cea590f191e634041fc1ac2f
// y = a^x mod p, r = (a^(k mod q) mod p) mod q, s = (x*r + (k mod q)*h') mod q
// with h' = h mod q (0 taken as 1) were computed with Python big integers.
struct Kat94 {
    int32_t p_len;
    const char *y;
    struct {
        const char *h, *r, *s;
    } sigs[3];
};
const Kat94 kKat94[] = {
{64, "bfd4b74409fc447dc4a68a32cf77ac774665278b09ea5f5761f5488c0ae3f389b2e84ab5a3b4e37028b943f2c7470660c7917d775f7f4ca77a4549c3c289e958",
 {
  {"29488cb526390ccca3864539ae3238320a995668aaaa5b4e42bcad41409c2ea3", "5cbb7093b4ce0e6baad0994f5becf8933c2a616b2ef087a156536d0d23b7baa6", "3ac5d991b2de71e6d58c3f700cb95ffb7170a1d26163576af927ef551fd50ad5"},
  {"98915e7ec8265edfcda31e88f24809ddb064bdc7285dd50d7289f0ac6f49dd32", "2bcccf6ef5b87bdabcbb57a1aeecb15ce546a4d07aab4f8159bcd2fb60a6dd71", "21abffe1d3dd9d4b1bd26ba5c9c0ee239f0a912ef67629f08de6bf3b2a770a87"},
  {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", "00be66beb69fd09da7e04561d3b7babfe7c83a86a8dba52165c3292093b40b33", "5568ef071f8cfc88dd74b964b5819ba1b1d1c534b8b747848e5cebec99b40560"},
 }},
{128, "1588674f61a0b5797af0d614cf425047b701547052cd643de1368dc97b5578bf5b072f60296e43b6042697e85cb5178e53b180ef8578932eb700d89933eafbab4c568f63af9bd4301af64d8abed2e5b76d7dc3481624563ee3de355a5ee0d43946773f64452bba5b8515634e304a5d10d5593495a358b002478f0fd645e6411d",
 {
  {"29488cb526390ccca3864539ae3238320a995668aaaa5b4e42bcad41409c2ea3", "8bab6e125c92824a983d281999e47b53e5b738cba34afd45833ef7d5dd8e34b3", "1bae3961da30914cfbfaa1fbb13370726eb7e565af2e1de0dd52c170e66aefee"},
  {"bcc02ca0ce4f0753ec16105ee5d530aa00d39f3171842ab2c334a26b5f576e14", "1fe32658bece0577d29f66498e8f494d2ae639c99417fd8125e53261b3235d2a", "10c192f2fde7c5b69723b09c10f06f06548e5cc3170cc8df8f65bd1611f4bb0e"},
  {"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", "056703aa9ca214cf9a35e40dd5ca385664210790111d8541dd02ab3e3d32881b", "209476a3e76394a14ab58b88c7480ca6521f81c1930cfe918a82208630d6872e"},
 }},
};
const char *const kX = "90bc13d0ecf9afadf210710e8849df1997d62dc30d2127b18f5965cc672bf0bc";

TEST(R3410_94Sign, KnownAnswersFromAForcedGenerator) {
    for (const Kat94 &kat : kKat94) {
        const Set &set = kat.p_len == 64 ? kSets[0] : kSets[1];
        Random_ctx rng = forced();
        LR34_10_1994_ctx c = builtin(set, &rng);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
        EXPECT_EQ(bytes_of(rng), bytes_of(advanced(forced(), 128)));  // block + mask
        ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);
        EXPECT_EQ(bytes_of(rng), bytes_of(advanced(forced(), 192)));  // + a fresh mask
        for (int i = 0; i < 3; ++i) {
            const Bytes h = from_hex(kat.sigs[i].h);
            Bytes sig(64);
            ASSERT_EQ(Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()), 0);
            EXPECT_EQ(Bytes(sig.begin(), sig.begin() + 32), from_hex(kat.sigs[i].r)) << kat.p_len << " " << i;
            EXPECT_EQ(Bytes(sig.begin() + 32, sig.end()), from_hex(kat.sigs[i].s)) << kat.p_len << " " << i;
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, h.data(), sig.data()), 0);
        }
        // One block and one re-mask per signature; verify draws nothing.
        EXPECT_EQ(bytes_of(rng), bytes_of(advanced(forced(), 192 + 3 * 128)));
        Bytes y(static_cast<size_t>(kat.p_len)), x(32);
        int32_t len = 0;
        ASSERT_EQ(Tavel_LR34_10_1994_get_public_key(&c, y.data(), &len), 0);
        EXPECT_EQ(y, from_hex(kat.y));
        ASSERT_EQ(Tavel_LR34_10_1994_get_secret_key(&c, x.data(), &len), 0);
        EXPECT_EQ(x, from_hex(kX));  // unchanged by signing
    }
}

// The building blocks give what the interface functions give.
TEST(R3410_94Sign, BuildingBlocksMatchTheInterface) {
    for (const Set &set : kSets) {
        Random_ctx rng = forced();
        LR34_10_1994_ctx c = builtin(set, &rng);
        Tavel_LR34_10_1994_gen_secret_key(&c);
        Tavel_LR34_10_1994_gen_public_key(&c);
        const Bytes h = from_hex("00000000000000000000000000000000000000000000000000000000000000aa");
        const Random_ctx start = rng;
        Bytes sig(64);
        ASSERT_EQ(Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()), 0);
        rng = start;
        uint32_t work[24] = {};
        work[7] = 0xaa;
        ASSERT_EQ(Tavel_LSign(&c, work), 0);
        EXPECT_EQ(be_words(work + 8, 16), sig);
        EXPECT_EQ(bytes_of(rng), bytes_of(advanced(start, 64)));  // no re-mask in LSign
        EXPECT_EQ(Tavel_LCheck(&c, work), 0);
        work[7] ^= 1;
        EXPECT_EQ(Tavel_LCheck(&c, work), 5);
    }
}

TEST(R3410_94Sign, RoundTripsAndRejections) {
    Random_ctx rng{};  // seeds itself
    for (const Set &set : kSets) {
        LR34_10_1994_ctx signer = builtin(set, &rng), verifier = builtin(set, &rng);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&signer), 0);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&signer), 0);
        Bytes y(static_cast<size_t>(set.p_len));
        int32_t len;
        Tavel_LR34_10_1994_get_public_key(&signer, y.data(), &len);
        ASSERT_EQ(Tavel_LR34_10_1994_set_public_key(&verifier, y.data()), 0);
        for (int trial = 0; trial < 4; ++trial) {
            Bytes h(32), sig(64);
            Tavel_Random_Fill(&rng, h.data(), 32);
            const Bytes h_copy = h;
            ASSERT_EQ(Tavel_LR34_10_1994_sign(&signer, h.data(), sig.data()), 0);
            EXPECT_EQ(h, h_copy);
            const Bytes sig_copy = sig;
            const Bytes vbefore = bytes_of(verifier);
            const Random_ctx rng_before = rng;
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&signer, h.data(), sig.data()), 0);
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&verifier, h.data(), sig.data()), 0);
            EXPECT_EQ(bytes_of(verifier), vbefore);
            EXPECT_EQ(bytes_of(rng), bytes_of(rng_before));
            EXPECT_EQ(sig, sig_copy);
            for (size_t pos : {size_t{31}, size_t{0}, size_t{15}}) {  // the hash changed
                Bytes h2 = h;
                h2[pos] ^= 0x10;
                EXPECT_EQ(Tavel_LR34_10_1994_verify(&verifier, h2.data(), sig.data()), 5);
            }
            for (size_t pos : {size_t{31}, size_t{63}, size_t{40}}) {  // a half changed, in range
                Bytes s2 = sig;
                s2[pos] ^= 0x01;
                EXPECT_EQ(Tavel_LR34_10_1994_verify(&verifier, h.data(), s2.data()), 5);
            }
        }
    }
}

TEST(R3410_94Sign, ZeroAndRangeChecksInOrder) {
    for (const Set &set : kSets) {
        Random_ctx rng{};
        LR34_10_1994_ctx c = builtin(set, &rng);
        Tavel_LR34_10_1994_gen_secret_key(&c);
        Tavel_LR34_10_1994_gen_public_key(&c);
        const Bytes q = from_hex(set.q), zero(32, 0), ones(32, 0xff), h(32, 0x33);
        Bytes q1 = q, small(32, 0);
        q1[31] += 1;
        small[31] = 7;
        struct Case {
            const Bytes &r, &s;
            int expected;
        } cases[] = {
            {zero, zero, 6}, {zero, ones, 6}, {zero, q, 6},  {zero, small, 6},
            {small, zero, 7}, {q, zero, 7},   {ones, zero, 7},
            {q, small, 8},   {q, q1, 8},      {q, ones, 8},   {ones, small, 8}, {q1, q, 8},
            {small, q, 9},   {small, ones, 9}, {small, q1, 9},
            {small, small, 5},
        };
        for (const Case &cs : cases) {
            Bytes sig(cs.r);
            sig.insert(sig.end(), cs.s.begin(), cs.s.end());
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, h.data(), sig.data()), cs.expected);
        }
    }
}

TEST(R3410_94Sign, HashZeroAndHashQActAsOne) {
    for (const Set &set : kSets) {
        Bytes one(32, 0), zero(32, 0), q = from_hex(set.q), h5(32, 0), q5 = from_hex(set.q);
        one[31] = 1;
        h5[31] = 5;
        q5[31] += 5;
        Bytes sigs[5];
        const Bytes *hashes[5] = {&one, &zero, &q, &h5, &q5};
        for (int i = 0; i < 5; ++i) {
            Random_ctx rng = forced();  // the same k every time
            LR34_10_1994_ctx c = builtin(set, &rng);
            Tavel_LR34_10_1994_gen_secret_key(&c);
            Tavel_LR34_10_1994_gen_public_key(&c);
            sigs[i].resize(64);
            ASSERT_EQ(Tavel_LR34_10_1994_sign(&c, hashes[i]->data(), sigs[i].data()), 0);
            for (const Bytes *h : {&one, &zero, &q})
                EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, h->data(), sigs[i].data()), i < 3 ? 0 : 5);
        }
        EXPECT_EQ(sigs[1], sigs[0]);
        EXPECT_EQ(sigs[2], sigs[0]);
        EXPECT_EQ(sigs[4], sigs[3]);  // a hash above q is used modulo q
        EXPECT_NE(sigs[3], sigs[0]);
    }
}

// A tiny custom group (p = 23, q = 11, a = 2 of order 11) held in records
// of 32 bytes, of 36 and of 100 (p of 8, 9 and 25 words: a^k mod p reduced
// modulo q from one chunk of q's length, from a short top chunk and more):
// numbers far above the moduli everywhere, and frequent rejections of k.
// Signatures still verify, against r and s = (x*r + k*h) mod q computed
// here from the k of the signature's draw.
TEST(R3410_94Sign, TinyCustomGroup) {
    for (int32_t p_len : {32, 36, 100}) {
        SCOPED_TRACE(p_len);
        const auto pl = static_cast<size_t>(p_len);
        Bytes p(pl, 0), q(32, 0), a(pl, 0);
        p[pl - 1] = 23;
        q[31] = 11;
        a[pl - 1] = 2;
        Random_ctx rng = forced();
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        ASSERT_EQ(
            Tavel_LR34_10_1994_set_parms(&c, &rng, p.data(), p_len, q.data(), 32, a.data()), 0);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
        ASSERT_EQ(Tavel_LR34_10_1994_gen_public_key(&c), 0);
        Bytes x(32), y(pl);
        int32_t len;
        Tavel_LR34_10_1994_get_secret_key(&c, x.data(), &len);
        Tavel_LR34_10_1994_get_public_key(&c, y.data(), &len);
        auto mod_of = [](const Bytes &v, unsigned m) {  // a big-endian number modulo m
            unsigned r = 0;
            for (uint8_t b : v) r = (r * 256 + b) % m;
            return r;
        };
        auto pow_mod = [](unsigned b, unsigned e, unsigned m) {
            unsigned r = 1;
            for (unsigned i = 0; i < e; ++i) r = r * b % m;
            return r;
        };
        EXPECT_EQ(Bytes(y.begin(), y.end() - 1), Bytes(pl - 1, 0));
        EXPECT_EQ(y[pl - 1], pow_mod(2, mod_of(x, 11), 23));
        for (int trial = 0; trial < 20; ++trial) {
            Bytes h(32), sig(64);
            Tavel_Random_Fill(&rng, h.data(), 32);
            // The k that is accepted: the first draw with k, r and s all non-zero.
            Random_ctx twin = rng;
            unsigned k = 0, r = 0, sv = 0, hh = mod_of(h, 11);
            if (hh == 0) hh = 1;
            for (;;) {
                Bytes kb(32);
                Tavel_Gen_SecretKey_(&twin, kb.data(), 1);
                k = mod_of(kb, 11);
                if (k == 0) continue;
                r = pow_mod(2, k, 23) % 11;
                if (r == 0) continue;
                sv = (mod_of(x, 11) * r + k * hh) % 11;
                if (sv != 0) break;
            }
            ASSERT_EQ(Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()), 0);
            EXPECT_EQ(sig[31], r);
            EXPECT_EQ(sig[63], sv);
            EXPECT_EQ(Tavel_LR34_10_1994_verify(&c, h.data(), sig.data()), 0);
        }
    }
}

// Parameters under which no k is ever accepted (a = p, so a^k mod p = 0 and
// r = 0 every time): signing gives up with 17 after 1000 draws of k, writes
// no signature and does not re-mask.
TEST(R3410_94Sign, GivesUpOnParametersThatCannotSign) {
    const Bytes p = from_hex(kP512), q = from_hex(kQ512);
    Random_ctx rng = forced();
    LR34_10_1994_ctx c;
    Tavel_LR34_10_1994_clear(&c);
    ASSERT_EQ(Tavel_LR34_10_1994_set_parms(&c, &rng, p.data(), 64, q.data(), 32, p.data()), 0);
    ASSERT_EQ(Tavel_LR34_10_1994_gen_secret_key(&c), 0);
    const Bytes before = bytes_of(c);
    const Random_ctx start = rng;
    Bytes h(32, 1), sig(64, 0xcc);
    EXPECT_EQ(Tavel_LR34_10_1994_sign(&c, h.data(), sig.data()), 17);
    EXPECT_EQ(sig, Bytes(64, 0xcc));
    EXPECT_EQ(bytes_of(c), before);
    EXPECT_EQ(bytes_of(rng), bytes_of(advanced(start, 1000 * 64)));
}

}  // namespace
