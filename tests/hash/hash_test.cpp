// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// GOST R 34.11-94 step and streaming context.
//
// The reference model below follows the algorithm's description literally:
// bytes, A and P by index, psi on 16-bit units applied one at a time, the
// encryptions through the exported Tavel__GOSTE_, message bytes buffered one
// at a time, and a length block computed bytewise from a 64-bit count.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cipher/kernel_forms.hpp"
#include "cipher/sbox.hpp"
#include "frame/frame.hpp"
#include "hash/hash.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Block = std::array<uint8_t, 32>;

using tavel::test::to_hex;

Bytes pattern(size_t n) {  // i*7+3 mod 256, the peers' test pattern
    Bytes m(n);
    for (size_t i = 0; i < n; ++i) m[i] = static_cast<uint8_t>(i * 7 + 3);
    return m;
}

// ---- reference model -------------------------------------------------------

Block ref_a(const Block &y) {
    Block r;
    for (int i = 0; i < 8; ++i) {
        r[i] = y[8 + i];
        r[8 + i] = y[16 + i];
        r[16 + i] = y[24 + i];
        r[24 + i] = static_cast<uint8_t>(y[i] ^ y[8 + i]);
    }
    return r;
}

Block ref_p(const Block &y) {
    Block r;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 8; ++k) r[i + 4 * k] = y[8 * i + k];
    return r;
}

Block ref_psi(const Block &y) {
    Block r;
    for (int j = 0; j < 15; ++j) {
        r[2 * j] = y[2 * j + 2];
        r[2 * j + 1] = y[2 * j + 3];
    }
    for (int b = 0; b < 2; ++b)
        r[30 + b] = static_cast<uint8_t>(y[0 + b] ^ y[2 + b] ^ y[4 + b] ^ y[6 + b] ^ y[24 + b] ^
                                         y[30 + b]);
    return r;
}

Block ref_xor(const Block &x, const Block &y) {
    Block r;
    for (int i = 0; i < 32; ++i) r[i] = static_cast<uint8_t>(x[i] ^ y[i]);
    return r;
}

uint32_t le(const uint8_t *p) {
    return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

Block ref_step(uint32_t *T, const Block &H, const Block &M) {
    static const uint8_t c3_bytes[32] = {
        0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00, 0xff, 0x00,
        0x00, 0xff, 0xff, 0x00, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0xff, 0xff, 0x00, 0xff};
    Block c3;
    std::memcpy(c3.data(), c3_bytes, 32);
    Block U = H, V = M, K[4];
    K[0] = ref_p(ref_xor(U, V));
    U = ref_a(U);
    V = ref_a(ref_a(V));
    K[1] = ref_p(ref_xor(U, V));
    U = ref_xor(ref_a(U), c3);
    V = ref_a(ref_a(V));
    K[2] = ref_p(ref_xor(U, V));
    U = ref_a(U);
    V = ref_a(ref_a(V));
    K[3] = ref_p(ref_xor(U, V));
    Block S;
    for (int i = 0; i < 4; ++i) {
        uint32_t key[8], in[2] = {le(&H[8 * i]), le(&H[8 * i + 4])}, out[2];
        for (int w = 0; w < 8; ++w) key[w] = le(&K[i][4 * w]);
        Tavel__GOSTE_(T, key, in, out);
        for (int b = 0; b < 4; ++b) {
            S[8 * i + b] = static_cast<uint8_t>(out[0] >> (8 * b));
            S[8 * i + 4 + b] = static_cast<uint8_t>(out[1] >> (8 * b));
        }
    }
    for (int r = 0; r < 12; ++r) S = ref_psi(S);
    S = ref_psi(ref_xor(S, M));
    S = ref_xor(S, H);
    for (int r = 0; r < 61; ++r) S = ref_psi(S);
    return S;
}

void ref_add(Block &acc, const Block &x) {
    unsigned c = 0;
    for (int j = 0; j < 32; ++j) {
        const unsigned t = acc[j] + x[j] + c;
        acc[j] = static_cast<uint8_t>(t);
        c = t >> 8;
    }
}

struct RefCtx {
    uint32_t *T;
    Block block{}, chain{}, sum{};
    uint64_t count = 0;
    int fill = 0;

    void update(const uint8_t *p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            if (fill == 32) {
                chain = ref_step(T, chain, block);
                ref_add(sum, block);
                count += 32;
                fill = 0;
            }
            block[fill++] = p[i];
        }
    }
    Block final() {
        Block h = chain, s = sum;
        uint64_t total = count;
        if (fill != 0) {
            for (int i = fill; i < 32; ++i) block[i] = 0;
            h = ref_step(T, h, block);
            ref_add(s, block);
            total += static_cast<uint64_t>(fill);
        } else {
            h = ref_step(T, h, s);
            total = 0;
        }
        Block len{};  // 8 * total, bytewise with carries
        unsigned carry = 0;
        for (int j = 0; j < 32; ++j) {
            const unsigned byte = j < 8 ? static_cast<unsigned>((total >> (8 * j)) & 0xff) : 0;
            const unsigned t = byte * 8 + carry;
            len[j] = static_cast<uint8_t>(t);
            carry = t >> 8;
        }
        h = ref_step(T, h, len);
        return ref_step(T, h, s);
    }
};

// Every field of the context against the model.
void expect_same(const R34_11_1994_ctx &c, const RefCtx &r) {
    uint8_t chain[32];
    for (int i = 0; i < 8; ++i) tavel::store_le32(chain + 4 * i, c.chain[i]);
    EXPECT_EQ(to_hex(c.block, 32), to_hex(r.block.data(), 32));
    EXPECT_EQ(to_hex(chain, 32), to_hex(r.chain.data(), 32));
    EXPECT_EQ(to_hex(c.sum, 32), to_hex(r.sum.data(), 32));
    EXPECT_EQ(c.count, static_cast<uint32_t>(r.count));
    EXPECT_EQ(c.count_high, static_cast<uint32_t>(r.count >> 32));
    EXPECT_EQ(c.fill, r.fill);
}

// The CryptoPro parameter set (RFC 4357), rows K8 first.
const uint8_t kCryptoProRows[8][16] = {
    {1, 3, 10, 9, 5, 11, 4, 15, 8, 6, 7, 14, 13, 0, 2, 12},   // K8
    {13, 14, 4, 1, 7, 0, 5, 10, 3, 12, 8, 15, 6, 2, 9, 11},   // K7
    {7, 6, 2, 4, 13, 9, 15, 0, 10, 1, 5, 11, 8, 14, 12, 3},   // K6
    {7, 6, 4, 11, 9, 12, 2, 10, 1, 8, 0, 14, 15, 13, 3, 5},   // K5
    {4, 10, 7, 12, 0, 15, 2, 8, 14, 1, 6, 5, 13, 11, 9, 3},   // K4
    {7, 15, 12, 14, 9, 4, 1, 0, 3, 11, 5, 2, 6, 10, 8, 13},   // K3
    {5, 15, 4, 0, 2, 13, 11, 9, 1, 7, 6, 3, 12, 14, 10, 8},   // K2
    {10, 4, 5, 6, 8, 1, 3, 7, 13, 12, 14, 0, 9, 2, 11, 15},   // K1
};

// The boxes the hash is tested under: the two well-known ones (which take
// the precomputed wide tables) and one of random rows (which does not).
enum class Box { test, cryptopro, random };
constexpr Box kBoxes[] = {Box::test, Box::cryptopro, Box::random};
const char *box_name(Box b) {
    return b == Box::test ? "test box" : b == Box::cryptopro ? "CryptoPro box" : "random box";
}

// ---- fixture ---------------------------------------------------------------

class Hash : public ::testing::Test {
protected:
    G28147_1989_sbox sbox = tavel::cipher::default_sbox;
    Random_ctx rng{};
    R34_11_1994_ctx ctx{};
    std::mt19937 gen{20260101};

    void start(const void *sv = nullptr) {
        ASSERT_EQ(Tavel_R34_11_1994_clear(&ctx), 0);
        ASSERT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, &rng, sv), 0);
    }
    std::string digest(const Bytes &m) {
        start();
        const uint8_t none = 0;  // data must not be null, also for no bytes
        EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, m.empty() ? &none : m.data(),
                                           static_cast<int32_t>(m.size())),
                  0);
        uint8_t out[32];
        EXPECT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
        return to_hex(out, 32);
    }
    Bytes random_bytes(size_t n) {
        Bytes b(n);
        for (auto &x : b) x = static_cast<uint8_t>(gen());
        return b;
    }
    uint32_t *T() { return &sbox.lookup[0][0]; }
    void use_box(Box b) {
        if (b == Box::test) {
            sbox = tavel::cipher::default_sbox;
            return;
        }
        if (b == Box::cryptopro) {
            std::memcpy(sbox.rows, kCryptoProRows, sizeof kCryptoProRows);
        } else {
            for (auto &row : sbox.rows)
                for (auto &e : row) e = static_cast<uint8_t>(gen() & 15);
        }
        tavel::cipher::expand_sbox(sbox.rows, sbox.lookup);
    }
};

Bytes ascii(const char *s) { return Bytes(s, s + std::strlen(s)); }

TEST_F(Hash, KnownAnswersWithTestParameters) {
    const struct {
        Bytes msg;
        const char *hash;
    } cases[] = {
        {ascii("This is message, length=32 bytes"),
         "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
        {ascii("Suppose the original message has length = 50 bytes"),
         "471aba57a60a770d3a76130635c1fbea4ef14de51f78b4ae57dd893b62f55208"},
        // One zero padding block, then length and sum (peers that skip the
        // padding block print ce85b99c... instead).
        {Bytes{}, "891d358a84c6033cf17bac82d77bb5d6791695a08ffce3768d39fbcacf8b29bd"},
        // Peer output (libgcrypt, nettle, rhash agree).
        {ascii("abc"), "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
        {pattern(1), "08bff65fead7b35f85da5de88509124921df0acb26f32b0c9eab966436d2780e"},
        {pattern(31), "a1560bede0c43379eb881b25d2f653871b73cbef021c3c884c1218f8cddf5f61"},
        {pattern(32), "1ed2cea47a3d011ae7caf0b4775a8bab3bbcebb502f3b82fe25f65ebc1c19e90"},
        {pattern(33), "99e401b13ad01260a8cf160546d2243008013f73b7185e987729145f227ec000"},
        {pattern(64), "89d6a3abb22ee423fd742cadec06130933693dd0ff908fa0f46761622d5c3798"},
        {pattern(100), "d4026116522e5187d5d785a136f27f070c01a2b783f8db461c1f6768da6a2db5"},
        {pattern(1000), "b02c22ac1faf27606954c551d292125c963bb16ad6ce1308cca91913c5cbf7fd"},
    };
    for (const auto &c : cases) EXPECT_EQ(digest(c.msg), c.hash) << "length " << c.msg.size();
}

// Peer output.
TEST_F(Hash, KnownAnswersWithCryptoProParameters) {
    std::memcpy(sbox.rows, kCryptoProRows, sizeof kCryptoProRows);
    const struct {
        Bytes msg;
        const char *hash;
    } cases[] = {
        {ascii("This is message, length=32 bytes"),
         "2cefc2f7b7bdc514e18ea57fa74ff357e7fa17d652c75f69cb1be7893ede48eb"},
        {ascii("Suppose the original message has length = 50 bytes"),
         "c3730c5cbccacf915ac292676f21e8bd4ef75331d9405e5f1a61dc3130a65011"},
        {ascii("abc"), "b285056dbf18d7392d7677369524dd14747459ed8143997e163b2986f92fd42c"},
        {pattern(1), "40fa9568b3d5490fd4b4ba7d848022c26bd791d80eb6b44e1a0140f4746b105c"},
        {pattern(31), "cbe7eef1639863045ee46acf29ede6d10495c51abbcb5a4b335778f9d2f90cf9"},
        {pattern(32), "6d442775f62166a8613cc2643a80b860161e32562cc972f3bdada5bb445fa4d8"},
        {pattern(33), "c66bf407245507dd5aa2456e66208feb4bcd7b3f359e035a2578acfd8aa9e0eb"},
        {pattern(50), "bb916f747ac8071c2932c227ab15a08849cd8c71be3eee077abd8855df163c1b"},
        {pattern(64), "c294f6af520c1264abc665b866990995040afae797da14a8069903c6a84f0cdf"},
        {pattern(1000), "a18d34d7231f0eb492b98ae3aed19ba397920f5b95984afb4f8fe48f4193f738"},
    };
    for (const auto &c : cases) EXPECT_EQ(digest(c.msg), c.hash) << "length " << c.msg.size();
}

// The step, and its rotated-table form used for long runs, against the model
// under random substitution boxes (also with entries above 15), H and M; M
// is never written, also when it is the context's own block.
TEST_F(Hash, StepMatchesModelAndLeavesMAlone) {
    static tavel::hash::rotated_tables rotated;
    for (int trial = 0; trial < 40; ++trial) {
        const unsigned entry_mask = trial % 5 == 4 ? 255 : 15;
        for (auto &row : sbox.rows)
            for (auto &e : row) e = static_cast<uint8_t>(gen() & entry_mask);
        tavel::cipher::expand_sbox(sbox.rows, sbox.lookup);
        tavel::hash::make_rotated_tables(T(), rotated);
        const Bytes hb = random_bytes(32);
        Block H, M;
        std::memcpy(H.data(), hb.data(), 32);
        const Bytes mb = trial % 4 == 0 ? Bytes(32, 0) : random_bytes(32);
        std::memcpy(M.data(), mb.data(), 32);
        const Block want = ref_step(T(), H, M);

        uint32_t h[8];
        for (int i = 0; i < 8; ++i) h[i] = le(&H[4 * i]);
        Block m = M;
        tavel::hash::R34_11_1994_step(T(), h, m.data());
        uint8_t got[32];
        for (int i = 0; i < 8; ++i) tavel::store_le32(got + 4 * i, h[i]);
        EXPECT_EQ(to_hex(got, 32), to_hex(want.data(), 32)) << "trial " << trial;
        EXPECT_EQ(m, M);

        for (int i = 0; i < 8; ++i) h[i] = le(&H[4 * i]);
        tavel::hash::step_rotated(rotated, h, m.data());
        for (int i = 0; i < 8; ++i) tavel::store_le32(got + 4 * i, h[i]);
        EXPECT_EQ(to_hex(got, 32), to_hex(want.data(), 32)) << "rotated, trial " << trial;
        EXPECT_EQ(m, M);
    }
    // The wide tables of the two well-known boxes, in every form of the step.
    for (const Box box : {Box::test, Box::cryptopro}) {
        use_box(box);
        const tavel::hash::wide_tables *wide = tavel::hash::known_wide_tables(sbox.rows, T());
        ASSERT_NE(wide, nullptr) << box_name(box);
        for (const auto &form : tavel::test::kernel_forms()) {
            tavel::test::ForcedForm forced(form);
            for (int trial = 0; trial < 8; ++trial) {
                const Bytes hb = random_bytes(32), mb = random_bytes(32);
                Block H, M;
                std::memcpy(H.data(), hb.data(), 32);
                std::memcpy(M.data(), mb.data(), 32);
                const Block want = ref_step(T(), H, M);
                uint32_t h[8];
                for (int i = 0; i < 8; ++i) h[i] = le(&H[4 * i]);
                Block m = M;
                tavel::hash::step_wide(*wide, h, m.data());
                uint8_t got[32];
                for (int i = 0; i < 8; ++i) tavel::store_le32(got + 4 * i, h[i]);
                EXPECT_EQ(to_hex(got, 32), to_hex(want.data(), 32))
                    << box_name(box) << ", " << form.name << ", trial " << trial;
                EXPECT_EQ(m, M);
            }
        }
    }
    // H = 0, M = 0 under the test parameters: the first step of the empty message.
    sbox = tavel::cipher::default_sbox;
    start();
    uint8_t out[32];
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
    EXPECT_EQ(to_hex(ctx.block, 32), std::string(64, '0'));
}

// A box is taken for a well-known one only when its lookup tables hold that
// box's expansion exactly: one changed word anywhere, or rows changed after
// the expansion, and the hash follows the record's tables as the model does.
TEST_F(Hash, WideTablesOnlyForExactlyKnownTables) {
    using tavel::hash::known_wide_tables;
    use_box(Box::test);
    const auto *test_wide = known_wide_tables(sbox.rows, T());
    use_box(Box::cryptopro);
    const auto *cryptopro_wide = known_wide_tables(sbox.rows, T());
    EXPECT_NE(test_wide, nullptr);
    EXPECT_NE(cryptopro_wide, nullptr);
    EXPECT_NE(test_wide, cryptopro_wide);
    use_box(Box::random);
    EXPECT_EQ(known_wide_tables(sbox.rows, T()), nullptr);

    const Bytes msg = random_bytes(700);
    const struct {
        Box box;
        int word;        // lookup word changed, or -1
        uint32_t flip;   // XORed into it
        int row_entry;   // rows entry changed after the expansion, or -1
    } cases[] = {
        {Box::test, 0, 1, -1},          {Box::test, 1023, 0x80000000u, -1},
        {Box::test, 300, 0x00010000u, -1}, {Box::test, 700, 0x100u, -1},
        {Box::cryptopro, 512, 0x40u, -1}, {Box::cryptopro, 255, 0x01000000u, -1},
        {Box::test, -1, 0, 5},          {Box::cryptopro, -1, 0, 127},
    };
    for (const auto &c : cases) {
        use_box(c.box);
        start();
        if (c.word >= 0) T()[c.word] ^= c.flip;
        if (c.row_entry >= 0) sbox.rows[c.row_entry / 16][c.row_entry % 16] ^= 1;
        EXPECT_EQ(known_wide_tables(sbox.rows, T()), nullptr) << c.word << " " << c.row_entry;
        RefCtx ref{T()};
        for (size_t n : {size_t{40}, size_t{660}}) {
            const size_t at = n == 40 ? 0 : 40;
            ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data() + at, static_cast<int32_t>(n)), 0);
            ref.update(msg.data() + at, n);
        }
        expect_same(ctx, ref);
        uint8_t out[32];
        ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
        const Block want = ref.final();
        EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32)) << c.word << " " << c.row_entry;
    }
}

TEST(HashAdd, CarriesAndReturnsCarryOut) {
    const struct {
        Bytes acc, x, sum;
        uint32_t carry;
    } cases[] = {
        {Bytes(32, 0xff), [] { Bytes b(32, 0); b[0] = 1; return b; }(), Bytes(32, 0), 1},
        {[] { Bytes b(32, 0); b[0] = 0xff; b[1] = 0xff; return b; }(),
         [] { Bytes b(32, 0); b[0] = 2; return b; }(),
         [] { Bytes b(32, 0); b[0] = 1; b[2] = 1; return b; }(), 0},
        {Bytes(32, 0x80), Bytes(32, 0x80), [] { Bytes b(32, 1); b[0] = 0; return b; }(), 1},
    };
    for (const auto &c : cases) {
        Bytes acc = c.acc;
        EXPECT_EQ(tavel::hash::R34_11_1994_add(32, acc.data(), c.x.data()), c.carry);
        EXPECT_EQ(acc, c.sum);
        // The word form used per block gives the same.
        uint32_t aw[8], xw[8];
        for (int i = 0; i < 8; ++i) {
            aw[i] = le(&c.acc[4 * i]);
            xw[i] = le(&c.x[4 * i]);
        }
        EXPECT_EQ(tavel::hash::add256(aw, xw), c.carry);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(aw[i], le(&c.sum[4 * i]));
    }
    Bytes acc(4, 0xff), x(4, 1);
    EXPECT_EQ(tavel::hash::R34_11_1994_add(0, acc.data(), x.data()), 0u);
    EXPECT_EQ(tavel::hash::R34_11_1994_add(-1, acc.data(), x.data()), 0u);
    EXPECT_EQ(acc, Bytes(4, 0xff));
}

// Updates of random sizes (zero included): every field after every call,
// and every final, equal the byte-at-a-time model.
// In every form of the step (SSE2, portable), short updates and long ones
// (rotated tables) alike, under the well-known boxes (wide tables) and others.
TEST_F(Hash, AnySplittingMatchesByteModel) {
    const size_t lengths[] = {0, 1, 31, 32, 33, 63, 64, 65, 96, 97, 200, 1000, 4099};
    for (const Box box : kBoxes)
    for (const auto &form : tavel::test::kernel_forms())
    for (size_t len : lengths) {
        SCOPED_TRACE(form.name);
        SCOPED_TRACE(box_name(box));
        use_box(box);
        tavel::test::ForcedForm forced(form);
        for (int split = 0; split < 6; ++split) {
            const Bytes msg = random_bytes(len);
            start();
            RefCtx ref{T()};
            const uint8_t none = 0;
            size_t pos = 0;
            while (pos < len) {
                size_t n = split == 0 ? len : gen() % (split < 3 ? 5 : 150);
                if (n > len - pos) n = len - pos;
                const uint8_t *p = len == 0 ? &none : msg.data() + pos;
                ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, p, static_cast<int32_t>(n)), 0);
                ref.update(msg.data() + pos, n);
                expect_same(ctx, ref);
                pos += n;
                if (gen() % 7 == 0) {  // a final mid-way, then carry on
                    uint8_t out[32];
                    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
                    const Block want = ref.final();
                    EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32));
                    expect_same(ctx, ref);
                }
            }
            uint8_t out[32], again[32];
            ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
            const Block want = ref.final();
            EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32)) << "length " << len << " split " << split;
            ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, again), 0);
            EXPECT_EQ(to_hex(again, 32), to_hex(out, 32));
            expect_same(ctx, ref);
        }
    }
}

TEST_F(Hash, UpdateAfterFinalContinuesTheMessage) {
    const Bytes msg = pattern(100);
    start();
    uint8_t out[32];
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data(), 40), 0);
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
    EXPECT_EQ(to_hex(out, 32), digest(Bytes(msg.begin(), msg.begin() + 40)));
    R34_11_1994_ctx again{};
    Tavel_R34_11_1994_clear(&again);
    ASSERT_EQ(Tavel_R34_11_1994_init(&again, &sbox, &rng, nullptr), 0);
    ASSERT_EQ(Tavel_R34_11_1994_update(&again, msg.data(), 40), 0);
    ASSERT_EQ(Tavel_R34_11_1994_final(&again, out), 0);
    ASSERT_EQ(Tavel_R34_11_1994_update(&again, msg.data() + 40, 60), 0);
    ASSERT_EQ(Tavel_R34_11_1994_final(&again, out), 0);
    EXPECT_EQ(to_hex(out, 32), "d4026116522e5187d5d785a136f27f070c01a2b783f8db461c1f6768da6a2db5");
}

TEST_F(Hash, ThirtyTwoByteMessageWaitsForFinal) {
    const Bytes msg = ascii("This is message, length=32 bytes");
    start();
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data(), 32), 0);
    EXPECT_EQ(ctx.fill, 32);
    EXPECT_EQ(ctx.count, 0u);
    EXPECT_EQ(std::memcmp(ctx.block, msg.data(), 32), 0);
    for (uint32_t w : ctx.chain) EXPECT_EQ(w, 0u);
    uint8_t out[32];
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
    EXPECT_EQ(to_hex(out, 32), "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa");
    EXPECT_EQ(ctx.fill, 32);
    EXPECT_EQ(ctx.count, 0u);
}

TEST_F(Hash, StartVector) {
    // Null and all-zero give the same context.
    R34_11_1994_ctx a{}, b{};
    const uint8_t zero[32] = {};
    Tavel_R34_11_1994_clear(&a);
    Tavel_R34_11_1994_clear(&b);
    ASSERT_EQ(Tavel_R34_11_1994_init(&a, &sbox, &rng, nullptr), 0);
    ASSERT_EQ(Tavel_R34_11_1994_init(&b, &sbox, &rng, zero), 0);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);

    // Each 4-byte group is reversed into the chaining value.
    const Bytes sv = random_bytes(32);
    start(sv.data());
    uint8_t chain[32];
    std::memcpy(chain, ctx.chain, 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(chain[i], sv[(i & ~3) + 3 - (i & 3)]);

    // The hash from that start vector is the model's from H0 = the reversed bytes.
    const Bytes msg = random_bytes(77);
    RefCtx ref{T()};
    std::memcpy(ref.chain.data(), chain, 32);
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data(), 77), 0);
    ref.update(msg.data(), 77);
    uint8_t out[32];
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
    const Block want = ref.final();
    EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32));

    // A start vector equal to a hash result is a different chaining value.
    uint8_t result[32];
    std::memcpy(result, out, 32);
    start(result);
    EXPECT_NE(std::memcmp(ctx.chain, result, 32), 0);
}

// Byte counts past 2^29 and 2^32, set directly in the context and in the model.
TEST_F(Hash, LengthBeyondThirtyTwoBits) {
    const uint64_t counts[] = {0x1fffffe0u,         0x20000000u,          0x3fffffe0u,
                               0xffffffe0u,         0x100000000u,         0x123456789abcdee0u,
                               0x7fffffffffffffe0u, 0xffffffffffffff00u};
    for (uint64_t count : counts) {
        for (int tail : {1, 17, 32}) {
            const Bytes msg = random_bytes(32 + static_cast<size_t>(tail));
            start();
            RefCtx ref{T()};
            ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data(), static_cast<int32_t>(msg.size())), 0);
            ref.update(msg.data(), msg.size());
            ctx.count = static_cast<uint32_t>(count);
            ctx.count_high = static_cast<uint32_t>(count >> 32);
            ref.count = count;
            uint8_t out[32];
            ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
            const Block want = ref.final();
            EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32)) << std::hex << count << " + " << tail;
        }
    }
    // The low word carries into the high word as blocks are processed.
    start();
    RefCtx ref{T()};
    const Bytes msg = random_bytes(32 * 5 + 3);
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data(), 32), 0);
    ref.update(msg.data(), 32);
    ctx.count = 0xffffffa0u;
    ref.count = 0xffffffa0u;
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, msg.data() + 32, static_cast<int32_t>(msg.size() - 32)), 0);
    ref.update(msg.data() + 32, msg.size() - 32);
    expect_same(ctx, ref);
    EXPECT_EQ(ctx.count_high, 1u);
    EXPECT_EQ(ctx.count, 0x40u);  // 0xffffffa0 + 5 blocks
    uint8_t out[32];
    ASSERT_EQ(Tavel_R34_11_1994_final(&ctx, out), 0);
    const Block want = ref.final();
    EXPECT_EQ(to_hex(out, 32), to_hex(want.data(), 32));
}

TEST_F(Hash, StatusesInOrderAndFailuresChangeNothing) {
    uint8_t out[32], out0[32];
    std::memset(out, 0x5a, 32);
    std::memcpy(out0, out, 32);
    const uint8_t byte = 1;

    // Init: null sbox first, then the record is expanded, then ctx / rng, then the flag.
    G28147_1989_sbox fresh{};
    std::memcpy(fresh.rows, sbox.rows, sizeof fresh.rows);
    EXPECT_EQ(Tavel_R34_11_1994_init(&ctx, nullptr, &rng, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_init(nullptr, &fresh, &rng, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(fresh.lookup, sbox.lookup, sizeof fresh.lookup), 0);

    Tavel_R34_11_1994_clear(&ctx);
    const R34_11_1994_ctx cleared = ctx;
    EXPECT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, nullptr, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(std::memcmp(&ctx, &cleared, sizeof ctx), 0);

    // Operations on a cleared context.
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, &byte, 1), TAVEL_NOT_INIT);
    EXPECT_EQ(Tavel_R34_11_1994_final(&ctx, out), TAVEL_NOT_INIT);
    EXPECT_EQ(std::memcmp(&ctx, &cleared, sizeof ctx), 0);
    EXPECT_EQ(std::memcmp(out, out0, 32), 0);

    // Null pointers before the state test, also for a count of 0.
    EXPECT_EQ(Tavel_R34_11_1994_update(nullptr, &byte, 1), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, nullptr, 0), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_final(nullptr, out), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_final(&ctx, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_clear(nullptr), TAVEL_NULL_ARG);

    // On an initialised context with data in it.
    start();
    ASSERT_EQ(Tavel_R34_11_1994_update(&ctx, out0, 20), 0);
    const R34_11_1994_ctx busy = ctx;
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, nullptr, 5), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_final(&ctx, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, &rng, out0), TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_R34_11_1994_init(&ctx, &sbox, nullptr, nullptr), TAVEL_NULL_ARG);
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, &byte, 0), 0);
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, &byte, -5), 0);
    EXPECT_EQ(std::memcmp(&ctx, &busy, sizeof ctx), 0);

    // A stale record with a non-zero flag is refused unchanged; the hash
    // functions require the flag to be exactly 1 and ignore the magic.
    R34_11_1994_ctx stale;
    std::memset(&stale, 0x33, sizeof stale);
    const R34_11_1994_ctx stale0 = stale;
    EXPECT_EQ(Tavel_R34_11_1994_init(&stale, &sbox, &rng, nullptr), TAVEL_ALREADY_INIT);
    EXPECT_EQ(Tavel_R34_11_1994_update(&stale, &byte, 1), TAVEL_NOT_INIT);
    EXPECT_EQ(Tavel_R34_11_1994_final(&stale, out), TAVEL_NOT_INIT);
    EXPECT_EQ(std::memcmp(&stale, &stale0, sizeof stale), 0);
    ctx.magic = 0x12345678u;
    EXPECT_EQ(Tavel_R34_11_1994_update(&ctx, &byte, 1), 0);

    // Flag 0 and a foreign magic: cleared, stamped and initialised.
    std::memset(&stale, 0x33, sizeof stale);
    stale.initialised = 0;
    ASSERT_EQ(Tavel_R34_11_1994_init(&stale, &sbox, &rng, nullptr), 0);
    EXPECT_EQ(stale.magic, TAVEL_MAGIC_HASH);
    EXPECT_EQ(stale.initialised, 1u);
    EXPECT_EQ(to_hex(stale.block, 32), std::string(64, '0'));
    EXPECT_EQ(stale.count_high, 0u);

    // Clear zeroes every byte but the magic.
    R34_11_1994_ctx zero{};
    zero.magic = TAVEL_MAGIC_HASH;
    EXPECT_EQ(Tavel_R34_11_1994_clear(&stale), 0);
    EXPECT_EQ(std::memcmp(&stale, &zero, sizeof zero), 0);
}

}  // namespace
