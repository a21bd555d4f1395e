// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Discrete-logarithm key agreement context.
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
using tavel::sign94::LDH_PKA_parms_1024;
using tavel::sign94::LDH_PKA_parms_1024_wide;
using tavel::sign94::LDH_PKA_parms_512;

Bytes zeros(size_t n) { return Bytes(n, 0); }
// Sum of two equal-length big-endian numbers (no carry out of the top).
Bytes add(const Bytes &a, const Bytes &b) {
    Bytes r(a.size());
    unsigned carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
        const unsigned t = a[i] + b[i] + carry;
        r[i] = static_cast<uint8_t>(t);
        carry = t >> 8;
    }
    return r;
}
Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// p and g of the two GOST R 34.10-94 sets (their p and a), as published.
const char *const kP512 =
    "EE8172AE8996608FB69359B89EB82A69854510E2977A4D63BC97322CE5DC3386EA0A12B343E9190F231775398458"
    "39786BB0C345D165976EF2195EC9B1C379E3";
const char *const kG512 =
    "9E96031500C8774A869582D4AFDE2127AFAD2538B4B6270A6F7C8837B50D50F206755984A49E509304D648BE2AB5"
    "AAB18EBE2CD46AC3D8495B142AA6CE23E21C";
const char *const kP1024 =
    "AB8F37938356529E871514C1F48C5CBCE77B2F4FC9A2673AC2C1653DA8984090C0AC73775159A26BEF59909D4C98"
    "46631270E16653A6234668F2A52A01A39B921490E694C0F104B58D2E14970FCCB478F98D01E975A1028B9536D912"
    "DE5236D2DD2FC396B77153594D4178780E5F16F718471E2111C8CE64A7D7E196FA57142D";
const char *const kG1024 =
    "3873BFE4A1FF0C45BA12C5785C62BF73D7DB6AD61F2BE760BC0AE2067DA412C8DE2EC5B62B706B3ACBD4773BDEC6"
    "D9DB1A90DD338B26BF60B2C4C9F3E6B6652C6D71BE2CE08FAD4365A0F83A280EB582A89F6DE5CB17330FCA0AE1CF"
    "B0EF4C1C3BD51A495990AA7139D804911A22FBE173533836CC15B4EC45BA11DB033A0804";

struct Group {
    int32_t p_len;
    Bytes p, g;  // at the group's length
    const LDH_PKA_ctx *record;
};
const Group &group(int i) {
    static const Group groups[] = {
        {64, from_hex(kP512), from_hex(kG512), &LDH_PKA_parms_512},
        {128, from_hex(kP1024), from_hex(kG1024), &LDH_PKA_parms_1024},
        {256, cat(zeros(128), from_hex(kP1024)), cat(zeros(128), from_hex(kG1024)), &LDH_PKA_parms_1024_wide},
    };
    return groups[i];
}

Random_ctx forced() {
    Random_ctx r{};
    Tavel_ForceRandom_(&r, 0x3a1b5c7du, 0x11223344u, 0x55667788u, 0x99aabbccu, 0xddeeff01u,
                       0x2468ace0u, 0x13579bdfu, 0x0f1e2d3cu, 1);
    return r;
}

LDH_PKA_ctx builtin(int32_t p_len, Random_ctx *rng) {
    LDH_PKA_ctx c;
    Tavel_LDH_PKA_clear(&c);
    EXPECT_EQ(Tavel_LDH_PKA_set_parms(&c, rng, nullptr, p_len, nullptr), 0);
    return c;
}

#define EXPECT_FIELD_EQ(x, y, f) \
    EXPECT_EQ(0, std::memcmp(&(x).f, &(y).f, sizeof (x).f)) << "field " #f

TEST(DhPka, BuiltinRecordsEqualCustomPath) {
    for (int i = 0; i < 3; ++i) {
        const Group &gr = group(i);
        const LDH_PKA_ctx &rec = *gr.record;
        const auto n = static_cast<size_t>(gr.p_len / 4);
        EXPECT_EQ(be_words(rec.p, n), gr.p);
        EXPECT_EQ(be_words(rec.g, n), gr.g);
        Random_ctx rng{};
        LDH_PKA_ctx c;
        Tavel_LDH_PKA_clear(&c);
        ASSERT_EQ(Tavel_LDH_PKA_set_parms(&c, &rng, gr.p.data(), gr.p_len, gr.g.data()), 0);
        EXPECT_FIELD_EQ(c, rec, magic);
        EXPECT_FIELD_EQ(c, rec, secret_key);
        EXPECT_FIELD_EQ(c, rec, public_key);
        EXPECT_FIELD_EQ(c, rec, p);
        EXPECT_FIELD_EQ(c, rec, g);
        EXPECT_FIELD_EQ(c, rec, g_mont);
        EXPECT_FIELD_EQ(c, rec, p_len);
        EXPECT_FIELD_EQ(c, rec, flags);
        EXPECT_EQ(c.rng, &rng);
        EXPECT_EQ(rec.rng, nullptr);
    }
    // The first two share p's constant and g_mont with the 1994 sets; the wide
    // group has the same constant word (it depends only on p's lowest word).
    using tavel::sign94::LR34_10_1994_parms_1024;
    using tavel::sign94::LR34_10_1994_parms_512;
    EXPECT_EQ(LDH_PKA_parms_512.p[16], LR34_10_1994_parms_512.p[16]);
    EXPECT_EQ(bytes_of(LDH_PKA_parms_512.g_mont), bytes_of(LR34_10_1994_parms_512.a_mont));
    EXPECT_EQ(LDH_PKA_parms_1024.p[32], LR34_10_1994_parms_1024.p[32]);
    EXPECT_EQ(bytes_of(LDH_PKA_parms_1024.g_mont), bytes_of(LR34_10_1994_parms_1024.a_mont));
    EXPECT_EQ(LDH_PKA_parms_1024_wide.p[64], LR34_10_1994_parms_1024.p[32]);
}

TEST(DhPka, BuiltinSelectionAndGetParms) {
    Random_ctx rng{};
    const Bytes num(256, 3);
    struct Case {
        int32_t p_len;
        bool p, g;
        int expected;
    } cases[] = {{256, false, false, 2}, {128, false, true, 1}, {64, true, false, 0},
                 {0, false, false, 0},   {-1, false, false, 0}, {100, false, false, 0},
                 {1000, false, false, 0}};
    for (const Case &cs : cases) {
        const Group &gr = group(cs.expected);
        LDH_PKA_ctx c;
        Tavel_LDH_PKA_clear(&c);
        ASSERT_EQ(Tavel_LDH_PKA_set_parms(&c, &rng, cs.p ? num.data() : nullptr, cs.p_len,
                                          cs.g ? num.data() : nullptr),
                  0);
        LDH_PKA_ctx expected = *gr.record;
        expected.rng = &rng;
        EXPECT_EQ(bytes_of(c), bytes_of(expected)) << cs.p_len;
        Bytes p(257, 0xcc), g(257, 0xcc);
        int32_t len = -1;
        const Bytes before = bytes_of(c);
        ASSERT_EQ(Tavel_LDH_PKA_get_parms(&c, p.data(), &len, g.data()), 0);
        EXPECT_EQ(len, gr.p_len);
        const auto n = static_cast<size_t>(gr.p_len);
        EXPECT_EQ(Bytes(p.begin(), p.begin() + gr.p_len), gr.p);
        EXPECT_EQ(Bytes(g.begin(), g.begin() + gr.p_len), gr.g);
        EXPECT_EQ(p[n], 0xcc);
        ASSERT_EQ(Tavel_LDH_PKA_get_parms(&c, nullptr, &len, nullptr), 0);
        EXPECT_EQ(bytes_of(c), before);
    }
    EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
}

TEST(DhPka, SetParmsTestsInOrderAndWritesNothingOnFailure) {
    const Bytes p = from_hex(kP512), g = from_hex(kG512);
    Bytes p_even = p, one(64, 0), zero(64, 0), big(260, 0x11), small_p(4, 0), small_g(4, 0);
    p_even[63] ^= 1;
    one[63] = 1;
    small_p[3] = 23;
    small_g[3] = 5;
    Random_ctx rng{};
    struct Case {
        const char *what;
        bool null_ctx, null_rng, flag;
        const uint8_t *p;
        int32_t p_len;
        const uint8_t *g;
        int expected;
    } cases[] = {
        {"null ctx", true, false, false, p.data(), 64, g.data(), 15},
        {"null rng", false, true, true, p.data(), 3, g.data(), 15},
        {"flag set", false, false, true, p.data(), 3, g.data(), 1},
        {"flag set, builtin", false, false, true, nullptr, 64, nullptr, 1},
        {"p_len 0", false, false, false, p.data(), 0, g.data(), 16},
        {"p_len 2", false, false, false, p.data(), 2, g.data(), 16},
        {"p_len 62", false, false, false, p.data(), 62, g.data(), 16},
        {"p_len 260", false, false, false, big.data(), 260, big.data(), 16},
        {"p_len -4", false, false, false, p.data(), -4, g.data(), 16},
        {"length before parameter", false, false, false, p_even.data(), 63, g.data(), 16},
        {"even p", false, false, false, p_even.data(), 64, g.data(), 17},
        {"p zero", false, false, false, zero.data(), 64, g.data(), 17},
        {"p one", false, false, false, one.data(), 64, g.data(), 17},
        {"g zero", false, false, false, p.data(), 64, zero.data(), 17},
        {"g one", false, false, false, p.data(), 64, one.data(), 17},
        {"p_len 4", false, false, false, small_p.data(), 4, small_g.data(), 0},
    };
    for (const Case &cs : cases) {
        LDH_PKA_ctx c;
        std::memset(&c, 0xa5, sizeof c);
        c.flags = cs.flag ? 1u : 0u;
        const Bytes before = bytes_of(c);
        const int st = Tavel_LDH_PKA_set_parms(cs.null_ctx ? nullptr : &c,
                                               cs.null_rng ? nullptr : &rng, cs.p, cs.p_len, cs.g);
        EXPECT_EQ(st, cs.expected) << cs.what;
        if (st != 0) {
            EXPECT_EQ(bytes_of(c), before) << cs.what;
        } else {
            EXPECT_EQ(c.magic, TAVEL_MAGIC_LDH_PKA);
            EXPECT_EQ(c.p_len, cs.p_len);
        }
    }
    EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
}

enum State { kCleared, kParmsOnly, kSecretOnly, kPublicOnly, kBoth, kStates };

struct FixtureDh {
    Random_ctx rng = forced();
    Bytes x = Bytes(64, 0x77), peer;
    LDH_PKA_ctx make(State st) {
        LDH_PKA_ctx c;
        Tavel_LDH_PKA_clear(&c);
        if (st == kCleared) return c;
        c = builtin(64, &rng);
        if (st == kParmsOnly) return c;
        Tavel_LDH_PKA_set_secret_key(&c, x.data());
        if (st == kSecretOnly) return c;
        Tavel_LDH_PKA_gen_public_key(&c);
        if (st == kPublicOnly) Tavel_LDH_PKA_clear_secret_key(&c);
        return c;
    }
    FixtureDh() : peer(group(0).g) {}
};

TEST(DhPka, StatusOfEveryFunctionInEveryState) {
    FixtureDh fx;
    Bytes out(256);
    int32_t len = 0;
    struct Fn {
        const char *name;
        int (*call)(LDH_PKA_ctx *, FixtureDh &, uint8_t *, int32_t *);
        int expected[kStates];
        bool writes_length;
    } fns[] = {
        {"gen_secret_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *, int32_t *) { return Tavel_LDH_PKA_gen_secret_key(c); }, {2, 0, 4, 4, 4}, false},
        {"gen_public_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *, int32_t *) { return Tavel_LDH_PKA_gen_public_key(c); }, {2, 3, 0, 4, 4}, false},
        {"get_secret_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *o, int32_t *l) { return Tavel_LDH_PKA_get_secret_key(c, o, l); }, {2, 3, 0, 3, 0}, true},
        {"get_public_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *o, int32_t *l) { return Tavel_LDH_PKA_get_public_key(c, o, l); }, {2, 3, 3, 0, 0}, true},
        {"set_secret_key", [](LDH_PKA_ctx *c, FixtureDh &f, uint8_t *, int32_t *) { return Tavel_LDH_PKA_set_secret_key(c, f.x.data()); }, {2, 0, 4, 0, 4}, false},
        {"clear_secret_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *, int32_t *) { return Tavel_LDH_PKA_clear_secret_key(c); }, {2, 0, 0, 0, 0}, false},
        {"clear_public_key", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *, int32_t *) { return Tavel_LDH_PKA_clear_public_key(c); }, {2, 0, 0, 0, 0}, false},
        {"get_parms", [](LDH_PKA_ctx *c, FixtureDh &, uint8_t *o, int32_t *l) { return Tavel_LDH_PKA_get_parms(c, o, l, o); }, {2, 0, 0, 0, 0}, false},
        {"gen_mutual_key", [](LDH_PKA_ctx *c, FixtureDh &f, uint8_t *o, int32_t *) { return Tavel_LDH_PKA_gen_mutual_key(c, f.peer.data(), o); }, {2, 3, 0, 3, 0}, false},
    };
    for (const Fn &fn : fns) {
        for (int st = 0; st < kStates; ++st) {
            LDH_PKA_ctx c = fx.make(static_cast<State>(st));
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
                EXPECT_EQ(len, fn.writes_length && code == 3 ? 64 : -1) << fn.name << " state " << st;
            } else if (std::strcmp(fn.name, "gen_secret_key") != 0) {
                EXPECT_EQ(bytes_of(fx.rng), bytes_of(rng_before)) << fn.name << ": only gen_secret_key draws";
            }
        }
    }
}

TEST(DhPka, NullPointersComeFirst) {
    LDH_PKA_ctx cleared;
    Tavel_LDH_PKA_clear(&cleared);
    LDH_PKA_ctx *c = &cleared;
    uint8_t buf[256];
    int32_t len;
    EXPECT_EQ(Tavel_LDH_PKA_clear(nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_parms(nullptr, buf, &len, buf), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_parms(c, buf, nullptr, buf), 15);
    EXPECT_EQ(Tavel_LDH_PKA_gen_secret_key(nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_secret_key(nullptr, buf, &len), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_secret_key(c, buf, nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_public_key(nullptr, buf, &len), 15);
    EXPECT_EQ(Tavel_LDH_PKA_get_public_key(c, buf, nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_set_secret_key(nullptr, buf), 15);
    EXPECT_EQ(Tavel_LDH_PKA_set_secret_key(c, nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_clear_secret_key(nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_clear_public_key(nullptr), 15);
    EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(nullptr, buf, buf), 15);
    EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(c, nullptr, buf), 15);
    EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(c, buf, nullptr), 15);
    LDH_PKA_ctx fresh;
    Tavel_LDH_PKA_clear(&fresh);
    EXPECT_EQ(bytes_of(cleared), bytes_of(fresh));
}

TEST(DhPka, RecordWithImpossibleLengthsIsRefused) {
    Random_ctx rng{};
    for (int32_t p_len : {0, 2, 260, 1 << 20, -256}) {
        LDH_PKA_ctx c = builtin(64, &rng);
        c.flags = 7;
        c.p_len = p_len;
        const Bytes before = bytes_of(c);
        uint8_t buf[512] = {2};
        int32_t len;
        EXPECT_EQ(Tavel_LDH_PKA_get_parms(&c, buf, &len, buf), 17);
        EXPECT_EQ(Tavel_LDH_PKA_get_secret_key(&c, buf, &len), 17);
        EXPECT_EQ(Tavel_LDH_PKA_get_public_key(&c, buf, &len), 17);
        EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, buf, buf + 256), 17);
        EXPECT_EQ(Tavel_LDH_PKA_clear_secret_key(&c), 17);
        EXPECT_EQ(Tavel_LDH_PKA_clear_public_key(&c), 17);
        c.flags = 3;
        EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 17);
        c.flags = 1;
        EXPECT_EQ(Tavel_LDH_PKA_gen_secret_key(&c), 17);
        EXPECT_EQ(Tavel_LDH_PKA_set_secret_key(&c, buf), 17);
        c.flags = 7;
        EXPECT_EQ(bytes_of(c), before);
    }
    EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
}

// gen_secret_key fills the whole 256-byte field with eight whitened blocks
// (one Tavel_Gen_SecretKey_ call) and turns only the first p_len bytes into
// host words.
TEST(DhPka, SecretExponentDraw) {
    for (int i = 0; i < 3; ++i) {
        const Group &gr = group(i);
        Random_ctx rng = forced(), twin = forced();
        LDH_PKA_ctx c = builtin(gr.p_len, &rng);
        ASSERT_EQ(Tavel_LDH_PKA_gen_secret_key(&c), 0);
        uint8_t blocks[256];
        Tavel_Gen_SecretKey_(&twin, blocks, 8);
        EXPECT_EQ(bytes_of(rng), bytes_of(twin));  // 288 bytes drawn
        const auto n = static_cast<size_t>(gr.p_len);
        uint32_t expected[64];
        std::memcpy(expected, blocks, 256);
        tavel::load_be_words(expected, blocks, n / 4);
        EXPECT_EQ(bytes_of(c.secret_key), bytes_of(expected));
        Bytes x(256, 0xcc);
        int32_t len = 0;
        ASSERT_EQ(Tavel_LDH_PKA_get_secret_key(&c, x.data(), &len), 0);
        EXPECT_EQ(len, gr.p_len);
        EXPECT_EQ(Bytes(x.begin(), x.begin() + gr.p_len), Bytes(blocks, blocks + n));
    }
}

// Known answers: x1, x2 are fixed p_len-byte exponents; y = g^x mod p and the
// shared value y2^x1 mod p (= y1^x2 mod p) were computed with Python big
// integers. Fields: p_len, x1, x2, y1, y2, shared.
struct KatDh {
    int32_t p_len;
    const char *x1, *x2, *y1, *y2, *k;
};
const KatDh kKatDh[] = {
{64,
 "7443e264af9cbbd52e33ff969e70cd9b5691be6ecf83144a83facce80bb4e71dbb3594e18f0f7004b153d118487e03bcd25b9d5f3b5154679eef903507ea6466",
 "d7b73c07d2c7e40bc96fdc9fc62c257c5d973b3003ac54b6d6cdca5a038870edb41331ba13896e18ddf47699f8170c573754f680c4e5685eb090db3ce98718a2",
 "0334128035658121b44ed372c34a08d880b65a1834c9f15349f36fde5d4561150f2fbbc33ff404174aa3a75614c39c12f6e86d612676d71f83c6f93c313a938b",
 "639d9e36ac3886bf797254f5301924875f98ff64ef90ac27adf689341c3e4f4160ea6b400b8bba6fbe98af719fb823b9c46cf416789ca4ce16b3ce77c631f68b",
 "3a4850bbcbfded7d83185d591c180ab1b8ee71ef8b3b78029afebb56ac0e91760fbdc96b80d689c4b8d7e1e70548b03865eb63479f695ff69b3e261649df27f3"},
{128,
 "0d32dc0c4a28769eecf0b6f390154e557e4efbdb13e676dd507480e47b8b62aaae16a596b575bb4f02815baa21814970ac48c591852d21a672e80ff1102a15815a3803bcef4777b89625176f4e39ec05a449abd449757a9e0f781df0938b794465af2d018ccaa83a84301be1bbe2fd5707ce4a542cccd9c918488c7e5c423613",
 "5df57fa63ddafd0797208ae93ae7431aa9b69ea0f6b90d9af7d75dd1628c058e0a46784ed88a345d7cb269f5b5f1279a0d27f2b355feefa8b150816c09ade0c6fa6207708d4a677122d15f723afa029422d2c7b640efdf272ab76c68795d1b2501f299b10d474a3b701c452c0022fb32a2523238eaf21a86992b8e7c54dbd4bd",
 "9e4a327444481a5c9f6f5c817b261eb887487c3370fc81c29f18810fa57281aeb662587a9d54553724fb97d207b3c3b338ff7d792a1e8117d33d1705005ac7f3eac0b91d26025ace49cbc96ee98edfc20b2b7153fed62bd8590281cbb584630e50d830a6317b0bfd668306267983bc61dbe76e7e3803e011b429b24b5ca2c5cc",
 "49f482ec939bd0ea3ad8390fb02a55f23d5a01765bf54fd775352d917d87acbe8433b2ac4964c8f5c77b8f8893d7ad377498bc012eb36513669f94a1701aafa66ceeb31f881f0fe7ec9ee3365cfb955f10e03c7c4c8b3ca53cbd65c77fcd986a974de9186ab84da981ccc402e469a07988d2027b98f7f8234665cd9f5143331a",
 "92bba490016603648fa5122b31df0ad3115478c1ff7077a68cec9198131aad5b6c3d17acaf97621955db01997a7f3c9829abd00e42c99cae154231a61190c1a215592e956573d0e1a9a44e5f6059ca30e96b76481858c40124971607cd6a6e493192725eeec4883a20569f5140971c29678fd0d6b4521011ae58d63ba100b2b2"},
{256,
 "8697faaf531f2482a67334aedba1355d37261e306cea0cd9fd9aa7e5b13171152a5aba6f75654a6b85bb41f4579fbea4e378837a4c9e5c542628d77a066ee88abcd4ce7c96ba00b754c3553ca3fb774bb1b9f954f216e89f808e6322f93019be87a931eab8ea5598410343496a507877de5bb3ce0a82edf74316ab60c41ed6ddb8eadf2d2102bb09e07292be5d1bb068bc2fc58a78645ba36fce4861681331d9d8cf5094228271d7f16ecda89a5a6d2153c59b1e50bfe71cef9a7efe17f325d97d1339c7ac8850936457cbdeabeeaba8c8c65077d2d26baeeac2bb3f83621fd58bb4ceea8473e2aecf5190be5ba066c7d0c9a3d0e7d4b5188ca05ac0e817dd28",
 "5bdb7df9f91a21ccdfde5d6953016829108d3502fea4957b76d6d72c3fff4f337b5877b325ad876380310dd3574f5dd0e795e2c6a1073576faf4059b720f6ea9f99a904caf671d138422d4f3fd53ce0f9a211dd5d863e877cb8210b593ce3ec1dd8ba2ea0f04becb2c1dd834c31ac5cfbdaaaba36c9bf34eafc0d42aeb641283b5141de7eeadd6997b58067c4f624f66d69ea5e911335039e7108a3102d53dff1a3a1bbf79880766098007607cc39422b9358510592354991d59bcb502265e5c97eefe8120e27a57f8dc960e7481cbf492be1e1a342cf505bbf5c5f1554714dd3f17a9b3c5993c78eee5cfddd260e1ba4f6b4244261a25c292011bd59fd9a428",
 "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000059b124b7a7a3c39a8d76191fe911125f8a8995e52b100ea1b3ce48400a01338bbca4a2e5155e394fe3120909de0d0439f8009106c196fa4f80a468bf48827ec5d96f99e412d1315a4ea98ebebf2bf9c799687d007894a436d14815905c66bea1ae2cafdd89ee8eb0639875ba8aaddb060f0a180d9f7e717b1a44607d45998159",
 "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000003a28251701ccc9156dc685952de478538507c7da67a66bf243b878684be6e02c544b24f7796abee2c7dd519688c12f6d45c363396330cd0f4cb9f4bf038bfe21a01d6c8c0bd0dc70f60ac2d704227427c6fd7ac48265cf22a6a13e410f674855d25b4c0d34fa668cf0106ede491038938d61fd3cf97c2b52161106991d7b0cd1",
 "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000006fe68006349994fbaded993be106e112e3bd5a5498d9cd5f477a6a1c2a38e2898e41b509eb21f1aa6891ef68372646d9e124b3c4abfcf4e77862d45d28964151bd89e05b86e6ad926ce4470470d18cd036d703082cefe87eed2e65e6afa4c3317b8f05e4537af9474188891615516d27e5ca9ecdf8c23a925352bf287dc00d6b"},
};

TEST(DhPka, AgreementKnownAnswers) {
    for (const KatDh &kat : kKatDh) {
        Random_ctx rng{};
        LDH_PKA_ctx a = builtin(kat.p_len, &rng), b = builtin(kat.p_len, &rng);
        const Bytes x1 = from_hex(kat.x1), x2 = from_hex(kat.x2);
        ASSERT_EQ(Tavel_LDH_PKA_set_secret_key(&a, x1.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_set_secret_key(&b, x2.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&a), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&b), 0);
        const auto n = static_cast<size_t>(kat.p_len);
        Bytes y1(n), y2(n), k1(n), k2(n), x(n);
        int32_t len = 0;
        ASSERT_EQ(Tavel_LDH_PKA_get_public_key(&a, y1.data(), &len), 0);
        EXPECT_EQ(len, kat.p_len);
        ASSERT_EQ(Tavel_LDH_PKA_get_public_key(&b, y2.data(), &len), 0);
        EXPECT_EQ(y1, from_hex(kat.y1));
        EXPECT_EQ(y2, from_hex(kat.y2));
        ASSERT_EQ(Tavel_LDH_PKA_get_secret_key(&a, x.data(), &len), 0);
        EXPECT_EQ(x, x1);
        const Bytes before = bytes_of(a);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&a, y2.data(), k1.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&b, y1.data(), k2.data()), 0);
        EXPECT_EQ(k1, from_hex(kat.k));
        EXPECT_EQ(k2, k1);
        EXPECT_EQ(bytes_of(a), before);
        if (kat.p_len == 256) {  // the wide group: 128 leading zero bytes everywhere
            for (const Bytes *v : {&y1, &y2, &k1}) EXPECT_EQ(Bytes(v->begin(), v->begin() + 128), zeros(128));
            Bytes p(256);
            ASSERT_EQ(Tavel_LDH_PKA_get_parms(&a, p.data(), &len, nullptr), 0);
            EXPECT_EQ(Bytes(p.begin(), p.begin() + 128), zeros(128));
        }
        // Without a public value the secret exponent still agrees.
        LDH_PKA_ctx c = builtin(kat.p_len, &rng);
        Tavel_LDH_PKA_set_secret_key(&c, x1.data());
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, y2.data(), k2.data()), 0);
        EXPECT_EQ(k2, k1);
        EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
    }
}

TEST(DhPka, GeneratedPairsAgree) {
    Random_ctx rng{};  // seeds itself
    for (int i = 0; i < 3; ++i) {
        const int32_t p_len = group(i).p_len;
        const auto n = static_cast<size_t>(p_len);
        LDH_PKA_ctx a = builtin(p_len, &rng), b = builtin(p_len, &rng);
        for (LDH_PKA_ctx *c : {&a, &b}) {
            ASSERT_EQ(Tavel_LDH_PKA_gen_secret_key(c), 0);
            ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(c), 0);
            EXPECT_EQ(Tavel_LDH_PKA_gen_secret_key(c), 4);
            EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(c), 4);
        }
        Bytes ya(n), yb(n), ka(n), kb(n);
        int32_t len;
        Tavel_LDH_PKA_get_public_key(&a, ya.data(), &len);
        Tavel_LDH_PKA_get_public_key(&b, yb.data(), &len);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&a, yb.data(), ka.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&b, ya.data(), kb.data()), 0);
        EXPECT_EQ(ka, kb);
        EXPECT_NE(ka, zeros(n));
    }
}

// Custom groups whose p is much shorter than p_len (as in the wide built-in
// group): the public value, the held Montgomery form y*2^(8 p_len) mod p and
// the shared value, computed with Python big integers. x and the peer value
// are the last p_len bytes of eight copies of a 32-byte pattern; g may be
// at or above p.
struct ShortCase {
    int32_t p_len;
    const char *p, *g, *x_pattern, *y, *k, *y_mont;
};
const ShortCase kShortCases[] = {
    {12, "1fffffffffffffff", "3", "3f202c4dc11e94b4b9a048655c38014e20f619832e846e2042e2b6b0cd087e8e",
     "1030af0d2aa0cf31",
     "c97cfe956f8cd7f",
     "1506798c0c2bc34a"},
    {256, "7fffffffffffffffffffffffffffffff", "5", "4572d2990feac6b18f2e09569049383768eb6ea3e31815a761916b92262cc667",
     "58dd6ff835ba8fe7d10a88199b7fc83c",
     "7982c93635dc1076fcb661c02aa8fc96",
     "6ff835ba8fe7d10a88199b7fc83cb1ba"},
    {256, "1ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff", "7", "19b76fd0638d9402bee3135985a528f2c21713c05499df74d0a8a9f98fb272ec",
     "16acc1b251cad87497e2b1017fc0e35d476eeb85c9f01c736b4b3242cdff9233e8e1b6c0f32ce254ecd18f6a5442a317baa8a374160ad21cbae17b1c2a4507a1f0f",
     "1dc8401874a55172ff20aa1e7e59d545477c7167393329f496a9ee67fce1c32f66beff269518a961648ee9682dabe00f99e05285ce08f2d181ebedc7da5ad89fcb4",
     "8a0f43e1f6acc1b251cad87497e2b1017fc0e35d476eeb85c9f01c736b4b3242cdff9233e8e1b6c0f32ce254ecd18f6a5442a317baa8a374160ad21cbae17b1c2a"},
    {16, "1ffffffffffffffffffffff", "20000000000000000000004", "9e0f7e32d3c7b7818b166a240b55899ac55ba36886cd726358ff4d6e94364b89",
     "1d0007d0c1e0416e07d2af6",
     "a1d4465e235dc60a387cd7",
     "1020b703e957b74001f4307"},
};
const char *const kPeerPattern = "2ffc1d06387ef8bb7a34312b6c6c3f691550684508c3ce7ee3889375a18d6fa0";

// A hex number right-aligned in len bytes.
Bytes num(const std::string &hex, size_t len) {
    const Bytes v = from_hex(std::string(hex.size() % 2, '0') + hex);
    return cat(zeros(len - v.size()), v);
}
Bytes pattern(const char *hex, size_t len) {
    Bytes rep;
    for (int i = 0; i < 8; ++i) rep = cat(rep, from_hex(hex));
    return Bytes(rep.end() - static_cast<std::ptrdiff_t>(len), rep.end());
}

TEST(DhPka, ShortModulusInALongerField) {
    for (const ShortCase &cs : kShortCases) {
        const auto n = static_cast<size_t>(cs.p_len);
        const Bytes p = num(cs.p, n), g = num(cs.g, n), x = pattern(cs.x_pattern, n),
                    peer = pattern(kPeerPattern, n);
        Random_ctx rng{};
        LDH_PKA_ctx c;
        Tavel_LDH_PKA_clear(&c);
        ASSERT_EQ(Tavel_LDH_PKA_set_parms(&c, &rng, p.data(), cs.p_len, g.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_set_secret_key(&c, x.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 0);
        EXPECT_EQ(be_words(c.public_key, n / 4), num(cs.y_mont, n)) << cs.p_len;
        Bytes y(n), k(n);
        int32_t len;
        ASSERT_EQ(Tavel_LDH_PKA_get_public_key(&c, y.data(), &len), 0);
        EXPECT_EQ(y, num(cs.y, n)) << cs.p_len;
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, peer.data(), k.data()), 0);
        EXPECT_EQ(k, num(cs.k, n)) << cs.p_len;
    }
}

// A peer value whose residue modulo p is 0, 1 or p - 1 is refused with 17
// before anything is written; other values at or above p act as their residue.
TEST(DhPka, PeerValueChecks) {
    for (int i = 0; i < 3; ++i) {
        const Group &gr = group(i);
        const auto n = static_cast<size_t>(gr.p_len);
        Random_ctx rng{};
        LDH_PKA_ctx c = builtin(gr.p_len, &rng);
        Bytes x(n, 0x5c);
        Tavel_LDH_PKA_set_secret_key(&c, x.data());
        Bytes one = zeros(n), two = zeros(n), pm1 = gr.p, pp1 = gr.p, pp2 = gr.p;
        one[n - 1] = 1;
        two[n - 1] = 2;
        pm1[n - 1] -= 1;  // p is odd: no borrow
        pp1[n - 1] += 1;  // p ends in neither 0xfe nor 0xff
        pp2[n - 1] += 2;
        std::vector<Bytes> refused = {zeros(n), one, pm1, gr.p, pp1};
        if (i == 2) {  // room above p: 2p, 2p + 1, 3p - 1
            const Bytes p2 = add(gr.p, gr.p);
            Bytes p2_1 = p2, p3_1 = add(p2, gr.p);
            p2_1[n - 1] += 1;
            p3_1[n - 1] -= 1;
            refused.insert(refused.end(), {p2, p2_1, p3_1});
        }
        for (const Bytes &peer : refused) {
            Bytes out(n, 0xcc);
            const Bytes before = bytes_of(c);
            EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, peer.data(), out.data()), 17) << i;
            EXPECT_EQ(out, Bytes(n, 0xcc));
            EXPECT_EQ(bytes_of(c), before);
        }
        Bytes k2(n), kp2(n), kmax(n);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, two.data(), k2.data()), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, pp2.data(), kp2.data()), 0);
        EXPECT_EQ(kp2, k2);
        const Bytes ff(n, 0xff);  // far above p in the wide group: reduced, not slow
        EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, ff.data(), kmax.data()), 0);
        EXPECT_EQ(bytes_of(rng), bytes_of(Random_ctx{}));
    }
}

// The shortest group record: p = 23, g = 5 in 4 bytes. Every peer value other
// than 0, 1 and 22 (mod 23) agrees with a plain computation.
TEST(DhPka, TinyGroup) {
    const Bytes p = {0, 0, 0, 23}, g = {0, 0, 0, 5};
    Random_ctx rng{};
    LDH_PKA_ctx c;
    Tavel_LDH_PKA_clear(&c);
    ASSERT_EQ(Tavel_LDH_PKA_set_parms(&c, &rng, p.data(), 4, g.data()), 0);
    auto pow_mod = [](uint64_t b, uint32_t e) {
        uint64_t r = 1;
        for (b %= 23; e != 0; e >>= 1, b = b * b % 23)
            if (e & 1) r = r * b % 23;
        return static_cast<uint32_t>(r);
    };
    // A drawn exponent that takes g to 1 (a multiple of 22) has its public
    // value refused; such a key is cleared and drawn again.
    Bytes xb(4), yb(4);
    int32_t len;
    uint32_t x = 0;
    for (;;) {
        ASSERT_EQ(Tavel_LDH_PKA_gen_secret_key(&c), 0);
        Tavel_LDH_PKA_get_secret_key(&c, xb.data(), &len);
        x = tavel::load_be32(xb.data());
        ASSERT_NE(x, 0u);
        if (pow_mod(5, x) != 1) break;
        EXPECT_EQ(Tavel_LDH_PKA_gen_public_key(&c), TAVEL_BAD_PARAMETER);
        ASSERT_EQ(Tavel_LDH_PKA_clear_secret_key(&c), 0);
    }
    ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 0);
    Tavel_LDH_PKA_get_public_key(&c, yb.data(), &len);
    EXPECT_EQ(tavel::load_be32(yb.data()), pow_mod(5, x));
    for (uint32_t peer : {0u, 1u, 2u, 21u, 22u, 23u, 24u, 45u, 46u, 0xffffffffu}) {
        uint8_t in[4], out[4] = {0xcc, 0xcc, 0xcc, 0xcc};
        tavel::store_be32(in, peer);
        const int st = Tavel_LDH_PKA_gen_mutual_key(&c, in, out);
        const uint32_t res = peer % 23;
        // Refused peers, and a shared value of 1 (the peer's order divides x).
        if (res == 0 || res == 1 || res == 22 || pow_mod(peer, x) == 1) {
            EXPECT_EQ(st, 17) << peer;
            EXPECT_EQ(tavel::load_be32(out), 0xccccccccu);
        } else {
            EXPECT_EQ(st, 0) << peer;
            EXPECT_EQ(tavel::load_be32(out), pow_mod(peer, x)) << peer;
        }
    }
}

// The signature self test hands the context's own public_key field, as it
// lies in memory, to gen_mutual_key as the peer's value.
TEST(DhPka, OwnPublicFieldAsPeerValue) {
    for (int32_t p_len : {64, 128}) {
        Random_ctx rng = forced();
        LDH_PKA_ctx c = builtin(p_len, &rng);
        ASSERT_EQ(Tavel_LDH_PKA_gen_secret_key(&c), 0);
        ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 0);
        Bytes k(static_cast<size_t>(p_len));
        EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, c.public_key, k.data()), 0);
    }
}

TEST(DhPka, KeyEdgeCases) {
    Random_ctx rng{};
    LDH_PKA_ctx c = builtin(128, &rng);
    Bytes x(128);
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<uint8_t>(i * 7 + 1);
    ASSERT_EQ(Tavel_LDH_PKA_set_secret_key(&c, x.data()), 0);
    Bytes out(128);
    int32_t len = 0;
    ASSERT_EQ(Tavel_LDH_PKA_get_secret_key(&c, out.data(), &len), 0);
    EXPECT_EQ(out, x);
    EXPECT_EQ(Tavel_LDH_PKA_get_secret_key(&c, nullptr, &len), 0);
    ASSERT_EQ(Tavel_LDH_PKA_gen_public_key(&c), 0);
    // Clearing and replacing the secret exponent leaves the old public value.
    const Bytes pub = bytes_of(c.public_key);
    ASSERT_EQ(Tavel_LDH_PKA_clear_secret_key(&c), 0);
    EXPECT_EQ(bytes_of(c.secret_key), zeros(256));
    EXPECT_EQ(Tavel_LDH_PKA_gen_mutual_key(&c, out.data(), out.data()), 3);
    ASSERT_EQ(Tavel_LDH_PKA_set_secret_key(&c, out.data()), 0);
    EXPECT_EQ(bytes_of(c.public_key), pub);
    ASSERT_EQ(Tavel_LDH_PKA_clear_public_key(&c), 0);
    EXPECT_EQ(bytes_of(c.public_key), zeros(256));
    EXPECT_EQ(c.flags, 3u);
}

}  // namespace
