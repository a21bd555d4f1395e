// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// Constant-time check, run under valgrind memcheck: every secret (keys,
// nonces, masks, the generator's state, secret exponents and scalars) is
// marked undefined, so a branch or a memory index that depends on one is
// reported as a use of an uninitialised value. Public results (ciphertext,
// public keys, signatures, shared values) are marked defined again before
// the program looks at them. Reports that are allowed, or known and still to
// be mended, are listed in constant_time.supp; scenarios known to branch on
// secrets still are marked pending; any other report fails the check.
//
// Outside valgrind the macros do nothing and the program only runs the calls.
#include <valgrind/memcheck.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "support/test_support.hpp"
#include "tavel.h"

namespace {

int failures = 0;

template <class T>
void secret(T *p, std::size_t n = sizeof(T)) {
    VALGRIND_MAKE_MEM_UNDEFINED(p, n);
}
template <class T>
void published(T *p, std::size_t n = sizeof(T)) {
    VALGRIND_MAKE_MEM_DEFINED(p, n);
}

void expect(bool ok, const char *what) {
    if (!ok) {
        std::fprintf(stderr, "ct: %s failed\n", what);
        ++failures;
    }
}

// Scenarios whose paths are known not to be free of secret-dependent
// branches yet: their reports are shown but do not fail the check.
enum class Known { clean, pending };

int failing_scenarios = 0;

// Runs one named scenario and says how many new memcheck reports it made.
template <class F>
void scenario(const char *name, Known known, F f) {
    const unsigned long before = VALGRIND_COUNT_ERRORS;
    f();
    const unsigned long made = VALGRIND_COUNT_ERRORS - before;
    const bool pending = known == Known::pending;
    std::printf("ct: %-48s %6lu report(s)%s\n", name, made,
                made == 0 ? "" : pending ? "  (known, still to be mended)" : "  FAIL");
    if (made != 0 && !pending) ++failing_scenarios;
}

// A generator in a fixed state whose words are then secret.
Random_ctx secret_rng(uint32_t base) {
    Random_ctx r = tavel::test::forced_rng(base);
    secret(r.gen, sizeof r.gen);
    secret(r.saved_gen, sizeof r.saved_gen);
    return r;
}

struct CipherInputs {
    G28147_1989_sbox sbox = tavel::test::test_sbox();
    Random_ctx rng = secret_rng(0x1234567u);
    uint8_t key[32];
    uint8_t iv[8];
    uint8_t data[600];
    uint8_t out[600];
    CipherInputs() {
        for (int i = 0; i < 32; ++i) key[i] = static_cast<uint8_t>(i * 29 + 5);
        for (int i = 0; i < 8; ++i) iv[i] = static_cast<uint8_t>(i * 3 + 1);
        for (int i = 0; i < 600; ++i) data[i] = static_cast<uint8_t>(i * 7);
        secret(key, sizeof key);
        secret(data, sizeof data);  // plaintext is secret too
    }
};

// Lengths that reach the one-block, batched and table-rotating paths.
constexpr int32_t kLengths[] = {1, 7, 8, 13, 64, 200, 600};

void cipher_modes() {
    scenario("28147 simple replacement init/encrypt/decrypt", Known::clean, [] {
        CipherInputs in;
        G28147_1989_block_ctx c;
        Tavel_G28147_1989_block_clear(&c);
        expect(Tavel_G28147_1989_block_init(&c, &in.sbox, &in.rng, in.key) == 0, "block init");
        for (int32_t n : {1, 3, 16, 75}) {
            expect(Tavel_G28147_1989_block_encrypt(&c, in.data, in.out, n) == 0, "block enc");
            expect(Tavel_G28147_1989_block_decrypt(&c, in.out, in.out, n) == 0, "block dec");
        }
    });
    scenario("28147 gamma init/crypt", Known::clean, [] {
        CipherInputs in;
        G28147_1989_gamma_ctx c;
        Tavel_G28147_1989_gamma_clear(&c);
        expect(Tavel_G28147_1989_gamma_init(&c, &in.sbox, &in.rng, in.key, in.iv) == 0,
               "gamma init");
        for (int32_t n : kLengths)
            expect(Tavel_G28147_1989_gamma_crypt(&c, in.data, in.out, n) == 0, "gamma crypt");
    });
    scenario("28147 gamma with feedback init/encrypt/decrypt", Known::clean, [] {
        CipherInputs in;
        G28147_1989_gamma_ofb_ctx c;
        Tavel_G28147_1989_gamma_ofb_clear(&c);
        expect(Tavel_G28147_1989_gamma_ofb_init(&c, &in.sbox, &in.rng, in.key, in.iv) == 0,
               "ofb init");
        for (int32_t n : kLengths) {
            expect(Tavel_G28147_1989_gamma_ofb_encrypt(&c, in.data, in.out, n) == 0, "ofb enc");
            expect(Tavel_G28147_1989_gamma_ofb_decrypt(&c, in.out, in.out, n) == 0, "ofb dec");
        }
    });
    scenario("28147 MAC init/update/final", Known::clean, [] {
        CipherInputs in;
        G28147_1989_mac_ctx c;
        Tavel_G28147_1989_mac_clear(&c);
        expect(Tavel_G28147_1989_mac_init(&c, &in.sbox, &in.rng, in.key, in.iv) == 0, "mac init");
        uint8_t mac[8];
        for (int32_t n : kLengths) {
            expect(Tavel_G28147_1989_mac_update(&c, in.data, n) == 0, "mac update");
            G28147_1989_mac_ctx f = c;
            expect(Tavel_G28147_1989_mac_final(&f, mac) == 0, "mac final");
        }
    });
    scenario("34.11 hash of secret data", Known::clean, [] {
        CipherInputs in;
        R34_11_1994_ctx c;
        Tavel_R34_11_1994_clear(&c);
        expect(Tavel_R34_11_1994_init(&c, &in.sbox, &in.rng, nullptr) == 0, "hash init");
        uint8_t h[32];
        for (int32_t n : kLengths) expect(Tavel_R34_11_1994_update(&c, in.data, n) == 0, "update");
        expect(Tavel_R34_11_1994_final(&c, h) == 0, "hash final");
    });
    scenario("Tavel_Gen_SecretKey_", Known::clean, [] {
        Random_ctx rng = secret_rng(0x9e3779b9u);
        uint8_t out[32 * 9];
        for (int32_t n : {1, 2, 9}) expect(Tavel_Gen_SecretKey_(&rng, out, n) == 0, "gen key");
    });
}

void sign94() {
    for (int32_t p_len : {64, 128}) {
        Random_ctx rng = secret_rng(0x51ed270bu);
        LR34_10_1994_ctx c;
        Tavel_LR34_10_1994_clear(&c);
        expect(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, p_len, nullptr, 32, nullptr) == 0,
               "94 set_parms");
        scenario(p_len == 64 ? "34.10-94 (512) key generation" : "34.10-94 (1024) key generation",
                 Known::clean, [&c] {
                     expect(Tavel_LR34_10_1994_gen_secret_key(&c) == 0, "94 gen secret");
                     expect(Tavel_LR34_10_1994_gen_public_key(&c) == 0, "94 gen public");
                     published(c.public_key, sizeof c.public_key);
                 });
        scenario(p_len == 64 ? "34.10-94 (512) signing" : "34.10-94 (1024) signing",
                 Known::clean, [&c] {
                     uint8_t hash[32], sig[64];
                     for (int i = 0; i < 32; ++i) hash[i] = static_cast<uint8_t>(i + 100);
                     for (int round = 0; round < 2; ++round) {
                         expect(Tavel_LR34_10_1994_sign(&c, hash, sig) == 0, "94 sign");
                         published(sig, sizeof sig);
                         expect(Tavel_LR34_10_1994_verify(&c, hash, sig) == 0, "94 verify");
                     }
                 });
    }
    scenario("DH keys and agreement", Known::clean, [] {
        for (int32_t p_len : {64, 128}) {
            Random_ctx rng = secret_rng(0x2545f491u);
            LDH_PKA_ctx a, b;
            Tavel_LDH_PKA_clear(&a);
            Tavel_LDH_PKA_clear(&b);
            expect(Tavel_LDH_PKA_set_parms(&a, &rng, nullptr, p_len, nullptr) == 0, "dh parms");
            expect(Tavel_LDH_PKA_set_parms(&b, &rng, nullptr, p_len, nullptr) == 0, "dh parms");
            expect(Tavel_LDH_PKA_gen_secret_key(&a) == 0, "dh gen secret");
            expect(Tavel_LDH_PKA_gen_secret_key(&b) == 0, "dh gen secret");
            expect(Tavel_LDH_PKA_gen_public_key(&a) == 0, "dh gen public");
            expect(Tavel_LDH_PKA_gen_public_key(&b) == 0, "dh gen public");
            published(a.public_key, sizeof a.public_key);
            published(b.public_key, sizeof b.public_key);
            uint8_t ya[256], yb[256], ka[256], kb[256];
            int32_t len = 0;
            expect(Tavel_LDH_PKA_get_public_key(&a, ya, &len) == 0, "dh get public");
            expect(Tavel_LDH_PKA_get_public_key(&b, yb, &len) == 0, "dh get public");
            published(ya, sizeof ya);
            published(yb, sizeof yb);
            expect(Tavel_LDH_PKA_gen_mutual_key(&a, yb, ka) == 0, "dh mutual");
            expect(Tavel_LDH_PKA_gen_mutual_key(&b, ya, kb) == 0, "dh mutual");
            published(ka, sizeof ka);
            published(kb, sizeof kb);
            expect(std::memcmp(ka, kb, static_cast<std::size_t>(p_len)) == 0, "dh agree");
        }
    });
}

// The curves of the 2001 scenarios: the built-in one, GOST2001-CryptoPro-A
// (a known set, p above 2^255) and the Weierstrass form of Curve25519 (p =
// 2^255 - 19 below 2^255, cofactor 8: the run-time field and the any-curve
// window), the last two set through the custom-parameter path.
enum class Curve2001 { builtin, cryptopro_a, p_below_2_255 };

struct CurveHex {
    const char *p, *a, *b, *q, *x, *y;
};
constexpr CurveHex kCryptoProA = {
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97",
    "fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94",
    "00000000000000000000000000000000000000000000000000000000000000a6",
    "ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893",
    "0000000000000000000000000000000000000000000000000000000000000001",
    "8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14"};
// From u^2 = u^3 + 486662 u^2 + u by x = u + 486662/3 (base u = 9),
// computed with Python integers.
constexpr CurveHex kWei25519 = {
    "7fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffed",
    "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa984914a144",
    "7b425ed097b425ed097b425ed097b425ed097b425ed097b4260b5e9c7710c864",
    "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed",
    "2aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaad245a",
    "20ae19a1b8a086b4e01edd2c7748d14c923d4d7e6d7c61b229e9c5a27eced3d9"};

void set_curve(LR34_10_2001_ctx *c, Random_ctx *rng, Curve2001 which) {
    Tavel_LR34_10_2001_clear(c);
    if (which == Curve2001::builtin) {
        expect(Tavel_LR34_10_2001_set_parms(c, rng, nullptr, 0, nullptr, 32, nullptr, nullptr, nullptr) == 0,
               "2001 parms");
        return;
    }
    const CurveHex &h = which == Curve2001::cryptopro_a ? kCryptoProA : kWei25519;
    auto hex = [](const char *text, uint8_t *out) {
        for (int i = 0; i < 32; ++i) {
            unsigned v = 0;
            std::sscanf(text + 2 * i, "%2x", &v);
            out[i] = static_cast<uint8_t>(v);
        }
    };
    uint8_t p[32], a[32], b[32], q[32];
    hex(h.p, p);
    hex(h.a, a);
    hex(h.b, b);
    hex(h.q, q);
    LCuPoint g{};
    hex(h.x, reinterpret_cast<uint8_t *>(g.X));
    hex(h.y, reinterpret_cast<uint8_t *>(g.Y));
    expect(Tavel_LR34_10_2001_set_parms(c, rng, p, 32, q, 32, a, b, &g) == 0, "2001 custom parms");
}

// Key generation, signing and agreement of 34.10-2001: the field
// arithmetic and the exceptional steps of the double-and-add (a doubling
// with Y or Z zero, an addition of points sharing x) run without branches
// on the secrets; only the refusal of a result at infinity is a branch.
void sign2001_on(const char *name, Curve2001 which) {
    scenario(name, Known::clean, [which] {
        Random_ctx rng = secret_rng(0x6a09e667u);
        LR34_10_2001_ctx a, b;
        for (LR34_10_2001_ctx *c : {&a, &b}) {
            set_curve(c, &rng, which);
            expect(Tavel_LR34_10_2001_gen_secret_key(c) == 0, "2001 gen secret");
            expect(Tavel_LR34_10_2001_gen_public_key(c) == 0, "2001 gen public");
            published(&c->public_key);
        }
        uint8_t hash[32], sig[64];
        for (int i = 0; i < 32; ++i) hash[i] = static_cast<uint8_t>(3 * i + 1);
        for (int round = 0; round < 2; ++round) {
            expect(Tavel_LR34_10_2001_sign(&a, hash, sig) == 0, "2001 sign");
            published(sig, sizeof sig);
            expect(Tavel_LR34_10_2001_verify(&a, hash, sig) == 0, "2001 verify");
        }
        LCuPoint qa, qb, ka, kb;
        int32_t len = 0;
        expect(Tavel_LR34_10_2001_get_public_key(&a, &qa, &len) == 0, "2001 get public");
        expect(Tavel_LR34_10_2001_get_public_key(&b, &qb, &len) == 0, "2001 get public");
        published(&qa);
        published(&qb);
        expect(Tavel_LR34_10_2001_gen_mutual_key(&a, &qb, &ka) == 0, "2001 mutual");
        expect(Tavel_LR34_10_2001_gen_mutual_key(&b, &qa, &kb) == 0, "2001 mutual");
        published(&ka);
        published(&kb);
        expect(std::memcmp(ka.X, kb.X, 32) == 0 && std::memcmp(ka.Y, kb.Y, 32) == 0,
               "2001 agree");
    });
}

void curve_power() {
    constexpr struct {
        const char *name;
        Curve2001 curve;
    } kRuns[] = {{"Tavel_LCuPower, secret scalar, built-in curve", Curve2001::builtin},
                 {"Tavel_LCuPower, secret scalar, CryptoPro-A", Curve2001::cryptopro_a},
                 {"Tavel_LCuPower, secret scalar, p below 2^255", Curve2001::p_below_2_255}};
    for (const auto &run : kRuns) {
        scenario(run.name, Known::clean, [which = run.curve] {
                     Random_ctx rng = secret_rng(0xbb67ae85u);
                     LR34_10_2001_ctx c;
                     set_curve(&c, &rng, which);
                     uint32_t k[8];
                     for (int i = 0; i < 8; ++i) k[i] = 0x9abcdef0u * static_cast<uint32_t>(i + 1);
                     k[0] &= 0x3fffffffu;  // below q
                     secret(k, sizeof k);
                     LCuPoint r;
                     Tavel_LCuPower(&c.base, k, &r, &c);
                     published(&r);
                 });
    }
}

}  // namespace

int main() {
    if (RUNNING_ON_VALGRIND == 0) {
        std::fprintf(stderr, "ct: run under valgrind memcheck (ctest -L ct does)\n");
        return 2;
    }
    cipher_modes();
    sign94();
    sign2001_on("34.10-2001 keys, signing, agreement (built-in)", Curve2001::builtin);
    sign2001_on("34.10-2001 keys, signing, agreement (CryptoPro-A)", Curve2001::cryptopro_a);
    sign2001_on("34.10-2001 keys, signing, agreement (p below 2^255)", Curve2001::p_below_2_255);
    curve_power();
    if (failures != 0) {
        std::fprintf(stderr, "ct: %d call(s) did not succeed\n", failures);
        return 2;
    }
    if (failing_scenarios != 0) {
        std::fprintf(stderr, "ct: %d scenario(s) branch or index on secrets (see above)\n",
                     failing_scenarios);
        return 1;
    }
    std::printf("ct: no secret-dependent branch or index outside the allowed ones\n");
    return 0;
}
