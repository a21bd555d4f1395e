// SPDX-License-Identifier: BSD-2-Clause
// Copyright (c) 2026 the tavel authors
// The signature and key agreement families on the fuzzer's values:
// scalar multiplication against a plain double-and-add of the exported
// building blocks (the built-in curve's fast paths and a custom curve's
// general one), keys from the fuzzer's secrets through signing,
// verification and agreement on both curves, and arbitrary signatures and
// peer values for 34.10-2001, 34.10-94 and DH (refused or answered, never
// a crash), and curves of the fuzzer's own through set_parms.
// Input: 1 byte selector, then 32-byte values as needed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sign2001/sign2001.hpp"
#include "support/test_support.hpp"
#include "tavel.h"

namespace {

// A failed check names itself, then stops the run (libFuzzer keeps the input).
void must_at(bool ok, const char *what, int line) {
    if (!ok) {
        std::fprintf(stderr, "check failed at line %d: %s\n", line, what);
        std::abort();
    }
}
#define must(x) must_at((x), #x, __LINE__)

void hex32(const char *h, uint8_t *out) {
    for (int i = 0; i < 32; ++i) {
        auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
        out[i] = static_cast<uint8_t>(nib(h[2 * i]) << 4 | nib(h[2 * i + 1]));
    }
}

// The built-in curve, or GOST2001-CryptoPro-A through the custom path.
void set_curve(LR34_10_2001_ctx *c, Random_ctx *rng, bool custom) {
    Tavel_LR34_10_2001_clear(c);
    if (!custom) {
        must(Tavel_LR34_10_2001_set_parms(c, rng, nullptr, 0, nullptr, 32, nullptr, nullptr,
                                          nullptr) == 0);
        return;
    }
    uint8_t p[32], a[32], b[32], q[32];
    hex32("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd97", p);
    hex32("fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffd94", a);
    hex32("00000000000000000000000000000000000000000000000000000000000000a6", b);
    hex32("ffffffffffffffffffffffffffffffff6c611070995ad10045841b09b761b893", q);
    LCuPoint g{};
    hex32("0000000000000000000000000000000000000000000000000000000000000001",
          reinterpret_cast<uint8_t *>(g.X));
    hex32("8d91e471e0989cda27df505a453f2b7635294f2ddf23e3b122acc99c9e9f1e14",
          reinterpret_cast<uint8_t *>(g.Y));
    must(Tavel_LR34_10_2001_set_parms(c, rng, p, 32, q, 32, a, b, &g) == 0);
}

bool same_affine(const LR34_10_2001_ctx *c, LCuPoint x, LCuPoint y) {
    tavel::sign2001::LCuToAffine(c, &x);
    tavel::sign2001::LCuToAffine(c, &y);
    return std::memcmp(x.X, y.X, 32) == 0 && std::memcmp(x.Y, y.Y, 32) == 0;
}

// k*base (k below q, not 0) by double-and-add over Tavel_LCuDub/LCuAdd.
void multiply(const LR34_10_2001_ctx *c, const uint32_t k[8], LCuPoint *out) {
    bool started = false;
    for (int bit = 255; bit >= 0; --bit) {
        if (started) Tavel_LCuDub(c, out);
        if ((k[7 - bit / 32] >> (bit % 32)) & 1) {
            if (started)
                Tavel_LCuAdd(c, out, &c->base);
            else
                *out = c->base;
            started = true;
        }
    }
}

void power_paths(const uint8_t *v, bool custom) {
    Random_ctx rng = tavel::test::forced_rng(1);
    LR34_10_2001_ctx c;
    set_curve(&c, &rng, custom);
    uint32_t k[8];
    std::memcpy(k, v, 32);
    k[0] &= 0x3fffffffu;  // below q on both curves
    uint32_t any = 0;
    for (uint32_t w : k) any |= w;
    if (any == 0) return;
    LCuPoint fast, plain;
    Tavel_LCuPower(&c.base, k, &fast, &c);
    multiply(&c, k, &plain);
    must(same_affine(&c, fast, plain));
}

void keys_and_agreement(const uint8_t *v, bool custom) {
    Random_ctx rng = tavel::test::forced_rng(2);
    LR34_10_2001_ctx a, b;
    set_curve(&a, &rng, custom);
    set_curve(&b, &rng, custom);
    const int sa = Tavel_LR34_10_2001_set_secret_key(&a, v);
    const int sb = Tavel_LR34_10_2001_set_secret_key(&b, v + 32);
    if (sa != 0 || sb != 0) return;  // 0 modulo q
    must(Tavel_LR34_10_2001_gen_public_key(&a) == 0);
    must(Tavel_LR34_10_2001_gen_public_key(&b) == 0);
    uint8_t sig[64];
    must(Tavel_LR34_10_2001_sign(&a, v + 64, sig) == 0);
    must(Tavel_LR34_10_2001_verify(&a, v + 64, sig) == 0);
    sig[v[96] % 64] ^= static_cast<uint8_t>(1u << (v[97] % 8));
    must(Tavel_LR34_10_2001_verify(&a, v + 64, sig) != 0);
    LCuPoint qa, qb, ka, kb;
    int32_t len = 0;
    must(Tavel_LR34_10_2001_get_public_key(&a, &qa, &len) == 0);
    must(Tavel_LR34_10_2001_get_public_key(&b, &qb, &len) == 0);
    must(Tavel_LR34_10_2001_gen_mutual_key(&a, &qb, &ka) == 0);
    must(Tavel_LR34_10_2001_gen_mutual_key(&b, &qa, &kb) == 0);
    must(std::memcmp(ka.X, kb.X, 32) == 0 && std::memcmp(ka.Y, kb.Y, 32) == 0);
}

void arbitrary_2001(const uint8_t *v, bool custom) {
    Random_ctx rng = tavel::test::forced_rng(3);
    LR34_10_2001_ctx c;
    set_curve(&c, &rng, custom);
    must(Tavel_LR34_10_2001_gen_secret_key(&c) == 0);
    must(Tavel_LR34_10_2001_gen_public_key(&c) == 0);
    Tavel_LR34_10_2001_verify(&c, v, v + 32);
    LCuPoint peer{}, out;
    std::memcpy(peer.X, v + 32, 32);
    std::memcpy(peer.Y, v + 64, 32);
    const int st = Tavel_LR34_10_2001_gen_mutual_key(&c, &peer, &out);
    must(st == 0 || st == TAVEL_BAD_PARAMETER);
    LR34_10_2001_ctx d;
    set_curve(&d, &rng, custom);
    must(Tavel_LR34_10_2001_set_public_key(&d, &peer) == 0);
    Tavel_LR34_10_2001_verify(&d, v, v + 32);
}

void arbitrary_94(const uint8_t *v) {
    Random_ctx rng = tavel::test::forced_rng(4);
    LR34_10_1994_ctx c;
    Tavel_LR34_10_1994_clear(&c);
    must(Tavel_LR34_10_1994_set_parms(&c, &rng, nullptr, 64, nullptr, 32, nullptr) == 0);
    must(Tavel_LR34_10_1994_gen_secret_key(&c) == 0);
    must(Tavel_LR34_10_1994_gen_public_key(&c) == 0);
    Tavel_LR34_10_1994_verify(&c, v, v + 32);
    LDH_PKA_ctx d;
    Tavel_LDH_PKA_clear(&d);
    must(Tavel_LDH_PKA_set_parms(&d, &rng, nullptr, 64, nullptr) == 0);
    must(Tavel_LDH_PKA_set_secret_key(&d, v + 32) == 0);
    uint8_t shared[64];
    const int st = Tavel_LDH_PKA_gen_mutual_key(&d, v + 96, shared);
    must(st == 0 || st == TAVEL_BAD_PARAMETER);
}

// Whether the 64-bit n is prime (Miller-Rabin with the bases that decide
// every 64-bit number).
bool prime64(uint64_t n) {
    if (n < 2) return false;
    for (uint64_t sp : {2ull, 3ull, 5ull, 7ull, 11ull, 13ull, 17ull, 19ull, 23ull, 29ull, 31ull, 37ull}) {
        if (n % sp == 0) return n == sp;
    }
    auto mul = [n](uint64_t a, uint64_t b) {
        return static_cast<uint64_t>(static_cast<unsigned __int128>(a) * b % n);
    };
    uint64_t d = n - 1;
    int r = 0;
    for (; (d & 1) == 0; d >>= 1) ++r;
    for (uint64_t a : {2ull, 3ull, 5ull, 7ull, 11ull, 13ull, 17ull, 19ull, 23ull, 29ull, 31ull, 37ull}) {
        uint64_t x = 1, b = a % n, e = d;
        for (; e != 0; e >>= 1, b = mul(b, b))
            if (e & 1) x = mul(x, b);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int i = 1; i < r && composite; ++i) {
            x = mul(x, x);
            if (x == n - 1) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

uint64_t low64(const uint8_t *v32) {
    uint64_t x = 0;
    for (int i = 24; i < 32; ++i) x = x << 8 | v32[i];
    return x;
}

// What the signature scheme presumes and set_parms need not check: p and q
// prime, a, b and the base's coordinates below p, the base on the curve and
// of order q.
bool sound_curve(const LR34_10_2001_ctx &c, const uint8_t f[7][32]) {
    const uint64_t p = low64(f[0]), q = low64(f[1]), a = low64(f[2]), b = low64(f[3]),
                   x = low64(f[4]), y = low64(f[5]);
    if (!prime64(p) || !prime64(q) || a >= p || b >= p || x >= p || y >= p) return false;
    auto mul = [p](uint64_t u, uint64_t v) {
        return static_cast<uint64_t>(static_cast<unsigned __int128>(u) * v % p);
    };
    if (mul(y, y) != (mul(mul(x, x), x) + mul(a, x) + b) % p) return false;
    uint32_t k[8] = {};  // q as eight host words, word 0 the most significant
    for (int i = 6; i < 8; ++i) k[i] = static_cast<uint32_t>(low64(f[1]) >> (i == 6 ? 32 : 0));
    LCuPoint r;
    Tavel_LCuPower(&c.base, k, &r, &c);
    uint32_t z = 0;
    for (uint32_t w : r.Z) z |= w;
    return z == 0;  // q times the base is the point at infinity
}

// The fuzzer's own curve: p, q, a, b and the base point as 32-byte values
// (small ones, 8 bytes right-aligned). When set_parms accepts them, the
// calls answer or refuse with 17; over a prime field with a base of prime
// order q (what the signature scheme presumes) a signature then verifies.
void custom_parameters(const uint8_t *v, std::size_t n) {
    uint8_t f[7][32] = {};
    // Each value takes up to 8 bytes, right-aligned: curves small enough to
    // pass set_parms' checks now and then.
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 8 && 8 * i + j < static_cast<int>(n); ++j) f[i][24 + j] = v[8 * i + j];
    Random_ctx rng = tavel::test::forced_rng(5);
    LR34_10_2001_ctx c;
    Tavel_LR34_10_2001_clear(&c);
    LCuPoint g{};
    std::memcpy(g.X, f[4], 32);
    std::memcpy(g.Y, f[5], 32);
    if (Tavel_LR34_10_2001_set_parms(&c, &rng, f[0], 32, f[1], 32, f[2], f[3], &g) != 0) return;
    const int ss = Tavel_LR34_10_2001_set_secret_key(&c, f[6]);
    must(ss == 0 || ss == TAVEL_BAD_PARAMETER);
    if (ss != 0) return;
    const int sp = Tavel_LR34_10_2001_gen_public_key(&c);
    must(sp == 0 || sp == TAVEL_BAD_PARAMETER);
    if (sp != 0) return;
    uint8_t hash[32] = {1}, sig[64];
    const int sg = Tavel_LR34_10_2001_sign(&c, hash, sig);
    must(sg == 0 || sg == TAVEL_BAD_PARAMETER);
    if (sg == 0 && sound_curve(c, f)) must(Tavel_LR34_10_2001_verify(&c, hash, sig) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const uint8_t sel = data[0];
    const uint8_t *v = data + 1;
    if (sel % 5 == 4) {
        custom_parameters(v, size - 1);
        return 0;
    }
    if (size < 1 + 160) return 0;
    const bool custom = (sel & 1) != 0;
    switch (sel / 2 % 4) {
        case 0: power_paths(v, custom); break;
        case 1: keys_and_agreement(v, custom); break;
        case 2: arbitrary_2001(v, custom); break;
        default: arbitrary_94(v); break;
    }
    return 0;
}
